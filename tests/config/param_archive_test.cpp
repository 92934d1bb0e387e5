/*
 * Checks how ParamArchive turns typed members into entries of a configuration tree and reads them
 * back, without going through files. A save archive builds the tree, SavedRoot gives access to it,
 * and LoadFrom puts a loading archive over it or over a ParamFile built by hand. Version, pass and
 * parameters belong to an archive and are handed on to the archives of its nested classes. The
 * error context is static and shared by all archives, so tests clear it where an older text could
 * mislead. LogsOpen and GameClock change global state and restore it when their scope ends.
 */
#include "config/param_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "config/param_array.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/enum_name_table.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/time.h"
#include "tests/config/config_fixture.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

using vorn::test::LoadFrom;
using vorn::test::SavedRoot;

// A loading archive over what a save archive wrote.
std::unique_ptr<ParamArchiveLoadEntry> LoadFrom(const ParamArchive& saved) {
  // The argument is a class here and not an archive, so this calls the fixture's function of the
  // same name and does not call itself. Tests keep the saving archive alive while they read from
  // its tree.
  return LoadFrom(SavedRoot(saved));
}

// Report-log lines are written only while the logs are not silenced.
class LogsOpen {
 public:
  // The old setting is read before it is changed, since the member is initialised ahead of the
  // body. The destructor can then restore a silenced state as well as an open one.
  LogsOpen() : was_(LogsSilenced()) { SetLogsSilenced(false); }
  ~LogsOpen() { SetLogsSilenced(was_); }

 private:
  bool was_;
};

// Sets the game's clock for a test and restores it.
class GameClock {
 public:
  explicit GameClock(int64_t now) : was_(GlobalGameTime) { GlobalGameTime = Time(now); }
  ~GameClock() { GlobalGameTime = was_; }
  // Leaves the remembered time alone, so the destructor goes back to the clock from before the
  // test and not to the one the test began with.
  void Set(int64_t now) { GlobalGameTime = Time(now); }

 private:
  Time was_;
};

// A sample object that counts the calls made on it, so tests can tell an object that was skipped
// from one that was entered and left unchanged.
struct Health final : SerializeClass {
  float value = 100.0f;
  int32_t blood = 5000;
  int serializeCalls = 0;
  int defaultsLoaded = 0;

  // The same two numbers stand in the member initialisers, here and in LoadDefaultValues. They
  // have to change together, or an object left out of a save would load with other values than it
  // had.
  bool IsDefaultValue(ParamArchive&) const override { return value == 100.0f && blood == 5000; }
  LSError Serialize(ParamArchive& archive) override {
    ++serializeCalls;
    if (const LSError result = archive.SerializeFloat("value", value, 0)) return result;
    return archive.SerializeInt("blood", blood, 0);
  }
  void LoadDefaultValues(ParamArchive&) override {
    ++defaultsLoaded;
    value = 100.0f;
    blood = 5000;
  }
};

// Versions.

TEST(ParamArchiveVersionTest, VersionIsWrittenOnlyAboveZeroAndReadBack) {
  struct Case {
    int32_t version;
    bool written;
  };
  // Zero and -1 write no entry and both load as 0, so a negative version does not come back as
  // itself. Version 3 is written and read as 3.
  for (const Case& c : {Case{0, false}, Case{-1, false}, Case{3, true}}) {
    SCOPED_TRACE(c.version);
    ParamArchiveSave save(c.version);
    const ParamEntryPtr member = SavedRoot(save).FindEntry("version");
    EXPECT_EQ(static_cast<bool>(member), c.written);
    EXPECT_EQ(LoadFrom(save)->GetArVersion(), c.written ? c.version : 0);
  }
}

TEST(ParamArchiveVersionTest, MemberAboveTheVersionIsNeitherWrittenNorRead) {
  ParamArchiveSave save(4);
  int32_t newer = 7;
  int32_t older = 8;
  // The archive is at version 4. A member that needs 5 is skipped and still gives LSOK, so callers
  // go on; one that needs exactly 4 is written.
  EXPECT_EQ(save.SerializeInt("newer", newer, 5), LSOK);
  EXPECT_EQ(save.SerializeInt("older", older, 4), LSOK);
  EXPECT_FALSE(SavedRoot(save).FindEntry("newer"));
  EXPECT_TRUE(SavedRoot(save).FindEntry("older"));

  ParamFile file;
  file.AddInt("version", 4);
  // The file holds the newer member all the same, so it must be the version and not a missing
  // entry that keeps the value at 1. The older one is read and becomes 98.
  file.AddInt("newer", 99);
  file.AddInt("older", 98);
  auto load = LoadFrom(file);
  newer = 1;
  older = 1;
  EXPECT_EQ(load->SerializeInt("newer", newer, 5), LSOK);
  EXPECT_EQ(load->SerializeInt("older", older, 0), LSOK);
  EXPECT_EQ(newer, 1);
  EXPECT_EQ(older, 98);
}

// Typed members.

