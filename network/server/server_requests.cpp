#include "network/server/server_requests.h"

#include "network/server/network_server.h"

ServerRequests::ServerRequests(NetworkServer& server) : server_(server) {}

ServerRequests::~ServerRequests() = default;

void ServerRequests::InstallHooks() { static_cast<void>(server_); }

void AddRequestsServerMessageRows(ServerMessageTable&) {}
