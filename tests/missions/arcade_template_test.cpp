/*
 * Checks how an ArcadeTemplate is read from mission text or files, written back, and turned into
 * units, markers and a player. Most tests build the text of a Mission class, load it with
 * LoadClass or Load and look at the lists and flags that result; the later ones call
 * CreateVehicles with recording hooks installed. The configuration, the world name and the mission
 * markers are global, so the fixture and the tests set them first and clear them afterwards. The
 * file version decides what is read at all, which is why it is part of nearly every text.
 */
#include "missions/arcade_template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "missions/mission_addons.h"
#include "missions/mission_vehicle_creation.h"
#include "tests/world/test_entity.h"
#include "world/camera_state.h"
#include "world/mission_markers.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "tests/missions/records/archive_text_support.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/fuzz_seed_writer.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "world/game_globals.h"

namespace {

using vorn::test::LoadClass;
using vorn::test::RecordingFrameFunctions;
using vorn::test::ReportLogOpen;
using vorn::test::SaveClass;
using vorn::test::Slot;
using vorn::test::TempDir;
using vorn::test::UseConfig;

// The patch Cars lists the unit class Car and Island lists none, so a mission with a Car needs
// Cars and never Island. The world Isle gives the date and time that GetIntel must hand out.
constexpr const char* kConfig =
    "class CfgPatches { class Island { units[] = {}; }; class Cars { units[] = {\"Car\"}; }; };\n"
    "class CfgVehicles { class Car { vehicleClass = \"Car\"; mapSize = 6; icon = \"\"; }; };\n"
    "class CfgMarkers { class Flag { icon = \"flag\"; size = 32; color[] = {0, 1, 0, 1}; }; };\n"
    "class CfgMarkerColors { class Default { color[] = {1, 0, 0, 1}; }; };\n"
    "class CfgMarkerBrushes { class Solid { texture = \"\"; drawBorder = 0; }; };\n"
    "class CfgWorlds { class Isle { startDate = \"1/2/2003\"; startTime = \"6:15\"; }; };\n";

// Two units with the ids 3 and 7 and one marker, without an Intel class, so that a test can put
// its own in front. Both units have a player text, but only the second names a player's role.
constexpr const char* kContent =
    "  class Vehicles { items = 2;\n"
    "    class Item0 { position[] = {1, 0, 1}; id = 3; side = \"WEST\"; vehicle = \"Car\"; player = \"PLAY CDG\"; };\n"
    "    class Item1 { position[] = {2, 0, 2}; id = 7; side = \"EAST\"; vehicle = \"Car\"; player = \"PLAYER DRIVER\"; };\n"
    "  };\n"
    "  class Markers { items = 1;\n"
    "    class Item0 { position[] = {5, 0, 5}; name = \"respawn_west\"; type = \"Flag\"; };\n"
    "  };\n";
// From version 7 on the intel is a required class of the mission.
const std::string kUnits = std::string("  class Intel {};\n") + kContent;

// A negative version leaves the version line out, which is not the same as version 0. The version
// stands outside the Mission class, and the members must bring their own semicolons.
std::string MissionText(int version, const std::string& members) {
  return (version >= 0 ? "version = " + std::to_string(version) + ";\n" : std::string()) + "class Mission {\n" +
         members + "};\n";
}

class ArcadeTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseConfig(kConfig);
    TheGameGlobals().worldName = "Isle";
  }
  // Both outlive the test, so they are put back for the tests that run without this fixture.
  void TearDown() override {
    TheGameGlobals().worldName = RString("");
    GlobalConfig().Clear();
  }
};

