// The server's copy of every player's input, walking forward, installed as
// the soldiers' world for as long as it lives.
#pragma once

#include <cstdint>

#include "game/characters/input_actions.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "network/manager/network_input.h"

namespace walking_player_test {

class WalkingInput final : public InputInterface {
 public:
  float Analog(int32_t action) override { return action == input_action::kMoveForward ? 1.0f : 0.0f; }
  uint8_t Keyed(int32_t, uint8_t) override { return 0; }
  uint8_t Digital(int32_t) override { return 0; }
  float QuantizedAnalog(int32_t) override { return 0.0f; }
};

class WalkingPlayerWorld final : public SoldierWorld {
 public:
  WalkingPlayerWorld() : previous_(InstallSoldierWorld(this)) {}
  ~WalkingPlayerWorld() override { InstallSoldierWorld(previous_); }
  WalkingPlayerWorld(const WalkingPlayerWorld&) = delete;
  WalkingPlayerWorld& operator=(const WalkingPlayerWorld&) = delete;
  InputInterface& PlayerInput(int32_t) const override { return input_; }

 private:
  mutable WalkingInput input_;
  SoldierWorld* previous_;
};

}  // namespace walking_player_test
