// The tank's driver: the vehicle input actions become the two wanted track
// thrusts, the wanted hull turn and the pilot brake; and the two frame
// rules that follow the hull's turn (the driver's view and a received
// orientation).

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "game/characters/input_actions.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/tank.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"

namespace tank_input {
namespace {

constexpr float kHalfPi = 1.5707964f;
// The view leans by this share of the wanted turn.
constexpr float kViewLean = -0.33f;

float Heading(const Vector3& forward) { return std::atan2(forward.x, forward.z); }

Matrix3 TurnAboutUp(float angle) {
  Matrix3 turn;
  turn.SetRotationY(angle);
  return turn;
}

}  // namespace
}  // namespace tank_input

float Tank::DriverAnalog(InputInterface& input, int32_t action) {
  const float value = input.Analog(action);
  if (!std::isfinite(value)) return 0.0f;
  return std::clamp(value, -1.0f, 1.0f);
}

void Tank::ApplyDriverInput(Person& unit, float deltaT) {
  if (!CurrentObjectNetwork().IsServer()) return;
  // Only the driver's own player steers: a passenger's input moves nothing.
  if (&unit != GetDriverBrain()) return;
  ApplyDriverControls(NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit.RemotePlayer()), deltaT);
}

void Tank::ApplyDriverControls(InputInterface& input, float deltaT) {
  using namespace tank_input;
  using namespace input_action;
  Person* const driver = GetDriverBrain();
  if (driver == nullptr) return;
  const UnitLifeState life = CurrentCrewBrains().LifeState(*driver);
  if (life != UnitLifeState::Alive) return;
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  TransportVisualState& state = TransportState();
  const TankType& type = Type();

  // The aim: a driver commanding the vehicle aims its main turret.
  if (CurrentCrewBrains().HasVehicleControl(*driver) && TurretCount() > 0) {
    const float horizontal = DriverAnalog(input, kCarAimRight) - DriverAnalog(input, kCarAimLeft);
    const float vertical = DriverAnalog(input, kCarAimUp) - DriverAnalog(input, kCarAimDown);
    if (state.TurretCount() > 0) GetTurret(0).TurnBy(state.Turret(0), vertical, horizontal, state.Orientation());
  }

  const float turbo = DriverAnalog(input, kVehicleTurbo) > 0.5f ? std::clamp(DriverAnalog(input, kCarForward), 0.0f, 1.0f)
                                                                  : 0.0f;
  float drive = 0.75f * (DriverAnalog(input, kCarForward) - DriverAnalog(input, kCarBack)) + turbo +
                0.33f * DriverAnalog(input, kCarSlowForward);
  const float speedZ = state.Orientation().Transform(state.Speed()).z;
  if (speedZ > 2.0f && drive < -0.5f) brakingFromForward = true;
  if (drive >= 0.0f) brakingFromForward = false;
  if (speedZ < -2.0f && drive > 0.5f) brakingFromReverse = true;
  if (drive <= 0.0f) brakingFromReverse = false;
  if (brakingFromForward || brakingFromReverse) {
    // Against the motion until nearly stopped, then held until let go.
    drive = std::clamp(-10.0f * speedZ, -1.0f, 1.0f);
    if (state.Speed().SquaredSize() < 0.2f) {
      brakingFromForward = false;
      brakingFromReverse = false;
      stoppedByBrake = true;
    }
  } else if (std::fabs(drive) > 0.25f) {
    stoppedByBrake = false;
  }
  thrustLWanted = drive;
  thrustRWanted = drive;

  // How far the hull will have turned a moment on.
  const Matrix3& orientation = state.Orientation();
  const float ahead = std::fabs(2.0f * drive) >= 0.01f ? 0.2f : 0.1f;
  const Vector3 spin = AngularVelocity() * ahead;
  Matrix3 spinTurn;
  const float spinSize = spin.Size();
  if (spinSize > 0.0f && std::isfinite(spinSize)) {
    spinTurn.SetRotationAxis(spin * (1.0f / spinSize), spinSize);
  } else {
    spinTurn.SetIdentity();
  }
  // The current heading less the one ahead: taken the other way round the
  // correction pushed the hull further into its own spin.
  const float headingChange =
      AngleDifference(Heading(orientation.Direction()), Heading((spinTurn * orientation).Direction()));

  const float steer = 3.0f * (DriverAnalog(input, kCarRight) - DriverAnalog(input, kCarLeft));
  const float wheel = 3.0f * (DriverAnalog(input, kCarWheelRight) - DriverAnalog(input, kCarWheelLeft));
  if (std::fabs(wheel) > 0.01f) lastTurnInput = CurrentEntityWorld().GetGameTime();
  const float slowShare = 0.5f * std::max(0.0f, 1.0f - 0.05f * std::fabs(speedZ));
  const float steerShare = 1.0f - slowShare;
  float correction = (headingChange + steerShare * 0.15f * steer) * type.turnCoef;
  turnSpeedWanted = std::clamp(turnSpeedWanted + steerShare * wheel * 0.5f * deltaT * type.turnCoef, -kHalfPi, kHalfPi);
  if (drive * speedZ < -7.0f) correction = std::clamp(correction, -0.05f, 0.05f);
  thrustRWanted += 8.0f * correction;
  thrustLWanted -= 8.0f * correction;
  const float sum = thrustLWanted + thrustRWanted;
  if (sum > 0.01f) {
    thrustLWanted = std::max(thrustLWanted, 0.0f);
    thrustRWanted = std::max(thrustRWanted, 0.0f);
  } else if (sum < -0.01f) {
    thrustLWanted = std::min(thrustLWanted, 0.0f);
    thrustRWanted = std::min(thrustRWanted, 0.0f);
  }
  thrustLWanted = std::isfinite(thrustLWanted) ? std::clamp(thrustLWanted, -1.0f, 1.0f) : 0.0f;
  thrustRWanted = std::isfinite(thrustRWanted) ? std::clamp(thrustRWanted, -1.0f, 1.0f) : 0.0f;

  const float activity =
      std::fabs(thrustLWanted - turnSpeedWanted) + std::fabs(turnSpeedWanted + thrustRWanted);
  const bool latched = brakingFromForward || brakingFromReverse || stoppedByBrake;
  if ((activity >= 0.1f && !latched) || std::fabs(speedZ) >= 5.0f) {
    pilotBrake = (thrustLWanted + thrustRWanted) * speedZ < -4.0f;
    if (activity > 0.1f) {
      WakeUp();
      if (engineOff) EngineOn();
    }
  } else {
    pilotBrake = true;
  }
}