TEST(ParamArchiveTypedTest, ValuesRoundTripWithTheirKinds) {
  ParamArchiveSave save(1);
  int32_t count = -12;
  bool alive = true;
  float health = 0.25f;
  RString name("Survivor \"Bob\"");
  int64_t id = (int64_t{1} << 40) + 3;
  ASSERT_EQ(save.SerializeInt("count", count, 0), LSOK);
  ASSERT_EQ(save.SerializeBool("alive", alive, 0), LSOK);
  ASSERT_EQ(save.SerializeFloat("health", health, 0), LSOK);
  ASSERT_EQ(save.SerializeString("name", name, 0), LSOK);
  ASSERT_EQ(save.SerializeInt64("id", id, 0), LSOK);
  const ParamClass& root = SavedRoot(save);
  EXPECT_TRUE(root.FindEntry("count")->IsIntValue());
  // There is no kind for truth values in the tree: a bool is stored as the integer 1 or 0. The id
  // has a kind of its own because it does not fit in 32 bits.
  EXPECT_TRUE(root.FindEntry("alive")->IsIntValue());
  EXPECT_EQ(root.FindEntry("alive")->GetInt(), 1);
  EXPECT_TRUE(root.FindEntry("health")->IsFloatValue());
  EXPECT_TRUE(root.FindEntry("name")->IsTextValue());
  EXPECT_TRUE(root.FindEntry("id")->IsInt64Value());

  auto load = LoadFrom(save);
  int32_t count2 = 0;
  bool alive2 = false;
  float health2 = 0;
  RString name2;
  int64_t id2 = 0;
  EXPECT_EQ(load->SerializeInt("count", count2, 0), LSOK);
  EXPECT_EQ(load->SerializeBool("alive", alive2, 0), LSOK);
  EXPECT_EQ(load->SerializeFloat("health", health2, 0), LSOK);
  EXPECT_EQ(load->SerializeString("name", name2, 0), LSOK);
  EXPECT_EQ(load->SerializeInt64("id", id2, 0), LSOK);
  EXPECT_EQ(count2, -12);
  EXPECT_TRUE(alive2);
  EXPECT_EQ(health2, 0.25f);
  EXPECT_STREQ(name2.CStr(), "Survivor \"Bob\"");
  EXPECT_EQ(id2, id);
}

TEST(ParamArchiveTypedTest, BoolsLoadAnyNonZeroIntegerAsTrue) {
  struct Case {
    int32_t stored;
    bool loaded;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{-1, true}}) {
    ParamFile file;
    file.AddInt("flag", c.stored);
    // Starts from the opposite of the expected result, so a load that did nothing would fail the
    // check.
    bool flag = !c.loaded;
    EXPECT_EQ(LoadFrom(file)->SerializeBool("flag", flag, 0), LSOK);
    EXPECT_EQ(flag, c.loaded) << c.stored;
  }
}

TEST(ParamArchiveTypedTest, MissingMemberKeepsTheValueAndRecordsItsContext) {
  ParamFile file("save.cpp");
  ParamClass* player = file.AddClass("Player");
  // The archive starts inside the class Player and not at the root of the file. The context
  // therefore reads "save.cpp/Player.kills": a slash leads into a nested class, a dot leads to the
  // member.
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(player, player)));
  int32_t kills = 17;
  // The context outlives the archives, so a text left by an earlier test has to go before this one
  // is checked.
  ParamArchive::ClearErrorContext();
  EXPECT_EQ(load.SerializeInt("kills", kills, 0), LSNoEntry);
  EXPECT_EQ(kills, 17);
  EXPECT_STREQ(ParamArchive::GetErrorContext().CStr(), "save.cpp/Player.kills");
  ParamArchive::ClearErrorContext();
  EXPECT_TRUE(ParamArchive::GetErrorContext().IsEmpty());
}

// Passes.

TEST(ParamArchivePassTest, LaterPassesLeaveValuesButEnterSubclasses) {
  ParamFile file;
  file.AddInt("score", 9);
  ParamClass* health = file.AddClass("health");
  health->AddFloat("value", 12.0f);
  health->AddInt("blood", 300);
  auto load = LoadFrom(file);
  // Pass 2 is for work that needs the objects of the first pass, such as links between them. Plain
  // values are therefore left as they are: the score stays 1 although the file says 9.
  load->SetPass(2);

  int32_t score = 1;
  EXPECT_EQ(load->SerializeInt("score", score, 0), LSOK);
  EXPECT_EQ(score, 1);
  Health object;
  EXPECT_EQ(load->SerializeObject("health", object, 0), LSOK);
  // The object's Serialize did run, but the nested archive is in pass 2 too, so the stored 12 does
  // not replace the 100.
  EXPECT_EQ(object.serializeCalls, 1);
  EXPECT_EQ(object.value, 100.0f);
  // Even a missing member is no error outside the first pass.
  int32_t missing = 4;
  EXPECT_EQ(load->SerializeInt("missing", missing, 0), LSOK);
  // Frames are numbers too: present or not, they are left alone.
  Matrix4 frame;
  frame.SetIdentity();
  frame.SetTranslation(Vector3(1.0f, 2.0f, 3.0f));
  // All four axes are present with three numbers each, so this frame would load in the first pass.
  // That leaves the pass as the reason why the ones below stay unchanged.
  ParamClass* const stored = file.AddClass("frame");
  for (const char* axis : {"pos", "dir", "up", "aside"}) {
    const ParamEntryPtr numbers = stored->AddArray(axis);
    for (int i = 0; i < 3; ++i) numbers->AddValue(7.0f);
  }
  for (const char* name : {"frame", "noFrame"}) {
    EXPECT_EQ(load->SerializeMatrix4(name, frame, 0), LSOK) << name;
    EXPECT_EQ(frame.position.x, 1.0f) << name;
    EXPECT_EQ(frame.orientation.Direction().z, 1.0f) << name;
  }
}

