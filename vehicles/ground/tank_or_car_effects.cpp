// The land vehicle's presentation effects: the exhausts' smoke and the dust
// and spray beside its back wheels. Nothing here changes the simulation;
// the effect sets do nothing where no effects layer is installed.

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "models/lod_shape.h"
#include "vehicles/ground/tank_or_car.h"

namespace tank_or_car_effects {
namespace {

// The mass at which an exhaust blows at its full speed, and that speed.
constexpr float kFullBlowMass = 16000.0f / 0.3f;
constexpr float kFullBlowSpeed = 9.0f;
// Forward speed (m/s) to the dust and spray's speed measure: km/h / 50.
constexpr float kSpeedMeasure = 0.072f;
constexpr float kLeastSpeedMeasure = 0.1f;
constexpr float kLeastSpray = 0.1f;

}  // namespace
}  // namespace tank_or_car_effects

std::array<float, 8> TankOrCar::ExhaustValues(const ExhaustInfo& exhaust, bool gearSoundPlaying) const {
  using namespace tank_or_car_effects;
  const float damage = GetDamageClamped();
  const float thrust = GetThrust();
  const float pushing = std::min(std::max(GetThrustWanted() - thrust, 0.0f), 0.2f);
  const float load = gearSoundPlaying ? 1.0f : 0.3f * thrust + 3.0f * pushing + 0.1f;
  const float intensity = (0.2f * damage + load) * (damage + 1.0f);
  const LODShape* const model = GetShape();
  const float mass = model != nullptr ? model->mass : 0.0f;
  const float blow = std::min(1.0f, mass / kFullBlowMass) * kFullBlowSpeed;
  const EntityVisualState& state = CurrentState();
  const Vector3 velocity = state.Orientation() * exhaust.direction * blow + state.Speed();
  return {intensity,          damage,     exhaust.position.x, exhaust.position.y,
          exhaust.position.z, velocity.x, velocity.y,         velocity.z};
}

void TankOrCar::SimulateExhausts(float deltaT) {
  if (engineOff || !IsNearCamera(std::numeric_limits<float>::max())) return;
  const TankOrCarType& type = Type();
  const size_t count = std::min(exhaustEffects.size(), static_cast<size_t>(type.exhausts.Size()));
  for (size_t i = 0; i < count; ++i) {
    if (exhaustEffects[i] == nullptr) continue;
    // No gear-change sound plays where no sound scene works.
    const std::array<float, 8> values = ExhaustValues(type.exhausts[static_cast<int32_t>(i)], false);
    exhaustEffects[i]->Simulate(*this, deltaT, values, true);
  }
}

void TankOrCar::SimulateDustAndSpray(float deltaT, const WheelSurface& left, const WheelSurface& right,
                                     float thrust, float turn) {
  using namespace tank_or_car_effects;
  if (!IsOnLand()) return;
  const float measure = std::fabs(CurrentState().ModelSpeed().z) * kSpeedMeasure;
  if (!(measure > kLeastSpeedMeasure)) return;
  SimulateSide(deltaT, left, thrust * (1.0f - turn) * 0.5f, leftDustEffects.get(), leftWaterEffects.get());
  SimulateSide(deltaT, right, thrust * (1.0f + turn) * 0.5f, rightDustEffects.get(), rightWaterEffects.get());
}

void TankOrCar::SimulateSide(float deltaT, const WheelSurface& wheel, float push, EntityEffectsLink* dust,
                             EntityEffectsLink* water) {
  using namespace tank_or_car_effects;
  const EntityVisualState& state = CurrentState();
  const float forward = std::fabs(state.ModelSpeed().z);
  switch (wheel.water) {
    case 0: {
      if (dust == nullptr) return;
      const float measure = forward * kSpeedMeasure;
      const Vector3 at = wheel.trackPoint + state.ModelSpeed() * 0.15f + Vector3(0.0f, 0.15f, -0.1f);
      const Vector3 velocity = state.Speed() * 0.5f;
      const std::array<float, 8> values = {wheel.dust * measure, wheel.dust * 5.0f, at.x, at.y, at.z,
                                           velocity.x,           velocity.y,        velocity.z};
      dust->Simulate(*this, deltaT, values, true);
      return;
    }
    case 1: {
      const float intensity = std::min(push + std::min(0.3f * forward, 0.7f), 1.0f);
      if (water == nullptr || !(intensity > kLeastSpray)) return;
      // The track point lifted or lowered to the water's surface.
      Vector3 surface = state.Transform().TransformPoint(wheel.trackPoint);
      surface.y = wheel.waterLevel;
      const Vector3 at = state.GetInvTransform().TransformPoint(surface);
      const Vector3 velocity =
          state.Speed() * 0.1f - state.Orientation().Direction() * (4.0f * std::max(0.3f * push, 0.05f));
      const std::array<float, 8> values = {intensity, 0.1f, at.x, at.y, at.z, velocity.x, velocity.y, velocity.z};
      water->Simulate(*this, deltaT, values, true);
      return;
    }
    default:
      // Under water nothing rises.
      return;
  }
}
