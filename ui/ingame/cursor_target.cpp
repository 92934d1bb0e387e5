/*
 * Casts a line from the camera and records what it meets: an object with the part that was hit, or
 * else the point and surface name of the ground or water. UpdateCursorTarget does the search and
 * leaves the result in the manager's cursor fields. The direction to search along comes from
 * GetCursorDirection, which uses either the camera's own direction or the one stored by
 * SetCursorDirection.
 */
#include <algorithm>

#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "landscape/landscape.h"
#include "objects/collision_buffer.h"
#include "platform/clock.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "ui/ingame/action_manager.h"
#include "unitai/ai_brain.h"

namespace cursor_target {
namespace {

const RString& SeaSurfaceName() {
  static const RString name("sea");
  return name;
}

constexpr uint64_t kNoCameraReportPeriodMs = 60'000;
// The line query's kinds of geometry and its flags.
constexpr uint32_t kCursorLineFlags = 2;
// A hit whose depth is not above this is no hit.
constexpr float kNoDepth = -1.0f;

// The one camera type of a change: the old one until half-way.
WorldCameraType HalfWayCameraType(const ActionManagerWorld& world) {
  return world.CameraChangeProgress() <= 0.5f ? world.OldCameraType() : world.NewCameraType();
}

float CursorRange(const ActionManagerWorld& world, const Object& acting, float maxDistance) {
  // Zero counts as a given range; only a negative value asks for the default. With a view distance
  // of 1000 and a scan range of 1500 the default is 1500.
  if (maxDistance >= 0.0f) return maxDistance;
  const float view = world.ViewDistance();
  const auto* const entity =
      static_cast<const EntityAI*>(CastToEntityAI(const_cast<Object*>(&acting)));
  const EntityAIType* const type = entity != nullptr ? entity->GetAIType() : nullptr;
  return type != nullptr ? std::max(view, type->GetIRScanRange(view)) : view;
}

// The hit of greatest depth that names an object; the earlier on a tie.
const CollisionResult* DeepestHit(const CollisionBuffer& hits) {
  const CollisionResult* deepest = nullptr;
  for (int32_t i = 0; i < hits.Size(); ++i) {
    const CollisionResult& hit = hits[i];
    // Written as a negated comparison so that a NaN depth is rejected too. A depth of 0 passes.
    if (hit.object == nullptr || !(hit.under > kNoDepth)) continue;
    if (deepest == nullptr || hit.under > deepest->under) deepest = &hit;
  }
  return deepest;
}

// The larger object a hit part belongs to: its hierarchy parent.
Object* OwnerOf(Object& hit) {
  if (!hit.IsKindOf(NetworkObjectKind::Entity)) return &hit;
  // Climbs one level only: the parent is returned even if it has a parent of its own.
  Entity* const parent = static_cast<Entity&>(hit).HierParent();
  return parent != nullptr ? parent : &hit;
}

RString SurfaceNameAt(const Landscape& landscape, const Vector3& probe) {
  const Texture* texture = nullptr;
  const_cast<Landscape&>(landscape).RoadSurfaceY(probe, nullptr, nullptr, &texture, 0, nullptr,
                                                 nullptr);
  const SurfaceInfo* const surface = texture != nullptr ? texture->Surface() : nullptr;
  if (surface == nullptr) return RString();
  // The entry name takes precedence over the surface's own name. Lowering works on a copy, so the
  // shared surface info is unchanged.
  RString name = surface->entryName.IsEmpty() ? surface->name : surface->entryName;
  name.Lower();
  return name;
}

}  // namespace
}  // namespace cursor_target

namespace ct = cursor_target;

uint64_t ActionManagerWorld::NowMs() const {
  return platform::TickCount64();
}

