#pragma once
// The territories of the animal groups beyond the files: one generated on
// the navigation mesh around a position (a zone per asked kind, each 20 to
// 70 m across, every later zone a walkable 40 to 500 m from those before
// it), and the zone a group chooses for a need of its life cycle.

#include <cstdint>
#include <optional>
#include <span>

#include "ai/agent/ai_spatial.h"
#include "ai/behaviours/animal_life_cycle.h"
#include "ai/territory.h"
#include "core/math/vector3.h"

namespace zrn {

class AIWorld;

struct TerritoryGenerationParams {
  uint32_t tries = 100;
  float zoneRadiusMin = 20.0f;
  float zoneRadiusMax = 70.0f;
  float distanceMin = 20.0f;
  float distanceMax = 500.0f;
  float pathLengthMin = 40.0f;
  float pathLengthMax = 500.0f;
  float sampleRadius = 50.0f;
};

// A zone per kind id, in order; each zone's centre is its last try, placed
// or not. Null without a world or kinds.
Ref<Territory> GenerateTerritory(const AIWorld* world, const Vector3& position, std::span<const int32_t> kinds,
                                 const std::optional<TerritoryGenerationParams>& params, const AINavFilter& filter);

// The zone for the need, another than the one to avoid when there is one:
// graze, rest and drink by their kinds, food by "HuntingGround" only where
// the group hunts; the territory's first zone when no zone serves. Null
// only for a territory without zones.
Ref<Territory::Zone> ChooseZoneForNeed(const Territory& territory, AnimalNeed need, const Ref<Territory::Zone>& avoid,
                                       bool foodHasZone);

}  // namespace zrn
