/*
 * Gives a driver's limbs their targets by pairing the vehicle type's four bone indices with the
 * frames held in the vehicle's current state. The man's hierarchy parent leads to the vehicle, and
 * a man without such a parent, or who is not its driver, gets false with the targets untouched.
 */
#include "vehicles/world_link/man_driver_controls.h"

#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

bool TransportDriverControls::DriverTargets(const Man& man, Man::PilotIKTargets& targets) const {
  const Entity* const parent = man.HierParent();
  if (parent == nullptr || !parent->IsKindOf(NetworkObjectKind::Transport)) return false;
  const auto& vehicle = static_cast<const Transport&>(*parent);
  // Being carried by the vehicle is not enough, since other crew must not reach for the driver's
  // controls.
  if (vehicle.Driver() != &man) return false;
  const TransportType& type = vehicle.Type();
  // The solved targets keep the bones' order: left hand, right hand, left
  // leg, right leg.
  const auto& solved = vehicle.TransportState().extraTransforms;
  targets.leftHand = type.driverLeftHandBone;
  targets.rightHand = type.driverRightHandBone;
  targets.leftLeg = type.driverLeftLegBone;
  targets.rightLeg = type.driverRightLegBone;
  targets.leftHandFrame = solved[0];
  targets.rightHandFrame = solved[1];
  targets.leftLegFrame = solved[2];
  targets.rightLegFrame = solved[3];
  // One bone is enough: indices -1, -1, 4, -1 give true. The targets are already filled when this
  // is false, so callers must go by the return value, and by each index for a single limb.
  return targets.leftHand >= 0 || targets.rightHand >= 0 || targets.leftLeg >= 0 ||
         targets.rightLeg >= 0;
}

const ManVehicleControls* InstallTransportDriverControls() {
  static const TransportDriverControls controls;
  return InstallManVehicleControls(&controls);
}
