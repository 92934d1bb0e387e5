#include "network/server/server_administration.h"

#include "network/server/network_server.h"

ServerAdministration::ServerAdministration(NetworkServer& server) : server_(server) {}

ServerAdministration::~ServerAdministration() = default;

void ServerAdministration::InstallHooks() { static_cast<void>(server_); }

void AddAdministrationServerMessageRows(ServerMessageTable&) {}
