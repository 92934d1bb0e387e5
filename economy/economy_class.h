#pragma once
// An economy class: one spawnable type of the configuration, linked to the
// record of its base class, with its rotation and public flags, storage and
// loot category, loot tags, attachments and cargo and the box of its model.
// The central economy's flat list owns every record; a record's index is its
// place there and its children are pointers into it.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"

class CentralEconomy;
class ParamClass;
class ValuePackReader;
class ValuePackWriter;
struct WRStatItem;

// Where the economy takes its classes' loot data from: usage/value mode
// ("sepdata") completes the tree from cfgSpawnableTypes.xml, area flag mode
// takes all of it from the configuration.
enum class EconomyDataMode { kUsageValue, kAreaFlags };

// One attachment or cargo group.
struct WRClass_ItemGroup {
  struct Weighted {
    std::string name;
    float chance = 0.0f;
  };
  std::vector<Weighted> weighted;
  std::vector<std::string> plain;
  float chance = 0.0f;

  // The entry to spawn, or null. Usage/value mode draws the group's chance,
  // then an entry by the weighted chances; area flag mode takes one of the
  // plain entries evenly. uniform draws from [0, 1).
  const std::string* Pick(bool areaFlagMode, const std::function<float()>& uniform) const;
};

struct WRClass {
  // Flag bits.
  static constexpr int32_t kRotateDropped = 0x1;
  static constexpr int32_t kRotateY = 0x2;
  static constexpr int32_t kRotateZ = 0x4;
  static constexpr int32_t kRotateAlways = 0x8;
  static constexpr int32_t kRotateNever = 0x10;
  static constexpr int32_t kRotateInvert = 0x20;
  static constexpr int32_t kCrafted = 0x40;
  static constexpr int32_t kPublic = 0x80;
  static constexpr int32_t kCarRoot = 0x100;
  static constexpr int32_t kCharacterRoot = 0x200;
  static constexpr int32_t kHouse = 0x400;
  // The level of a class hung right under the root record.
  static constexpr int32_t kTopLevel = 10;

  std::string name;
  WRClass* parent = nullptr;
  int32_t storageCategory = 0;
  // Its place in the economy's class array.
  int32_t index = -1;
  int32_t flags = 0;
  int32_t level = 0;
  // The 37-hash of the lower-case name.
  uint32_t nameHash = 0;
  // Index into the category names; -1 for none.
  int32_t category = -1;
  Vector3 boxMinimum{0.0f, 0.0f, 0.0f};
  Vector3 boxMaximum{0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  std::vector<std::string> baseAttachments;
  std::vector<std::unique_ptr<WRClass_ItemGroup>> attachmentGroups;
  std::vector<std::unique_ptr<WRClass_ItemGroup>> cargoGroups;
  std::vector<WRClass*> children;
  std::vector<std::string> cargoItems;
  // Indices into the tag names.
  std::vector<int32_t> tags;
  // The class's type record, when the class hierarchy holds one.
  WRStatItem* statItem = nullptr;

  // Adds a record for every member class of the configuration's
  // cfgVehicles, cfgWeapons and cfgMagazines, in that order, below the
  // economy's root record: a class hung right under the root gets level,
  // one below it a level one less. A class already registered, one whose
  // base class has no record (unless it is a root class) and one that is
  // not a class are left out. Answers the number of records added.
  static int32_t BuildFromConfig(CentralEconomy& economy, const ParamClass& config, int32_t level,
                                 EconomyDataMode mode);

  // Depth first, this record first, then its children in order; null when
  // absent.
  WRClass* FindByName(std::string_view text);
  // The tree from this record, depth first, to the report log: one line
  // per record with its index, name, child count and storage category,
  // indented by indent spaces and two more per level.
  void PrintTree(int32_t indent) const;
  WRClass* FindByHash(uint32_t hash);

  // The record's own list when not empty, else the nearest ancestor's that
  // is not, else the record's own empty one.
  const std::vector<std::string>& GetBaseAttachments() const;
  const std::vector<std::string>& GetCargoItems() const;
  const std::vector<std::unique_ptr<WRClass_ItemGroup>>& GetAttachmentGroups() const;
  const std::vector<std::unique_ptr<WRClass_ItemGroup>>& GetCargoGroups() const;
  bool HasAttachmentGroups() const;
  bool HasCargoGroups() const;

  // Over the tree below this record: logs "!!! %s has %d duplicates." for
  // each named record whose name occurs more than once and answers how many
  // records have duplicates.
  int32_t CountDuplicates() const;

  // The stored form of the core file; false when a string is too long.
  [[nodiscard]] bool Save(ValuePackWriter& writer) const;
  // Reads the stored form into this record, the parent and children
  // resolved through the flat list, which holds this record at its index. A
  // parent must come before the record and children after it; false when
  // the data is cut, a count exceeds the bytes left or an index is out of
  // place.
  [[nodiscard]] bool Load(ValuePackReader& reader, std::span<const std::unique_ptr<WRClass>> list,
                          int32_t ownIndex);
};