// Enumerations.

const EnumName kLevels[] = {{0, "low"}, {1, "high"}, {0, RString()}};

TEST(ParamArchiveEnumTest, NamesAreSavedAndLoadedWithoutRegardToCase) {
  ParamArchiveSave save(1);
  int32_t level = 1;
  EXPECT_EQ(save.SerializeEnum("level", level, 0, kLevels), LSOK);
  // The name is stored and not the number, so a save keeps its meaning when the numbers of the
  // table change.
  EXPECT_STREQ(SavedRoot(save).FindEntry("level")->GetValueText().CStr(), "high");

  for (const char* text : {"HIGH", "High", "high"}) {
    ParamFile file;
    file.Add("level", text);
    int32_t loaded = 0;
    EXPECT_EQ(LoadFrom(file)->SerializeEnum("level", loaded, 0, kLevels), LSOK) << text;
    EXPECT_EQ(loaded, 1) << text;
  }
}

TEST(ParamArchiveEnumTest, UnknownNameIsAnErrorAndKeepsTheValue) {
  LogsOpen logs;
  RecordingFrameFunctions recorder;
  ParamFile file("save.cpp");
  file.Add("level", "medium");
  // A scoped enumeration goes through the same call as the plain integers of the other tests. It
  // starts at High, so a fall back to the first value would be noticed.
  enum class Level { Low, High } level = Level::High;
  // The entry is there but its text is not in the table, which gives LSStructure. LSNoEntry is the
  // result for an entry that is missing.
  EXPECT_EQ(LoadFrom(file)->SerializeEnum("level", level, 0, kLevels), LSStructure);
  EXPECT_EQ(level, Level::High);
  EXPECT_STREQ(ParamArchive::GetErrorContext().CStr(), "save.cpp.level");
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "save.cpp.level: Unknown enum value medium"));
}

TEST(ParamArchiveEnumTest, UndefinedValueSavesAsErrorWithAReportLine) {
  LogsOpen logs;
  RecordingFrameFunctions recorder;
  ParamArchiveSave save(1);
  // No row has the value 7. The save does not fail for it: the text "ERROR" takes the place of a
  // name, and the report line gives the value, the table size and the context.
  int32_t level = 7;
  EXPECT_EQ(save.SerializeEnum("level", level, 0, kLevels), LSOK);
  EXPECT_STREQ(SavedRoot(save).FindEntry("level")->GetValueText().CStr(), "ERROR");
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Saving undefined enum value 7 / 2, context"));
  EXPECT_TRUE(recorder.Contains(Slot::LstF, ".level"));
}

// Times.

TEST(ParamArchiveTimeTest, TimesAreStoredRelativeToNow) {
  // The same saves on a fresh clock and one that has run far past 2^32 ms.
  for (const int64_t base : {int64_t{0}, int64_t{1} << 33}) {
    SCOPED_TRACE(base);
    // With the clock at 10000, a time of 11500 is stored as 1.5 seconds and one of 9250 as -0.75.
    // Loaded at 50000, they become 51500 and 49250, so what is kept is the distance to now and not
    // the moment itself.
    GameClock clock(base + 10000);
    ParamArchiveSave save(1);
    Time stamp(base + 11500);
    Time past(base + 9250);
    ASSERT_EQ(save.SerializeTime("when", stamp, 0), LSOK);
    ASSERT_EQ(save.SerializeTime("past", past, 0), LSOK);
    // The base must cancel out before the number becomes a float. Near 2^33 neighbouring floats
    // are 1024 apart, so a conversion ahead of the subtraction would lose the half second.
    EXPECT_EQ(SavedRoot(save).FindEntry("when")->GetFloat(), 1.5f);
    EXPECT_EQ(SavedRoot(save).FindEntry("past")->GetFloat(), -0.75f);

    clock.Set(base + 50000);
    auto load = LoadFrom(save);
    Time loaded;
    ASSERT_EQ(load->SerializeTime("when", loaded, 0), LSOK);
    EXPECT_EQ(loaded.Milliseconds(), base + 51500);
    ASSERT_EQ(load->SerializeTime("past", loaded, 0), LSOK);
    EXPECT_EQ(loaded.Milliseconds(), base + 49250);
  }
}

