// Starting a mission on the World, the intel's date, the mission event
// handlers, the creation statements and the World's mission resets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/frame_functions.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "config/param_entry.h"
#include "tests/world/global_config_text.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/clock.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_preload_checks.h"
#include "world/world_mission.h"
#include "world/world_mission_entities.h"
#include "world/world_mission_scripts.h"
#include "world/world_scene.h"
#include "world/world_setup_services.h"

namespace world_mission_start_test {

using vorn::test::TestEntity;
using vorn::test::WorldLog;
using vorn::test::WorldSeams;

// Writes its calls into the log that the other fakes share, so a test can compare the order of
// calls across different modules, not just within one.
class RecordingMissionScripts final : public WorldMissionScripts {
 public:
  explicit RecordingMissionScripts(WorldLog& log) : log_(log) {}
  void RunInitFunctionsScript() override { log_.push_back("InitFunctions"); }
  void RunMissionInitScripts() override { log_.push_back("MissionInitScripts"); }
  // Ends with a backslash because the World appends the script's name directly: the first test
  // expects this text followed by `mission.c`. The call leaves no log line.
  std::string MissionDirectory() override { return "mpmissions\\__cur_mp.SampleIsland\\"; }
  std::optional<bool> DescriptionItemsDropping() override { return itemsDropping; }
  // Three states: true or false is the description's own decision, empty means it makes none and
  // the World falls back to dropping enabled.
  std::optional<bool> itemsDropping;

 private:
  WorldLog& log_;
};

// Stands in for the conversion of objects to script values. An object becomes the number 1 and
// null becomes 0, so a statement can add its arguments up and the sum tells which of them were
// null.
class RecordingEntities final : public WorldMissionEntities {
 public:
  explicit RecordingEntities(WorldLog& log) : log_(log) {}
  GameValue ObjectValue(Object* object) override {
    ++values;
    return GameValue(object != nullptr ? 1.0f : 0.0f);
  }
  // Logs the entity's id, so the log shows which entity was told, how often and in which order.
  void OnMissionStart(Entity& entity) override {
    log_.push_back("MissionStart " + std::to_string(entity.GetObjectIdValue()));
  }
  // Counts the ObjectValue calls, by which the tests see whether script arguments were built at
  // all.
  int values = 0;

 private:
  WorldLog& log_;
};

// Logs the World's calls for weather, eye and camera without acting on them. What the tests read
// back from the World is therefore its own state.
class RecordingServices final : public WorldSetupServices {
 public:
  explicit RecordingServices(WorldLog& log) : log_(log) {}
  void CutEyeAccommodation() override { log_.push_back("CutEye"); }
  void InitWeatherFromIntel(Landscape&, const ArcadeIntel&) override { log_.push_back("IntelWeather"); }
  void NotifyLoadFinished() override { log_.push_back("LoadFinished"); }
  void ClearCameraShakes() override { log_.push_back("CameraShakes"); }

 private:
  WorldLog& log_;
};

// Has to be installed by the test that needs it; the fixture does not do so. The installing test
// puts the previous scene back, because this one lives on its stack.
class ShadowScene final : public WorldScene {
 public:
  explicit ShadowScene(WorldLog& log) : log_(log) {}
  void ResetShadowCache(int32_t) override { log_.push_back("ShadowCache"); }

 private:
  WorldLog& log_;
};

// Plays the engine that runs the mission's script. `contextMade` is the answer to
// CreateChildContext, so a test can let the context fail first and succeed later.
class ScriptedHost final : public WorldScriptHost {
 public:
  explicit ScriptedHost(WorldLog& log) : log_(log) {}
  bool CreateChildContext() override {
    log_.push_back("ChildContext");
    return contextMade;
  }
  void CreateMission(const char* path) override { log_.push_back(std::string("CreateMission ") + path); }
  void DestroyMission() override { log_.push_back("DestroyMission"); }
  bool contextMade = true;

