#pragma once
// What the world frame asks of the network manager: its per-frame steps,
// the storage hold of the server's frame and the state queries of the run.
// The default goes to the process's manager; tests install a recorder.

#include <cstdint>
#include <optional>

#include <vector>

class NetworkManager;
class NetworkObject;
struct NetworkId;

// The settings of the network component the World reads: the server's
// from its configuration.
struct NetworkComponentSettings {
  int32_t disable3rdPerson = 0;
  float serverTimeAcceleration = 0.0f;
  // The frame limit per second; 0: none.
  int32_t maxFps = 100;
};

class WorldNetwork {
 public:
  // The game state while the game runs, and the client states while the
  // local client loads and once it is in game.
  static constexpr int32_t kGameRunning = 6;
  static constexpr int32_t kClientLoading = 8;
  static constexpr int32_t kClientInGame = 10;

  // Over the given manager; the default one goes to the process's manager.
  explicit WorldNetwork(NetworkManager* manager = nullptr) : manager_(manager) {}
  virtual ~WorldNetwork() = default;
  WorldNetwork(const WorldNetwork&) = delete;
  WorldNetwork& operator=(const WorldNetwork&) = delete;

  // The process owns the game: a running server, or no client at all.
  virtual bool IsServer();
  virtual bool HasClient();
  virtual bool HasServer();
  // The running network server plays its mission again; false without a
  // server or a mission being played.
  virtual bool RestartRunningMission();
  // The game state the client reads (0 without a client).
  virtual int32_t GameState();
  // The client's connection state (0 without a client).
  virtual int32_t ClientState();
  virtual int32_t LocalPlayerId();
  // The running server's settings; none without a server.
  virtual std::optional<NetworkComponentSettings> GetComponentSettings();

  virtual void FastUpdate();
  // The voice playback's step, paused when no sound was performed.
  virtual void VoiceStep(float deltaT, bool paused, bool inputInactive);
  // The receive step: every queued message received and dispatched.
  virtual void OnSimulate();
  // The send step: creations, updates and deletions to every client.
  virtual void OnSimulateDone(float deltaT);
  // The storage queue's lock, held from before the scripts to after the
  // camera step while the process has authority.
  virtual void BeginStorageFrame();
  virtual void EndStorageFrame();
  // A bank whose bytes no longer match its stored hash.
  virtual void ReportBadBank(const char* bankName);
  // The entity the local player plays changed.
  virtual void PlayerChanged();
  // The object's update class is to be sent again.
  virtual void MarkObjectDirty(NetworkObject& object, int32_t updateClass);
  // The objects of the running server's players' persons, in player order
  // (players without one add nothing); nothing without a server.
  virtual void CollectPlayerPersons(std::vector<NetworkObject*>& persons);
  // The object of that network id the process's client knows; null
  // without one.
  virtual NetworkObject* FindObject(const NetworkId& id);

 private:
  NetworkManager& Manager();

  NetworkManager* manager_;
};

// The installed network; never null.
WorldNetwork& TheWorldNetwork();
// Installs one (null: the process's manager again) and returns the previous.
WorldNetwork* InstallWorldNetwork(WorldNetwork* network);

// Holds the storage frame for its own life, so that every way out of the
// locked steps releases it.
class StorageFrameHold {
 public:
  explicit StorageFrameHold(WorldNetwork& network) : network_(network) {
    network_.BeginStorageFrame();
  }
  ~StorageFrameHold() { network_.EndStorageFrame(); }
  StorageFrameHold(const StorageFrameHold&) = delete;
  StorageFrameHold& operator=(const StorageFrameHold&) = delete;

 private:
  WorldNetwork& network_;
};
