// A player gunner's control of his turret: his aim axes turn his head
// within his view and the turret's wanted aim, and every turret's current
// angles follow their wanted aim at the type's speeds. A dedicated server
// has no camera of its own: the gunner's player is taken to look through
// the gunner's view, where the aim axes turn the turret; through a free
// view they turn only his head, which a following turret then follows.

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

// The gunner's input for one look step: his aim axes and the turned-out
// view his head keeps to (none for a turret type without one).
struct GunnerLookInput {
  float horizontal = 0.0f;
  float vertical = 0.0f;
  const ViewPars* limits = nullptr;
};

// Nothing for a vehicle marked for deletion, an empty position or a dead
// gunner.
bool ReadGunnerLook(const Transport& vehicle, const TurretContextEx& context, InputInterface& input,
                    GunnerLookInput& out) {
  if (vehicle.IsMarkedDeleted() || context.gunner == nullptr) return false;
  if (CurrentCrewBrains().LifeState(*context.gunner) != UnitLifeState::Alive) return false;
  const AimInputRates aim = vehicle.ReadAimInput(input);
  out.horizontal = Finite(aim.horizontal);
  out.vertical = Finite(aim.vertical);
  if (context.turretType != nullptr && context.turretType->viewGunner.Size() > 0) {
    const int32_t view = context.turret != nullptr ? context.turret->opticsOutIndex : 0;
    const AutoArray<ViewPars>& views = context.turretType->viewGunner;
    out.limits = &views[view >= 0 && view < views.Size() ? view : 0];
  }
  return true;
}

InputInterface& GunnerInput(const Person& gunner) {
  return NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(gunner.RemotePlayer());
}

}  // namespace
}  // namespace transport_turret_control

void Transport::AimTurretByInput(const TurretContextEx& context, float deltaT) {
  if (context.gunner != nullptr) AimTurretBy(context, transport_turret_control::GunnerInput(*context.gunner), deltaT);
}

void Transport::AimTurretByInputLimited(const TurretContextEx& context, float deltaT) {
  if (context.gunner != nullptr) {
    AimTurretLimitedBy(context, transport_turret_control::GunnerInput(*context.gunner), deltaT);
  }
}

void Transport::AimTurretBy(const TurretContextEx& context, InputInterface& input, float deltaT) {
  using namespace transport_turret_control;
  GunnerLookInput look;
  if (!ReadGunnerLook(*this, context, input, look)) return;
  Person& gunner = *context.gunner;
  const int32_t camera = GunnerCameraType();
  if (look.limits != nullptr) ApplyLookInput(look.horizontal, look.vertical, deltaT, *look.limits, &gunner);
  if (camera != kCameraGunner && IsGunnerViewFree(context, camera)) {
    const CrewHeadLook* const head = context.turret != nullptr ? &context.turret->gunnerLook : nullptr;
    if (head != nullptr && context.turretType != nullptr && context.turretType->turretFollowFreeLook) {
      // The head's pitch counts downwards (up input lowers it), the
      // turret's elevation upwards.
      TurnTurretTo(context, -head->Pitch(), head->Heading());
    } else {
      TurnTurretBy(context, 0.0f, 0.0f, deltaT);
    }
    return;
  }
  TurnTurretBy(context, look.vertical, -look.horizontal, deltaT);
}

void Transport::AimTurretLimitedBy(const TurretContextEx& context, InputInterface& input, float deltaT) {
  using namespace transport_turret_control;
  GunnerLookInput look;
  if (!ReadGunnerLook(*this, context, input, look)) return;
  Person& gunner = *context.gunner;
  const int32_t camera = GunnerCameraType();
  const bool copilot = context.turretType != nullptr && context.turretType->isCopilot;
  if (look.limits != nullptr) ApplyLookInput(look.horizontal, look.vertical, deltaT, *look.limits, &gunner);
  if (copilot || context.turret == nullptr) return;
  if (!IsGunnerViewFree(context, camera) && context.turretState != nullptr) {
    const WantedAimChange change(*context.turret);
    context.turret->TurnBy(*context.turretState, look.vertical, -look.horizontal, context.orientation);
  }
  // The server takes a player's shots only as his checked fire requests:
  // his replayed default action fires nothing there.
  if (IsMarkedDeleted() || CurrentObjectNetwork().IsServer() || context.weapons == nullptr) return;
  WeaponModePtr mode;
  context.weapons->GetCurrentWeapon(mode);
  if (mode.IsValid() && ReadDefaultAction(input)) Fire(context, mode, nullptr, false);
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
