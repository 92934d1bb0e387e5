// The World's switch between worlds and its set-up on a loaded landscape.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/param_archive.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tests/world/global_config_text.h"
#include "tests/world/report_lines.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "textures/texture.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_navigation.h"
#include "world/world_setup_services.h"
#include "world/world_sounds.h"

namespace vorn::test {
namespace {

// Stands in for the set-up services and keeps what it is asked, in call order, so that a test can
// compare whole sequences. Slots and fades are kept as text, which makes an expected list easy to
// write down.
class RecordingSetup final : public WorldSetupServices {
 public:
  void ReleaseCaches(bool deep) override { releases.push_back(deep); }
  void SetPostProcessSetting(Landscape&, int32_t slot, int32_t value) override {
    // Slot 4 set to value 1 is kept as "4=1".
    settings.push_back(std::to_string(slot) + "=" + std::to_string(value));
  }
  void LoadFadeMaterial(int32_t fade, const char* file, PostProcessSlot&) override {
    fades.push_back(std::to_string(fade) + ":" + file);
  }
  std::unique_ptr<AbstractUI> MakeInGameUI() override {
    // The new interface belongs to the caller. The count is what remains to show whether a second
    // set-up made another one.
    ++interfacesMade;
    return std::make_unique<AbstractUI>();
  }
  bool HasRagdollLoader() override { return true; }
  bool LoadRagdolls(const char* file) override {
    // Without a log the call leaves no trace. The physics tests point this at the vector that
    // RecordingPhysics also writes to, because separate lists could not show the order between
    // materials and ragdolls.
    if (log != nullptr) log->push_back(std::string("LoadRagdolls ") + file);
    return ragdollsLoad;
  }

  std::vector<bool> releases;
  std::vector<std::string> settings;
  std::vector<std::string> fades;
  int interfacesMade = 0;
  bool ragdollsLoad = true;
  // Not owned; the test keeps the vector alive while calls may come.
  std::vector<std::string>* log = nullptr;
};

// Managers that count how many of them live.
struct CountedEnv final : EnvSoundManager {
  // The counter belongs to the recorder that made the manager. It goes up on construction and down
  // on destruction, so 1 after two set-ups means that the first manager was destroyed and not
  // merely forgotten.
  explicit CountedEnv(int& live) : live_(live) { ++live_; }
  ~CountedEnv() override { --live_; }
  int& live_;
};
struct CountedBullets final : BulletSoundManager {
  CountedBullets(int& live, int& added) : live_(live), added_(added) { ++live_; }
  ~CountedBullets() override { --live_; }
  // The entity itself is ignored; a test needs just the fact that it was handed over.
  void Add(Entity&) override { ++added_; }
  int& live_;
  int& added_;
};

// Hands out counted managers and counts the loads of world sounds. The live counts show
// replacement, while worldSoundLoads keeps growing and shows repetition.
class CountingSounds final : public WorldSounds {
 public:
  void LoadWorldSounds(Landscape*, const ParamEntry*) override { ++worldSoundLoads; }
  std::unique_ptr<EnvSoundManager> MakeEnvSoundManager(const ParamEntry*) override {
    return std::make_unique<CountedEnv>(envLive);
  }
  std::unique_ptr<BulletSoundManager> MakeBulletSoundManager() override {
    return std::make_unique<CountedBullets>(bulletLive, bulletsAdded);
  }

  int worldSoundLoads = 0;
  int envLive = 0;
  int bulletLive = 0;
  int bulletsAdded = 0;
};

// Navigation that starts without a mesh and remembers once one is installed. Because HasNavMesh
// then answers true, a caller that asks first installs one time, and the tests check this through
// installs.
class RecordingNavigation final : public WorldNavigation {
 public:
  bool HasNavMesh() override { return hasMesh; }
  void InstallNavMesh() override {
    hasMesh = true;
    ++installs;
  }
  void LoadNavMesh(const char* fileName) override { loads.emplace_back(fileName); }

