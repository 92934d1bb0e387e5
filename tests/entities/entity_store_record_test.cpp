// The two stored forms of an entity's inventory tree: the character store
// record (compact values with raw lengths) and the storage record (fixed
// fields, children through the economy's item records), over a survivor
// with back and hips slots, a backpack and a pouch with cargo, a hammer and
// beans.

#include "entities/entity_store_record.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "core/value_pack.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_store_record_test {
namespace {

using Bytes = std::vector<uint8_t>;

// A slot's id is its position in names_: slot0 to slot255 take 0 to 255, back takes 256 and hips
// 257. The names are stored in lower case, which FindSlot relies on.
class StoreSlots final : public InventorySlotTable {
 public:
  StoreSlots() {
    for (int i = 0; i < 256; ++i) names_.push_back("slot" + std::to_string(i));
    names_.push_back("back");
    names_.push_back("hips");
  }
  // Only the query is lowered, since the table already is. A null name is searched as an empty
  // one, matches no entry and gives -1.
  int32_t FindSlot(const char* name) const override {
    std::string lower(name != nullptr ? name : "");
    // std::tolower is defined only for unsigned char values and EOF, so a plain char that may be
    // negative is converted first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == lower) return static_cast<int32_t>(i);
    }
    return -1;
  }
  // The sign is tested before the cast, because a negative id would turn into a huge index. The
  // returned pointer stays valid as long as the table, as names_ is filled only in the
  // constructor.
  const char* SlotName(int32_t id) const override {
    return id >= 0 && static_cast<size_t>(id) < names_.size() ? names_[static_cast<size_t>(id)].c_str() : "";
  }

 private:
  std::vector<std::string> names_;
};
// Depends on the 256 numbered names being pushed before "back"; hips is then kBack + 1.
constexpr int32_t kBack = 256;

// Gives the quoted, comma-separated list "Slot0", "Slot1" up to "Slot255". The capital S is
// harmless because FindSlot ignores case.
std::string ManySlots() {
  std::string list;
  for (int i = 0; i < 256; ++i) list += (i > 0 ? ", \"Slot" : "\"Slot") + std::to_string(i) + "\"";
  return list;
}

// The sizes matter to the tests: the backpack's 4 x 4 cargo has room for a hammer at (1, 2) and
// beans beside it. Rack and Pin share the list of 256 slots, so a Pin fits any slot of a Rack,
// which the attachment cap test needs.
std::string Config() {
  return R"(
class CfgVehicles {
  class Survivor { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back", "Hips"};
    storeVariables[] = {"health"}; };
  class Backpack { scope = 2; simulation = "scripted"; model = ""; inventorySlot[] = {"Back"}; itemSize[] = {3, 3};
    itemsCargoSize[] = {4, 4}; storeVariables[] = {}; };
  class Pouch { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Hips"; itemSize[] = {1, 1};
    itemsCargoSize[] = {2, 2}; storeVariables[] = {}; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; storeVariables[] = {"wear"}; };
  class Beans { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1};
    storeVariables[] = {"quantity", "value", "list", "opened", "label"}; };
  class Plain { scope = 2; simulation = "scripted"; model = ""; storeVariables[] = {}; };
  class Rack { scope = 2; simulation = "scripted"; model = ""; attachments[] = {)" +
         ManySlots() + R"(}; storeVariables[] = {"value"}; };
  class Pin { scope = 2; simulation = "scripted"; model = ""; inventorySlot[] = {)" + ManySlots() +
         R"(}; storeVariables[] = {}; };
};)";
}

// Class hashes resolved over the fixture's classes; a class it is told to
// forget is dropped from records.
class FixtureHooks final : public EntityStoreHooks {
 public:
  // A hash cannot be reversed, so each known name is hashed and compared. Rack and Pin are not in
  // the list, so their hashes do not resolve here; on failure className is left as it was.
  bool ClassNameOfHash(int32_t hash, std::string& className) const override {
    for (const char* name : {"Survivor", "Backpack", "Pouch", "Hammer", "Beans", "Plain"}) {
      if (StoredClassHash(name) == hash) {
        className = name;
        return true;
      }
    }
    return false;
  }
  // Refusing the class named in forgotten simulates one that has no stored hash. All other names
  // are hashed directly, listed above or not.
  bool StoredHashOf(const char* className, int32_t& hash) const override {
    if (forgotten == className) return false;
    hash = StoredClassHash(className);
    return true;
  }
  // The return value tells whether anything was written, so with the default count of 0 the entity
  // stores no script data.
  bool SaveScriptStream(const EntityAI&, ValuePackWriter& out) const override {
    for (int i = 0; i < scriptWritten; ++i) out.WriteRawInt32(0x1234);
    return scriptWritten > 0;
  }
  // Read failures are ignored on purpose: a test may ask for more words than were saved, and the
  // caller has to detect the mismatch itself.
  bool LoadScriptStream(EntityAI&, ValuePackReader& in) const override {
    int32_t word = 0;
    for (int i = 0; i < scriptRead; ++i) static_cast<void>(in.ReadRawInt32(word));
    return scriptRead > 0;
  }
  std::string forgotten;
  // Separate counts for saving and loading let a test make the two sides disagree, for example
  // three words written and one read.
  int scriptWritten = 0;
  int scriptRead = 0;
};

