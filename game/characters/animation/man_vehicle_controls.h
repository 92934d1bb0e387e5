#pragma once
// Where a seated driver's hands and feet find the controls of his vehicle:
// the vehicle layer, above the characters, answers from the targets its
// own step solves for its driver seat. Until it installs its answer no
// vehicle gives targets and a driver's limbs keep their moves' pose.

#include "game/characters/man/man.h"

class ManVehicleControls {
 public:
  virtual ~ManVehicleControls() = default;
  // The controls of the vehicle the character drives; false when it
  // drives none or the vehicle names no limb's control.
  virtual bool DriverTargets(const Man& man, Man::PilotIKTargets& targets) const = 0;
};

// Null goes back to no answer; the previous is returned.
const ManVehicleControls* InstallManVehicleControls(const ManVehicleControls* controls);
