/*
 * Drives small EconomyJob trees by hand and checks which leaf gets each tick. A test builds a root
 * on its own stack, hangs children under it and calls Turns, which advances the clocks and then
 * runs the root once per tick. The leaves record themselves in the fixture's log, so the expected
 * vectors read as one entry per tick, with "-" for a tick in which nothing ran. The tree keeps its
 * clocks and cursor between calls to Turns, while the log starts empty each time.
 */
#include "economy/economy_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A tree whose leaves write their names into one log when they run.
class JobTreeTest : public ::testing::Test {
 protected:
  // The callback holds its own copy of the name but reaches the log through the fixture, so the
  // job must not outlive the fixture; a root local to the test body meets this.
  EconomyJob::Callback Logging(std::string name) {
    return [this, name](float, EconomyJob&) {
      log_.push_back(name);
      return true;
    };
  }
  std::vector<std::string> Turns(EconomyJob& root, int ticks, float dt = 0.1f) {
    log_.clear();
    for (int i = 0; i < ticks; ++i) {
      // Time moves before the search, so a job with period 0 has already gathered 0.1 s when its
      // first run comes.
      root.Advance(dt);
      if (!root.Run()) log_.push_back("-");
    }
    return log_;
  }

  std::vector<std::string> log_;
};

TEST_F(JobTreeTest, ARepeatingChildRunsOnConsecutiveTurnsThenTheCursorMovesOn) {
  EconomyJob root(0, "root", true, EconomyJob::kOnce, 0.0f, nullptr);
  root.AddChild(1, "a", false, false, 2, 0.0f, Logging("a"));
  root.AddChild(2, "b", false, false, EconomyJob::kOnce, 0.0f, Logging("b"));
  EXPECT_EQ(Turns(root, 6), (std::vector<std::string>{"a", "a", "b", "a", "a", "b"}));
}

TEST_F(JobTreeTest, AGroupWithNothingDueLetsTheSearchGoOnInTheSameTick) {
  EconomyJob root(0, "root", true, EconomyJob::kOnce, 0.0f, nullptr);
  // The group is due every tick, its only child every second.
  EconomyJob& group = root.AddChild(1, "group", false, false, EconomyJob::kOnce, 0.0f, nullptr);
  group.AddChild(2, "slow", false, false, EconomyJob::kOnce, 1.0f, Logging("slow"));
  root.AddChild(3, "fast", false, false, EconomyJob::kOnce, 0.0f, Logging("fast"));
  const std::vector<std::string> turns = Turns(root, 12);
  // "slow" runs once its second passed (the sum of ten 0.1 s steps may fall
  // just short of 1); every other turn goes to "fast".
  ASSERT_EQ(turns.size(), 12u);
  EXPECT_EQ(std::count(turns.begin(), turns.end(), "slow"), 1);
  EXPECT_EQ(std::count(turns.begin(), turns.end(), "-"), 0);
  // Index 9 is the tenth tick, the earliest at which 1 s can have gathered. Twelve ticks leave
  // room for a run one tick late, yet are too few for a second one.
  EXPECT_EQ(std::find(turns.begin(), turns.end(), "slow") - turns.begin() >= 9, true);
}

TEST_F(JobTreeTest, NothingDueRunsNothing) {
  EconomyJob root(0, "root", true, EconomyJob::kOnce, 0.0f, nullptr);
  root.AddChild(1, "later", false, false, EconomyJob::kOnce, 5.0f, Logging("later"));
  EXPECT_EQ(Turns(root, 3), (std::vector<std::string>{"-", "-", "-"}));
}