  bool hasMesh = false;
  int installs = 0;
  std::vector<std::string> loads;
};

// Island inherits latitude and Grid from DefaultWorld and names its own file, date, mesh and two
// airports: its own ils entries and the secondary one called Strip. Its startDate is
// day/month/year, so 12/6/2011 is 12 June. Evil differs in giving a world name that climbs out of
// the data folder and an absolute mesh name.
constexpr const char* kWorlds =
    "class CfgWorlds {"
    "  class DefaultWorld { latitude = 10; skyTexture = \"Sky\\Day.paa\"; class Grid { class L { zoomMax = 1; }; }; };"
    "  class Island : DefaultWorld {"
    "    worldName = \"island\\island.wrp\";"
    "    startDate = \"12/6/2011\"; startTime = \"14:30\";"
    "    ilsPosition[] = {100, 200}; ilsDirection[] = {0, 0, 1}; ilsTaxiIn[] = {130, 0};"
    "    class SecondaryAirports { class Strip { ilsPosition[] = {500, 500}; ilsDirection[] = {1, 0, 0}; }; };"
    "    class Navmesh { navmeshName = \"island\\mesh\"; };"
    "    class EnvSounds {};"
    "  };"
    "  class Evil : DefaultWorld {"
    "    worldName = \"..\\..\\secret\";"
    "    class Navmesh { navmeshName = \"/etc/passwd\"; };"
    "  };"
    "};";

// Gives a test a World whose set-up, sound and navigation services are the recorders here, with
// empty world and mission names, so nothing counts as loaded at the start. There is no Landscape
// until UseLandscape is called. The services and names are process-wide, so the former ones are
// kept and put back at the end.
class WorldSetupTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not in the order of this list. The
  // previous... members come last, so the recorders exist before their addresses are installed and
  // the old names are copied before the body clears them.
  WorldSetupTest()
      : world_(nullptr, false, &seams_.clock),
        previousSetup_(InstallWorldSetupServices(&setup_)),
        previousSounds_(InstallWorldSounds(&sounds_)),
        previousNavigation_(InstallWorldNavigation(&navigation_)),
        previousWorldName_(TheGameGlobals().worldName),
        previousMissionName_(TheGameGlobals().missionName) {
    TheGameGlobals().worldName = RString();
    TheGameGlobals().missionName = RString();
  }
  ~WorldSetupTest() override {
    // The World lets go of the Landscape first, since landscape_ is destroyed after this body has
    // run.
    world_.SetObjectLandscape(nullptr);
    // A test that did not call UseLandscape has no Landscape to forget.
    if (landscape_ != nullptr) zrn::ForgetWorld(landscape_.get());
    InstallWorldNavigation(previousNavigation_);
    InstallWorldSounds(previousSounds_);
    InstallWorldSetupServices(previousSetup_);
    TheGameGlobals().worldName = previousWorldName_;
    TheGameGlobals().missionName = previousMissionName_;
  }

  // The handle owns the Landscape and the World gets a plain pointer, which is why the destructor
  // takes it back.
  void UseLandscape() {
    landscape_ = CreateLandscape(nullptr, nullptr);
    world_.SetObjectLandscape(landscape_.get());
  }

  // Must stay above world_, whose constructor is given the address of the clock in here.
  WorldSeams seams_;
  World world_;
  RecordingSetup setup_;
  CountingSounds sounds_;
  RecordingNavigation navigation_;
  LandscapeHandle landscape_;