 private:
  WorldLog& log_;
};

// A mission whose entities carry the statements given.
class StatementMission final : public IMission {
 public:
  // Holds plain entity pointers, so the test must keep its own Ref to each entity for as long as
  // the mission is in use.
  StatementMission(WorldLog& log, std::vector<std::pair<Entity*, std::string>> records)
      : log_(log), records_(std::move(records)) {}
  int32_t GetId() const override { return 3; }
  ArcadeIntel GetIntel() const override {
    ArcadeIntel intel;
    // A value the test can recognise later: it must come back as the World's minimum view
    // distance.
    intel.viewDistance = 2500.0f;
    return intel;
  }
  // Hands over one record for each pair in the order given, empty statements and repeated entities
  // included, and logs the mode it was called with.
  void CreateVehicles(AutoArray<VehicleInit>& inits, int32_t mode) override {
    log_.push_back("CreateVehicles " + std::to_string(mode));
    for (const auto& [entity, statement] : records_) {
      inits.Add(VehicleInit{ObjectLink(entity), RString(statement.c_str())});
    }
  }
  void PreloadAddons(RString) override {}
  void SetMode(int32_t) override {}
  void AddMarkers() override {}
  AutoArray<RString> GetAddons() const override { return {}; }
  bool Load(const char*, const char*) override { return true; }
  bool IsEmpty() const override { return false; }
  bool ReadAddons(const char*, const AutoArray<RString>&) override { return true; }

 private:
  WorldLog& log_;
  std::vector<std::pair<Entity*, std::string>> records_;
};

// Puts the fakes in place of the global modules around a World and puts the previous ones back
// afterwards. A module left installed would point into a destroyed fixture when the next test
// runs.
class MissionStartTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, not of this list. The `previous`
  // pointers come last, so the fakes and the World are fully built before the first Install call.
  MissionStartTest()
      : previousScripts_(InstallWorldMissionScripts(&scripts)),
        previousEntities_(InstallWorldMissionEntities(&entities)),
        previousServices_(InstallWorldSetupServices(&services)),
        previousHost_(InstallWorldScriptHost(&host)),
        previousFunctions_(InstallFrameFunctions(&functions)) {
    functions.SuppressMessageBoxes(true);
    // An error reported earlier makes StartMission fail, so one left over from another test must
    // be cleared first.
    ResetWarnings();
  }
  // Restores in the reverse order of the installation. The body runs before the members are
  // destroyed, so the previous modules are back while the fakes still exist.
  ~MissionStartTest() override {
    ResetWarnings();
    InstallFrameFunctions(previousFunctions_);
    InstallWorldScriptHost(previousHost_);
    InstallWorldSetupServices(previousServices_);
    InstallWorldMissionEntities(previousEntities_);
    InstallWorldMissionScripts(previousScripts_);
  }

  // A variable that was never set reads as false, so a statement that did not run and one that set
  // false look alike here.
  bool MissionFlag(const char* name) {
    GameValue value;
    return world.MissionNamespace()->VarGet(name, value) && value.GetBool();
  }
  // Gives -1 for a variable that was never set. The tests expect 12 and 1, so a missing variable
  // cannot pass for a result.
  float MissionNumber(const char* name) {
    GameValue value;
    return world.MissionNamespace()->VarGet(name, value) ? value.GetScalar() : -1.0f;
  }

  // Must stay the first member: the fakes bind references to its log and the World takes the
  // address of its clock. Being first, it is also destroyed last.
  WorldSeams seams;
  RecordingMissionScripts scripts{seams.log};
  RecordingEntities entities{seams.log};
  RecordingServices services{seams.log};
  ScriptedHost host{seams.log};
  ZklFrameFunctions functions;
  World world{nullptr, false, &seams.clock};

 private:
  WorldMissionScripts* previousScripts_;
  WorldMissionEntities* previousEntities_;
  WorldSetupServices* previousServices_;
  WorldScriptHost* previousHost_;
  AppFrameFunctions* previousFunctions_;
};

// Keeps the lines that begin with one of the names, in the order of the log and not of `names`.
// "MissionStart" thus finds "MissionStart 11". A line that two names match is kept twice, so no
// name should be the beginning of another.
std::vector<std::string> Only(const WorldLog& log, const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  for (const std::string& line : log) {
    for (const std::string& name : names) {
      if (line.rfind(name, 0) == 0) kept.push_back(line);
    }
  }
  return kept;
}

