/*
 * Checks Time, a count of milliseconds in 64 bits that is moved by float seconds, and TimeStamp,
 * which remembers a moment of the game clock. Most tests are tables of a start count, a duration
 * and the expected count, with Apply turning a table entry into a call on Time. The tests that
 * need a running clock write GlobalGameTime, which is shared by the whole process, so they keep
 * its old value first and write it back on their last line.
 */
#include "core/time.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Names the arithmetic call a table row wants, so that one table can hold in-place and copying
// forms side by side.
enum class Op { Add, AddCopy, Sub, SubCopy, AddRounded, AddRoundedCopy, SubRoundedCopy };

// Takes t by value: the in-place operators change this local copy and the changed copy is
// returned, so both kinds of call can be judged by the result alone.
Time Apply(Time t, Op op, float seconds) {
  switch (op) {
    case Op::Add:
      return t += seconds;
    case Op::AddCopy:
      return t.AddSeconds(seconds);
    case Op::Sub:
      return t -= seconds;
    case Op::SubCopy:
      return t.SubSeconds(seconds);
    case Op::AddRounded:
      return t.AddRounded(seconds);
    case Op::AddRoundedCopy:
      return t.AddSecondsRounded(seconds);
    case Op::SubRoundedCopy:
      return t.SubSecondsRoundedCopy(seconds);
  }
  return t;
}