void ActionManager::UpdateCursorTarget(const Vector3& direction, const Matrix4& camera,
                                       float maxDistance) {
  // The links are cleared before the early return below, so without an acting object or landscape
  // no old target remains. cursorPosition_ and cursorSurface_ keep their last values in that case.
  cursorObject_ = ObjectLink();
  cursorHitObject_ = ObjectLink();
  cursorComponent_ = -1;
  const ActionManagerWorld& world = TheActionManagerWorld();
  AIBrain* const unit = world.CameraUnit();
  Object* const acting = unit != nullptr ? unit->GetVehicleOrPerson() : nullptr;
  const Landscape* const landscape = world.CursorLandscape();
  if (acting == nullptr || landscape == nullptr) return;

  const float range = ct::CursorRange(world, *acting, maxDistance);
  const Vector3& origin = camera.position;
  bool water = false;
  // Writes the ground or water point straight into cursorPosition_; an object that wins below
  // overwrites it.
  const float groundDistance = landscape->IntersectWithGroundOrWaterEx(
      &cursorPosition_, &water, origin, direction, 0.0f, range);
  const float groundFraction = range > 0.0f ? groundDistance / range : 0.0f;

  CollisionBuffer hits;
  // The acting vehicle or person is filtered out, or the line could hit the very object it starts
  // from.
  landscape->ObjectCollisionLine(0.0f, hits, Landscape::FilterIgnoreOne(acting), origin,
                                 origin + direction * range, 0.0f, IntersectionLevel::View,
                                 IntersectionLevel::Fire, ct::kCursorLineFlags);
  const CollisionResult* const hit = ct::DeepestHit(hits);
  // Both distances are compared as shares of the range, and the object wins a tie. With a range of
  // 1000 and ground at 400, an object at 250 gives 0.25 against 0.4 and is taken, while one at 600
  // lies behind the ground. Only the deepest hit is tested.
  if (hit != nullptr && range > 0.0f && groundFraction >= (hit->position - origin).Size() / range) {
    cursorObject_ = ObjectLink(ct::OwnerOf(*hit->object));
    cursorHitObject_ = ObjectLink(hit->object);
    cursorPosition_ = hit->position;
    cursorComponent_ = hit->component;
  }

  cursorSurface_ = RString();
  if (cursorObject_.Get() != nullptr) return;
  if (water) {
    cursorSurface_ = ct::SeaSurfaceName();
    return;
  }
  const float centre = acting->StoredVisualState().Position().y;
  // The probe starts half a unit above the higher of the cursor point and the acting object:
  // heights of 10 and 12 give 12.5, heights of 20 and 12 give 20.5.
  const Vector3 probe(cursorPosition_.x, std::max(cursorPosition_.y, centre) + 0.5f,
                      cursorPosition_.z);
  cursorSurface_ = ct::SurfaceNameAt(*landscape, probe);
}

Vector3 ActionManager::GetCursorDirection() const {
  const ActionManagerWorld& world = TheActionManagerWorld();
  AIBrain* const unit = world.CameraUnit();
  const std::optional<Matrix4> camera = world.SceneCamera();
  const WorldCameraType type = ct::HalfWayCameraType(world);
  if (unit != nullptr && type != WorldCameraType::kGroup && camera) {
    // In a vehicle or with the gunner camera the stored direction is ignored and the camera's own
    // direction is used. The group camera never takes this way.
    if (unit->GetVehicleIn() != nullptr || type == WorldCameraType::kGunner)
      return camera->orientation.Direction();
  }
  if (!camera) {
    const uint64_t now = world.NowMs();
    // The empty optional lets the first report through at once; later ones wait a minute, since
    // this can run very often.
    if (!noCameraReportedMs_ || now - *noCameraReportedMs_ >= ct::kNoCameraReportPeriodMs) {
      noCameraReportedMs_ = now;
      LstF("%s", "No camera");
    }
    return cursorDirection_;
  }
  return camera->orientation * cursorDirection_;
}

void ActionManager::SetCursorDirection(const Vector3& direction) {
  const std::optional<Matrix4> camera = TheActionManagerWorld().SceneCamera();
  // Without a camera the previous direction stays in force.
  if (!camera) return;
  cursorDirection_ = camera->orientation.Transform(direction);
}
