#pragma once
// The application's network link: the network manager with its server,
// made at server set-up from the launch settings and the server
// configuration, and closed with the sessions and their transport.

#include "network/server/game_services.h"
#include "network/server/player_interfaces.h"
#include "network/server/server_services.h"

// Installs the link into the application's links, the server factory into
// the network manager (its servers calling the game layers given) and the
// network log as the console's second copy.
void InstallServerNetworkLink(const PlayerServices& players = {},
                              const ServerGameServices& game = {},
                              const ServerServices& services = {});

// The console's second copy: the line into the process network manager's
// log. Callable from any thread; the console's lock keeps the lines of all
// threads in the order they were written.
void CopyConsoleLineToNetworkLog(const char* line);
