#pragma once
// Everything the configuration layer puts in place at start-up, in one list:
// the program calls this once from its start-up file, before the application
// runs.

void InstallConfigStartUp();
