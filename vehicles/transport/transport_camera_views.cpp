// The views a camera shows of a person seated in the vehicle: his
// position's view limits and initial look, the model level his camera
// shows, and the camera types open to him. Only a machine with a camera
// asks; a server's World has no camera person, and every answer then is
// the one of any entity.

#include <algorithm>

#include "entities/entity_ai_type.h"
#include "entities/entity_visual_state.h"
#include "entities/weapons_state.h"
#include "entities/view_pars.h"
#include "models/lod_shape.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/camera_seat.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace transport_camera_views {
namespace {

// Chooses the view limits, model level, camera types and aim point for the person the camera is
// on. CameraSeatIn finds his seat afresh for a query, and the choice then runs driver first, then
// turret, with anyone else treated as cargo. Two things shift that choice: how far a turret's crew
// is hidden, read from the visual state, and the type's hideProxyInCombat flag. No seat is kept
// between calls, so an answer holds only for the current seating and state.
constexpr int32_t kOpticsView = 1;
// A resolution to look a model level up by, not a level index.
constexpr float kGunnerViewResolution = 1000.0f;
// Hidden values: above this the person sits turned in.
constexpr float kTurnedInLimit = 0.1f;
// Below this a gunner looks out of his hatch.
constexpr float kLooksOutLimit = 0.5f;

// An index outside the list selects the first view: with three views, both -1 and 5 give views[0].
// The result refers into the list or to the fallback, so both must outlive its use.
const ViewPars& ViewAt(const AutoArray<ViewPars>& views, int32_t index, const ViewPars& fallback) {
  if (views.Size() == 0) return fallback;
  return views[index >= 0 && index < views.Size() ? index : 0];
}

}  // namespace
}  // namespace transport_camera_views