TEST(ParamArchiveTimeTest, LoadedTimesSaturateAndRejectNotANumber) {
  GameClock clock(2000000000);
  struct Case {
    float seconds;
    int64_t expected;
  };
  // 1.0e17 seconds are 1.0e20 milliseconds, more than 64 bits hold, so the result stops at the
  // limit; the negative case does the same at the other end. 0.7f is slightly below 0.7 and must
  // still give 700 milliseconds. 1.0e7 seconds on top of the clock give 12000000000, which needs
  // more than 32 bits.
  for (const Case& c : {Case{1.0e17f, Time::kMax}, Case{-5.0e17f, Time::kMin},
                        Case{0.7f, 2000000700}, Case{1.0e7f, 12000000000}}) {
    ParamFile file;
    file.AddFloat("when", c.seconds);
    Time loaded;
    EXPECT_EQ(LoadFrom(file)->SerializeTime("when", loaded, 0), LSOK);
    EXPECT_EQ(loaded.Milliseconds(), c.expected) << c.seconds;
  }
  ParamFile file;
  // Not-a-number has no place on the clock and cannot be cut to a limit, so it is refused as
  // damaged and the old time stays.
  file.AddFloat("when", std::nanf(""));
  Time kept(5);
  EXPECT_EQ(LoadFrom(file)->SerializeTime("when", kept, 0), LSStructure);
  EXPECT_EQ(kept.Milliseconds(), 5);
}

// Arrays, tuples and frames.

TEST(ParamArchiveArrayTest, EmptyFloatArrayWritesNothingAndLoadsAsEmpty) {
  ParamArchiveSave save(1);
  AutoArray<float> empty;
  EXPECT_EQ(save.SerializeFloatArray("weights", empty, 0), LSOK);
  EXPECT_FALSE(SavedRoot(save).FindEntry("weights"));

  AutoArray<float> target;
  // The target holds a number beforehand to show that a missing entry empties it. That follows
  // from the save above, which leaves an empty array out: absent has to mean empty and not an
  // error.
  target.Add(1.0f);
  EXPECT_EQ(LoadFrom(save)->SerializeFloatArray("weights", target, 0), LSOK);
  EXPECT_EQ(target.Size(), 0);
}

TEST(ParamArchiveArrayTest, FloatArraysRoundTrip) {
  ParamArchiveSave save(1);
  AutoArray<float> weights;
  for (float value : {0.5f, -2.0f, 3.25f}) weights.Add(value);
  ASSERT_EQ(save.SerializeFloatArray("weights", weights, 0), LSOK);
  AutoArray<float> loaded;
  ASSERT_EQ(LoadFrom(save)->SerializeFloatArray("weights", loaded, 0), LSOK);
  ASSERT_EQ(loaded.Size(), 3);
  EXPECT_EQ(loaded[0], 0.5f);
  EXPECT_EQ(loaded[1], -2.0f);
  EXPECT_EQ(loaded[2], 3.25f);
}