// The entities' script is loaded before the function library runs. The mission init scripts and
// the entities' start hooks must be missing from the filtered log, which is why their names are
// asked for too.
TEST_F(MissionStartTest, TheDummyMissionInTheNetworkedModeRunsOnlyTheFunctionLibrary) {
  world.SetMode(World::kModeNetware);
  DummyMission mission;
  EXPECT_TRUE(world.StartMission(mission));
  EXPECT_EQ(Only(seams.log, {"InitFunctions", "MissionInitScripts", "MissionStart", "ChildContext",
                             "CreateMission"}),
            (std::vector<std::string>{"ChildContext", "CreateMission mpmissions\\__cur_mp.SampleIsland\\mission.c",
                                      "InitFunctions"}));
  // No statement ran, so no `this` was built.
  EXPECT_EQ(entities.values, 0);
}

// The arithmetic proves the order: the first statement sets 1 and the third makes it 1 * 10 + 2 =
// 12. Run the other way round, the last value written would be 1.
TEST_F(MissionStartTest, InitStatementsRunInOrderThenTheHooksAndTheSinglePlayerInitScripts) {
  const Ref<TestEntity> first(new TestEntity(11));
  const Ref<TestEntity> second(new TestEntity(12));
  world.SetMode(World::kModeArcade);
  // The first entity has two records and the second an empty one. Start hooks follow the records,
  // not the distinct entities, hence 11, 12, 11 in the log below.
  StatementMission mission(seams.log, {{first.Get(), "order = 1; firstRan = true"},
                                        {second.Get(), ""},
                                        {first.Get(), "order = order * 10 + 2"}});
  ASSERT_TRUE(world.StartMission(mission));
  EXPECT_TRUE(MissionFlag("firstRan"));
  EXPECT_EQ(MissionNumber("order"), 12.0f);
  // `this` of each non-empty statement, none for the empty one.
  EXPECT_EQ(entities.values, 2);
  EXPECT_EQ(Only(seams.log, {"InitFunctions", "CreateVehicles", "MissionInitScripts", "MissionStart"}),
            (std::vector<std::string>{"InitFunctions", "CreateVehicles 1", "MissionInitScripts",
                                      "MissionStart 11", "MissionStart 12", "MissionStart 11"}));
  EXPECT_EQ(world.ViewDistanceMin(), 2500.0f);
}

// The start does not clear errors itself: one reported before the call fails it, and would go on
// doing so until ResetWarnings.
TEST_F(MissionStartTest, AnErrorSinceTheLastCleanUpFailsTheStartAndAWarningDoesNot) {
  DummyMission mission;
  WarningMessageF("only a warning");
  EXPECT_TRUE(world.StartMission(mission));
  ErrorMessageLevelF(3, "a broken mission");
  EXPECT_FALSE(world.StartMission(mission));
  ResetWarnings();
  EXPECT_TRUE(world.StartMission(mission));
}

TEST_F(MissionStartTest, TheStartPutsBackTheMissionsSwitchesAndTheDescriptionDecidesItemsDropping) {
  DummyMission mission;
  // Each switch is moved away from the value expected after the start; otherwise a start that
  // touched nothing would pass.
  world.SetEndMode(4);
  world.SetSavingEnabled(false);
  world.SetArtilleryEnabled(false);
  world.SetRadioEnabled(false);
  world.SetMoveBorders(Vector3(1, 2, 3), Vector3(4, 5, 6));
  scripts.itemsDropping = false;
  ASSERT_TRUE(world.StartMission(mission));
  EXPECT_FALSE(world.MissionEnded());
  EXPECT_TRUE(world.SavingEnabled());
  EXPECT_TRUE(world.ArtilleryEnabled());
  EXPECT_TRUE(world.RadioEnabled());
  EXPECT_EQ(world.MoveMinBorders().x, 0.0f);
  EXPECT_FALSE(world.ItemsDroppingEnabled());
  // Indices count from 0 and labels from 1, so index 9 carries number 10.
  EXPECT_EQ(CustomChannels()[9].label, RString("CUSTOM10"));
  // The description now decides nothing. Dropping must come back on, which shows that the refusal
  // from the previous start does not carry over.
  scripts.itemsDropping.reset();
  ASSERT_TRUE(world.StartMission(mission));
  EXPECT_TRUE(world.ItemsDroppingEnabled());
}

