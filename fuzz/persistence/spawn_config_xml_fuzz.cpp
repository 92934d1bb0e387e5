// Feeds arbitrary bytes as a mission's cfgPlayerSpawnPoints.xml: a file
// that is read gives finite parameters and at least one finite origin; a
// refused one changes nothing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/console.h"
#include "fuzz/support/fuzz_entry.h"
#include "persistence/player_spawn_config.h"

namespace spawn_config_xml_fuzz {

bool Finite(const SpawnGeneratorParams& g) {
  for (const float v : {g.gridDensity, g.gridWidth, g.gridHeight, g.minWaterDistance,
                        g.maxWaterDistance, g.minStructureDistance, g.maxStructureDistance,
                        g.minSteepness, g.maxSteepness})
    if (!std::isfinite(v)) return false;
  return true;
}

extern "C" int VORN_FUZZ_ENTRY(spawn_config_xml_fuzz, TestOneInput)(const uint8_t* data,
                                                                    size_t size) {
  // The reader's error lines also go to the console; a run needs none.
  static const int console = SetConsoleOutput(-1);
  (void)console;
  PlayerSpawnSet set;
  SpawnGeneratorParams generator;
  std::vector<GroundCorner> origins;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!ParsePlayerSpawnConfig(text, "cfgPlayerSpawnPoints.xml", set, generator, origins)) {
    if (!origins.empty() || set.spawnParams != kDefaultPlayerSpawnParams ||
        generator.gridDensity != SpawnGeneratorParams{}.gridDensity)
      __builtin_trap();
    return 0;
  }
  if (origins.empty() || !Finite(generator)) __builtin_trap();
  for (const float v : set.spawnParams)
    if (!std::isfinite(v)) __builtin_trap();
  for (const GroundCorner& origin : origins)
    if (!std::isfinite(origin.x) || !std::isfinite(origin.z)) __builtin_trap();
  return 0;
}

}  // namespace spawn_config_xml_fuzz
