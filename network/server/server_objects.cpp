#include "network/server/server_objects.h"

#include "network/server/network_server.h"

ServerObjects::ServerObjects(NetworkServer& server) : server_(server) {}

ServerObjects::~ServerObjects() = default;

void ServerObjects::InstallHooks() { static_cast<void>(server_); }

void AddObjectsServerMessageRows(ServerMessageTable&) {}
