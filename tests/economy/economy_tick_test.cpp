/*
 * Runs a whole economy against the fixture's fake world and hive, and checks which job takes each
 * tick, what the estimate passes count and what the saves write. Ticks are 0.1 s long, and
 * RunCounts tells which leaf a tick went to by comparing run counts from before and after it.
 * Settings are filled in before a test's first call to Economy(), and a test that tries several
 * values destroys the economy between them so that the next call makes a new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/economy_job.h"
#include "tests/economy/economy_fixture.h"

namespace {

// The leaf whose run count rose since the counts were taken.
class RunCounts {
 public:
  explicit RunCounts(EconomyJob& root) : root_(root) { Take(root_); }
  // Also takes the counts afresh, so each call covers only the time since the previous one. If
  // several leaves had run in between, the last in tree order would be named; call it after every
  // tick.
  std::string LeafThatRan() {
    std::string ran = "-";
    Compare(root_, ran);
    counts_.clear();
    Take(root_);
    return ran;
  }

 private:
  // Stores the counts in pre-order, a job before its children. Compare walks the same way and
  // matches them by position alone, so no job may be added, removed or moved between the two
  // walks.
  void Take(EconomyJob& job) {
    counts_.push_back(job.RunCount());
    for (const auto& child : job.Children()) Take(*child);
  }
  void Compare(EconomyJob& job, std::string& ran) {
    const size_t index = position_++;
    // Only leaves are named, so a group whose own count has risen never hides the child that did
    // the work.
    if (job.Children().empty() && job.RunCount() != counts_[index]) ran = job.Name();
    for (const auto& child : job.Children()) Compare(*child, ran);
    // Reached by the root last, after its whole subtree, which makes the position ready for the
    // next comparison.
    if (&job == &root_) position_ = 0;
  }

  EconomyJob& root_;
  std::vector<int32_t> counts_;
  size_t position_ = 0;
};

class EconomyTickTest : public EconomyFixture {
 protected:
  std::vector<std::string> Turns(int ticks) {
    CentralEconomy& economy = Economy();
    // Jobs a test wants to see have to be in the tree before this point, as the counts are matched
    // by position.
    RunCounts counts(economy.Jobs());
    std::vector<std::string> turns;
    for (int i = 0; i < ticks; ++i) {
      economy.Tick(0.1f);
      turns.push_back(counts.LeafThatRan());
    }
    return turns;
  }
};

TEST_F(EconomyTickTest, TurnsRotateOverTheRootsChildrenInTheirOrder) {
  const std::vector<std::string> expected = {
      "estimate", "estimate", "estimate", "de", "estimate", "estimate", "estimate", "de",
      "estimate", "estimate", "estimate",
      // A second has passed: clean-up takes its three turns, then the
      // pending jobs run on the first turns of their groups.
      "cleanup", "cleanup", "cleanup", "de", "save_base", "dbsync", "estimate", "estimate",
      "estimate",
      // Clean-up is not due again yet; the content save's two seconds have
      // passed, and the statistics sync is still pending.
      "de", "save_content", "statsync"};
  // Clean-up's second has passed at tick 10, but the estimate holds the cursor for ticks 9 to 11,
  // so clean-up starts at tick 12. Its turns end at tick 14, and when the cursor comes back at
  // tick 21 only 0.7 s have gone by, so it is passed over.
  EXPECT_EQ(Turns(static_cast<int>(expected.size())), expected);
}

TEST_F(EconomyTickTest, TheFirstThreeTurnsEstimateThirdsOfTheWorldAndThenItIsReady) {
  const float size = world_.worldSize;
  world_.entities = {EntityAt(-1.0f),
                     EntityAt(0.0f),
                     EntityAt(size / 3.0f - 1.0f),
                     EntityAt(size / 3.0f),
                     EntityAt(size * (2.0f / 3.0f)),
                     EntityAt(size - 0.5f),
                     EntityAt(size),
                     EntityAt(size + 9.0f)};
  CentralEconomy& economy = Economy();
  AddPublicClass("item");
  WRClassHierarchy& hierarchy = economy.ClassHierarchy();
  std::vector<int32_t> counted;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(economy.IsReady()) << i;
    // Cleared before each tick, so every number in the vector belongs to a single third of the
    // world.
    hierarchy.ResetCountedInCycle();
    economy.Tick(0.1f);
    counted.push_back(hierarchy.CountedInCycle());
  }
  EXPECT_TRUE(economy.IsReady());
  EXPECT_FALSE(economy.IsEstimating());
  // Negative and at or past the edge never; a border in the band it starts:
  // [0, 400) holds 0 and 399, [400, 800) 400, [800, 1200) 800 and 1199.5.
  EXPECT_EQ(counted, (std::vector<int32_t>{2, 1, 2}));
}

TEST_F(EconomyTickTest, AStepThatBeginsNoPassDoesNothing) {
  world_.entities = {EntityAt(10.0f)};
  CentralEconomy& economy = Economy();
  AddPublicClass("item");
  // The range starts at one third while no pass is under way, so the step is ignored without
  // walking the world, and it returns true. The next call covers 0 to 1, which begins and
  // completes a pass at once: it returns false and leaves the economy ready.
  EXPECT_TRUE(economy.EstimateStep(0.0f, 1.0f / 3.0f, 2.0f / 3.0f));
  EXPECT_EQ(world_.walks, 0);
  EXPECT_FALSE(economy.EstimateStep(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(economy.ClassHierarchy().CountedInCycle(), 1);
  EXPECT_TRUE(economy.IsReady());
}

// The added job becomes clean-up's only child and so takes over its turns. Sixty ticks are 6 s,
// enough for several rounds of a group that comes due every second.
TEST_F(EconomyTickTest, WithAMassRespawnEveryCleanupTurnMarksEverythingThenRunsTwoFullPasses) {
  GetCentralEconomySettings().economyActive = true;
  world_.entities = {EntityAt(1.0f), EntityAt(500.0f), EntityAt(1100.0f)};
  CentralEconomy& economy = Economy();
  AddPublicClass("item");
  economy.AddMassRespawnJob();
  EconomyJob& cleanup = *economy.Jobs().Find(CentralEconomy::kCleanupJob);
  EconomyJob& massRespawn = *economy.Jobs().Find(CentralEconomy::kMassRespawnJob);
  ASSERT_EQ(cleanup.Children().size(), 1u);
  RunCounts counts(economy.Jobs());
  int cleanupTurns = 0;
  for (int i = 0; i < 60; ++i) {
    const int walks = world_.walks;
    economy.ClassHierarchy().ResetCountedInCycle();
    economy.Tick(0.1f);
    // The call has to be made on every tick, even those of no interest, because it also renews the
    // counts.
    if (counts.LeafThatRan() != "dbg_massrespawn") continue;
    ++cleanupTurns;
    // The mark-all request's walk, then the two estimate passes.
    EXPECT_EQ(world_.walks - walks, 3) << i;
    // Three entities counted in each of the two passes give 6; the mark-all walk adds nothing to
    // this count.
    EXPECT_EQ(economy.ClassHierarchy().CountedInCycle(), 6) << i;
    EXPECT_TRUE(economy.Cleanup().IsEmpty());
  }
  EXPECT_GE(cleanupTurns, 3);
  EXPECT_EQ(economy.Jobs().Find(CentralEconomy::kCleanupJob)->Children().front()->Name(),
            "dbg_massrespawn");
  EXPECT_EQ(massRespawn.RunCount(), cleanupTurns);
}

TEST_F(EconomyTickTest, TheBeginJobGoesFirstOnceAndReportsNothingWithoutLootEvents) {
  CentralEconomy& economy = Economy();
  economy.AddBeginJob();
  economy.AddBeginJob();
  ASSERT_EQ(economy.Jobs().Children().front()->Id(), CentralEconomy::kBeginJob);
  // The second AddBeginJob leaves the tree as it is, so the job stands only once among the root's
  // six children.
  EXPECT_EQ(economy.Jobs().Children().size(), 6u);
  EXPECT_EQ(Turns(1), (std::vector<std::string>{"begin"}));
}

TEST_F(EconomyTickTest, TheBeginJobReportsEachLootSpawnersRespawnsAndStartsTheCountsAgain) {
  const CapturedReportLog log;
  CentralEconomy& economy = Economy();
  economy.Events().FindOrAddType("Loot");
  // The "Loot" type alone is not enough: the spawner list is read only after the events have been
  // chained.
  ASSERT_TRUE(economy.Events().ChainEvents());
  ASSERT_EQ(economy.Events().LootSpawners().size(), 1u);
  WRSpawnerLoot& spawner = *economy.Events().LootSpawners().front();
  spawner.respawnedCount = 3;
  economy.AddBeginJob();
  EXPECT_EQ(Turns(1), (std::vector<std::string>{"begin"}));
  EXPECT_TRUE(log.Has("CycleUpdate Loot:0, Cleanup:0, Respawn:3"));
  // The report consumes the count, so the next cycle's figure starts from 0 instead of adding to
  // the 3 just logged.
  EXPECT_EQ(spawner.respawnedCount, 0);
}

TEST_F(EconomyTickTest, TheStatisticsSyncPeriodFollowsTheSettingsWhenTheEconomyIsMade) {
  struct Case {
    int32_t seconds;
    float period;
  };
  // Zero and negative periods fall back to 60 s, while a positive one such as 45 is used as it is.
  // The base save and database sync periods are taken over unchanged.
  for (const Case c : {Case{0, 60.0f}, Case{-5, 60.0f}, Case{45, 45.0f}}) {
    SCOPED_TRACE(c.seconds);
    GetCentralEconomySettings().statisticsSyncPeriodSeconds = c.seconds;
    GetCentralEconomySettings().baseSavePeriodSeconds = 90;
    GetCentralEconomySettings().shardSyncTimerSeconds = 600;
    EconomyJob& jobs = Economy().Jobs();
    EXPECT_EQ(jobs.Find(CentralEconomy::kStatisticsSyncJob)->Period(), c.period);
    EXPECT_EQ(jobs.Find(CentralEconomy::kSaveBaseJob)->Period(), 90.0f);
    EXPECT_EQ(jobs.Find(CentralEconomy::kDatabaseSyncJob)->Period(), 600.0f);
    // The periods were fixed when the jobs were made, so a new economy is needed for the next case
    // to see its settings.
    CentralEconomy::Destroy();
  }
}

TEST_F(EconomyTickTest, TheDatabaseSyncRunsOnlyWhileTheBackEndIsConnected) {
  for (const bool connected : {false, true}) {
    GetCentralEconomySettings().backEndConnected = connected;
    hive_.syncs = 0;
    Economy();
    // In the rotation checked above, the database sync has its first turn at tick 17, so twenty
    // ticks include it once.
    Turns(20);
    EXPECT_EQ(hive_.syncs, connected ? 1 : 0);
    CentralEconomy::Destroy();
  }
}

class EconomySaveTest : public EconomyFixture {};

// Each call writes one entry and moves the rotation on by one: twelve category steps, of which the
// first three all write 32, then the four files. After the sixteenth the step wraps to 0.
TEST_F(EconomySaveTest, SixteenRotationSavesWriteEachEntryOnceInOrder) {
  GetCentralEconomySettings().economyActive = true;
  CentralEconomy& economy = Economy();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(economy.Save(CentralEconomy::kSaveContentFlags));
  const std::vector<std::string> expected = {"categories:32",
                                             "categories:32",
                                             "categories:32",
                                             "categories:64",
                                             "categories:128",
                                             "categories:256",
                                             "categories:512",
                                             "categories:1024",
                                             "categories:2048",
                                             "categories:16384",
                                             "categories:32768",
                                             "categories:65536",
                                             "events",
                                             "base",
                                             "types",
                                             "core"};
  EXPECT_EQ(saves_, expected);
  EXPECT_EQ(economy.SaveRotationStep(), 0);
}

TEST_F(EconomySaveTest, AnExplicitSaveAlsoWritesTheBaseFileInTheFilesOrder) {
  GetCentralEconomySettings().economyActive = true;
  CentralEconomy& economy = Economy();
  economy.Save(CentralEconomy::kSaveCore);
  EXPECT_EQ(saves_, (std::vector<std::string>{"core", "base"}));
  saves_.clear();
  economy.Save(CentralEconomy::kSaveEverythingFlags);
  EXPECT_EQ(saves_, (std::vector<std::string>{
                        "categories:" + std::to_string(CentralEconomy::kSaveEverythingFlags),
                        "core", "types", "events", "base"}));
  // Explicit saves leave the rotation where it was, so they don't make a later content save skip
  // an entry.
  EXPECT_EQ(economy.SaveRotationStep(), 0);
}

// An inactive economy still answers true, so a caller can't tell from the result that nothing was
// written. The rotation doesn't advance either, and would begin at its first entry once the
// economy is active.
TEST_F(EconomySaveTest, NothingIsWrittenWhileTheEconomyIsInactive) {
  GetCentralEconomySettings().economyActive = false;
  CentralEconomy& economy = Economy();
  EXPECT_TRUE(economy.Save(CentralEconomy::kSaveEverythingFlags));
  EXPECT_TRUE(economy.Save(CentralEconomy::kSaveContentFlags));
  // The pending base save and the content saves come due and do nothing.
  for (int i = 0; i < 100; ++i) economy.Tick(0.1f);
  EXPECT_GT(economy.Jobs().Find(CentralEconomy::kSaveBaseJob)->RunCount(), 0);
  EXPECT_TRUE(saves_.empty());
  EXPECT_EQ(economy.SaveRotationStep(), 0);
}

TEST_F(EconomySaveTest, TheJobsSaveTheBaseFilesAndTheNextRotationStep) {
  GetCentralEconomySettings().economyActive = true;
  CentralEconomy& economy = Economy();
  // Stops right after the first content save, before a second could add another entry. The limit
  // of 40 ticks ends the loop if the job never runs.
  for (int i = 0; i < 40 && economy.Jobs().Find(CentralEconomy::kSaveContentJob)->RunCount() == 0;
       ++i) {
    economy.Tick(0.1f);
  }
  EXPECT_EQ(saves_, (std::vector<std::string>{"core", "events", "base", "categories:32"}));
}

class EconomyPlayerSaveTest : public EconomyFixture {
 protected:
  // Runs the job directly, so neither its period nor the rotation decides whether the save
  // happens.
  void RunPlayerSave() { Economy().Jobs().Find(CentralEconomy::kSavePlayerJob)->Run(); }
};

TEST_F(EconomyPlayerSaveTest, LivingPlayersAreHandedToTheHiveEvenOffline) {
  GetCentralEconomySettings().offline = true;
  FakeEntity alive = FakePersonEntity("alive");
  FakeEntity fainted = FakePersonEntity("fainted");
  fainted.brainLifeState = 3;
  FakeEntity dead = FakePersonEntity("dead");
  dead.dead = true;
  // The list may hold null entries; they are passed over, as is the dead player. The fainted one
  // counts as living: its life state of 3 only turns the stored "unconscious" variable to true.
  world_.playerPersons = {&alive, nullptr, &fainted, &dead};
  RunPlayerSave();
  EXPECT_EQ(hive_.stored, (std::vector<std::string>{"alive", "fainted"}));
  EXPECT_EQ(world_.variables,
            (std::vector<std::string>{"alive:unconscious=false", "fainted:unconscious=true"}));
}

TEST_F(EconomyPlayerSaveTest, NoHiveOrNoServerSavesNothing) {
  FakeEntity alive = FakePersonEntity("alive");
  world_.playerPersons = {&alive};
  struct Case {
    bool ready;
    bool server;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    hive_.ready = c.ready;
    world_.server = c.server;
    RunPlayerSave();
  }
  // The last case left the hive ready, and the server flag is set again below, so the missing hive
  // is the only thing that can stop this save. The fake is put back before the checks.
  IEconomyHive* const fake = InstallEconomyHive(nullptr);
  world_.server = true;
  RunPlayerSave();
  InstallEconomyHive(fake);
  EXPECT_TRUE(hive_.stored.empty());
  EXPECT_TRUE(world_.variables.empty());
}

}  // namespace
