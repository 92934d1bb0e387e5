// The engine layer of the sample scripts: the counter each module's global
// initialiser reports to. The frame time "ftime" is the engine's own global.

int g_InitRuns;
int g_EngineReady = MarkModuleReady();

// Called once by each module's global initialiser.
int MarkModuleReady()
{
	g_InitRuns = g_InitRuns + 1;
	return g_InitRuns;
}
