/*
 * Counts the seconds a player's character has been alive, unlocks achievements from that count and
 * decides when the platform is asked to store them. Start sends a request, and the matching answer
 * sets `loaded_`, without which Update does nothing. Update then does the counting, unlocking and
 * storing. The pending request and the pending store each have a call handle, and 0 means none is
 * pending.
 */
#include "network/server/platform_statistics.h"

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "network/server/game_services.h"

namespace {

constexpr uint64_t kStoreDelayMs = 60000;
constexpr float kStoreSpreadMs = 120000.0f;
constexpr float kRetrySpreadMs = 120000.0f;
constexpr uint64_t kStoreGuardMs = 600000;

class StandInPlatformStats final : public IGamePlatformStats {
 public:
  // It accepts no request, so it has nothing to answer.
  void RunCallbacks(IGamePlatformStatsResults&) override {}
  uint64_t RequestUserStats(uint64_t) override {
    ReportMissingStep("Keep players' statistics on the game-server platform");
    return 0;
  }
  bool GetUserStat(uint64_t, const char*, int32_t&) override { return false; }
  bool SetUserStat(uint64_t, const char*, int32_t) override { return false; }
  bool GetUserAchievement(uint64_t, const char*, bool&) override { return false; }
  bool SetUserAchievement(uint64_t, const char*) override { return false; }
  uint64_t StoreUserStats(uint64_t) override { return 0; }
};

}  // namespace

IGamePlatformStats& NoGamePlatformStats() {
  static StandInPlatformStats stats;
  return stats;
}

IGamePlatformStats& ServerGameServices::PlatformStats() const {
  return platformStats ? *platformStats : NoGamePlatformStats();
}

// The platform and the table are kept by reference, so both must outlive this object. The table
// must also keep its size after Start, because `achieved_` is indexed alongside it.
PlayerPlatformStatistics::PlayerPlatformStatistics(IGamePlatformStats& platform,
                                                   const std::vector<AchievementEntry>& table,
                                                   std::function<uint64_t()> now,
                                                   std::function<float()> random)
    : platform_(platform), table_(table), now_(std::move(now)), random_(std::move(random)) {}

void PlayerPlatformStatistics::Start(uint64_t platformId) {
  platformId_ = platformId;
  timeAlive_ = 0;
  achieved_.assign(table_.size(), false);
  RequestStats();
}

void PlayerPlatformStatistics::RequestStats() {
  requestHandle_ = platform_.RequestUserStats(platformId_);
}

// The next store falls 60 to 180 s from now; a random value of 0.5 gives 60000 + 60000 = 120000
// ms.
void PlayerPlatformStatistics::ScheduleStore() {
  nextStore_ = now_() + kStoreDelayMs + static_cast<uint64_t>(random_() * kStoreSpreadMs);
}

void PlayerPlatformStatistics::OnUserStatsReceived(uint64_t handle, uint64_t platformId,
                                                   int32_t result, bool failed) {
  // Zero is tested first because it would otherwise equal an idle `requestHandle_`.
  if (handle == 0 || handle != requestHandle_) return;
  requestHandle_ = 0;
  if (failed) {
    nextRequest_ = now_() + static_cast<uint64_t>(random_() * kRetrySpreadMs);
    return;
  }
  if (platformId != platformId_) {
    LstF("STEAM: Unexpected steamID in OnUserStatsReceived!");
    return;
  }
  nextRequest_ = 0;
  loaded_ = true;
  if (result == kPlatformStatsNoUserStats) {
    timeAlive_ = 0;
    platform_.SetUserStat(platformId_, kTimeAliveName, timeAlive_);
    StoreStats();
    return;
  }
  int32_t value = 0;
  if (platform_.GetUserStat(platformId_, kTimeAliveName, value)) timeAlive_ = value;
  for (size_t i = 0; i < table_.size(); ++i) {
    if (table_[i].name.empty()) continue;
    bool achieved = false;
    if (platform_.GetUserAchievement(platformId_, table_[i].name.c_str(), achieved)) {
      achieved_[i] = achieved;
    }
  }
  // Counting starts at the answer, so time spent waiting for it is not added.
  arrived_ = lastCount_ = now_();
}

void PlayerPlatformStatistics::OnUserStatsStored(uint64_t handle) {
  if (handle == 0 || handle != storeHandle_) return;
  storeHandle_ = 0;
  ScheduleStore();
}

void PlayerPlatformStatistics::Update() {
  if (!loaded_) return;
  const uint64_t now = now_();
  if (arrived_ != 0) {
    const uint64_t seconds = (now - lastCount_) / 1000;
    if (seconds > 0) {
      timeAlive_ += static_cast<int32_t>(seconds);
      platform_.SetUserStat(platformId_, kTimeAliveName, timeAlive_);
      // Advances only by the whole seconds counted, so the remainder carries over: after 2700 ms,
      // 2 s are added and 700 ms stay for the next step.
      lastCount_ += seconds * 1000;
    }
  }
  for (size_t i = 0; i < table_.size(); ++i) {
    const AchievementEntry& achievement = table_[i];
    if (achieved_[i] || achievement.statIndex != 0) continue;
    // Reached when the value is at least the unlock value cut to a whole number.
    if (timeAlive_ < static_cast<int32_t>(achievement.unlockValue)) continue;
    // The flag is set only when the platform accepts, so a refused unlock is tried again at the
    // next step.
    if (platform_.SetUserAchievement(platformId_, achievement.name.c_str())) {
      achieved_[i] = true;
      // Makes the store due at once, so the check at the end of this step passes.
      nextStore_ = now;
    }
  }
  if (nextRequest_ != 0 && now >= nextRequest_ && requestHandle_ == 0) RequestStats();
  if (nextStore_ == 0 && arrived_ != 0) {
    ScheduleStore();
  } else if (nextStore_ == 0 || now >= nextStore_) {
    StoreStats();
  }
}

void PlayerPlatformStatistics::StoreStats() {
  if (storeHandle_ != 0) return;
  lastStore_ = now_();
  // Set before the call: if the platform refuses with 0, the next try comes ten minutes later. An
  // answered store replaces this time through ScheduleStore.
  nextStore_ = lastStore_ + kStoreGuardMs;
  storeHandle_ = platform_.StoreUserStats(platformId_);
}
