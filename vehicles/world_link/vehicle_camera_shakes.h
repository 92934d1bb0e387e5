#pragma once
// A gun's recoil shakes the view of the gunner who fired it: the World's
// running camera shakes gain one when that gunner is the World's player and
// the camera is on him or his vehicle. A dedicated server has no player of
// its own, so nothing is added there.

#include "entities/camera_shakes.h"

class VehicleCameraShakes final : public CameraShakes {
 public:
  void RecoilShake(const TurretContextEx& position, float strength) override;
};

// Installs the World's answer (one for the program) and returns the previous.
CameraShakes* InstallVehicleCameraShakes();
