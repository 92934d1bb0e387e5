// Feeds arbitrary bytes as a spawn-point file ("spawnpoints_players.bin" or
// a script's table): a file that is read holds only finite numbers, at most
// the generator's points per area, and writes back to the same bytes'
// meaning.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "persistence/player_spawn_file.h"

namespace spawn_cache_fuzz {

bool SameSet(const PlayerSpawnSet& a, const PlayerSpawnSet& b) {
  if (a.areas.size() != b.areas.size() || a.spawnParams != b.spawnParams) return false;
  for (size_t i = 0; i < a.areas.size(); ++i) {
    const PlayerSpawnArea& x = a.areas[i];
    const PlayerSpawnArea& y = b.areas[i];
    if (x.points != y.points || x.scores != y.scores || x.scoreRms != y.scoreRms ||
        x.thresholdIndex != y.thresholdIndex)
      return false;
  }
  return true;
}

extern "C" int VORN_FUZZ_ENTRY(spawn_cache_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  PlayerSpawnSet set;
  if (!ParsePlayerSpawnData(std::span<const uint8_t>(data, size), set)) {
    if (!set.areas.empty()) __builtin_trap();
    return 0;
  }
  for (const PlayerSpawnArea& area : set.areas) {
    if (area.points.size() > static_cast<size_t>(kMaxSpawnAreaPoints) ||
        area.points.size() != area.scores.size() || !std::isfinite(area.scoreRms))
      __builtin_trap();
    for (const Vector3& point : area.points)
      if (!point.IsFinite()) __builtin_trap();
    for (const float score : area.scores)
      if (!std::isfinite(score)) __builtin_trap();
  }
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(set.spawnParams[static_cast<size_t>(i)])) __builtin_trap();
  const std::vector<uint8_t> again = EncodePlayerSpawnSet(set);
  PlayerSpawnSet reread;
  if (!ParsePlayerSpawnData(again, reread) || !SameSet(set, reread)) __builtin_trap();
  return 0;
}

}  // namespace spawn_cache_fuzz
