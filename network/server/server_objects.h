#pragma once
// The server's part for the object registry, ownership and the updates clients send, made with the server's own player and
// joined to the server's frame hooks and dispatcher rows.

class NetworkServer;
class ServerMessageTable;

class ServerObjects {
 public:
  explicit ServerObjects(NetworkServer& server);
  ~ServerObjects();
  ServerObjects(const ServerObjects&) = delete;
  ServerObjects& operator=(const ServerObjects&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

 private:
  NetworkServer& server_;
};

// This part's rows in the server's dispatcher table.
void AddObjectsServerMessageRows(ServerMessageTable& table);
