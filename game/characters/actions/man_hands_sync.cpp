#include "game/characters/actions/man_hands_sync.h"

#include "entities/inventory_location.h"
#include "game/characters/man/man.h"
#include "game/inventory/inventory_moves.h"
#include "objects/object_network.h"

namespace man_hands_sync {
namespace {

Man* HandsOwner(const InventoryLocation& location) {
  if (location.type != InventoryPlace::kHands) return nullptr;
  return dynamic_cast<Man*>(location.parent.Get());
}

// Only a change that puts something away plays: a living character with a
// "Disarm" move. Any other change applies at once, as it arrived.
bool PlaysDisarm(const Man& man) {
  if (man.IsDead()) return false;
  return man.GetActionEntry(ManAction::Disarm).move != -1;
}

}  // namespace
}  // namespace man_hands_sync

bool CharacterSyncDeferrals::DeferHandsChange(EntityAI& item, const InventoryLocation& current,
                                              const InventoryLocation& destination) {
  // The server's own changes apply at once: nothing there waits.
  if (CurrentObjectNetwork().IsServer()) return false;
  const bool leaves = current.type == InventoryPlace::kHands && destination.type != InventoryPlace::kHands;
  const bool enters = destination.type == InventoryPlace::kHands && current.type != InventoryPlace::kHands;
  if (leaves) {
    Man* const man = man_hands_sync::HandsOwner(current);
    if (man == nullptr || !man_hands_sync::PlaysDisarm(*man)) return false;
    if (man->GetEntityInHands() == nullptr && man->GetEntityTakenToHands() != &item) return false;
    man->SetEntityTakenToHands(nullptr);
    item.SetInventoryLocationCopy(destination);
    man->UpdateHandsChange();
    return true;
  }
  if (enters) {
    Man* const man = man_hands_sync::HandsOwner(destination);
    if (man == nullptr || !man_hands_sync::PlaysDisarm(*man)) return false;
    EntityAI* const coming = destination.item.Get();
    EntityAI* const held = man->GetEntityInHands();
    // Empty hands have nothing to put away; the held item itself is there.
    if (held == nullptr || held == coming) return false;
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