 private:
  WorldSetupServices* previousSetup_;
  WorldSounds* previousSounds_;
  WorldNavigation* previousNavigation_;
  RString previousWorldName_;
  RString previousMissionName_;
};

// The order inside the switch is seen from its traces: the mode has changed, so the clean-up ran,
// while no cache release was asked for, so the switch ended before that step.
TEST_F(WorldSetupTest, WithoutALandscapeTheSwitchStopsAfterTheCleanUpAndIsNotCounted) {
  const GlobalConfigText config(kWorlds);
  const ReportLines report;
  // A mode other than arcade, so that finding arcade afterwards proves that the clean-up ran.
  world_.SetMode(World::kModeNetware);
  world_.SwitchLandscape("Island");
  EXPECT_TRUE(ReportLines::Has(report.Errors(), "No landscape"));
  EXPECT_EQ(world_.Mode(), World::kModeArcade);
  EXPECT_EQ(world_.WorldSwitchCount(), 0);
  EXPECT_TRUE(setup_.releases.empty());
  EXPECT_EQ(world_.InitLandscapeCount(), 0);
}

// Ten ordinary switches lie between two deep ones, which gives a period of eleven. Twenty-two
// switches cover two whole periods, so the test also sees the count start again after the first
// deep one.
TEST_F(WorldSetupTest, TheEleventhSwitchAfterADeepOneIsDeep) {
  const GlobalConfigText config("class CfgWorlds { class DefaultWorld {}; };");
  const ReportLines report;
  UseLandscape();
  for (int i = 0; i < 22; ++i) world_.SwitchLandscape("Nowhere");
  ASSERT_EQ(setup_.releases.size(), 22u);
  for (size_t i = 0; i < setup_.releases.size(); ++i) {
    // The index starts at 0, so 10 and 21 are the 11th and the 22nd switch.
    EXPECT_EQ(setup_.releases[i], i == 10 || i == 21) << "switch " << i + 1;
  }
  // The last of the 22 switches was a deep one, so the count has just gone back to 0.
  EXPECT_EQ(world_.WorldSwitchCount(), 0);
  // The missing class fell back to the default world's settings.
  EXPECT_NEAR(world_.Latitude(), -40.0f * 0.017453292f, 1e-6f);
}

TEST_F(WorldSetupTest, AMissingWorldClassFallsBackToTheDefaultWorldSilently) {
  const GlobalConfigText config(kWorlds);
  const ReportLines report;
  UseLandscape();
  world_.SwitchLandscape("Nowhere");
  // The class gives degrees and the World keeps radians: 10 degrees are about 0.1745.
  EXPECT_NEAR(world_.Latitude(), 10.0f * 0.017453292f, 1e-6f);
  // The streamed text is evaluated when the check fails, and then there is at least one line, so
  // the index is valid.
  EXPECT_TRUE(report.Lines().empty()) << report.Lines()[0];
  // No world file named: the empty Landscape is kept.
  EXPECT_EQ(world_.InitLandscapeCount(), 0);
}

// The first switch reads file, date and airports from the class. The second finds the same world
// loaded and must leave them alone, or a mission's changes to the clock would be lost.
TEST_F(WorldSetupTest, ASecondSwitchToTheLoadedWorldKeepsItsFileDateAndAirports) {
  const GlobalConfigText config(kWorlds);
  const ReportLines report;
  UseLandscape();
  world_.SwitchLandscape("Island");
  // There is no such file here, and the world still counts as set up: the Landscape is initialised
  // once and the world's name is kept. The second switch relies on that name.
  EXPECT_TRUE(ReportLines::Has(report.Messages(), "Cannot load world 'island\\island.wrp'"));
  EXPECT_EQ(world_.InitLandscapeCount(), 1);
  EXPECT_EQ(TheGameGlobals().worldName, RString("Island"));
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  GetGameDateTime(year, month, day, hour, minute);
  EXPECT_EQ(year, 2011);
  EXPECT_EQ(month, 6);
  EXPECT_EQ(day, 12);
  EXPECT_EQ(hour, 14);
  EXPECT_EQ(minute, 30);
  // The world's own airport comes first and Strip second, so the 500 below is the first number of
  // Strip's ilsPosition.
  ASSERT_EQ(world_.Airports().Airports().size(), 2u);
  EXPECT_EQ(world_.Airports().Airports()[0].runwayEnd.z, 0.0f);
  EXPECT_EQ(world_.Airports().Airports()[1].landingPoint.x, 500.0f);
  // The mission moves the clock on; the next mission is on the same world.
  world_.SetDate(2011, 6, 12, 18, 5);
  // The first switch has already left its message in the report, so the number of messages is
  // compared and not their absence.
  const size_t messages = report.Messages().size();
  world_.SwitchLandscape("Island");
  EXPECT_EQ(report.Messages().size(), messages);
  EXPECT_EQ(world_.InitLandscapeCount(), 1);
  GetGameDateTime(year, month, day, hour, minute);
  EXPECT_EQ(hour, 18);
  EXPECT_EQ(minute, 5);
  EXPECT_EQ(world_.Airports().Airports().size(), 2u);
  // The server loads the navigation mesh once for its name.
  EXPECT_EQ(navigation_.installs, 1);
  // The extension is added to the configured name, and two switches give one load.
  EXPECT_EQ(navigation_.loads, std::vector<std::string>{"island\\mesh.nm"});
}

// A refused name is treated as no name. The Landscape is not initialised for it, and the mesh gets
// an empty name in place of the path. The report must name both the class and the value, so that
// the faulty config entry can be found.
TEST_F(WorldSetupTest, FileNamesOutsideTheDataAreRefusedNamingTheClass) {
  const GlobalConfigText config(kWorlds);
  const ReportLines report;
  UseLandscape();
  world_.SwitchLandscape("Evil");
  // Nothing was opened: the refused name is no world file at all.
  EXPECT_EQ(world_.InitLandscapeCount(), 0);
  // A try at opening the file would have left the "Cannot load world" message that the Island test
  // sees.
  EXPECT_TRUE(report.Messages().empty());
  bool worldRefused = false;
  bool meshRefused = false;
  for (const std::string& line : report.Lines()) {
    // A line counts when it has both the class path and the word "refused". Which of the two
    // values it names is then noted separately, so neither the order of the lines nor others
    // between them matter.
    if (line.find("CfgWorlds/Evil") == std::string::npos || line.find("refused") == std::string::npos) continue;
    worldRefused = worldRefused || line.find("..\\..\\secret") != std::string::npos;
    meshRefused = meshRefused || line.find("/etc/passwd") != std::string::npos;
  }
  EXPECT_TRUE(worldRefused);
  EXPECT_TRUE(meshRefused);
  EXPECT_EQ(navigation_.loads, std::vector<std::string>{""});
}

// The name is what decides about loading again. The first call has the mesh switched off and
// passes an empty file name, yet remembers island\mesh. The second call has it switched on, finds
// the same name and loads nothing, so the list keeps its single empty entry.
TEST_F(WorldSetupTest, TheNavigationMeshLoadsOncePerNameWhateverTheFlag) {
  const GlobalConfigText config(kWorlds);
  const ParamEntry& island = *GlobalConfig().FindEntry("CfgWorlds")->FindEntry("Island");
  world_.InitMissionState(false, true, false);
  EXPECT_TRUE(world_.LoadNavMesh(island));
  world_.InitMissionState(false, true, true);
  EXPECT_TRUE(world_.LoadNavMesh(island));
  // With the mesh switched off the mesh is given no file.
  EXPECT_EQ(navigation_.loads, std::vector<std::string>{""});
  EXPECT_EQ(world_.NavMeshName(), RString("island\\mesh"));
  EXPECT_EQ(navigation_.installs, 1);
}

// InitLandscape is called directly, so the world's name stays empty and there is no class to take
// sounds from. The two calls in a row separate what is made again (bullet sounds, post-process
// settings, fades) from what is kept (the interface).
TEST_F(WorldSetupTest, WithoutAWorldNameTheSetUpMakesNoWorldSoundsButTheRest) {
  const GlobalConfigText config(kWorlds);
  const ReportLines report;
  UseLandscape();
  world_.InitLandscape(landscape_.get());
  world_.InitLandscape(landscape_.get());
  EXPECT_EQ(world_.GetEnvSoundManager(), nullptr);
  EXPECT_EQ(sounds_.worldSoundLoads, 0);
  EXPECT_NE(world_.GetBulletSoundManager(), nullptr);
  // Both set-ups made a manager, and the second replaced the first.
  EXPECT_EQ(sounds_.bulletLive, 1);
  const Ref<Entity> fast(new Entity(nullptr, nullptr, CreationRecord{}));
  world_.AddFastVehicle(*fast);
  EXPECT_EQ(sounds_.bulletsAdded, 1) << "a new fast entity may pass the listener";
  EXPECT_NE(world_.GetInGameUI(), nullptr);
  EXPECT_EQ(setup_.interfacesMade, 1);
  const std::vector<std::string> settings{"4=1", "5=2", "3=100", "8=2", "9=2", "0=3", "10=3", "11=3"};
  // One set-up makes 8 settings and 6 fade loads, so two give 16 and 12. The first 8 settings are
  // compared as a list because their order counts too.
  ASSERT_EQ(setup_.settings.size(), 16u);
  EXPECT_EQ(std::vector<std::string>(setup_.settings.begin(), setup_.settings.begin() + 8), settings);
  ASSERT_EQ(setup_.fades.size(), 12u);
  EXPECT_EQ(setup_.fades[0], "0:graphics/materials/postprocess/colors.emat");
  EXPECT_EQ(setup_.fades[1], "5:graphics/materials/postprocess/radialblur.emat");
  EXPECT_EQ(setup_.fades[5], "4:graphics/materials/postprocess/colorgrading.emat");
  // The default date without a world class: 08:00 of 11 May 1985.
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  GetGameDateTime(year, month, day, hour, minute);
  EXPECT_EQ(year, 1985);
  EXPECT_EQ(month, 5);
  EXPECT_EQ(day, 11);
  EXPECT_EQ(hour, 8);
}

// The value is set to 3.5 before both calls, since one left at 0 by the first set-up would let the
// second pass without doing anything.
TEST_F(WorldSetupTest, BothDateSetUpsClearTheCameraValue) {
  const GlobalConfigText config(kWorlds);
  world_.SetCameraValue(3.5f);
  world_.InitDefaultDate();
  EXPECT_EQ(world_.CameraValue(), 0.0f);
  world_.SetCameraValue(3.5f);
  const ParamEntryPtr island = GlobalConfig().FindEntry("CfgWorlds")->FindEntry("Island");
  ASSERT_TRUE(island);
  world_.InitDateFromWorldClass(*island);
  EXPECT_EQ(world_.CameraValue(), 0.0f);
}

// One way to reset the borders. The lambdas below capture nothing, so they convert to this plain
// function pointer, and the name becomes the end of the test's name.
struct BorderResetCase {
  const char* name;
  void (*run)(World& world);
};

class WorldBorderReset : public WorldSetupTest, public ::testing::WithParamInterface<BorderResetCase> {};

// The borders, the position and the target are given values first, so that finding the defaults
// afterwards is the work of the call under test. The Ref keeps the target alive to the end, so a
// null TargetHUD comes from the reset and not from the entity's death.
TEST_P(WorldBorderReset, PutsTheMoveBordersAndTheHudBackAndDropsItsTarget) {
  const Ref<TestEntity> target(new TestEntity(77));
  world_.SetMoveBorders(Vector3(1.0f, 2.0f, 3.0f), Vector3(40.0f, 50.0f, 60.0f));
  world_.SetMovePositionHUD(Vector3(0.5f, 0.25f, 0.0f));
  world_.SetTargetHUD(target.Get());
  ASSERT_EQ(world_.TargetHUD(), target.Get());
  GetParam().run(world_);
  EXPECT_EQ(world_.MoveMinBorders(), Vector3());
  EXPECT_EQ(world_.MoveMaxBorders(), Vector3());
  EXPECT_EQ(world_.MovePositionHUD(), Vector3());
  EXPECT_EQ(world_.TargetHUD(), nullptr);
}

// The last argument names the cases, giving .../CleanUp and .../DefaultDate in place of index
// numbers. Such names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    WorldSetupTest, WorldBorderReset,
    ::testing::Values(BorderResetCase{"CleanUp", [](World& world) { world.CleanUp(); }},
                      BorderResetCase{"DefaultDate", [](World& world) { world.InitDefaultDate(); }}),
    [](const ::testing::TestParamInfo<BorderResetCase>& info) { return std::string(info.param.name); });

