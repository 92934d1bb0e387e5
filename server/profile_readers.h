#pragma once
// What the server's subsystems take from the user profile while it is
// applied at the world start-up: the input its bindings and controls, the
// drawing engine its interface settings, the sound system its sound options.

// Installs the readers for the rest of the process.
void InstallServerProfileReaders();
