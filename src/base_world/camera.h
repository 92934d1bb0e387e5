#pragma once
// The camera record the world's cameras, render targets and the renderer
// share, and the world's camera with its exposure.

#include <cstdint>
#include <memory>

#include "core/math/matrix4.h"

namespace zrn {

enum CameraType : int32_t {
  kCameraNone = 0,
  kCameraPerspective = 1,
  kCameraOrthographic = 2,
};

struct CameraParams {
  int32_t type = kCameraNone;
  Matrix4 transform = kIdentityMatrix4;
  // Vertical field of view in degrees; the view height for ORTHOGRAPHIC.
  float fov = 60.0f;
  float farPlane = 5000.0f;
  float nearPlane = 0.156f;
  bool projectionValid = false;

  void Init() { *this = CameraParams(); }
};

// What measures a camera's exposure; the post-process layer supplies it.
class ExposureMeasure {
 public:
  virtual ~ExposureMeasure() = default;
  // The camera's exposure as measured now.
  virtual float Measure() { return 1.0f; }
  virtual void SetValue(float value) { exposureValue = value; }
  float exposureValue = 0;
  float scale = 1.0f;
  // The world light stamp the camera's cached exposure was measured at.
  uint32_t stamp = 0;
};

struct WorldCamera : CameraParams {
  std::shared_ptr<void> renderObject;
  std::unique_ptr<ExposureMeasure> exposureMeasure;
  float exposure = 1.0f;

  void Init() {
    CameraParams::Init();
    renderObject.reset();
    exposureMeasure.reset();
    exposure = 1.0f;
  }
};

// Replaces the slot's measure (the old one is deleted); a new measure gets
// value unless it is negative.
void SetExposureMeasure(std::unique_ptr<ExposureMeasure>& slot,
                        std::unique_ptr<ExposureMeasure> measure, float value);

}  // namespace zrn
