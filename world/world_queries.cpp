// Small questions the World answers for the navigation mesh and the ground
// clutter: the horizontal box an entity covers and the vehicles near a
// point.

#include <algorithm>
#include <cmath>

#include "entities/entity.h"
#include "objects/object.h"
#include "world/world.h"

void World::GetEntityNavBox(const Entity& entity, const Vector3* extendMin, const Vector3* extendMax,
                            Vector3& boxMin, Vector3& boxMax) {
  float half = 0.0f;
  ObjectBox box;
  if (entity.GetCollisionBox(box)) {
    const float dx = box[1].x - box[0].x;
    const float dz = box[1].z - box[0].z;
    half = 0.5f * std::sqrt(dx * dx + dz * dz);
  } else {
    half = entity.GetRadius();
  }
  const Vector3 at = entity.GetVisualState().Position();
  boxMin = Vector3(at.x - half, at.y, at.z - half);
  boxMax = Vector3(at.x + half, at.y, at.z + half);
  if (extendMin != nullptr) {
    boxMin = Vector3(std::min(boxMin.x, extendMin->x), std::min(boxMin.y, extendMin->y),
                     std::min(boxMin.z, extendMin->z));
  }
  if (extendMax != nullptr) {
    boxMax = Vector3(std::max(boxMax.x, extendMax->x), std::max(boxMax.y, extendMax->y),
                     std::max(boxMax.z, extendMax->z));
  }
}

void World::CollectNearVehicles(std::vector<ObjectLink>& links, const Vector3& centre, float radius) const {
  const float limit = radius * radius;
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
    for (const Ref<Entity>& entity : _vehicles[precision]) {
      if ((entity->GetVisualState().Position() - centre).SquaredSize() <= limit) links.emplace_back(entity.Get());
    }
  }
}
