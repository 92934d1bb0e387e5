// The frame's scene camera, built from the World's camera state.

#include "core/profiler/profiler.h"
#include "entities/entity.h"
#include "landscape/landscape.h"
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

}  // namespace
}  // namespace world_scene_camera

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
    if (fov < 0.0f) fov = kDefaultFov;
    transform = cameraEffect_->GetTransform();
  } else if (camera != nullptr) {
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
