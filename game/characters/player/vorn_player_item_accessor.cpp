/*
 * Tracks the owner's two hands links, the item held and the one on its way, and completes a change
 * between them on the inventory side. The behaviour profile is cached by Reset, so stance and
 * movement answers describe the new item only once UpdateHands or Reset has run.
 */
#include "game/characters/player/vorn_player_item_accessor.h"

#include <cmath>

#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/inventory_location.h"
#include "game/characters/human/human_temp.h"
#include "game/inventory/inventory_location_operations.h"

VornPlayerItemAccessor::VornPlayerItemAccessor(HumanTemp& owner) : owner_(&owner) { Reset(); }

// The remembered pointers are only compared, never followed, so they may outlast their items.
bool VornPlayerItemAccessor::HasHandsChanged() const {
  return handsChanged_ || owner_->GetEntityInHands() != seenInHands_ || owner_->GetEntityTakenToHands() != seenTaken_;
}

bool VornPlayerItemAccessor::UpdateHands() {
  if (!HasHandsChanged()) return false;
  handsChanged_ = false;
  EntityAI* const held = owner_->GetEntityInHands();
  EntityAI* const coming = owner_->GetEntityTakenToHands();
  // Remembered before the early return below, so that an unfinished move is not taken for a new
  // change at each step.
  seenInHands_ = held;
  seenTaken_ = coming;
  // The item on its way is the one held: the move is still under way.
  if (held != nullptr && coming == held) return false;
  if (held == nullptr && coming == nullptr) {
    Reset();
    return true;
  }
  // Both links are kept alive through the change: the inventory moves may
  // release what the links held.
  const Ref<EntityAI> keptHeld(held);
  const Ref<EntityAI> keptComing(coming);
  if (held != nullptr) {
    if (held->NetworkLocation().IsValid() && held->CurrentLocation().IsValid()) owner_->ReleaseHandItem(held);
    owner_->DropHandsLinks();
  }
  if (coming != nullptr) {
    const InventoryLocation current = coming->CurrentLocation();
    // The incoming item leaves its old place before it gets the hands location, or two places
    // would hold it.
    if (current.IsValid()) LocationRemoveEntity(current);
    InventoryLocation hands;
    hands.SetHands(owner_, coming);
    coming->SetCurrentInventoryLocation(hands);
    owner_->SetEntityInHands(coming);
  }
  // Read again because the moves above changed the links; the old values would make this update
  // look like another change.
  seenInHands_ = owner_->GetEntityInHands();
  seenTaken_ = owner_->GetEntityTakenToHands();
  Reset();
  return true;
}

bool VornPlayerItemAccessor::IsStanceAllowed(int32_t stance) const {
  // The range keeps the shift inside 32 bits. A mask of 9 allows stances 0 and 3.
  if (profile_ == nullptr || stance < 0 || stance > 31) return false;
  return (profile_->behaviour.m_iStanceMask & (1 << stance)) != 0;
}

// Lowers the level to the nearest one the stance's mask allows. Level 3 with mask 3 (bits 0 and 1)
// becomes 1; an allowed level keeps its fraction, and an empty mask gives 0. Without a profile the
// level is left alone.
void VornPlayerItemAccessor::ClampMovement(int32_t stance, float& level) const {
  if (profile_ == nullptr || stance < 0 || stance >= kHumanStanceCount) return;
  if (!std::isfinite(level)) {
    level = 0.0f;
    return;
  }
  int32_t n = 3;
  // Fractions round down up to 2, values just above 2 still count as 2, and anything over 2.1
  // counts as 3.
  if (level <= 2.0f) {
    n = std::max(0, static_cast<int32_t>(level));
  } else if (level <= 2.1f) {
    n = 2;
  }
  const uint32_t mask = static_cast<uint32_t>(profile_->behaviour.m_StanceMovements[static_cast<size_t>(stance)]);
  if ((mask & (1u << n)) != 0) return;
  for (int32_t lower = n - 1; lower >= 0; --lower) {
    if ((mask & (1u << lower)) != 0) {
      level = static_cast<float>(lower);
      return;
    }
  }
  level = 0.0f;
}

const char* VornPlayerItemAccessor::GetProfileClassName() const {
  if (profile_ == nullptr || owner_->GetEntityInHands() == nullptr) return nullptr;
  // Compared by address: the default profile belongs to no item class, so it has no name to give.
  if (profile_ == &owner_->HumanKind().Config().Items().Default()) return nullptr;
  return profile_->itemClass.c_str();
}

void VornPlayerItemAccessor::Reset() {
  const HumanType& type = owner_->HumanKind();
  const EntityAI* const held = owner_->GetEntityInHands();
  const EntityType* const itemType = held != nullptr ? held->GetEntityType() : nullptr;
  const ParamEntryPtr& itemClass = itemType != nullptr ? itemType->GetConfigClass() : ParamEntryPtr();
  // Points into the character type's data, which has to outlive this accessor. An item without a
  // type or configuration class gets the default profile.
  profile_ = itemClass ? &type.FindItemBehaviour(*itemClass) : &type.Config().Items().Default();
}

int32_t VornPlayerItemAccessor::PerItemCameraUserData() const {
  return profile_ != nullptr ? profile_->behaviour.m_iPerItemCameraUserData : -1;
}
