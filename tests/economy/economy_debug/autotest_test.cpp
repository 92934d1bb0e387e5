// The autotest tree: what the command puts into a node, when the economy
// tick executes it and when it is removed, and what the commands do.

#include <cmath>

#include "economy/cleanup_queue.h"
#include "economy/economy_class.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_startup_steps.h"
#include "economy/economy_tracker.h"
#include "tests/economy/economy_debug/autotest_elements.h"
#include "tests/economy/economy_fixture.h"

namespace {

// Gives the tests short forms for the life of a node: Command parses it into the tree, Step lets
// time pass and removes what is finished, and Last and Created show the results. The tree belongs
// to the fixture's economy, so nodes queued earlier in a test remain until a step removes them.
class AutoTestTest : public EconomyFixture {
 protected:
  EconomyDebug& Debug() { return Economy().Debug(); }
  // Returns the parser's verdict; wrongElement is -1 when the elements had the expected types.
  AutoTestOutcome Command(const std::vector<AutoTestArgument>& arguments) {
    return Debug().AutoTestCommand(Economy(), arguments);
  }
  // One economy tick of the tree.
  void Step(float seconds) {
    // Executing and deleting are separate passes: a finished node stays in the list until
    // DeleteFinished, so the list does not change while it is being run.
    Debug().Tick(Economy(), seconds);
    Debug().DeleteFinished();
  }
  // Needs a non-empty list. The reference refers to the node itself and must not be used after a
  // step that removes it.
  const AutoTest& Last() { return *Debug().Nodes().back(); }
  // Matches the exact name and keeps the order of creation, which the position checks rely on.
  std::vector<const FakeEntity*> Created(const std::string& name) const {
    std::vector<const FakeEntity*> found;
    for (const FakeEntity& entity : world_.created) {
      if (entity.name == name) found.push_back(&entity);
    }
    return found;
  }
};

TEST_F(AutoTestTest, KeywordsAreExactAndUnknownOnesMakeNoNode) {
  CapturedReportLog log;
  // The index of a keyword is its place in the table, so inserting or moving an entry changes
  // these numbers.
  EXPECT_EQ(Debug().FindKeyword("types"), 0);
  EXPECT_EQ(Debug().FindKeyword("spawn"), 18);
  EXPECT_EQ(Debug().FindKeyword("output"), 32);
  // These cover a wrong case, a trailing space, a mere prefix and an unrelated word.
  for (const char* unknown : {"Spawn", "spawn ", "spaw", "nothing"}) {
    EXPECT_EQ(Debug().FindKeyword(unknown), EconomyDebug::kUnknownKeyword) << unknown;
    Command({Text(unknown)});
    EXPECT_TRUE(log.Has(std::string("[autotest:Error] Name \"") + unknown + "\" will be ignored..."));
  }
  EXPECT_TRUE(Debug().Nodes().empty());

  Command({Text("spawn"), Number(100), Number(200), Number(5), Number(10), Text("Class")});
  // The same command twice gives two nodes; equal requests are not merged.
  Command({Text("spawn"), Number(100), Number(200), Number(5), Number(10), Text("Class")});
  ASSERT_EQ(Debug().Nodes().size(), 2u);
  EXPECT_TRUE(log.Has("[autotest:Enabled] spawn"));
  const AutoTest& node = Last();
  EXPECT_EQ(node.keyword->name, "spawn");
  EXPECT_EQ(node.position.x, 100.0f);
  // The two coordinates are x and z, so the second number must not end up in y, the height.
  EXPECT_EQ(node.position.y, 0.0f);
  EXPECT_EQ(node.position.z, 200.0f);
  EXPECT_EQ(node.value, 5.0f);
  EXPECT_EQ(node.count, 10);
  EXPECT_EQ(node.name, "Class");
}

// Each keyword reads its own elements into the node.
TEST_F(AutoTestTest, ElementsFillTheNodeByKeyword) {
  // One row of the table: the arguments of a command and the checks on the node it should produce.
  // The checks run before any tick, so they see the node as it was parsed.
  struct Case {
    const char* what;
    std::vector<AutoTestArgument> arguments;
    std::function<void(const AutoTest&)> check;
  };
  const Case cases[] = {
      {"log with a delay repeats",
       {Text("log"), Text("economy"), Number(60)},
       [](const AutoTest& n) {
         EXPECT_EQ(n.name, "economy");
         EXPECT_EQ(n.delay, 60.0f);
         // The countdown starts at the full delay, so a repeating node waits once before its first
         // run.
         EXPECT_EQ(n.countdown, 60.0f);
         EXPECT_TRUE(n.repeating);
       }},
      {"log without a delay runs once",
       {Text("log"), Text("economy")},
       [](const AutoTest& n) {
         // The default delay of 30 is present but has no effect on the first run, because the
         // countdown is 0 and the node does not repeat.
         EXPECT_EQ(n.delay, 30.0f);
         EXPECT_EQ(n.countdown, 0.0f);
         EXPECT_FALSE(n.repeating);
       }},
      {"loot's fourth element is radius and facing, its sixth the facing",
       {Text("loot"), Number(1), Number(2), Text("Can"), Number(5), Number(4), Number(7)},
       [](const AutoTest& n) {
         EXPECT_EQ(n.value, 5.0f);
         EXPECT_EQ(n.count, 4);
         // The 7 replaces the 5 as the facing, while the 5 remains the radius.
         EXPECT_EQ(n.angle, 7.0f);
       }},
      {"a layout spawn with exactly seven arguments has an area",
       {Text("spawn_dynamic"), Number(1), Number(2), Number(3), Number(45), Number(10), Number(20),
        Number(9.7f)},
       [](const AutoTest& n) {
         EXPECT_EQ(n.value, 3.0f);
         EXPECT_EQ(n.angle, 45.0f);
         EXPECT_EQ(n.areaWidth, 10.0f);
         EXPECT_EQ(n.areaDepth, 20.0f);
         // The limit is a whole number, and 9.7 is cut to 9 rather than rounded to 10.
         EXPECT_EQ(n.maxCount, 9);
       }},
      {"a layout spawn with six arguments has none",
       {Text("spawn_static"), Number(1), Number(2), Number(3), Number(4), Number(10), Number(20)},
       [](const AutoTest& n) { EXPECT_EQ(n.areaWidth, 0.0f); }},
      {"all:vehicle maps vehicles",
       {Text("map"), Text("all:vehicle"), Number(60)},
       [](const AutoTest& n) {
         EXPECT_EQ(n.filterKind, kFilterVehicle);
         EXPECT_EQ(n.name, "vehicle");
         EXPECT_TRUE(n.repeating);
       }},
      {"all: with an unknown word keeps the word",
       {Text("map"), Text("all:boats")},
       [](const AutoTest& n) {
         // The prefix is dropped even when the word after it is not recognised, so only boats
         // remains and no filter is set.
         EXPECT_EQ(n.filterKind, kFilterNone);
         EXPECT_EQ(n.name, "boats");
       }},
      {"an empty category is invalid",
       {Text("map"), Text("category:")},
       [](const AutoTest& n) { EXPECT_EQ(n.filterKind, kFilterInvalid); }},
      {"a tag and a plain class",
       {Text("map"), Text("tag:floor")},
       [](const AutoTest& n) {
         EXPECT_EQ(n.filterKind, kFilterTag);
         EXPECT_EQ(n.name, "floor");
       }},
      {"a resolution below 1 is the default",
       {Text("map"), Text("Can"), Number(0), Number(0)},
       [](const AutoTest& n) {
         // Text without a prefix is taken as a class name.
         EXPECT_EQ(n.filterKind, kFilterName);
         EXPECT_EQ(n.resolution, 1024);
       }},
      {"a huge resolution is clamped",
       {Text("map"), Text("Can"), Number(0), Number(1e9f)},
       [](const AutoTest& n) { EXPECT_EQ(n.resolution, 4096); }},
      {"observe names what it observes",
       {Text("observe"), Text("infected_zone"), Number(10), Text("ZoneA")},
       [](const AutoTest& n) {
         EXPECT_EQ(n.name, "infected_zone");
         EXPECT_EQ(n.target, "ZoneA");
       }},
      {"output building",
       {Text("output"), Text("building"), Number(30), Number(40), Text("House"), Number(5)},
       [](const AutoTest& n) {
         // The third element goes into value and the fourth into position.z, unlike the spawn
         // keywords, whose coordinates fill x and z.
         EXPECT_EQ(n.value, 30.0f);
         EXPECT_EQ(n.position.z, 40.0f);
         EXPECT_EQ(n.target, "House");
         EXPECT_TRUE(n.repeating);
       }},
      {"a huge count saturates",
       {Text("mark_surface_proxy"), Number(1e20f), Number(0.5f)},
       [](const AutoTest& n) { EXPECT_EQ(n.count, INT32_MAX); }},
  };
  // Nodes are not cleared between the rows, so the list grows and Last has to pick the newest. The
  // last row passes 1e20, which no int32_t can hold; converting such a float directly is undefined
  // in C++, hence the expected INT32_MAX.
  for (const Case& c : cases) {
    // Adds the description of the row to a failure, since the checks share the same lines.
    SCOPED_TRACE(c.what);
    const AutoTestOutcome outcome = Command(c.arguments);
    EXPECT_EQ(outcome.wrongElement, -1);
    ASSERT_FALSE(Debug().Nodes().empty());
    c.check(Last());
  }
}

TEST_F(AutoTestTest, AnElementOfTheWrongTypeIsSkippedAndNamed) {
  const AutoTestOutcome outcome =
      Command({Text("spawn"), Number(100), Number(200), Text("five"), Number(10), Text("Class")});
  // The keyword is element 0, so "five" is element 3.
  EXPECT_EQ(outcome.wrongElement, 3);
  EXPECT_EQ(outcome.expected, AutoTestArgument::kNumber);
  // A wrong element does not discard the command. The node is made, but reading ends there: the
  // count and class that follow keep their defaults even though their types are right.
  ASSERT_EQ(Debug().Nodes().size(), 1u);
  EXPECT_EQ(Last().name, "");
  EXPECT_EQ(Last().count, 0);

  const AutoTestOutcome text = Command({Text("log"), Number(3)});
  EXPECT_EQ(text.wrongElement, 1);
  EXPECT_EQ(text.expected, AutoTestArgument::kString);
}

TEST_F(AutoTestTest, TheQueueIsBounded) {
  CapturedReportLog log;
  // No step runs in between, so even nodes that would finish at once pile up to the limit.
  for (size_t i = 0; i < EconomyDebug::kMaxQueuedNodes; ++i) Command({Text("types")});
  // Drops the lines of the accepted commands, which leaves the refusal as the only one to compare.
  log.lines.clear();
  Command({Text("types")});
  EXPECT_EQ(Debug().Nodes().size(), EconomyDebug::kMaxQueuedNodes);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "[autotest:Error] 1024 AutoTests queued, \"types\" will be ignored..."}));
}