void Tank::ResetDriverControls(Person& /*unit*/, float /*deltaT*/) {
  thrustLWanted = 0.0f;
  thrustRWanted = 0.0f;
  pilotBrake = true;
  ResetInput();
}

Vector3 Tank::DriverViewOffset(const Person& person) const {
  using namespace tank_input;
  if (&person != Driver()) return Vector3(0.0f, 0.0f, 0.0f);
  const Vector3 offset = TurnAboutUp(kViewLean * turnSpeedWanted) * Vector3(0.0f, 0.0f, 1.0f);
  const float sinceTurn = lastTurnInput == Time(Time::kMin)
                              ? 1e9f
                              : CurrentEntityWorld().GetGameTime().DiffSeconds(lastTurnInput);
  const float weight = std::max(std::clamp((10.0f - sinceTurn) * 0.3f, 0.0f, 1.0f),
                                std::clamp(100.0f * std::fabs(offset.x), 0.0f, 0.5f));
  return LandState().Orientation() * (offset * weight);
}

void Tank::ReconcileTurn(const Matrix4& oldTransform, const Matrix4& newTransform) {
  using namespace tank_input;
  if (std::fabs(turnSpeedWanted) > 0.01f) {
    // The wanted turn as seen from the new frame: the old frame's wanted
    // heading carried over into the new one.
    Matrix3 change;
    change.SetTransposed(newTransform.orientation);
    const Matrix3 combined = change * oldTransform.orientation * TurnAboutUp(kViewLean * turnSpeedWanted);
    const float heading = -std::atan2(combined.Direction().x, combined.Direction().z);
    if (std::isfinite(heading)) turnSpeedWanted = std::clamp(heading / kViewLean, -kHalfPi, kHalfPi);
  }
  TurretsUpdate(oldTransform, newTransform);
}
