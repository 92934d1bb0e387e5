#pragma once
// The server's one Landscape, made at world start-up and destroyed at
// shutdown after the World. The application reaches these through its
// landscape hooks, which the server installs.

class Landscape;

// Creates the Landscape (no drawing engine on the server), stores it as the
// landscape global and makes it the engine's current world.
void StartServerLandscape();
// Forgets it as the current world and landscape, then destroys it.
void StopServerLandscape();
// The running server's Landscape; null outside the two.
Landscape* ServerLandscape();
