// What a weapon offers and does with its attachments: emptying the chamber
// by hand, the slot test for magazines, the wanted magazine leaving its
// slot, and what optics, suppressors and other attachments change.

#include "entities/entity.h"
#include "entities/entity_user_actions.h"
#include "entities/weapons_state.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/item_optics.h"
#include "game/inventory/item_suppressor.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/weapons/weapon.h"

namespace weapon_actions {
namespace {

// Null for an empty slot and for an attachment that is no inventory item, so the sums below skip
// both. The kind test has to come before the static_cast, which checks nothing itself.
const InventoryItemType* AttachmentItemType(const EntityAI* item) {
  if (item == nullptr || !item->IsKindOf(NetworkObjectKind::InventoryItem)) return nullptr;
  return static_cast<const InventoryItem*>(item)->ItemType();
}

}  // namespace
}  // namespace weapon_actions

// Walks from the weapon up through its parents and stops at the first person, so a weapon in a bag
// on a character finds that character. The walk looks at the weapon and at most kMaxHierarchyDepth
// parents, so it ends even if the parents form a loop.
EntityAI* Weapon::NearestPerson() {
  Entity* entity = this;
  for (int depth = 0; entity != nullptr && depth <= kMaxHierarchyDepth; ++depth) {
    if (entity->IsKindOf(NetworkObjectKind::Person)) return static_cast<EntityAI*>(entity);
    entity = entity->HierParent();
  }
  return nullptr;
}

void Weapon::GetActions(const ActionCollector& collect, EntityAI* person) {
  // Without a person nothing is offered, even when the weapon has no person above it: both sides
  // would be null and compare equal.
  if (person != nullptr && person == NearestPerson()) {
    UIAction entry;
    entry.action = Ref<Action>(new ActionBasic(action_type::kEmptyMagazine, this));
    entry.hideOnUse = true;
    collect(std::move(entry));
  }
  // The item's own actions are collected for everybody, not just for the nearest person.
  InventoryItem::GetActions(collect, person);
}

bool Weapon::GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) {
  // True with `texts` left as it came: the action is known here, and the item is not asked about
  // it.
  if (action.Type() == action_type::kEmptyMagazine) return true;
  return InventoryItem::GetActionTexts(texts, action, person);
}

void Weapon::PerformAction(const Action& action, EntityAI* person) {
  if (action.Type() != action_type::kEmptyMagazine) {
    InventoryItem::PerformAction(action, person);
    return;
  }
  Muzzle* const muzzle = GetMuzzle(currentMuzzle);
  // With no pile type to fill from this chamber there is nothing to move the rounds into, so the
  // action ends before anything changes.
  if (muzzle == nullptr || muzzle->type == nullptr || muzzle->type->camberableFrom.empty()) return;
  // The test of GetActions again, because the weapon may have changed hands between the offer and
  // the use.
  if (person == nullptr || person != NearestPerson()) return;
  // `muzzle` points into this weapon, so the reference keeps both alive until the last line,
  // whatever the calls below release.
  const Ref<Weapon> kept(this);
  // Each pass makes one pile; a drum of mixed rounds takes several.
  while (muzzle->chamber.Count() > 0 && FillMagazineFromChamber(*this, *person, *muzzle, -1)) {
  }
  // Runs once after the loop, when the chamber has its final content, and also when nothing was
  // moved.
  CurrentWeaponItems().RefreshWeaponMode(*person, *this, currentMuzzle, muzzle->currentMode);
  // The chamber reaches the clients with the weapon's update.
  MarkNetworkDirty(NMCUpdateGeneric);
}

// Lock and damage are tested first and hold for every kind of item. For a magazine the decision is
// then CanAttachMagazine's, and `withConditions` plays no part in it.
bool Weapon::CanAttachInSlot(EntityAI* item, int32_t slot, bool withConditions) {
  if (item == nullptr || IsInventoryLocked() || IsDestroyed()) return false;
  if (item->IsKindOf(NetworkObjectKind::Magazine)) {
    // The hierarchy test still holds: a loop of parents would never end.
    return !IsSelfOrAncestor(*item) && CanAttachMagazine(item, slot);
  }
  return InventoryItem::CanAttachInSlot(item, slot, withConditions);
}

