#pragma once
// The dedicated server's mission cycle: the server states from selecting a
// mission through loading and playing it to aborting it and back, the
// configured missions taken in order, mission votes, the mission header
// every client receives, the mission file, the countdowns of the waits,
// the message of the day and the world's date.

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ref_count.h"
#include "network/manager/vote_store.h"
#include "network/messages/network_bodies.h"
#include "network/server/server_config.h"

class IMissionHost;
class NetworkPlayerInfo;
class NetworkSimpleObject;
class ParamFile;

inline constexpr float kMissionParamNotSet = 3.4028235e38f;
inline constexpr int32_t kVoteKindMission = 5;
inline constexpr int32_t kVoteKindDifficulty = 19;

// One entry of the configuration's `Missions` class.
struct ConfiguredMission {
  std::string missionTemplate;
  std::optional<std::string> difficulty;
  bool cadetMode = false;
  std::optional<float> param1;
  std::optional<float> param2;
  std::vector<std::pair<std::string, float>> params;
};
std::vector<ConfiguredMission> ReadConfiguredMissions(const ParamFile& config);

// What the cycle needs of the server around it.
class IMissionCycleServer {
 public:
  virtual ~IMissionCycleServer() = default;
  virtual int32_t State() const = 0;
  // The server's own side of a state change (objects, cameras, slots, the
  // session's clocks, disconnects), run before the state is stored.
  virtual void ApplyStateEffects(int32_t newState, int32_t oldState) = 0;
  virtual void StoreState(int32_t state) = 0;
  virtual std::vector<Ref<NetworkPlayerInfo>>& Players() = 0;
  virtual std::vector<int32_t> IdentityPlayers() = 0;
  virtual int32_t SendBody(int32_t player, NetworkSimpleObject& body, int32_t flags) = 0;
  // A console line from the string table (a "STR_DS_" key).
  virtual void Print(const char* key) = 0;
  // A line on the console and the system channel.
  virtual void Announce(const std::string& text) = 0;
  virtual uint64_t NowMs() = 0;
  virtual uint32_t WorldSeconds() = 0;
  virtual std::tm LocalTime() = 0;
  // The administrator's player id; 1 for none.
  virtual int32_t Administrator() = 0;
  virtual int32_t MaxPlayers() = 0;
  // A value in [0, 1).
  virtual float RandomFloat() = 0;
  virtual void DestroyAllObjects() = 0;
  virtual void SessionNoPlayers() = 0;
  virtual void ForceSessionInfoUpdate() = 0;
  virtual void SetPlayerClientState(int32_t player, int32_t state) = 0;
  // The server's own client reports the game loaded the way every client
  // does: its mission statistics, the states of the world's networked
  // entities and GAME LOADED, each through the server's dispatcher.
  virtual void SendLocalClientState() = 0;
  // The session lock, through the helper that tells the session.
  virtual void SetSessionLocked(bool locked) = 0;
  virtual void PeriodicStatistics() = 0;
  virtual void DisableChatChannel(int32_t channel) = 0;
  // The mission file's bytes; false when it cannot be read.
  virtual bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) = 0;
};

class MissionCycle {
 public:
  static constexpr int32_t kTransferSegmentBytes = 462;
  static constexpr const char* kMissionCachePath = "$\\MPMissionsCache\\__cur_mp.";

  MissionCycle(IMissionCycleServer& server, IMissionHost& missions, KeptConfig config,
               std::vector<ConfiguredMission> configured);

  // Once a server frame.
  void SimulateDS();
  void SetServerState(int32_t state);
  void InitMission(int32_t difficulty, const std::string& name, bool noCopy,
                   const std::string& extraAddon, bool aiDisable);
  // 0: every player waiting for it.
  void SendMissionFile(int32_t player);
  // The mission header and the parameters, unless `skip`.
  void SendMissionParams(int32_t player, bool skip);
  bool WaitWithCountdown(int32_t done, int32_t total, int32_t minimumMs, int32_t maximumMs);

  // Mission votes; ignored while an administrator is logged in.
  void OnVoteMission(int32_t from, const std::string& name, const std::string& difficulty);
  void ApplyVote(const std::string& key, const std::string& value);
  // Restarts the mission being played, as a passed vote for it would: its
  // objects go, the mission ends and the same mission is loaded again with
  // the same difficulty. False (nothing changes) unless a mission plays.
  bool RestartRunning();
  void SendVoteProgress();
  // The player asked for the mission file.
  void OnAskMissionFile(int32_t from, bool valid);
  // The player reached LOGGED IN: once a mission is chosen it gets the
  // header and the parameters, and in a running game the time played.
  void OnPlayerLoggedIn(int32_t player);
  void OnPlayerRemoved(int32_t player);

  // The stored world date of the economy; applied only when the
  // configuration keeps the date. The economy loads it from the mission's
  // start scripts: the configured date applied once they have run would
  // throw it away, so a date loaded since the last mission read holds
  // over the configured one at the next.
  void LoadWorldDate(const std::string& text);
  std::string SaveWorldDate() const;

  const MissionHeaderMessage& Header() const { return *header_; }
  // The header again, marked as an update, to every player in CONNECTED
  // or later (the mission's estimated end changed).
  void SendHeaderUpdate();
  const std::string& CurrentMission() const { return mission_; }
  // The local calendar time the running mission started at (its players
  // assigned); all zeros before the first start.
  const std::tm& MissionStartLocalTime() const { return missionStartLocal_; }
  void SetCurrentMission(std::string name) { mission_ = std::move(name); }
  int32_t Difficulty() const { return difficulty_; }
  bool RestartPending() const { return restart_; }
  bool DestroyDisconnected() const { return destroyDisconnected_; }
  VoteStore& Votes() { return votes_; }
  // Whether the player asked for the mission file / has no mission to
  // load.
  bool MissionFileRequested(int32_t player) const;
  bool NoMission(int32_t player) const;

 private:
  struct PlayerMissionState {
    bool fileRequested = false;
    bool noMission = false;
    uint32_t motdDue = 0;
  };

  int32_t PlayerCount();
  void SelectMission();
  bool TakeNextConfigured();
  bool LoadSelected(const std::string& selected);
  void LoadGame();
  void Playing();
  void MissionAborted();
  void MessageOfTheDay();
  void ApplyDate(const std::string& text);
  int32_t FindDifficulty(const std::string& name) const;
  VoteServer MakeVoteServer();
  PlayerMissionState& StateOf(int32_t player) { return players_[player]; }

  IMissionCycleServer& server_;
  IMissionHost& missions_;
  const KeptConfig config_;
  const std::vector<ConfiguredMission> configured_;
  std::string mission_;
  std::string world_;
  std::string missionName_;
  int32_t lastConfigured_ = -1;
  int32_t difficulty_ = 0;
  int32_t votedDifficulty_ = 0;
  bool missionStarted_ = false;
  bool storedDateLoaded_ = false;
  float param1_ = kMissionParamNotSet;
  float param2_ = kMissionParamNotSet;
  std::vector<std::pair<std::string, float>> params_;
  bool restart_ = false;
  bool loadingPending_ = false;
  bool fromBank_ = false;
  bool destroyDisconnected_ = true;
  uint64_t stateTime_ = 0;
  uint64_t missionStartTime_ = 0;
  std::tm missionStartLocal_{};
  int32_t lastCountdown_ = 0x7FFFFFFF;
  std::unique_ptr<MissionHeaderMessage> header_;
  VoteStore votes_;
  std::map<int32_t, PlayerMissionState> players_;
};
