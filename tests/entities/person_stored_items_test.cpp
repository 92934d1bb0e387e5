// A person's storage record over a layer that reads and writes item
// records: its own stored block, the item in the hands under "HND" first,
// then the attachments, and the quick-bar slots the items had.

#include "entities/character_items.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/value_pack.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "tests/entities/entity_support.h"

namespace person_stored_items_test {
namespace {

// An item record of this layer: its length, the item's name, its
// quick-bar index and its slot. The person's stored block is one number.
class NamedItemRecords final : public CharacterItemRecords {
 public:
  bool Present() const override { return true; }
  void WriteStoredBlock(const EntityAI&, ValuePackWriter& out) const override { out.WriteInt(ownValue); }
  // Accepts a whole number from 0 up. A text gives -1 and a refusal, which is how the tests store
  // a block this layer does not understand. readValue starts at -2, so a block never read can be
  // told from one refused.
  bool ReadStoredBlock(EntityAI&, ValuePackReader& in) override {
    const ValuePackValue value = in.ReadValue();
    const bool number = value.kind == ValuePackValue::kInt || value.kind == ValuePackValue::kUnsigned;
    readValue = number ? static_cast<int32_t>(value.signedValue) : -1;
    return readValue >= 0;
  }
  // Visits in the order of the vector, and that order becomes the order of the item records in a
  // save.
  void ForEachAttachment(const EntityAI&,
                         const std::function<void(const EntityAI& item, const char* slot)>& visit) const override {
    for (const auto& [item, slot] : attachments) visit(*item, slot.c_str());
  }
  void WriteItem(const EntityAI& item, const Person& character, const char* slot,
                 ValuePackWriter& out) const override {
    // The fields go into a writer of their own first, because the length has to stand in front of
    // them and is not known before. An item without a quick-bar slot is written with -1. names.at
    // throws for an item that was never given a name.
    ValuePackWriter body;
    body.WriteString(names.at(&item));
    body.WriteInt(character.FindInQuickBar(&item));
    body.WriteString(std::string_view(slot));
    out.WriteRawInt32(static_cast<int32_t>(body.Size()));
    out.WriteRawBytes(body.Data(), body.Size());
  }
  bool ReadItem(EntityAI&, Person& character, ValuePackReader& in, QuickBarPairs& quickBar) override {
    int32_t length = 0;
    // The length is read to get past it and is not used as a limit. Keeping the reader inside the
    // record is left to the caller, and the greedy item below depends on that.
    if (!in.ReadRawInt32(length)) return false;
    const std::string name = in.ReadString();
    const int32_t index = in.ReadInt();
    const std::string slot = in.ReadString();
    // A careless reader: it reads on past its record.
    if (name == "greedy") static_cast<void>(in.ReadBytesAsString(64));
    // Refused before anything is made or noted, so a refused item leaves no trace in the person,
    // in read or in quickBar.
    if (name == refused) return false;
    const Ref<EntityAI> item(new EntityAI(nullptr, type, CreationRecord{}));
    madeNames[item.Get()] = name;
    read.push_back(name + "@" + slot);
    // The layer places the held item itself. For other slots it just makes the item.
    if (slot == kHandsSlot) character.SetItemInHands(item.Get());
    // Keeps the item alive after the return. One that is neither held nor on the quick bar would
    // otherwise be destroyed here, and madeNames would be left with the address of a dead entity.
    kept.push_back(item);
    // The slot is handed back as a pair and not set here, so the person decides what becomes of an
    // index outside its bar.
    if (index != -1) quickBar.emplace_back(index, item);
    return true;
  }

  EntityAIType* type = nullptr;
  std::string refused;  // the name of an item this layer cannot make
  int32_t ownValue = 7;
  int32_t readValue = -2;
  // Names for writing, filled by the test. Items made while loading are named in madeNames
  // instead, so a test that saves them again has to copy the names over.
  std::map<const EntityAI*, std::string> names;
  std::vector<std::pair<const EntityAI*, std::string>> attachments;
  std::map<const EntityAI*, std::string> madeNames;
  std::vector<std::string> read;
  std::vector<Ref<EntityAI>> kept;
};

class PersonStoredItemsTest : public entities_test::EntityTest {
 protected:
  PersonStoredItemsTest() : type_(new EntityAIType(ParamEntryPtr())) {
    records_.type = type_.Get();
    InstallCharacterItemRecords(&records_);
  }
  ~PersonStoredItemsTest() override { InstallCharacterItemRecords(nullptr); }

