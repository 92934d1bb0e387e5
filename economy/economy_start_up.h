#pragma once
// Puts the economy into the server: its tick and entity notices into the
// World's frame, its shutdown into the application's. Called once by the
// entry point.

void InstallEconomy();

// The application's shutdown step: the shutdown save while the economy is
// active, on disk before it returns, then the central economy is destroyed.
void ShutDownCentralEconomy();

class CentralEconomy;

// The first save of the storage at the end of the start-up sequence: every
// file, on disk before it answers. False, with "!!! Save of storage file
// failed..." logged, when a file could not be written; the start-up then
// does not open the server to players.
bool SaveEconomyAtStartUp(CentralEconomy& economy);
