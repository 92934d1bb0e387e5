#include "network/server/server_statistics.h"

#include "network/server/network_server.h"

ServerStatistics::ServerStatistics(NetworkServer& server) : server_(server) {}

ServerStatistics::~ServerStatistics() = default;

void ServerStatistics::InstallHooks() { static_cast<void>(server_); }

void ServerStatistics::SetMonitorInterval(float) {}

void ServerStatistics::PeriodicStep() {}

void AddStatisticsServerMessageRows(ServerMessageTable&) {}