  std::vector<uint8_t> Saved(const Person& person) {
    ValuePackWriter out;
    person.WriteStorage(out);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
  }
  // Registers the name together with the entity, since WriteItem looks it up.
  Ref<EntityAI> Item(const std::string& name) {
    Ref<EntityAI> item(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
    records_.names[item.Get()] = name;
    return item;
  }

  Ref<EntityAIType> type_;
  NamedItemRecords records_;
};

TEST_F(PersonStoredItemsTest, TheHeldItemAndTheAttachmentsComeBackWithTheirQuickBarSlots) {
  const Ref<Person> person(new Person(nullptr, type_.Get(), CreationRecord{}));
  const Ref<EntityAI> apple = Item("apple");
  const Ref<EntityAI> bag = Item("bag");
  const Ref<EntityAI> cap = Item("cap");
  person->SetItemInHands(apple.Get());
  // The apple is both held and in slot 3, the cap is attached and in slot 8, and the bag has no
  // slot. The three records therefore carry the indexes 3, -1 and 8.
  person->SetEntityInQuickBar(3, apple.Get());
  person->SetEntityInQuickBar(8, cap.Get());
  records_.attachments = {{bag.Get(), "Back"}, {cap.Get(), "Headgear"}};
  person->Statistics().Add("dist", 4.0f);
  const std::vector<uint8_t> stored = Saved(*person);
  person->DropHandsLinks();

  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  ValuePackReader in(stored.data(), stored.size());
  ASSERT_TRUE(loaded->LoadStorage(in, nullptr));
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(records_.readValue, 7);
  EXPECT_EQ(records_.read, (std::vector<std::string>{"apple@HND", "bag@Back", "cap@Headgear"}));
  ASSERT_NE(loaded->GetEntityInHands(), nullptr);
  // Loading makes new entities with other addresses, so they are recognised by the name they were
  // made from.
  EXPECT_EQ(records_.madeNames[loaded->GetEntityInHands()], "apple");
  EXPECT_EQ(loaded->GetEntityInQuickBar(3), loaded->GetEntityInHands());
  ASSERT_NE(loaded->GetEntityInQuickBar(8), nullptr);
  EXPECT_EQ(records_.madeNames[static_cast<EntityAI*>(loaded->GetEntityInQuickBar(8))], "cap");
  EXPECT_EQ(loaded->GetEntityInQuickBar(0), nullptr);
  EXPECT_NE(loaded->Statistics().Get("dist"), nullptr);
  // Read by the layer, nothing is kept to write back: the next save is the
  // layer's own again.
  EXPECT_EQ(loaded->StoredChildCount(), 0);
  records_.attachments.clear();
  loaded->DropHandsLinks();
}

TEST_F(PersonStoredItemsTest, EachPartIsReadWithinItsOwnBounds) {
  // A stored block the layer does not understand, a dropped record, an
  // item whose reader runs past its record, a quick-bar index past the
  // bar, and an item after them all.
  ValuePackWriter body;
  // The record is laid out by hand: statistics, the length and bytes of the stored block, the
  // number of children, then each child with its length in front.
  CharacterStatistics().Write(body);
  ValuePackWriter block;
  block.WriteString(std::string_view("?"));
  body.WriteRawInt32(static_cast<int32_t>(block.Size()));
  body.WriteRawBytes(block.Data(), block.Size());
  // Four children: the dropped record, which is a length of -1 with nothing behind it, and the
  // three items below.
  body.WriteRawInt32(4);
  body.WriteRawInt32(-1);
  const auto record = [&](const char* name, int32_t index, const char* slot) {
    ValuePackWriter item;
    item.WriteString(std::string_view(name));
    item.WriteInt(index);
    item.WriteString(std::string_view(slot));
    body.WriteRawInt32(static_cast<int32_t>(item.Size()));
    body.WriteRawBytes(item.Data(), item.Size());
  };
  // The careless reader asks for 64 bytes more than its record holds. Knife and torch are still
  // read correctly afterwards, so the next child is found by the stored length and not by where
  // the item's reader stopped.
  record("greedy", -1, "Back");
  // Slot 12 does not exist on a bar of ten. The item is made all the same and loses just its slot.
  record("knife", 12, "Belt");
  record("torch", 2, "Hips");
  const std::vector<uint8_t> stored(body.Data(), body.Data() + body.Size());
  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  ValuePackReader in(stored.data(), stored.size());
  ASSERT_TRUE(loaded->LoadStorage(in, nullptr));
  EXPECT_EQ(records_.readValue, -1);
  EXPECT_EQ(records_.read, (std::vector<std::string>{"greedy@Back", "knife@Belt", "torch@Hips"}));
  ASSERT_NE(loaded->GetEntityInQuickBar(2), nullptr);
  EXPECT_EQ(records_.madeNames[static_cast<EntityAI*>(loaded->GetEntityInQuickBar(2))], "torch");
  for (int32_t slot = 0; slot < loaded->GetQuickBarSize(); ++slot) {
    if (slot != 2) {
      EXPECT_EQ(loaded->GetEntityInQuickBar(slot), nullptr) << slot;
    }
  }
}

TEST_F(PersonStoredItemsTest, WhatTheLayerRefusesComesBackByteForByteInTheNextSave) {
  // A stored block the layer does not understand, a record the economy
  // dropped, and three items of which the layer cannot make the second.
  const auto record = [](ValuePackWriter& out, const char* name, const char* slot) {
    ValuePackWriter item;
    item.WriteString(std::string_view(name));
    item.WriteInt(-1);
    item.WriteString(std::string_view(slot));
    out.WriteRawInt32(static_cast<int32_t>(item.Size()));
    out.WriteRawBytes(item.Data(), item.Size());
  };
  ValuePackWriter block;
  block.WriteString(std::string_view("newer block"));
  // Both the stored and the expected record start with this. The block has to come back with the
  // same bytes because the layer cannot read it and so has nothing of its own to put there.
  const auto header = [&](ValuePackWriter& out, int32_t children) {
    CharacterStatistics().Write(out);
    out.WriteRawInt32(static_cast<int32_t>(block.Size()));
    out.WriteRawBytes(block.Data(), block.Size());
    out.WriteRawInt32(children);
  };
  ValuePackWriter body;
  header(body, 4);
  body.WriteRawInt32(-1);
  record(body, "bag", "Back");
  record(body, "oddity", "Belt");
  record(body, "cap", "Headgear");
  const std::vector<uint8_t> stored(body.Data(), body.Data() + body.Size());
  records_.refused = "oddity";
  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  ValuePackReader in(stored.data(), stored.size());
  ASSERT_TRUE(loaded->LoadStorage(in, nullptr));
  EXPECT_EQ(records_.read, (std::vector<std::string>{"bag@Back", "cap@Headgear"}));
  // The dropped record and the oddity are kept. The bag and the cap are not, or the next save
  // would write them twice.
  EXPECT_EQ(loaded->StoredChildCount(), 2);

  // The made items are the person's attachments now; the next save writes
  // them, then the dropped and the refused record as they were stored.
  for (const Ref<EntityAI>& item : records_.kept) {
    records_.names[item.Get()] = records_.madeNames[item.Get()];
    // The layer finds attachments through this list, so the made items must be entered by hand
    // before saving. The slot is worked out from the name.
    records_.attachments.emplace_back(item.Get(), records_.madeNames[item.Get()] == "bag" ? "Back" : "Headgear");
  }
  ValuePackWriter expected;
  // Four again: two items written by the layer and two kept records. The kept ones follow in the
  // order they were stored, behind the items.
  header(expected, 4);
  record(expected, "bag", "Back");
  record(expected, "cap", "Headgear");
  expected.WriteRawInt32(-1);
  record(expected, "oddity", "Belt");
  const std::vector<uint8_t> saved = Saved(*loaded);
  EXPECT_EQ(saved, std::vector<uint8_t>(expected.Data(), expected.Data() + expected.Size()));

  // A layer that can make it later finds it there.
  records_.refused.clear();
  records_.read.clear();
  // Emptied so that the items of the first load do not count as attachments of the second person.
  records_.attachments.clear();
  const Ref<Person> again(new Person(nullptr, type_.Get(), CreationRecord{}));
  ValuePackReader savedIn(saved.data(), saved.size());
  ASSERT_TRUE(again->LoadStorage(savedIn, nullptr));
  EXPECT_EQ(records_.read, (std::vector<std::string>{"bag@Back", "cap@Headgear", "oddity@Belt"}));
  EXPECT_EQ(again->StoredChildCount(), 1);  // the dropped record alone
}

TEST_F(PersonStoredItemsTest, AnUnderstoodBlockIsWrittenByTheLayerBesideAKeptRecord) {
  ValuePackWriter body;
  CharacterStatistics().Write(body);
  ValuePackWriter block;
  block.WriteInt(3);
  body.WriteRawInt32(static_cast<int32_t>(block.Size()));
  body.WriteRawBytes(block.Data(), block.Size());
  body.WriteRawInt32(1);
  ValuePackWriter item;
  item.WriteString(std::string_view("oddity"));
  item.WriteInt(-1);
  item.WriteString(std::string_view("Belt"));
  body.WriteRawInt32(static_cast<int32_t>(item.Size()));
  body.WriteRawBytes(item.Data(), item.Size());
  const std::vector<uint8_t> stored(body.Data(), body.Data() + body.Size());
  // Refusing the one child gives the person a kept record while its block is understood, which
  // shows that the two are kept independently.
  records_.refused = "oddity";
  const Ref<Person> loaded(new Person(nullptr, type_.Get(), CreationRecord{}));
  ValuePackReader in(stored.data(), stored.size());
  ASSERT_TRUE(loaded->LoadStorage(in, nullptr));
  EXPECT_EQ(records_.readValue, 3);

  // Differs from the stored 3, so a 9 after the second load proves that the save asked the layer
  // for its block and did not repeat the old bytes.
  records_.ownValue = 9;
  const std::vector<uint8_t> saved = Saved(*loaded);
  records_.refused.clear();
  records_.read.clear();
  const Ref<Person> again(new Person(nullptr, type_.Get(), CreationRecord{}));
  ValuePackReader savedIn(saved.data(), saved.size());
  ASSERT_TRUE(again->LoadStorage(savedIn, nullptr));
  EXPECT_EQ(records_.readValue, 9);
  EXPECT_EQ(records_.read, (std::vector<std::string>{"oddity@Belt"}));
  EXPECT_EQ(savedIn.Remaining(), 0u);
}

}  // namespace
}  // namespace person_stored_items_test
