// The entity visibility query: the entities near a point and, optionally,
// inside a view cone from it, each tested as the sphere around its world box.

#include <cmath>
#include <memory>
#include <numbers>

#include "src/base_world/base_world.h"

namespace zrn {
namespace vis_entities {

// Crossed corners (the empty box) or a NaN fail the comparisons.
bool HasExtent(const Vector3& mins, const Vector3& maxs) {
  return mins.x <= maxs.x && mins.y <= maxs.y && mins.z <= maxs.z;
}

}  // namespace vis_entities

int32_t BaseWorld::VisEntities(const Vector3& origin, const Vector3& direction, float angle,
                               float distance, Entity** output, int32_t maximum, uint32_t flags) {
  if (maximum < 1 || output == nullptr) return 0;
  const Vector3 axis = direction.Normalized();
  const float halfAngle = angle * 0.5f * std::numbers::pi_v<float> / 180.0f;
  const float sine = std::sin(halfAngle);
  const float cosineSquared = std::cos(halfAngle) * std::cos(halfAngle);
  const float sineSquared = sine * sine;
  const float distanceSquared = distance * distance;
  const bool coneTest = angle >= 0;
  const uint32_t query = ++visQueryCounter_;

  int32_t count = 0;
  const std::unique_ptr<EntityIterator> entities = CreateEntityIterator();
  if (entities == nullptr) return 0;
  while (Entity* const entity = entities->Next()) {
    if (entity->Id() == 0 || entity->IsDeleted() || (entity->Flags() & flags) != flags ||
        entity->LastVisQuery() == query)
      continue;
    entity->SetLastVisQuery(query);

    const Bounds box = entity->GetWorldBounds();
    const Vector3 mins{box.mins[0], box.mins[1], box.mins[2]};
    const Vector3 maxs{box.maxs[0], box.maxs[1], box.maxs[2]};
    // An entity without a box (the empty box's corners are the largest
    // floats, crossed) would be a sphere of infinite radius at the origin
    // that every query meets.
    if (!vis_entities::HasExtent(mins, maxs)) continue;
    const Vector3 toCentre = (mins + maxs) * 0.5f - origin;
    const float centreSquared = toCentre.SquaredSize();
    if (centreSquared > distanceSquared) continue;

    if (coneTest) {
      const float radius = maxs.Distance(mins) * 0.5f;
      // The sphere meets the cone when its centre lies in the cone whose
      // apex is moved back by radius / sine. A zero angle has no such apex:
      // only the direction itself is tested.
      const Vector3 fromApex = sine != 0.0f ? axis * (radius / sine) + toCentre : toCentre;
      const float along = fromApex.Dot(axis);
      if (along <= 0 || along * along < fromApex.SquaredSize() * cosineSquared) continue;
      // Behind the origin the nearest point of the cone is its apex.
      const float behind = -toCentre.Dot(axis);
      if (behind > 0 && behind * behind >= centreSquared * sineSquared &&
          centreSquared > radius * radius)
        continue;
    }
    output[count++] = entity;
    if (count == maximum) break;
  }
  return count;
}

}  // namespace zrn
