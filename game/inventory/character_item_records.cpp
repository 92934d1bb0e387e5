/*
 * Links a character's stored record to the entities' own saving and loading, and decides which
 * configuration classes a record may name. Blocks and items pass straight to the entity, items
 * with the form chosen at construction, so a record has to be read in the form it was written in.
 * Class hashes are resolved through an index built from the configuration on the first lookup and
 * kept as long as the object.
 */
#include "game/inventory/character_item_records.h"

#include <cstring>
#include <string>

#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/inventory_item_type.h"

namespace character_item_records {

// The class must stand in the root itself; one the root merely inherits does not count.
bool InRoot(const ParamClass& config, const char* root, const char* className) {
  const ParamEntryPtr entry = config.FindEntry(root);
  return entry && entry->IsClass() && entry->FindEntryNoInheritance(className).IsValid();
}

}  // namespace character_item_records

void InventoryCharacterItemRecords::WriteStoredBlock(const EntityAI& entity, ValuePackWriter& out) const {
  entity.CallOnStoreSave(out);
}

bool InventoryCharacterItemRecords::ReadStoredBlock(EntityAI& entity, ValuePackReader& in) {
  return entity.CallOnStoreLoad(in);
}

void InventoryCharacterItemRecords::ForEachAttachment(
    const EntityAI& entity, const std::function<void(const EntityAI& item, const char* slot)>& visit) const {
  const InventorySlotTable& slots = CurrentInventorySlots();
  for (const EntityAttachment& attachment : entity.Attachments()) {
    // Attachments without an item are skipped, and the visitor gets the slot's name instead of its
    // number.
    if (attachment.item != nullptr) visit(*attachment.item, slots.SlotName(attachment.slot));
  }
}

void InventoryCharacterItemRecords::WriteItem(const EntityAI& item, const Person& character, const char* slot,
                                              ValuePackWriter& out) const {
  item.SaveCharacterItem(out, nameForm_, &character, slot, -1, -1);
}

bool InventoryCharacterItemRecords::ReadItem(EntityAI& parent, Person& character, ValuePackReader& in,
                                             QuickBarPairs& quickBar) {
  // The bounds are checked before loading, because loading makes items as it goes; a refusal here
  // leaves the parent as it was.
  if (!CharacterItemRecordWithinBounds(in)) return false;
  return parent.LoadCharacterItems(in, &character, quickBar, nameForm_);
}

bool InventoryCharacterItemRecords::IsStorableItemClass(const char* className) const {
  if (className == nullptr || className[0] == '\0') return false;
  const ParamClass& config = GVehicleTypeBank().Config();
  using character_item_records::InRoot;
  // Weapons and magazines are items whatever their simulation.
  if (InRoot(config, "CfgWeapons", className) || InRoot(config, "CfgMagazines", className)) return true;
  // Keeps the bank from being asked for a type under a name the configuration does not have.
  if (!InRoot(config, "CfgVehicles", className)) return false;
  // Once per class a load meets: the type stays in the bank for the item.
  const Ref<EntityType> type(GVehicleTypeBank().New(className));
  // The cast of a null type is null as well, so a class that yields no type is refused like one
  // that is not an inventory item.
  return dynamic_cast<const InventoryItemType*>(type.Get()) != nullptr;
}

void InventoryCharacterItemRecords::IndexClasses() const {
  // Set even if no root is found, so the index is built once; classes added to the configuration
  // afterwards are not picked up.
  indexed_ = true;
  const ParamClass& config = GVehicleTypeBank().Config();
  // The order of the roots settles collisions: if a vehicle class and a weapon class share a hash,
  // it resolves to the vehicle class.
  for (const char* root : {"CfgVehicles", "CfgWeapons", "CfgMagazines"}) {
    const ParamEntryPtr entry = config.FindEntry(root);
    if (!entry || !entry->IsClass()) continue;
    for (int i = 0; i < entry->GetEntryCount(); ++i) {
      const ParamEntryPtr member = entry->GetEntryByIndex(i);
      if (!member || !member->IsClass()) continue;
      // The first class of a hash keeps it.
      classesByHash_.emplace(StoredClassHash(member->GetName().CStr()), member->GetName().CStr());
    }
  }
}

// For an unknown hash the caller's className is left unchanged.
bool InventoryCharacterItemRecords::ClassNameOfHash(int32_t hash, std::string& className) const {
  if (!indexed_) IndexClasses();
  const auto found = classesByHash_.find(hash);
  if (found == classesByHash_.end()) return false;
  className = found->second;
  return true;
}

void InstallInventoryCharacterItemRecords() {
  // Static because both installs are handed its address, which has to outlive this call. Built
  // with the default argument, it uses the hash form.
  static InventoryCharacterItemRecords records;
  InstallCharacterItemRecords(&records);
  InstallEntityStoreHooks(&records);
}