TEST_F(AutoTestTest, SaveTestSavesOnceOnTheNextTickAndIsRemoved) {
  GetCentralEconomySettings().economyActive = true;
  CapturedReportLog log;
  Command({Text("savetest")});
  // Parsing only queues the node; the save belongs to its execution.
  EXPECT_TRUE(saves_.empty());
  // Goes through the economy's own tick instead of Step, which also checks that this tick both
  // runs the tree and deletes finished nodes.
  Economy().Tick(0.1f);
  EXPECT_FALSE(saves_.empty());
  EXPECT_TRUE(log.Has("  Deleting AutoTest \"savetest\""));
  EXPECT_TRUE(Debug().Nodes().empty());
  const size_t saved = saves_.size();
  // A minute later nothing more is saved, because the node is gone and not merely waiting.
  Step(60.0f);
  EXPECT_EQ(saves_.size(), saved);
}

TEST_F(AutoTestTest, ADelayedNodeRunsAfterItsDelayAndThenEveryDelay) {
  CapturedReportLog log;
  // This output does not repeat even though a 2 is passed: it is finished after a step of only 1
  // second.
  Command({Text("output"), Text("declosepoint"), Number(2)});
  Command({Text("output"), Text("suspicious"), Number(60)});
  Step(1.0f);
  ASSERT_EQ(Debug().Nodes().size(), 1u);
  EXPECT_TRUE(log.Has("  Deleting AutoTest \"output\":\"declosepoint\" "));
  // Safe to hold across the steps below, because a repeating node is not deleted.
  const AutoTest& repeating = Last();
  // 1 + 58 = 59 seconds have passed, one short of the delay. The step of 2 after it reaches 61 and
  // triggers the first run.
  Step(58.0f);
  EXPECT_EQ(repeating.executions, 0);
  Step(2.0f);
  EXPECT_EQ(repeating.executions, 1);
  // The countdown restarts at the full delay and the extra second is not carried over.
  EXPECT_EQ(repeating.countdown, 60.0f);
  Step(59.5f);
  EXPECT_EQ(repeating.executions, 1);
  // 59.5 + 0.5 brings the countdown to exactly 0, which is already enough to run.
  Step(0.5f);
  EXPECT_EQ(repeating.executions, 2);
  EXPECT_EQ(Debug().Nodes().size(), 1u);
}

