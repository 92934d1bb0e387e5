/*
 * Checks how a mission unit is read from and written to mission text, and how lists of such
 * records are handled. The tests build a small archive with a version number, load it into a unit,
 * and look at the fields, the error context, the log lines or the text saved again. Archive
 * parameters passed to a load carry state from one unit to the next: the next free id and what was
 * read for each vehicle class. The fixture installs the vehicle classes, which give a unit its map
 * size, icon and module flag.
 */
#include "missions/records/mission_unit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "missions/records/template_members.h"
#include "tests/missions/records/archive_text_support.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::LoadClass;
using vorn::test::RecordingFrameFunctions;
using vorn::test::ReportLogOpen;
using vorn::test::SaveClass;
using vorn::test::Slot;
using vorn::test::UseConfig;

// Logic is the class that makes a unit a module, through its vehicleClass. Neither map size equals
// 1, the value a unit has when its class is missing.
constexpr const char* kVehicles =
    "class CfgVehicles {\n"
    "  class Car { vehicleClass = \"Car\"; mapSize = 6.5; icon = \"\"; };\n"
    "  class Logic { vehicleClass = \"modules\"; mapSize = 1.5; icon = \"\"; };\n"
    "};\n";

// Builds an archive of the given version. The version decides which members a load looks at, so
// tests of older files pass a lower number.
std::string UnitText(int version, const std::string& members) {
  return "version = " + std::to_string(version) + ";\nclass Unit {\n" + members + "\n};\n";
}

// The members a unit cannot load without. The text ends in a semicolon so that further members can
// be appended directly.
const std::string kRequired = "position[] = {1, 2, 3}; id = 4; side = \"EAST\"; vehicle = \"Car\";";

class MissionUnitTest : public ::testing::Test {
 protected:
  void SetUp() override { UseConfig(kVehicles); }
  void TearDown() override { GlobalConfig().Clear(); }
};

TEST_F(MissionUnitTest, EnumeratedMembersReadTheirAliasesAndSaveTheFirstName) {
  // The field is a pointer to member, so one table can cover several enumerated fields of the
  // unit.
  struct Case {
    const char* member;
    const char* text;
    int32_t MissionUnit::*field;
    int32_t value;
    const char* saved;  // null: the default, not written
  };
  // Numbers in quotes are matched as names, not converted: "2" gives 1, "0" gives 10 and "-1"
  // gives 0. Several spellings lead to one value, and saving writes that value's first name, so
  // "p2 gunner" comes back as PLAYER GUNNER.
  const Case cases[] = {
      {"player", "p2 gunner", &MissionUnit::player, 3, "player=\"PLAYER GUNNER\";"},
      {"player", "PLAY", &MissionUnit::player, 10, "player=\"PLAY CDG\";"},
      {"player", "2", &MissionUnit::player, 1, "player=\"PLAYER COMMANDER\";"},
      {"player", "1.000000", &MissionUnit::player, 1, "player=\"PLAYER COMMANDER\";"},
      {"player", "0", &MissionUnit::player, 10, "player=\"PLAY CDG\";"},
      {"player", "-1", &MissionUnit::player, 0, nullptr},
      {"special", "fly", &MissionUnit::special, 2, "special=\"FLY\";"},
      {"special", "FORM", &MissionUnit::special, 3, nullptr},
      {"age", "30 min", &MissionUnit::age, 4, "age=\"30 MIN\";"},
      {"lock", "lockedPlayer", &MissionUnit::lock, 3, "lock=\"LOCKEDPLAYER\";"},
  };
  for (const Case& c : cases) {
    MissionUnit unit;
    const std::string text = UnitText(11, kRequired + c.member + " = \"" + c.text + "\";");
    ASSERT_EQ(LoadClass(text, "Unit", unit), LSOK) << c.text;
    EXPECT_EQ(unit.*c.field, c.value) << c.text;
    const std::string saved = SaveClass(unit, 11, "Unit");
    if (c.saved != nullptr) {
      EXPECT_NE(saved.find(c.saved), std::string::npos) << c.text << "\n" << saved;
    } else {
      // The value equals the default here, 0 for player or 3 for special, so the member must be
      // missing from the saved text.
      EXPECT_EQ(saved.find(std::string(c.member) + "="), std::string::npos) << c.text << "\n" << saved;
    }
  }
}

// The load still succeeds. The bad name shows only in the log line and in the field's value,
// INT_MIN.
TEST_F(MissionUnitTest, AnUnknownNameLoadsTheSmallestIntegerWithALine) {
  ReportLogOpen logs;
  RecordingFrameFunctions recorder;
  MissionUnit unit;
  ASSERT_EQ(LoadClass(UnitText(11, kRequired + "special = \"HOVER\";"), "Unit", unit), LSOK);
  EXPECT_EQ(unit.special, INT_MIN);
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Unit.special: Unknown enum value HOVER"));
}

