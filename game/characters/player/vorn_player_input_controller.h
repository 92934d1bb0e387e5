#pragma once
// The input of the player who steers a player character, as the character
// reads it each frame.

#include "game/characters/human/human_temp.h"

class VornPlayerInputController : public HumanInputHeading {
 public:
  float AccumulatedHeading() const override { return heading_; }

 protected:
  float heading_ = 0.0f;
};
