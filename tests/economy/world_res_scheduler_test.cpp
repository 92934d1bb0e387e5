/*
 * Checks that the scheduler turns frames of irregular length into economy ticks of a fixed 0.1 s
 * and passes the World's notices and walks on to the economy. Time goes in through Run, which
 * answers whether a tick took place, and the result is read back from the economy's running total
 * and the steps the hive recorded. The economy exists once a test has called Economy(), so leaving
 * that call out gives the case without one. The shutdown test covers the end of its life, where an
 * active economy is saved before it goes.
 */
#include "economy/world_res_scheduler.h"

#include <gtest/gtest.h>

#include "economy/class_hierarchy.h"
#include "economy/economy_start_up.h"
#include "economy/storage_state.h"
#include "tests/economy/economy_fixture.h"

namespace {

class WorldResSchedulerTest : public EconomyFixture {
 protected:
  WorldResScheduler scheduler_;
};

TEST_F(WorldResSchedulerTest, ALongFrameGivesOneTickOfATenthOfASecond) {
  CentralEconomy& economy = Economy();
  EXPECT_TRUE(scheduler_.Run(Time(1000)));
  EXPECT_TRUE(scheduler_.Run(Time(1500)));
  EXPECT_FLOAT_EQ(economy.GetRunningTotal(), 0.2f);
  EXPECT_EQ(hive_.eventSteps, (std::vector<float>{0.1f, 0.1f}));
  // The next tick is due 100 ms after the frame that ticked (1500 + 100), not after the missed due
  // time of 1100, so a long frame is not caught up on.
  EXPECT_EQ(scheduler_.NextEconomyTime(), Time(1600));
}

TEST_F(WorldResSchedulerTest, FramesWithinATenthOfASecondTickOnce) {
  Economy();
  int ticks = 0;
  // The tick at 120 makes the next one due at 220, so the frame at 210 passes without one.
  for (int64_t ms = 0; ms <= 300; ms += 30) ticks += scheduler_.Run(Time(ms)) ? 1 : 0;
  // At 0, 120, 240.
  EXPECT_EQ(ticks, 3);
}

TEST_F(WorldResSchedulerTest, AClockSetBackByMoreThanTenSecondsStartsAgainFromNow) {
  CentralEconomy& economy = Economy();
  ASSERT_TRUE(scheduler_.Run(Time(60000)));
  // Twenty seconds back is beyond the limit, so this ticks at once instead of waiting for 60100.
  EXPECT_TRUE(scheduler_.Run(Time(40000)));
  EXPECT_EQ(scheduler_.NextEconomyTime(), Time(40100));
  // Back by less than ten seconds: the economy waits.
  ASSERT_TRUE(scheduler_.Run(Time(50000)));
  EXPECT_FALSE(scheduler_.Run(Time(45000)));
  EXPECT_EQ(scheduler_.NextEconomyTime(), Time(50100));
  // Three of the four runs ticked, at 0.1 each.
  EXPECT_FLOAT_EQ(economy.GetRunningTotal(), 0.3f);
}

TEST_F(WorldResSchedulerTest, WithoutAnEconomyOnlyTheHiveTicks) {
  EXPECT_TRUE(scheduler_.Run(Time(0)));
  EXPECT_EQ(CentralEconomy::Get(), nullptr);
  EXPECT_EQ(hive_.eventSteps.size(), 1u);
  FakeEntity item;
  scheduler_.EntityAdded(AsEntity(item));
  scheduler_.EntityMovedOut(AsEntity(item));
  // The World's walks hand nothing over.
  EXPECT_FALSE(scheduler_.HasEconomy());
  EXPECT_FALSE(scheduler_.HasLifetimeModule());
  scheduler_.CleanupLifetimes(AsEntity(item));
  scheduler_.CountType(AsEntity(item), 1, 0.1f);
  scheduler_.MarkDebugEntity(AsEntity(item));
  scheduler_.ApplyDebugCommand(AsEntity(item));
  EXPECT_FALSE(scheduler_.HasDebugModule());
  EXPECT_FALSE(scheduler_.HasTypeModule());
}

TEST_F(WorldResSchedulerTest, TheWorldsNoticesReachTheEconomy) {
  CentralEconomy& economy = Economy();
  GetCentralEconomySettings().storageTracking = true;
  FakeEntity item;
  scheduler_.EntityAdded(AsEntity(item));
  EXPECT_TRUE(economy.Storage().IsChanged());
  // The World's lifetime walk reaches the clean-up.
  EXPECT_TRUE(scheduler_.HasEconomy());
  EXPECT_TRUE(scheduler_.HasLifetimeModule());
  scheduler_.CleanupLifetimes(AsEntity(item));
}

TEST_F(WorldResSchedulerTest, TheWorldsCensusWalkCountsIntoTheTypeRecords) {
  CentralEconomy& economy = Economy();
  AddPublicClass("item");
  FakeEntity item;
  ASSERT_TRUE(scheduler_.HasTypeModule());
  scheduler_.CountType(AsEntity(item), 1, 0.1f);
  EXPECT_EQ(economy.ClassHierarchy().CountedInCycle(), 1);
}

}  // namespace

namespace {

class EconomyShutdownTest : public EconomyFixture {};

TEST_F(EconomyShutdownTest, AnActiveEconomyIsSavedWholeBeforeItIsDestroyed) {
  for (const bool active : {false, true}) {
    GetCentralEconomySettings().economyActive = active;
    saves_.clear();
    Economy();
    ShutDownCentralEconomy();
    EXPECT_EQ(CentralEconomy::Get(), nullptr);
    EXPECT_EQ(saves_.empty(), !active);
    if (active) {
      EXPECT_EQ(saves_.back(), "base");
    }
    ResetWriter();
  }
  // No economy is left at this point, and shutting down again must cope with that.
  ShutDownCentralEconomy();
}

}  // namespace
