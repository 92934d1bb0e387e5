#pragma once
// Everything the core layer puts in place at start-up, in one list: the
// program calls this once from its start-up file, before the application
// runs.

void InstallCoreStartUp();