TEST_F(AutoTestTest, TheStartUpRunsTheQueuedNodesOnceWithNoTimePassing) {
  GetCentralEconomySettings().economyActive = true;
  IEconomyStartupSteps& steps = TheEconomyStartupSteps();
  EXPECT_EQ(steps.AutotestCount(Economy()), 0);
  Command({Text("savetest")});
  Command({Text("output"), Text("suspicious"), Number(60)});
  EXPECT_EQ(steps.AutotestCount(Economy()), 2);
  // Runs with zero elapsed time, so savetest with its countdown of 0 executes while the 60 second
  // node stays untouched. Both remain in the list, as this step does not delete finished nodes.
  steps.RunAutotests(Economy());
  EXPECT_FALSE(saves_.empty());
  ASSERT_EQ(Debug().Nodes().size(), 2u);
  EXPECT_EQ(Debug().Nodes().back()->executions, 0);
  EXPECT_EQ(Debug().Nodes().back()->countdown, 60.0f);
}

TEST_F(AutoTestTest, SwitchesActWhenParsed) {
  EconomyTracker& tracker = Economy().Tracker();
  const bool before = tracker.AvoidanceEnabled();
  // No Step appears in this test: these keywords change their settings during parsing, so the
  // effect is there as soon as Command returns.
  Command({Text("avoidance_invert")});
  EXPECT_NE(tracker.AvoidanceEnabled(), before);
  Command({Text("avoidance_invert")});
  EXPECT_EQ(tracker.AvoidanceEnabled(), before);

  // Pins the defaults, so the checks after the commands prove a change in both directions.
  EXPECT_EQ(Debug().markProxies, 1);
  EXPECT_EQ(Debug().startRestockOnInit, 0);
  Command({Text("new_proxy_checks")});
  Command({Text("new_restock")});
  EXPECT_EQ(Debug().markProxies, 0);
  EXPECT_EQ(Debug().startRestockOnInit, 1);

  // The elements are x, z and radius. The radius is stored twice, for the export and for the debug
  // area.
  Command({Text("export"), Number(100), Number(200), Number(50)});
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  EXPECT_TRUE(settings.rebuildFromConfiguration);
  EXPECT_EQ(settings.exportCentre.x, 100.0f);
  EXPECT_EQ(settings.exportCentre.z, 200.0f);
  EXPECT_EQ(settings.exportRadius, 50.0f);
  EXPECT_EQ(settings.debugAreaRadius, 50.0f);
}

