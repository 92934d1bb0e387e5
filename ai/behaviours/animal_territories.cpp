/*
 * Builds a territory by drawing random points until one passes, and picks a zone from a territory
 * for a need. GenerateTerritory tests a drawn point against the zones already placed, so the order
 * of the kinds matters: the first zone has no path test to fail, and later ones are bound by those
 * before them. ChooseZoneForNeed goes from need to kind to zone and falls back on the first zone.
 */
#include "ai/behaviours/animal_territories.h"

#include <cmath>
#include <numbers>

#include "ai/agent/ai_names.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_random.h"
#include "ai/agent/ai_world.h"

namespace zrn {
namespace animal_territories {

constexpr int32_t kPointDraws = 10;

// Whether every zone placed so far is a complete walk of an allowed length
// away from the point.
bool ReachesPlacedZones(const AIPathGraphWorld& paths, const Territory& territory, const Vector3& point,
                        const TerritoryGenerationParams& params, const AINavFilter& filter) {
  for (const Ref<Territory::Zone>& placed : territory.zones) {
    const std::optional<float> length =
        paths.CompletePathLength(point, placed->centre, filter.includeFlags, filter.excludeFlags);
    // A missing complete path fails the point just as a length out of range does; lengths of
    // exactly the minimum or maximum pass.
    if (!length || *length < params.pathLengthMin || *length > params.pathLengthMax) return false;
  }
  return true;
}

}  // namespace animal_territories

Ref<Territory> GenerateTerritory(const AIWorld* world, const Vector3& position, std::span<const int32_t> kinds,
                                 const std::optional<TerritoryGenerationParams>& given, const AINavFilter& filter) {
  if (kinds.empty() || world == nullptr) return {};
  const TerritoryGenerationParams params = given.value_or(TerritoryGenerationParams{});
  const AIPathGraphWorld* const paths = world->PathGraphWorld();
  Ref<Territory> territory(new Territory);
  for (const int32_t kind : kinds) {
    Ref<Territory::Zone> zone(new Territory::Zone);
    zone->kindId = kind;
    zone->radius = AIRandomBetween(params.zoneRadiusMin, params.zoneRadiusMax);
    // Stays the zone's centre if no try finds a navigation point.
    Vector3 point = position;
    for (uint32_t attempt = 0; attempt < params.tries; ++attempt) {
      const float angle = AIRandomBetween(0.0f, 2.0f * std::numbers::pi_v<float>);
      // Draws half a sample radius inside both limits, since the point is then sampled around the
      // candidate: the defaults give 20 + 25 = 45 to 500 - 25 = 475 m.
      const float distance = AIRandomBetween(params.distanceMin + params.sampleRadius * 0.5f,
                                             params.distanceMax - params.sampleRadius * 0.5f);
      const Vector3 candidate(position.x + std::cos(angle) * distance, position.y,
                              position.z + std::sin(angle) * distance);
      const std::optional<Vector3> found = FindRandomNavPoint(candidate, params.sampleRadius, paths,
                                                              world->Perception(), animal_territories::kPointDraws,
                                                              filter);
      if (!found) continue;
      // Kept even when the path test below fails, so the last point found stands once the tries
      // run out. Without a path graph that test cannot pass and the loop uses up its tries.
      point = *found;
      if (paths != nullptr && animal_territories::ReachesPlacedZones(*paths, *territory, point, params, filter)) break;
    }
    zone->centre = point;
    territory->zones.push_back(std::move(zone));
  }
  return territory;
}

Ref<Territory::Zone> ChooseZoneForNeed(const Territory& territory, AnimalNeed need, const Ref<Territory::Zone>& avoid,
                                       bool foodHasZone) {
  const AIZoneKindIds& kinds = TheAINames().zoneKinds;
  std::optional<int32_t> kind;
  switch (need) {
    case kNeedGraze: kind = kinds.graze; break;
    case kNeedRest: kind = kinds.rest; break;
    case kNeedDrink: kind = kinds.water; break;
    case kNeedFood:
      if (foodHasZone) kind = kinds.huntingGround;
      break;
    default: break;
  }
  if (kind) {
    if (Ref<Territory::Zone> picked = territory.PickZone(*kind, avoid)) return picked;
  }
  // This can be the zone to avoid, because `avoid` only steers PickZone.
  return territory.zones.empty() ? Ref<Territory::Zone>() : territory.zones.front();
}

}  // namespace zrn
