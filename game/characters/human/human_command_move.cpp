/*
 * Turns the player's input into speed, direction, stance and rolls for the walking character, once
 * per animation step. PreAnimUpdate settles the stance first, because the item's speed limit
 * depends on it, then smooths speed and heading through two springs and hands the result to the
 * animation. The springs keep their value and rate between steps, so these are part of the state
 * that WriteState and ReadState carry, in one fixed field order. Without an input controller the
 * update changes nothing.
 */
#include "game/characters/human/human_command_move.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/characters/human/human_input_controller.h"
#include "game/characters/human/human_item_accessor.h"
#include "game/characters/human/human_temp.h"

namespace human_command_move_impl {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

// Subtracts the nearest whole number of turns: 3.283 is 0.52 turns, rounds to 1 and becomes about
// -3.0. A value that isn't finite becomes 0.
float WrappedAngle(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  return angle - kTwoPi * std::round(angle / kTwoPi);
}

// The input's movement angle: 0 straight ahead, positive to the right.
float MovementAngle(const Vector3& direction) {
  // Rounding can push a unit vector's z slightly past 1, where acos would give NaN, hence the
  // clamp. acos alone can't tell left from right, so the sign comes from x: z 0.5 with a negative
  // x gives about -1.05. A broken z counts as straight ahead.
  const float z = std::isfinite(direction.z) ? std::clamp(direction.z, -1.0f, 1.0f) : 1.0f;
  const float angle = std::acos(z);
  return direction.x < 0.0f ? -angle : angle;
}

}  // namespace
}  // namespace human_command_move_impl

float HumanCommandSpring::Follow(float dt, float target, bool wrap) {
  using human_command_move_impl::kPi;
  using human_command_move_impl::kTwoPi;
  if (wrap) {
    // Moves the target by one turn to shorten the way. From 3.0 to -3.0 the difference is -6.0, so
    // the target becomes 3.283 and the value moves on by 0.283 instead of back by 6.
    if (target - value < -kPi) target += kTwoPi;
    if (target - value > kPi) target -= kTwoPi;
  }
  // A time-out of 0 (or a broken one from the configuration) would
  // divide by zero: the value then simply is the target.
  if (!(timeout > 0.0f) || !std::isfinite(timeout) || !std::isfinite(dt)) {
    value = target;
    rate = 0.0f;
  } else {
    const float omega = 2.0f / timeout;
    const float x = omega * dt;
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float limit = std::abs(maxSpeed * timeout);
    // Limiting the distance is what limits the speed. With time-out 0.1, speed limit 3, dt 0.05,
    // value 0 and target 2, the distance is cut from -2 to -0.3; k is 1 / 2.715, about 0.368, and
    // the value moves to about 0.079 with rate 2.21.
    const float change = std::clamp(value - target, -limit, limit);
    const float temp = (rate + omega * change) * dt;
    rate = (rate - omega * temp) * k;
    // The clamped change also replaces the real target: value - change is the point the step heads
    // for.
    value = (value - change) + (change + temp) * k;
  }
  return wrap ? human_command_move_impl::WrappedAngle(value) : value;
}

HumanCommandMove::HumanCommandMove(HumanTemp& owner, const HumanMoveDirParams& tuning)
    : HumanCommand(owner),
      AnimPhysCommandHumanMove(owner.Agent()),
      controller_(dynamic_cast<const HumanInputController*>(HumanCommand::InputController())),
      tuning_(tuning) {
  speed_.timeout = tuning.runSpringTimeout;
  speed_.maxSpeed = tuning.runSpringMaxChange;
  direction_.timeout = tuning.dirFilterTimeout;
  direction_.maxSpeed = tuning.dirFilterSpeed;
}

std::unique_ptr<HumanCommandMove> HumanCommandMove::Create(HumanTemp& owner) {
  if (owner.Agent() == nullptr) return nullptr;
  const std::optional<HumanMoveDirParams>& configured = owner.HumanKind().Config().MoveDir();
  return std::unique_ptr<HumanCommandMove>(new HumanCommandMove(owner, configured ? *configured : kDefaultTuning));
}

// Takes over the stance the character already has, so the first step does not change it without a
// request.
void HumanCommandMove::OnActivate(gamelib::AnimPhysCommand*) { stanceIndex_ = GetStance(); }

void HumanCommandMove::StepStance() {
  const int32_t request = controller_->GetStanceRequest();
  const bool raised = controller_->IsWeaponRaised();
  if (request == HumanInputController::kNoStance && raised == raised_) return;
  // Works on the stance without its raised half and adds that back afterwards: crouched and raised
  // is 4, lowering the weapon gives 4 - 3 = 1.
  int32_t wanted = stanceIndex_ >= kRaisedStances ? stanceIndex_ - kRaisedStances : stanceIndex_;
  if (request >= HumanInputController::kErect && request <= HumanInputController::kProne) wanted = request - 1;
  if (raised) wanted += kRaisedStances;
  const HumanItemAccessor* const items = Owner().itemAccessor;
  // Returns before raised_ is updated, so a refused raise or lowering still differs from the input
  // and is tried again on the next step.
  if (items != nullptr && !items->IsStanceAllowed(wanted)) return;
  SetStance(wanted);
  stanceIndex_ = wanted;
  raised_ = raised;
}

