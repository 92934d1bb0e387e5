#pragma once
// A player's input as the soldier's control reads it: the input object's
// answers for an input action number, made safe. The values come from the
// player's client, so they are outside input: a non-finite value reads as 0
// (counted, one report line per player and kind), an action's value is
// held to [0, 8] and an axis to [-128, 128], the range of its 16-bit form in
// 1/256 steps. Nothing is held to [-1, 1]: several keys of one action add
// up, and the aim axes are scaled.
//
// The queries of the input object: the analog value (`Analog`), the press
// of this step (`Keyed` variant 0), the second edge, the release of a held
// action (`Keyed` variant 1), and the axis of a pair of opposite actions,
// kept under the positive action (`QuantizedAnalog`).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/characters/man/man.h"
#include "network/manager/network_input.h"


class SoldierInput final : public ManInput {
 public:
  static constexpr float kMaxActionValue = 8.0f;
  static constexpr float kMaxAxisValue = 128.0f;
  static constexpr uint8_t kPressedVariant = 0;
  static constexpr uint8_t kReleasedVariant = 1;

  // A server's copy of a player's input is read directly: the pilot asks
  // it some seventy times a step.
  SoldierInput(InputInterface& source, int32_t player)
      : source_(&source), remote_(dynamic_cast<NetworkInputRemote*>(&source)), player_(player) {}
  SoldierInput(NetworkInputRemote& source, int32_t player) : source_(&source), remote_(&source), player_(player) {}

  // The action's analog value.
  [[gnu::always_inline]] float Value(int32_t action) const override {
    const float value = remote_ != nullptr ? remote_->Analog(action) : source_->Analog(action);
    return Checked(value, ValueKind::Action, kMaxActionValue);
  }
  // Pressed in this step.
  [[gnu::always_inline]] bool Active(int32_t action) const override { return KeyedOf(action, kPressedVariant) != 0; }
  // Released in this step (the second edge).
  [[gnu::always_inline]] bool Changed(int32_t action) const override { return KeyedOf(action, kReleasedVariant) != 0; }
  // The axis of the pair whose positive action this is.
  [[gnu::always_inline]] float Axis(int32_t positiveAction) const override {
    const float value =
        remote_ != nullptr ? remote_->QuantizedAnalog(positiveAction) : source_->QuantizedAnalog(positiveAction);
    return Checked(value, ValueKind::Axis, kMaxAxisValue);
  }
  int32_t Player() const { return player_; }

  // How many non-finite values were read as 0, by every reader.
  static int64_t NonFiniteValues();

 private:
  enum class ValueKind : int32_t { Action = 0, Axis = 1 };
  // Read for every action of every player's step: a value in range stays
  // inline (a non-finite one fails both tests), the rare other value is
  // clamped or counted out of line.
  [[gnu::always_inline]] float Checked(float value, ValueKind kind, float limit) const {
    const float lowest = kind == ValueKind::Axis ? -limit : 0.0f;
    if (value >= lowest && value <= limit) [[likely]] return value;
    return OutOfRange(value, kind, lowest, limit);
  }
  [[gnu::always_inline]] uint8_t KeyedOf(int32_t action, uint8_t variant) const {
    return remote_ != nullptr ? remote_->Keyed(action, variant) : source_->Keyed(action, variant);
  }
  float OutOfRange(float value, ValueKind kind, float lowest, float limit) const;
  float NonFinite(ValueKind kind) const;

  InputInterface* source_;
  NetworkInputRemote* remote_;
  int32_t player_;
};