// A context that cannot be made is no failure of the mission: the start still returns true, but
// without a context no CreateMission may follow.
TEST_F(MissionStartTest, WithoutAnEntitiesModuleTheMissionRunsWithoutItsScriptAndAsksAgainNextTime) {
  host.contextMade = false;
  DummyMission mission;
  EXPECT_TRUE(world.StartMission(mission));
  EXPECT_FALSE(world.HasEntitiesScript());
  EXPECT_EQ(Only(seams.log, {"CreateMission"}).size(), 0u);
  host.contextMade = true;
  EXPECT_TRUE(world.StartMission(mission));
  EXPECT_TRUE(world.HasEntitiesScript());
  // Made once; later starts only make their mission.
  world.LoadEntitiesScript("other\\mission.c");
  // Two requests: the one refused and the one that succeeded. The direct load after them reuses
  // the context, so it adds a CreateMission line but no third ChildContext.
  EXPECT_EQ(Only(seams.log, {"ChildContext"}).size(), 2u);
  EXPECT_EQ(Only(seams.log, {"CreateMission"}).back(), "CreateMission other\\mission.c");
}

struct IntelDate {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  // Days since January 1, counted from 0 like `tm_yday`, and written out by hand so that the
  // expected value does not come from the code under test.
  int32_t dayIndex;
};

TEST_F(MissionStartTest, TheIntelsDateSetsBothClocks) {
  // March 1 is day 31 + 28 = 59 in 2010 but 31 + 29 = 60 in the leap year 2012. The first and last
  // rows are the two ends of a year.
  const IntelDate cases[] = {
      {1985, 1, 1, 0, 0, 0},
      {2010, 3, 1, 12, 30, 31 + 28},
      {2012, 3, 1, 6, 0, 31 + 29},
      {2011, 12, 31, 23, 59, 364},
  };
  for (const IntelDate& c : cases) {
    ArcadeIntel intel;
    intel.year = c.year;
    intel.month = c.month;
    intel.day = c.day;
    intel.hour = c.hour;
    intel.minute = c.minute;
    world.InitFromIntel(intel);
    for (const Clock* clock : {&TheGameGlobals().clock, &TheGameGlobals().dateClock}) {
      std::tm tm{};
      clock->GetTm(tm);
      // The float year fractions may land a tick before the minute.
      const int minuteOfYear = (tm.tm_yday * 24 + tm.tm_hour) * 60 + tm.tm_min;
      // For the 2010 row: (59 * 24 + 12) * 60 + 30 = 85710. Comparing minutes of the year lets one
      // tolerance cover a tick lost across an hour or a day.
      const int expected = (c.dayIndex * 24 + c.hour) * 60 + c.minute;
      EXPECT_NEAR(minuteOfYear, expected, 1) << c.year << "/" << c.month << "/" << c.day;
      EXPECT_EQ(tm.tm_year + 1900, c.year);
    }
    // The very start of a year has no fraction to round, so here the date clock must give exactly
    // zero.
    if (c.dayIndex == 0 && c.hour == 0 && c.minute == 0) {
      EXPECT_EQ(TheGameGlobals().dateClock.TimeInYear(), 0.0f);
    }
  }
}

TEST_F(MissionStartTest, TheIntelEmptiesTheHandlersAndCutsTheEyeAdaptation) {
  // The result is the handler's index, 0 for the first of its kind. Without this check the list
  // found empty below could have been empty all along.
  ASSERT_EQ(world.AddMissionEventHandler(2, "handled = true"), 0);
  ArcadeIntel intel;
  world.InitFromIntel(intel);
  EXPECT_TRUE(world.MissionEventHandlers(2).Empty());
  EXPECT_EQ(world.EyeAccommodation(), 1.0f);
  EXPECT_TRUE(world.EyeAccommodationCut());
  EXPECT_EQ(Only(seams.log, {"CutEye"}).size(), 1u);
}

