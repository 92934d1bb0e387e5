#pragma once
// The server's part for the mission cycle of the dedicated server, mission
// votes, player status and character saves, made with the server's own
// player and joined to the server's frame hooks and dispatcher rows.

#include <cstdint>
#include <memory>

class MissionCycle;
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

  MissionCycle& Cycle() { return *cycle_; }
  // The only way the server state changes.
  void SetServerState(int32_t state);

 private:
  class ServerSide;

  NetworkServer& server_;
  std::unique_ptr<ServerSide> side_;
  std::unique_ptr<MissionCycle> cycle_;
};

// This part's rows in the server's dispatcher table.
void AddMissionCycleServerMessageRows(ServerMessageTable& table);