void Weapon::OnAttachmentRemoved(EntityAI& item) {
  // The location may still name the slot being left or already name another place. If it names a
  // slot here, just the muzzle of that slot forgets the magazine; otherwise every muzzle that
  // wanted it does.
  const InventoryLocation& from = item.CurrentLocation();
  const bool fromHere = from.type == InventoryPlace::kAttachment && from.parent.Get() == this;
  for (int32_t i = 0; i < MuzzleCount(); ++i) {
    Muzzle& muzzle = muzzles_[static_cast<size_t>(i)];
    if (muzzle.magazineWanted.Get() != &item) continue;
    // With two muzzles wanting the same item and the item leaving the second one's slot, the first
    // keeps its wanted reference.
    if (fromHere && from.slot != MagazineSlotOf(i)) continue;
    muzzle.magazineWanted = Ref<EntityAI>();
  }
  InventoryItem::OnAttachmentRemoved(item);
}

ItemOptics* Weapon::GetAttachedOptics() const {
  for (const EntityAttachment& attachment : Attachments()) {
    // The first optics in attachment order win; further ones are not looked at.
    if (ItemOptics* const optics = CastToItemOptics(attachment.item.Get())) return optics;
  }
  return nullptr;
}

const OpticsModeRecord* Weapon::GetAttachedOpticsInfo() const {
  const ItemOptics* const optics = GetAttachedOptics();
  // Null optics and an item type of another class both end as a null result, so callers need one
  // test.
  const auto* const type = optics != nullptr ? dynamic_cast<const ItemOpticsType*>(optics->ItemType()) : nullptr;
  return type != nullptr ? &type->OpticsInfo() : nullptr;
}

Vector3 Weapon::GetRecoilModifier(EntityAI* person) {
  // The weapon itself is the first factor. A weapon of (1, 0.8, 1) with one attachment of (0.9,
  // 0.5, 1) gives (0.9, 0.4, 1); an attachment without effect has to answer 1, not 0.
  Vector3 modifier = EvaluateRecoilModifier(this, this, person);
  for (const EntityAttachment& attachment : Attachments()) {
    if (attachment.item == nullptr) continue;
    const Vector3 own = EvaluateRecoilModifier(this, attachment.item.Get(), person);
    modifier = Vector3(modifier.x * own.x, modifier.y * own.y, modifier.z * own.z);
  }
  return modifier;
}

int32_t Weapon::GetSuppressorSoundVariant() const {
  for (const EntityAttachment& attachment : Attachments()) {
    const ItemSuppressor* const suppressor = CastToItemSuppressor(attachment.item.Get());
    // A ruined suppressor is passed over, and a working one later in the list still counts.
    if (suppressor == nullptr || suppressor->IsDestroyed()) continue;
    const auto* const type = dynamic_cast<const ItemSuppressorType*>(suppressor->ItemType());
    // The first working suppressor decides: if its type is of another class the answer is 0 and
    // the search does not go on.
    return type != nullptr ? type->SoundIndex() : 0;
  }
  return 0;
}

ItemSuppressor* Weapon::GetSuppressor() const {
  for (const EntityAttachment& attachment : Attachments()) {
    // No test for damage here, unlike GetSuppressorSoundVariant, so callers who need a working
    // suppressor must ask IsDestroyed themselves.
    if (ItemSuppressor* const suppressor = CastToItemSuppressor(attachment.item.Get())) return suppressor;
  }
  return nullptr;
}

float Weapon::GetAttachmentsDexterityModifier(EntityAI* person) {
  float sum = 0.0f;
  for (const EntityAttachment& attachment : Attachments()) {
    const InventoryItemType* const type = weapon_actions::AttachmentItemType(attachment.item.Get());
    // The modifiers add up, so 0.2 and -0.05 give 0.15 and no attachments give 0. The type is
    // tested first so that the condition is not evaluated for an empty slot.
    if (type != nullptr && EvaluateDexterityCondition(this, attachment.item.Get(), person)) {
      sum += type->DexterityModifier();
    }
  }
  return sum;
}

float Weapon::GetAttachmentsDispersionModifier(EntityAI* person) {
  float sum = 0.0f;
  for (const EntityAttachment& attachment : Attachments()) {
    const InventoryItemType* const type = weapon_actions::AttachmentItemType(attachment.item.Get());
    if (type != nullptr && EvaluateDispersionCondition(this, attachment.item.Get(), person)) {
      sum += type->DispersionModifier();
    }
  }
  return sum;
}

float Weapon::GetAttachmentsNoiseShootModifier() const {
  float sum = 0.0f;
  for (const EntityAttachment& attachment : Attachments()) {
    if (const InventoryItemType* const type = weapon_actions::AttachmentItemType(attachment.item.Get())) {
      sum += type->NoiseShootModifier();
    }
  }
  return sum;
}
