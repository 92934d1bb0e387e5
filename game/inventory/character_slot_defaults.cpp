/*
 * Fills the inventory part of an entity type from the well-known body slots, once from its config
 * class and once from fixed defaults. Both long overloads walk the slot positions up to Feet, turn
 * each position into an id of the given slot table and append to a list inside the type's mutable
 * inventory. The short overloads only supply the program-wide table. A slot whose id is negative
 * is left out, so the table has to be filled before either function runs.
 */
#include "game/inventory/character_slot_defaults.h"

#include <string>

#include "config/param_entry.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/inventory_slots.h"

namespace {

// The well-known body slots: the table's first fifteen.
constexpr int32_t kBodySlotCount = static_cast<int32_t>(StandardSlot::Feet) + 1;

// The slot's name as the table holds it; the well-known spelling while the
// table has not declared it.
const char* BodySlotName(const InventorySlots& slots, int32_t position) {
  const char* const declared = slots.SlotName(slots.StandardId(static_cast<StandardSlot>(position)));
  return declared != nullptr && declared[0] != '\0' ? declared : kStandardSlotNames[position];
}

}  // namespace

void LoadEmptySlotTypes(EntityAIType& type, const ParamEntryPtr& entry) {
  LoadEmptySlotTypes(type, entry, GameInventorySlots());
}

void LoadEmptySlotTypes(EntityAIType& type, const ParamEntryPtr& entry, const InventorySlots& slots) {
  if (!entry || !entry->IsClass()) return;
  std::vector<EmptySlotType>& emptyTypes = type.MutableInventory().emptySlotTypes;
  for (int32_t position = 0; position < kBodySlotCount; ++position) {
    if (position == static_cast<int32_t>(StandardSlot::Hands)) continue;
    // A slot named "Feet" is looked up under the key "emptyFeet".
    const std::string key = std::string("empty") + BodySlotName(slots, position);
    const ParamEntryPtr value = entry->FindEntry(key.c_str());
    if (!value) continue;
    const RString className = value->GetValueString();
    if (className.IsEmpty()) continue;
    EmptySlotType emptyType;
    emptyType.slotId = slots.StandardId(static_cast<StandardSlot>(position));
    // A slot "CfgSlots" does not declare holds nothing, shown or not.
    if (emptyType.slotId < 0) continue;
    Ref<EntityType> made(type.OwnerBank().New(className.CStr(), ""));
    // The entry is appended even when the bank returns nothing or the class is not an
    // EntityAIType; its type then stays as constructed. In that case the local reference still
    // owns the object and drops it at the end of the pass.
    if (dynamic_cast<EntityAIType*>(made.Get()) != nullptr) emptyType.type = std::move(made);
    emptyTypes.push_back(std::move(emptyType));
  }
}

void SetDefaultAttachmentSlots(EntityAIType& type) { SetDefaultAttachmentSlots(type, GameInventorySlots()); }

void SetDefaultAttachmentSlots(EntityAIType& type, const InventorySlots& slots) {
  std::vector<AttachmentSlotInfo>& attachments = type.MutableInventory().attachments;
  // One existing slot is enough to keep the whole list, so this has to run after the type's own
  // slots are read. A repeated call changes nothing once a slot was added.
  if (!attachments.empty()) return;
  attachments.reserve(kBodySlotCount);
  for (int32_t position = 0; position < kBodySlotCount; ++position) {
    const auto slot = static_cast<StandardSlot>(position);
    AttachmentSlotInfo info;
    info.slotId = slots.StandardId(slot);
    // An undeclared slot could never take an item.
    if (info.slotId < 0) continue;
    info.priority = slots.StandardPriority(slot);
    info.displayName = BodySlotName(slots, position);
    attachments.push_back(std::move(info));
  }
}
