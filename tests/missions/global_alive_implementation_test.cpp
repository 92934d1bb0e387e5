#include "missions/global_alive_implementation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gCalls;
void CallA() { gCalls += 'a'; }
void CallB() { gCalls += 'b'; }
void CallC() { gCalls += 'c'; }

// A keep-alive object on a clock the test moves by hand; the watchdog's
// signal is recorded in the same trace as the callbacks, as 'w'.
class KeepAlive : public ::testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  void TickAt(uint32_t ms) {
    now_ = ms;
    alive_.Alive();
  }

  uint32_t now_ = 0;
  GlobalAliveImplementation alive_{[this] { return now_; }, [] { gCalls += 'w'; }};
};

TEST_F(KeepAlive, FirstTickOnlyRecordsTheTimeThenAtMostOneRunPer20Ms) {
  alive_.Register(&CallA);
  TickAt(1000);
  EXPECT_EQ(gCalls, "");
  TickAt(1025);
  EXPECT_EQ(gCalls, "aw");
  TickAt(1035);  // 10 ms after the run
  EXPECT_EQ(gCalls, "aw");
  TickAt(1044);  // 19 ms after it: still too early
  EXPECT_EQ(gCalls, "aw");
  TickAt(1050);  // 25 ms after it
  EXPECT_EQ(gCalls, "awaw");
}

TEST_F(KeepAlive, TheIntervalIsMeasuredAcrossTheWrapOfTheClock) {
  alive_.Register(&CallA);
  TickAt(0xFFFF'FFF0u);
  TickAt(0xFFFF'FFFFu);  // 15 ms later
  EXPECT_EQ(gCalls, "");
  TickAt(5);  // 21 ms after the first tick, past the wrap
  EXPECT_EQ(gCalls, "aw");
  TickAt(10);
  EXPECT_EQ(gCalls, "aw");
}

TEST_F(KeepAlive, CallbacksRunInTheOrderAddedOnceEachAndRemovalsHold) {
  alive_.Register(&CallB);
  alive_.Register(&CallA);
  alive_.Register(&CallB);  // already there: nothing changes
  alive_.Register(&CallC);
  alive_.Unregister(&CallA);
  alive_.Unregister(&CallA);  // no longer there: nothing changes
  TickAt(0);
  TickAt(20);
  EXPECT_EQ(gCalls, "bcw");
}

TEST_F(KeepAlive, WithoutCallbacksARunStillSignalsTheWatchdog) {
  TickAt(100);
  TickAt(120);
  EXPECT_EQ(gCalls, "w");
}

void RegistersAnother();
GlobalAliveImplementation* gRegistering = nullptr;
void RegistersAnother() {
  gCalls += 'r';
  gRegistering->Register(&CallC);
  gRegistering->Unregister(&RegistersAnother);
}

TEST_F(KeepAlive, ACallbackMayChangeTheListForTheNextRun) {
  gRegistering = &alive_;
  alive_.Register(&RegistersAnother);
  TickAt(0);
  TickAt(20);
  TickAt(40);
  EXPECT_EQ(gCalls, "rwcw");
}

TEST(ServerGlobalAlive, InstallingMakesItTheActiveObjectOnce) {
  GlobalAliveImplementation& installed = InstallServerGlobalAlive();
  EXPECT_EQ(&GetGlobalAlive(), &installed);
  EXPECT_EQ(&InstallServerGlobalAlive(), &installed);
}

}  // namespace
