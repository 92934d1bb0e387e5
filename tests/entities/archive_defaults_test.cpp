// Archive members with a default and a first version, and record arrays
// as "items" with "Item%d" sub-classes: what a save leaves out, what a
// load of a missing member or of an older archive sets, and the records
// of a hand-made class without a count.

#include "entities/archive_defaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_archive.h"
#include "config/param_file.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace archive_defaults_test {
namespace {

using entities_test::SavedRoot;

// One member of every kind, each with a default and a first version.
struct Members {
  // These initial values repeat the defaults passed in Serialize. The two must stay equal, or a
  // fresh object would be written instead of left out.
  int32_t count = 4;
  float rate = 0.5f;
  bool open = true;
  RString label = "plain";
  Time stamp{2000};
  Vector3 offset{1.0f, 2.0f, 3.0f};

  // Runs for saving and loading alike and stops at the first error, leaving the members after it
  // untouched.
  LSError Serialize(ParamArchive& archive, int32_t firstVersion) {
    if (const LSError e = SerializeWithDefault(archive, "count", count, 4, firstVersion); e != LSOK) return e;
    if (const LSError e = SerializeWithDefault(archive, "rate", rate, 0.5f, firstVersion); e != LSOK) return e;
    if (const LSError e = SerializeWithDefault(archive, "open", open, true, firstVersion); e != LSOK) return e;
    if (const LSError e = SerializeWithDefault(archive, "label", label, "plain", firstVersion); e != LSOK) return e;
    if (const LSError e = SerializeWithDefault(archive, "stamp", stamp, Time(2000), firstVersion); e != LSOK) {
      return e;
    }
    return SerializeWithDefault(archive, "offset", offset, Vector3(1.0f, 2.0f, 3.0f), firstVersion);
  }
  // Moves every member off its default. The offset changes in its last component only, so a
  // comparison that looked at fewer components would miss it.
  void Change() {
    count = 9;
    rate = 0.75f;
    open = false;
    label = "changed";
    stamp = Time(7000);
    offset = Vector3(1.0f, 2.0f, 4.0f);
  }
  bool operator==(const Members& other) const {
    // The labels are compared as text, with case, and the numbers exactly: 0.5 and 0.75 have exact
    // float values.
    return count == other.count && rate == other.rate && open == other.open &&
           std::string(label.CStr()) == other.label.CStr() && stamp == other.stamp && offset == other.offset;
  }
};

// Has to name every member that Serialize writes; one left out here would go unchecked in the
// tests that look for entries.
const char* const kMemberNames[] = {"count", "rate", "open", "label", "stamp", "offset"};

class ArchiveDefaultsTest : public entities_test::EntityTest {
 protected:
  // Times are stored relative to the game clock, so it is fixed at 1000 to make the stored value
  // predictable.
  ArchiveDefaultsTest() : savedTime_(GlobalGameTime) { GlobalGameTime = Time(1000); }
  // The clock is a global, so the old value goes back for the tests that run afterwards.
  ~ArchiveDefaultsTest() override { GlobalGameTime = savedTime_; }

  // Loads the tree into the members, pass 1 then (when asked) pass 2.
  static LSError Load(ParamClass& root, Members& into, int32_t firstVersion, bool secondPass = true) {
    // A new archive starts in pass 1. Both passes go through the same archive and into the same
    // object, as the second builds on what the first has set.
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
    if (const LSError error = into.Serialize(load, firstVersion); error != LSOK) return error;
    if (!secondPass) return LSOK;
    load.SetPass(2);
    return into.Serialize(load, firstVersion);
  }

