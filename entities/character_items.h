#pragma once
// What a character's storage record asks of the layer that keeps the item
// records of characters (the inventory's persistence): the character's
// own stored block, its attachments with their slot names, one item
// record written under its slot name, and one item record read into a
// parent, which creates the item there (an item under "HND" goes into the
// character's hands) and collects its quick-bar index. Until that layer is
// installed the stand-in is not present: a person then keeps its stored
// block and item records as it loaded them and writes them back
// unchanged, so no stored item is lost.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/ref_count.h"

class EntityAI;
class Person;
class ValuePackReader;
class ValuePackWriter;

// The (quick-bar index, item) pairs one character load collects.
using QuickBarPairs = std::vector<std::pair<int32_t, Ref<EntityAI>>>;

class CharacterItemRecords {
 public:
  // The slot name of the item in the hands.
  static constexpr const char* kHandsSlot = "HND";

  virtual ~CharacterItemRecords() = default;
  virtual bool Present() const { return false; }
  virtual void WriteStoredBlock(const EntityAI& entity, ValuePackWriter& out) const {}
  // False when the block is not understood; the person goes on behind it.
  virtual bool ReadStoredBlock(EntityAI& entity, ValuePackReader& in) { return false; }
  virtual void ForEachAttachment(const EntityAI& entity,
                                 const std::function<void(const EntityAI& item, const char* slot)>& visit) const {}
  // The record with its length, type, place, quick-bar index, slot name,
  // body and children.
  virtual void WriteItem(const EntityAI& item, const Person& character, const char* slot,
                         ValuePackWriter& out) const {}
  // False when the record's item is not made; the person goes on behind
  // the record either way.
  virtual bool ReadItem(EntityAI& parent, Person& character, ValuePackReader& in, QuickBarPairs& quickBar) {
    return false;
  }
};

// The installed answer, or the stand-in; never null.
CharacterItemRecords& CurrentCharacterItemRecords();
// Installing null goes back to the stand-in.
void InstallCharacterItemRecords(CharacterItemRecords* records);