TEST_F(JobTreeTest, APendingJobRunsBeforeItsPeriodAndOnlyOnce) {
  EconomyJob root(0, "root", true, EconomyJob::kOnce, 0.0f, nullptr);
  root.AddChild(1, "pending", true, false, EconomyJob::kOnce, 100.0f, Logging("pending"));
  EXPECT_EQ(Turns(root, 3), (std::vector<std::string>{"pending", "-", "-"}));
  EXPECT_FALSE(root.Find(1)->IsPending());
  // The run on the first tick clears the clock and the two idle ticks add 0.1 s each. Doubling a
  // float is exact, so a strict comparison holds here.
  EXPECT_EQ(root.Find(1)->SinceRun(), 0.2f);
}

TEST_F(JobTreeTest, ACallbackGetsTheTimeSinceItsRepetitionEnded) {
  EconomyJob root(0, "root", true, EconomyJob::kOnce, 0.0f, nullptr);
  std::vector<float> elapsed;
  root.AddChild(1, "three", false, false, 3, 0.0f, [&](float seconds, EconomyJob&) {
    elapsed.push_back(seconds);
    return true;
  });
  Turns(root, 4);
  ASSERT_EQ(elapsed.size(), 4u);
  EXPECT_FLOAT_EQ(elapsed[0], 0.1f);
  EXPECT_FLOAT_EQ(elapsed[1], 0.2f);
  EXPECT_FLOAT_EQ(elapsed[2], 0.3f);
  // The clock is cleared when the third run ends the repetition, not after each run: 0.1, 0.2 and
  // 0.3 belong to one repetition, and the fourth run starts again at 0.1.
  EXPECT_FLOAT_EQ(elapsed[3], 0.1f);
}

TEST_F(JobTreeTest, ACallbackThatSetsTheLastStepEndsItsRepetition) {
  EconomyJob root(0, "root", true, EconomyJob::kOnce, 0.0f, nullptr);
  root.AddChild(1, "short", false, false, 3, 0.0f, [&](float, EconomyJob& job) {
    log_.push_back("short");
    // Steps count from 0, so with a repeat of 3 this sets step 2. Without it "short" would take
    // three turns before "next" got one.
    job.SetStep(job.Repeat() - 1);
    return true;
  });
  root.AddChild(2, "next", false, false, EconomyJob::kOnce, 0.0f, Logging("next"));
  EXPECT_EQ(Turns(root, 4), (std::vector<std::string>{"short", "next", "short", "next"}));
}

TEST_F(JobTreeTest, FindSearchesDepthFirstAndAddChildCanPutAJobFirst) {
  EconomyJob root(0, "root", true, EconomyJob::kOnce, 0.0f, nullptr);
  EconomyJob& group = root.AddChild(1, "group", false, false, EconomyJob::kOnce, 0.0f, nullptr);
  group.AddChild(7, "deep", false, false, EconomyJob::kOnce, 0.0f, nullptr);
  root.AddChild(7, "shallow", false, false, EconomyJob::kOnce, 0.0f, nullptr);
  root.AddChild(9, "front", false, true, EconomyJob::kOnce, 0.0f, nullptr);
  EXPECT_EQ(root.Find(0), &root);
  // Two jobs share id 7. The one inside the group wins, although it lies deeper, because the
  // group's subtree is searched before the root's next child.
  EXPECT_EQ(root.Find(7)->Name(), "deep");
  EXPECT_EQ(root.Find(8), nullptr);
  EXPECT_EQ(root.Children().front()->Name(), "front");
}

TEST_F(JobTreeTest, APeriodSetDueNowMakesTheJobDueOnTheNextTick) {
  EconomyJob root(0, "root", true, EconomyJob::kOnce, 0.0f, nullptr);
  EconomyJob& sync =
      root.AddChild(1, "sync", false, false, EconomyJob::kOnce, 1800.0f, Logging("sync"));
  EXPECT_EQ(Turns(root, 2), (std::vector<std::string>{"-", "-"}));
  // Only 0.2 s of the 1800 s have passed by now, so waiting out even the new period of 30 s would
  // leave the next tick empty.
  sync.SetPeriodDueNow(30.0f);
  EXPECT_EQ(Turns(root, 1), (std::vector<std::string>{"sync"}));
}

}  // namespace
