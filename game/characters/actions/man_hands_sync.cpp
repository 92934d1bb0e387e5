#include "game/characters/actions/man_hands_sync.h"

#include "entities/inventory_location.h"
#include "game/characters/man/man.h"
#include "game/inventory/inventory_moves.h"

namespace man_hands_sync {
namespace {

Man* HandsOwner(const InventoryLocation& location) {
  if (location.type != InventoryPlace::kHands) return nullptr;
  return dynamic_cast<Man*>(location.parent.Get());
}

}  // namespace
}  // namespace man_hands_sync

bool CharacterSyncDeferrals::DeferHandsChange(EntityAI& item, const InventoryLocation& current,
                                              const InventoryLocation& destination) {
  const bool leaves = current.type == InventoryPlace::kHands && destination.type != InventoryPlace::kHands;
  const bool enters = destination.type == InventoryPlace::kHands && current.type != InventoryPlace::kHands;
  if (leaves) {
    Man* const man = man_hands_sync::HandsOwner(current);
    if (man == nullptr) return false;
    if (man->GetEntityInHands() == nullptr && man->GetEntityTakenToHands() != &item) return false;
    man->SetEntityTakenToHands(nullptr);
    item.SetInventoryLocationCopy(destination);
    man->UpdateHandsChange();
    return true;
  }
  if (enters) {
    Man* const man = man_hands_sync::HandsOwner(destination);
    if (man == nullptr) return false;
    EntityAI* const coming = destination.item.Get();
    if (man->GetEntityInHands() == coming && man->GetEntityTakenToHands() != nullptr) return false;
    man->SetEntityTakenToHands(coming);
    item.SetInventoryLocationCopy(destination);
    man->UpdateHandsChange();
    return true;
  }
  return false;
}

void CharacterSyncDeferrals::ReassertHandsTarget(EntityAI& item, const InventoryLocation& destination) {
  if (Man* const man = man_hands_sync::HandsOwner(destination)) man->SetEntityTakenToHands(&item);
}

void InstallCharacterSyncDeferrals() {
  static CharacterSyncDeferrals deferrals;
  InstallInventorySyncDeferrals(&deferrals);
}
