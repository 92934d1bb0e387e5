// The game library's start: it reports to the engine layer like every module.

int g_LibReady = MarkModuleReady();
