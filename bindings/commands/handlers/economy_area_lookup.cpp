/*
 * Finds which economy flags apply at a position by reading three area-flag maps independently and
 * joining their cells into one set of words. FindArea fetches the maps at each call, from the
 * central economy's loot and from the installed economy surface, so nothing is cached here. A map
 * that is null, empty or does not cover the position counts as 0.
 */
#include "bindings/commands/handlers/economy_area_lookup.h"

#include <cstdint>

#include "economy/area_flags/area_flag_map.h"
#include "economy/central_economy.h"
#include "economy/loot_manager.h"
#include "economy/loot_models.h"

namespace {

// The map's cell under the position; none when the map holds nothing or
// the position lies outside its world (the map would read its edge there).
std::optional<uint32_t> CellUnder(const WRLoot_AreaFlagMap* map, const Vector3& position) {
  if (map == nullptr || !map->HasData()) return std::nullopt;
  // Written as a negated whole so that a NaN coordinate is refused too. The upper bounds are
  // exclusive: on a map 100 wide, x = 100 lies outside.
  if (!(position.x >= 0.0f && position.x < map->WorldSizeX() && position.z >= 0.0f &&
        position.z < map->WorldSizeZ())) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(map->ValueAt(position.x, position.z));
}

}  // namespace

std::optional<EconomyAreaFlagWords> AreaOfMaps(const WRLoot_AreaFlagMap* usage, const WRLoot_AreaFlagMap* value,
                                               const WRLoot_AreaFlagMap* landscape, const Vector3& position) {
  const std::optional<uint32_t> first = CellUnder(usage, position);
  const std::optional<uint32_t> second = CellUnder(value, position);
  const std::optional<uint32_t> combined = CellUnder(landscape, position);
  EconomyAreaFlagWords words;
  words.first = first.value_or(0);
  words.second = second.value_or(0);
  words.combined = combined.value_or(0);
  // One flag in one map is enough for an area: 0, 0 and 4 give the words 0, 0 and 4.
  if (words.first == 0 && words.second == 0 && words.combined == 0) return std::nullopt;
  return words;
}

std::optional<EconomyAreaFlagWords> EconomyAreaFlagLookup::FindArea(const Vector3& position) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return std::nullopt;
  const WRLoot& loot = economy->Loot();
  return AreaOfMaps(loot.UsageMap(), loot.ValueMap(), TheEconomySurface().LandscapeAreaFlags(), position);
}

void InstallEconomyAreaFlagLookup() {
  // Static, because the address is handed over and used after this function returns.
  static EconomyAreaFlagLookup lookup;
  InstallScriptEconomyAreas(&lookup);
}