// The counterpart of the set-up without a name: worldName is filled in by hand, so the set-up
// finds Island and its EnvSounds class. The world's sounds are loaded on both calls, while one
// manager of each kind and one interface remain.
TEST_F(WorldSetupTest, AWorldsSetUpReplacesItsSoundManagersKeepingOneOfEach) {
  const GlobalConfigText config(kWorlds);
  const ReportLines report;
  UseLandscape();
  TheGameGlobals().worldName = RString("Island");
  world_.InitLandscape(landscape_.get());
  world_.InitLandscape(landscape_.get());
  EXPECT_NE(world_.GetEnvSoundManager(), nullptr);
  EXPECT_EQ(sounds_.envLive, 1);
  EXPECT_EQ(sounds_.bulletLive, 1);
  EXPECT_EQ(sounds_.worldSoundLoads, 2);
  EXPECT_EQ(setup_.interfacesMade, 1);
}

// A physics manager that writes what it is asked into the log.
class RecordingPhysics final : public zrn::PhysicsManager {
 public:
  // Registers itself as the process's manager, so the World reaches it without being handed it.
  explicit RecordingPhysics(std::vector<std::string>& log) : log_(log) { RegisterGlobal(); }
  bool LoadMaterials(const char* fileName) override {
    log_.push_back(std::string("LoadMaterials ") + fileName);
    return materialsLoad;
  }
  // Finding nothing pushes the caller on to GetDefaultMaterial, so both steps appear in the log.
  zrn::PhysicsMaterial* FindMaterial(std::string_view name) override {
    log_.push_back("FindMaterial " + std::string(name));
    return nullptr;
  }
  zrn::PhysicsMaterial* GetDefaultMaterial() override {
    log_.push_back("GetDefaultMaterial");
    // A new item holds the one reference for the caller.
    return new zrn::PhysicsMaterial("default");
  }
  bool materialsLoad = true;

