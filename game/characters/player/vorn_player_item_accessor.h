#pragma once
// The player character's view of the item in its hands: it notices a
// hands change, carries it out on the inventory side at the next full
// step, and answers the commands' stance and movement questions from the
// behaviour profile of the character's type for that item.

#include <cstdint>

#include "game/characters/human/human_item_accessor.h"

class EntityAI;
class HumanTemp;

class VornPlayerItemAccessor final : public HumanItemAccessor {
 public:
  // Reset to the item in the owner's hands.
  explicit VornPlayerItemAccessor(HumanTemp& owner);

  // A change is marked by the hands operations, and also seen when either
  // hands link differs from the last update: no change is missed.
  bool HasHandsChanged() const override;
  void MarkHandsChanged() { handsChanged_ = true; }
  bool UpdateHands() override;
  const HumanItemBehaviourEntry* GetProfile() const override { return profile_; }
  bool IsStanceBit3() const override { return IsStanceAllowed(3); }
  bool IsStanceAllowed(int32_t stance) const override;
  void ClampMovement(int32_t stance, float& level) const override;
  const char* GetProfileClassName() const override;
  // The profile of the item in the hands (for empty hands the type's
  // default one).
  void Reset();
  // The profile's per-item camera value; -1 without a profile.
  int32_t PerItemCameraUserData() const;

 private:
  HumanTemp* owner_;
  const HumanItemBehaviourEntry* profile_ = nullptr;
  const EntityAI* seenInHands_ = nullptr;
  const EntityAI* seenTaken_ = nullptr;
  bool handsChanged_ = false;
};
