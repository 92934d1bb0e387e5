#pragma once
// The server's one Landscape, made at world start-up and destroyed at
// shutdown after the World. The application reaches these through its
// landscape hooks, which the server installs.

class Engine;
class Landscape;
class LandscapeWorld;

// Creates the Landscape on the drawing engine and the World (either null:
// none), stores it as the landscape global and makes it the engine's
// current world. A second call keeps the Landscape that exists.
void StartServerLandscape(Engine* engine = nullptr, const LandscapeWorld* world = nullptr);
// Forgets it as the current world and landscape, then destroys it.
void StopServerLandscape();
// The running server's Landscape; null outside the two.
Landscape* ServerLandscape();