 private:
  std::vector<std::string>& log_;
};

// One log shared by the physics manager and the set-up services gives the order across both. Since
// the lookup of "#default" finds nothing, the default material is asked for after it and before
// the ragdolls.
TEST_F(WorldSetupTest, ThePhysicsDefinitionsLoadMaterialsTheDefaultSurfaceAndRagdollsInOrder) {
  std::vector<std::string> log;
  setup_.log = &log;
  const ReportLines report;
  {
    RecordingPhysics physics(log);
    world_.LoadPhysicsDefinitions(false);
    EXPECT_EQ(log, (std::vector<std::string>{"LoadMaterials physics/materials.xml", "FindMaterial #default",
                                             "GetDefaultMaterial", "LoadRagdolls physics/ragdolls.h"}));
    EXPECT_TRUE(report.Errors().empty());
    ASSERT_NE(world_.DefaultSurfaceMaterial(), nullptr);
    // Skipped ragdolls are not asked for.
    log.clear();
    world_.LoadPhysicsDefinitions(true);
    // With the ragdolls skipped, the request for the default material is the last entry.
    EXPECT_EQ(log.back(), "GetDefaultMaterial");
  }
}

// Both loads fail, and both errors name their file. The ragdoll entry at the end of the log shows
// that the failed materials did not stop the later steps.
TEST_F(WorldSetupTest, FailedPhysicsLoadsAreReportedAndTheStartGoesOn) {
  std::vector<std::string> log;
  setup_.log = &log;
  setup_.ragdollsLoad = false;
  const ReportLines report;
  RecordingPhysics physics(log);
  physics.materialsLoad = false;
  world_.LoadPhysicsDefinitions(false);
  EXPECT_EQ(report.Errors(), (std::vector<std::string>{
                               "Cannot load physics materials definition file physics/materials.xml",
                               "Cannot load physics ragdolls definition file physics/ragdolls.h"}));
  EXPECT_EQ(log.back(), "LoadRagdolls physics/ragdolls.h");
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// A profile-variable file as the profile's save writes it.
void WriteProfileVariables(const std::string& path, float score, const int32_t* characterId) {
  // A namespace of its own and not the World's, so the loading tests do not lean on
  // SaveProfileVariablesTo being right.
  const Ref<GameDataNamespace> variables(new GameDataNamespace(nullptr, "saved", true));
  variables->VarSet("score", GameValue(score), false);
  ParamArchiveSave save(1);
  save.SetParam(&GlobalGameState(), 0);
  // A failed ASSERT leaves this helper, not the test that called it.
  ASSERT_EQ(variables->SerializeVariables(save, "ProfileVariables"), LSOK);
  // SerializeInt also reads into its argument when loading, so it needs a variable it can write to
  // and not the caller's const id. With a null pointer no "charid" goes into the file.
  int32_t id = characterId != nullptr ? *characterId : 0;
  if (characterId != nullptr) {
    ASSERT_EQ(save.SerializeInt("charid", id, 0), LSOK);
  }
  ASSERT_TRUE(save.SaveFile(path.c_str()));
}

// With VORN_WRITE_FUZZ_SEEDS=<folder>, the file (and its binarized form)
// becomes a seed of the keyed-archive fuzz target: a byte saying which form,
// then the file.
void WriteFuzzSeeds(const std::string& path, const std::string& name) {
  // An ordinary run has no such variable and writes no seeds.
  const char* const folder = std::getenv("VORN_WRITE_FUZZ_SEEDS");
  if (folder == nullptr) return;
  const std::filesystem::path seeds = std::filesystem::path(folder) / "param_archive_fuzz_seeds";
  std::filesystem::create_directories(seeds);
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadFile(path.c_str()));
  const std::string binarizedPath = path + ".bin";
  {
    ParamArchiveSave save(1);
    const Ref<GameDataNamespace> variables(new GameDataNamespace(nullptr, "saved", true));
    load.SetParam(&GlobalGameState(), 0);
    // Loading makes the same call twice, as pass 1 and then pass 2, where saving makes it once.
    for (int pass = 1; pass <= 2; ++pass) {
      load.SetPass(pass);
      ASSERT_EQ(variables->SerializeVariables(load, "ProfileVariables"), LSOK);
    }
    save.SetParam(&GlobalGameState(), 0);
    ASSERT_EQ(variables->SerializeVariables(save, "ProfileVariables"), LSOK);
    // The id is read in pass 1, so the pass is set back after the loop. A file without "charid" is
    // no failure: the binarized form then lacks it too.
    load.SetPass(1);
    int32_t characterId = -1;
    if (load.SerializeInt("charid", characterId, 0) == LSOK) {
      ASSERT_EQ(save.SerializeInt("charid", characterId, 0), LSOK);
    }
    // The lookup of "charid" may just have failed, so its error context is cleared before the
    // save.
    ParamArchive::ClearErrorContext();
    // The true asks for the binarized form.
    ASSERT_TRUE(save.SaveFile(binarizedPath.c_str(), true));
  }
  // Both forms of the file go through one loop. The name "profile_vars" gives profile_vars_text,
  // starting with byte 0, and profile_vars_binarized, starting with byte 1.
  for (const auto& [source, form] : {std::pair{path, '\0'}, std::pair{binarizedPath, '\1'}}) {
    // Binary mode on both sides, so that the bytes after the form byte are exactly those of the
    // source.
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(seeds / (name + (form == '\0' ? "_text" : "_binarized")), std::ios::binary);
    out.put(form);
    out << bytes;
  }
}

