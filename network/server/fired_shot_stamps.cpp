/*
 * Keeps a list of distinct, nonzero stamps for each player, oldest first. Record appends to it and
 * Take erases the stamp it finds, so one recording can be claimed once.
 */
#include "network/server/fired_shot_stamps.h"

#include <algorithm>

void FiredShotStamps::Record(int32_t player, int32_t stamp) {
  if (stamp == 0) return;
  std::vector<int32_t>& list = stamps_[player];
  if (list.size() >= kCapacity) {
    // The oldest half goes in one step, from 128 to 64, so the next 64 new stamps need no
    // trimming.
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kDroppedWhenFull));
  }
  if (std::find(list.begin(), list.end(), stamp) == list.end()) list.push_back(stamp);
}

bool FiredShotStamps::Take(int32_t player, int32_t stamp) {
  // A lookup by find leaves no empty list behind for an unknown player.
  const auto found = stamps_.find(player);
  if (found == stamps_.end()) return false;
  const auto held = std::find(found->second.begin(), found->second.end(), stamp);
  if (held == found->second.end()) return false;
  found->second.erase(held);
  return true;
}

size_t FiredShotStamps::CountOf(int32_t player) const {
  const auto found = stamps_.find(player);
  return found == stamps_.end() ? 0 : found->second.size();
}
