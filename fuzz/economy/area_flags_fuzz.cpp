// Feeds arbitrary bytes as an area-flag layer (the first byte picks the
// form) and as areaflags.map: every look-up of a map read must stay inside
// its words.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/value_pack.h"
#include "economy/area_flags/area_flag_map.h"
#include "economy/loot_manager.h"
#include "fuzz/support/fuzz_entry.h"

namespace area_flags_fuzz {

// Reads the bytes after the first in two ways, as one layer and as a whole file, and probes the
// maps after each read that succeeds. Positions below, on and beyond the edges, infinities and a
// NaN go in, and the values that come back are dropped.
void Probe(const WRLoot_AreaFlagMap& map) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float sizeX = map.WorldSizeX();
  const float sizeZ = map.WorldSizeZ();
  const float xs[] = {-kInf, -1.0f, 0.0f, sizeX * 0.5f, sizeX, sizeX + 1.0f, kInf,
                      std::numeric_limits<float>::quiet_NaN()};
  const float zs[] = {-1.0f, 0.0f, sizeZ * 0.25f, sizeZ, kInf};
  for (const float x : xs)
    for (const float z : zs) (void)map.ValueAt(x, z);
  // Both loops run one cell past each side; the cap of 64 bounds the work on large maps, whose
  // last cell is read separately below.
  for (int32_t cz = -1; cz <= map.Height() && cz < 64; ++cz)
    for (int32_t cx = -1; cx <= map.Width() && cx < 64; ++cx) (void)map.CellValue(cx, cz);
  (void)map.CellValue(map.Width() - 1, map.Height() - 1);
}

extern "C" int VORN_FUZZ_ENTRY(area_flags_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const AreaFlagLayerForm form =
      (data[0] & 1) != 0 ? AreaFlagLayerForm::kAreaFlags : AreaFlagLayerForm::kUsageValue;
  ValuePackReader reader(data + 1, size - 1);
  // The two arguments share bits 4 to 6: 0x35 gives the kAreaFlags form, 26 and 3.
  WRLoot_AreaFlagMap map((data[0] >> 1) & 0x3F, (data[0] >> 4) & 0xF);
  if (map.ReadLayer(reader, form)) {
    if (map.HasData() && map.Words().size() !=
                             static_cast<size_t>(map.Height()) * static_cast<size_t>(map.WordsPerRow()))
      __builtin_trap();
    map.SetWorldSize(static_cast<float>(data[0]), 7.5f);
    Probe(map);
  } else if (map.HasData()) {
    // A refused layer must leave the map without data.
    __builtin_trap();
  }
  WRLoot loot(1000.0f);
  if (loot.ReadAreaFlags(data + 1, size - 1)) {
    Probe(*loot.UsageMap());
    Probe(*loot.ValueMap());
  }
  return 0;
}

}  // namespace area_flags_fuzz
