/*
 * Reads gear ratios and speed bands from a configuration class and steps a clutch through gear
 * changes. Load fills the configuration, CopyFrom hands it to another gearbox with a fresh state,
 * and Command stores one request that the next Step turns into a target gear. Step then brings
 * currentGear_ to targetGear_ by way of neutral, timed by clutchTimer_. The torque coefficient
 * follows the target gear, while the current ratio and direction follow the engaged one.
 */
#include "vehicles/ground/manual_transmission.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/type_config_reads.h"

namespace manual_transmission {
namespace {

// A clutch timer below this has run out long ago (the "none" marker is the
// lowest float).
constexpr float kEndedLongAgo = -1.7014117e38f;
// km/h per rpm and metre of wheel radius: 2 pi / 60 * 3.6.
constexpr double kRpmToKmh = 0.37699112892150877;
// Fills in for a band that could not be read, so that low still lies below high.
constexpr ManualTransmission::SpeedRange kBadRange{1000.0f, 1100.0f};
constexpr ManualTransmission::SpeedRange kNeutralRange{0.0f, 100.0f};
constexpr int kMinRatioCount = 2;
// The counts include the reverse entry, so 2 to 9 entries mean 1 to 8 forward gears.
constexpr int kMaxRatioCount = 9;

bool IsNumber(const IParamArrayValue& value) {
  return value.IsFloatValue() || value.IsIntValue() || value.IsInt64Value();
}

// Two numbers, their magnitudes sorted ascending; false for anything else.
bool ReadMagnitudePair(const IParamArrayValue& value, ManualTransmission::SpeedRange& out) {
  // The count is checked before the items are fetched, so a shorter list is refused here.
  if (!value.IsArrayValue() || value.GetItemCount() != 2) return false;
  const IParamArrayValue* const first = value.GetItem(0);
  const IParamArrayValue* const second = value.GetItem(1);
  if (first == nullptr || second == nullptr || !IsNumber(*first) || !IsNumber(*second))
    return false;
  // Signs are dropped before sorting, so a reverse band written as {-20, 0} reads as 0 to 20.
  const float a = std::fabs(first->GetFloat());
  const float b = std::fabs(second->GetFloat());
  out = {std::min(a, b), std::max(a, b)};
  return true;
}

}  // namespace
}  // namespace manual_transmission

// Touches the driving state only; ratios, bands and clutch times stay as they are.
void ManualTransmission::ResetState() {
  command_ = kNone;
  currentGear_ = kNeutral;
  targetGear_ = kNeutral;
  requestedGear_ = kNeutral;
  clutchTimer_ = kNoClutchMovement;
  clutchEngagement_ = 0.0f;
}

void ManualTransmission::SetAllSpeedRanges(SpeedRange range) {
  speedRanges_.fill(range);
}

// A bad part clears `usable` but reading goes on, so the later parts still get values. The ratios
// must be read before the speed bands, which depend on the gear count and, when derived from the
// wheel, on the ratios themselves.
bool ManualTransmission::Load(const ParamEntryPtr& cls, std::optional<float> wheelRadius) {
  using manual_transmission::IsNumber;
  ResetState();
  if (!cls || !cls->IsClass()) return false;
  bool usable = true;
  timeToCoupleClutch_ = RequiredFloat(cls, "timeToCoupleClutch");
  timeToUncoupleClutch_ = RequiredFloat(cls, "timeToUncoupleClutch");

  // A missing rpmRange is accepted and leaves the limits as they were; a malformed one makes the
  // class unusable.
  if (const ParamEntryPtr rpm = cls->FindEntry("rpmRange"); rpm) {
    if (rpm->IsArray() && rpm->GetSize() == 2 && IsNumber(rpm->GetItem(0)) &&
        IsNumber(rpm->GetItem(1))) {
      const float a = rpm->GetItem(0).GetFloat();
      const float b = rpm->GetItem(1).GetFloat();
      rpmLow_ = std::min(a, b);
      rpmHigh_ = std::max(a, b);
    } else {
      usable = false;
    }
  }

  const ParamEntryPtr ratios = cls->FindEntry("finalGearRatios");
  if (ratios && ratios->IsArray()) {
    const int count = ratios->GetSize();
    // The upper limit protects the table: a tenth entry would land in slot 9, which belongs to
    // reverse, and an eleventh beyond the array.
    if (count < manual_transmission::kMinRatioCount ||
        count > manual_transmission::kMaxRatioCount) {
      forwardGearCount_ = 0;
      usable = false;
    } else {
      gearRatios_.fill(0.0f);
      // Entry 0 is reverse and moves to slot 9 as a magnitude; its sign comes back through
      // GetDirection. {-3, 2, 1} fills slot 9 with 3, slot 1 with 2 and slot 2 with 1, and leaves
      // two forward gears. Slot 0, neutral, stays 0.
      gearRatios_[kReverse] = std::fabs(ratios->GetItem(0).GetFloat());
      for (int i = 1; i < count; ++i)
        gearRatios_[static_cast<size_t>(i)] = ratios->GetItem(i).GetFloat();
      forwardGearCount_ = count - 1;
    }
  } else {
    forwardGearCount_ = 0;
    gearRatios_.fill(0.0f);
    SetAllSpeedRanges(manual_transmission::kBadRange);
    usable = false;
  }

  if (forwardGearCount_ != 0) {
    const ParamEntryPtr ranges = cls->FindEntry("speedRanges");
    if (ranges && ranges->IsArray() && ranges->GetSize() > 0) {
      // The call stands left of && so that the bands are read even when an earlier part has
      // already failed.
      usable = ReadSpeedRanges(ranges) && usable;
    } else if (wheelRadius) {
      SpeedRangesFromWheel(*wheelRadius);
    } else {
      SetAllSpeedRanges(manual_transmission::kBadRange);
      usable = false;
    }
  }
  return usable;
}

