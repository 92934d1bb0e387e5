#pragma once
// The launcher's network part over the process's network manager: the
// client's connection state and the server state it last heard, as the
// manager's client half keeps them, the client's state moved on and
// reported, the mission parameters it received, its preparation progress,
// the session's end, and whether this process is a game client. Only a game
// client's launcher moves the client or ends the session: on the dedicated
// server both are the server's. What the manager has no call for keeps the
// stand-in's answer: the client's loading stage, the notices of a hosted
// mission's start, publishing a variable to every player, the parameters'
// flags, the local player's presence and the hosted mission's start.

#include <cstdint>
#include <string>

#include "missions/multiplayer_launcher.h"

class NetworkManager;

class ManagerLauncherNetwork : public LauncherNetwork {
 public:
  // Without a manager: the process's own.
  explicit ManagerLauncherNetwork(NetworkManager* manager = nullptr) : manager_(manager) {}

  bool HasServer() override;
  int32_t ClientState() override;
  int32_t ServerState() override;
  void SetClientState(int32_t state) override;
  // A hosting game client's launcher moves its server; the dedicated
  // server's state is its mission cycle's alone.
  void SetServerState(int32_t state) override;
  // The bytes of the client's last file transfer; false before one began.
  bool MissionFileProgress(int32_t& received, int32_t& total) override;
  // The share of the first object transfer still to come, in millionths.
  bool PrepareProgress(int32_t& remaining, int32_t& total) override;
  void Close() override;
  // A game client's network objects, and a hosting one's server objects;
  // on the dedicated server its mission cycle removes them.
  void DestroyAllObjects() override;
  // The mission name of the header the client received; empty without one.
  std::string ClientMissionName() override;
  void SendClientState() override;
  float Param1() override;
  float Param2() override;
  bool IsGameClient() override;

 private:
  NetworkManager& Manager() const;

  NetworkManager* manager_;
};

// The process's launcher reaches the process's network manager.
void InstallLauncherNetworkLink();