TEST(TimeTest, ArithmeticRoundsAndSaturates) {
  struct Case {
    int64_t start;
    Op op;
    float seconds;
    int64_t expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The plain forms round the duration itself before it is applied. Taking 0.0005 s from 10 rounds
  // 0.5 ms up to 1 and gives 9; negating first would round -0.5 up to 0 and leave 10. With 0.0025
  // s, SubCopy takes 3 ms and gives 7, while the ties-to-even form takes 2 ms and gives 8.
  for (const Case c : {
           // Past the 32-bit range the count goes on.
           Case{2147483000, Op::Add, 1.0f, 2147484000},
           Case{4294967000, Op::AddCopy, 0.5f, 4294967500},
           Case{-2147483000, Op::Sub, 1000.0f, -2148483000},
           Case{Time::kMax - 1000, Op::Add, 1.0f, Time::kMax},
           Case{Time::kMax - 1000, Op::AddCopy, 0.5f, Time::kMax - 500},
           Case{Time::kMin + 1000, Op::Sub, 2.0f, Time::kMin},
           Case{0, Op::Add, 0.0005f, 1},  // half up
           Case{0, Op::Add, -0.0005f, 0},
           Case{0, Op::Add, 0.0014f, 1},
           Case{0, Op::AddRounded, 0.0025f, 2},  // ties to even
           Case{0, Op::AddRoundedCopy, 0.0035f, 4},
           Case{0, Op::AddRounded, 0.0026f, 3},
           Case{10, Op::Sub, 0.0005f, 9},
           Case{10, Op::SubCopy, 0.0025f, 7},
           Case{10, Op::SubRoundedCopy, 0.0025f, 8},
           Case{-2147483000, Op::SubCopy, 1e30f, Time::kMin},
           Case{0, Op::AddCopy, 1e30f, Time::kMax},
           // A duration beyond the whole range saturates from either end.
           Case{Time::kMax, Op::Add, -1e30f, Time::kMin},
           Case{Time::kMin, Op::SubRoundedCopy, -1e30f, Time::kMax},
           Case{0, Op::Add, -inf, Time::kMin},
           Case{5, Op::AddRounded, -inf, Time::kMin},
           Case{1234, Op::Add, nan, 1234},  // not a number changes nothing
           Case{1234, Op::AddRoundedCopy, nan, 1234},
           Case{Time::kMax, Op::Sub, -1.0f, Time::kMax},
       }) {
    const Time result = Apply(Time(c.start), c.op, c.seconds);
    EXPECT_EQ(result.Milliseconds(), c.expected)
        << c.start << " op " << static_cast<int>(c.op) << " " << c.seconds;
  }
}

TEST(TimeTest, WholeMillisecondsAddAsTheirSecondsDoAndSaturate) {
  struct Case {
    int64_t start;
    int64_t milliseconds;
    float seconds;  // the same duration, exact in the float sums
  };
  for (const Case c : {Case{10000, 2000, 2.0f}, Case{10000, -1, -0.001f}, Case{0, -1, -0.001f},
                       Case{Time::kMax - 1000, 2000, 2.0f}, Case{Time::kMax, 1, 0.001f},
                       Case{Time::kMin, -1, -0.001f}, Case{Time::kMin + 1, -1, -0.001f},
                       Case{-5, 1024000, 1024.0f}}) {
    // The float path serves as the reference here, so this loop only proves that both ways agree.
    // The literal limits below pin the saturation itself.
    EXPECT_EQ(Time(c.start).AddMilliseconds(c.milliseconds).Milliseconds(),
              Time(c.start).AddSeconds(c.seconds).Milliseconds())
        << c.start << " + " << c.milliseconds;
  }
  // Durations past the whole range, either way.
  EXPECT_EQ(Time(5).AddMilliseconds(std::numeric_limits<int64_t>::max()).Milliseconds(), Time::kMax);
  EXPECT_EQ(Time(-5).AddMilliseconds(std::numeric_limits<int64_t>::min()).Milliseconds(), Time::kMin);
  // The addend is the lowest int64, yet the sum, 2^63 - 1 less 2^63, is -1 and in range, so it
  // must not saturate.
  EXPECT_EQ(Time(Time::kMax).AddMilliseconds(std::numeric_limits<int64_t>::min()).Milliseconds(), -1);
}

TEST(TimeTest, CopiesLeaveTheOriginalAlone) {
  const Time t(100);
  EXPECT_EQ(t.AddSeconds(1.0f).Milliseconds(), 1100);
  // 100 - 1000 gives -900: counts may go below zero and are not clamped there.
  EXPECT_EQ(t.SubSeconds(1.0f).Milliseconds(), -900);
  EXPECT_EQ(t.AddSecondsRounded(1.0f).Milliseconds(), 1100);
  EXPECT_EQ(t.Milliseconds(), 100);
}

TEST(TimeTest, DifferencesInSeconds) {
  EXPECT_FLOAT_EQ(Time(2500).Diff(Time(1000)), 1.5f);
  EXPECT_FLOAT_EQ(Time(1000).Diff(Time(2500)), -1.5f);
  EXPECT_FLOAT_EQ(Time(1000).DiffSeconds(Time(2500)), -1.5f);
  // Diff saturates the difference, DiffSeconds does not (and must not wrap).
  EXPECT_FLOAT_EQ(Time(Time::kMax).Diff(Time(Time::kMin)), 9.223372e15f);
  // The two ends lie about 2^64 ms apart, more than an int64 difference can hold.
  EXPECT_FLOAT_EQ(Time(Time::kMax).DiffSeconds(Time(Time::kMin)), 1.8446744e16f);
  EXPECT_FLOAT_EQ(Time(Time::kMin).DiffSeconds(Time(Time::kMax)), -1.8446744e16f);
  // Times beyond the 32-bit range are apart by what lies between them.
  EXPECT_FLOAT_EQ(Time(int64_t{3} << 32).Diff(Time(int64_t{INT32_MAX} - 500)),
                  10737418.241f);
}

TEST(TimeTest, TheLowestCountIsTakenAsTheRangeMinimum) {
  EXPECT_EQ(Time(INT64_MIN).Milliseconds(), Time::kMin);
  EXPECT_EQ(Time(INT64_MIN), Time(Time::kMin));
}

// The game's clock advanced frame by frame from a clock the test steps, as
// the world advances it, keeps moving through 2^31 and 2^32 milliseconds.
TEST(TimeTest, GameTimeKeepsMovingPastTheThirtyTwoBitRange) {
  const Time saved = GlobalGameTime;
  struct SteppedClock {
    int64_t ms;
    int64_t Next() { return ms += 16; }
  };
  // Each run starts 800 ms below a limit and makes 100 steps of 16 ms, so it reaches the limit
  // after 50 steps and spends the other half beyond it.
  for (const int64_t start : {int64_t{INT32_MAX} - 800, int64_t{UINT32_MAX} - 800}) {
    SteppedClock clock{start};
    GlobalGameTime = Time(start);
    TimeStamp first;
    first.SetNow();
    int64_t last = clock.ms;
    for (int frame = 0; frame < 100; ++frame) {
      const int64_t now = clock.Next();
      // The difference is taken in int64 before the cast. A float near 2^31 can't tell
      // neighbouring milliseconds apart, but it holds 16 exactly, and 0.016 s rounds back to 16
      // ms, so no error builds up over the frames.
      GlobalGameTime += static_cast<float>(now - last) * 0.001f;
      last = now;
      ASSERT_EQ(GlobalGameTime.Milliseconds(), now) << "frame " << frame << " from " << start;
    }
    EXPECT_EQ(GlobalGameTime.Milliseconds(), start + 1600);
    EXPECT_FLOAT_EQ(GlobalGameTime.Diff(first.Get()), 1.6f);
    EXPECT_GT(GlobalGameTime, first.Get());
  }
  GlobalGameTime = saved;
}

TEST(TimeStampTest, SetNowTakesTheGameTime) {
  const Time saved = GlobalGameTime;
  GlobalGameTime = Time(42000);
  TimeStamp stamp;
  stamp.SetNow();
  // Moves the clock to 43000 after the stamp was set, to show that the stamp keeps its own copy.
  GlobalGameTime += 1.0f;
  EXPECT_EQ(stamp.Get(), Time(42000));
  GlobalGameTime = saved;
}

}  // namespace
