#pragma once
// The server's part for the administrator's role and the network commands clients send, made with the server's own player and
// joined to the server's frame hooks and dispatcher rows.

class NetworkServer;
class ServerMessageTable;

class ServerAdministration {
 public:
  explicit ServerAdministration(NetworkServer& server);
  ~ServerAdministration();
  ServerAdministration(const ServerAdministration&) = delete;
  ServerAdministration& operator=(const ServerAdministration&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

 private:
  NetworkServer& server_;
};

// This part's rows in the server's dispatcher table.
void AddAdministrationServerMessageRows(ServerMessageTable& table);