TEST_F(AutoTestTest, ValuesReachTheirPartsWhenExecuted) {
  CapturedReportLog log;
  Command({Text("lifetime"), Number(77)});
  Command({Text("timeshift"), Number(12)});
  Command({Text("spawn_analyze"), Text("TunaCan")});
  // "range" takes no element: its radius 0 lifts the range restriction.
  Command({Text("range"), Number(300)});
  Command({Text("output"), Text("world")});
  Command({Text("msgtest")});
  // One step executes the six nodes queued above, since none of them has a delay.
  Step(0.1f);
  EXPECT_EQ(world_.contentListings, 1);
  EXPECT_EQ(hive_.addedEvents,
            (std::vector<std::string>{"4 Next Event scheduled in... 0.000000"}));
  EXPECT_EQ(Economy().Events().lifetimeOverride, 77.0f);
  // The shift is held as pending time by the cleanup queue.
  EXPECT_EQ(Economy().Cleanup().PendingTime(), 12.0f);
  EXPECT_TRUE(Debug().spawnAnalysis);
  EXPECT_EQ(Debug().analysedClass, "TunaCan");
  EXPECT_TRUE(log.Has("  SpawnAnalyze: Enabled"));
  EXPECT_EQ(GetCentralEconomySettings().debugAreaRadius, 0.0f);
  // With no position given, the centre is the middle of the map; the 300 passed above has no
  // effect.
  EXPECT_EQ(GetCentralEconomySettings().debugAreaCentre.x, Economy().WorldSize() * 0.5f);
  EXPECT_TRUE(Debug().Nodes().empty());

  // The keyword is a toggle: naming the same class again turns the analysis off.
  Command({Text("spawn_analyze"), Text("TunaCan")});
  Step(0.1f);
  EXPECT_FALSE(Debug().spawnAnalysis);
  EXPECT_TRUE(log.Has("  SpawnAnalyze: Disabled"));
}

