#pragma once
// Where a received change of a character's hands waits for its animated
// change: an item leaving or entering the hands becomes the character's
// hands target and the change plays ("Disarm" first). Magazines go on to
// the weapons' deferral.

#include "game/weapons/weapon_items.h"

class CharacterSyncDeferrals final : public GameWeaponSyncDeferrals {
 public:
  bool DeferHandsChange(EntityAI& item, const InventoryLocation& current,
                        const InventoryLocation& destination) override;
  void ReassertHandsTarget(EntityAI& item, const InventoryLocation& destination) override;
};

// Installs the characters' deferrals (with the weapons') for the program's
// life; after the weapons' own.
void InstallCharacterSyncDeferrals();
