#include "network/server/server_login_queue.h"

#include "network/server/network_server.h"

ServerLoginQueue::ServerLoginQueue(NetworkServer& server) : server_(server) {}

ServerLoginQueue::~ServerLoginQueue() = default;

void ServerLoginQueue::InstallHooks() { static_cast<void>(server_); }

void AddLoginQueueServerMessageRows(ServerMessageTable&) {}
