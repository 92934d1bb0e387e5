#pragma once
// The server console. On Linux the console window is the process's standard
// output: every line carries the local time "hh:mm:ss " and is written in one
// piece under a lock, so lines of different threads never mix and none is
// dropped. Closing the window becomes the stop signals (SIGINT, SIGTERM,
// SIGHUP), which ask the server loop to end.

#include <string>

#include "core/diagnostics.h"

class VornApp;

// What the initialisation hands to the console.
struct ConsoleSettings {
  int windowWidth = 800;
  int windowHeight = 600;
  int colourDepth = 32;
  bool windowed = false;
  bool generateShaders = false;
  bool minimize = false;
  VornApp* app = nullptr;
};

// Installs the stop signals, creates the null drawing engine and the sound
// system (without output on the server) and prints that the host is
// created. On failure sets AppQuit, so that the server loop ends on its first
// pass, and answers false.
bool StartServerConsole(const ConsoleSettings& settings, bool server);
// Puts back the signal actions found by StartServerConsole.
void StopServerConsole();

// A time-stamped line: at most 511 bytes with the time stamp and the line
// end. Callable from any thread. Answers 0, or -1 when the line could not be
// written.
int ConsolePrintF(const char* format, ...) VORN_PRINTF(1, 2);
// The console's title; on a terminal it also becomes the window title.
void SetConsoleTitleF(const char* format, ...) VORN_PRINTF(1, 2);
std::string ConsoleTitle();

// Where console lines go (standard output at start); answers the previous
// descriptor (tests).
int SetConsoleOutput(int descriptor);
// A second copy of every console line, for the network manager's log file
// while it is open; null for none. The hook runs under the console's lock.
using ConsoleMirror = void (*)(const char* line);
void SetConsoleMirror(ConsoleMirror mirror);