bool ManualTransmission::ReadSpeedRanges(const ParamEntryPtr& ranges) {
  bool usable = true;
  const int count = ranges->GetSize();
  // Entry 0 is reverse, entry i forward gear i. A gear the array has no
  // entry for is as bad as a malformed entry: its band would be empty.
  for (int i = 0; i <= forwardGearCount_; ++i) {
    SpeedRange& range = speedRanges_[static_cast<size_t>(i == 0 ? kReverse : i)];
    // The index test comes first so that GetItem is not asked for an entry beyond the array.
    if (i >= count || !manual_transmission::ReadMagnitudePair(ranges->GetItem(i), range)) {
      range = manual_transmission::kBadRange;
      usable = false;
    }
  }
  if (count < manual_transmission::kMinRatioCount || count > manual_transmission::kMaxRatioCount) {
    usable = false;
  } else {
    speedRanges_[kNeutral] = manual_transmission::kNeutralRange;
  }
  return usable;
}

// Gives each slot the road speed in km/h at both rpm limits. A radius of 0.3 and a ratio of 3 make
// a factor of about 0.0377, so 1000 to 5000 rpm become about 38 to 188 km/h. Slots of ratio 0,
// such as neutral, use the factor 1 to avoid a division by zero and so hold the plain rpm limits.
void ManualTransmission::SpeedRangesFromWheel(float wheelRadius) {
  for (size_t i = 0; i < speedRanges_.size(); ++i) {
    const float ratio = gearRatios_[i];
    const float factor =
        ratio != 0.0f ? static_cast<float>(wheelRadius * manual_transmission::kRpmToKmh / ratio)
                      : 1.0f;
    speedRanges_[i] = {factor * rpmLow_, factor * rpmHigh_};
  }
}

// The template's pending command, gears and clutch movement are not taken over.
void ManualTransmission::CopyFrom(const ManualTransmission* templ) {
  if (templ == nullptr) return;
  ResetState();
  gearRatios_ = templ->gearRatios_;
  speedRanges_ = templ->speedRanges_;
  rpmLow_ = templ->rpmLow_;
  rpmHigh_ = templ->rpmHigh_;
  timeToCoupleClutch_ = templ->timeToCoupleClutch_;
  timeToUncoupleClutch_ = templ->timeToUncoupleClutch_;
  forwardGearCount_ = templ->forwardGearCount_;
}

// With five forward gears, 0 to 5 and 9 are accepted and 6 to 8 refused.
bool ManualTransmission::IsGear(int32_t gear) const {
  return gear == kNeutral || gear == kReverse || (gear >= 1 && gear <= forwardGearCount_);
}

// One command is kept per step: two shift-ups before the same Step move one gear, and a later
// engage replaces an earlier one.
void ManualTransmission::Command(int32_t kind, int32_t gear) {
  if (kind == kEngage && !IsGear(gear)) return;
  if (command_ == kEngage && kind != kEngage) return;
  command_ = kind;
  if (kind == kEngage) requestedGear_ = gear;
}