bool HumanCommandMove::PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo& info) {
  // A character no player steers stands where it is.
  if (controller_ == nullptr) return true;
  StepStance();

  float level = 0.0f;
  Vector3 direction(0.0f, 0.0f, 1.0f);
  controller_->GetMovement(level, direction);
  if (!std::isfinite(level)) level = 0.0f;
  level = std::clamp(level, 0.0f, 3.0f);
  const float angle = human_command_move_impl::MovementAngle(direction);
  // Levels up to 2 are truncated and anything above 2 counts as sprint: 1.7 gives 1, 2.0 gives 2
  // and 2.1 gives 3.
  movementIndex_ = level > 2.0f ? 3 : static_cast<int32_t>(level);

  const float previousSpeed = speed_.value;
  // Only changes between run and sprint are smoothed. Starting, stopping and walking take the
  // input's level at once, with the rate cleared so the next smoothing begins at rest.
  if (speed_.value >= 2.0f && level >= 2.0f) {
    // A sprint only runs straight ahead; turned further it settles to a run.
    const float target = std::abs(angle) > tuning_.maxSprintAngle ? 2.0f : level;
    speed_.Follow(info.dt, target, false);
  } else {
    speed_.rate = 0.0f;
    speed_.value = level;
  }

  float heading = 0.0f;
  if (speed_.value > 0.0f) {
    // Uses the speed from before this step; speed_.value has already been raised by now and would
    // no longer show the standstill.
    if (previousSpeed == 0.0f) {
      // Starting from standstill takes the input's direction at once.
      direction_.rate = 0.0f;
      direction_.value = angle;
      heading = angle;
    } else {
      heading = direction_.Follow(info.dt, angle, true);
    }
  }

  float speed = speed_.value;
  // Works on a local copy, so the item's limit affects what is played but does not feed back into
  // the speed spring.
  if (const HumanItemAccessor* const items = Owner().itemAccessor) items->ClampMovement(stanceIndex_, speed);
  SetSpeedAndDirection(speed, heading);

  const bool prone = stanceIndex_ == 2 || stanceIndex_ == 2 + kRaisedStances;
  const int32_t lean = controller_->GetLean();
  if (prone && lean != HumanInputController::kNoLean) Roll(lean == HumanInputController::kLeanRight ? kRollRight : kRollLeft);
  return true;
}

// The order and widths must match ReadState: four floats, then three bytes. The && chain stops at
// the first failed write.
bool HumanCommandMove::WriteState(gamelib::AnimPhysStateWriter& stream) const {
  return stream.WriteFloat(speed_.value) && stream.WriteFloat(speed_.rate) && stream.WriteFloat(direction_.value) &&
         stream.WriteFloat(direction_.rate) && stream.WriteU8(static_cast<uint8_t>(stanceIndex_)) &&
         stream.WriteU8(static_cast<uint8_t>(movementIndex_)) && stream.WriteU8(raised_ ? 1 : 0);
}

// Everything is read and checked in locals before the first member is assigned, so a short or
// invalid record leaves the command as it was. The limits match the index ranges: stances 0 to 5,
// movements 0 to 3.
bool HumanCommandMove::ReadState(gamelib::AnimPhysStateReader& stream) {
  float values[4];
  for (float& value : values)
    if (!stream.ReadFiniteFloat(value)) return false;
  uint8_t stance = 0;
  uint8_t movement = 0;
  uint8_t raised = 0;
  if (!stream.ReadU8(stance) || !stream.ReadU8(movement) || !stream.ReadU8(raised)) return false;
  if (stance > 5 || movement > 3 || raised > 1) return false;
  speed_.value = values[0];
  speed_.rate = values[1];
  direction_.value = values[2];
  direction_.rate = values[3];
  stanceIndex_ = stance;
  movementIndex_ = movement;
  raised_ = raised != 0;
  return true;
}

HumanCommandMove* AsHumanCommandMove(gamelib::AnimPhysCommand* command) {
  return command != nullptr && command->IsCommandType(kHumanCommandMove) ? static_cast<HumanCommandMove*>(command)
                                                                         : nullptr;
}

const HumanCommandMove* AsHumanCommandMove(const gamelib::AnimPhysCommand* command) {
  // The cast only serves to share the lookup above; nothing is modified, and the result is const
  // again.
  return AsHumanCommandMove(const_cast<gamelib::AnimPhysCommand*>(command));
}
