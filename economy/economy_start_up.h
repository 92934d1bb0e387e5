#pragma once
// Puts the economy into the server: its tick and entity notices into the
// World's frame, its shutdown into the application's. Called once by the
// entry point.

void InstallEconomy();

// The application's shutdown step: the shutdown save while the economy is
// active, then the central economy is destroyed.
void ShutDownCentralEconomy();