// Gives -1 when the namespace has no "score". The scores used in the tests are positive, so -1
// cannot be mistaken for a stored one.
float Score(const World& world) {
  GameValue value;
  if (!world.ProfileNamespace()->VarGet("score", value)) return -1.0f;
  return value.GetScalar();
}

// The file with an id is loaded first. The second file must then replace the score, 12 by 3,
// without giving the economy another id, so the list of ids stays at one entry.
TEST_F(WorldSetupTest, ProfileVariablesFillTheNamespaceAndGiveTheEconomyTheCharacterId) {
  const TempDir dir;
  const std::string withId = dir.File("with_id.vars").string();
  const std::string withoutId = dir.File("without_id.vars").string();
  const int32_t id = 4711;
  WriteProfileVariables(withId, 12.0f, &id);
  WriteProfileVariables(withoutId, 3.0f, nullptr);
  world_.LoadProfileVariablesFrom(withId);
  EXPECT_EQ(Score(world_), 12.0f);
  EXPECT_EQ(seams_.economy.characterIds, std::vector<int32_t>{4711});
  // Without "charid" the id is left as it is.
  world_.LoadProfileVariablesFrom(withoutId);
  EXPECT_EQ(Score(world_), 3.0f);
  EXPECT_EQ(seams_.economy.characterIds.size(), 1u);
}

TEST_F(WorldSetupTest, SavedProfileVariablesAndCharacterIdReadBack) {
  const TempDir dir;
  const std::string path = dir.File("profile.vars.cfg").string();
  world_.ProfileNamespace()->VarSet("score", GameValue(8.0f), false);
  ASSERT_TRUE(world_.SaveProfileVariablesTo(path));
  WriteFuzzSeeds(path, "profile_vars");
  // No character id yet: none is written.
  world_.ProfileNamespace()->VarSet("score", GameValue(1.0f), false);
  world_.LoadProfileVariablesFrom(path);
  EXPECT_EQ(Score(world_), 8.0f);
  EXPECT_TRUE(seams_.economy.characterIds.empty());

  seams_.economy.SetCharacterId(31);
  world_.ProfileNamespace()->VarSet("name", GameValue("Survivor"), false);
  ASSERT_TRUE(world_.SaveProfileVariablesTo(path));
  WriteFuzzSeeds(path, "profile_vars_with_charid");
  // Setting 31 was recorded as well. Clearing the list after the save leaves the load as the one
  // source of the 31 expected below.
  seams_.economy.characterIds.clear();
  world_.LoadProfileVariablesFrom(path);
  EXPECT_EQ(seams_.economy.characterIds, std::vector<int32_t>{31});
  // A file that cannot be written is a failure, and nothing is left behind.
  const RecordingFrameFunctions silence;
  // The folders of the path do not exist, so the file cannot be created.
  EXPECT_FALSE(world_.SaveProfileVariablesTo(dir.File("no/such/folder/vars").string()));
}

// Lowers the process's file-size limit while it lives, so that writes past
// the limit fail (with EFBIG rather than the signal).
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered, because its default action ends the
  // process. The soft limit alone changes; the hard one stays, so the destructor may raise the
  // soft limit again without special rights.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse: the limit is lifted while the signal is still ignored.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }
  // A copy would restore the limit and the handler a second time, perhaps while another limit is
  // in force.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

