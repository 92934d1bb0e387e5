#pragma once
// A seated driver's hands and feet on his vehicle's controls: the vehicle
// type's four driver limb bones name the controls, and the targets its
// step solved for the driver seat are where they are now. Only the
// vehicle's own driver takes them.

#include "game/characters/animation/man_vehicle_controls.h"

class TransportDriverControls final : public ManVehicleControls {
 public:
  bool DriverTargets(const Man& man, Man::PilotIKTargets& targets) const override;
};

// Installs the vehicles' answer (one for the program) and returns the
// previous one.
const ManVehicleControls* InstallTransportDriverControls();
