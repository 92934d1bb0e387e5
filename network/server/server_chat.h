#pragma once
// The server's part for chat, relays, markers, sounds, voice pairing and the join-in-progress list, made with the server's own player and
// joined to the server's frame hooks and dispatcher rows.

class NetworkServer;
class ServerMessageTable;

class ServerChat {
 public:
  explicit ServerChat(NetworkServer& server);
  ~ServerChat();
  ServerChat(const ServerChat&) = delete;
  ServerChat& operator=(const ServerChat&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

 private:
  NetworkServer& server_;
};

// This part's rows in the server's dispatcher table.
void AddChatServerMessageRows(ServerMessageTable& table);
