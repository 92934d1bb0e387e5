#pragma once
// The launcher's network part over the process's network manager: the
// client's connection state and the server state it last heard, as the
// manager's client half keeps them, the client's state and loading stage
// moved on and reported, the mission parameters it received, its
// preparation progress, publishing to the other players, the local
// player's presence, a hosting client's mission start, the session's end,
// and whether this process is a game client. Only a game client's launcher
// moves the client, starts a mission or ends the session: on the dedicated
// server all of it is the server's mission cycle's.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
  void SetClientLoadingStage(int32_t stage) override;
  // Around a hosted mission's start: the client's queue of object
  // variables waiting for their objects is emptied unsent, since the
  // mission start makes those objects anew.
  void NotifyClientMissionStart() override;
  // The variable to every other player the client knows; a player's own
  // namespace holds it already.
  void PublicVariable(const char* name) override;
  float Param1() override;
  float Param2() override;
  // The parameter values the client received; like the server, a value
  // counts when it is above 0, so each is its own flag.
  std::vector<std::pair<float, float>> ParamValuesWithFlags() override;
  // The World's player and that entity's network object in the client.
  bool LocalPlayerPresent() override;
  void SwitchToMissionWorld() override;
  // The current mission's addons and intel (mode 0) into the World, and the
  // World's mission start.
  void StartHostedMission() override;
  bool IsGameClient() override;

 private:
  NetworkManager& Manager() const;

  NetworkManager* manager_;
};

// The process's launcher reaches the process's network manager.
void InstallLauncherNetworkLink();
