/*
 * Builds the table of attachment slots from the configuration and answers lookups by name and id.
 * Load takes each slot's id from the name table, stores its data at that index of slots_, then
 * caches the ids and priorities of the standard slots. Before Load, standard and magazine ids read
 * -1 and priorities read the default.
 */
#include "game/inventory/inventory_slots.h"

#include <algorithm>

#include "config/param_class.h"
#include "config/param_entry.h"

const char* const kStandardSlotNames[kStandardSlotCount] = {
    "Shoulder", "Melee", "Bow",  "Headgear", "Mask", "Eyewear",  "Hands",     "Gloves",    "Armband",
    "Vest",     "Body",  "Back", "Hips",     "Legs", "Feet",     "Magazine",  "Magazine2", "Magazine3",
};

InventorySlots::InventorySlots() {
  standardIds_.fill(-1);
  standardPriorities_.fill(kDefaultPriority);
  magazineIds_.fill(-1);
}

void InventorySlots::Load(const ParamClass& root) {
  const ParamEntryPtr cfgSlots = root.FindEntry("CfgSlots");
  if (!cfgSlots || !cfgSlots->IsClass()) return;
  const int count = cfgSlots->GetEntryCount();
  slots_.resize(std::max(slots_.size(), static_cast<size_t>(count)));
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr slot = cfgSlots->GetEntryByIndex(i);
    if (!slot->IsClass()) continue;
    const RString name = slot.GetEntry("Name")->GetValueString();
    SlotInfo info;
    if (const ParamEntryPtr priority = slot->FindEntry("priority")) info.priority = priority->GetInt();
    if (const ParamEntryPtr selection = slot->FindEntry("selection")) {
      info.selection = selection->GetValueString().CStr();
    }
    const int32_t id = names_.AddValue(name.CStr());
    if (id < 0) continue;
    // Names other code added before may hand out ids past the entry count.
    if (static_cast<size_t>(id) >= slots_.size()) slots_.resize(static_cast<size_t>(id) + 1);
    slots_[static_cast<size_t>(id)] = std::move(info);
  }
  for (int32_t i = 0; i < kStandardSlotCount; ++i) {
    standardIds_[i] = SlotId(kStandardSlotNames[i]);
    // An undeclared standard slot has id -1, for which Slot gives null, so its priority keeps the
    // value it had.
    if (const SlotInfo* const info = Slot(standardIds_[i])) standardPriorities_[i] = info->priority;
  }
  FillMagazineIds();
}

// Standard and magazine ids survive this, so StandardId may still give an id for which Slot now
// returns null.
void InventorySlots::Clear() {
  names_.Clear();
  slots_.clear();
}

const SlotInfo* InventorySlots::Slot(int32_t id) const {
  if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return nullptr;
  // The pointer goes into the vector, so a Load that grows slots_, or Clear, invalidates it.
  return &slots_[static_cast<size_t>(id)];
}

int32_t InventorySlots::GetMagazineSlotId(int32_t standardIndex) {
  const int32_t first = static_cast<int32_t>(StandardSlot::Magazine);
  if (standardIndex < first || standardIndex > first + 2) return -1;
  // A call before Load caches -1; Load refills the cache whatever this flag says.
  if (!magazineIdsFilled_) FillMagazineIds();
  return magazineIds_[standardIndex - first];
}

void InventorySlots::FillMagazineIds() {
  const int32_t first = static_cast<int32_t>(StandardSlot::Magazine);
  for (int32_t k = 0; k < 3; ++k) magazineIds_[k] = standardIds_[first + k];
  magazineIdsFilled_ = true;
}

InventorySlots& GameInventorySlots() {
  static InventorySlots slots;
  return slots;
}

void CfgSlotsLoad(const ParamClass& root) { GameInventorySlots().Load(root); }

const char* InventorySlots::SlotName(int32_t id) const {
  if (id < 0 || id >= names_.Size()) return "";
  return names_.GetName(id).CStr();
}
