#include "missions/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/global_alive.h"

namespace {

struct Broadcast {
  int32_t kind;
  float fraction;
  std::string title;
};

int gAliveTicks = 0;

class CountingAlive : public GlobalAliveInterface {
 public:
  void Alive() override { ++gAliveTicks; }
};

// Progress on a clock the test moves: each sleep advances it.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAliveTicks = 0;
    services_.clock = [this] { return now_; };
    services_.sleep = [this](uint32_t ms) { now_ += static_cast<int32_t>(ms); };
    services_.engineExists = [this] { return engine_; };
    services_.broadcast = [this](int32_t kind, float fraction, const std::string& title) {
      broadcasts_.push_back({kind, fraction, title});
    };
    services_.watchdogTimeout = [this](int32_t ms) { timeouts_.push_back(ms); };
    previousServices_ = InstallProgressServices(&services_);
    previousAlive_ = SetGlobalAlive(&alive_);
  }
  void TearDown() override {
    SetGlobalAlive(previousAlive_);
    InstallProgressServices(previousServices_);
  }

  int32_t now_ = 1000;
  bool engine_ = true;
  std::vector<Broadcast> broadcasts_;
  std::vector<int32_t> timeouts_;
  ProgressServices services_;
  const ProgressServices* previousServices_ = nullptr;
  CountingAlive alive_;
  GlobalAliveInterface* previousAlive_ = nullptr;
};

TEST_F(ProgressTest, StartingBroadcastsTheTitleAndWidensTheWatchdog) {
  const auto progress = CreateProgressWithTitle(false, "Loading", "ignored", false, 0, 0);
  ASSERT_NE(progress, nullptr);
  ASSERT_EQ(broadcasts_.size(), 1u);
  EXPECT_EQ(broadcasts_[0].kind, 0);
  EXPECT_EQ(broadcasts_[0].title, "Loading");
  EXPECT_EQ(timeouts_, (std::vector<int32_t>{kProgressWatchdogTimeoutMs}));
  EXPECT_EQ(CurrentProgress(), progress.get());
  EXPECT_EQ(OutermostProgress(), progress.get());
}

TEST_F(ProgressTest, WithoutAnEngineNoProgressIsMade) {
  engine_ = false;
  EXPECT_EQ(CreateProgress(false, false, 0, 0), nullptr);
  EXPECT_EQ(CurrentProgress(), nullptr);
}

TEST_F(ProgressTest, UpdatesBroadcastTheFractionOrThatThereIsNoTotal) {
  const auto progress = CreateProgress(false, false, 0, 0);
  broadcasts_.clear();
  progress->Update();
  progress->AddTotal(10.0f);
  EXPECT_FLOAT_EQ(progress->SetRemaining(3.0f), 7.0f);
  EXPECT_FLOAT_EQ(progress->Done(), 7.0f);
  progress->Update();
  ASSERT_EQ(broadcasts_.size(), 2u);
  EXPECT_EQ(broadcasts_[0].kind, 3);
  EXPECT_EQ(broadcasts_[1].kind, 2);
  EXPECT_FLOAT_EQ(broadcasts_[1].fraction, 0.7f);
  // Nothing is drawn on the server, so the shown fraction stays.
  EXPECT_FLOAT_EQ(progress->Shown(), 0.0f);
}

TEST_F(ProgressTest, DestroyingANestedProgressMakesItsCreatorsCurrentAgain) {
  const auto outer = CreateProgress(false, false, 0, 0);
  {
    const auto inner = CreateProgress(false, false, 0, 0);
    EXPECT_EQ(CurrentProgress(), inner.get());
    EXPECT_EQ(inner->Previous(), outer.get());
    EXPECT_EQ(OutermostProgress(), outer.get());
  }
  EXPECT_EQ(CurrentProgress(), outer.get());
}

TEST_F(ProgressTest, AnOuterProgressDyingFirstLeavesNoDanglingLinks) {
  auto outer = CreateProgress(false, false, 0, 0);
  const auto inner = CreateProgress(false, false, 0, 0);
  outer.reset();
  EXPECT_EQ(OutermostProgress(), nullptr);
  EXPECT_EQ(inner->Previous(), nullptr);
  EXPECT_EQ(CurrentProgress(), inner.get());
  // The next one made becomes the outermost.
  const auto next = CreateProgress(false, false, 0, 0);
  EXPECT_EQ(OutermostProgress(), next.get());
}

TEST_F(ProgressTest, FinishWaitsForTheMinimumDurationTickingTheKeepAlive) {
  const auto progress = CreateProgress(false, false, 0, 2000);
  const int32_t created = now_;
  gAliveTicks = 0;
  broadcasts_.clear();
  progress->Finish();
  EXPECT_GE(now_ - created, 2000);
  // One tick per millisecond turn.
  EXPECT_GE(gAliveTicks, 2000);
  ASSERT_EQ(broadcasts_.size(), 1u);
  EXPECT_EQ(broadcasts_[0].kind, 1);
  EXPECT_TRUE(progress->FirstFrame());
  // Past the minimum end a finish returns at once.
  gAliveTicks = 0;
  progress->Finish();
  EXPECT_EQ(gAliveTicks, 0);
}

TEST_F(ProgressTest, ResetEmptiesTheCounts) {
  const auto progress = CreateProgress(false, true, 0, 0);
  progress->AddTotal(5.0f);
  progress->Advance(2.0f);
  progress->Reset();
  EXPECT_EQ(progress->Total(), 0.0f);
  EXPECT_EQ(progress->Done(), 0.0f);
  EXPECT_TRUE(progress->FirstFrame());
  EXPECT_FALSE(progress->CanShow());
}

}  // namespace