const Person* Transport::CameraPerson() const {
  // The camera may be on something other than a person, such as the vehicle itself; the kind test
  // is what makes the downcast below valid.
  const Entity* const unit = CurrentVehicleWorld().CameraUnit();
  if (unit == nullptr || !unit->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return static_cast<const Person*>(unit);
}

// The person is filled in even when he sits elsewhere: he is then neither driver nor in a turret
// and passes for cargo. A caller that needs him aboard has to check that separately.
CameraSeat CameraSeatIn(const Transport& vehicle) {
  CameraSeat seat;
  seat.person = vehicle.CameraPerson();
  if (seat.person == nullptr) return seat;
  seat.driver = seat.person == vehicle.Driver();
  // The turret lookup only reads, though it hands out its turret's state.
  auto& searched = const_cast<Transport&>(vehicle);
  // On a miss FindTurret leaves its output unwritten, so the seat keeps its default turret
  // context.
  if (!seat.driver) searched.FindTurret(searched.TransportState(), *seat.person, seat.turret);
  return seat;
}

// Without a turret state the answer is 0, which the limits in this file read as fully turned out.
float CameraSeat::TurretHidden() const { return turret.turretState != nullptr ? turret.turretState->crewHidden : 0.0f; }

namespace transport_camera_views {
namespace {

CameraSeat SeatOf(const Transport& vehicle) { return CameraSeatIn(vehicle); }

float TurretHidden(const CameraSeat& seat) { return seat.TurretHidden(); }

// The view the person's position looks through outside the optics.
const ViewPars& PositionView(const Transport& vehicle, const CameraSeat& seat) {
  const TransportType& type = vehicle.Type();
  if (seat.driver) return type.ViewPilot();
  // The index used is the one for looking outside the optics; a turret type without gunner views
  // borrows the cargo view.
  if (seat.InTurret()) return ViewAt(seat.turret.turretType->viewGunner, seat.turret.turret->opticsOutIndex, type.viewCargo);
  return type.viewCargo;
}

}  // namespace
}  // namespace transport_camera_views

ObjectView Transport::GetInitialView(int32_t viewKind) const {
  using namespace transport_camera_views;
  ObjectView view;
  // The optics view comes from the vehicle's type whatever the seat, and is settled before the
  // seat lookup, so it needs no camera person.
  if (viewKind == kOpticsView) {
    Type().viewOptics.GetInitial(viewKind, view.heading, view.pitch, view.fieldOfView);
    return view;
  }
  const CameraSeat seat = SeatOf(*this);
  if (seat.person == nullptr) return EntityAIFull::GetInitialView(viewKind);
  PositionView(*this, seat).GetInitial(viewKind, view.heading, view.pitch, view.fieldOfView);
  return view;
}

void Transport::LimitView(int32_t viewKind, ObjectView& view) const {
  using namespace transport_camera_views;
  // Optics are clamped twice, by the type's limits and then by the entity's; a seated person's
  // view below gets only his position's limits.
  if (viewKind == kOpticsView) {
    Type().viewOptics.Clamp(viewKind, view.heading, view.pitch, view.fieldOfView);
    EntityAIFull::LimitView(viewKind, view);
    return;
  }
  const CameraSeat seat = SeatOf(*this);
  if (seat.person == nullptr || (viewKind != kCameraInternal && viewKind != kCameraExternal)) {
    EntityAIFull::LimitView(viewKind, view);
    return;
  }
  PositionView(*this, seat).Clamp(viewKind, view.heading, view.pitch, view.fieldOfView);
  // A gunner who may fire from his hatch looks straight ahead while hidden less than half: at 0.3
  // heading and pitch become 0, at 0.5 they keep their clamped values. This follows the clamp so
  // that the zeros stand whatever the limits are; the field of view stays as clamped.
  if (seat.InTurret() && TurretHidden(seat) < kLooksOutLimit && seat.turret.turretType->OutGunnerMayFire(seat.person)) {
    view.heading = 0.0f;
    view.pitch = 0.0f;
  }
}

// Tries the turret's own level first, then level 0 for a turned-out person, then the optics level,
// and last the inside level for the kind of seat. The order matters, as each rule returns before
// the next is asked.
int32_t Transport::GetCameraViewLevel(int32_t cameraType) {
  using namespace transport_camera_views;
  const CameraSeat seat = SeatOf(*this);
  const LODShape* const model = GetShape();
  if (seat.person == nullptr || model == nullptr) return 0;
  if (seat.InTurret()) {
    // Exactly 0.1 still counts as turned out, here and in the test further down, so the two agree
    // at the boundary.
    const int32_t resolution =
        TurretHidden(seat) > kTurnedInLimit ? seat.turret.turretType->LODTurnedIn : seat.turret.turretType->LODTurnedOut;
    // A negative resolution, or one for which the lookup gives a negative level, falls through to
    // the general rules.
    if (resolution >= 0) {
      const int32_t level = ModelLevelOfResolution(*model, static_cast<float>(resolution));
      if (level >= 0) return level;
    }
  }
  if (Type().hideProxyInCombat) {
    // A passenger is never turned out by this test, so he goes on to the rules below.
    const bool turnedOut = seat.driver ? TransportState().driverHidden <= kTurnedInLimit
                                       : seat.InTurret() && TurretHidden(seat) <= kTurnedInLimit;
    if (turnedOut) return 0;
  }
  // The lookup can answer with a negative level; level 0 stands in for it.
  if (cameraType == kOpticsView) return std::max(ModelLevelOfResolution(*model, kGunnerViewResolution), 0);
  CrewPositionKind kind = CrewPositionKind::Cargo;
  if (seat.driver) {
    kind = CrewPositionKind::Driver;
  } else if (seat.InTurret() &&
             (seat.turret.turret == PrimaryGunnerTurret() || seat.turret.turret == PrimaryObserverTurret())) {
    // A gunner in any other turret keeps the cargo kind.
    kind = CrewPositionKind::Gunner;
  }
  return GetInsideViewLevel(kind);
}

// Gives the weapon's position for a gunner whose view is tied to his weapon, the camera's position
// for a copilot or someone not in control, and the vehicle's position for the person in control.
bool Transport::GetCameraAimPosition(Vector3& position) {
  using namespace transport_camera_views;
  const CameraSeat seat = SeatOf(*this);
  if (seat.person == nullptr) return false;
  VehicleWorld& world = CurrentVehicleWorld();
  if (seat.InTurret()) {
    const TurretContextV& found = seat.turret;
    const TurretContextEx context{found.turret, found.turretType, found.gunner, found.weapons, found.turretState, {}};
    WeaponModePtr mode;
    // Without weapons the mode stays invalid, and the gunner is handled like the other seats
    // below.
    if (context.weapons != nullptr) context.weapons->GetCurrentWeapon(mode);
    if (mode.IsValid() && !IsGunnerViewFree(context, world.CurrentCameraType())) {
      position = GetWeaponPositionWorld(context, mode);
      return true;
    }
  }
  const bool copilot = seat.InTurret() && seat.turret.turretType->isCopilot;
  // The world decides here whether there is a position at all; its answer is passed on as the
  // result.
  if (copilot || !CurrentCrewBrains().HasVehicleControl(*seat.person)) return world.CameraPosition(position);
  position = CurrentState().Position();
  return true;
}

// False only for the gunner camera while the camera person is the gunner of the primary gunner
// turret.
bool Transport::IsCameraDetached(int32_t cameraType) {
  if (cameraType != kCameraGunner) return true;
  const Person* const person = CameraPerson();
  const Turret* const primary = PrimaryGunnerTurret();
  return person == nullptr || primary == nullptr || primary->Gunner() != person;
}

// False only for a driver without control of the vehicle, in the internal or external camera.
bool Transport::IsDriverCameraFree(int32_t cameraType) {
  const Person* const person = CameraPerson();
  if (person == nullptr || person != Driver() || CurrentCrewBrains().HasVehicleControl(*person)) return true;
  return cameraType != kCameraInternal && cameraType != kCameraExternal;
}

bool Transport::IsCameraTypeAvailable(int32_t cameraType) {
  using namespace transport_camera_views;
  const CameraSeat seat = SeatOf(*this);
  // The range test relies on the numeric order of the camera constants: whatever lies between
  // internal and external is open to the driver too.
  if (seat.person != nullptr && seat.driver) return cameraType >= kCameraInternal && cameraType <= kCameraExternal;
  if (cameraType == kCameraGunner || cameraType == kCameraExternal) return true;
  if (cameraType != kCameraInternal) return false;
  // Where crew are hidden in combat, the internal camera is left only to a turret gunner who may
  // fire turned out.
  return !Type().hideProxyInCombat || (seat.InTurret() && seat.turret.turretType->OutGunnerMayFire(seat.person));
}