// A save that breaks off halfway must leave the former file byte for byte, add no other file to
// the folder and say which path failed. The final load shows that the old file can still be read
// as well.
TEST_F(WorldSetupTest, AFailedProfileVariableSaveKeepsTheOldFileAndNamesThePath) {
  const TempDir dir;
  const std::string path = dir.File("profile.vars.cfg").string();
  world_.ProfileNamespace()->VarSet("score", GameValue(8.0f), false);
  seams_.economy.SetCharacterId(31);
  ASSERT_TRUE(world_.SaveProfileVariablesTo(path));
  const std::string saved = TempDir::Read(path);
  // These two checks also prove that the limit below is small enough: "ProfileVariables" alone has
  // 16 characters, so a file that also holds "charid" is longer than 16 bytes.
  ASSERT_NE(saved.find("ProfileVariables"), std::string::npos) << saved;
  ASSERT_NE(saved.find("charid"), std::string::npos) << saved;

  world_.ProfileNamespace()->VarSet("score", GameValue(9.0f), false);
  world_.ProfileNamespace()->VarSet("a_long_variable_name_that_makes_the_file_larger", GameValue(1.0f), false);
  const ReportLines report;
  {
    // As a full disk would: the new file cannot be written whole.
    const FileSizeLimit limit(16);
    EXPECT_FALSE(world_.SaveProfileVariablesTo(path));
  }
  EXPECT_TRUE(ReportLines::Has(report.Lines(), "Cannot save the profile variables to " + path));
  EXPECT_EQ(TempDir::Read(path), saved);
  // A default-made directory_iterator is the end, so the distance is the number of entries: the
  // profile file and nothing else.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left behind";
  world_.LoadProfileVariablesFrom(path);
  // Memory held 9 after the failed save, so the 8 was read from the old file.
  EXPECT_EQ(Score(world_), 8.0f);
}

// A good load first fills the namespace with 5. The missing file must then empty it and not leave
// the 5 in place, and the broken file must add nothing to it. Neither failed load may give the
// economy an id, so 7 stays the single entry.
TEST_F(WorldSetupTest, AProfileVariableFileThatCannotBeReadLeavesTheNamespaceEmpty) {
  const TempDir dir;
  const std::string path = dir.File("profile.vars.cfg").string();
  const int32_t id = 7;
  WriteProfileVariables(path, 5.0f, &id);
  world_.LoadProfileVariablesFrom(path);
  ASSERT_EQ(Score(world_), 5.0f);
  const RecordingFrameFunctions silence;
  world_.LoadProfileVariablesFrom(dir.File("missing.vars").string());
  EXPECT_EQ(Score(world_), -1.0f);
  {
    // Mode "w" throws the good contents away. The new text stops before the value of name and
    // closes no brace, and fclose puts it on disk before the load.
    std::FILE* broken = std::fopen(path.c_str(), "w");
    ASSERT_NE(broken, nullptr);
    std::fputs("class ProfileVariables { class Item0 { name = ", broken);
    std::fclose(broken);
  }
  world_.LoadProfileVariablesFrom(path);
  EXPECT_EQ(Score(world_), -1.0f);
  EXPECT_EQ(seams_.economy.characterIds, std::vector<int32_t>{7});
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

TEST_F(WorldSetupTest, TheDefaultSurfaceMaterialComesFromCfgSurfacesAndIsRegistered) {
  const GlobalConfigText config("class CfgSurfaces { class default { friction = 0.25; restitution = 0.5; }; };");
  const ReportLines report;
  zrn::BulletManager manager;
  // Registered before the definitions load, because the World finds its manager through this
  // registration.
  manager.RegisterGlobal();
  world_.LoadPhysicsDefinitions(true);
  // Friction and restitution belong to the Bullet material. The cast gives null for a missing
  // material as well as for one of another type, so a single check covers both.
  const auto* const material = dynamic_cast<const zrn::BulletPhysicsMaterial*>(world_.DefaultSurfaceMaterial());
  ASSERT_NE(material, nullptr);
  // 0.25 and 0.5 have exact binary forms, so comparing for equality is right here.
  EXPECT_EQ(material->friction, 0.25f);
  EXPECT_EQ(material->restitution, 0.5f);
  zrn::PhysicsMaterial* const found = manager.FindMaterial("#default");
  EXPECT_EQ(found, material);
  // FindMaterial hands the caller a reference, which is given back once the pointers have been
  // compared.
  if (found != nullptr) found->Release();
  EXPECT_FALSE(ReportLines::Has(report.Errors(), "Cannot load material file"));
}

// The texture data\mud_co.paa matches the pattern mud_*, so its surface takes the class Mud with
// 0.75 and 0.125. The default class has other numbers, 0.25 and 0.5, so a surface bound to the
// wrong material would show.
TEST_F(WorldSetupTest, EachSurfaceOfTheTextureBankIsBoundToTheMaterialOfItsClass) {
  const GlobalConfigText config(
      "class CfgSurfaces { class default { friction = 0.25; restitution = 0.5; };"
      " class Mud { files = \"mud_*\"; rough = 0; dust = 0; soundEnviron = \"mud\"; impact = \"x\"; isWater = 0;"
      " friction = 0.75; restitution = 0.125; }; };");
  TextBankDummy bank;
  // The bank is process-wide too. The former one is kept here and put back after the inner block,
  // when the texture and the manager are already gone.
  AbstractTextBank* const previous = InstallTextBank(&bank);
  bank.InitSurfaces();
  {
    zrn::BulletManager manager;
    manager.RegisterGlobal();
    world_.LoadPhysicsDefinitions(true);
    const Ref<Texture> mud = LoadTexture("data\\mud_co.paa");
    const auto* const material = dynamic_cast<const zrn::BulletPhysicsMaterial*>(mud->Surface()->physicsMaterial);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->friction, 0.75f);
    EXPECT_EQ(material->restitution, 0.125f);
    // The bank's own entry for "#default" shares the very material that the World holds, not an
    // equal copy.
    EXPECT_EQ(bank.NewSurfaceInfo("#default").physicsMaterial, world_.DefaultSurfaceMaterial());
  }
  InstallTextBank(previous);
}

