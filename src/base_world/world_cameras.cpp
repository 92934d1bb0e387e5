// The world's 32 cameras.

#include "src/base_world/base_world.h"
#include "src/base_world/camera.h"

namespace zrn {

// Takes ownership and destroys the measure held before, so a null measure empties the slot. A
// negative value leaves the new measure at its own setting, while zero is passed on.
void SetExposureMeasure(std::unique_ptr<ExposureMeasure>& slot,
                        std::unique_ptr<ExposureMeasure> measure, float value) {
  slot = std::move(measure);
  if (slot != nullptr && value >= 0) slot->SetValue(value);
}

// The range check the other accessors rely on. It does not tell whether the slot is in use: an
// unused camera in range is returned too.
WorldCamera* BaseWorld::Camera(int32_t index) {
  return index >= 0 && index < kCameraCount ? &cameras_[static_cast<size_t>(index)] : nullptr;
}

const WorldCamera* BaseWorld::Camera(int32_t index) const {
  return const_cast<BaseWorld*>(this)->Camera(index);
}

// With -1, claims the first slot of type kCameraNone; giving it a type is what marks it as taken.
// With slots 0 and 1 in use the result is 2, and with none free it is -1. A given index in range
// is claimed if unused and otherwise keeps its type.
int32_t BaseWorld::AllocateCamera(int32_t index) {
  if (index == -1) {
    for (int32_t i = 0; i < kCameraCount; ++i) {
      if (cameras_[static_cast<size_t>(i)].type == kCameraNone) {
        cameras_[static_cast<size_t>(i)].type = kCameraPerspective;
        return i;
      }
    }
    return -1;
  }
  WorldCamera* const camera = Camera(index);
  if (camera == nullptr) return -1;
  if (camera->type == kCameraNone) camera->type = kCameraPerspective;
  return index;
}

ExposureMeasure* BaseWorld::GetCameraApertureMeasure(int32_t index) {
  WorldCamera* const camera = Camera(index);
  return camera != nullptr ? camera->exposureMeasure.get() : nullptr;
}

void BaseWorld::SetCameraApertureMeasure(int32_t index, std::unique_ptr<ExposureMeasure> measure,
                                         float value) {
  // For an index out of range the measure is still owned by the parameter and is destroyed on
  // return.
  if (WorldCamera* const camera = Camera(index))
    SetExposureMeasure(camera->exposureMeasure, std::move(measure), value);
}

bool BaseWorld::HasCamera(int32_t index) const { return Camera(index) != nullptr; }

Matrix4 BaseWorld::CameraTransform(int32_t index) const {
  const WorldCamera* const camera = Camera(index);
  return camera != nullptr ? camera->transform : kIdentityMatrix4;
}

// An unused slot becomes a perspective camera when it is first placed, so it need not be allocated
// beforehand.
void BaseWorld::SetCameraEx(int32_t index, const Matrix4& transform) {
  if (AllocateCamera(index) < 0) return;
  cameras_[static_cast<size_t>(index)].transform = transform;
}

// The angles are yaw, pitch and roll in x, y and z; 90 degrees becomes about 1.5708 radians.
void BaseWorld::SetCamera(int32_t index, const Vector3& position, const Vector3& anglesDegrees) {
  constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
  Matrix4 transform;
  transform.orientation.SetFromYawPitchRoll(anglesDegrees.x * kRadiansPerDegree,
                                            anglesDegrees.y * kRadiansPerDegree,
                                            anglesDegrees.z * kRadiansPerDegree);
  transform.position = position;
  SetCameraEx(index, transform);
}

void BaseWorld::SetCameraTransform(int32_t index, const Matrix4& transform) {
  SetCameraEx(index, transform);
}

void BaseWorld::SetCameraFarPlane(int32_t index, float distance) {
  if (WorldCamera* const camera = Camera(index)) {
    // Zero selects the default distance. The projection depends on the planes and the field of
    // view, so these setters mark it as no longer valid.
    camera->farPlane = distance == 0 ? 2000.0f : distance;
    camera->projectionValid = false;
  }
}

void BaseWorld::SetCameraNearPlane(int32_t index, float distance) {
  if (WorldCamera* const camera = Camera(index)) {
    camera->nearPlane = distance == 0 ? 0.1f : distance;
    camera->projectionValid = false;
  }
}

void BaseWorld::SetCameraVerticalFov(int32_t index, float degrees) {
  if (WorldCamera* const camera = Camera(index)) {
    camera->fov = degrees;
    camera->projectionValid = false;
  }
}

// Setting kCameraNone gives the slot back to AllocateCamera.
void BaseWorld::SetCameraType(int32_t index, int32_t type) {
  if (WorldCamera* const camera = Camera(index)) camera->type = type;
}

// Only the render objects go; types and transforms stay, so slots in use remain taken.
void BaseWorld::ReleaseCameras() {
  for (WorldCamera& camera : cameras_) camera.renderObject.reset();
}

}  // namespace zrn
