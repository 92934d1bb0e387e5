// The pilot's actions of the airplane: landing at an airport and calling
// it off, the gear, the flaps (or, hovering, the thrust vector) a notch at
// a time and the hovering mode. On a server all but the landing are
// offered to the pilot while his own player controls the airplane, and
// every one is performed only as offered. Also the cabin that opens
// before anyone takes the pilot's seat, the gear a full repair mends and
// the landing light on the gear.

#include <algorithm>
#include <cmath>

#include "entities/person.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/transport/vehicle_actions.h"

namespace airplane_actions {
namespace {

constexpr float kNotch = 6.0f;

}  // namespace
}  // namespace airplane_actions

void AirplaneAuto::GetActions(const ActionCollector& collect, EntityAI* person) {
  using namespace airplane_actions;
  using namespace vehicle_action;
  PlaneOrHeli::GetActions(collect, person);
  if (person == nullptr || person != Driver()) return;
  if (planeState == kFlying) {
    Offer(collect, kLand);
  } else if ((planeState >= kApproach && planeState <= kFinal) || planeState == kStraightIn) {
    Offer(collect, kCancelLand);
  }
  if (ControllerUnit() != Driver() || !ControllerIsLocalPlayer()) return;
  const AirplaneType& type = Type();
  const AirplaneVisualState& state = PlaneState();
  if (type.gearRetracting && !gearDamage && !IsOnLand()) Offer(collect, GetGear() > 0.5f ? kLandGear : kLandGearUp);
  if (vtolMode && type.VtolLevel() > 0) {
    if (thrustVectorWanted > 0.01f) Offer(collect, kFlapsUp);
    if (thrustVectorWanted < 0.99f) Offer(collect, kFlapsDown);
  } else if (type.hasFlaps && (!vtolMode || autoThrust)) {
    if (state.flaps > 0.25f) Offer(collect, kFlapsUp);
    if (state.flaps < 0.75f) Offer(collect, kFlapsDown);
  }
  if (type.VtolLevel() > 0) Offer(collect, vtolMode ? kAutoHoverCancel : kAutoHover);
}

void AirplaneAuto::PerformAction(const Action& action, EntityAI* person) {
  using namespace airplane_actions;
  using namespace vehicle_action;
  // A notch of the thrust vector is a sixth.
  const auto notch = [this](float offset) {
    const float notches = std::nearbyint(PlaneState().thrustVector * kNotch + offset);
    thrustVectorWanted = std::clamp(notches / kNotch, 0.0f, 1.0f);
  };
  switch (action.Type()) {
    case kAutoHover:
      vtolMode = true;
      thrustVectorWanted = std::max(thrustVectorWanted, 1.0f / kNotch);
      return;
    case kAutoHoverCancel: vtolMode = false; return;
    case kLand: StartLanding(); return;
    case kCancelLand: CancelLanding(); return;
    case kLandGear: pilotGear = true; return;
    case kLandGearUp: pilotGear = false; return;
    case kFlapsDown:
      if (vtolMode && !autoThrust) {
        notch(0.51f + 0.5f);
      } else {
        pilotFlaps = std::min(pilotFlaps + 1, 2);
      }
      return;
    case kFlapsUp:
      if (vtolMode && !autoThrust) {
        notch(-0.51f - 0.5f);
      } else {
        pilotFlaps = std::max(pilotFlaps - 1, 0);
      }
      return;
    default: PlaneOrHeli::PerformAction(action, person); return;
  }
}

bool AirplaneAuto::GetInDriver(Person& person, bool notify, bool instant) {
  if (Type().cabinOpening && !instant && !(PlaneState().cabinPos > 0.99f)) {
    cabinOpenWanted = true;
    return false;
  }
  if (!PlaneOrHeli::GetInDriver(person, notify, instant)) return false;
  cabinOpenWanted = false;
  // In the air the autopilot goes on flying: its taxi states would brake
  // an airplane out of the sky.
  if (IsOnLand()) planeState = kTaxiIn;
  return true;
}

bool AirplaneAuto::LetsOut(const Person& unit) {
  if (!Type().cabinOpening || PlaneState().cabinPos > 0.99f) return PlaneOrHeli::LetsOut(unit);
  cabinOpenWanted = true;
  return false;
}

void AirplaneAuto::SetDamage(float value, bool local) {
  PlaneOrHeli::SetDamage(value, local);
  if (value <= 0.0f) gearDamage = false;
}

void AirplaneAuto::OnDamaged() {
  PlaneOrHeli::OnDamaged();
  if (GetDamage() < 0.25f) gearDamage = false;
}

namespace airplane_actions {
namespace {

// Whether no land cell within the square of the radius around the point
// carries flag 2, or flag 4 without flag 8.
bool CellsLetEjection(const Landscape& landscape, const Vector3& point, float radius) {
  const float grid = landscape.GetScenery()._landGrid;
  if (!(grid > 0.0f) || !point.IsFinite()) return true;
  const int xBegin = static_cast<int>(std::floor((point.x - radius) / grid));
  const int xEnd = static_cast<int>(std::floor((point.x + radius) / grid));
  const int zBegin = static_cast<int>(std::floor((point.z - radius) / grid));
  const int zEnd = static_cast<int>(std::floor((point.z + radius) / grid));
  for (int x = xBegin; x <= xEnd; ++x) {
    for (int z = zBegin; z <= zEnd; ++z) {
      const uint16_t flags = landscape.GetCellFlagsSample(x, z);
      if ((flags & 2) != 0 || ((flags & 4) != 0 && (flags & 8) == 0)) return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace airplane_actions

bool AirplaneAuto::CanEject() const {
  using namespace airplane_actions;
  const Landscape* const landscape = CurrentLandscape();
  const AirplaneVisualState& state = PlaneState();
  if (landscape != nullptr && !CellsLetEjection(*landscape, state.Position(), 30.0f)) return false;
  if (!HasEjectionSeat()) {
    if (IsOnLand()) return state.Speed().SquaredSize() < 49.0f;
    if (HeightAboveSurface() < 60.0f) return false;
  }
  return landscape == nullptr || CellsLetEjection(*landscape, state.Position() + state.Speed() * 3.0f, 100.0f);
}

bool AirplaneAuto::IsLightOn() const {
  if (Type().lightOnGear && PlaneState().gearsUp > 0.01f) return false;
  return PlaneOrHeli::IsLightOn();
}