TEST_F(MissionStartTest, TheIntelSetsTheWeatherOfTheLandscapeAndTheWorldClassGivesTheAmbientLife) {
  const vorn::test::GlobalConfigText config(
      "class CfgWorlds { class SampleIsland { class Ambient { class Birds {}; }; }; "
      "class Bare {}; };");
  ShadowScene scene(seams.log);
  WorldScene* const previous = InstallWorldScene(&scene);
  // The world's name is global and selects the class under CfgWorlds, so it is saved here and put
  // back at the end.
  const RString previousWorld = TheGameGlobals().worldName;
  TheGameGlobals().worldName = "SampleIsland";
  const vorn::test::WorldOnLandscape landscape(world);
  world.InitFromIntel(ArcadeIntel());
  EXPECT_EQ(Only(seams.log, {"IntelWeather", "ShadowCache"}),
            (std::vector<std::string>{"IntelWeather", "ShadowCache"}));
  // Checked before the client services below are installed, while the services in place still
  // count as a server.
  EXPECT_TRUE(world.AmbLife().Areas().empty()) << "the server loads no area";
  // A game client takes the world class's areas.
  class GameClient final : public ClientPreloadServices {
   public:
    bool IsDedicatedServer() override { return false; }
  } client;
  ClientPreloadServices* const previousClient = InstallClientPreloadServices(&client);
  world.InitFromIntel(ArcadeIntel());
  EXPECT_NE(world.AmbLife().FindArea("Birds"), nullptr);
  // "Bare" has no Ambient class. The one area still counted below is Birds, left from the call
  // before, so the loading does not empty the list first.
  TheGameGlobals().worldName = "Bare";
  world.InitFromIntel(ArcadeIntel());
  EXPECT_EQ(world.AmbLife().Areas().size(), 1u) << "a world without ambient life changes nothing";
  InstallClientPreloadServices(previousClient);
  world.AmbLife().Clear();
  TheGameGlobals().worldName = previousWorld;
  InstallWorldScene(previous);
}

// A skip in seconds, negative for backwards, with the effects expected of it.
struct Skip {
  float seconds;
  bool cutsEye;
  bool dropsShadows;
};

TEST_F(MissionStartTest, ATimeSkipActsTheSameEitherWay) {
  ShadowScene scene(seams.log);
  WorldScene* const previous = InstallWorldScene(&scene);
  // The rows bracket the limits without naming them: half an hour leaves the eye alone and an hour
  // cuts it; a minute keeps the shadows and ten minutes drops them. The negative rows show that
  // the size of the skip counts, not its sign.
  const Skip cases[] = {{3600, true, true}, {-3600, true, true}, {600, false, true},
                        {-600, false, true}, {60, false, false}, {-1800, false, true}};
  for (const Skip& c : cases) {
    // Emptied for each row, so that the counts below belong to this skip alone.
    seams.log.clear();
    world.OnTimeSkipped(c.seconds);
    EXPECT_EQ(Only(seams.log, {"CutEye"}).size(), c.cutsEye ? 1u : 0u) << c.seconds;
    EXPECT_EQ(Only(seams.log, {"ShadowCache"}).size(), c.dropsShadows ? 1u : 0u) << c.seconds;
    if (c.cutsEye) {
      // A skip sets the accommodation to 0, whereas starting from an intel sets it to 1.
      EXPECT_EQ(world.EyeAccommodation(), 0.0f) << c.seconds;
    }
  }
  InstallWorldScene(previous);
}

TEST_F(MissionStartTest, AKindWithoutHandlersBuildsNoArgumentsAndAFailingHandlerLetsTheNextRun) {
  const Ref<TestEntity> first(new TestEntity(1));
  // Nobody listens yet, so the objects must not be converted to script values.
  world.RaiseMissionEvent(0, first.Get(), nullptr);
  EXPECT_EQ(entities.values, 0);

  // The person becomes 1 and the null object 0, so `seen` must be 1 + 0 = 1.
  world.AddMissionEventHandler(0, "seen = (_this select 0) + (_this select 1)");
  // An assignment without a value fails. It stands between two good handlers, so `after` shows
  // that the failure does not end the round.
  world.AddMissionEventHandler(0, "broken = ");
  world.AddMissionEventHandler(0, "after = true");
  world.RaiseMissionEvent(0, first.Get(), nullptr);
  // Two conversions for three handlers: the arguments are built once for each event, not once for
  // each handler.
  EXPECT_EQ(entities.values, 2);
  EXPECT_EQ(MissionNumber("seen"), 1.0f);
  EXPECT_TRUE(MissionFlag("after"));
  // `_this` is the handler's own.
  GameValue leaked;
  EXPECT_FALSE(world.MissionNamespace()->VarGet("_this", leaked));
  // The number of kinds is one past the last valid kind, so the handler is refused with -1, which
  // cannot be a handler's index.
  EXPECT_EQ(world.AddMissionEventHandler(World::kMissionEventKinds, "x = 1"), -1);
}

