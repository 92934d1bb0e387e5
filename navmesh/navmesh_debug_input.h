#pragma once
// What the navigation mesh's debug keys read: the numeric keypad's keys 0
// to 6 and the left Alt key, and the camera the test paths start from. The
// dedicated server has no input devices and no camera of its own: the
// stand-in holds every key up and stands at the origin looking north.

#include "core/math/vector3.h"

namespace zrn {

enum class NavMeshDebugKey {
  kNumpad0,
  kNumpad1,
  kNumpad2,
  kNumpad3,
  kNumpad4,
  kNumpad5,
  kNumpad6,
  kLeftAlt,
};

class NavMeshDebugInput {
 public:
  virtual ~NavMeshDebugInput() = default;
  virtual bool IsDown(NavMeshDebugKey key) const { return false; }
  virtual Vector3 CameraPosition() const { return {}; }
  virtual Vector3 CameraDirection() const { return {0, 0, 1}; }
};

}  // namespace zrn
