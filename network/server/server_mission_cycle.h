#pragma once
// The server's part for the mission cycle of the dedicated server, mission votes, the traffic statistics, player status and character saves, made with the server's own player and
// joined to the server's frame hooks and dispatcher rows.

class NetworkServer;
class ServerMessageTable;

class ServerMissionCycle {
 public:
  explicit ServerMissionCycle(NetworkServer& server);
  ~ServerMissionCycle();
  ServerMissionCycle(const ServerMissionCycle&) = delete;
  ServerMissionCycle& operator=(const ServerMissionCycle&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

 private:
  NetworkServer& server_;
};

// This part's rows in the server's dispatcher table.
void AddMissionCycleServerMessageRows(ServerMessageTable& table);