TEST(ParamArchiveArrayTest, TuplesRoundTripAndRefuseMissingOrShortArrays) {
  ParamArchiveSave save(1);
  Vector3 position(1.0f, 2.0f, 3.0f);
  Color tint(0.1f, 0.2f, 0.3f, 0.4f);
  float four[4] = {4, 3, 2, 1};
  ASSERT_EQ(save.SerializeVector3("position", position, 0), LSOK);
  ASSERT_EQ(save.SerializeColor("tint", tint, 0), LSOK);
  ASSERT_EQ(save.SerializeFloat4("four", four, 0), LSOK);
  EXPECT_EQ(SavedRoot(save).FindEntry("tint")->GetSize(), 4);

  auto load = LoadFrom(save);
  Vector3 position2;
  Color tint2;
  float four2[4] = {};
  EXPECT_EQ(load->SerializeVector3("position", position2, 0), LSOK);
  EXPECT_EQ(load->SerializeColor("tint", tint2, 0), LSOK);
  EXPECT_EQ(load->SerializeFloat4("four", four2, 0), LSOK);
  EXPECT_EQ(position2, position);
  // An exact comparison works even for 0.1f, because the floats go from tree to archive without
  // being turned into decimal text.
  EXPECT_EQ(tint2, tint);
  EXPECT_EQ(four2[3], 1.0f);

  ParamFile file;
  // An array without numbers counts as missing and gives LSNoEntry, while one with two of four
  // numbers is damaged and gives LSStructure.
  file.AddArray("empty");
  ParamEntryPtr shortArray = file.AddArray("short");
  shortArray->AddValue(1.0f);
  shortArray->AddValue(2.0f);
  struct Case {
    const char* name;
    LSError expected;
  };
  for (const Case& c :
       {Case{"missing", LSNoEntry}, Case{"empty", LSNoEntry}, Case{"short", LSStructure}}) {
    // A colour that differs from what the arrays hold, so that a tuple filled halfway before the
    // error would show.
    Color kept(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(LoadFrom(file)->SerializeColor(c.name, kept, 0), c.expected) << c.name;
    EXPECT_EQ(kept, Color(0.5f, 0.5f, 0.5f, 0.5f)) << c.name;
  }
}

TEST(ParamArchiveArrayTest, FramesRoundTripAndChangeOnlyWhenComplete) {
  Matrix4 transform;
  transform.SetRotationY(0.5f);
  transform.position = Vector3(10, 20, 30);
  ParamArchiveSave save(1);
  ASSERT_EQ(save.SerializeMatrix4("transform", transform, 0), LSOK);
  ASSERT_EQ(save.SerializeOrientation("orientation", transform.orientation, 0), LSOK);
  const ParamEntryPtr saved = SavedRoot(save).FindEntry("transform");
  ASSERT_TRUE(saved);
  // A frame becomes a class with one array for the position and one for each axis, in this order.
  // An orientation uses the same names for its axes and has no "pos".
  EXPECT_EQ(vorn::test::MemberNames(*saved->GetClassInterface()),
            (std::vector<std::string>{"pos", "dir", "up", "aside"}));

  auto load = LoadFrom(save);
  Matrix4 loaded;
  Matrix3 orientation;
  EXPECT_EQ(load->SerializeMatrix4("transform", loaded, 0), LSOK);
  EXPECT_EQ(load->SerializeOrientation("orientation", orientation, 0), LSOK);
  EXPECT_EQ(loaded, transform);
  EXPECT_EQ(orientation, transform.orientation);

  ParamFile file("save.cpp");
  ParamClass* partial = file.AddClass("orientation");
  // "up" is left out. The sevens in the other two would show in the kept orientation if axes were
  // copied one at a time before the missing one was found.
  for (const char* name : {"dir", "aside"}) {
    ParamEntryPtr axis = partial->AddArray(name);
    for (int i = 0; i < 3; ++i) axis->AddValue(7.0f);
  }
  Matrix3 kept;
  kept.SetIdentity();
  EXPECT_EQ(LoadFrom(file)->SerializeOrientation("orientation", kept, 0), LSNoEntry);
  EXPECT_STREQ(ParamArchive::GetErrorContext().CStr(), "save.cpp/orientation.up");
  Matrix3 identity;
  identity.SetIdentity();
  EXPECT_EQ(kept, identity);
  EXPECT_EQ(LoadFrom(file)->SerializeOrientation("missing", kept, 0), LSNoEntry);
  // With the whole class missing, the context names the class as a member of the root, after a
  // dot. Above, the class was found, so it follows a slash and the dot leads to the axis.
  EXPECT_STREQ(ParamArchive::GetErrorContext().CStr(), "save.cpp.missing");

  // A short axis is refused whole, the frame left as it was.
  ParamClass* shortAxis = file.AddClass("short");
  for (const char* name : {"pos", "dir", "up", "aside"}) {
    ParamEntryPtr axis = shortAxis->AddArray(name);
    // "up" gets two numbers and the others three. The axes listed before it are complete, so the
    // frame has to be gathered in full before it is changed.
    for (int i = 0; i < (std::string(name) == "up" ? 2 : 3); ++i) axis->AddValue(7.0f);
  }
  Matrix4 frame;
  frame.SetIdentity();
  EXPECT_EQ(LoadFrom(file)->SerializeMatrix4("short", frame, 0), LSStructure);
  EXPECT_STREQ(ParamArchive::GetErrorContext().CStr(), "save.cpp/short.up");
  Matrix4 unchanged;
  unchanged.SetIdentity();
  EXPECT_EQ(frame, unchanged);
}

TEST(ParamArchiveArrayTest, ColourArraysWriteItemsAndOneArrayPerColour) {
  ParamArchiveSave save(1);
  AutoArray<Color> colors;
  colors.Add(Color(1, 0, 0, 1));
  colors.Add(Color(0, 1, 0, 0.5f));
  ASSERT_EQ(save.SerializeColorArray("colors", colors, 0), LSOK);
  const ParamEntryPtr saved = SavedRoot(save).FindEntry("colors");
  ASSERT_TRUE(saved);
  // The count comes first, then one array per colour, numbered from 0.
  EXPECT_EQ(vorn::test::MemberNames(*saved->GetClassInterface()),
            (std::vector<std::string>{"items", "color0", "color1"}));
  EXPECT_EQ(saved->FindEntry("items")->GetInt(), 2);

  AutoArray<Color> loaded;
  ASSERT_EQ(LoadFrom(save)->SerializeColorArray("colors", loaded, 0), LSOK);
  ASSERT_EQ(loaded.Size(), 2);
  EXPECT_EQ(loaded[1], Color(0, 1, 0, 0.5f));
}

TEST(ParamArchiveArrayTest, DamagedColourCountIsBoundedByTheColoursPresent) {
  ParamFile file;
  ParamClass* colors = file.AddClass("colors");
  // The count claims far more than the one colour that follows. The loader must not make room for
  // it: the result has size 1 and the load still succeeds.
  colors->AddInt("items", 2000000000);
  ParamEntryPtr color = colors->AddArray("color0");
  for (int i = 0; i < 4; ++i) color->AddValue(0.5f);
  AutoArray<Color> loaded;
  EXPECT_EQ(LoadFrom(file)->SerializeColorArray("colors", loaded, 0), LSOK);
  EXPECT_EQ(loaded.Size(), 1);

  // Gives the entry a new value. A negative count loads as an empty array, and the colour left
  // from the load above has to go as well.
  colors->AddInt("items", -3);
  EXPECT_EQ(LoadFrom(file)->SerializeColorArray("colors", loaded, 0), LSOK);
  EXPECT_EQ(loaded.Size(), 0);
}

// Objects.

TEST(ParamArchiveObjectTest, ObjectsBecomeMemberClasses) {
  ParamArchiveSave save(1);
  Health health;
  health.value = 40.0f;
  ASSERT_EQ(save.SerializeObject("health", health, 0), LSOK);
  const ParamEntryPtr saved = SavedRoot(save).FindEntry("health");
  ASSERT_TRUE(saved && saved->IsClass());
  EXPECT_EQ(saved->FindEntry("value")->GetFloat(), 40.0f);

  Health loaded;
  EXPECT_EQ(LoadFrom(save)->SerializeObject("health", loaded, 0), LSOK);
  EXPECT_EQ(loaded.value, 40.0f);

  ParamFile empty("save.cpp");
  Health missing;
  EXPECT_EQ(LoadFrom(empty)->SerializeObject("health", missing, 0), LSNoEntry);
  // The class is looked up before the object is asked to read itself, so a missing one leaves the
  // object untouched.
  EXPECT_EQ(missing.serializeCalls, 0);
  EXPECT_STREQ(ParamArchive::GetErrorContext().CStr(), "save.cpp.health");
}

TEST(ParamArchiveObjectTest, ObjectInItsDefaultStateWritesNothingAndLoadsDefaults) {
  ParamArchiveSave save(1);
  Health health;
  ASSERT_EQ(save.SerializeObjectDef("health", health, 0), LSOK);
  EXPECT_EQ(SavedRoot(save).GetEntryCount(), 1);  // only "version"
  // IsDefaultValue is asked first and its answer ends the matter, so Serialize is not reached.
  EXPECT_EQ(health.serializeCalls, 0);

  Health loaded;
  loaded.value = 3.0f;
  // A missing class is the expected form of a default object here. It leads to LoadDefaultValues,
  // which turns the 3 back into 100, where SerializeObject would give LSNoEntry.
  EXPECT_EQ(LoadFrom(save)->SerializeObjectDef("health", loaded, 0), LSOK);
  EXPECT_EQ(loaded.defaultsLoaded, 1);
  EXPECT_EQ(loaded.value, 100.0f);

  // One member off its default is enough for the whole object to be written.
  health.blood = 10;
  ASSERT_EQ(save.SerializeObjectDef("health", health, 0), LSOK);
  EXPECT_TRUE(SavedRoot(save).FindEntry("health"));
}

TEST(ParamArchiveObjectTest, ChildrenShareVersionPassAndParameters) {
  // Notes what the nested archive shows from inside Serialize, to be compared afterwards with what
  // was set on the outer one.
  struct Probe final : SerializeClass {
    int32_t version = 0;
    void* param = nullptr;
    void* far = nullptr;
    LSError Serialize(ParamArchive& archive) override {
      version = archive.GetArVersion();
      param = archive.GetParam(2);
      far = archive.GetParam(6);
      // A child's own change stays its own.
      archive.SetParam(nullptr, 2);
      return LSOK;
    }
  };
  ParamArchiveSave save(6);
  int marker = 0;
  // SetParam returns the value it replaces: null at first and the marker when it is set again. The
  // neighbouring numbers 0, 1 and 3 must not be affected.
  EXPECT_EQ(save.SetParam(&marker, 2), nullptr);
  EXPECT_EQ(save.GetParam(0), nullptr);
  EXPECT_EQ(save.GetParam(1), nullptr);
  EXPECT_EQ(save.GetParam(3), nullptr);
  EXPECT_EQ(save.SetParam(&marker, 2), &marker);
  int farMarker = 0;
  // Leaves a gap after number 2. Numbers that were never set give null, both in the gap, such as
  // 5, and beyond the last one set, such as 7.
  EXPECT_EQ(save.SetParam(&farMarker, 6), nullptr);
  EXPECT_EQ(save.GetParam(5), nullptr);
  EXPECT_EQ(save.GetParam(7), nullptr);
  Probe probe;
  ASSERT_EQ(save.SerializeObject("probe", probe, 0), LSOK);
  EXPECT_EQ(probe.version, 6);
  EXPECT_EQ(probe.param, &marker);
  EXPECT_EQ(probe.far, &farMarker);
  // The probe set number 2 to null in its own archive. The marker is still here, so nested
  // archives get the parameters as a copy.
  EXPECT_EQ(save.GetParam(2), &marker);
  EXPECT_EQ(save.SetParam(nullptr, 6), &farMarker);
}

TEST(ParamArchiveObjectTest, EntryCountIsOnlyAvailableWhenLoading) {
  RecordingFrameFunctions recorder;
  ParamArchiveSave save(1);
  EXPECT_EQ(save.GetEntryCount(), 0);
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "No entry count available when saving"));
  // A saving archive answers yes for a name that was never written, so the answer says nothing
  // about the tree and is of use when loading.
  EXPECT_TRUE(save.Exists("anything"));

  ParamFile file;
  file.AddInt("a", 1);
  file.AddInt("b", 2);
  EXPECT_EQ(LoadFrom(file)->GetEntryCount(), 2);
  // Member names are found without regard to case, here "b" through "B".
  EXPECT_TRUE(LoadFrom(file)->Exists("B"));
  EXPECT_FALSE(LoadFrom(file)->Exists("c"));
}

