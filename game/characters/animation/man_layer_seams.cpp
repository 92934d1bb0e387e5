// The character's answers that come from its type, its entity and the
// vehicle it sits in: the noise it makes, the view limits of its seat and
// the controls its limbs hold.

#include <atomic>

#include "entities/view_pars.h"
#include "game/characters/animation/man_vehicle_controls.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_type.h"

namespace man_layer_seams {
namespace {

std::atomic<const ManVehicleControls*> gVehicleControls{nullptr};

}  // namespace
}  // namespace man_layer_seams

const ManVehicleControls* InstallManVehicleControls(const ManVehicleControls* controls) {
  return man_layer_seams::gVehicleControls.exchange(controls, std::memory_order_acq_rel);
}

bool Man::ClampToVehicleView(const ViewPars* limits, float& pitch, float& yaw) const {
  if (limits == nullptr) return false;
  // Only the angles are held here; the field of view is the camera's.
  float fov = limits->initFov;
  limits->Clamp(0, yaw, pitch, fov);
  return true;
}

bool Man::GetPilotIKTargets(PilotIKTargets& targets) const {
  const ManVehicleControls* const controls =
      man_layer_seams::gVehicleControls.load(std::memory_order_acquire);
  return controls != nullptr && controls->DriverTargets(*this, targets);
}

float Man::NoiseScale() const {
  return Type().Values().audible;
}

float Man::MinimumNoise() const {
  return GetAudibleFire();
}
