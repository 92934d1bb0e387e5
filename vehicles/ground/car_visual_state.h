#pragma once
// A car's state at the end of a step, beside the land vehicle's: each
// wheel's rotation (in turns) and suspension compression, and the steering
// shown. Wheels are numbered 0 front right, 1 back right, 2 front left,
// 3 back left.

#include <array>

#include "core/ref_count.h"
#include "vehicles/ground/tank_or_car_visual_state.h"

class CarType;

class CarVisualState : public TankOrCarVisualState {
 public:
  static constexpr int kWheels = 4;

  explicit CarVisualState(const CarType* type);
  CarVisualState(const CarVisualState& other) = default;

  // The land vehicle's blend and the steering's; the wheels keep the
  // older state's rotation and compression, each reduced to a turn.
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;
  float FirstDamper() const override { return damperPosition[0]; }

  std::array<float, kWheels> wheelRotation{};
  std::array<float, kWheels> damperPosition{};
  float turn = 0.0f;
};