TEST_F(AutoTestTest, LootSpawnsOnACircleFacingTheGivenAngle) {
  Command({Text("loot"), Number(100), Number(200), Text("TunaCan"), Number(5), Number(4)});
  Step(0.1f);
  const std::vector<const FakeEntity*> cans = Created("TunaCan");
  ASSERT_EQ(cans.size(), 4u);
  // Four items are a quarter turn apart, starting at +z and going on to +x: x = 100 + 5 *
  // sin(angle) and z = 200 + 5 * cos(angle). Angle 0 gives (100, 205) and 90 degrees gives (105,
  // 200).
  const float expected[4][2] = {{100.0f, 205.0f}, {105.0f, 200.0f}, {100.0f, 195.0f}, {95.0f, 200.0f}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(cans[i]->placement.position.x, expected[i][0], 1e-3f);
    EXPECT_NEAR(cans[i]->placement.position.z, expected[i][1], 1e-3f);
    // No sixth element is given, so the facing is the same 5 that sets the radius.
    EXPECT_EQ(cans[i]->placement.placementValue, 5);
  }

  // One item stands at the centre.
  Command({Text("loot"), Number(10), Number(20), Text("Apple")});
  Step(0.1f);
  ASSERT_EQ(Created("Apple").size(), 1u);
  EXPECT_EQ(Created("Apple")[0]->placement.position.x, 10.0f);
  EXPECT_EQ(Created("Apple")[0]->placement.position.z, 20.0f);
}