// Children as nested records of their own: an int32 end offset, the class
// name, then the child's storage record.
class NestedChildren final : public StorageRecordChildren {
 public:
  // The factory hands over a newly made entity, or null for a class it does not know; Restore
  // takes ownership of the result.
  explicit NestedChildren(std::function<EntityAI*(const std::string&)> make) : make_(std::move(make)) {}
  // The end offset is unknown until the child and everything below it is written, so -1 holds its
  // place and is patched afterwards. It is an absolute position in the buffer, not a length.
  void WriteChild(ValuePackWriter& out, EntityAI& item, EntityAI&) override {
    const size_t at = static_cast<size_t>(out.Buffer().Position());
    out.WriteRawInt32(-1);
    const std::string name = item.GetAIType()->GetClassName().CStr();
    out.WriteRawString(name);
    // The economy links every item it writes.
    item.EnsureEconomyLink();
    item.SaveStorage(out, *this);
    out.PatchInt32(at, out.Buffer().Position());
  }
  // Cargo and slot children differ only in how the item is placed, so each passes its placing step
  // to Restore as a function.
  bool RestoreInCargo(ValuePackReader& in, EntityAI& parent, int32_t row, int32_t column) override {
    return Restore(in, [&](EntityAI& item) { return parent.RestoreInCargo(item, row, column); });
  }
  bool RestoreInSlot(ValuePackReader& in, EntityAI& parent, int32_t slot) override {
    return Restore(in, [&](EntityAI& item) { return parent.AddAttachment(item, slot); });
  }
  // These readers start at the first byte of the record buffer, so the position in the reader is
  // already the file offset.
  size_t FileOffset(const ValuePackReader& in) const override { return in.Position(); }
  bool SkipChild(ValuePackReader& in) override {
    // The end is read through a copy, leaving the caller's reader at the start of the record. The
    // distance then covers the whole record: starting at 40 with an end of 100, it skips 60 bytes.
    ValuePackReader field = in;
    int32_t end = 0;
    if (!field.ReadRawInt32(end) || static_cast<size_t>(end) <= in.Position()) return false;
    ++skipped;
    return in.Skip(static_cast<size_t>(end) - in.Position());
  }
  // Its own end is the one offset the stand-in's reader follows.
  void WriteKeptChild(ValuePackWriter& out, std::span<const uint8_t> record, size_t storedAt) override {
    // A copy is kept together with the offset it was read from, so a test can compare it with the
    // same place in the original buffer.
    kept.push_back({storedAt, Bytes(record.begin(), record.end())});
    // The record begins with its own end offset, and that was true only at the old place. A
    // 60-byte record now written at 200 gets 260 in its first four bytes.
    const size_t at = out.Size();
    out.WriteRawBytes(record.data(), record.size());
    out.PatchInt32(at, static_cast<int32_t>(at + record.size()));
  }
  int skipped = 0;
  std::vector<std::pair<size_t, Bytes>> kept;

 private:
  template <typename Place>
  bool Restore(ValuePackReader& in, Place place) {
    // The start is taken before the end offset is read, because the offset's own four bytes belong
    // to the record.
    const size_t start = in.Position();
    int32_t end = 0;
    // The end must lie beyond the start and inside the buffer. Remaining() no longer counts the
    // four bytes just read, hence the + 4: with a start of 10 in a 60-byte buffer, 46 bytes remain
    // and a record of up to 50 is accepted.
    if (!in.ReadRawInt32(end) || end < 0 || static_cast<size_t>(end) <= start ||
        static_cast<size_t>(end) - start > in.Remaining() + 4) {
      return false;
    }
    const std::string name = in.ReadRawString();
    // The Ref owns the item during placing, so an item that finds no place is released on return.
    const Ref<EntityAI> item(make_(name));
    // Only a placed item reads its record. The result is dropped because the end offset, not the
    // item, decides where the next child begins.
    if (item != nullptr && place(*item)) static_cast<void>(item->LoadStorage(in, *this));
    // Bytes the item left unread are skipped, including the whole body when no item was made, so
    // one bad child does not stop its siblings. Reading beyond the end cannot be repaired by
    // skipping and counts as failure.
    return in.Position() <= static_cast<size_t>(end) && in.Skip(static_cast<size_t>(end) - in.Position());
  }
  std::function<EntityAI*(const std::string&)> make_;
};

// Installs the slot table and the store hooks, and lets the world make entities by class name
// through New. That last step is what allows a loading entity to create its children from the
// fixture's config.
class EntityStoreRecordTest : public entities_test::EntityTest {
 protected:
  EntityStoreRecordTest() {
    InstallInventorySlots(&slots_);
    InstallEntityStoreHooks(&hooks_);
    entities_test::ParseConfig(config_, Config());
    world_.makeVehicle = [this](const char* className) -> Object* { return New(className); };
  }
  // Undoes the setup while the members still exist. The installed pointers refer to slots_ and
  // hooks_ and the lambda captures this, so all three must be withdrawn before the members are
  // destroyed; the types are let go before the bank's cache is released.
  ~EntityStoreRecordTest() override {
    world_.makeVehicle = nullptr;
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallEntityStoreHooks(nullptr);
    InstallInventorySlots(nullptr);
  }

  // Loads a type once and returns the same one afterwards, so all entities of a class in a test
  // share it. For an unknown class the map keeps an empty Ref, and the next call searches again.
  EntityAIType* Type(const char* className) {
    Ref<EntityAIType>& type = types_[className];
    if (!type) {
      const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
      if (!entry) return nullptr;
      type = Ref<EntityAIType>(new EntityAIType(entry));
      type->Load(entry, nullptr);
    }
    return type.Get();
  }
  // Returns a raw pointer without an owner: Make, or whoever called the factory, has to take it.
  // An unknown class gives null.
  EntityAI* New(const char* className) {
    EntityAIType* const type = Type(className);
    return type != nullptr ? new EntityAI(nullptr, type, CreationRecord{}) : nullptr;
  }
  Ref<EntityAI> Make(const char* className) { return Ref<EntityAI>(New(className)); }

