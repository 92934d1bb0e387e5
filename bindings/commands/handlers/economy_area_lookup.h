#pragma once
// The economy's areas as "areaFlags" finds them: the cells of its loaded
// area-flag maps under a position (the usage and value maps of the
// separate-data mode as the two flag words, the landscape's area flags as
// the combined word). A position outside every loaded map, or on cells
// that carry no flag, lies in no area.

#include <optional>

#include "core/math/vector3.h"
#include "bindings/commands/handlers/script_economy_debug.h"

class WRLoot_AreaFlagMap;

class EconomyAreaFlagLookup final : public ScriptEconomyAreas {
 public:
  std::optional<EconomyAreaFlagWords> FindArea(const Vector3& position) override;
};

// The area of the maps under the position (any may be null).
std::optional<EconomyAreaFlagWords> AreaOfMaps(const WRLoot_AreaFlagMap* usage, const WRLoot_AreaFlagMap* value,
                                               const WRLoot_AreaFlagMap* landscape, const Vector3& position);

// Installs the lookup over the central economy's maps.
void InstallEconomyAreaFlagLookup();
