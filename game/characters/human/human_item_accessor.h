#pragma once
// What the commands of a human character ask of the item in its hands:
// whether a stance is allowed with it, how fast the character may move in
// each stance, and which behaviour profile of the character's type
// applies. The player character's accessor answers; a character without
// one has no limits.

#include <cstdint>

#include "game/characters/human/human_item_behaviour.h"

class HumanItemAccessor {
 public:
  virtual ~HumanItemAccessor() = default;

  virtual bool HasHandsChanged() const = 0;
  // Carries out a pending hands change; true when the profile was
  // refreshed.
  virtual bool UpdateHands() = 0;
  // Null before the first reset.
  virtual const HumanItemBehaviourEntry* GetProfile() const = 0;
  virtual bool IsStanceBit3() const = 0;
  // Bit n of the profile's stance mask.
  virtual bool IsStanceAllowed(int32_t stance) const = 0;
  // The movement level (0 to 3, fractions between) lowered to the
  // fastest the profile allows in the stance.
  virtual void ClampMovement(int32_t stance, float& level) const = 0;
  // The configuration class whose profile applies to the item in the
  // hands; null for empty hands or when no class of its chain has one.
  virtual const char* GetProfileClassName() const = 0;
};
