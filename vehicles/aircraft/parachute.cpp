/*
 * Holds what the parachute does outside its physics step: the drag formula, the canopy's animation
 * phase, the end of the ride, saving and loading, the start in flight and the passenger's look.
 * The opening state ties these together: it sets the drag, picks the animation and goes into the
 * save. The step calls EndRide when the ride is over, and from then on the crew code or a deletion
 * finishes the job. Input reaches just the passenger's view, and that on the server.
 */
#include "vehicles/aircraft/parachute.h"

#include <algorithm>
#include <cmath>

#include "config/param_archive.h"
#include "entities/archive_defaults.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "game/characters/input_actions.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/vehicle_world.h"

namespace parachute {
namespace {

constexpr int32_t kReducedArchiveBits = 0x10000;
constexpr int32_t kInternalView = 0;

// The upper sixteen bits mark the kind and the lower ones are ignored: 0x10005 is reduced, 0x20005
// is not.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

// The finite test comes first because clamp lets a NaN through: its comparisons are all false.
float FiniteIn(float value, float low, float high, float fallback) {
  return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

float InputAxis(InputInterface& input, int32_t action) {
  const float value = input.Analog(action);
  return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

}  // namespace
}  // namespace parachute

// The turbulence clock starts at the present game time, so a new parachute falls through calm air
// until the first gust is drawn.
Parachute::Parachute(ParachuteType* type, bool flag)
    : Transport(type, flag), turbulenceTime_(CurrentEntityWorld().GetGameTime()) {
  AttachToNativeClass("Parachute");
  SetSimulationPrecision(kPeriod);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(kPeriod);
}

// The unchecked cast holds because the constructor accepts nothing but a ParachuteType.
const ParachuteType& Parachute::Type() const { return static_cast<const ParachuteType&>(Transport::Type()); }

ParachuteVisualState& Parachute::ChuteState() const { return static_cast<ParachuteVisualState&>(TransportState()); }

float Parachute::OpenFactor(float openState) { return std::clamp(openState - 1.0f, 0.0f, 1.0f); }

Vector3 Parachute::Drag(const Vector3& v, float openFactor) {
  const float f = openFactor;
  // The share of the full drag: 0.05 closed, about 0.35 half open and 1 fully open.
  const float k = (0.75f * f * f + 0.25f * f) * 0.95f + 0.05f;
  // fabs(v) * v squares the speed but keeps its sign, so the drag follows the direction of the air
  // speed on each axis. The linear part keeps it working at low speed, where the square fades.
  return Vector3(std::fabs(v.x) * v.x * 10.0f * k + v.x * 30.0f * k,
                 std::fabs(v.y) * v.y * 30.0f * k + v.y * 100.0f * k,
                 std::fabs(v.z) * v.z * 10.0f * k + v.z * 30.0f * k);
}

const AnimationRT* Parachute::CanopyAnimation(float openState, float& phase) const {
  const ParachuteType& type = Type();
  // A state of 1.5 is halfway through the opening animation, 2.5 halfway through the drop. Below 1
  // the phase stays at 0.
  if (openState <= ParachuteVisualState::kOpen) {
    phase = std::clamp(openState - 1.0f, 0.0f, 1.0f);
    return type.OpenAnimation();
  }
  phase = std::clamp(openState - 2.0f, 0.0f, 1.0f);
  return type.DropAnimation();
}

void Parachute::LimitView(int32_t viewKind, ObjectView& view) const {
  // The parent's limits come first, so the canopy's narrower frame has the last word.
  Transport::LimitView(viewKind, view);
  if (viewKind != parachute::kInternalView) return;
  view.fieldOfView = std::clamp(view.fieldOfView, 0.3f, 1.2f);
  view.heading = std::clamp(view.heading, -1.8f, 1.8f);
  view.pitch = std::clamp(view.pitch, -0.7f, 0.3f);
}

float Parachute::SpeedRatio() const {
  const float maxSpeed = Type().MaxSpeedMs();
  // A type without a positive maximum speed gives 0 instead of a division by zero.
  return maxSpeed > 0.0f ? ChuteState().Speed().Size() / maxSpeed : 0.0f;
}

// The step may call this again while the ride stays over: a call that finds the driver gone
// deletes the parachute.
void Parachute::EndRide() {
  Person* const driver = Driver();
  if (driver == nullptr) {
    SetDelete();
    return;
  }
  // Holds the driver alive while he is taken out of the seat and the camera is moved.
  const Ref<Person> kept(driver);
  CrewBrains& brains = CurrentCrewBrains();
  if (brains.HasUnit(*driver) && brains.LifeState(*driver) != UnitLifeState::Dead) {
    // Leaving makes no new parachute.
    brains.LeaveVehicle(*driver, *this, Vector3(0.0f, 0.0f, 0.0f));
    MarkNetworkDirty(0);
    return;
  }
  // A dead passenger, or one without a unit, is put out at the get-out
  // point, upright, facing away from the way out.
  const Matrix4 placement = GetDriverGetOutPoint(*driver).StandingTransform();
  GetOutOfPosition(*driver, placement, true);
  VehicleWorld& world = CurrentVehicleWorld();
  // If the camera followed this parachute and its passenger is the player's, it goes on with him,
  // as the parachute is about to be empty.
  if (world.CameraUnit() == this && world.PlayerEntity() == driver) world.SwitchCamera(*driver, kCameraInternal);
}

LSError Parachute::Serialize(ParamArchive& archive) {
  using namespace parachute;
  if (const LSError error = Transport::Serialize(archive); error != LSOK) return error;
  // A reduced archive ends after the parent's fields, so the canopy and tail keep the values they
  // had.
  if (ReducedArchive(archive)) return LSOK;
  ParachuteVisualState& state = ChuteState();
  if (const LSError error = SerializeWithDefault(archive, "openState", state.openState, 0.0f); error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "backRotor", backRotor, 0.0f); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "backRotorWanted", backRotorWanted, 0.0f); error != LSOK) {
    return error;
  }
  if (archive.IsLoading()) {
    // A save is outside input.
    state.openState = FiniteIn(state.openState, ParachuteVisualState::kClosed, ParachuteVisualState::kCollapsed, 0.0f);
    backRotor = FiniteIn(backRotor, -1.0f, 1.0f, 0.0f);
    backRotorWanted = FiniteIn(backRotorWanted, -1.0f, 1.0f, 0.0f);
  }
  return LSOK;
}

