/*
 * Answers input queries from scripted values that stay until changed, plus a stance request that
 * lasts one step. SendInputStep installs this object as the input system and then calls
 * RecordStep, which puts the queries to the networked input. Press and release edges come from
 * comparing the current values with those held at the last recorded step.
 */
#include "tools/headless_client/headless_input.h"

namespace headless_input {
namespace {

namespace ia = input_action;

// The positive action of each aim pair: the axis is recorded under it.
constexpr std::array<int32_t, 4> kAimAxes = {ia::kAimUp, ia::kAimRight, ia::kAimHeadUp, ia::kAimHeadRight};

}  // namespace
}  // namespace headless_input

void HeadlessInput::SetAnalog(int32_t action, float value) {
  if (Known(action)) values_[static_cast<size_t>(action)] = value;
}

// All four actions are written each time, so a change of direction clears the opposite one.
// Move(-0.5, 0.25) sets back to 0.5 and turn right to 0.25, and forward and turn left to 0.
void HeadlessInput::Move(float forward, float side) {
  namespace ia = input_action;
  SetAnalog(ia::kMoveForward, forward > 0.0f ? forward : 0.0f);
  SetAnalog(ia::kMoveBack, forward < 0.0f ? -forward : 0.0f);
  SetAnalog(ia::kTurnRight, side > 0.0f ? side : 0.0f);
  SetAnalog(ia::kTurnLeft, side < 0.0f ? -side : 0.0f);
}

void HeadlessInput::Turn(float rate) { turnRate_ = rate; }

void HeadlessInput::Stance(int32_t request) { stance_ = request; }

void HeadlessInput::DefaultAction(bool held) { SetAnalog(input_action::kDefaultAction, held ? 1.0f : 0.0f); }

int32_t HeadlessInput::StanceAction() const {
  namespace ia = input_action;
  switch (stance_) {
    case kStandRequest:
      return ia::kStand;
    case kCrouchRequest:
      return ia::kCrouch;
    case kProneRequest:
      return ia::kProne;
    default:
      return -1;
  }
}

float HeadlessInput::Analog(int32_t action) {
  if (!Known(action)) return 0.0f;
  // A pending stance request outranks the stored value. StanceAction gives -1 when there is none,
  // which cannot match because Known has already turned negative actions away.
  if (action == StanceAction()) return 1.0f;
  return values_[static_cast<size_t>(action)];
}

uint8_t HeadlessInput::Digital(int32_t action) { return Analog(action) > 0.0f ? 1 : 0; }

uint8_t HeadlessInput::Keyed(int32_t action, uint8_t variant) {
  if (!Known(action) || variant > 1) return 0;
  const bool held = Digital(action) != 0;
  const bool before = heldBefore_[static_cast<size_t>(action)];
  // An action held over two steps and then let go gives a press in the first, no edge in the
  // second and a release in the third.
  return (variant == 0 ? held && !before : !held && before) ? 1 : 0;
}

float HeadlessInput::QuantizedAnalog(int32_t action) {
  if (action == input_action::kAimRight) return turnRate_;
  return Known(action) ? values_[static_cast<size_t>(action)] : 0.0f;
}

void HeadlessInput::RecordStep(InputInterface& local) {
  for (int32_t action = 0; action < input_action::kCount; ++action) {
    local.Analog(action);
    local.Digital(action);
    local.Keyed(action, 0);
    local.Keyed(action, 1);
  }
  for (const int32_t axis : headless_input::kAimAxes) local.QuantizedAnalog(axis);
  // This must follow the queries above: Keyed compares against heldBefore_, so updating it first
  // would hide every edge.
  for (int32_t action = 0; action < input_action::kCount; ++action) {
    heldBefore_[static_cast<size_t>(action)] = Digital(action) != 0;
  }
  // Cleared after heldBefore_ is stored, so the stance counts as held for this step and the next
  // one sees its release, unless SetAnalog also holds that action.
  stance_ = 0;
}
