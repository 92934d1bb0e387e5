/*
 * Resets a whole area to fixed defaults, then sets its centre and a starting angle from the
 * caller's random value, drawing none itself.
 */
#include "economy/spawn_area.h"

namespace spawn_area {
namespace {

constexpr float kRadius = 50.0f;
// A quarter of the radius, as the stored areas have it.
constexpr float kInnerRadius = 12.500001f;
constexpr float kOuterRadius = 150.0f;
constexpr float kRespawnDelay = 20.0f;
constexpr float kSpawnDistance = 100.0f;
constexpr float kFullTurn = 360.0f;

}  // namespace
}  // namespace spawn_area

WRSpawnArea& InitSpawnArea(WRSpawnArea& area, const Vector3& centre, float unitRandom) {
  // The reset comes first, so a reused area keeps nothing of its earlier state.
  area = WRSpawnArea{};
  area.position = centre;
  area.radius = spawn_area::kRadius;
  area.innerRadius = spawn_area::kInnerRadius;
  area.outerRadius = spawn_area::kOuterRadius;
  // 0.25 gives 90 degrees; the value is not clamped.
  area.angle = unitRandom * spawn_area::kFullTurn;
  area.respawnDelay = spawn_area::kRespawnDelay;
  area.zoneSpawnDist = spawn_area::kSpawnDistance;
  area.index = -1;
  area.categoryIndex = -1;
  return area;
}
