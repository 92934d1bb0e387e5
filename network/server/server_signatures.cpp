#include "network/server/server_signatures.h"

#include "network/server/network_server.h"

ServerSignatures::ServerSignatures(NetworkServer& server) : server_(server) {}

ServerSignatures::~ServerSignatures() = default;

void ServerSignatures::InstallHooks() { static_cast<void>(server_); }

bool ServerSignatures::CheckBankCount(int32_t, int32_t) { return true; }

void AddSignaturesServerMessageRows(ServerMessageTable&) {}