// The records go in as a1, b1, dead, a2, b2. Clearing `a` takes out the first and the fourth and
// closes the gaps.
TEST_F(MissionStartTest, ClearingAnEntitysInitsKeepsTheOthersInOrderAndThoseOfDeadEntities) {
  const Ref<TestEntity> a(new TestEntity(1));
  const Ref<TestEntity> b(new TestEntity(2));
  Ref<TestEntity> gone(new TestEntity(3));
  world.SetVehicleInit(*a, "a1");
  world.SetVehicleInit(*b, "b1");
  world.SetVehicleInit(*gone, "dead");
  world.SetVehicleInit(*a, "a2");
  world.SetVehicleInit(*b, "b2");
  // Drops the test's reference, so the entity dies. Its record stays in the list with a null link
  // and must not be taken for one of `a`.
  gone = nullptr;
  world.ClearVehicleInit(*a);
  std::vector<std::string> statements;
  for (const VehicleInit& init : world.VehicleInits()) statements.emplace_back(init.statement.CStr());
  EXPECT_EQ(statements, (std::vector<std::string>{"b1", "dead", "b2"}));
  EXPECT_EQ(world.VehicleInits()[1].entity.Get(), nullptr);
}

TEST_F(MissionStartTest, ClearingTheMissionEndsItsScriptAndScriptsAndForgetsThePlayer) {
  const Ref<TestEntity> person(new TestEntity(4));
  world.SetPlayerOn(person.Get());
  world.SetRealPlayer(person.Get());
  world.SwitchCameraTo(person.Get(), WorldCameraType::kExternal, false);
  // Proves that the camera was on the person, so that the null found after the clearing means
  // something.
  ASSERT_EQ(world.GetCameraOn(), person.Get());
  // Uses up an id, so that finding 1 as the next one later shows the counter was put back.
  world.TakeFSMId();
  world.SetInputDisableCount(2);
  world.ClearMission();
  // No mission was started in this test; the host is told to destroy one all the same.
  EXPECT_EQ(Only(seams.log, {"DestroyMission"}).size(), 1u);
  EXPECT_EQ(world.NextFSMId(), 1);
  EXPECT_EQ(world.InputDisableCount(), 0);
  EXPECT_EQ(world.GetPlayerOn(), nullptr);
  EXPECT_EQ(world.GetRealPlayer(), nullptr);
  // No World reset follows an abort: the camera must not stay on the person.
  EXPECT_EQ(world.GetCameraOn(), nullptr);
}

// Starts from 1, so the 3 found afterwards must come from the reset. The reset also cuts the eye
// adaptation before it clears the camera shakes.
TEST_F(MissionStartTest, GameSettingsGoBackToFullAIFeatures) {
  TheGameGlobals().aiFeatures = 1;
  world.ResetGameSettings(false);
  EXPECT_EQ(TheGameGlobals().aiFeatures, 3);
  EXPECT_EQ(Only(seams.log, {"CutEye", "CameraShakes"}), (std::vector<std::string>{"CutEye", "CameraShakes"}));
}

// The placeholder mission's intel is that of the world being played, so a
// server without a mission describes the world's own start date and
// weather; an unknown world gives the fixed defaults.
TEST(DummyMissionIntel, IsTheCurrentWorldsDefaults) {
  // The start date is written day first: 21/6/2010 must be read as June 21.
  const vorn::test::GlobalConfigText config(
      "class CfgWorlds { class Isle { startWeather = 0.75; startDate = \"21/6/2010\"; "
      "startTime = \"5:45\"; }; };\n");
  const RString previous = TheGameGlobals().worldName;
  TheGameGlobals().worldName = RString("Isle");
  // The intel is kept by value and depends on the world's name at the time of the call. The name
  // can therefore change for the next call and be restored before the checks.
  const ArcadeIntel intel = DummyMission().GetIntel();
  TheGameGlobals().worldName = RString("Nowhere");
  const ArcadeIntel unknown = DummyMission().GetIntel();
  TheGameGlobals().worldName = previous;
  EXPECT_EQ(intel.year, 2010);
  EXPECT_EQ(intel.month, 6);
  EXPECT_EQ(intel.day, 21);
  EXPECT_EQ(intel.hour, 5);
  EXPECT_EQ(intel.minute, 45);
  EXPECT_EQ(intel.startWeather, 0.75f);
  EXPECT_EQ(unknown.year, 1985);
}

}  // namespace world_mission_start_test
