#include "world/world_link/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock the test moves by the frames' lengths; each sleep moves it too.
struct ManualTime {
  uint64_t now = 0;
  std::vector<uint64_t> sleeps;

  FramePacer MakePacer() {
    return FramePacer([this] { return now; },
                      [this](uint64_t microseconds) {
                        sleeps.push_back(microseconds);
                        now += microseconds;
                      });
  }
};

constexpr uint64_t kMs = 1000;

TEST(FramePacer, SleepsOutTheRestOfThePeriodButNeverCatchesUp) {
  ManualTime time;
  FramePacer pacer = time.MakePacer();
  time.now += 3 * kMs;
  pacer.EndFrame(100);
  ASSERT_EQ(time.sleeps, std::vector<uint64_t>{7 * kMs});
  // A frame longer than its period sleeps nothing, and the next period
  // starts at its end: the frame after it is paced as a fresh one.
  time.now += 12 * kMs;
  pacer.EndFrame(100);
  EXPECT_EQ(time.sleeps.size(), 1u);
  time.now += 4 * kMs;
  pacer.EndFrame(100);
  EXPECT_EQ(time.sleeps, (std::vector<uint64_t>{7 * kMs, 6 * kMs}));
}

TEST(FramePacer, AnOversleptPeriodShortensNoLaterFrame) {
  ManualTime time;
  FramePacer pacer([&time] { return time.now; },
                   [&time](uint64_t microseconds) {
                     time.sleeps.push_back(microseconds);
                     time.now += microseconds + 5 * kMs;  // the system woke us late
                   });
  time.now += 2 * kMs;
  pacer.EndFrame(100);
  time.now += 2 * kMs;
  pacer.EndFrame(100);
  EXPECT_EQ(time.sleeps, (std::vector<uint64_t>{8 * kMs, 8 * kMs}));
}

TEST(FramePacer, LimitsOutsideTheRangeAreBroughtIntoIt) {
  struct Case {
    int32_t maxFps;
    uint64_t sleep;
  };
  // Each frame takes 0.5 ms.
  const Case cases[] = {{0, 0}, {5, 99500}, {10, 99500}, {1000, 500}, {5000, 500}, {-3, 99500}};
  for (const Case& c : cases) {
    ManualTime time;
    FramePacer pacer = time.MakePacer();
    time.now += 500;
    pacer.EndFrame(c.maxFps);
    const uint64_t slept = time.sleeps.empty() ? 0 : time.sleeps.front();
    EXPECT_EQ(slept, c.sleep) << "maxFps " << c.maxFps;
  }
}

TEST(FramePacer, WithoutALimitFramesRunBackToBack) {
  ManualTime time;
  FramePacer pacer = time.MakePacer();
  for (int frame = 0; frame < 5; ++frame) {
    time.now += 100;
    pacer.EndFrame(0);
  }
  EXPECT_TRUE(time.sleeps.empty());
}

}  // namespace
