#include "config/class_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/param_archive.h"
#include "config/param_value.h"
#include "tests/config/config_fixture.h"
#include "tests/config/config_text.h"

namespace {

using vorn::test::RecordingFrameFunctions;

TEST(ClassDbTest, BaseObjectsAnswerNeutrallyAndIgnoreChanges) {
  RecordingFrameFunctions recorder;
  const ClassDbFunctions functions;
  EXPECT_EQ(functions.GetNoEntryError(), 0);
  EXPECT_EQ(functions.GetBadValueError(), 0);
  const Ref<ClassDb> db = functions.CreateClassDb();
  ASSERT_TRUE(db);
  EXPECT_EQ(db->GetRoot(), nullptr);
  db->Clear();

  ClassEntry entry;
  entry.AddInt("x", 1);
  entry.AddValue(2.0f);
  EXPECT_EQ(entry.GetEntryCount(), 0);
  EXPECT_EQ(entry.FindEntry("x"), nullptr);
  EXPECT_EQ(entry.AddClass("C"), nullptr);
  EXPECT_EQ(entry.GetItem(0), nullptr);
  EXPECT_EQ(entry.GetInt64(), 0);
  EXPECT_TRUE(entry.GetContext("x").IsNull());
  int32_t number = 5;
  float real = 0.5f;
  RString text("kept");
  float tuple[2] = {1.0f, 2.0f};
  EXPECT_FALSE(entry.ReadInt("x", number));
  EXPECT_FALSE(entry.ReadFloat("x", real));
  EXPECT_FALSE(entry.ReadString("x", text));
  EXPECT_EQ(entry.ReadFloats("x", tuple, 2), 0);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(real, 0.5f);
  EXPECT_STREQ(text.CStr(), "kept");
  EXPECT_EQ(tuple[1], 2.0f);
  EXPECT_FALSE(ClassArrayItem().GetBool());
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(ClassDbTest, TreeDatabaseWritesAndReadsThroughEntries) {
  const ParamClassDbFunctions& functions = ParamClassDbFunctions::Instance();
  EXPECT_EQ(functions.GetNoEntryError(), 10);
  EXPECT_EQ(functions.GetBadValueError(), 3);
  const Ref<ClassDb> db = functions.CreateClassDb();
  std::unique_ptr<ClassEntry> root = db->GetRoot();
  ASSERT_NE(root, nullptr);

  std::unique_ptr<ClassEntry> player = root->AddClass("Player");
  ASSERT_NE(player, nullptr);
  player->AddInt("version", 3);
  player->AddInt64("id", int64_t{1} << 40);
  player->Add("name", "Survivor");
  player->AddFloat("health", 0.75f);
  std::unique_ptr<ClassEntry> items = player->AddArray("items");
  ASSERT_NE(items, nullptr);
  items->AddValue("apple");
  items->AddValue(2);

  std::unique_ptr<ClassEntry> found = root->FindEntry("player");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetEntryCount(), 5);
  EXPECT_EQ(found->FindEntry("version")->GetInt(), 3);
  EXPECT_EQ(found->FindEntry("id")->GetInt64(), int64_t{1} << 40);
  EXPECT_STREQ(found->FindEntry("name")->GetValueText().CStr(), "Survivor");
  EXPECT_EQ(found->FindEntry("health")->GetFloat(), 0.75f);
  std::unique_ptr<ClassEntry> list = found->GetEntryByIndex(4);
  EXPECT_EQ(list->GetSize(), 2);
  EXPECT_STREQ(list->GetItem(0)->GetValueText().CStr(), "apple");
  EXPECT_TRUE(list->GetItem(1)->GetBool());
  EXPECT_STREQ(found->GetContext("x").CStr(), "/Player.x");  // the root has no name

  // Numbers of an array are read only when there are enough of them.
  std::unique_ptr<ClassEntry> pos = player->AddArray("pos");
  pos->AddValue(1.5f);
  pos->AddValue(-2.0f);
  pos->AddValue(3);
  float tuple[4] = {9.0f, 9.0f, 9.0f, 9.0f};
  EXPECT_EQ(found->ReadFloats("pos", tuple, 4), 3);
  EXPECT_EQ(tuple[0], 9.0f);
  EXPECT_EQ(found->ReadFloats("pos", tuple, 3), 3);
  EXPECT_EQ(tuple[0], 1.5f);
  EXPECT_EQ(tuple[1], -2.0f);
  EXPECT_EQ(tuple[2], 3.0f);
  EXPECT_EQ(tuple[3], 9.0f);
  EXPECT_EQ(found->ReadFloats("nothing", tuple, 3), 0);
  // Reading past the end gives what each item read there gives.
  found->FindEntry("pos")->GetItemFloats(tuple, 4);
  EXPECT_EQ(tuple[2], 3.0f);
  EXPECT_EQ(tuple[3], 0.0f);
  pos.reset();

  found->DeleteMember("health");
  EXPECT_EQ(player->FindEntry("health"), nullptr);
  // Entries inside the tree must be released before it is cleared.
  list.reset();
  items.reset();
  found.reset();
  player.reset();
  db->Clear();
  EXPECT_EQ(root->GetEntryCount(), 0);
}

TEST(ClassDbTest, TestsOfManyNamesAtOnceAnswerAsEachTestAlone) {
  // An entry without a class behind it, and a saving archive, where every
  // member counts as there.
  const Ref<ClassDb> db = ParamClassDbFunctions::Instance().CreateClassDb();
  const std::unique_ptr<ClassEntry> root = db->GetRoot();
  root->AddInt("value", 1);
  const std::unique_ptr<ClassEntry> value = root->FindEntry("value");
  const MemberNames names{"value", "x", "value"};
  EXPECT_EQ(value->HasEntries(names), 0u);
  EXPECT_EQ(root->HasEntries(names), 0b101u);
  EXPECT_EQ(ClassEntry().HasEntries(names), 0u);
  ParamArchiveSave saving(1);
  EXPECT_EQ(saving.ExistingMembers(names), 0b111u);
  EXPECT_EQ(saving.ExistingMembers(MemberNames{}), 0u);
}

TEST(ClassDbTest, MissingEntriesAreNullWithoutAWarning) {
  const Ref<ClassDb> db = ParamClassDbFunctions::Instance().CreateClassDb();
  const std::unique_ptr<ClassEntry> root = db->GetRoot();
  RecordingFrameFunctions recorder;
  EXPECT_EQ(root->FindEntry("missing"), nullptr);
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(ClassDbTest, AnEntryKeepsItsClassLockedUntilReleased) {
  const Ref<ClassDb> db = ParamClassDbFunctions::Instance().CreateClassDb();
  ParamFile& file = static_cast<ParamClassDb*>(db.Get())->GetFile();
  ParamClass* const inner = file.AddClass("Inner");
  inner->AddInt("value", 1);
  const uint32_t before = inner->GetLockCount();
  {
    const std::unique_ptr<ClassEntry> root = db->GetRoot();
    const std::unique_ptr<ClassEntry> value = root->FindEntry("Inner")->FindEntry("value");
    EXPECT_EQ(inner->GetLockCount(), before + 1);
    EXPECT_EQ(value->GetInt(), 1);
  }
  EXPECT_EQ(inner->GetLockCount(), before);
}

}  // namespace

namespace class_db_read_cursor {

// What the entry finds for the name, as the tree member it stands for; null
// when nothing is found.
const ParamEntry* Found(const ClassEntry& entry, const char* name) {
  const std::unique_ptr<ClassEntry> found = entry.FindEntry(name);
  if (found == nullptr) return nullptr;
  return &*static_cast<const ParamClassEntry&>(*found).GetEntry();
}

const ParamEntry* Direct(const ParamClass& owner, const char* name) {
  const ParamEntryPtr found = owner.FindEntry(name);
  return found ? &*found : nullptr;
}

// Tests all the names at once, then reads them in turn, HasEntry first for
// those marked "?", and checks each answer against the class's own lookup
// (the test of all at once must leave the reads their answers too).
void ExpectSameAnswers(const ParamClass& owner, const std::vector<std::string>& names) {
  const ParamClassEntry entry(ParamEntryPtr(const_cast<ParamClass*>(&owner),
                                            const_cast<ParamClass*>(&owner)));
  for (size_t first = 0; first < names.size(); first += 32) {
    std::vector<const char*> batch;
    for (size_t i = first; i < std::min(names.size(), first + 32); ++i)
      batch.push_back(names[i].c_str() + (names[i][0] == '?' ? 1 : 0));
    const uint32_t present = entry.HasEntries(MemberNames(batch.data(), static_cast<int>(batch.size())));
    for (size_t i = 0; i < batch.size(); ++i)
      EXPECT_EQ((present >> i & 1u) != 0, Direct(owner, batch[i]) != nullptr) << batch[i];
  }
  for (const std::string& step : names) {
    const bool probe = step[0] == '?';
    const std::string name = probe ? step.substr(1) : step;
    const ParamEntry* const expected = Direct(owner, name.c_str());
    if (probe) {
      EXPECT_EQ(entry.HasEntry(name.c_str()), expected != nullptr) << name;
    }
    EXPECT_EQ(Found(entry, name.c_str()), expected) << name;
    if (!probe) {
      int readCount = 0;
      struct Counter final : ClassEntryReader {
        explicit Counter(int& count) : count_(count) {}
        void Read(const ClassEntry&) override { ++count_; }
        int& count_;
      } counter(readCount);
      EXPECT_EQ(entry.ReadEntry(name.c_str(), counter), expected != nullptr) << name;
      EXPECT_EQ(readCount, expected != nullptr ? 1 : 0) << name;
      // The typed reads take the same member, or leave the value alone.
      int32_t number = -12345;
      EXPECT_EQ(entry.ReadInt(name.c_str(), number), expected != nullptr) << name;
      EXPECT_EQ(number, expected != nullptr ? expected->GetInt() : -12345) << name;
      int64_t wide = -12345;
      EXPECT_EQ(entry.ReadInt64(name.c_str(), wide), expected != nullptr) << name;
      EXPECT_EQ(wide, expected != nullptr ? expected->GetInt64() : -12345) << name;
      float real = -0.5f;
      EXPECT_EQ(entry.ReadFloat(name.c_str(), real), expected != nullptr) << name;
      EXPECT_EQ(real, expected != nullptr ? expected->GetFloat() : -0.5f) << name;
      RString text("unread");
      EXPECT_EQ(entry.ReadString(name.c_str(), text), expected != nullptr) << name;
      EXPECT_STREQ(text.CStr(), expected != nullptr ? expected->GetValueString().CStr() : "unread")
          << name;
    }
  }
}

const std::vector<std::vector<std::string>>& Orders() {
  static const std::vector<std::vector<std::string>> orders = {
      {"a", "b", "c", "d", "Sub"},           // in stored order
      {"Sub", "d", "c", "b", "a"},           // reversed
      {"a", "c", "b", "d", "a", "a"},        // out of order and repeated
      {"A", "B", "missing", "C", "d"},       // any case, a missing name between
      {"a", "inherited", "b", "nothing"},    // from the base, and nowhere
      {"?a", "?b", "?zz", "?c", "d"},        // tested before each read
      {"b", "b", "b", "c", "c"},
  };
  return orders;
}

}  // namespace class_db_read_cursor

TEST(ClassDbTest, ReadCursorGivesTheLookupsAnswerInEveryOrder) {
  ParamFile file;
  ASSERT_EQ(vorn::test::ParseConfigText(
                file, "class Base { inherited = 7; a = 70; };\n"
                      "class Data : Base { a = 1; b = 2; c = 3; d = 4; class Sub { x = 1; }; };\n"),
            LSOK);
  const ParamEntryPtr data = file.FindEntry("Data");
  ASSERT_TRUE(data);
  for (const std::vector<std::string>& order : class_db_read_cursor::Orders()) {
    class_db_read_cursor::ExpectSameAnswers(*data.GetClass(), order);
  }
  // The same with a member index, as large classes have.
  data.GetClass()->OptimizeFind();
  for (const std::vector<std::string>& order : class_db_read_cursor::Orders()) {
    class_db_read_cursor::ExpectSameAnswers(*data.GetClass(), order);
  }
}

TEST(ClassDbTest, ReadCursorFindsTheFirstOfRepeatedNames) {
  // Classes forced in anew share a name; the cursor sitting on the later
  // one must not answer in place of the first.
  ParamFile file;
  ParamClassEntry root(ParamEntryPtr(&file, &file));
  root.AddInt("a", 1);
  root.AddClass("X", true)->AddInt("first", 1);
  root.AddClass("x", true)->AddInt("second", 1);
  ASSERT_EQ(file.GetEntryCount(), 3);
  class_db_read_cursor::ExpectSameAnswers(file, {"a", "X", "x", "a", "x", "X"});
  class_db_read_cursor::ExpectSameAnswers(file, {"?X", "x"});
  const ParamClassEntry reader(ParamEntryPtr(&file, &file));
  EXPECT_NE(reader.FindEntry("a"), nullptr);
  EXPECT_NE(reader.FindEntry("X"), nullptr);
  EXPECT_NE(reader.FindEntry("x")->FindEntry("first"), nullptr);
}

TEST(ClassDbTest, ReadCursorFindsMembersAddedAfterParsingAndAnswersAbsentNames) {
  // Every way of adding a member after the parse must leave it findable
  // through the reader, and names never added must stay absent, as the
  // class's own lookup says, whatever the order.
  ParamFile file;
  ASSERT_EQ(vorn::test::ParseConfigText(file, "class Data { a = 1; b = 2; };\n"), LSOK);
  ParamClass& data = *file.FindEntry("Data").GetClass();
  data.AddInt("addedInt", 3);
  data.AddInt64("addedInt64", 4);
  data.AddFloat("addedFloat", 5.0f);
  data.Add("addedText", "six");
  data.AddArray("addedArray");
  data.AddClass("AddedClass");
  data.AddEntry(std::make_unique<ParamValueInt>("addedEntry", 7));
  data.DeleteMember("b");
  data.AddInt("B", 8);
  const std::vector<std::string> order = {
      "a",          "addedInt", "?addedInt64", "addedFloat", "addedText", "ADDEDARRAY",
      "addedclass", "addedEntry", "b",         "b",          "canSmoke",  "?isDestroyed",
      "varName",    "speed",      "oid",       "angMomentum"};
  class_db_read_cursor::ExpectSameAnswers(data, order);
  data.OptimizeFind();
  class_db_read_cursor::ExpectSameAnswers(data, order);
}

TEST(ClassDbTest, ReadCursorTellsApartNamesThatShareTheirFirstCharacters) {
  // The first members are told apart by a key of their first characters:
  // names that share them, in any case, short names and names past the
  // keyed members must each be found where the class's own lookup finds
  // them, and absent names sharing a key stay absent, also after a
  // deletion moves the members up and with a member index.
  ParamFile file;
  ASSERT_EQ(vorn::test::ParseConfigText(
                file, "class Data { destroyed = 1; destroyPhase = 2; DESTroyer = 3; d = 4; de = 5;"
                      " x = 6; hit = 7; hitEffects = 8; destroyedBy = 9; abc = 10; hitch = 11; };\n"),
            LSOK);
  ParamClass& data = *file.FindEntry("Data").GetClass();
  const std::vector<std::vector<std::string>> orders = {
      {"destroyed", "destroyPhase", "DESTroyer", "d", "de", "x", "hit", "hitEffects",
       "destroyedBy", "abc", "hitch"},
      {"hitch", "abc", "destroyedBy", "hitEffects", "hit", "x", "de", "d", "DESTROYER",
       "destroyphase", "Destroyed"},
      {"?destroy", "?destroyedB", "?destroyedByX", "?hi", "?hitE", "?DESTroy", "?D", "?dE",
       "?abcd", "?ab", "?hitc", "?hitchy", "?x"},
      {"?destroyer", "destroyer", "?hitEffects", "hitEffects", "?destroyedby", "abc"},
  };
  const auto check = [&](const char* stage) {
    SCOPED_TRACE(stage);
    for (const std::vector<std::string>& order : orders) class_db_read_cursor::ExpectSameAnswers(data, order);
  };
  check("parsed");
  data.DeleteMember("destroyPhase");
  check("a keyed member deleted");
  data.DeleteMember("destroyed");
  data.DeleteMember("hitch");
  check("the first and a later member deleted");
  data.OptimizeFind();
  check("indexed");
}

TEST(ClassDbTest, ReadCursorTellsApartNamesOfOneKeyInAnyCase) {
  // "isDestroyed", "invisible" and "simulationSwitchable" share a key, as
  // "iNvisible" and "INVISIBLE" do: each must be told from the others by
  // its characters, in any case, and an absent one stay absent.
  ParamFile file;
  ASSERT_EQ(vorn::test::ParseConfigText(
                file, "class Data { type = 1; invisible = 2; simulationSwitchable = 3; i = 4; };\n"),
            LSOK);
  const ParamClass& data = *file.FindEntry("Data").GetClass();
  class_db_read_cursor::ExpectSameAnswers(
      data, {"?isDestroyed", "?ISDESTROYED", "?iNvisible", "INVISIBLE", "?simulationswitchable",
             "SIMULATIONSWITCHABLE", "?I", "?in", "?is", "?s", "type"});
}

TEST(ClassDbTest, ReadCursorAnswersEveryMemberOfAClassWiderThanItsNameFilter) {
  // More members than the filter has bits: every one found, in any case,
  // and a name that is not there still absent.
  std::string text = "class Wide {";
  std::vector<std::string> order;
  for (int i = 0; i < 150; ++i) {
    text += " m" + std::to_string(i) + " = " + std::to_string(i) + ";";
    order.push_back((i % 2 == 0 ? "M" : "m") + std::to_string(149 - i));
  }
  text += " };\n";
  order.push_back("m150");
  order.push_back("?notThere");
  ParamFile file;
  ASSERT_EQ(vorn::test::ParseConfigText(file, text), LSOK);
  const ParamClass& wide = *file.FindEntry("Wide").GetClass();
  class_db_read_cursor::ExpectSameAnswers(wide, order);
}

TEST(ClassDbTest, FloatRowsOfAMemberClassAreWhatTheirOwnReadsGive) {
  // The rows of a member class read in one call must give what opening the
  // class and reading each row does, wherever the class and its rows come
  // from, and fail wherever that would.
  ParamFile file;
  ASSERT_EQ(vorn::test::ParseConfigText(
                file,
                "class Rows { b[] = {7, 8, 9}; };\n"
                "class Base { class Inherited { a[] = {1, 2, 3}; b[] = {4, 5, 6}; }; };\n"
                "class Data : Base {\n"
                "  class Own { a[] = {1, 2, 3}; b[] = {4, 5, 6.5}; };\n"
                "  class Reversed { b[] = {4, 5, 6}; a[] = {1, 2, 3}; };\n"
                "  class Cased { A[] = {1, 2, 3}; B[] = {4, 5, 6}; };\n"
                "  class Derived : Rows { a[] = {1, 2, 3}; };\n"
                "  class Long { a[] = {1, 2, 3, 4}; b[] = {4, 5, 6}; };\n"
                "  class Short { a[] = {1, 2, 3}; b[] = {4, 5}; };\n"
                "  class Scalar { a[] = {1, 2, 3}; b = 4; };\n"
                "  class Missing { a[] = {1, 2, 3}; };\n"
                "  value = 1;\n"
                "};\n"),
            LSOK);
  const ParamEntryPtr data = file.FindEntry("Data");
  ASSERT_TRUE(data);
  const char* const rows[2] = {"a", "b"};
  const struct {
    const char* name;
    bool read;
  } cases[] = {
      {"Own", true},     {"Reversed", true}, {"Cased", true},  {"Derived", true}, {"Inherited", true},
      {"Long", true},    {"Short", false},   {"Scalar", false}, {"Missing", false}, {"value", false},
      {"absent", false},
  };
  // One reader for all, so that each read starts where the last one left
  // the cursor.
  const ParamClassEntry reader(data);
  for (const auto& c : cases) {
    float fast[6] = {};
    float slow[6] = {};
    const bool readFast = reader.ReadClassFloatRows(c.name, rows, 2, 3, fast);
    const bool readSlow = reader.ClassEntry::ReadClassFloatRows(c.name, rows, 2, 3, slow);
    EXPECT_EQ(readFast, c.read) << c.name;
    EXPECT_EQ(readSlow, c.read) << c.name;
    if (!c.read) continue;
    EXPECT_EQ(std::vector<float>(fast, fast + 6), std::vector<float>(slow, slow + 6)) << c.name;
    EXPECT_EQ(fast[0], 1.0f) << c.name;
    EXPECT_EQ(fast[3], std::string(c.name) == "Derived" ? 7.0f : 4.0f) << c.name;
  }
}