  static Bytes BytesOf(const ValuePackWriter& out) { return Bytes(out.Data(), out.Data() + out.Size()); }
  static float Scalar(const EntityAI& entity, const char* name) {
    GameValue value;
    // NaN equals nothing, itself included, so a variable that was not loaded fails the comparison
    // instead of passing as 0.
    return entity.Variables().VarGet(name, value) ? value.GetScalar() : NAN;
  }

  // A survivor with a backpack on its back holding a hammer at (1, 2) and
  // beans with a quantity of 1.
  Ref<EntityAI> Packed() {
    Ref<EntityAI> survivor = Make("Survivor");
    EntityAI* const backpack = survivor->CreateAttachmentEx("Backpack", kBack);
    EXPECT_NE(backpack, nullptr);
    // The hammer goes in first, so the beans are cargo entry 1, the index by which later tests
    // fetch them.
    EntityAI* const hammer = backpack->CreateEntityInCargoEx("Hammer", 1, 2);
    EntityAI* const beans = backpack->CreateEntityInCargo("Beans");
    EXPECT_NE(hammer, nullptr);
    EXPECT_NE(beans, nullptr);
    hammer->SetDamage(0.5f, true);
    beans->SetVariable("quantity", GameValue(1.0f));
    survivor->SetVariable("health", GameValue(87.0f));
    return survivor;
  }

  StoreSlots slots_;
  FixtureHooks hooks_;
  ParamFile config_;
  std::map<std::string, Ref<EntityAIType>> types_;
};

// --- the stored block and its values -----------------------------------------------------------------

TEST_F(EntityStoreRecordTest, ATypeWithoutStoredVariablesOrScriptDataWritesTheSixByteBlock) {
  // Plain has no stored variables and the hooks write nothing, so the block is at its smallest:
  // 0xC3 for true, four zero bytes for the script count, and 0x80 for a container without entries.
  const Ref<EntityAI> plain = Make("Plain");
  ValuePackWriter out;
  plain->CallOnStoreSave(out);
  EXPECT_EQ(BytesOf(out), (Bytes{0xC3, 0x00, 0x00, 0x00, 0x00, 0x80}));
  ValuePackReader in(out.Data(), out.Size());
  EXPECT_TRUE(plain->CallOnStoreLoad(in));
  EXPECT_EQ(in.Remaining(), 0u);
}

// Each value is saved alone, so the byte at a fixed place shows which form was chosen, and is then
// loaded again to show what that form loses.
TEST_F(EntityStoreRecordTest, ScalarsTravelAsIntegersOnlyWhileWholeAndBelowTwoToTheTwentyFour) {
  struct Case {
    float value;
    uint8_t code;
    float tolerance;
  };
  // 3 is its own code. 0.25 goes into 16 bits as a fraction of 65535, and 0.25 x 65535 = 16383.75
  // is not whole, hence the tolerance. 16777215 is 2^24 - 1 and still travels as an integer; from
  // 2^24 on, and for negative fractions, the plain float is used and comes back exactly.
  const Case cases[] = {
      {3.0f, 0x03, 0.0f},          {0.25f, 0xC9, 1.0f / 65535.0f}, {1234.5f, 0xCA, 0.0f},
      {16777215.0f, 0xD2, 0.0f},   {16777216.0f, 0xCA, 0.0f},      {3.0e9f, 0xCA, 0.0f},
      {-2.5f, 0xCA, 0.0f},
  };
  for (const Case& c : cases) {
    const Ref<EntityAI> beans = Make("Beans");
    beans->SetVariable("value", GameValue(c.value));
    ValuePackWriter out;
    beans->CallOnStoreSave(out);
    // present, the script count, a one-entry container, the name "value".
    const size_t valueAt = 1 + 4 + 1 + 1 + 5;
    ASSERT_GT(out.Size(), valueAt);
    EXPECT_EQ(out.Data()[valueAt], c.code) << c.value;
    const Ref<EntityAI> loaded = Make("Beans");
    ValuePackReader in(out.Data(), out.Size());
    ASSERT_TRUE(loaded->CallOnStoreLoad(in)) << c.value;
    EXPECT_NEAR(Scalar(*loaded, "value"), c.value, c.tolerance) << c.value;
  }
}

TEST_F(EntityStoreRecordTest, ValuesOfEveryStoredKindComeBackAndAnUnsupportedArrayElementKeepsItsPlace) {
  const Ref<EntityAI> beans = Make("Beans");
  GameArrayType inner;
  inner.Add(GameValue("deep"));
  GameArrayType list;
  list.Add(GameValue(1.0f));
  // A nil value has no stored form. It is logged on saving, yet it must still occupy index 1,
  // otherwise the inner array would move from 2 to 1 when read back.
  list.Add(GameValue());
  list.Add(GameValue(inner));
  beans->SetVariable("list", GameValue(list));
  beans->SetVariable("opened", GameValue(true));
  beans->SetVariable("label", GameValue("tin"));
  ValuePackWriter out;
  beans->CallOnStoreSave(out);
  EXPECT_TRUE(Logged("Saving array to database: type"));
  const Ref<EntityAI> loaded = Make("Beans");
  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(loaded->CallOnStoreLoad(in));
  GameValue value;
  ASSERT_TRUE(loaded->Variables().VarGet("list", value));
  const GameArrayType& read = value.GetArray();
  ASSERT_EQ(read.Size(), 3);
  EXPECT_EQ(read[0].GetScalar(), 1.0f);
  EXPECT_TRUE(read[1].IsNilOrEmpty());
  // The nested array shows that elements are read recursively, not only at the top level.
  ASSERT_EQ(read[2].GetArray().Size(), 1);
  EXPECT_STREQ(read[2].GetArray()[0].GetString().CStr(), "deep");
  ASSERT_TRUE(loaded->Variables().VarGet("opened", value));
  EXPECT_TRUE(value.GetBool());
  ASSERT_TRUE(loaded->Variables().VarGet("label", value));
  EXPECT_STREQ(value.GetString().CStr(), "tin");
}