TEST_F(ArcadeTemplateTest, AVersionSevenFileReadsItsContentWithTheShowFlagsAtTheirDefaults) {
  // The flags are set against their defaults before the load. A load that merely skipped them
  // would leave them so, and the test would fail.
  ArcadeTemplate mission(0.5f);
  mission.showGPS = true;
  mission.showHUD = false;
  TemplateArchiveParams params;
  // The text also gives both flags, and at version 7 these values are ignored, while randomSeed
  // beside them is read.
  ASSERT_EQ(LoadClass(MissionText(7, std::string("showHUD = 0; showGPS = 1; randomSeed = 42;\n") + kUnits),
                      "Mission", mission, &params),
            LSOK);
  EXPECT_TRUE(mission.showHUD && mission.showMap && mission.showWatch && mission.showCompass && mission.showNotepad);
  EXPECT_FALSE(mission.showGPS);
  EXPECT_EQ(mission.RandomSeed(), 42);
  // The Intel class is empty, so the year is the default of the intel itself, not the 2003 of the
  // world.
  EXPECT_EQ(mission.FileIntel().year, 1985);
  ASSERT_EQ(mission.Units().Size(), 2);
  ASSERT_EQ(mission.Markers().Size(), 1);
  // One more than the highest id read, 7, and not the number of units.
  EXPECT_EQ(mission.NextUnitId(), 8);
  // The player's unit is the first with a role of its own.
  ASSERT_NE(mission.FindPlayer(), nullptr);
  // Unit 3 comes first in the list, but its "PLAY CDG" does not make it the player.
  EXPECT_EQ(mission.FindPlayer()->id, 7);
  EXPECT_FALSE(mission.IsEmpty());
}

// Without a version the load succeeds yet reads no member. Even the addon that does not exist goes
// unreported, because the list itself is not read.
TEST_F(ArcadeTemplateTest, AFileWithoutAVersionReadsNothingAndClearsTheTemplate) {
  ArcadeTemplate mission(0.5f);
  // Something to lose: the unit and the flag show that the template is cleared and not just left
  // alone.
  mission.Units().Resize(1);
  mission.showGPS = true;
  ASSERT_EQ(LoadClass(MissionText(-1, std::string("addOns[] = {\"Missing\"}; randomSeed = 5; showGPS = 1;\n") + kUnits),
                      "Mission", mission),
            LSOK);
  EXPECT_EQ(mission.RandomSeed(), 1);
  EXPECT_FALSE(mission.showGPS);
  EXPECT_EQ(mission.Units().Size(), 0);
  EXPECT_EQ(mission.Markers().Size(), 0);
  EXPECT_EQ(mission.DeclaredAddons().Size(), 0);
  EXPECT_TRUE(mission.IsEmpty());
}

// The addons are checked first. A mission that lacks some fails with a code of its own, and the
// template keeps its earlier values, as the GPS flag shows. "island" counts as present because
// case does not matter.
TEST_F(ArcadeTemplateTest, MissingAddonsStopTheLoadBeforeAnythingElseIsRead) {
  ReportLogOpen logs;
  RecordingFrameFunctions recorder;
  ArcadeTemplate mission(0.5f);
  mission.showGPS = true;
  ASSERT_EQ(LoadClass(MissionText(11, std::string("addOns[] = {\"island\", \"Tanks\", \"Boats\"};\n") + kUnits),
                      "Mission", mission),
            kTemplateAddonsMissing);
  ASSERT_EQ(mission.MissingAddons().Size(), 2);
  EXPECT_STREQ(mission.MissingAddons()[0].CStr(), "Tanks");
  EXPECT_TRUE(mission.showGPS);
  EXPECT_EQ(mission.Units().Size(), 0);
  const std::vector<std::string> lines = recorder.Texts(Slot::LstF);
  // Stops here if there are too few lines, as the subtractions from the unsigned size below would
  // wrap around. The lines are counted from the end, so others may come before them.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Missing addons detected:");
  EXPECT_EQ(lines[lines.size() - 2], "  Tanks");
  EXPECT_EQ(lines[lines.size() - 1], "  Boats");
}

