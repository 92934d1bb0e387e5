/*
 * Turns one frame of a player's input into the movement, stance, aim, lean and weapon state that
 * the getters hand out. Most of it is rebuilt each frame, while the heading, stance request,
 * shoulder side and raise toggle carry over. The heading stays in [0, 2π), whether a step turns it
 * or FaceHeading places it.
 */
#include "game/characters/player/vorn_player_input_controller.h"

#include <cmath>
#include <numbers>

#include "game/characters/input_actions.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "game/characters/soldier/soldier_input.h"
#include "network/manager/network_input.h"
#include "src/system/log_print.h"

namespace vorn_player_input_impl {
namespace {

constexpr uint32_t kStanceLogChannel = 512;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace
}  // namespace vorn_player_input_impl

void VornPlayerInputController::FaceHeading(float heading) {
  // A NaN stored here would stay, as each step turns the heading from its last value.
  if (!std::isfinite(heading)) return;
  heading = std::fmod(heading, vorn_player_input_impl::kTwoPi);
  if (heading < 0.0f) heading += vorn_player_input_impl::kTwoPi;
  heading_ = heading >= vorn_player_input_impl::kTwoPi ? 0.0f : heading;
}

float VornPlayerInputController::Update(HumanTemp& character, float dt) {
  if (!character.HasPlayerId()) return heading_;
  const int32_t player = character.RemotePlayer();
  return Update(CurrentSoldierWorld().PlayerInput(player), player, dt);
}

float VornPlayerInputController::Update(InputInterface& source, int32_t player, float dt) {
  namespace ia = input_action;
  const SoldierInput input(source, player);
  const auto active = [&source](int32_t action) { return source.Digital(action) != 0; };

  // Opposite inputs cancel out: full forward with full back gives 0.
  direction_ = Vector3(input.Value(ia::kTurnRight) - input.Value(ia::kTurnLeft), 0.0f,
                       input.Value(ia::kMoveForward) - input.Value(ia::kMoveBack));
  const float length = direction_.Normalize();
  if (length <= 0.1f) {
    speed_ = 0.0f;
  } else {
    const float base = active(ia::kWalkRunToggle) ? 1.0f : input.Value(ia::kTurbo);
    // The temporary input lowers the speed by a level: 0 - 1 = -1 gives speed 1, 1 - 1 = 0 gives
    // 2, and 1 - 0 = 1 gives 3.
    const float gait = base - input.Value(ia::kWalkRunTemp);
    speed_ = gait < -0.5f ? 1.0f : (gait > 0.5f ? 3.0f : 2.0f);
  }

  // With several held, stand wins over crouch and crouch over prone. With none held, an earlier
  // request stays until ClearStanceRequest.
  if (active(ia::kStand)) {
    stanceRequest_ = kErect;
  } else if (active(ia::kCrouch)) {
    stanceRequest_ = kCrouched;
  } else if (active(ia::kProne)) {
    stanceRequest_ = kProne;
  }
  if (stanceRequest_ != kNoStance) {
    zrn::LogPrint(zrn::kLogInformation, vorn_player_input_impl::kStanceLogChannel, "Stance change --");
  }

  aimChange_.yaw = input.Axis(ia::kAimRight) * dt;
  aimChange_.pitch = input.Axis(ia::kAimUp) * dt;
  freeLook_ = input.Value(ia::kLookAround) > 0.5f;

  // The lean lasts only while held, but the shoulder side stays after release. With both held,
  // right wins, being tested last.
  lean_ = kNoLean;
  if (active(ia::kLeanLeft)) {
    rightShoulder_ = false;
    lean_ = kLeanLeft;
  }
  if (active(ia::kLeanRight)) {
    rightShoulder_ = true;
    lean_ = kLeanRight;
  }

  if (input.Value(ia::kToggleRaiseWeapon) > 0.0f) raiseToggle_ = !raiseToggle_;
  // The temporary raise leaves the toggle alone, so letting go returns to the toggled state.
  weaponRaised_ = raiseToggle_ || input.Value(ia::kTempRaiseWeapon) > 0.001f;
  defaultAction_ = input.Value(ia::kDefaultAction) > 0.001f;

  // Free look still reports the aim change but does not turn the body. Otherwise heading 0.1 with
  // yaw change 0.3 gives -0.2, which wraps to about 6.083.
  const float turned = freeLook_ ? heading_ : heading_ - aimChange_.yaw;
  float heading = std::fmod(turned, vorn_player_input_impl::kTwoPi);
  if (heading < 0.0f) heading += vorn_player_input_impl::kTwoPi;
  // A tiny negative turn rounds up to a whole one, which is 0.
  if (heading >= vorn_player_input_impl::kTwoPi) heading = 0.0f;
  heading_ = heading;
  return heading_;
}
