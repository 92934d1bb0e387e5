// The demo mission's own script module for the newer language.
int g_DemoMissionStarted = 1;
