#pragma once
// What the entry point hands to the application: the command line and the
// start-up switches. The application keeps a copy for its whole life.

#include <string>
#include <vector>

// Steps of the start-up progress: 1 to 10; 10 closes it.
using StartupProgressCallback = void (*)(void* context, int step);

struct StartupRecord {
  // The arguments without the program name, as the system passed them.
  std::vector<std::string> arguments;
  // The same joined into one line, for the engine object and the logs.
  std::string commandLine;
  // Passed to the addon and world loader.
  bool openAddonBanks = true;
  // When set the game's script projects are not compiled.
  bool skipGameScripts = false;
  // When cleared no addon configuration and no mod information is loaded.
  bool loadAddons = true;
  void* progressContext = nullptr;
  StartupProgressCallback progress = nullptr;
};

// The start-up progress: a server shows no dialog, so nothing is shown.
void ReportStartupProgress(void* context, int step);
