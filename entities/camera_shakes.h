#pragma once
// What shakes a camera when a gun fires: the view of the gunner of a crew
// position. The World's answer is installed at start-up; the stand-in,
// until then, shakes none.

struct TurretContextEx;

class CameraShakes {
 public:
  virtual ~CameraShakes() = default;
  // The camera of the position's gunner shakes with the strength.
  virtual void RecoilShake(const TurretContextEx& position, float strength) {}
};

// Never null.
CameraShakes& TheCameraShakes();
// Installs one (null: the stand-in) and returns the previous.
CameraShakes* InstallCameraShakes(CameraShakes* shakes);