TEST_F(EntityStoreRecordTest, ABlockOfMoreVariablesThanTheCapIsRefused) {
  ValuePackWriter out;
  out.WriteBool(true);
  out.WriteRawInt32(0);
  // The header claims one variable more than allowed, and the loop, running up to and including
  // the cap, really writes that many. The block is otherwise complete, so the refusal can only
  // come from the count.
  out.WriteContainerHeader(StoreRecordLimits::kMaxVariables + 1);
  for (int i = 0; i <= StoreRecordLimits::kMaxVariables; ++i) {
    out.WriteString("value");
    out.WriteInt(i);
  }
  const Ref<EntityAI> beans = Make("Beans");
  ValuePackReader in(out.Data(), out.Size());
  EXPECT_FALSE(beans->CallOnStoreLoad(in));
  EXPECT_TRUE(Logged("Stored variables of \"Beans\" refused"));
}

// --- item records --------------------------------------------------------------------------------------

TEST_F(EntityStoreRecordTest, DamageIsWrittenClampedInItsShortFormsAndOnlyAppliedAboveZero) {
  // Shows the exact bytes for no, full and excessive damage, then the value that an item loaded
  // from them ends up with.
  struct Case {
    float damage;
    Bytes code;
    float loaded;
  };
  // Zero has a one-byte form. Full damage is the largest 16-bit fraction, 0xFFFF, and 1.5 is
  // clamped to the same bytes, so it loads as 1.
  const Case cases[] = {{0.0f, {0xC7}, 0.0f}, {1.0f, {0xC9, 0xFF, 0xFF}, 1.0f}, {1.5f, {0xC9, 0xFF, 0xFF}, 1.0f}};
  for (const Case& c : cases) {
    const Ref<EntityAI> plain = Make("Plain");
    if (c.damage > 0.0f) plain->SetDamageRaw(c.damage);
    ValuePackWriter out;
    // Saved by class name, for the slot "cargo" with -1 as row and column, so the loading parent
    // chooses the cell.
    plain->SaveCharacterItem(out, true, nullptr, "cargo", -1, -1);
    // Length, "Plain", row, column, quick bar, "cargo", body length, true.
    const size_t damageAt = 4 + 6 + 3 + 6 + 4 + 1;
    ASSERT_GE(out.Size(), damageAt + c.code.size());
    EXPECT_EQ(Bytes(out.Data() + damageAt, out.Data() + damageAt + c.code.size()), c.code) << c.damage;
    const Ref<EntityAI> pouch = Make("Pouch");
    QuickBarPairs quickBar;
    ValuePackReader in(out.Data(), out.Size());
    ASSERT_TRUE(pouch->LoadCharacterItems(in, nullptr, quickBar, true));
    ASSERT_EQ(pouch->GetCargo()->Count(), 1);
    EXPECT_NEAR(pouch->GetCargo()->Entries().front().item->GetDamage(), c.loaded, 1e-6f) << c.damage;
  }
}

TEST_F(EntityStoreRecordTest, ATreeComesBackWithItsSlotsCellsDamageAndVariablesInBothForms) {
  // The two passes store the classes by name and by hash. The hash pass also needs ClassNameOfHash
  // to turn each hash back into a class.
  for (const bool nameForm : {true, false}) {
    const Ref<EntityAI> stored = Packed();
    ValuePackWriter out;
    stored->SaveCharacterChildren(out, stored.Get(), nameForm);
    const Ref<EntityAI> survivor = Make("Survivor");
    QuickBarPairs quickBar;
    ValuePackReader in(out.Data(), out.Size());
    survivor->LoadCharacterChildren(in, survivor.Get(), quickBar, nameForm);
    // No byte may be left over, which shows that saving and loading agree on the layout of the
    // whole tree.
    EXPECT_EQ(in.Remaining(), 0u);
    EntityAI* const backpack = survivor->FindAttachment(kBack);
    ASSERT_NE(backpack, nullptr) << nameForm;
    EXPECT_STREQ(backpack->GetAIType()->GetClassName().CStr(), "Backpack");
    ASSERT_EQ(backpack->GetCargo()->Count(), 2);
    EntityAI* const hammer = backpack->GetCargo()->FindEntityInCargoOn(1, 2);
    ASSERT_NE(hammer, nullptr);
    EXPECT_STREQ(hammer->GetAIType()->GetClassName().CStr(), "Hammer");
    // 0.5 x 65535 is 32767.5, so the 16-bit form cannot hold it exactly and one step of error is
    // allowed.
    EXPECT_NEAR(hammer->GetDamage(), 0.5f, 1.0f / 65535.0f);
    const CargoEntry* const beans = backpack->GetCargo()->EntryAt(1);
    ASSERT_NE(beans, nullptr);
    EXPECT_EQ(Scalar(*beans->item, "quantity"), 1.0f);
    // Nothing failed to load, so there is nothing to carry over to a later save.
    EXPECT_EQ(survivor->KeptStore(), nullptr);
  }
}

