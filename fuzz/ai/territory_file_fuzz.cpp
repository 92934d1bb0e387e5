// Feeds arbitrary bytes as a territory file: every zone kept has a finite
// centre on the ground plane and a finite radius, and no file yields more
// territories or zones than the caps allow.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ai/territory.h"
#include "fuzz/support/fuzz_entry.h"

namespace territory_file_fuzz {

extern "C" int VORN_FUZZ_ENTRY(territory_file_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  const auto territories =
      ReadTerritories(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!territories) return 0;
  if (territories->size() > kMaxTerritoriesPerFile) __builtin_trap();
  for (const Ref<Territory>& territory : *territories) {
    if (territory->zones.size() > kMaxZonesPerTerritory) __builtin_trap();
    for (const Ref<Territory::Zone>& zone : territory->zones) {
      if (!std::isfinite(zone->centre.x) || !std::isfinite(zone->centre.z) ||
          zone->centre.y != 0.0f || !std::isfinite(zone->radius))
        __builtin_trap();
    }
  }
  return 0;
}

}  // namespace territory_file_fuzz
