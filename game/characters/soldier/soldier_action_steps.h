#pragma once
// The character steps a soldier answers itself: its fire request is its
// own fire attempt. The other steps stay the stand-in's until their
// layers arrive.

#include "game/characters/actions/man_action_steps.h"

class SoldierActionSteps final : public ManActionSteps {
 public:
  // A soldier (every player and AI character is one) tries the shot; any
  // other character has no fire attempt of its own.
  void FireRequest(Man& man, const WeaponModePtr& mode) override;
};