TEST_F(EntityStoreRecordTest, CargoItemsArePlacedByTheirCellsOrAnywhereAndSupplyReadsAsCargo) {
  struct Case {
    const char* slot;
    int32_t row;
    int32_t column;
    int32_t expectRow;
    int32_t expectColumn;
  };
  // A cell counts only when both row and column are given; if either is -1 the item goes to the
  // first free cell, (0, 0) in an empty backpack. The slot name is matched without regard to case.
  const Case cases[] = {{"cargo", 1, 1, 1, 1}, {"supply", 0, 1, 0, 1}, {"CARGO", -1, 1, 0, 0}, {"cargo", 1, -1, 0, 0}};
  for (const Case& c : cases) {
    const Ref<EntityAI> hammer = Make("Hammer");
    ValuePackWriter out;
    hammer->SaveCharacterItem(out, true, nullptr, c.slot, c.row, c.column);
    const Ref<EntityAI> backpack = Make("Backpack");
    QuickBarPairs quickBar;
    ValuePackReader in(out.Data(), out.Size());
    ASSERT_TRUE(backpack->LoadCharacterItems(in, nullptr, quickBar, true)) << c.slot;
    ASSERT_EQ(backpack->GetCargo()->Count(), 1) << c.slot;
    EXPECT_EQ(backpack->GetCargo()->Entries().front().row, c.expectRow) << c.slot << c.row << c.column;
    EXPECT_EQ(backpack->GetCargo()->Entries().front().column, c.expectColumn) << c.slot << c.row << c.column;
  }
}

TEST_F(EntityStoreRecordTest, AnItemOfAnUnknownSlotIsSkippedWithItsChildrenKeptAndWrittenBackWhileItsSiblingsLoad) {
  const Ref<EntityAI> pouch = Make("Pouch");
  ASSERT_NE(pouch->CreateEntityInCargo("Beans"), nullptr);
  const Ref<EntityAI> backpack = Make("Backpack");
  // The pouch is saved for a slot that the table does not hold, with beans inside, so its record
  // also carries a child that must not get lost.
  ValuePackWriter lost;
  pouch->SaveCharacterItem(lost, true, nullptr, "Nowhere", -1, -1);
  ValuePackWriter out;
  // The child list starts with a raw count. The unplaceable record comes first, so the backpack
  // loads only if the reader finds the end of the failed one correctly.
  out.WriteRawInt32(2);
  out.WriteRawBytes(lost.Data(), lost.Size());
  backpack->SaveCharacterItem(out, true, nullptr, "Back", -1, -1);
  const Ref<EntityAI> survivor = Make("Survivor");
  QuickBarPairs quickBar;
  ValuePackReader in(out.Data(), out.Size());
  survivor->LoadCharacterChildren(in, survivor.Get(), quickBar, true);
  EXPECT_TRUE(Logged("CHARACTER LOAD ERROR: Item 'Pouch' could not be loaded"));
  EXPECT_NE(survivor->FindAttachment(kBack), nullptr);
  EXPECT_EQ(survivor->AttachmentsCount(), 1);
  ASSERT_NE(survivor->KeptStore(), nullptr);
  EXPECT_EQ(survivor->KeptStore()->childCount, 1);
  ValuePackWriter again;
  // The next save writes the live backpack and the kept pouch, so the count is 1 + 1 = 2. The kept
  // record follows the live ones, which is why the tail of the output is compared with the
  // original bytes.
  survivor->SaveCharacterChildren(again, survivor.Get(), true);
  const Bytes written = BytesOf(again);
  int32_t count = 0;
  std::memcpy(&count, written.data(), 4);
  EXPECT_EQ(count, 2);
  const Bytes lostBytes = BytesOf(lost);
  ASSERT_GE(written.size(), lostBytes.size());
  EXPECT_EQ(Bytes(written.end() - static_cast<std::ptrdiff_t>(lostBytes.size()), written.end()), lostBytes);
}