// Serialize needs the template parameters attached to the archive. Called directly on an archive
// without them, it returns a structure error both when loading and when saving, and reports one
// line each time.
TEST_F(ArcadeTemplateTest, WithoutItsArchiveParametersNothingIsReadOrWritten) {
  ReportLogOpen logs;
  RecordingFrameFunctions recorder;
  ArcadeTemplate mission(0.5f);
  const std::string text = MissionText(11, kUnits);
  // The stream reads from the string's own buffer, so text has to stay alive and unchanged while
  // it is in use.
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in));
  ParamArchive child;
  ASSERT_TRUE(load.OpenSubclass("Mission", child));
  EXPECT_EQ(mission.Serialize(child), LSStructure);
  EXPECT_EQ(mission.Units().Size(), 0);
  ParamArchiveSave save(11);
  ParamArchive saved;
  ASSERT_TRUE(save.OpenSubclass("Mission", saved));
  EXPECT_EQ(mission.Serialize(saved), LSStructure);
  EXPECT_EQ(recorder.Texts(Slot::ErrF), (std::vector<std::string>{"Params needed", "Params needed"}));
}

TEST_F(ArcadeTemplateTest, SaveLoadSaveGivesTheSameText) {
  ArcadeTemplate first(0.5f);
  // The values differ from the defaults where possible, so that they have to appear in the saved
  // text and survive the second load.
  ASSERT_EQ(LoadClass(MissionText(11, std::string("addOns[] = {\"Island\"}; randomSeed = 9; showMap = 0;\n"
                                                  "class Intel { briefingName = \"Dawn\"; resistanceWest = 0; "
                                                  "startWind = 0.4; year = 2010; };\n") + kContent),
                      "Mission", first),
            LSOK);
  // Cuts off as many characters as the header has and puts the expected header in front. The
  // comparison with the second save then also covers the header: a different one would not match.
  const std::string text = "version=11;\r\n" + SaveClass(first, 11, "Mission").substr(std::string("version=11;\r\n").size());
  // Built with another argument than the first, so a value that came from construction and not
  // from the file could show up as a difference.
  ArcadeTemplate second(0.25f);
  ASSERT_EQ(LoadClass(text, "Mission", second), LSOK);
  EXPECT_EQ(SaveClass(second, 11, "Mission"), text);
  EXPECT_NE(text.find("showMap=0;"), std::string::npos) << text;
  EXPECT_NE(text.find("resistanceWest=0;"), std::string::npos) << text;
  EXPECT_NE(text.find("player=\"PLAYER DRIVER\";"), std::string::npos) << text;
  // An empty unit list writes no class at all.
  ArcadeTemplate empty(0.5f);
  EXPECT_EQ(SaveClass(empty, 11, "Mission").find("Vehicles"), std::string::npos);
}