TEST_F(MissionUnitTest, AValueNoRowHasIsSavedAsError) {
  ReportLogOpen logs;
  RecordingFrameFunctions recorder;
  MissionUnit unit;
  unit.vehicle = "Car";
  // The highest lock value with a name in these tests is LOCKEDPLAYER at 3, and 4 lies one past
  // it.
  unit.lock = 4;
  const std::string saved = SaveClass(unit, 11, "Unit");
  EXPECT_NE(saved.find("lock=\"ERROR\";"), std::string::npos) << saved;
  // The value is logged with its context, and saving goes on with the name ERROR in its place.
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Saving undefined enum value 4 / 4, context "));
}

TEST_F(MissionUnitTest, OlderFilesKeepTheLockAsALockedFlag) {
  struct Case {
    int version;
    const char* members;
    int32_t lock;
  };
  // Version 10 reads "locked" and ignores "lock": 1 gives 2, while 0 or nothing leaves the default
  // 1. Version 11 does the opposite. A member the version does not know is passed over without an
  // error.
  const Case cases[] = {
      {10, "locked = 1;", 2},
      {10, "", 1},
      {10, "locked = 0; lock = \"UNLOCKED\";", 1},
      // Below version 7 even "locked" is not read.
      {6, "locked = 1;", 1},
      {11, "locked = 1;", 1},
      {11, "lock = \"LOCKED\";", 2},
  };
  for (const Case& c : cases) {
    MissionUnit unit;
    ASSERT_EQ(LoadClass(UnitText(c.version, kRequired + c.members), "Unit", unit), LSOK);
    EXPECT_EQ(unit.lock, c.lock) << c.version << " " << c.members;
  }
  MissionUnit locked;
  ASSERT_EQ(LoadClass(UnitText(10, kRequired + "locked = 1;"), "Unit", locked), LSOK);
  const std::string saved = SaveClass(locked, 11, "Unit");
  EXPECT_NE(saved.find("lock=\"LOCKED\";"), std::string::npos) << saved;
  // The search respects letter case, so the value LOCKED does not match. What must be gone is the
  // old member name.
  EXPECT_EQ(saved.find("locked"), std::string::npos) << saved;
}

// An empty or short position counts as missing, just like an absent one. The load fails with
// LSNoEntry, and the context gives the full path of the member.
TEST_F(MissionUnitTest, ARequiredMemberMissingFailsWithItsPath) {
  struct Case {
    const char* members;
    const char* context;
  };
  const Case cases[] = {
      {"id = 4; side = \"EAST\"; vehicle = \"Car\";", "/Unit.position"},
      {"position[] = {}; id = 4; side = \"EAST\"; vehicle = \"Car\";", "/Unit.position"},
      // The coordinates a short array lacks are nowhere in the file.
      {"position[] = {1, 2}; id = 4; side = \"EAST\"; vehicle = \"Car\";", "/Unit.position"},
      {"position[] = {1, 2, 3}; side = \"EAST\"; vehicle = \"Car\";", "/Unit.id"},
      {"position[] = {1, 2, 3}; id = 4; vehicle = \"Car\";", "/Unit.side"},
      {"position[] = {1, 2, 3}; id = 4; side = \"EAST\";", "/Unit.vehicle"},
  };
  for (const Case& c : cases) {
    MissionUnit unit;
    // Cleared before each load so that the path checked below comes from this case.
    ParamArchive::ClearErrorContext();
    EXPECT_EQ(LoadClass(UnitText(11, c.members), "Unit", unit), LSNoEntry) << c.members;
    EXPECT_STREQ(ParamArchive::GetErrorContext().CStr(), c.context) << c.members;
  }
}

TEST_F(MissionUnitTest, ALoadDerivesTheClassValuesAndRaisesTheNextId) {
  ReportLogOpen logs;
  RecordingFrameFunctions recorder;
  TemplateArchiveParams params;
  // Starts below the id in the file, so the load has to raise it.
  params.nextId = 2;
  MissionUnit unit;
  ASSERT_EQ(LoadClass(UnitText(11, "position[] = {1, 2, 3}; id = 9; side = \"GUER\"; vehicle = \"Logic\";"),
                      "Unit", unit, &params),
            LSOK);
  EXPECT_TRUE(unit.isModule);
  EXPECT_EQ(unit.mapSize, 1.5f);
  EXPECT_EQ(unit.side, 2);
  EXPECT_EQ(unit.position, Vector3(1, 2, 3));
  // The next id becomes one more than the highest id seen: 9 gives 10. The id 4 loaded next with
  // the same parameters does not lower it.
  EXPECT_EQ(params.nextId, 10);
  // A lower id leaves the next id where it is.
  MissionUnit lower;
  ASSERT_EQ(LoadClass(UnitText(11, kRequired), "Unit", lower, &params), LSOK);
  EXPECT_EQ(params.nextId, 10);
  EXPECT_FALSE(lower.isModule);
  EXPECT_EQ(lower.mapSize, 6.5f);
  EXPECT_TRUE(recorder.Texts(Slot::Warning).empty());
}

