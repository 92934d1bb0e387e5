// A player gunner's control of his turret: his aim axes turn its wanted
// aim, and every turret's current angles follow their wanted aim at the
// type's speeds. A dedicated server has no camera of its own: the gunner's
// player is taken to look through the gunner's view, where the aim axes
// turn the turret (a free look would only turn a head the server does not
// keep for gunners).

#include <cmath>

#include "entities/person.h"
#include "entities/turret_context.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace transport_turret_control {
namespace {

// The camera a gunner's aim is read through: on the server his player's
// own camera is unknown, and the gunner's view is the one that aims.
int32_t GunnerCameraType() {
  return CurrentObjectNetwork().IsServer() ? kCameraGunner : CurrentVehicleWorld().CurrentCameraType();
}

// What is no number moves nothing.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// A turret whose wanted aim a gunner changed is news for every client:
// its position update carries the wanted angles.
class WantedAimChange {
 public:
  explicit WantedAimChange(Turret& turret)
      : turret_(turret), elevation_(turret.xRotWanted), turn_(turret.yRotWanted) {}
  WantedAimChange(const WantedAimChange&) = delete;
  WantedAimChange& operator=(const WantedAimChange&) = delete;
  ~WantedAimChange() {
    if (turret_.xRotWanted != elevation_ || turret_.yRotWanted != turn_) {
      GetNetworkManager().MarkObjectDirty(turret_, NMCUpdatePosition);
    }
  }

 private:
  Turret& turret_;
  const float elevation_;
  const float turn_;
};

class TurretFollowFunc final : public ITurretFuncEx {
 public:
  explicit TurretFollowFunc(float deltaT) : deltaT_(deltaT) {}

  bool operator()(EntityAIFull&, const TurretContextEx& context) override {
    if (context.turret != nullptr && context.turretState != nullptr) {
      context.turret->TurnTowardsWanted(*context.turretState, deltaT_, context.orientation);
    }
    return false;
  }

 private:
  const float deltaT_;
};

}  // namespace
}  // namespace transport_turret_control

void Transport::AimTurretByInput(const TurretContextEx& context, float deltaT) {
  using namespace transport_turret_control;
  if (IsMarkedDeleted() || context.gunner == nullptr) return;
  Person& gunner = *context.gunner;
  if (CurrentCrewBrains().LifeState(gunner) != UnitLifeState::Alive) return;
  InputInterface& input = NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(gunner.RemotePlayer());
  const AimInputRates aim = ReadAimInput(input);
  const float horizontal = Finite(aim.horizontal);
  const float vertical = Finite(aim.vertical);
  const ViewPars* limits = nullptr;
  if (context.turretType != nullptr && context.turretType->viewGunner.Size() > 0) {
    const int32_t view = context.turret != nullptr ? context.turret->opticsOutIndex : 0;
    const AutoArray<ViewPars>& views = context.turretType->viewGunner;
    limits = &views[view >= 0 && view < views.Size() ? view : 0];
  }
  const int32_t camera = GunnerCameraType();
  if (camera != kCameraGunner && IsGunnerViewFree(context, camera)) {
    if (limits != nullptr) ApplyLookInput(horizontal, vertical, deltaT, *limits, &gunner);
    TurnTurretBy(context, 0.0f, 0.0f, deltaT);
    return;
  }
  if (limits != nullptr) ApplyLookInput(horizontal, vertical, deltaT, *limits, &gunner);
  TurnTurretBy(context, vertical, -horizontal, deltaT);
}

void Transport::TurnTurretBy(const TurretContextEx& context, float vertical, float horizontal, float /*deltaT*/) {
  if (context.turret == nullptr || context.turretState == nullptr) return;
  const transport_turret_control::WantedAimChange change(*context.turret);
  context.turret->TurnBy(*context.turretState, vertical, horizontal, context.orientation);
}

void Transport::TurnTurretTo(const TurretContextEx& context, float elevation, float turn) {
  if (context.turret == nullptr || !std::isfinite(elevation) || !std::isfinite(turn)) return;
  Turret& turret = *context.turret;
  const transport_turret_control::WantedAimChange change(turret);
  Turret::ToStabilizedAngles(turret.xRotWanted, turret.yRotWanted, elevation, turn, context.orientation);
}

bool Transport::IsGunnerViewFree(const TurretContextEx& context, int32_t cameraType) const {
  // From inside, a gunner who may not fire from there does not aim by his
  // view.
  const bool insideUnarmed = context.turret != nullptr && context.turretType != nullptr &&
                             cameraType == kCameraInternal && !context.turretType->InGunnerMayFire(context.gunner);
  if (!insideUnarmed && cameraType == kCameraGunner) return false;
  if (IsFreeViewOfVehicle(context) || insideUnarmed) return true;
  if (context.turretType != nullptr && context.turretType->isCopilot) return false;
  if (context.weapons != nullptr) {
    WeaponModePtr mode;
    context.weapons->GetCurrentWeapon(mode);
    if (mode.IsValid()) return false;
  }
  return true;
}

void Transport::TurnTurretsTowardsWanted(float deltaT) {
  transport_turret_control::TurretFollowFunc follow(deltaT);
  ForEachTurretContext(TransportState(), follow);
}
