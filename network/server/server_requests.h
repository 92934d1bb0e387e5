#pragma once
// The server's part for client requests, damage reports and networked input replay, made with the server's own player and
// joined to the server's frame hooks and dispatcher rows.

class NetworkServer;
class ServerMessageTable;

class ServerRequests {
 public:
  explicit ServerRequests(NetworkServer& server);
  ~ServerRequests();
  ServerRequests(const ServerRequests&) = delete;
  ServerRequests& operator=(const ServerRequests&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

 private:
  NetworkServer& server_;
};

// This part's rows in the server's dispatcher table.
void AddRequestsServerMessageRows(ServerMessageTable& table);
