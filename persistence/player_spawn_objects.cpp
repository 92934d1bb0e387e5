/*
 * Decides whether a world object matters to spawning and, if so, files it in a NearObj under a
 * kind, with a box along the world axes. AddNearObject runs Skipped first, which also ensures the
 * shape that the box is computed from, and leaves the sorting to KindOf.
 */
#include "persistence/player_spawn_objects.h"

#include <algorithm>

#include "entities/entity.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_variants.h"

namespace {

constexpr float kLargestBound = 3.4028235e38f;
constexpr float kSmallestRadius = 0.5f;

bool Skipped(const Object& object) {
  const LODShape* shape = object.GetShape();
  if (shape == nullptr) return true;
  if (object.GetType() != nullptr) {
    return object.IsKindOf(NetworkObjectKind::InventoryItem) ||
           object.IsKindOf(NetworkObjectKind::SeaGullAuto);
  }
  const ObjectKind kind = object.GetObjectKind();
  if (kind == ObjectKind::Road || kind == ObjectKind::Effect || kind == ObjectKind::Decal) return true;
  if (shape->geometryLevel < 0) return true;
  // A bounding sphere of 2 at scale 0.2 gives 0.4, so the object is skipped.
  if (object.GetVisualState().Scale() * shape->boundingSphere < kSmallestRadius) return true;
  return dynamic_cast<const ObjectWindAnim*>(&object) != nullptr;
}

SpawnObjectKind KindOf(const Object& object, const PlayerControlTest& playerControlled) {
  const ObjectType* type = object.GetType();
  if (TypeDerivesFromName(type, "zombieBase")) return SpawnObjectKind::kInfected;
  // The test for an empty function comes before the call, as calling an empty std::function
  // throws.
  if (object.IsKindOf(NetworkObjectKind::EntityAI) && playerControlled && playerControlled(object)) {
    return SpawnObjectKind::kPlayer;
  }
  if (object.IsKindOf(NetworkObjectKind::Building) || TypeDerivesFromName(type, "Building") ||
      TypeDerivesFromName(type, "StreetLamp")) {
    return SpawnObjectKind::kStructure;
  }
  return SpawnObjectKind::kOther;
}

}  // namespace

bool AddNearObject(NearObj& found, const Object& object, const PlayerControlTest& playerControlled) {
  if (Skipped(object)) return false;
  const LODShape& shape = *object.GetShape();
  Vector3 low;
  Vector3 high;
  for (int axis = 0; axis < 3; ++axis) {
    const float a = std::clamp(shape.minMax[0][axis], -kLargestBound, kLargestBound);
    const float b = std::clamp(shape.minMax[1][axis], -kLargestBound, kLargestBound);
    low[axis] = std::min(a, b);
    high[axis] = std::max(a, b);
  }
  const Matrix4 transform = object.GetTransform();
  Vector3 boxMin{kLargestBound, kLargestBound, kLargestBound};
  Vector3 boxMax{-kLargestBound, -kLargestBound, -kLargestBound};
  // Bits 0, 1 and 2 pick the high side in x, y and z, so corner 5 is high x, low y, high z. All
  // eight are needed, as under rotation any of them can be the outermost.
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 local{(corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                        (corner & 4) ? high.z : low.z};
    const Vector3 world = transform.TransformPoint(local);
    for (int axis = 0; axis < 3; ++axis) {
      boxMin[axis] = std::min(boxMin[axis], world[axis]);
      boxMax[axis] = std::max(boxMax[axis], world[axis]);
    }
  }
  // Add refuses positions and corners that are not finite, so false can also come from here.
  return found.Add(KindOf(object, playerControlled), transform.position, boxMin, boxMax);
}
