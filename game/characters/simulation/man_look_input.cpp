// A character's head, look, lean and optics from its player's input: the
// wanted values the simulation moves toward and the network carries.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/time.h"
#include "entities/person.h"
#include "game/characters/input_actions.h"
#include "game/characters/man/man.h"

namespace man_look_input {
namespace {

// One over the square root of two: a diagonal key feeds this share to both axes, so looking
// diagonally is as fast as looking straight.
constexpr float kDiagonal = 0.70710677f;
constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace
}  // namespace man_look_input

// The first held diagonal or side names the angle (and stops the rate).
void Man::GetDirectionalInput(const ManInput& input, float scale, float& angle, float& rate) {
  namespace ia = input_action;
  using man_look_input::kDiagonal;
  rate = -(kDiagonal * (input.Value(ia::kLookLeftDown) + input.Value(ia::kLookRightDown) -
                        input.Value(ia::kLookLeftUp) - input.Value(ia::kLookRightUp)) +
           input.Value(ia::kLookDown) - input.Value(ia::kLookUp)) *
         scale;
  struct Direction {
    int32_t action;
    float angle;
  };
  // The order is a priority: with left and right both held, the left entry is met first and wins.
  // The two downward diagonals stop one percent short of half a turn, where plus and minus would
  // name the same heading and the side would be lost.
  static constexpr Direction kDirections[] = {
      {ia::kLookLeftUp, 0.7853982f},    {ia::kLookLeft, 1.5707964f},   {ia::kLookLeftDown, 3.1101768f},
      {ia::kLookRightUp, -0.7853982f}, {ia::kLookRight, -1.5707964f}, {ia::kLookRightDown, -3.1101768f},
  };
  angle = 0.0f;
  for (const Direction& direction : kDirections) {
    if (input.Value(direction.action) > 0.0f) {
      angle = direction.angle;
      rate = 0.0f;
      break;
    }
  }
  if (input.Active(ia::kLookCenter)) {
    angle = 0.0f;
    rate = 0.0f;
  }
}

// With vehicle control, or when forced, the keys push a view direction that stays where it is
// left. Otherwise a held side key names a head angle that falls back to zero on release, and only
// the pitch accumulates. While the free head key is held neither runs, since UpdateHeadOffsets
// then reads the straight look keys as shifts of the head.
void Man::ProcessLookInput(const ManInput& input, float deltaT, bool forced) {
  namespace ia = input_action;
  // A position, not a rate: left at 0.5 with right at 0 asks for a quarter turn, pi / 2.
  headYRotWantedCont = (input.Value(ia::kLookLeftCont) - input.Value(ia::kLookRightCont)) * man_look_input::kPi;
  headXRotWantedCont = (input.Value(ia::kLookUpCont) - input.Value(ia::kLookDownCont)) * man_look_input::kPi;
  if (!(input.Value(ia::kFreeHeadMove) > 0.5f)) {
    if (HasVehicleControl() || forced) {
      constexpr float d = man_look_input::kDiagonal;
      // Keeps the pitch from before this mode, so that the other branch can put it back once. Zero
      // stands for nothing kept.
      if (headXRotWantedPan == 0.0f) headXRotWantedPan = lookXRotWanted;
      // Two radians per second at full input: with deltaT 0.05 a full left adds 0.1, and left-up
      // adds about 0.07 to yaw and pitch alike.
      lookYRotWanted += 2.0f * deltaT *
                        (input.Value(ia::kLookLeft) + d * (input.Value(ia::kLookLeftUp) + input.Value(ia::kLookLeftDown)) -
                         input.Value(ia::kLookRight) -
                         d * (input.Value(ia::kLookRightUp) + input.Value(ia::kLookRightDown)));
      lookXRotWanted -= 2.0f * deltaT *
                        (input.Value(ia::kLookDown) + d * (input.Value(ia::kLookLeftDown) + input.Value(ia::kLookRightDown)) -
                         input.Value(ia::kLookUp) - d * (input.Value(ia::kLookRightUp) + input.Value(ia::kLookLeftUp)));
    } else {
      if (headXRotWantedPan != 0.0f) {
        lookXRotWanted = headXRotWantedPan;
        headXRotWantedPan = 0.0f;
      }
      float angle = 0.0f;
      float rate = 0.0f;
      GetDirectionalInput(input, deltaT, angle, rate);
      lookYRotWanted = 0.0f;
      lookXRotWanted += rate;
      headYRotWantedPan = angle;
    }
  }
  const bool freeLook = input.Value(ia::kLookAround) > 0.5f && zoom.lookAroundLocked == 0;
  // Comes after the keys have been applied, so centring wins over a look key held in the same
  // frame.
  if (input.Active(ia::kLookCenter) || (freeLook && zoom.lookAroundToggleEnabled)) {
    lookYRotWanted = 0.0f;
    lookXRotWanted = 0.0f;
  }
  if (CameraKindInEffect() != 0) return;
  UpdateHeadOffsets(input, deltaT);
}

void Man::UpdateHeadOffsets(const ManInput& input, float deltaT) {
  namespace ia = input_action;
  ManVisualState& state = ManState();
  const auto pair = [&input](int32_t positive, int32_t negative) {
    return input.Value(positive) - input.Value(negative);
  };
  std::array<float, 4>& analog = state.headOffsets;
  analog[ManVisualState::kHeadSideways] = pair(ia::kLookShiftRightCont, ia::kLookShiftLeftCont);
  analog[ManVisualState::kHeadVertical] = pair(ia::kLookShiftUpCont, ia::kLookShiftDownCont);
  analog[ManVisualState::kHeadForward] = pair(ia::kLookShiftForwardCont, ia::kLookShiftBackCont);
  analog[ManVisualState::kHeadRoll] = pair(ia::kLookRollRightCont, ia::kLookRollLeftCont);
  for (float& value : analog) value = std::clamp(value, -1.0f, 1.0f);

  std::array<float, 4> rates = {pair(ia::kLookShiftRight, ia::kLookShiftLeft), pair(ia::kLookShiftUp, ia::kLookShiftDown),
                                pair(ia::kLookShiftForward, ia::kLookShiftBack), pair(ia::kLookRollRight, ia::kLookRollLeft)};
  std::array<float, 4>& digital = state.headOffsetsDigital;
  if (input.Value(ia::kFreeHeadMove) > 0.5f) {
    rates[ManVisualState::kHeadSideways] += pair(ia::kLookRight, ia::kLookLeft);
    rates[ManVisualState::kHeadForward] += pair(ia::kLookUp, ia::kLookDown);
    if (AIUnit() != nullptr) {
      // The aim axes move the head directly.
      digital[ManVisualState::kHeadSideways] += input.Axis(ia::kAimRight);
      digital[ManVisualState::kHeadForward] += input.Axis(ia::kAimUp);
    }
  }
  // Clamping here bounds the key rates and the unscaled aim axes together. The stored vertical and
  // forward offsets stop at 0, so their keys can take back an earlier shift but not pass the rest
  // position, while the continuous set reaches -1 on every axis.
  for (size_t i = 0; i < digital.size(); ++i) {
    const float lowest = i == ManVisualState::kHeadVertical || i == ManVisualState::kHeadForward ? 0.0f : -1.0f;
    digital[i] = std::clamp(digital[i] + rates[i] * deltaT * kHeadOffsetRate, lowest, 1.0f);
  }
  if (input.Active(ia::kLookShiftCenter)) digital.fill(0.0f);
}

void Man::AddHeadRotation(float yaw, float pitch) {
  headYRotWanted += yaw;
  headXRotWanted += pitch;
}

// A range test, so it relies on the order of UpDegree: each value from BinocLying to HandGunLying
// counts as lying.
bool Man::IsLyingUpDegree() const {
  const int32_t upDegree = CurrentUpDegree();
  return upDegree >= static_cast<int32_t>(UpDegree::BinocLying) && upDegree <= static_cast<int32_t>(UpDegree::HandGunLying);
}

// Each side has two flags: latched keeps the lean without a key, and held marks a press already
// used up, whose key is ignored until it falls below 0.5. A lying character returns before
// anything is touched, so the latches and the last wanted lean stay as they were.
void Man::ProcessLeanInput(const ManInput& input) {
  namespace ia = input_action;
  if (IsLyingUpDegree()) return;
  float left = input.Value(ia::kLeanLeft);
  float right = input.Value(ia::kLeanRight);
  if (left > 0.0f && right > 0.0f) left = right = 0.0f;
  const auto shoulderLogic = [this] {
    const IPersonPlayers* const players = CurrentPersonPlayers();
    return (players != nullptr && players->HasServer()) || IsRealPlayer();
  };
  if (CameraKindInEffect() == 2 && shoulderLogic()) {
    const bool before = cameraLeftShoulder;
    if (input.Active(ia::kPersonCamSwitchSide)) {
      cameraLeftShoulder = !cameraLeftShoulder;
    } else if (right > 0.5f && cameraLeftShoulder) {
      cameraLeftShoulder = false;
    } else if (left > 0.5f && !cameraLeftShoulder) {
      cameraLeftShoulder = true;
    }
    const Time now = GlobalGameTime;
    if (cameraLeftShoulder != before) {
      cameraSideLockUntil = now;
      cameraSideLockUntil += kCameraSideLockSeconds;
    }
    // While the lock runs, a key that chose the shoulder does not lean as well, and the wanted
    // lean keeps its old value. A lock ending exactly now still holds.
    if (!(cameraSideLockUntil < now)) return;
  }
  left = std::clamp(left, 0.0f, 1.0f);
  right = std::clamp(right, 0.0f, 1.0f);
  const bool sights = opticsOn;
  const bool leftPress = input.Active(ia::kLeanLeftToggle) || (sights && input.Active(ia::kLeanIronsightLeft));
  const bool rightPress = input.Active(ia::kLeanRightToggle) || (sights && input.Active(ia::kLeanIronsightRight));
  if (leftPress) {
    leanLeftHeld = true;
    leanLeftLatched = !leanLeftLatched;
    leanRightLatched = false;
  } else if (leanLeftHeld && left < 0.5f) {
    leanLeftHeld = false;
  }
  if (rightPress) {
    leanRightHeld = true;
    leanRightLatched = !leanRightLatched;
    leanLeftLatched = false;
  } else if (leanRightHeld && right < 0.5f) {
    leanRightHeld = false;
  }
  // A key pressed on a latched side ends the latch. With left latched and the left key going to 1,
  // this frame drops the latch, marks the key held and still leans -1 by the key. From the next
  // frame the key is zeroed and the lean is 0 until it is released and pressed again.
  if (std::fabs(right - left) > 0.5f) {
    if (leanLeftHeld) {
      left = 0.0f;
    } else if (leanLeftLatched) {
      leanLeftLatched = false;
      leanLeftHeld = true;
    }
    if (leanRightHeld) {
      right = 0.0f;
    } else if (leanRightLatched) {
      leanRightLatched = false;
      leanRightHeld = true;
    }
  }
  const float leftLean = leanLeftLatched ? 1.0f : left;
  const float rightLean = leanRightLatched ? 1.0f : right;
  leanZRotWanted = rightLean - leftLean;
}

bool Man::UpdateOpticsToggle() {
  const bool before = opticsOn;
  if (inputTempOptics) {
    opticsOn = true;
  } else if (inputOptics) {
    opticsOn = !opticsOn;
  }
  // Entering the optics has to raise the weapon, because UpdateOpticsAndRaise switches them off
  // when the weapon is neither raised nor on the raise timer.
  if (!before && opticsOn) {
    weaponRaised = true;
    opticsEntered = true;
  } else if (before && !opticsOn) {
    opticsLeft = true;
  }
  return opticsOn;
}

bool Man::UpdateOpticsAndRaise(float deltaT) {
  // The optics camera of the person view belongs to the world's camera,
  // which a server has none of.
  opticsEntered = false;
  opticsLeft = false;
  weaponRaiseTime = std::max(weaponRaiseTime - deltaT, 0.0f);
  if (inputToggleRaise) {
    // While the timer still runs, the toggle only ends it; weaponRaised flips on a press made with
    // no time left.
    if (weaponRaiseTime > 0.0f) {
      weaponRaiseTime = 0.0f;
    } else {
      weaponRaised = !weaponRaised;
    }
  }
  if (inputTempRaise) weaponRaised = true;
  if (inputTempRaiseEdge) {
    weaponRaiseTime = 0.0f;
    weaponRaised = false;
  }
  if (!weaponRaised && weaponRaiseTime == 0.0f) {
    if (opticsOn) {
      opticsOn = false;
      opticsLeft = true;
    }
    return false;
  }
  return true;
}

Vector3 Man::LimitLyingAimDirection(const Vector3& direction) const {
  if (!IsLyingUpDegree()) return direction;
  // The cosine of 110 degrees from the ground normal: aims steeper than 20 degrees into the ground
  // plane are changed.
  constexpr float kMinCosine = -0.34202015f;
  const Vector3 normal(-groundGradientX, 1.0f, -groundGradientZ);
  const float normalSize = normal.Size();
  const float directionSize = direction.Size();
  if (!(normalSize > 0.0f && directionSize > 0.0f)) return direction;
  const float cosine = normal.Dot(direction) / (normalSize * directionSize);
  if (cosine > kMinCosine) return direction;
  Vector3 limited = direction;
  // Solves the dot product for y, which needs no division because normal.y is 1. Only y changes
  // and the length is not restored: on flat ground (0.6, -0.8, 0) becomes (0.6, -0.342, 0).
  limited.y = kMinCosine * normalSize * directionSize - normal.x * direction.x - normal.z * direction.z;
  return limited;
}
