#pragma once
// The character steps a soldier answers itself: its fire request is its
// own fire attempt, a move switched at once refreshes its adjustments, and
// the door it closes behind itself is its vehicle's. The other steps stay
// the stand-in's until their layers arrive.

#include "game/characters/actions/man_action_steps.h"

class SoldierActionSteps final : public ManActionSteps {
 public:
  // A soldier (every player and AI character is one) tries the shot; any
  // other character has no fire attempt of its own.
  void FireRequest(Man& man, const WeaponModePtr& mode) override;
  // The aim, lean, shake and hunch adjustments of its new move.
  void RecomputeAdjustments(Man& man) override;
  // The door of the vehicle it sits in is asked to close.
  void CloseVehicleDoor(Man& man, int32_t door) override;
};
