#pragma once
// The login queue: admits connected players a few at a time, tells the
// waiting ones their position, and walks each admitted player through the
// steps that bring its character into the world (record, character
// request, start point, network objects, preload, character load). A
// second list walks players who asked to respawn through the shorter path
// of a new character. Every step the queue takes on the server goes
// through ILoginQueueHost, so that the queue runs against fakes in tests.

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/vector3.h"

enum class LoginQueueState : int32_t {
  None = 0,
  New = 1,
  WaitForCreatePlayer = 2,
  GetCharacter = 3,
  GetCharacterInfo = 4,
  PreloadCam = 5,
  CreateNetObjects = 6,
  WaitForPreloadCam = 7,
  Playing = 8,
  Finished = 9,
};

struct LoginQueueEntry {
  uint32_t player = 0;
  int32_t lastPositionSent = -1;
  // The identity's player number, once the storage back end answered.
  int32_t playerNumber = 0;
  uint8_t flags = 0;
  bool newCharacter = false;
  bool respawn = false;
  std::string name;
  // Microseconds of the queue's clock.
  uint64_t lastAlive = 0;
  uint64_t preloadDeadline = 0;
  LoginQueueState state = LoginQueueState::New;
  // IPv4 address in network byte order.
  uint32_t address = 0;
  int32_t queueTime = 0;
  int32_t backendPlayerId = 0;
  int32_t thirdNumber = 0;
  Vector3 startPosition{0.0f, 0.0f, 0.0f};
  Vector3 startDirection{0.0f, 0.0f, 0.0f};
  Vector3 thirdVector{0.0f, 0.0f, 0.0f};
  std::string text;

  // The deadline of the active state; 0: none.
  uint64_t stateDeadline = 0;
  // How far waiting for a disconnecting player may hold the deadline back.
  uint64_t holdLimit = 0;
  // The previous visit of the entry, for the held clock.
  uint64_t lastVisit = 0;
  // Seconds of the last wait the storage back end asked the client for.
  int32_t lastQueueWait = 0;
};

// The player's choices of the preload answer.
struct NewCharacterChoice {
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t shoe = 0;
  int32_t characterType = 0;
};

namespace player_disconnecting {
inline constexpr int32_t kReady = 0;
inline constexpr int32_t kWait = 2;
inline constexpr int32_t kMissing = 3;
}  // namespace player_disconnecting

class ILoginQueueHost {
 public:
  virtual ~ILoginQueueHost() = default;

  // Microseconds of a monotonic clock.
  virtual uint64_t NowUs() = 0;
  virtual int32_t MaxPlayers() = 0;
  // Player records, the server's own included.
  virtual int32_t PlayerCount() = 0;
  virtual int32_t ClientState(int32_t player) = 0;

  // The session's side of the waiting list. False when the session no
  // longer vouches for the player; a session that holds the player
  // stores its last-heard time into `lastAlive`.
  virtual bool QueuedPlayerAlive(int32_t player, uint64_t& lastAlive) = 0;
  virtual void SendQueuePosition(int32_t player, int32_t position) = 0;
  virtual void SetQueueFull(bool full) = 0;
  virtual void RepublishServerRules() = 0;

  // The server's steps for an entry.
  virtual void CreatePlayer(const LoginQueueEntry& entry) = 0;
  virtual bool HasConnectingStatements() = 0;
  // 0 ready, 2 wait, 3 records missing (with their log lines).
  virtual int32_t IsPlayerDisconnecting(int32_t player) = 0;
  virtual bool OnPlayerConnected(int32_t player) = 0;
  virtual void SendMissionFile(int32_t player) = 0;
  virtual int32_t PollCharacterInfo(LoginQueueEntry& entry) = 0;
  virtual void ChooseSpawnPoint(LoginQueueEntry& entry) = 0;
  virtual void CreateNetworkObjects(int32_t player) = 0;
  virtual void SendPreloadCam(const LoginQueueEntry& entry) = 0;
  virtual int32_t LoadCharacter(LoginQueueEntry& entry) = 0;
  // The `onClientReady` run; false kicks.
  virtual bool RunClientReady(int32_t player) = 0;
  virtual bool RunNewCharacterScript(const LoginQueueEntry& entry,
                                     const NewCharacterChoice& choice) = 0;
  virtual void SetPlayerInGame(int32_t player) = 0;
  // A kick with reason 0.
  virtual void Kick(int32_t player) = 0;
  virtual void DropStorageRequest(int32_t player) = 0;
  // The uid's logout wait in seconds.
  virtual float LogoutWaitSeconds(int32_t player) = 0;
};