// --- ParachuteAuto ---------------------------------------------------------------------------------

float ParachuteAuto::MakeAirborne() {
  SetObjectContact(false);
  SetLandContact(false);
  ParachuteVisualState& state = ChuteState();
  // Starting fully open gives the whole drag from the first step, with no free fall while the
  // canopy opens.
  state.openState = ParachuteVisualState::kOpen;
  SetSpeed(Vector3(0.0f, -kFlyingSinkRate, 0.0f));
  WakeUp();
  return kFlyingHeight;
}

float StartParachuteFlight(Object& entity) {
  auto* const parachute = dynamic_cast<ParachuteAuto*>(&entity);
  return parachute != nullptr ? parachute->MakeAirborne() : 0.0f;
}

void ParachuteAuto::ApplyDriverInput(Person& unit, float deltaT) {
  using namespace parachute;
  // A negative or non-finite time would turn the view backwards or spoil its angles.
  if (!CurrentObjectNetwork().IsServer() || !std::isfinite(deltaT) || deltaT < 0.0f) return;
  // Only the passenger's own player looks about.
  if (&unit != GetDriverBrain() || unit.IsDestroyed()) return;
  InputInterface& input = NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit.RemotePlayer());
  // Opposite actions cancel out: right 1 and left 1 give 0. As each reading is clamped to -1 ...
  // 1, the difference stays within -2 ... 2.
  const float aimX = InputAxis(input, input_action::kAimHeadRight) - InputAxis(input, input_action::kAimHeadLeft);
  const float aimY = InputAxis(input, input_action::kAimHeadUp) - InputAxis(input, input_action::kAimHeadDown);
  if (const EntityAIType* const type = GetAIType(); type != nullptr) {
    ApplyLookInput(aimX, aimY, deltaT, type->ViewPilot(), Driver());
  }
}