// The load succeeds although the configuration has no Tank. The unit then has a map size of 1 and
// no icon, and the warning names the missing class.
TEST_F(MissionUnitTest, AVehicleClassNoLongerPresentStaysWithAWarning) {
  ReportLogOpen logs;
  RecordingFrameFunctions recorder;
  MissionUnit unit;
  ASSERT_EQ(LoadClass(UnitText(11, "position[] = {1, 2, 3}; id = 1; side = \"WEST\"; vehicle = \"Tank\";"),
                      "Unit", unit),
            LSOK);
  EXPECT_EQ(unit.mapSize, 1.0f);
  EXPECT_TRUE(unit.icon.IsNull());
  EXPECT_TRUE(recorder.Contains(Slot::Warning, "Unit.vehicle: Vehicle class Tank no longer exists"));
}

// One load reads each vehicle class once for all its units, whatever the
// letter case they name it in; a unit of a class that is gone still warns
// for itself.
TEST_F(MissionUnitTest, TheUnitsOfOneLoadShareWhatTheirClassGivesAndEachMissingOneWarns) {
  ReportLogOpen logs;
  RecordingFrameFunctions recorder;
  // The same parameters go into every load below, which is what lets the units share the values
  // read for their class.
  TemplateArchiveParams params;
  struct Case {
    const char* vehicle;
    bool isModule;
    float mapSize;
  };
  for (const Case& test : {Case{"Logic", true, 1.5f}, Case{"Car", false, 6.5f}, Case{"LOGIC", true, 1.5f},
                           Case{"Tank", false, 1.0f}, Case{"car", false, 6.5f}, Case{"tank", false, 1.0f}}) {
    MissionUnit unit;
    const std::string members =
        std::string("position[] = {1, 2, 3}; id = 1; side = \"WEST\"; vehicle = \"") + test.vehicle + "\";";
    ASSERT_EQ(LoadClass(UnitText(11, members), "Unit", unit, &params), LSOK) << test.vehicle;
    EXPECT_EQ(unit.isModule, test.isModule) << test.vehicle;
    EXPECT_EQ(unit.mapSize, test.mapSize) << test.vehicle;
  }
  // Six loads leave three entries, for Logic, Car and Tank, because names that differ only in
  // letter case share one. The missing class gets an entry too.
  EXPECT_EQ(params.vehicleClasses.size(), 3u);
  // One warning for "Tank" and one for "tank": finding the class already noted as missing does not
  // silence the second unit.
  EXPECT_EQ(recorder.Texts(Slot::Warning).size(), 2u);
}

// An absent optional member keeps its default whatever the unit read
// before, and a present one is read in any letter case.
TEST_F(MissionUnitTest, AbsentMembersKeepTheirDefaultsAndPresentOnesAreReadInAnyCase) {
  MissionUnit unit;
  ASSERT_EQ(LoadClass(UnitText(11, kRequired +
                                       " AZIMUT = 90; Fuel = 0.25; PLAYER = \"PLAYER DRIVER\"; lock = \"LOCKED\";"
                                       " presenceCondition = \"alive x\"; TEXT = \"car1\";"),
                      "Unit", unit),
            LSOK);
  EXPECT_EQ(unit.azimut, 90.0f);
  EXPECT_EQ(unit.fuel, 0.25f);
  EXPECT_EQ(unit.player, static_cast<int32_t>(UnitPlayerRole::PlayerDriver));
  EXPECT_EQ(unit.lock, static_cast<int32_t>(VehicleLock::Locked));
  EXPECT_STREQ(unit.presenceCondition.CStr(), "alive x");
  EXPECT_STREQ(unit.text.CStr(), "car1");
  // The same record loaded again from a file that leaves them out.
  ASSERT_EQ(LoadClass(UnitText(11, kRequired), "Unit", unit), LSOK);
  EXPECT_EQ(unit.azimut, 0.0f);
  EXPECT_EQ(unit.fuel, 1.0f);
  EXPECT_EQ(unit.player, static_cast<int32_t>(UnitPlayerRole::NonPlayer));
  EXPECT_EQ(unit.lock, static_cast<int32_t>(VehicleLock::Default));
  EXPECT_STREQ(unit.presenceCondition.CStr(), "true");
  EXPECT_STREQ(unit.text.CStr(), "");
}