// A change from 1 to 2 runs in two movements. The first lasts timeToUncoupleClutch_ in gear 1 and
// ends in neutral; the second lasts timeToCoupleClutch_ in neutral and ends in gear 2. The clock
// is advanced before the command is read, so a movement started now loses no time until the next
// step.
bool ManualTransmission::Step(float dt) {
  if (clutchTimer_ >= 0.0f) clutchTimer_ -= dt;
  // The second test tells a timer that has just run out from the "no movement" marker, which is
  // negative as well; without it an idle gearbox would drop out of gear.
  if (clutchTimer_ < 0.0f && clutchTimer_ > manual_transmission::kEndedLongAgo) {
    currentGear_ = currentGear_ != kNeutral ? kNeutral : targetGear_;
    // The time is asked for after currentGear_ has changed, so leaving a gear is followed by the
    // coupling time. When neutral was the target, the change ends here.
    clutchTimer_ = currentGear_ == targetGear_ ? kNoClutchMovement : MovementTime();
  }

  switch (command_) {
    case kShiftUp:
      // At the top gear a shift-up changes nothing, and from reverse it leads to neutral. Shifting
      // down runs 2, 1, neutral, reverse and stops there.
      if (targetGear_ >= 0 && targetGear_ < forwardGearCount_) {
        ++targetGear_;
      } else if (targetGear_ == kReverse) {
        targetGear_ = kNeutral;
      }
      break;
    case kShiftDown:
      if (targetGear_ == kNeutral) {
        targetGear_ = kReverse;
      } else if (targetGear_ != kReverse) {
        --targetGear_;
      }
      break;
    case kEngage:
      targetGear_ = requestedGear_;
      requestedGear_ = kNeutral;
      break;
    default:
      break;
  }

  bool started = false;
  // While a gear is still being released, a new command just changes the target, which is picked
  // up once neutral is reached. In neutral the coupling starts over for the new target.
  if (command_ != kNone && (clutchTimer_ < 0.0f || currentGear_ == kNeutral) &&
      currentGear_ != targetGear_) {
    clutchTimer_ = MovementTime();
    // With a clutch time of 0 the timer is 0 and no movement is reported; the gear then changes in
    // the next step that has a positive dt.
    started = clutchTimer_ > 0.0f;
  }

  if (clutchTimer_ >= 0.0f) {
    const float movement = MovementTime();
    // The floor of 5 percent keeps a running movement from showing a fully open or fully closed
    // clutch at its end. With 0.1 of 0.4 seconds left, the engagement is 0.25 when releasing and
    // 0.75 when coupling.
    const float open = movement > 0.0f ? std::max(clutchTimer_, 0.05f * movement) / movement : 0.0f;
    clutchEngagement_ = currentGear_ != kNeutral ? open : 1.0f - open;
  } else {
    clutchEngagement_ = currentGear_ != kNeutral ? 1.0f : 0.0f;
  }
  command_ = kNone;
  return started;
}

float ManualTransmission::GearRatio(int32_t gear) const {
  if (gear < 0 || gear >= kGearCount) return 0.0f;
  return gearRatios_[static_cast<size_t>(gear)];
}

ManualTransmission::SpeedRange ManualTransmission::GearSpeedRange(int32_t gear) const {
  if (gear < 0 || gear >= kGearCount) return {};
  return speedRanges_[static_cast<size_t>(gear)];
}

// Reverse gives a positive ratio as well, so a caller needs GetDirection for the sign.
float ManualTransmission::GetCurrentRatio() const {
  return GearRatio(currentGear_);
}

int32_t ManualTransmission::GetDirection() const {
  if (currentGear_ == kReverse) return -1;
  if (currentGear_ >= 1 && currentGear_ <= kMaxForwardGears) return 1;
  return 0;
}

// Uses the target gear, so the coefficient changes as soon as a shift is chosen, before the clutch
// has finished. Ratios of 4 in first and 2 in second give 0.5.
float ManualTransmission::GetTorqueCoef() const {
  if (targetGear_ < 1 || targetGear_ > kMaxForwardGears) return 1.0f;
  const float firstGear = gearRatios_[1];
  const float torqueCoef =
      firstGear != 0.0f ? gearRatios_[static_cast<size_t>(targetGear_)] / firstGear : 0.0f;
  // The exchange is reached only when the range check fails, so the first failure sets the flag
  // and writes the message. A coefficient above 1 is still returned unchanged.
  if (!(0.0f < torqueCoef && torqueCoef <= 1.0f) && !std::exchange(torqueWarned_, true)) {
    LstF("%s(%d) : Assertion failed '%s', '%s'", "manualTransmission", 396,
         "0.f < torqueCoef && torqueCoef <= 1.f",
         "Usually the first gear makes available the highest torque and all the others produce "
         "less torque");
  }
  // A first gear of ratio 0 would give no finite coefficient: the torque
  // then stays as it is.
  return firstGear != 0.0f ? torqueCoef : 1.0f;
}
