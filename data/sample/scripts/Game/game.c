// The game's entry points.

int g_GameReady = MarkModuleReady();
int g_SleepStage;

int StartGame()
{
	Player player = new Player();
	Crate crate = new Crate();
	int result = player.Health() * 10000 + crate.Describe();
	delete player;
	delete crate;
	return result;
}

// Runs over several frames: each Sleep hands the frame back.
int SleepAcrossFrames()
{
	g_SleepStage = 1;
	Sleep(100);
	g_SleepStage = 2;
	Sleep(100);
	g_SleepStage = 3;
	return g_SleepStage;
}