TEST_F(AutoTestTest, CircleSpawnNeedsAClassAndCountsItsSuccesses) {
  CapturedReportLog log;
  Command({Text("spawn"), Number(0), Number(0), Number(10), Number(3), Text("NoSuchClass")});
  Step(0.1f);
  // The class is looked up before anything is created, so the world does not even receive an
  // attempt, and the node still counts as finished.
  EXPECT_TRUE(world_.creations.empty());
  EXPECT_TRUE(Debug().Nodes().empty());

  AddPublicClass("Barrel", 5);
  // The counter lives in the shared settings, so the test compares against its earlier value
  // instead of 0.
  const int spawnsBefore = GetCentralEconomySettings().spawnedItemCounter;
  Command({Text("spawn"), Number(0), Number(0), Number(10), Number(4), Text("Barrel")});
  Step(0.1f);
  const std::vector<const FakeEntity*> barrels = Created("Barrel");
  ASSERT_EQ(barrels.size(), 4u);
  EXPECT_NEAR(barrels[0]->position.z, 10.0f, 1e-3f);
  EXPECT_NEAR(barrels[1]->position.x, 10.0f, 1e-3f);
  EXPECT_NEAR(barrels[2]->position.z, -10.0f, 1e-3f);
  EXPECT_NEAR(barrels[3]->position.x, -10.0f, 1e-3f);
  EXPECT_TRUE(log.Has("AUTOTEST SPAWN [Barrel] 4 items"));
  EXPECT_EQ(GetCentralEconomySettings().spawnedItemCounter, spawnsBefore + 4);

  // Spawns that fail are not counted (and the angle does not move on).
  AddPublicClass("Wreck", 1);
  // The economy knows the class but the fake world refuses to create it, which separates a failed
  // spawn from an unknown class.
  world_.unknownTypes = {"Wreck"};
  Command({Text("spawn"), Number(0), Number(0), Number(10), Number(2), Text("Wreck")});
  Step(0.1f);
  // The line reports the number requested, not the number created: it says 2 although the counter
  // below has not moved.
  EXPECT_TRUE(log.Has("AUTOTEST SPAWN [Wreck] 2 items"));
  EXPECT_EQ(GetCentralEconomySettings().spawnedItemCounter, spawnsBefore + 4);
}

TEST_F(AutoTestTest, LayoutSpawnLinesUpEveryClassOfTheCategoryTenTimes) {
  CapturedReportLog log;
  AddPublicClass("Crate", 1);
  AddPublicClass("Box", 1).radius = 3.0f;
  // Same category as Crate and also public, but its name keeps it out of the layout. Car is left
  // out by its category instead.
  AddPublicClass("MR5C_Thing", 1);
  AddPublicClass("Car", 5);
  Command({Text("spawn_dynamic"), Number(0), Number(0), Number(2), Number(90)});
  Step(0.1f);
  EXPECT_EQ(Created("Crate").size(), 10u);
  EXPECT_EQ(Created("Box").size(), 10u);
  EXPECT_TRUE(Created("MR5C_Thing").empty());
  EXPECT_TRUE(Created("Car").empty());
  // Along +x: a crate steps 2 m (the spacing), a box its 3 m radius.
  EXPECT_NEAR(Created("Crate")[0]->placement.position.x, 0.0f, 1e-3f);
  // The classes alternate rather than forming blocks of ten: Crate at 0, Box at 0 + 2 = 2, and the
  // next Crate at 2 + 3 = 5.
  EXPECT_NEAR(Created("Box")[0]->placement.position.x, 2.0f, 1e-3f);
  EXPECT_NEAR(Created("Crate")[1]->placement.position.x, 5.0f, 1e-3f);
  EXPECT_TRUE(log.Has("AUTOTEST LOOT [spawn_dynamic]"));
  // Two classes ten times each make 20. The classes left out are not counted as failures.
  EXPECT_TRUE(log.Has("  spawn success: 20"));
  EXPECT_TRUE(log.Has("  spawn failed: 0"));
}

TEST_F(AutoTestTest, LayoutSpawnOnAGridStopsAtItsLimit) {
  CapturedReportLog log;
  AddPublicClass("Crate", 1);
  // A 10 x 10 square sampled every 5 m (step 0.5 of the width): 3 x 3 points.
  Command({Text("spawn_dynamic"), Number(0), Number(0), Number(5), Number(0), Number(10), Number(10),
           Number(4)});
  Step(0.1f);
  const std::vector<const FakeEntity*> crates = Created("Crate");
  // The grid has room for nine, so four shows that the limit ended the spawn early.
  ASSERT_EQ(crates.size(), 4u);
  EXPECT_EQ(crates[3]->placement.position.y, 0.0f);
  // The summary logged by the plain line layout does not appear for a grid.
  EXPECT_FALSE(log.Has("AUTOTEST LOOT [spawn_dynamic]"));
}

}  // namespace
