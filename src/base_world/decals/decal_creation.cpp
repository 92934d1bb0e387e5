/*
 * Turns a decal request in world space into a projector in the space of the entity that is hit,
 * and lets that entity's visual object do the clipping. Children are tried before the entity
 * itself, and the first decal made ends the search. Landmark decals take another path: the record
 * comes straight from the decal manager, goes into the world's lists, and is later either built or
 * removed. Removal takes a decal out of those lists before its record is released.
 */
#include "src/base_world/decals/decal_creation.h"

#include <atomic>
#include <cmath>

#include "core/math/matrix4.h"
#include "src/base_world/base_world.h"
#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_manager.h"
#include "src/base_world/decals/decal_materials.h"
#include "src/base_world/decals/decal_projector.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/base_world/visual_object.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace decal_creation {


bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Boxes that only touch count as overlapping; one axis with a gap is enough to part them.
bool Overlap(const Bounds& a, const Bounds& b) {
  for (int axis = 0; axis < 3; ++axis)
    if (a.maxs[axis] < b.mins[axis] || b.maxs[axis] < a.mins[axis]) return false;
  return true;
}

// The inverse of the entity's world transform: the full inverse for a
// scaled transform, the transposed rotation otherwise.
Matrix4 ToLocal(const Entity& entity) {
  const Matrix4 world = entity.GetTransform();
  Matrix4 inverse;
  if ((entity.Flags() & EntityFlags::kScaledTransform) != 0)
    inverse.SetInvertRotation(world);
  else
    inverse.SetTransposedOrientation(world);
  return inverse;
}

struct Request {
  Vector3 position;
  Vector3 direction;
  float angle;
  float size;
  float depth;
  Material* material;
  float lifetime;
  uint32_t flags;
};

// Leaves the projector without planes. BuildProjectorPlanes must follow before anything is
// clipped, or clipping would let every point through.
void BuildProjector(DecalProjector& projector, const Request& request, Entity& target) {
  const Matrix4 toLocal = ToLocal(target);
  InitProjector(projector, toLocal.TransformPoint(request.position),
                toLocal.TransformDirection(request.direction), request.angle, request.size,
                request.depth, request.flags);
  projector.lifetime = request.lifetime;
  projector.material = request.material;
  projector.entity = &target;
}

}  // namespace decal_creation

// The size test is written as a negated comparison so that NaN fails it too. Refusals come before
// any projector is built, so a null return from them leaves no record behind.
Decal* CreateDecal(BaseWorld& world, Entity& entity, const Vector3& position,
                   const Vector3& direction, float angle, float size, float depth,
                   Material& material, float lifetime, uint32_t flags) {
  (void)world;
  VisualObject* const visual = entity.GetVisualObject();
  if (CurrentDecalManager() == nullptr || visual == nullptr) return nullptr;
  // Meshes take decals; particle effects and the like take none.
  if (!visual->TakesDecals()) return nullptr;
  // Script input: a projector without a size or with a broken direction
  // would map every point to infinity.
  if (!(size > 0) || !std::isfinite(size) || !std::isfinite(depth) || !std::isfinite(angle) ||
      !decal_creation::Finite(position) || !decal_creation::Finite(direction))
    return nullptr;
  DecalMaterials& materials = TheDecalMaterials();
  if (!materials.IsLoaded(material) && !materials.Load(material)) return nullptr;

  const decal_creation::Request request{position, direction, angle, size, depth, &material,
                                        lifetime, flags};
  DecalProjector projector;
  for (Entity* child = entity.FirstChild(); child != nullptr; child = child->NextSibling()) {
    VisualObject* const childVisual = child->GetVisualObject();
    if (childVisual == nullptr) continue;
    // Each child has its own space, so the projector is built anew for it, which also drops the
    // planes made for the child before.
    decal_creation::BuildProjector(projector, request, *child);
    if (!decal_creation::Overlap(GetProjectorBounds(projector), childVisual->LocalBounds()))
      continue;
    // The bounds test needs only the corners, so the planes wait until a child has passed it.
    BuildProjectorPlanes(projector);
    if (Decal* const made = childVisual->CreateDecal(projector, *child)) return made;
  }
  decal_creation::BuildProjector(projector, request, entity);
  BuildProjectorPlanes(projector);
  return visual->CreateDecal(projector, entity);
}

LandMarkDecal* CreateLandMarkDecal(BaseWorld& world, Entity& entity, float size, float lifetime,
                                   Material& material, const LandMarkDecal* previous) {
  DecalManager* const manager = CurrentDecalManager();
  if (manager == nullptr) return nullptr;
  // The kind is one the manager knows, so the result is not null. The flags are 0, so without
  // kKeep even a lifetime of 0 does not make this decal permanent.
  auto* const decal = static_cast<LandMarkDecal*>(manager->Acquire(
      static_cast<int32_t>(DecalKind::kLandMark), &material, &entity, 0, 0, 0));
  decal->SetBoxEmpty();
  decal->lifetime = lifetime;
  decal->size = size;
  // Starts 32 steps behind the previous trail's value: with a value of 10 and a step of 0.25 the
  // new one starts at 2.
  decal->trailValue = previous != nullptr ? previous->trailValue - 32 * previous->trailStep : 0;
  if (previous == nullptr || previous->pointCount == 0) {
    world.AddWorldDecal(*decal);
    return decal;
  }
  // Continuing a trail from the previous decal's last point is not
  // possible here; the record goes back rather than being lost.
  manager->Release(decal);
  return nullptr;
}

bool FinalizeLandMarkDecal(BaseWorld& world, LandMarkDecal& decal, bool close) {
  if (decal.pointCount == 0) {
    // The record is pooled or deleted here, so after a false return the caller must not touch the
    // decal again.
    RemoveDecal(world, decal);
    return false;
  }
  // Once kBuilt is set, a later close leaves lastPoint and extending as they are.
  if (close && !decal.IsBuilt()) {
    decal.lastPoint = decal.points[decal.pointCount - 1].position;
    decal.extending = false;
  }
  decal.flags |= DecalFlags::kBuilt;
  decal.renderHandles[0] = -1;
  return true;
}

Vector3 GetLastLandMarkPoint(const LandMarkDecal& decal) {
  // Without an owner the stored point is returned unchanged.
  const Matrix4 transform = decal.owner != nullptr ? decal.owner->GetTransform() : kIdentityMatrix4;
  return transform.TransformPoint(decal.lastPoint);
}

void RemoveDecal(BaseWorld& world, Decal& decal) {
  // The lists hold plain pointers, so the decal must leave them before its record is reused or
  // deleted.
  world.RemoveWorldDecal(decal);
  ReleaseDecal(&decal);
}

}  // namespace zrn
