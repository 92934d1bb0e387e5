#include "network/server/server_mission_cycle.h"

#include "network/server/network_server.h"

ServerMissionCycle::ServerMissionCycle(NetworkServer& server) : server_(server) {}

ServerMissionCycle::~ServerMissionCycle() = default;

void ServerMissionCycle::InstallHooks() { static_cast<void>(server_); }

void AddMissionCycleServerMessageRows(ServerMessageTable&) {}
