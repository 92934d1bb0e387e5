#pragma once
// The item records of a character's stored record, as the inventory keeps
// them: the character's own stored block, its attachments by slot name,
// and one item record per item with its whole subtree (EntityAI's
// character store record). Stored characters use the hash form (class
// hashes, resolved through the configuration's item classes); saved
// character records of the user profile use the name form.
//
// Records are outside input: before a record makes anything, its tree is
// walked within its length (depth at most 32, at most 4,096 items, strings
// at most 64 KiB); a record past those bounds is refused with one line and
// kept by the character for its next save. A child record may make only
// an inventory item type.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "entities/character_items.h"
#include "entities/entity_store_record.h"

class ValuePackReader;

class InventoryCharacterItemRecords final : public CharacterItemRecords, public EntityStoreHooks {
 public:
  explicit InventoryCharacterItemRecords(bool nameForm = false) : nameForm_(nameForm) {}

  bool Present() const override { return true; }
  void WriteStoredBlock(const EntityAI& entity, ValuePackWriter& out) const override;
  bool ReadStoredBlock(EntityAI& entity, ValuePackReader& in) override;
  void ForEachAttachment(const EntityAI& entity,
                         const std::function<void(const EntityAI& item, const char* slot)>& visit) const override;
  void WriteItem(const EntityAI& item, const Person& character, const char* slot,
                 ValuePackWriter& out) const override;
  bool ReadItem(EntityAI& parent, Person& character, ValuePackReader& in, QuickBarPairs& quickBar) override;

  // A class of "CfgWeapons" or "CfgMagazines", or an "inventoryitem"
  // type of "CfgVehicles".
  bool IsStorableItemClass(const char* className) const override;
  bool ClassNameOfHash(int32_t hash, std::string& className) const override;

 private:
  void IndexClasses() const;

  bool nameForm_;
  mutable bool indexed_ = false;
  mutable std::unordered_map<int32_t, std::string> classesByHash_;
};

// The program's records, installed as the character item records and the
// entity store hooks.
void InstallInventoryCharacterItemRecords();
