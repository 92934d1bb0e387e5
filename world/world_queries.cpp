// Small questions the World answers: the horizontal box an entity covers
// and the vehicles near a point, the brain commanding an object, the script
// module and navigation mesh in force, and the camera entity's view flags.

#include <algorithm>
#include <cmath>

#include "entities/entity.h"
#include "objects/object.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "world/world_frame_handler.h"
#include "world/world_navigation.h"
#include "world/world_script_host.h"

// The half width is half the box's horizontal diagonal, so the square covers the entity at any
// heading about its position: a box 3 by 4 metres gives 0.5 * 5 = 2.5. Without a collision box the
// radius serves instead.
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
  // Both corners start at the entity's own height, so the box is flat until an extension point
  // stretches it.
  boxMin = Vector3(at.x - half, at.y, at.z - half);
  boxMax = Vector3(at.x + half, at.y, at.z + half);
  // The first point can only lower the minimum and the second only raise the maximum; either may
  // be null.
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
  // Squared distances are compared, which spares a root per vehicle; one exactly at the radius
  // counts. Links are appended, so what the caller already holds stays.
  const float limit = radius * radius;
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
    for (const Ref<Entity>& entity : _vehicles[precision]) {
      if ((entity->GetVisualState().Position() - centre).SquaredSize() <= limit) links.emplace_back(entity.Get());
    }
  }
}

AIBrain* World::GetBrain(const Object* object) const {
  const auto* const entity = dynamic_cast<const Entity*>(object);
  // A null object also ends here, since the cast then gives null.
  if (entity == nullptr || !entity->IsEntityAI()) return nullptr;
  WorldBrains& brains = TheWorldBrains();
  // The player's brain is tried first because the person it commands may be a different entity
  // from playerOn_. Otherwise the entity's own brain counts only while it has a person.
  if (playerOn_ != nullptr) {
    AIBrain* const playerBrain = brains.OwnBrain(*playerOn_);
    if (playerBrain != nullptr && brains.BrainPerson(*playerBrain) == object) return playerBrain;
  }
  AIBrain* const own = brains.OwnBrain(*entity);
  return own != nullptr && brains.BrainPerson(*own) != nullptr ? own : nullptr;
}

zrn::ScriptModule* World::GetScriptModule() { return TheWorldScriptHost().ScriptModule(); }

zrn::PathGraphNavMesh* World::GetNavMesh() { return TheWorldNavigation().NavMesh(); }

void World::UpdateNavMeshForEntity(const Entity& entity, const Vector3* position, const Vector3* secondPosition) {
  WorldNavigation& navigation = TheWorldNavigation();
  // Without a mesh there is nothing to update, so the box is not worked out.
  if (navigation.NavMesh() == nullptr) return;
  Vector3 boxMin;
  Vector3 boxMax;
  GetEntityNavBox(entity, position, secondPosition, boxMin, boxMax);
  navigation.UpdateObstacle(boxMin, boxMax);
}

void World::OnCameraEntityFlag(bool flag) {
  Entity* const camera = GetCameraEntity();
  if (camera == nullptr) return;
  // Asked for what it prepares; the view itself is not used.
  if (!flag) (void)camera->GetInitialView(static_cast<int32_t>(camTypeCur_));
  camera->OnCameraEntityFlag(flag);
}

void World::ResetMissionHandlers() { MissionHandlers() = MissionHandlerSlots{}; }