// A nested class opened into an archive is held there, locked, until the
// archive closes it, opens another or goes; each opening reads its class
// from the first member on.
TEST(ParamArchiveObjectTest, OpenedClassesAreHeldUntilTheirArchiveLetsGo) {
  ParamFile file("save.cpp");
  ParamClass* const first = file.AddClass("first");
  first->AddInt("a", 1);
  first->AddInt("b", 2);
  ParamClass* const second = file.AddClass("second");
  second->AddInt("c", 3);
  file.AddInt("value", 4);
  const std::unique_ptr<ParamArchiveLoadEntry> load = LoadFrom(file);
  // Taken after the archive was made, so the checks below measure the locks the child adds and do
  // not depend on those already there.
  const uint32_t idle = first->GetLockCount();
  {
    ParamArchive child;
    ASSERT_TRUE(load->OpenSubclass("first", child));
    EXPECT_EQ(first->GetLockCount(), idle + 1);
    int32_t value = 0;
    EXPECT_EQ(child.SerializeInt("b", value, 0), LSOK);
    EXPECT_EQ(value, 2);

    // The same child is used again without being closed. Opening the second class has to give up
    // the lock on the first, or the first would stay held for good.
    ASSERT_TRUE(load->OpenSubclass("second", child));
    EXPECT_EQ(first->GetLockCount(), idle);
    EXPECT_EQ(second->GetLockCount(), idle + 1);
    EXPECT_EQ(child.SerializeInt("c", value, 0), LSOK);
    EXPECT_EQ(value, 3);
    // "b" belongs to the first class. Finding it here would mean that the child still looked at
    // the class it had before.
    EXPECT_EQ(child.SerializeInt("b", value, 0), LSNoEntry);

    // Reopened, the class is read from its start again.
    ASSERT_TRUE(load->OpenSubclass("first", child));
    EXPECT_EQ(child.SerializeInt("a", value, 0), LSOK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(second->GetLockCount(), idle);

    // A member that is missing leaves the archive holding nothing.
    EXPECT_FALSE(load->OpenSubclass("third", child));
    EXPECT_EQ(child.GetCurrentClass(), nullptr);
    EXPECT_EQ(first->GetLockCount(), idle);
    // Opened once more so that the child holds a class when its scope ends. The check after the
    // scope then shows that the destructor gives up the lock.
    ASSERT_TRUE(load->OpenSubclass("first", child));
  }
  EXPECT_EQ(first->GetLockCount(), idle);

  ParamArchiveSave save(1);
  ParamArchive written;
  ASSERT_TRUE(save.OpenSubclass("made", written));
  ParamClass* const made = SavedRoot(save).FindEntry("made")->GetClassInterface();
  ASSERT_NE(made, nullptr);
  // Saving holds the class it opens in the same way as loading. CloseSubclass ends the hold at
  // once, with no need to wait for the child to be destroyed.
  EXPECT_EQ(made->GetLockCount(), 1u);
  save.CloseSubclass(written);
  EXPECT_EQ(made->GetLockCount(), 0u);
  EXPECT_EQ(written.GetCurrentClass(), nullptr);
}

// Object references.

class Topic : public RefCount, public SerializeClass {
 public:
  explicit Topic(const char* type) : type_(type) {}
  // Makes an object from the stored type name and gives null for names it does not know. The text
  // goes straight into a std::string, so the pointer must not be null.
  static Topic* CreateObject(const char* typeName) {
    const std::string type(typeName);
    return type == "Topic" || type == "Quest" ? new Topic(typeName) : nullptr;
  }
  LSError Serialize(ParamArchive& archive) override {
    // The object writes its own type name but does not read it back: when loading, the name is
    // needed earlier, to decide what object to make.
    if (archive.IsSaving()) {
      RString type(type_.c_str());
      if (const LSError result = archive.SerializeString("typeInfoName", type, 0)) return result;
    }
    // Counts second passes, which is how a test sees that an object made in the first pass was
    // reached again.
    if (archive.GetPass() == 2) ++resolved;
    return archive.SerializeString("name", name, 0);
  }
  const std::string& Type() const { return type_; }

  RString name;
  int resolved = 0;

 private:
  std::string type_;
};

TEST(ParamArchiveReferenceTest, ReferencesAreCreatedFromTheirTypeName) {
  ParamArchiveSave save(1);
  Ref<Topic> topic(new Topic("Quest"));
  topic->name = "find water";
  Ref<Topic> none;
  ASSERT_EQ(save.SerializeObjectRef("topic", topic, 0), LSOK);
  ASSERT_EQ(save.SerializeObjectRef("none", none, 0), LSOK);
  // An empty reference leaves nothing in the tree. Loading such a name clears the target, as the
  // object put into "cleared" below shows.
  EXPECT_FALSE(SavedRoot(save).FindEntry("none"));

  auto load = LoadFrom(save);
  // The target holds a "Topic" and the saved object is a "Quest", so the type checked below can
  // come only from the stored name.
  Ref<Topic> loaded(new Topic("Topic"));
  Ref<Topic> cleared(new Topic("Topic"));
  ASSERT_EQ(load->SerializeObjectRef("topic", loaded, 0), LSOK);
  ASSERT_EQ(load->SerializeObjectRef("none", cleared, 0), LSOK);
  ASSERT_TRUE(loaded);
  EXPECT_NE(loaded, topic);
  EXPECT_EQ(loaded->Type(), "Quest");
  EXPECT_STREQ(loaded->name.CStr(), "find water");
  EXPECT_FALSE(cleared);

  // The second pass reaches the objects the first pass made.
  load->SetPass(2);
  // The reference still holds the object from the first pass, and pass 2 calls its Serialize
  // without making a new one. The counter is 1 because the first pass does not add to it.
  ASSERT_EQ(load->SerializeObjectRef("topic", loaded, 0), LSOK);
  EXPECT_EQ(loaded->resolved, 1);
}

TEST(ParamArchiveReferenceTest, MissingOrUnknownTypeGivesNoObject) {
  RecordingFrameFunctions recorder;
  ParamFile file;
  // The first class has no type name and the second has one that CreateObject answers with null.
  // Both give LSOK and an empty reference, so one bad object does not end a load.
  file.AddClass("untyped")->Add("name", "x");
  file.AddClass("unknown")->Add("typeInfoName", "Dragon");
  for (const char* name : {"untyped", "unknown"}) {
    Ref<Topic> reference(new Topic("Topic"));
    EXPECT_EQ(LoadFrom(file)->SerializeObjectRef(name, reference, 0), LSOK) << name;
    EXPECT_FALSE(reference) << name;
  }
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "Error"));
}