TEST_F(ArcadeTemplateTest, ASaveBringsTheAddonListsUpToDate) {
  ArcadeTemplate mission(0.5f);
  ASSERT_EQ(LoadClass(MissionText(11, std::string("addOns[] = {\"Island\", \"Cars\"};\n") + kUnits), "Mission",
                      mission),
            LSOK);
  // Marks Island as added automatically, while Cars appears only in the mission's own list.
  mission.AutoAddons().Add(RString("Island"));
  // With no units left nothing needs an addon. Saving then drops the automatic name and keeps the
  // one typed by hand. The automatic list is empty after that and is not written.
  mission.Units().Clear();
  const std::string saved = SaveClass(mission, 11, "Mission", false);
  // "Island" was automatic and no unit needs it; "Cars" was typed by hand.
  EXPECT_NE(saved.find("\"Cars\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("\"Island\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("addOnsAuto"), std::string::npos) << saved;
}

// FileIntel holds what the file says, while GetIntel answers with the world's start. "1/2/2003" is
// read as day, month, year, so the month is 2, and "6:15" gives the hour 6. The file's 2010 and
// month 7 do not reach it.
TEST_F(ArcadeTemplateTest, TheCommonIntelKeepsTheWorldsDefaults) {
  ArcadeTemplate mission(0.5f);
  ASSERT_EQ(LoadClass(MissionText(11, "class Intel { year = 2010; month = 7; };\n"), "Mission", mission), LSOK);
  EXPECT_EQ(mission.FileIntel().year, 2010);
  const ArcadeIntel handedOut = mission.GetIntel();
  EXPECT_EQ(handedOut.year, 2003);
  EXPECT_EQ(handedOut.month, 2);
  EXPECT_EQ(handedOut.hour, 6);
}

class ArcadeTemplateFiles : public ArcadeTemplateTest {
 protected:
  std::string Write(const char* name, const std::string& text) { return dir_.Write(name, text); }
  TempDir dir_;
};

// The same mission is loaded as text and in binary form through the same call. Load returns false
// only for the file that is absent, and then without a warning. A file that lacks the class asked
// for gives true and a warning, so true does not mean that the mission was read.
TEST_F(ArcadeTemplateFiles, BinarizedAndTextFilesLoadAndFailuresStillCountAsLoaded) {
  ReportLogOpen logs;
  const std::string textPath = Write("text.sqm", MissionText(11, kUnits));
  ParamFile binarized;
  {
    // The text lives only in this block. The binary form is written after it ends, from what the
    // parser has kept.
    const std::string text = MissionText(11, kUnits);
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ASSERT_EQ(binarized.ParseStream(in), LSOK);
  }
  const std::string binPath = (std::filesystem::path(dir_.Path()) / "bin.sqm").string();
  ASSERT_TRUE(binarized.SaveBin(binPath.c_str()));
  for (const std::string& path : {textPath, binPath}) {
    ArcadeTemplate mission(0.5f);
    RecordingFrameFunctions recorder;
    ASSERT_TRUE(mission.Load(path.c_str(), "Mission")) << path;
    EXPECT_EQ(mission.Units().Size(), 2) << path;
    EXPECT_TRUE(recorder.Texts(Slot::Warning).empty()) << path;
  }
  {
    ArcadeTemplate mission(0.5f);
    RecordingFrameFunctions recorder;
    // The file has a Mission class but no Intro class.
    EXPECT_TRUE(mission.Load(textPath.c_str(), "Intro"));
    EXPECT_EQ(recorder.Texts(Slot::Warning), (std::vector<std::string>{"Cannot load mission"}));
  }
  {
    ArcadeTemplate mission(0.5f);
    RecordingFrameFunctions recorder;
    EXPECT_FALSE(mission.Load((dir_.Path() / "absent.sqm").string().c_str(), "Mission"));
    EXPECT_TRUE(recorder.Texts(Slot::Warning).empty());
  }
}

// The file holds two Intel classes, one at the top with the year 2010 and an empty one inside the
// mission. Version 6 reads the outer one and gives 2010; version 7 reads the inner one and gives
// the default 1985.
TEST_F(ArcadeTemplateFiles, BeforeVersionSevenTheIntelLiesOutsideTheMission) {
  ReportLogOpen logs;
  struct Case {
    int version;
    int year;
  };
  for (const Case& c : {Case{6, 2010}, Case{7, 1985}}) {
    const std::string path = Write("old.sqm", "version = " + std::to_string(c.version) +
                                                  ";\nclass Intel { year = 2010; };\nclass Mission { class Intel {}; };\n");
    ArcadeTemplate mission(0.5f);
    RecordingFrameFunctions recorder;
    ASSERT_TRUE(mission.Load(path.c_str(), "Mission"));
    EXPECT_EQ(mission.FileIntel().year, c.year) << c.version;
    EXPECT_TRUE(recorder.Texts(Slot::Warning).empty());
  }
  // Now the only Intel lies inside the mission, where version 6 does not look. The load still
  // returns true, with a warning of its own.
  const std::string path = Write("old.sqm", "version = 6;\nclass Mission { class Intel { year = 2010; }; };\n");
  ArcadeTemplate mission(0.5f);
  RecordingFrameFunctions recorder;
  ASSERT_TRUE(mission.Load(path.c_str(), "Mission"));
  EXPECT_EQ(recorder.Texts(Slot::Warning), (std::vector<std::string>{"Cannot load intel (old mission format)"}));
}

TEST(MissionAddons, NamesAreFoundWithoutRegardToCase) {
  ReportLogOpen logs;
  UseConfig("class CfgPatches { class Island {}; class Cars {}; };\n");
  AutoArray<RString> addons;
  addons.Add(RString("ISLAND"));
  addons.Add(RString("cars"));
  AutoArray<RString> missing;
  FindMissingAddons(addons, missing);
  EXPECT_EQ(missing.Size(), 0);
  EXPECT_TRUE(CheckMissionAddons(addons));
  // Without CfgPatches nothing is ever missing.
  UseConfig("class CfgVehicles {};\n");
  // No patch could own this name, yet it is not reported once the configuration has no CfgPatches
  // class to look it up in.
  addons.Add(RString("Anything"));
  FindMissingAddons(addons, missing);
  EXPECT_EQ(missing.Size(), 0);
  // This test runs without the fixture, so it has to clear the global configuration itself.
  GlobalConfig().Clear();
}

TEST(MissionAddons, AUnitAddsTheFirstPatchListingItAndItsClassesOwner) {
  // Both patches list the class, in different case. The order in the configuration decides, so
  // First is taken and Second is never added.
  UseConfig("class CfgPatches { class First { units[] = {\"car\"}; }; class Second { units[] = {\"Car\"}; }; };\n"
            "class CfgVehicles { class Car {}; };\n");
  MissionUnit unit;
  unit.vehicle = "Car";
  AutoArray<RString> addons;
  // The name is already there in another case. It counts as present, so nothing is added and the
  // existing spelling stays.
  addons.Add(RString("first"));
  unit.CollectAddons(addons);
  ASSERT_EQ(addons.Size(), 1);
  EXPECT_STREQ(addons[0].CStr(), "first");
  AutoArray<RString> fresh;
  unit.CollectAddons(fresh);
  // The owner of the vehicle's class may be added as well, so the length is not fixed. Only the
  // first entry and the absence of Second are.
  ASSERT_GE(fresh.Size(), 1);
  EXPECT_STREQ(fresh[0].CStr(), "First");
  for (int i = 1; i < fresh.Size(); ++i) EXPECT_STRNE(fresh[i].CStr(), "Second");
  UseConfig("class CfgVehicles { class Car {}; };\n");
  AutoArray<RString> none;
  unit.CollectAddons(none);
  for (const RString& name : none) EXPECT_STRNE(name.CStr(), "First");
  GlobalConfig().Clear();
}

// Equality ignores case, so "B" removes the earlier "b" and the exact match moves up to index 1.
// Only one entry goes per call, and a name that is not found gives false.
TEST(MissionAddons, DeletingRemovesTheFirstEqualName) {
  AutoArray<RString> list;
  for (const char* name : {"A", "b", "B"}) list.Add(RString(name));
  EXPECT_TRUE(DeleteStringValue(list, RString("B")));
  ASSERT_EQ(list.Size(), 2);
  EXPECT_STREQ(list[1].CStr(), "B");
  EXPECT_FALSE(DeleteStringValue(list, RString("c")));
}

}  // namespace

namespace {

// Notes what CreateVehicles asks for and creates nothing. It installs itself on construction and
// puts the previous hook back on destruction, so nested instances have to end in reverse order, as
// locals do.
class RecordingCreation : public MissionVehicleCreation {
 public:
  RecordingCreation() : previous_(InstallMissionVehicleCreation(this)) {}
  ~RecordingCreation() override { InstallMissionVehicleCreation(previous_); }
  Entity* CreateVehicle(const MissionUnit& unit, int32_t plateSeed, bool announce) override {
    created.push_back(unit.id);
    seeds.push_back(plateSeed);
    announced.push_back(announce);
    // No vehicle comes of it, but the creation still goes on to the next unit.
    return nullptr;
  }
  std::vector<int32_t> created;
  std::vector<int32_t> seeds;
  std::vector<bool> announced;

 private:
  MissionVehicleCreation* previous_;
};

// One entry of the Vehicles class. The indices must run from 0 without gaps to match the item
// count. The extra text is inserted as it is and needs its own semicolons.
std::string Unit(int index, int id, const std::string& extra, const char* vehicle = "Car") {
  return "    class Item" + std::to_string(index) + " { position[] = {1, 0, 1}; id = " + std::to_string(id) +
         "; side = \"WEST\"; vehicle = \"" + vehicle + "\"; " + extra + " };\n";
}

// The count must equal the number of entries in items. The empty Intel is there because version 11
// requires it, and the two markers differ in name only by case.
std::string Vehicles(const std::string& items, int count) {
  return "  class Intel {};\n  class Vehicles { items = " + std::to_string(count) + ";\n" + items + "  };\n" +
         "  class Markers { items = 2;\n"
         "    class Item0 { position[] = {5, 0, 5}; name = \"respawn_west\"; type = \"Flag\"; };\n"
         "    class Item1 { position[] = {6, 0, 6}; name = \"Respawn_West\"; markerType = \"RECTANGLE\"; type = \"\"; };\n"
         "  };\n";
}

TEST_F(ArcadeTemplateTest, UnitsAreCreatedByPresenceAndConditionThenTheMarkersListed) {
  // A presence of 0 passes only a draw of exactly 0.
  std::string items;
  int count = 0;
  // 64 units, so that a presence of 0 is tried against many draws and not just one.
  for (; count < 64; ++count) items += Unit(count, 100 + count, "presence = 0;");
  // The condition is an expression: "false" drops unit 1 and "1 < 2" keeps unit 2. Unit 3 gives
  // neither presence nor condition and is created.
  items += Unit(count++, 1, "presenceCondition = \"false\";");
  items += Unit(count++, 2, "presenceCondition = \"1 < 2\";");
  items += Unit(count++, 3, "");
  ArcadeTemplate mission(0.5f);
  ASSERT_EQ(LoadClass(MissionText(11, "randomSeed = 77;\n" + Vehicles(items, count)), "Mission", mission), LSOK);
  // The markers are global, and the test counts them afterwards.
  TheMissionMarkers().Clear();
  RecordingCreation creation;
  AutoArray<VehicleInit> inits;
  mission.CreateVehicles(inits, 0);
  EXPECT_EQ(creation.created, (std::vector<int32_t>{2, 3}));
  // The seed of the mission, 77, is passed unchanged to each unit created.
  EXPECT_EQ(creation.seeds, (std::vector<int32_t>{77, 77}));
  EXPECT_EQ(creation.announced, (std::vector<bool>{true, true}));
  // Both markers, in order: their names differ only in letter case.
  ASSERT_EQ(TheMissionMarkers().Size(), 2);
  EXPECT_STREQ(TheMissionMarkers()[0].name.CStr(), "respawn_west");
  EXPECT_STREQ(TheMissionMarkers()[1].name.CStr(), "Respawn_West");
  // Another game mode creates without announcing.
  creation.announced.clear();
  // The same two units are created again. Only the announcements were cleared, so they alone
  // belong to this call.
  mission.CreateVehicles(inits, 1);
  EXPECT_EQ(creation.announced, (std::vector<bool>{false, false}));
  TheMissionMarkers().Clear();
}

// The unknown class Tank stops the whole creation. Unit 1 before it has been made, but unit 3
// after it and the markers are left out.
TEST_F(ArcadeTemplateTest, AMissingVehicleClassEndsTheCreationWithALine) {
  ReportLogOpen logs;
  const std::string items = Unit(0, 1, "") + Unit(1, 2, "", "Tank") + Unit(2, 3, "");
  ArcadeTemplate mission(0.5f);
  ASSERT_EQ(LoadClass(MissionText(11, Vehicles(items, 3)), "Mission", mission), LSOK);
  TheMissionMarkers().Clear();
  RecordingFrameFunctions recorder;
  RecordingCreation creation;
  AutoArray<VehicleInit> inits;
  mission.CreateVehicles(inits, 0);
  EXPECT_EQ(creation.created, (std::vector<int32_t>{1}));
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Vehicle type Tank does not exist"));
  EXPECT_EQ(TheMissionMarkers().Size(), 0);
  // Markers alone make no mission content.
  ArcadeTemplate markersOnly(0.5f);
  ASSERT_EQ(LoadClass(MissionText(11, Vehicles("", 0)), "Mission", markersOnly), LSOK);
  EXPECT_EQ(markersOnly.Markers().Size(), 2);
  EXPECT_TRUE(markersOnly.IsEmpty());
}

// A player unit whose crew brain the vehicle answers: the brain's person
// becomes the World's player, in the camera's own view, or in an intro only
// the camera's, from outside.
class PlayerUnitCreation final : public MissionVehicleCreation {
 public:
  PlayerUnitCreation() : previous_(InstallMissionVehicleCreation(this)) {}
  ~PlayerUnitCreation() override { InstallMissionVehicleCreation(previous_); }
  // Every unit gets the same vehicle, which PlayerBrain then recognises by its address.
  Entity* CreateVehicle(const MissionUnit&, int32_t, bool) override { return vehicle.Get(); }
  // Records each role asked for, so that the test can see how often and for which unit the
  // question came.
  AIBrain* PlayerBrain(Entity& made, int32_t role) override {
    roles.push_back(role);
    return &made == vehicle.Get() ? brain : nullptr;
  }

  const Ref<vorn::test::TestEntity> vehicle{new vorn::test::TestEntity(0, true)};
  // An address with no object behind it. It may be passed on and compared, but never dereferenced.
  AIBrain* brain = reinterpret_cast<AIBrain*>(0x40);
  std::vector<int32_t> roles;

 private:
  MissionVehicleCreation* previous_;
};

// The second link of the chain: it turns the brain that PlayerBrain returned into a person. A null
// person plays the case of a brain without one.
class OnePersonBrains final : public WorldBrains {
 public:
  OnePersonBrains(AIBrain* brain, Entity* person)
      : brain_(brain), person_(person), previous_(InstallWorldBrains(this)) {}
  ~OnePersonBrains() override { InstallWorldBrains(previous_); }
  Entity* BrainPerson(const AIBrain& brain) override { return &brain == brain_ ? person_ : nullptr; }

 private:
  AIBrain* brain_;
  Entity* person_;
  WorldBrains* previous_;
};

// Runs the chain from the player unit over its vehicle and brain to the person. Modes 0 and 1 make
// the person the player with an internal camera; mode 2 gives it only the camera, from outside.
// Without a person neither is set.
TEST_F(ArcadeTemplateTest, ThePlayerUnitsBrainMakesItsPersonTheWorldsPlayer) {
  const std::string items = Unit(0, 1, "") + Unit(1, 2, "player = \"PLAYER DRIVER\";");
  ArcadeTemplate mission(0.5f);
  ASSERT_EQ(LoadClass(MissionText(11, Vehicles(items, 2)), "Mission", mission), LSOK);
  const Ref<vorn::test::TestEntity> person(new vorn::test::TestEntity(0, true));
  struct Case {
    int32_t mode;
    bool withPerson;
    bool playerMade;
    WorldCameraType camera;
  };
  for (const Case& test : {Case{0, true, true, WorldCameraType::kInternal},
                           Case{1, true, true, WorldCameraType::kInternal},
                           Case{2, true, false, WorldCameraType::kExternal},
                           Case{0, false, false, WorldCameraType::kInternal}}) {
    SCOPED_TRACE(testing::Message() << "mode " << test.mode << (test.withPerson ? "" : ", no person"));
    // A new world for each case, so that no player or camera carries over. It is declared before
    // the hooks and so outlives them.
    World world(nullptr, false);
    PlayerUnitCreation creation;
    const OnePersonBrains brains(creation.brain, test.withPerson ? person.Get() : nullptr);
    AutoArray<VehicleInit> inits;
    mission.CreateVehicles(inits, test.mode);
    // Two units are created, but the brain is asked for once, with the role that "PLAYER DRIVER"
    // gives.
    EXPECT_EQ(creation.roles, std::vector<int32_t>{2}) << "asked for the player unit alone";
    EXPECT_EQ(world.GetPlayerOn(), test.playerMade ? person.Get() : nullptr);
    EXPECT_EQ(world.GetRealPlayer(), test.playerMade ? person.Get() : nullptr);
    EXPECT_EQ(world.PlayerManual(), test.playerMade);
    EXPECT_EQ(world.GetCameraOn(), test.withPerson ? person.Get() : nullptr);
    // Without a person the camera is not switched, so its type says nothing about the creation.
    if (test.withPerson) {
      EXPECT_EQ(world.CameraType(), test.camera);
    }
    // Takes the person out of the world before the world is destroyed. The person itself is shared
    // by all four cases.
    world.SetPlayerOn(nullptr);
    world.SetRealPlayer(nullptr);
    world.SwitchCameraTo(nullptr, WorldCameraType::kInternal, true);
    TheMissionMarkers().Clear();
  }
}

}  // namespace

namespace {

// The template fuzz target's corpus: the sample template mission and the
// test fixtures, each as text and binarized; every seed loads whole.
TEST_F(ArcadeTemplateFiles, MissionTemplateFuzzSeedsLoad) {
  const std::string sample = vorn::test::ReadSourceFile("data/sample/mpmissions/demo2.SampleIsland/mission.sqm");
  ASSERT_FALSE(sample.empty());
  // One mission for each way of reading: version 11 with addons, version 9 without them, and
  // version 6 with its intel outside the mission.
  const std::string texts[] = {
      "version = 11;\nclass Mission {\n  addOns[] = {\"Island\"};\n" + kUnits + "};\n",
      "version = 9;\nclass Mission {\n  class Intel { resistance = 0.25; };\n" + std::string(kContent) + "};\n",
      "version = 6;\nclass Intel { year = 2010; };\nclass Mission { class Intel {}; };\n",
  };
  std::vector<std::vector<uint8_t>> seeds;
  // Copies the bytes, so a seed does not depend on the string it came from.
  auto add = [&](const std::string& bytes) { seeds.emplace_back(bytes.begin(), bytes.end()); };
  // The sample names the sample's addon and classes, which this configuration lacks.
  add(sample);
  for (const std::string& text : texts) {
    add(text);
    ParamFile parsed;
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ASSERT_EQ(parsed.ParseStream(in), LSOK);
    const std::string path = (dir_.Path() / "seed.bin").string();
    // The same file is overwritten for each text, so it is read back before the next one is
    // written. With the sample that makes 1 + 3 * 2 = 7 seeds.
    ASSERT_TRUE(parsed.SaveBin(path.c_str()));
    add(TempDir::Read(path));
  }
  // Starts at 1 to pass over the sample, whose addon is missing from the configuration of these
  // tests.
  for (size_t i = 1; i < seeds.size(); ++i) {
    // Text and binary seeds are written under the same name, so Load has to tell them apart by
    // their content.
    const std::string path = Write("seed.sqm", std::string(seeds[i].begin(), seeds[i].end()));
    ArcadeTemplate mission(0.5f);
    RecordingFrameFunctions recorder;
    ASSERT_TRUE(mission.Load(path.c_str(), "Mission")) << i;
    EXPECT_TRUE(recorder.Texts(Slot::Warning).empty()) << i;
  }
  // Reached only when every load above has succeeded, since a failed ASSERT leaves the test.
  vorn::test::WriteFuzzSeedsOnRequest("mission_template_fuzz", seeds);
}

}  // namespace
