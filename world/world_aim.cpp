// The World's answer to what a viewer aims at, over its vehicle lists, the
// Landscape and the scene camera.

#include <cmath>

#include "landscape/landscape.h"
#include "objects/collision_buffer.h"
#include "world/aim_target.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace world_aim {

// Adapter that lets the free aim functions query the camera, the view distance and the terrain
// without knowing the World. It borrows the landscape and is built on the stack for one query, so
// it must not outlive that call.
class LandscapeAimSurroundings final : public AimSurroundings {
 public:
  explicit LandscapeAimSurroundings(const Landscape* landscape) : landscape_(landscape) {}

  // The arctangent turns the camera's top extent, used as a tangent, into radians: a value of 1
  // gives about 0.785, or 45 degrees.
  float MaxAngle() const override { return std::atan(TheWorldScene().CameraFovTop()); }
  float ViewDistance() const override { return TheGameGlobals().visibility.currentViewDistance; }
  float GroundOrWaterDistance(const Vector3& origin, const Vector3& direction, float minDistance,
                              float maxDistance) const override {
    // Without terrain nothing is hit before the farthest distance.
    if (landscape_ == nullptr) return maxDistance;
    return landscape_->IntersectWithGroundOrWater(nullptr, origin, direction, minDistance, maxDistance);
  }
  void ForEachObjectOnLine(const Vector3& start, const Vector3& end, float radius, const Object* ignored,
                           const std::function<bool(const Object&)>& visit) const override {
    // Without terrain there is no object search, so the visitor is not called at all.
    if (landscape_ == nullptr) return;
    CollisionBuffer hits;
    const Landscape::FilterIgnoreOne filter(ignored);
    landscape_->ObjectCollisionLine(0.0f, hits, filter, start, end, radius, IntersectionLevel::View,
                                    IntersectionLevel::Geom, 0);
    // Objects are visited in the order of the collision buffer. Hits that carry no object are
    // skipped, and the first false from the visitor ends the walk.
    for (int32_t i = 0; i < hits.Size(); ++i) {
      if (hits[i].object != nullptr && !visit(*hits[i].object)) return;
    }
  }

 private:
  const Landscape* landscape_;
};

}  // namespace world_aim

float World::GetAimDistance(float rayRadius, const Entity* ignored, const Vector3& origin, const Vector3& direction,
                            float distanceWeight, float facingWeight, float minDistance) {
  const world_aim::LandscapeAimSurroundings surroundings(landscape_);
  return AimDistance(_vehicles, surroundings, rayRadius, ignored, origin, direction, distanceWeight, facingWeight,
                     minDistance, Categories().Get(VehicleCategories::kMan));
}

const Entity* World::FindAimTarget(const Entity* ignored, const Vector3& origin, const Vector3& direction,
                                   float distanceWeight, float facingWeight, float minDistance) {
  const world_aim::LandscapeAimSurroundings surroundings(landscape_);
  // The leading :: is needed to reach the free function; without it the name would find this
  // member, which takes different arguments.
  return ::FindAimTarget(_vehicles, surroundings, ignored, origin, direction, distanceWeight, facingWeight,
                         minDistance, Categories().Get(VehicleCategories::kMan));
}