// CfgSurfaces is there but has no default class, so the lookup of "#default" fails with an error
// and the manager's own default material is used. The surface still ends up with a material.
TEST_F(WorldSetupTest, ASurfaceWithoutParametersTakesTheDefaultMaterialAndIsReported) {
  const GlobalConfigText config("class CfgSurfaces {};");
  const ReportLines report;
  zrn::BulletManager manager;
  manager.RegisterGlobal();
  world_.LoadPhysicsDefinitions(true);
  zrn::PhysicsMaterial* const fallback = manager.GetDefaultMaterial();
  // Same object, not just equal values; the reference got from GetDefaultMaterial is then given
  // back.
  EXPECT_EQ(world_.DefaultSurfaceMaterial(), fallback);
  if (fallback != nullptr) fallback->Release();
  EXPECT_TRUE(ReportLines::Has(report.Errors(), "Cannot load material file #default"));
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// Registered by plain pointer, so it has to be removed before it goes out of scope.
class CountingListener final : public FrameListener {
 public:
  void OnFrame() override { ++calls; }
  int calls = 0;
};

// Follows the end of a switch through values set beforehand and through the shared log, first for
// an ordinary mission and then for the intro.
TEST_F(WorldSetupTest, ASwitchEndsWithTheWorldsVisibilityWeatherListenersAndAIMap) {
  const GlobalConfigText config(kWorlds);
  const ReportLines report;
  UseLandscape();
  const Ref<CountingWeather> weather(new CountingWeather);
  weather->seaLevelOffset = 1.5f;
  landscape_->InstallWeather(weather);
  CountingListener listener;
  world_.AddFrameListener(&listener);
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  // The line above refers to the global settings themselves, while this is a copy of them, used at
  // the end to undo the changes for later tests.
  const VisibilitySettings before = visibility;
  visibility.wantedViewDistance = 3000.0f;
  visibility.nearDistance = 10.0f;
  // Drops what the preparation logged, so that the positions below belong to this switch.
  seams_.log.clear();
  world_.SwitchLandscape("Nowhere");
  // The wanted distance is put back; those derived from it follow.
  EXPECT_EQ(visibility.wantedViewDistance, 900.0f);
  EXPECT_NE(visibility.nearDistance, 10.0f);
  // The weather's step of 0: the sea level taken from the weather.
  EXPECT_TRUE(weather->steps.empty());
  EXPECT_FLOAT_EQ(landscape_->_seaLevel, landscape_->_seaLevelBase + 1.5f);
  EXPECT_EQ(listener.calls, 1);
  // Position of an entry in the log, or the log's size when it is missing. The checks below form a
  // chain, Destroy < Spawner < map < size, so they prove that the three entries are there as well
  // as their order.
  const auto at = [this](const std::string& entry) {
    return std::find(seams_.log.begin(), seams_.log.end(), entry) - seams_.log.begin();
  };
  const Scenery& scenery = landscape_->GetScenery();
  // The last part of the entry is terrain range times grid, cut to a whole number: a range of 256
  // and a grid of 10 would give 2560.
  const std::string map = Event("SpatialMap", 200.0) + "/" +
                          std::to_string(static_cast<int>(static_cast<float>(scenery._terrainRange) * scenery._terrainGrid));
  ASSERT_LT(at(map), static_cast<long>(seams_.log.size()));
  EXPECT_LT(at("DestroyWorldState"), at("SetSpawnerConfig"));
  EXPECT_LT(at("SetSpawnerConfig"), at(map));
  // The intro keeps the AI's per-world state.
  TheGameGlobals().missionName = RString("intro");
  seams_.log.clear();
  world_.SwitchLandscape("Nowhere");
  // Counted and not looked up with at, since absence is what is expected here.
  EXPECT_EQ(std::count(seams_.log.begin(), seams_.log.end(), "DestroyWorldState"), 0);
  world_.RemoveFrameListener(&listener);
  visibility = before;
}

}  // namespace
}  // namespace vorn::test
