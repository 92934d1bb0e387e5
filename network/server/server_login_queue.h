#pragma once
// The server's part for the login and respawn queues: admissions, queue positions, character loading and the queue's frame step, made with the server's own player and
// joined to the server's frame hooks and dispatcher rows.

class NetworkServer;
class ServerMessageTable;

class ServerLoginQueue {
 public:
  explicit ServerLoginQueue(NetworkServer& server);
  ~ServerLoginQueue();
  ServerLoginQueue(const ServerLoginQueue&) = delete;
  ServerLoginQueue& operator=(const ServerLoginQueue&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

 private:
  NetworkServer& server_;
};

// This part's rows in the server's dispatcher table.
void AddLoginQueueServerMessageRows(ServerMessageTable& table);
