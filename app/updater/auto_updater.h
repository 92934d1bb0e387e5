#pragma once
// Start-up and exit paths of the auto-updater link. Nothing here does
// anything unless the server was started with "-autoUpdate".

#include <string>

class SVNTolkAutoUpdaterClient;

// Where the updater's own settings live, relative to the current folder.
inline constexpr const char* kUpdaterConfigFile = "SvnUpdater/config/config.cfg";
// The private folder below the profile folder that holds the channel socket
// and the command pipe, and the socket's name in it.
inline constexpr const char* kUpdaterFolderName = "updater";
inline constexpr const char* kUpdaterSocketName = "updater.sock";

// What the command line says about the updater.
struct AutoUpdaterOptions {
  bool autoUpdate = false;    // "-autoUpdate"
  std::string commandPipe;    // "-command", empty when not given
  std::string profileFolder;  // empty: the current folder
};

// The program's one client.
SVNTolkAutoUpdaterClient& AutoUpdaterClient();

// The folder of the channel for these options.
std::string UpdaterChannelFolder(const AutoUpdaterOptions& options);

// Connects to the updater and waits (bounded) for its "ready". False when no
// updater connected or when it asked for the program to be replaced; the
// start goes on in every case but the latter.
bool StartAutoUpdater(SVNTolkAutoUpdaterClient& client, const AutoUpdaterOptions& options);

// The start-up check of the application: runs StartAutoUpdater and, when the
// updater has asked for a restart, the forced exit.
void RunAutoUpdaterStartupCheck(SVNTolkAutoUpdaterClient& client,
                                const AutoUpdaterOptions& options);

// The updater's share of the message pump: consumes the shutdown notice once
// a world exists and, when the updater has forced an exit, shuts the
// application down and ends the process with code 0. True when the exit was
// taken (only seen when the exit hook returns).
bool ProcessAutoUpdaterExit(SVNTolkAutoUpdaterClient& client);
