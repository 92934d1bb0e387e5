#pragma once
// The input object's links on the server: the application creates, steps
// and releases it; it asks the World for the camera entity and the user
// input switch; the World's debug switches, the scripts' global input and
// the cameras steered by input read it, and the World's player entity
// chooses its character bindings; the language packages of the game and
// its mods load through it.

// Installs all of them.
void InstallServerInputLinks();