TEST_F(EntityStoreRecordTest, AClassTheHashFormCannotNameIsDroppedAsFourBytesAndKeptOnLoad) {
  hooks_.forgotten = "Hammer";
  const Ref<EntityAI> hammer = Make("Hammer");
  ValuePackWriter out;
  hammer->SaveCharacterItem(out, false, nullptr, "cargo", 0, 0);
  // In the hash form, an item whose class has no hash leaves only a length of -1, four 0xFF bytes,
  // with no body behind it.
  EXPECT_EQ(BytesOf(out), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  ValuePackWriter children;
  // The marker is put into a child list of one, as a saved parent would contain it. Loading has to
  // step over it without reporting an error and without asking the world for an entity.
  children.WriteRawInt32(1);
  children.WriteRawBytes(out.Data(), out.Size());
  const Ref<EntityAI> survivor = Make("Survivor");
  QuickBarPairs quickBar;
  ValuePackReader in(children.Data(), children.Size());
  survivor->LoadCharacterChildren(in, survivor.Get(), quickBar, false);
  EXPECT_FALSE(Logged("CHARACTER LOAD ERROR"));
  EXPECT_EQ(world_.vehicleNames.size(), 0u);
}

// One item record made by hand: "Plain" in the cargo, an empty body and the
// given children.
Bytes HandRecord(const std::vector<Bytes>& children) {
  // The body is built first because its length goes in front of it; that length does not include
  // its own four bytes.
  ValuePackWriter body;
  body.WriteString("Plain");
  // Row, column and quick bar, all -1 for not given.
  body.WriteInt(-1);
  body.WriteInt(-1);
  body.WriteInt(-1);
  body.WriteString("cargo");
  // A body length of 0, so neither damage nor variables follow, then the raw child count. Each
  // child is a complete record with its own length.
  body.WriteRawInt32(0);
  body.WriteRawInt32(static_cast<int32_t>(children.size()));
  for (const Bytes& child : children) body.WriteRawBytes(child.data(), child.size());
  ValuePackWriter out;
  out.WriteRawInt32(static_cast<int32_t>(body.Size()));
  out.WriteRawBytes(body.Data(), body.Size());
  return Bytes(out.Data(), out.Data() + out.Size());
}

TEST_F(EntityStoreRecordTest, ARecordPastTheDepthOrItemBoundsMakesNothingAndIsKeptWhole) {
  // The innermost record plus kMaxDepth wrappers goes one level beyond the cap: 33 levels where
  // the log names 32.
  Bytes deep = HandRecord({});
  for (int i = 0; i < StoreRecordLimits::kMaxDepth; ++i) deep = HandRecord({deep});
  // The children alone reach the item cap, and the record that holds them is one more: 4097 items
  // against 4096.
  const Bytes wide = HandRecord(std::vector<Bytes>(StoreRecordLimits::kMaxItemsPerCharacter, HandRecord({})));
  for (const Bytes* record : std::vector<const Bytes*>{&deep, &wide}) {
    ValuePackWriter out;
    out.WriteRawInt32(1);
    out.WriteRawBytes(record->data(), record->size());
    const Ref<EntityAI> survivor = Make("Survivor");
    // Cleared for each record so that the check below sees only what this load asked the world to
    // make.
    world_.vehicleNames.clear();
    QuickBarPairs quickBar;
    ValuePackReader in(out.Data(), out.Size());
    survivor->LoadCharacterChildren(in, survivor.Get(), quickBar, true);
    // The bounds must be checked before anything is created, otherwise part of the tree would
    // already exist when the limit is hit.
    EXPECT_TRUE(world_.vehicleNames.empty());
    ASSERT_NE(survivor->KeptStore(), nullptr);
    // The kept bytes are the record alone; the leading child count is not part of them, as it is
    // held separately.
    EXPECT_EQ(survivor->KeptStore()->childRecords, *record);
  }
  EXPECT_TRUE(Logged("nested deeper than 32"));
  EXPECT_TRUE(Logged("more than 4096 items"));
}

TEST_F(EntityStoreRecordTest, AnUnreadableStoredBlockIsKeptAndTheDamageAndChildrenBehindItStillLoad) {
  const Ref<EntityAI> backpack = Make("Backpack");
  ASSERT_NE(backpack->CreateEntityInCargo("Hammer"), nullptr);
  backpack->SetDamageRaw(0.75f);
  ValuePackWriter out;
  backpack->SaveCharacterItem(out, true, nullptr, "Back", -1, -1);
  Bytes bytes = BytesOf(out);
  // The block's script count claims data no OnStoreLoad can read.
  const size_t blockAt = 4 + 9 + 3 + 5 + 4 + 1 + 3;
  ASSERT_EQ(bytes[blockAt], 0xC3);
  // The count is a little-endian int32 and this is its lowest byte, so it now claims 2. No byte is
  // added, so the record's lengths still hold.
  bytes[blockAt + 1] = 0x02;
  // The whole block is six bytes, as the Backpack stores no variables. A copy is taken to compare
  // with what the entity keeps.
  const Bytes storedBlock(bytes.begin() + static_cast<std::ptrdiff_t>(blockAt), bytes.begin() + blockAt + 6);
  const Ref<EntityAI> survivor = Make("Survivor");
  QuickBarPairs quickBar;
  ValuePackReader in(bytes.data(), bytes.size());
  ASSERT_TRUE(survivor->LoadCharacterItems(in, survivor.Get(), quickBar, true));
  EntityAI* const loaded = survivor->FindAttachment(kBack);
  ASSERT_NE(loaded, nullptr);
  EXPECT_NEAR(loaded->GetDamage(), 0.75f, 1.0f / 65535.0f);
  // The children start at a place given by the body length, not by how far the block was read, so
  // the hammer still arrives.
  EXPECT_EQ(loaded->GetCargo()->Count(), 1);
  ASSERT_NE(loaded->KeptStore(), nullptr);
  EXPECT_EQ(loaded->KeptStore()->storedBlock, storedBlock);
  ValuePackWriter again;
  loaded->SaveCharacterItem(again, true, nullptr, "Back", -1, -1);
  // The kept block is written back in place of a newly made one, so saving the loaded item
  // reproduces the altered record byte for byte.
  EXPECT_EQ(BytesOf(again), bytes);
}

// --- the storage record -----------------------------------------------------------------------------

class StorageRecordTest : public EntityStoreRecordTest {
 protected:
  // The lambda reaches New through the base fixture, which is fully constructed before this
  // member.
  NestedChildren children_{[this](const std::string& name) { return New(name.c_str()); }};
};

TEST_F(StorageRecordTest, ATreeWithVariablesAndEconomyValuesRoundTrips) {
  const Ref<EntityAI> stored = Packed();
  EntityAI* const beans = stored->FindAttachment(kBack)->GetCargo()->EntryAt(1)->item.Get();
  GameArrayType list;
  list.Add(GameValue("a"));
  list.Add(GameValue(true));
  list.Add(GameValue());
  beans->SetVariable("list", GameValue(list));
  beans->SetVariable("label", GameValue("tin"));
  stored->SetDamageRaw(0.25f);
  // The link is returned by reference, so the values set here are the ones that SaveStorage
  // writes.
  EconomyLink& link = stored->EnsureEconomyLink();
  link.lifetime = 3600.0f;
  link.eventSpawnIndex = 7;
  link.sourceKind = 4;
  link.persistentId = 4242;
  ValuePackWriter out;
  stored->SaveStorage(out, children_);
  const Ref<EntityAI> survivor = Make("Survivor");
  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(survivor->LoadStorage(in, children_));
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(Scalar(*survivor, "health"), 87.0f);
  // Compared exactly, unlike in the character record: 0.25 would not survive a 16-bit fraction, so
  // this form has to keep the full float.
  EXPECT_EQ(survivor->GetDamage(), 0.25f);
  ASSERT_NE(survivor->GetEconomyRecord(), nullptr);
  EXPECT_EQ(survivor->GetEconomyRecord()->lifetime, 3600.0f);
  EXPECT_EQ(survivor->GetEconomyRecord()->eventSpawnIndex, 7);
  EXPECT_EQ(survivor->GetEconomyRecord()->sourceKind, 4);
  EXPECT_EQ(survivor->GetEconomyRecord()->persistentId, 4242);
  EntityAI* const backpack = survivor->FindAttachment(kBack);
  ASSERT_NE(backpack, nullptr);
  EntityAI* const hammer = backpack->GetCargo()->FindEntityInCargoOn(1, 2);
  ASSERT_NE(hammer, nullptr);
  EXPECT_EQ(hammer->GetDamage(), 0.5f);
  const CargoEntry* const loadedBeans = backpack->GetCargo()->EntryAt(1);
  ASSERT_NE(loadedBeans, nullptr);
  EXPECT_EQ(Scalar(*loadedBeans->item, "quantity"), 1.0f);
  GameValue value;
  ASSERT_TRUE(loadedBeans->item->Variables().VarGet("list", value));
  ASSERT_EQ(value.GetArray().Size(), 3);
  EXPECT_STREQ(value.GetArray()[0].GetString().CStr(), "a");
  EXPECT_TRUE(value.GetArray()[1].GetBool());
  // As in the character store, a nil element keeps its place, so the array still has three
  // elements.
  EXPECT_TRUE(value.GetArray()[2].IsNilOrEmpty());
}

TEST_F(StorageRecordTest, ScriptDataReadShorterOrLongerIsSkippedToTheEndOffsetAndTheTailStillReads) {
  struct Case {
    int written;
    int read;
  };
  // Three words written and one read leaves data behind; one written and three read runs into the
  // fields that follow. In both cases the stored end offset has to bring the reader back to the
  // right place.
  for (const Case c : {Case{3, 1}, Case{1, 3}}) {
    hooks_.scriptWritten = c.written;
    hooks_.scriptRead = 0;
    const Ref<EntityAI> stored = Make("Hammer");
    stored->SetVariable("wear", GameValue(0.5f));
    stored->SetDamageRaw(0.5f);
    stored->EnsureEconomyLink().persistentId = 99;
    ValuePackWriter out;
    stored->SaveStorage(out, children_);
    // Set only after saving, so the record holds one amount of script data and the loading side
    // asks for another.
    hooks_.scriptRead = c.read;
    const Ref<EntityAI> loaded = Make("Hammer");
    ValuePackReader in(out.Data(), out.Size());
    ASSERT_TRUE(loaded->LoadStorage(in, children_));
    EXPECT_TRUE(Logged("!!! Scripted variables corrupted upon \"Hammer\""));
    // The variable, the damage and the economy id must all be intact in spite of the mismatch, and
    // the record must be used up completely.
    EXPECT_EQ(Scalar(*loaded, "wear"), 0.5f);
    EXPECT_EQ(loaded->GetDamage(), 0.5f);
    EXPECT_EQ(loaded->GetEconomyRecord()->persistentId, 99);
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

TEST_F(StorageRecordTest, TwoHundredFiftySixAttachmentsLoadAndMoreAreSkippedWithTheRestOfTheRecordRead) {
  const Ref<EntityAI> rack = Make("Rack");
  // Ids 0 to 255 are the numbered slots, each taking one Pin, which fills the rack to exactly the
  // cap. The cap itself is still allowed.
  for (int32_t slot = 0; slot < 256; ++slot) ASSERT_NE(rack->CreateAttachmentEx("Pin", slot), nullptr) << slot;
  rack->SetVariable("value", GameValue(5.0f));
  rack->EnsureEconomyLink().persistentId = 12;
  ValuePackWriter out;
  rack->SaveStorage(out, children_);
  {
    const Ref<EntityAI> loaded = Make("Rack");
    ValuePackReader in(out.Data(), out.Size());
    ASSERT_TRUE(loaded->LoadStorage(in, children_));
    EXPECT_EQ(loaded->AttachmentsCount(), 256);
  }
  // A bare rack's record with 257 (empty) entries: the count passes the
  // cap. The end offset of the variables behind them moves with them.
  const Ref<EntityAI> bare = Make("Rack");
  bare->SetVariable("value", GameValue(5.0f));
  bare->EnsureEconomyLink().persistentId = 12;
  ValuePackWriter bareOut;
  bare->SaveStorage(bareOut, children_);
  // In a record without attachments the count is at byte 4 and the variables' end offset directly
  // behind it at byte 8.
  Bytes bytes = BytesOf(bareOut);
  const int32_t count = 257;
  std::memcpy(bytes.data() + 4, &count, 4);
  // Each inserted zero byte is an entry with an empty slot name and no item, so 257 entries take
  // 257 bytes.
  bytes.insert(bytes.begin() + 8, static_cast<size_t>(count), 0);
  int32_t end = 0;
  // The end offset has moved from byte 8 to 8 + 257 = 265. It is an absolute position, so it must
  // also grow by 257 to point at the same data as before.
  std::memcpy(&end, bytes.data() + 8 + count, 4);
  end += count;
  std::memcpy(bytes.data() + 8 + count, &end, 4);
  const Ref<EntityAI> loaded = Make("Rack");
  ValuePackReader in(bytes.data(), bytes.size());
  ASSERT_TRUE(loaded->LoadStorage(in, children_));
  // Going over the cap drops the whole list rather than loading the first 256, while the variables
  // and economy values behind it are still read.
  EXPECT_EQ(loaded->AttachmentsCount(), 0);
  EXPECT_TRUE(Logged("257 attachments, at most 256"));
  EXPECT_EQ(Scalar(*loaded, "value"), 5.0f);
  EXPECT_EQ(loaded->GetEconomyRecord()->persistentId, 12);
}

TEST_F(StorageRecordTest, AnAttachmentOfAnUnknownSlotIsSkippedAndTheOthersLoad) {
  const Ref<EntityAI> stored = Packed();
  // The pouch's inventorySlot is Hips, so it lands there and is the attachment expected to
  // survive.
  ASSERT_NE(stored->CreateAttachment("Pouch"), nullptr);
  stored->EnsureEconomyLink();
  ValuePackWriter out;
  stored->SaveStorage(out, children_);
  Bytes bytes = BytesOf(out);
  // "back" becomes "bock".
  const std::string back = "back";
  // The search is case-sensitive, so it passes over the class name "Backpack" and hits the slot
  // name, which the table holds in lower case. The new name has the same length, so no offset in
  // the record changes.
  const auto at = std::search(bytes.begin(), bytes.end(), back.begin(), back.end());
  ASSERT_NE(at, bytes.end());
  at[1] = 'o';
  const Ref<EntityAI> survivor = Make("Survivor");
  ValuePackReader in(bytes.data(), bytes.size());
  ASSERT_TRUE(survivor->LoadStorage(in, children_));
  EXPECT_TRUE(Logged("attachment slot \"bock\" is not known; its item is kept for the next save"));
  // One skip covers the backpack together with the hammer and beans inside it, since they lie
  // within its end offset.
  EXPECT_EQ(children_.skipped, 1);
  EXPECT_EQ(survivor->FindAttachment(kBack), nullptr);
  EXPECT_EQ(survivor->AttachmentsCount(), 1);
  EXPECT_EQ(Scalar(*survivor, "health"), 87.0f);

}

// The entry of a slot the table does not know is kept and written back by
// the next save inside the attachment list, counted, its record as it was
// read at its file offset; once the slot is known it loads again.
TEST_F(StorageRecordTest, AnAttachmentOfAnUnknownSlotIsKeptAndWrittenBackInTheAttachmentList) {
  const Ref<EntityAI> stored = Packed();
  ASSERT_NE(stored->CreateAttachment("Pouch"), nullptr);
  stored->EnsureEconomyLink();
  ValuePackWriter out;
  stored->SaveStorage(out, children_);
  Bytes bytes = BytesOf(out);
  const std::string hips = "hips";
  const auto at = std::search(bytes.begin(), bytes.end(), hips.begin(), hips.end());
  ASSERT_NE(at, bytes.end());
  // This time the hips slot is renamed, so the pouch is the one that cannot be placed and the
  // backpack loads.
  at[1] = 'o';
  const Ref<EntityAI> survivor = Make("Survivor");
  ValuePackReader in(bytes.data(), bytes.size());
  ASSERT_TRUE(survivor->LoadStorage(in, children_));
  EXPECT_EQ(survivor->AttachmentsCount(), 1);

  ValuePackWriter again;
  survivor->SaveStorage(again, children_);
  ASSERT_EQ(children_.kept.size(), 1u);
  // storedAt points into the first buffer, so the kept record can be checked against the very
  // bytes it was read from.
  const auto& [storedAt, record] = children_.kept[0];
  ASSERT_LE(storedAt + record.size(), bytes.size());
  EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(storedAt)));
  Bytes resaved = BytesOf(again);
  int32_t attachments = 0;
  // The count at byte 4 covers the live backpack and the kept pouch, 1 + 1.
  std::memcpy(&attachments, resaved.data() + 4, 4);
  EXPECT_EQ(attachments, 2);
  const std::string hops = "hops";
  const auto slot = std::search(resaved.begin(), resaved.end(), hops.begin(), hops.end());
  ASSERT_NE(slot, resaved.end());
  // Turning "hops" back into "hips" makes the slot known again. The load that follows shows that
  // the kept entry was written as a normal attachment, readable without special handling.
  slot[1] = 'i';
  const Ref<EntityAI> restored = Make("Survivor");
  ValuePackReader in2(resaved.data(), resaved.size());
  ASSERT_TRUE(restored->LoadStorage(in2, children_));
  EXPECT_EQ(restored->AttachmentsCount(), 2);
  ASSERT_NE(restored->FindAttachment(kBack), nullptr);
  EXPECT_EQ(restored->FindAttachment(kBack)->GetCargo()->Count(), 2);
  EXPECT_NE(restored->FindAttachment(kBack + 1), nullptr);
  // KeptStore may be null when nothing was kept, so a missing store is counted as no kept
  // attachments.
  EXPECT_EQ(restored->KeptStore() != nullptr ? restored->KeptStore()->attachments.size() : 0u, 0u);
}

TEST_F(StorageRecordTest, ARecordCutShortIsRefusedWithoutCrashing) {
  const Ref<EntityAI> stored = Packed();
  stored->EnsureEconomyLink();
  ValuePackWriter out;
  stored->SaveStorage(out, children_);
  // Cuts of 0, 7, 14 and so on stay below the full size, so each is a true prefix of the record
  // and must be refused. A new survivor per cut keeps what one failed load created out of the
  // next.
  for (size_t cut = 0; cut < out.Size(); cut += 7) {
    const Ref<EntityAI> survivor = Make("Survivor");
    ValuePackReader in(out.Data(), cut);
    EXPECT_FALSE(survivor->LoadStorage(in, children_)) << cut;
  }
}

}  // namespace
}  // namespace entity_store_record_test
