#pragma once
// The car's driver-operated gearbox: gears 0 neutral, 1 to 8 forward and 9
// reverse, engaged through a clutch that takes time to open before a gear
// is left and to close once the new one is reached. A car type reads one
// template from its "ManualTransmission" class; every car drives a copy.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "config/param_entry_ptr.h"

class ManualTransmission {
 public:
  static constexpr int32_t kNeutral = 0;
  static constexpr int32_t kReverse = 9;
  static constexpr int32_t kMaxForwardGears = 8;
  static constexpr int32_t kGearCount = 10;
  static constexpr float kNoClutchMovement = std::numeric_limits<float>::lowest();

  enum Command : int32_t { kNone = 0, kShiftUp = 1, kShiftDown = 2, kEngage = 3 };

  struct SpeedRange {
    float low = 0.0f;
    float high = 0.0f;
    bool operator==(const SpeedRange&) const = default;
  };

  // Reads the "ManualTransmission" class; false when it is not usable (a
  // bad gear count, rpm range or speed range). Without "speedRanges" the
  // ranges follow from the wheel radius of the vehicle type, when one is
  // given.
  bool Load(const ParamEntryPtr& cls, std::optional<float> wheelRadius);
  // A fresh copy of the template's configuration, in neutral; nothing
  // without a template.
  void CopyFrom(const ManualTransmission* templ);

  // A pending engage-this-gear is not overridden by an up or down given
  // later in the same step. A gear this gearbox does not have is refused.
  void Command(int32_t kind, int32_t gear = 0);
  // Advances the clutch and applies the pending command; true when a clutch
  // movement of positive length started.
  bool Step(float dt);

  float GetCurrentRatio() const;
  // -1 in reverse, +1 in a forward gear, 0 in neutral.
  int32_t GetDirection() const;
  float RpmAt(float x) const { return (1.0f - x) * rpmLow_ + x * rpmHigh_; }
  // The selected forward gear's ratio over the first gear's; 1 otherwise.
  float GetTorqueCoef() const;
  bool IsNeutral() const { return currentGear_ == kNeutral; }
  void SetCurrentGear(int32_t gear) { currentGear_ = gear; }

  int32_t CurrentGear() const { return currentGear_; }
  int32_t TargetGear() const { return targetGear_; }
  int32_t ForwardGearCount() const { return forwardGearCount_; }
  float GearRatio(int32_t gear) const;
  SpeedRange GearSpeedRange(int32_t gear) const;
  float RpmLow() const { return rpmLow_; }
  float RpmHigh() const { return rpmHigh_; }
  float TimeToCoupleClutch() const { return timeToCoupleClutch_; }
  float TimeToUncoupleClutch() const { return timeToUncoupleClutch_; }
  float ClutchTimer() const { return clutchTimer_; }
  float ClutchEngagement() const { return clutchEngagement_; }

 private:
  bool IsGear(int32_t gear) const;
  void ResetState();
  bool ReadSpeedRanges(const ParamEntryPtr& ranges);
  void SpeedRangesFromWheel(float wheelRadius);
  void SetAllSpeedRanges(SpeedRange range);
  // The time of the clutch movement that starts or runs in the current gear.
  float MovementTime() const {
    return currentGear_ != kNeutral ? timeToUncoupleClutch_ : timeToCoupleClutch_;
  }

  int32_t command_ = kNone;
  std::array<float, kGearCount> gearRatios_{};
  std::array<SpeedRange, kGearCount> speedRanges_{};
  float rpmLow_ = 0.0f;
  float rpmHigh_ = 0.0f;
  float timeToCoupleClutch_ = 0.0f;
  float timeToUncoupleClutch_ = 0.0f;
  int32_t forwardGearCount_ = 0;
  int32_t currentGear_ = kNeutral;
  int32_t targetGear_ = kNeutral;
  int32_t requestedGear_ = kNeutral;
  float clutchTimer_ = kNoClutchMovement;
  float clutchEngagement_ = 0.0f;
  // The torque warning is written once per transmission, not every step.
  mutable bool torqueWarned_ = false;
};
