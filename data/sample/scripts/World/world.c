// The World module: compiled once a world exists, below the Game module,
// and the parent of every mission.

int g_WorldScriptsReady = 1;
