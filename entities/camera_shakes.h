#pragma once
// What shakes a camera when a gun fires: the view of the gunner of a crew
// position. Only a drawn scene has a camera to shake; the stand-in is the
// dedicated server's answer, which shakes none.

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
