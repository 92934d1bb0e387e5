#pragma once
// The server's part for the data and file signature checks, made with the server's own player and
// joined to the server's frame hooks and dispatcher rows.

#include <cstdint>

class NetworkServer;
class ServerMessageTable;

class ServerSignatures {
 public:
  explicit ServerSignatures(NetworkServer& server);
  ~ServerSignatures();
  ServerSignatures(const ServerSignatures&) = delete;
  ServerSignatures& operator=(const ServerSignatures&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

  // The bank count a client reports through a negative chat channel;
  // false when it does not match and the player must go.
  bool CheckBankCount(int32_t player, int32_t count);

 private:
  NetworkServer& server_;
};

// This part's rows in the server's dispatcher table.
void AddSignaturesServerMessageRows(ServerMessageTable& table);
