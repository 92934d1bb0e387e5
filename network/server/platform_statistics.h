#pragma once
// Each player's statistics and achievements on the game-server platform:
// one statistic, the time the player's character has been alive, counted
// up while the player stays, and the achievements that unlock when it
// passes their values. The platform answers its requests later through its
// callback pump; only the answer to the pending request is taken.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "network/server/achievements.h"

// Where the platform's statistics answers are delivered.
class IGamePlatformStatsResults {
 public:
  virtual ~IGamePlatformStatsResults() = default;
  virtual void OnUserStatsReceived(uint64_t handle, uint64_t platformId, int32_t result,
                                   bool failed) = 0;
  virtual void OnUserStatsStored(uint64_t handle) = 0;
};

// The platform's statistics interface; absent until the platform layer
// exists (the stand-in refuses every call and never answers).
class IGamePlatformStats {
 public:
  virtual ~IGamePlatformStats() = default;
  // The platform's callback pump, run by the server frame on the main
  // thread: hands every answer that arrived since the last call to
  // `results`, each bound to the call handle of its request.
  virtual void RunCallbacks(IGamePlatformStatsResults& results) = 0;
  // Asks for a user's statistics; the call handle, 0 when refused.
  virtual uint64_t RequestUserStats(uint64_t platformId) = 0;
  virtual bool GetUserStat(uint64_t platformId, const char* name, int32_t& value) = 0;
  virtual bool SetUserStat(uint64_t platformId, const char* name, int32_t value) = 0;
  virtual bool GetUserAchievement(uint64_t platformId, const char* name, bool& achieved) = 0;
  virtual bool SetUserAchievement(uint64_t platformId, const char* name) = 0;
  // Asks the platform to store a user's statistics; the call handle, 0 when
  // refused.
  virtual uint64_t StoreUserStats(uint64_t platformId) = 0;
};

IGamePlatformStats& NoGamePlatformStats();

// The platform's answer code for a user without statistics yet.
inline constexpr int32_t kPlatformStatsNoUserStats = 2;

class PlayerPlatformStatistics {
 public:
  static constexpr const char* kTimeAliveName = "characterTimeAlive";

  // `now` is the performance clock in ms, `random` uniform in [0, 1).
  PlayerPlatformStatistics(IGamePlatformStats& platform, const std::vector<AchievementEntry>& table,
                           std::function<uint64_t()> now, std::function<float()> random);

  // Sizes the achievements, resets the statistic and requests the player's
  // statistics.
  void Start(uint64_t platformId);
  void OnUserStatsReceived(uint64_t handle, uint64_t platformId, int32_t result, bool failed);
  void OnUserStatsStored(uint64_t handle);
  // The periodic step (the first and every tenth server frame).
  void Update();
  void StoreStats();

  bool Loaded() const { return loaded_; }
  int32_t TimeAlive() const { return timeAlive_; }
  bool Achieved(size_t index) const { return achieved_[index]; }
  uint64_t PendingRequest() const { return requestHandle_; }
  uint64_t PendingStore() const { return storeHandle_; }

 private:
  void RequestStats();
  void ScheduleStore();

  IGamePlatformStats& platform_;
  const std::vector<AchievementEntry>& table_;
  std::function<uint64_t()> now_;
  std::function<float()> random_;
  uint64_t platformId_ = 0;
  int32_t timeAlive_ = 0;
  std::vector<bool> achieved_;
  bool loaded_ = false;
  uint64_t arrived_ = 0;
  uint64_t lastCount_ = 0;
  uint64_t nextRequest_ = 0;
  uint64_t lastStore_ = 0;
  uint64_t nextStore_ = 0;
  uint64_t requestHandle_ = 0;
  uint64_t storeHandle_ = 0;
};
