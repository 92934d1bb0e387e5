#include "network/server/server_chat.h"

#include "network/server/network_server.h"

ServerChat::ServerChat(NetworkServer& server) : server_(server) {}

ServerChat::~ServerChat() = default;

void ServerChat::InstallHooks() { static_cast<void>(server_); }

void AddChatServerMessageRows(ServerMessageTable&) {}
