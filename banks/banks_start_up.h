#pragma once
// Everything the bank layer puts in place at start-up, in one list: the
// program calls this once from its start-up file, before the application
// runs. Nothing here depends on a static initializer surviving the link.

void InstallBanksStartUp();