class LoginQueue {
 public:
  // Seconds each active state may last before the player is dropped.
  static constexpr uint64_t kStateTimeoutUs = 120000000;
  static constexpr uint64_t kPreloadTimeoutUs = 300000000;
  static constexpr uint64_t kAliveTimeoutUs = 30000000;
  static constexpr uint64_t kBroadcastIntervalUs = 5000000;
  // The waiting list's size when the configuration sets no maximum.
  static constexpr int32_t kDefaultMaxWaiting = 1024;
  static constexpr size_t kNameLength = 64;

  // `concurrent` 0 or less: no limit; `maxWaiting` 0: kDefaultMaxWaiting.
  LoginQueue(ILoginQueueHost& host, int32_t concurrent, int32_t maxWaiting);

  void AddPlayer(uint32_t player, uint8_t flags, const std::string& name, uint32_t address);
  void AddRespawn(uint32_t player, const std::string& name);
  void Process();
  void ProcessRespawn();

  // By id on the active list (SetPlayerState) or the respawn list; nothing
  // for an id without an entry.
  void SetPlayerState(int32_t player, LoginQueueState state);
  void SetRespawnState(int32_t player, LoginQueueState state);
  void RemovePlayer(int32_t player);

  // The client's answers.
  // 218: the own entry leaves WAITFORCREATEPLAYER.
  void OnWaitDone(int32_t player);
  // 220: accepted only in WAITFORPRELOADCAM.
  bool OnPreloadCamDone(int32_t player, const NewCharacterChoice& choice);
  // The client reached PLAYER ASSIGNED.
  void OnPlayerAssigned(int32_t player);

  bool IsNewCharacter(int32_t player) const;
  Vector3 GetStartPosition(int32_t player) const;
  int32_t GetNewCharacterPlayerId(int32_t player) const;
  int32_t GetNewCharacterValue(int32_t player) const;
  // The active entry or else the respawn entry; null for none.
  const LoginQueueEntry* Find(int32_t player) const;
  const LoginQueueEntry* FindActive(int32_t player) const;
  const LoginQueueEntry* FindRespawn(int32_t player) const;
  int32_t CountPreloading() const;
  static const char* StateName(int32_t state);

  const std::vector<LoginQueueEntry>& Active() const { return active_; }
  const std::vector<LoginQueueEntry>& Waiting() const { return waiting_; }
  const std::vector<LoginQueueEntry>& Respawning() const { return respawn_; }
  bool IsFull() const { return full_; }
  int32_t MaxWaiting() const { return maxWaiting_; }

 private:
  enum class Visit { Stepped, Skipped, Removed };
  LoginQueueEntry MakeEntry(uint32_t player, const std::string& name) const;
  void SetState(LoginQueueEntry& entry, LoginQueueState state, bool respawnLine = false);
  void SetFull(bool full);
  void BroadcastSize();
  void UpdatePositions(int32_t admissions);
  Visit StepActive(LoginQueueEntry& entry);
  Visit StepRespawn(LoginQueueEntry& entry, bool& straightToFinished);
  // GETCHARACTER of both lists: false when the entry went.
  Visit GetCharacter(LoginQueueEntry& entry, bool respawn);
  // The deadline of the entry's state ran out: logged, kicked, dropped.
  bool Expired(const LoginQueueEntry& entry, bool respawn);
  void DropEntry(const LoginQueueEntry& entry, bool dropStorage);
  // Copies the stepped entry back, unless a callback removed it.
  void StoreBack(std::vector<LoginQueueEntry>& list, const LoginQueueEntry& entry, size_t hint);

  ILoginQueueHost& host_;
  int32_t concurrent_;
  int32_t maxWaiting_;
  int32_t lastPublishedSize_ = -1;
  uint64_t lastPublishTime_ = 0;
  bool published_ = false;
  bool full_ = false;
  std::vector<LoginQueueEntry> active_;
  std::vector<LoginQueueEntry> waiting_;
  std::vector<LoginQueueEntry> respawn_;
};