 private:
  Time savedTime_;
};

TEST_F(ArchiveDefaultsTest, ValuesAtTheirDefaultsAreLeftOutAndLoadAsTheDefaults) {
  Members saved;
  // The archive is of version 2 and the members exist since version 1, so only their being at the
  // default keeps them out.
  ParamArchiveSave archive(2);
  ASSERT_EQ(saved.Serialize(archive, 1), LSOK);
  ParamClass& root = SavedRoot(archive);
  for (const char* name : kMemberNames) EXPECT_FALSE(root.FindEntry(name)) << name;
  Members loaded;
  // Starts from other values, since a load that did nothing would otherwise pass.
  loaded.Change();
  ASSERT_EQ(Load(root, loaded, 1), LSOK);
  EXPECT_EQ(loaded, Members{});
}

TEST_F(ArchiveDefaultsTest, ChangedValuesAreWrittenAndComeBack) {
  Members saved;
  saved.Change();
  ParamArchiveSave archive(2);
  ASSERT_EQ(saved.Serialize(archive, 1), LSOK);
  ParamClass& root = SavedRoot(archive);
  for (const char* name : kMemberNames) EXPECT_TRUE(root.FindEntry(name)) << name;
  // The time is seconds from the game's clock.
  EXPECT_FLOAT_EQ(root.FindEntry("stamp")->GetFloat(), 6.0f);
  // One component off the default is a change.
  Members loaded;
  ASSERT_EQ(Load(root, loaded, 1), LSOK);
  EXPECT_EQ(loaded, saved);
}

TEST_F(ArchiveDefaultsTest, AnArchiveOlderThanTheMembersSetsTheDefaultsAndKeepsTimesAndVectorsInTheSecondPass) {
  Members changed;
  changed.Change();
  ParamArchiveSave archive(2);
  // A first version of 3 is above the archive's 2, so even changed values are left out.
  ASSERT_EQ(changed.Serialize(archive, 3), LSOK);
  ParamClass& root = SavedRoot(archive);
  for (const char* name : kMemberNames) EXPECT_FALSE(root.FindEntry(name)) << "older than the member: " << name;

  // Pass 1 sets every default.
  Members first;
  first.Change();
  // The first pass alone has to set all six members, times and vectors included.
  ASSERT_EQ(Load(root, first, 3, false), LSOK);
  EXPECT_EQ(first, Members{});
  // Pass 2 alone: times and vectors stay as they are, the rest is the
  // default again.
  Members second;
  second.Change();
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  // Goes straight to pass 2, so the values seen below are not the work of a first pass.
  load.SetPass(2);
  ASSERT_EQ(second.Serialize(load, 3), LSOK);
  EXPECT_EQ(second.stamp, Time(7000));
  EXPECT_EQ(second.offset, Vector3(1.0f, 2.0f, 4.0f));
  EXPECT_EQ(second.count, 4);
  EXPECT_EQ(second.rate, 0.5f);
  EXPECT_TRUE(second.open);
  EXPECT_STREQ(second.label.CStr(), "plain");
}

// --- record arrays ----------------------------------------------------------------------------------

LSError SerializeNames(ParamArchive& archive, std::vector<std::string>& names) {
  // One function for both directions. The size passed in is what a save writes; on a load the
  // first callback gets the count found and resizes the vector, so that the second can write to
  // each index.
  return SerializeRecordArray(
      archive, "records", static_cast<int32_t>(names.size()), "Test records",
      [&](int32_t count) { names.resize(static_cast<size_t>(count)); },
      [&](ParamArchive& item, int32_t index) {
        // The archive works on an RString, so the name goes through a local one and is copied
        // back. On a save that changes nothing; on a load it stores what was read.
        RString name = names[static_cast<size_t>(index)].c_str();
        if (const LSError error = item.SerializeString("name", name, 1); error != LSOK) return error;
        names[static_cast<size_t>(index)] = name.CStr();
        return LSOK;
      });
}

// Runs both passes on one archive, so the second meets the array as the first has left it.
LSError LoadNames(ParamClass& root, std::vector<std::string>& names) {
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  if (const LSError error = SerializeNames(load, names); error != LSOK) return error;
  load.SetPass(2);
  return SerializeNames(load, names);
}

TEST_F(ArchiveDefaultsTest, RecordsAreStoredAsItemsWithNumberedClassesAndComeBackInOrder) {
  std::vector<std::string> saved = {"first", "second", "third"};
  ParamArchiveSave archive(1);
  ASSERT_EQ(SerializeNames(archive, saved), LSOK);
  ParamClass& root = SavedRoot(archive);
  const ParamEntryPtr records = root.FindEntry("records");
  ASSERT_TRUE(records);
  EXPECT_EQ(records->FindEntry("items")->GetInt(), 3);
  for (const char* item : {"Item0", "Item1", "Item2"}) EXPECT_TRUE(records->FindEntry(item)) << item;
  // Begins with one stale record, which must be replaced and not kept in front of the three loaded
  // ones.
  std::vector<std::string> loaded = {"old"};
  ASSERT_EQ(LoadNames(root, loaded), LSOK);
  EXPECT_EQ(loaded, saved);
}

TEST_F(ArchiveDefaultsTest, AClassWithoutACountIsReadInEntryOrderWhateverTheNames) {
  ParamFile file;
  entities_test::ParseConfig(file, R"(version = 1; class records { class zeta { name = "z"; }; class alpha { name = "a"; }; };)");
  std::vector<std::string> loaded;
  ASSERT_EQ(LoadNames(file, loaded), LSOK);
  // Sorting by name would give a before z; the expected order is that of the text, zeta first.
  EXPECT_EQ(loaded, (std::vector<std::string>{"z", "a"}));
}

TEST_F(ArchiveDefaultsTest, AnEmptyArrayWritesNothingAndAMissingClassEmptiesTheArray) {
  std::vector<std::string> none;
  ParamArchiveSave archive(1);
  ASSERT_EQ(SerializeNames(archive, none), LSOK);
  ParamClass& root = SavedRoot(archive);
  EXPECT_FALSE(root.FindEntry("records"));
  std::vector<std::string> loaded = {"old"};
  // The first pass empties the array, so the second finds the class missing for an empty array,
  // which is no error.
  ASSERT_EQ(LoadNames(root, loaded), LSOK);
  EXPECT_TRUE(loaded.empty());
  // In the second pass alone a class missing for a filled array is an
  // error: the first pass saw records that are gone.
  std::vector<std::string> filled = {"kept"};
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load.SetPass(2);
  EXPECT_EQ(SerializeNames(load, filled), LSNoEntry);
}

}  // namespace
}  // namespace archive_defaults_test
