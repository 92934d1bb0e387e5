#pragma once
// The multiplayer launcher inside the game object: it follows a game
// client's connection states, shows download and loading progress, brings
// a hosted mission up, broadcasts the session's start and end and falls
// back to a cutscene when a session ends. Its event handler is registered
// only in a game client: on the dedicated server the state machine never
// runs, its flags stay clear and SetLoading does nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/system/engine_events.h"

// What the launcher asks of the network manager; the stand-in has neither
// a client nor a server part.
class LauncherNetwork {
 public:
  virtual ~LauncherNetwork() = default;
  virtual bool HasServer() { return false; }
  virtual int32_t ClientState() { return 0; }
  virtual int32_t ServerState() { return 0; }
  virtual void SetClientState(int32_t state) {}
  virtual void SetClientLoadingStage(int32_t stage) {}
  virtual void SetServerState(int32_t state) {}
  // The two byte counts of the mission file's transfer; false without them.
  virtual bool MissionFileProgress(int32_t& received, int32_t& total) { return false; }
  // The client's last preparation report; false without one.
  virtual bool PrepareProgress(int32_t& remaining, int32_t& total) { return false; }
  virtual void DestroyAllObjects() {}
  virtual void Close() {}
  virtual void NotifyClientMissionStart() {}
  virtual void SendClientState() {}
  // Publishes a mission-namespace variable to the players.
  virtual void PublicVariable(const char* name) {}
  virtual std::string ClientMissionName() { return std::string(); }
  // The server's two parameters and its parameter values with their flags
  // from the mission description (only those above 0 reach "paramsArray").
  virtual float Param1() { return 0.0f; }
  virtual float Param2() { return 0.0f; }
  virtual std::vector<std::pair<float, float>> ParamValuesWithFlags() { return {}; }
  // The local player's network entity and the World's player unit exist.
  virtual bool LocalPlayerPresent() { return false; }
  // A hosting client's World switched to the mission's world.
  virtual void SwitchToMissionWorld() {}
  // The World's mission brought up for a hosting client: addons, intel in
  // mode 0 and the mission start.
  virtual void StartHostedMission() {}
  // The game front end told whether loading started (game client only).
  virtual void SetFrontEndLoading(bool notStarted, bool started) {}
  // Empties the process's chat list.
  virtual void ClearChat() {}
  // Whether this process is a game client.
  virtual bool IsGameClient() { return false; }
  // Queues a call on the game object's call queue.
  virtual void Defer(std::unique_ptr<struct LauncherDeferredCall> call);
};

struct LauncherDeferredCall {
  virtual ~LauncherDeferredCall() = default;
  virtual void Run() = 0;
};

// The installed network part; never null.
LauncherNetwork& TheLauncherNetwork();
LauncherNetwork* InstallLauncherNetwork(LauncherNetwork* network);

// Client states the launcher acts on.
enum LauncherClientState : int32_t {
  kLauncherConnected = 3,
  kLauncherMissionAsked = 6,
  kLauncherMissionReceiving = 7,
  kLauncherPreparing = 8,
  kLauncherGameLoaded = 9,
  kLauncherPlaying = 10,
};
// Server states the launcher acts on.
enum LauncherServerState : int32_t {
  kLauncherSendingMission = 4,
  kLauncherLoadingGame = 5,
  kLauncherServerPlaying = 6,
};

// Shown while joining; the display object of a game client.
class LauncherDisplay {
 public:
  virtual ~LauncherDisplay() = default;
};

class MultiplayerLauncher {
 public:
  MultiplayerLauncher() = default;
  // Broadcasts the session's end when the engine exists.
  virtual ~MultiplayerLauncher();
  MultiplayerLauncher(const MultiplayerLauncher&) = delete;
  MultiplayerLauncher& operator=(const MultiplayerLauncher&) = delete;

  virtual void SetLoading(bool started) {}
  // The launcher's state machine.
  virtual void OnStateChanged(int32_t clientState, int32_t serverState);

  void SetStatus(std::string text, int32_t value, int32_t maximum);
  const std::string& StatusText() const { return statusText_; }
  int32_t StatusValue() const { return statusValue_; }
  int32_t StatusMaximum() const { return statusMaximum_; }
  bool HostedMissionStarted() const { return hostedMissionStarted_; }
  bool ClientMissionStarted() const { return clientMissionStarted_; }

 protected:
  bool hostedMissionStarted_ = false;
  bool clientMissionStarted_ = false;

 private:
  void PureClientState(LauncherNetwork& network, int32_t clientState, int32_t serverState);
  void HostingState(LauncherNetwork& network, int32_t serverState);
  void EnterGame(LauncherNetwork& network, int32_t serverState);

  std::string statusText_;
  int32_t statusValue_ = 0;
  int32_t statusMaximum_ = 0;
  std::unique_ptr<LauncherDisplay> display_;
};

class MultiplayerLauncherClient final : public MultiplayerLauncher, public zrn::EventHandler {
 public:
  // Registers the event handler with the engine in a game client only.
  MultiplayerLauncherClient();
  ~MultiplayerLauncherClient() override;

  // Passes the flag to the game front end, in a game client only.
  void SetLoading(bool started) override;
  void OnStateChanged(int32_t clientState, int32_t serverState) override;
  int32_t OnEvent(const zrn::Event& event) override;
  // Ends the session and falls back to a cutscene; without force nothing
  // happens before the client entered the game.
  void LeaveSession(bool force);
  // The game time (ms) the last session ended at; 0 while none has.
  int64_t SessionEndTime() const { return sessionEndTime_; }

 private:
  bool registered_ = false;
  int64_t sessionEndTime_ = 0;
};

// The client's mission name into the user profile's "lastMPMission"; a
// missing or unreadable profile is left alone.
void SaveLastMPMission(const std::string& missionName);
