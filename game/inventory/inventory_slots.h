#pragma once
// The attachment slots of the game: declared once in the configuration
// class "CfgSlots", each a small id (consecutive from 0 in order of first
// declaration) with a priority and the model selection that shows it, and
// the ids and priorities of the eighteen standard slots code names
// directly. Filled once the addons' configuration is merged, read-only
// while the game runs, emptied at the application's end. Ids stay stable
// for the life of the process; stored records keep slot names.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dyn_enum.h"
#include "entities/proxy_types.h"

class ParamClass;

enum class StandardSlot : int32_t {
  Shoulder = 0,
  Melee,
  Bow,
  Headgear,
  Mask,
  Eyewear,
  Hands,
  Gloves,
  Armband,
  Vest,
  Body,
  Back,
  Hips,
  Legs,
  Feet,
  Magazine,
  Magazine2,
  Magazine3,
};
inline constexpr int32_t kStandardSlotCount = 18;
// The configured names of the standard slots, by StandardSlot.
extern const char* const kStandardSlotNames[kStandardSlotCount];

struct SlotInfo {
  int32_t priority = 128;
  // The model selection that shows the slot; empty when none.
  std::string selection;
};

class InventorySlots final : public InventorySlotTable {
 public:
  static constexpr int32_t kDefaultPriority = 128;

  InventorySlots();

  // Reads "CfgSlots" of the configuration root; nothing without it.
  void Load(const ParamClass& root);
  // Empties the names and the slot data; the standard ids stay as read.
  void Clear();

  // The id of a slot name in any letter case; -1 when undeclared.
  int32_t SlotId(const char* name) const { return name != nullptr ? names_.GetValueLowerCase(name) : -1; }
  int32_t FindSlot(const char* name) const override { return SlotId(name); }
  const char* SlotName(int32_t id) const override;
  // The slot's data; null for an id the table has none for.
  const SlotInfo* Slot(int32_t id) const;
  int32_t SlotCount() const { return names_.Size(); }

  int32_t StandardId(StandardSlot slot) const { return standardIds_[static_cast<int32_t>(slot)]; }
  int32_t StandardPriority(StandardSlot slot) const { return standardPriorities_[static_cast<int32_t>(slot)]; }
  // The magazine slot of muzzle 0, 1 or 2 by its standard index (15, 16 or
  // 17); -1 for any other index.
  int32_t GetMagazineSlotId(int32_t standardIndex);

 private:
  void FillMagazineIds();

  DynEnum names_;
  std::array<int32_t, kStandardSlotCount> standardIds_;
  std::array<int32_t, kStandardSlotCount> standardPriorities_;
  std::array<int32_t, 3> magazineIds_;
  bool magazineIdsFilled_ = false;
  std::vector<SlotInfo> slots_;
};

// The program's slot table.
InventorySlots& GameInventorySlots();
// Fills the program's table from the merged configuration.
void CfgSlotsLoad(const ParamClass& root);