// Of the members checked, text and health differ from their defaults and are written, while
// untouched members are left out. A member newer than the archive's version is left out even when
// it is set.
TEST_F(MissionUnitTest, DefaultsAreNotWrittenAndNewerMembersNotInOlderArchives) {
  MissionUnit unit;
  unit.vehicle = "Car";
  unit.text = "car1";
  unit.health = 0.5f;
  const std::string saved = SaveClass(unit, 11, "Unit");
  for (const char* absent : {"presence", "placement", "special", "age", "player", "fuel", "init"}) {
    EXPECT_EQ(saved.find(std::string(absent) + "="), std::string::npos) << absent << "\n" << saved;
  }
  EXPECT_NE(saved.find("health=0.5;"), std::string::npos) << saved;
  EXPECT_NE(saved.find("text=\"car1\";"), std::string::npos) << saved;
  // "text" belongs to version 7 on.
  EXPECT_EQ(SaveClass(unit, 6, "Unit").find("text="), std::string::npos);
}

// Exercises the list serialiser through a holder with a single list. With "items" the elements are
// looked up as Item0, Item1 and so on; without it each member of the class is an element, whatever
// its name.
TEST(TemplateRecordList, ItemsAnnounceTheElementsAndWithoutThemEveryMemberIsOne) {
  struct Holder {
    AutoArray<MissionUnit> units;
    // One function serves both directions: loading fills the list and saving writes it.
    LSError Serialize(ParamArchive& archive) { return SerializeRecordList(archive, "Vehicles", units, 1); }
  };
  // The percent sign marks the place of the id, and the helper below replaces it for each element.
  const std::string unit = "{ position[] = {1, 2, 3}; id = %; side = \"WEST\"; vehicle = \"Car\"; };\n";
  auto member = [&unit](const char* name, int id) {
    std::string text = unit;
    text.replace(text.find('%'), 1, std::to_string(id));
    return std::string("class ") + name + " " + text;
  };
  {
    Holder holder;
    ParamArchive::ClearErrorContext();
    // Two items are announced but only Item0 is there, so the load fails at Item1 with the list
    // already sized to 2.
    const std::string text = "version = 11;\nclass Holder { class Vehicles { items = 2;\n" + member("Item0", 1) +
                             "}; };\n";
    EXPECT_EQ(LoadClass(text, "Holder", holder), LSNoEntry);
    EXPECT_STREQ(ParamArchive::GetErrorContext().CStr(), "/Holder/Vehicles.Item1");
    // The elements read so far stay.
    ASSERT_EQ(holder.units.Size(), 2);
    EXPECT_EQ(holder.units[0].id, 1);
  }
  {
    Holder holder;
    const std::string text = "version = 11;\nclass Holder { class Vehicles {\n" + member("Zeta", 5) +
                             member("Alpha", 6) + member("Mid", 7) + "}; };\n";
    ASSERT_EQ(LoadClass(text, "Holder", holder), LSOK);
    ASSERT_EQ(holder.units.Size(), 3);
    // The elements keep the order of the file. Sorted by name, Alpha with id 6 would come first.
    EXPECT_EQ(holder.units[0].id, 5);
    EXPECT_EQ(holder.units[1].id, 6);
    EXPECT_EQ(holder.units[2].id, 7);
  }
  {
    ReportLogOpen logs;
  RecordingFrameFunctions recorder;
    Holder holder;
    // One more than the limit of 65536. The count is refused before the list is sized, so the list
    // stays empty.
    const std::string text = "version = 11;\nclass Holder { class Vehicles { items = 65537; }; };\n";
    EXPECT_EQ(LoadClass(text, "Holder", holder), LSNoEntry);
    EXPECT_EQ(holder.units.Size(), 0);
    EXPECT_TRUE(recorder.Contains(Slot::LstF, "65537 elements, a list holds at most 65536"));
  }
  {
    Holder holder;
    // The list starts with one element to show that loading a holder without the class empties it
    // and still succeeds.
    holder.units.Resize(1);
    const std::string text = "version = 11;\nclass Holder {};\n";
    ASSERT_EQ(LoadClass(text, "Holder", holder), LSOK);
    EXPECT_EQ(holder.units.Size(), 0);
    // An empty list is not written at all, so saving and loading it again gives an empty list.
    EXPECT_EQ(SaveClass(holder, 11, "Holder").find("Vehicles"), std::string::npos);
  }
}

}  // namespace