TEST(ParamArchiveReferenceTest, ItemArraysKeepGapsAndBoundDamagedCounts) {
  ParamArchiveSave save(1);
  AutoArray<Ref<Topic>> topics;
  topics.Add(Ref<Topic>(new Topic("Topic")));
  // An empty reference in the middle writes no class, which is why "Item1" is missing from the
  // names below. The count of 3 and the numbers in the names keep the others in their places.
  topics.Add(Ref<Topic>());
  topics.Add(Ref<Topic>(new Topic("Quest")));
  ASSERT_EQ(save.SerializeItemArray("topics", topics, 0), LSOK);
  const ParamEntryPtr saved = SavedRoot(save).FindEntry("topics");
  ASSERT_TRUE(saved);
  EXPECT_EQ(vorn::test::MemberNames(*saved->GetClassInterface()),
            (std::vector<std::string>{"items", "Item0", "Item2"}));

  AutoArray<Ref<Topic>> loaded;
  ASSERT_EQ(LoadFrom(save)->SerializeItemArray("topics", loaded, 0), LSOK);
  ASSERT_EQ(loaded.Size(), 3);
  EXPECT_EQ(loaded[0]->Type(), "Topic");
  EXPECT_FALSE(loaded[1]);
  EXPECT_EQ(loaded[2]->Type(), "Quest");

  // A count far beyond the elements present does not size the array.
  const_cast<ParamEntry&>(*saved).AddInt("items", 1000000000);
  ASSERT_EQ(LoadFrom(save)->SerializeItemArray("topics", loaded, 0), LSOK);
  EXPECT_EQ(loaded.Size(), 3);

  // A missing class empties the array; an empty array writes nothing.
  ParamFile empty;
  ASSERT_EQ(LoadFrom(empty)->SerializeItemArray("topics", loaded, 0), LSOK);
  EXPECT_EQ(loaded.Size(), 0);
  ParamArchiveSave emptySave(1);
  ASSERT_EQ(emptySave.SerializeItemArray("topics", loaded, 0), LSOK);
  EXPECT_FALSE(SavedRoot(emptySave).FindEntry("topics"));
}

