#pragma once
// The headless client's scripted controls: what a test's player holds,
// answered as the game's input system would, and recorded each input step
// through the client's networked input under the queries the server's
// controllers read.

#include <array>
#include <cstdint>

#include "game/characters/input_actions.h"
#include "network/manager/network_input.h"

class HeadlessInput final : public InputInterface {
 public:
  // Stance requests, as the player's controller numbers them.
  static constexpr int32_t kStandRequest = 1;
  static constexpr int32_t kCrouchRequest = 2;
  static constexpr int32_t kProneRequest = 3;

  // The action's value until changed; values outside [0, 1] are the
  // server's to clamp.
  void SetAnalog(int32_t action, float value);
  // Forward (negative: back) and sideways (positive: right) on the move
  // and turn actions the controller builds its direction from.
  void Move(float forward, float side);
  // The aim axis of AimRight, in radians a second; negative turns left.
  void Turn(float rate);
  // Stand, Crouch or Prone active for the next input step only.
  void Stance(int32_t request);
  // The trigger, held until released.
  void DefaultAction(bool held);

  float Analog(int32_t action) override;
  // The step's edges, as a game's keys give them: variant 0 the press
  // (held now, not at the last recorded step), variant 1 the release.
  uint8_t Keyed(int32_t action, uint8_t variant) override;
  uint8_t Digital(int32_t action) override;
  float QuantizedAnalog(int32_t action) override;

  // One input step: every action asked through `local` as the server reads
  // it (its value, its activation test, its press and release edges, the
  // aim axes of the positive actions); then the one-step requests end.
  void RecordStep(InputInterface& local);

 private:
  static bool Known(int32_t action) { return action >= 0 && action < input_action::kCount; }
  int32_t StanceAction() const;

  std::array<float, input_action::kCount> values_{};
  // Whether each action was held at the last recorded step.
  std::array<bool, input_action::kCount> heldBefore_{};
  float turnRate_ = 0.0f;
  int32_t stance_ = 0;
};
