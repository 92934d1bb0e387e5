// The frame's scene camera, built from the World's camera state.

#include "core/profiler/profiler.h"
#include "entities/entity.h"
#include "landscape/landscape.h"
#include "objects/collision_buffer.h"
#include "world/camera_clearance.h"
#include "world/frame_camera.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace world_scene_camera {
namespace {

constexpr float kDefaultFov = 0.7f;
constexpr float kNearClip = 0.07f;

bool ValidPosition(const Vector3& position) {
  return position.x > -1e30f && position.y > -1e30f && position.z > -1e30f;
}

constexpr float kCameraRayRadius = 0.1f;

// The rays of the outside camera against the Landscape's objects, the
// camera entity left out, or against the camera entity alone.
class LandscapeCameraRays final : public CameraRayCaster {
 public:
  LandscapeCameraRays(const Landscape* landscape, const Entity& entity) : landscape_(landscape), entity_(entity) {}
  void CastRay(const Vector3& from, const Vector3& to, bool reverse, std::vector<CameraRayHit>& hits) override {
    CollisionBuffer met;
    if (reverse) {
      entity_.IntersectLineAt(0.0f, met, from, to, kCameraRayRadius, IntersectionLevel::View, 0, nullptr);
    } else if (landscape_ != nullptr) {
      const Landscape::FilterIgnoreOne filter(&entity_);
      landscape_->ObjectCollisionLine(0.0f, met, filter, from, to, kCameraRayRadius, IntersectionLevel::View,
                                      IntersectionLevel::Geom, 0);
    }
    for (const CollisionResult& record : met) {
      if (record.object == nullptr) continue;
      const ObjectVisualState& state = record.object->GetVisualState();
      CameraRayHit hit;
      hit.viewDensity = record.object->ViewDensity(record.component);
      hit.size = state.Scale() * record.object->GetRadius();
      hit.place = record.component >= 0 ? record.position : state.Position();
      hit.fraction = record.entry;
      hits.push_back(hit);
    }
  }

 private:
  const Landscape* landscape_;
  const Entity& entity_;
};

}  // namespace
}  // namespace world_scene_camera

bool World::ClearOutsideCamera(Vector3& camera, const Entity& entity, const Vector3& eye) const {
  world_scene_camera::LandscapeCameraRays rays(landscape_, entity);
  const float entitySize = entity.GetVisualState().Scale() * entity.GetRadius();
  return ::ClearOutsideCamera(rays, camera, eye, entitySize);
}

float World::SetSceneCamera(float deltaT, float fovScale) {
  using namespace world_scene_camera;
  WorldScene& scene = TheWorldScene();
  Matrix4 previous;
  const bool hadCamera = scene.CameraTransform(previous) && ValidPosition(previous.position);
  Matrix4 transform;
  float fov = kDefaultFov;
  Entity* const camera = GetCameraOn();
  if (!cameraEffect_.IsNull()) {
    fov = cameraEffect_->GetFOV();
    if (fov < 0.0f) {
      const Object* const object = cameraEffect_->AttachedObject();
      fov = object != nullptr ? object->GetCameraEffectFieldOfView() : kDefaultFov;
    }
    transform = cameraEffect_->GetTransform();
  } else if (camera != nullptr) {
    const float own = camera->GetFieldOfView();
    fov = own > 0.0f ? own : kDefaultFov;
    // The per-type camera transforms come with the entities' camera
    // queries; until then the camera sits on the entity.
    transform = camera->GetVisualState().Transform();
  } else if (hadCamera) {
    transform = previous;
  } else {
    return 0.0f;
  }
  // Kept out of the ground, with a usable orientation.
  if (landscape_ != nullptr) {
    transform.position.y = CameraHeightAboveGround(transform.position.y,
                                                   landscape_->SurfaceY(transform.position.x, transform.position.z));
  }
  transform.orientation = SaneCameraOrientation(transform.orientation);
  if (hadCamera && CameraJumped(previous, transform)) scene.ClearDrawLists();
  scene.SetCameraTransform(transform, Vector3{});

  CameraPerspective perspective;
  perspective.nearClip = kNearClip;
  // Without a drawing engine its field-of-view values are 1.
  perspective.fovHorizontal = fovScale > 0.0f ? fovScale * fov : fov;
  perspective.fovVertical = fov;
  const float sceneFog = scene.ViewSettings().fogDistance;
  const float waterHeight = landscape_ != nullptr ? landscape_->WaterSurfaceY(transform.position) : -1.0e10f;
  const UnderwaterView water = UnderwaterViewAt(waterHeight - transform.position.y, sceneFog);
  perspective.farClip = CameraFarClip(sceneFog);
  perspective.fogDistance = water.fogDistance;
  const float oldVertical = scene.CameraFovVertical();
  scene.SetCameraPerspective(perspective);
  if (FieldOfViewJumped(oldVertical, perspective.fovVertical)) scene.ClearDrawLists();
  return water.factor;
}