// Values with defaults.

TEST(ParamArchiveTemplateTest, DefaultsAreLeftOutAndFilledIn) {
  ParamArchiveSave save(2);
  // The default depends on the type: 0 for a 64-bit integer and -1 for a 32-bit one. So "zero" and
  // "unset" are left out of the save, while "id" and "slot" are written.
  int64_t zero = 0;
  int64_t id = 42;
  int32_t unset = -1;
  int32_t slot = 3;
  ASSERT_EQ(ParamArchive::SerializeTemplate(save, "zero", zero, 0), LSOK);
  ASSERT_EQ(ParamArchive::SerializeTemplate(save, "id", id, 0), LSOK);
  ASSERT_EQ(ParamArchive::SerializeTemplate(save, "unset", unset, 0), LSOK);
  ASSERT_EQ(ParamArchive::SerializeTemplate(save, "slot", slot, 0), LSOK);
  EXPECT_EQ(vorn::test::MemberNames(SavedRoot(save)),
            (std::vector<std::string>{"version", "id", "slot"}));

  auto load = LoadFrom(save);
  struct Case {
    const char* name;
    int minVersion;
    int32_t expected;
  };
  // The second "slot" case asks for version 3 while the archive is at 2. The stored 3 is then
  // ignored and the value becomes -1, unlike SerializeInt, which would leave the 77 alone.
  for (const Case& c : {Case{"slot", 0, 3}, Case{"unset", 0, -1}, Case{"slot", 3, -1}}) {
    int32_t value = 77;
    ParamArchive::ClearErrorContext();
    EXPECT_EQ(ParamArchive::SerializeTemplate(*load, c.name, value, c.minVersion), LSOK);
    EXPECT_EQ(value, c.expected) << c.name << " " << c.minVersion;
    // A left-out value is normal for these members, so the lookup must not leave an error context
    // behind for a later message to pick up.
    EXPECT_TRUE(ParamArchive::GetErrorContext().IsEmpty());
  }
  int64_t loaded = 9;
  EXPECT_EQ(ParamArchive::SerializeTemplate(*load, "zero", loaded, 0), LSOK);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(ParamArchive::SerializeTemplate(*load, "id", loaded, 0), LSOK);
  EXPECT_EQ(loaded, 42);
}

}  // namespace
