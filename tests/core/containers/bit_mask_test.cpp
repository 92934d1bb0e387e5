/*
 * Tests a bit mask that stores a movable window of 32-bit words over signed bit numbers. Worked
 * cases pin down how the window grows, slides and stops at the ends of the integer range, and that
 * copies are independent. The last test runs random operations on a mask and a std::set side by
 * side and compares every search result. Tests that move the window also check its alignment and
 * length through one shared helper.
 */
#include "core/containers/bit_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>

namespace {

// The window must start on a word boundary and hold exactly its words.
void ExpectWindowSound(const BitMask& mask) {
  EXPECT_EQ(mask.FirstBit() % 32, 0);
  // Computed in 64 bits because the end bit is exclusive and can be one past INT32_MAX.
  EXPECT_EQ(mask.EndBit() - mask.FirstBit(), 32 * int64_t{mask.WordCount()});
}

TEST(BitMaskTest, SetGrowsTheWindowAtEitherEnd) {
  BitMask mask;
  mask.Set(100);
  // Bit 100 lies in the word for 96 to 127, at position 100 - 96 = 4.
  EXPECT_EQ(mask.FirstBit(), 96);
  EXPECT_EQ(mask.EndBit(), 128);
  ASSERT_EQ(mask.WordCount(), 1);
  EXPECT_EQ(mask.Word(0), 1u << 4);

  mask.Set(5);  // three words go in front
  EXPECT_EQ(mask.FirstBit(), 0);
  EXPECT_EQ(mask.EndBit(), 128);
  // The word that was at index 0 is now at index 3, since 96 / 32 = 3, and its bit must have moved
  // with it.
  EXPECT_EQ(mask.Word(3), 1u << 4);
  EXPECT_EQ(mask.Word(0), 1u << 5);

  mask.Set(-1);  // negative bits round down
  // Bit -1 belongs to the word for -32 to -1; a division that truncates toward zero would put it
  // in the word at 0.
  EXPECT_EQ(mask.FirstBit(), -32);
  EXPECT_TRUE(mask.IsSet(-1));
  EXPECT_EQ(mask.CountSet(), 3);
  ExpectWindowSound(mask);
}

TEST(BitMaskTest, SearchesAnswerTheNoBitValueWhenNothingFollows) {
  BitMask mask;
  EXPECT_EQ(mask.FirstSet(), BitMask::kNoBit);
  EXPECT_EQ(mask.LastSet(), BitMask::kNoBit);
  EXPECT_EQ(mask.FindNext(0), BitMask::kNoBit);
  EXPECT_EQ(mask.CountSet(), 0);

  mask.Set(100);
  mask.Set(1000);
  // The search starts after the given bit, so 100 doesn't find itself. A start far below the
  // window, as with -5000, finds the first set bit.
  EXPECT_EQ(mask.FindNext(100), 1000);
  EXPECT_EQ(mask.FindNext(1000), BitMask::kNoBit);
  EXPECT_EQ(mask.FindNext(-5000), 100);
  EXPECT_EQ(mask.FirstSet(), 100);
  EXPECT_EQ(mask.LastSet(), 1000);

  mask.Reset(1000);
  mask.Reset(5000);  // outside the window: nothing
  EXPECT_EQ(mask.LastSet(), 100);
  EXPECT_EQ(mask.FindNext(100), BitMask::kNoBit);
}

TEST(BitMaskTest, SetRangeWritesEveryBitOfTheRange) {
  struct Case {
    int32_t first;
    int32_t count;
  };
  // Short ranges, ranges that start and end inside words, and ranges of
  // whole words.
  for (const Case c :
       {Case{10, 100}, Case{0, 64}, Case{-40, 200}, Case{31, 2}, Case{33, 63}, Case{5, 1}}) {
    SCOPED_TRACE(c.first);
    BitMask mask;
    mask.SetRange(c.first, c.count, true);
    EXPECT_EQ(mask.CountSet(), c.count);
    EXPECT_EQ(mask.FirstSet(), c.first);
    EXPECT_EQ(mask.LastSet(), c.first + c.count - 1);
    ExpectWindowSound(mask);

    mask.SetRange(c.first + 1, c.count - 2, false);
    // Clearing all but the two end bits leaves 2. For the single-bit case the count passed is -1,
    // nothing is cleared and 1 remains.
    EXPECT_EQ(mask.CountSet(), std::min(c.count, 2));
  }
  BitMask mask;
  mask.SetRange(10, 0, true);
  mask.SetRange(10, -3, true);
  EXPECT_EQ(mask.WordCount(), 0);
  mask.SetRange(10, 100, false);  // clearing never widens the window
  EXPECT_EQ(mask.WordCount(), 0);
}

TEST(BitMaskTest, CompactSlidesTheWindowOverZeroWords) {
  BitMask back;
  back.EnsureBit(0);
  back.EnsureBit(127);
  back.Set(33);
  back.Compact(false, BitMask::kNoBit);  // 94 bits above bit 33: two words go
  // The window keeps its four words: the two zero words dropped above reappear in front, turning 0
  // to 128 into -64 to 64.
  EXPECT_EQ(back.FirstBit(), -64);
  EXPECT_EQ(back.EndBit(), 64);
  EXPECT_TRUE(back.IsSet(33));
  EXPECT_EQ(back.CountSet(), 1);

  BitMask front;
  front.EnsureBit(0);
  front.Set(200);
  front.Compact(true, BitMask::kNoBit);
  // Bit 200 is in the seventh word, which starts at 192, so the six zero words before it move
  // behind it.
  EXPECT_EQ(front.FirstBit(), 192);
  EXPECT_EQ(front.WordCount(), 7);
  EXPECT_EQ(front.FirstSet(), 200);
  EXPECT_EQ(front.CountSet(), 1);

  // With nothing set the window moves to the bound.
  BitMask empty;
  empty.SetRange(0, 64, true);
  empty.SetRange(0, 64, false);
  empty.Compact(true, 1000);
  // The bound is rounded to its word: 1000 lies in 992 to 1023, so the window starts at 992, or
  // ends at 1024 when slid the other way.
  EXPECT_EQ(empty.FirstBit(), 992);
  EXPECT_EQ(empty.WordCount(), 2);
  empty.Compact(false, 1000);
  EXPECT_EQ(empty.EndBit(), 1024);
  // With neither a set bit nor a bound there is nothing to slide to, and the window stays at 960.
  empty.Compact(true, BitMask::kNoBit);
  EXPECT_EQ(empty.FirstBit(), 960);
}

TEST(BitMaskTest, BitsAtTheEndsOfTheIntegerRangeStayReachable) {
  BitMask top;
  top.EnsureBit(INT32_MAX - 1000);
  top.Set(INT32_MAX - 1);
  EXPECT_EQ(top.EndBit(), int64_t{INT32_MAX} + 1);
  EXPECT_EQ(top.FindNext(INT32_MAX - 40), INT32_MAX - 1);
  EXPECT_EQ(top.FindNext(INT32_MAX - 1), BitMask::kNoBit);
  top.Compact(true, BitMask::kNoBit);  // sliding up would leave the range
  EXPECT_EQ(top.EndBit(), int64_t{INT32_MAX} + 1);
  EXPECT_TRUE(top.IsSet(INT32_MAX - 1));
  ExpectWindowSound(top);

  BitMask bottom;
  bottom.Set(INT32_MIN);
  // INT32_MIN is a multiple of 32, so the lowest word starts exactly on it.
  EXPECT_EQ(bottom.FirstBit(), INT32_MIN);
  EXPECT_EQ(bottom.FirstSet(), INT32_MIN);
  bottom.SetRange(INT32_MIN + 100, 10, true);
  // Adds zero words at the high end, so that Compact has something it could drop.
  bottom.EnsureBit(INT32_MIN + 1000);
  bottom.Compact(false, BitMask::kNoBit);  // sliding down would leave the range
  EXPECT_EQ(bottom.FirstBit(), INT32_MIN);
  EXPECT_EQ(bottom.CountSet(), 11);
}

TEST(BitMaskTest, CopiesOwnTheirWords) {
  BitMaskMTS original;
  original.SetRange(-50, 300, true);
  BitMaskMTS copy(original);
  // Clearing the source after the copy would empty the copy too if they shared words.
  original.Clear();
  EXPECT_EQ(copy.CountSet(), 300);
  EXPECT_EQ(copy.FirstSet(), -50);

  BitMaskMTS assigned;
  assigned.Set(5000);
  assigned = copy;
  EXPECT_EQ(assigned.CountSet(), 300);
  EXPECT_FALSE(assigned.IsSet(5000));
  // Self-assignment must not free or clear the words before they are read.
  assigned = assigned;
  EXPECT_EQ(assigned.CountSet(), 300);

  BitMask plain;
  plain.Set(7);
  BitMask plainCopy = plain;
  plain.Reset(7);
  EXPECT_TRUE(plainCopy.IsSet(7));
}

// Random operations on a mask and on std::set must leave the same bits.
TEST(BitMaskTest, MatchesAnOrderedSetUnderRandomOperations) {
  std::mt19937 random(20240517);
  // The range spans zero, so windows grow through negative bit numbers too.
  std::uniform_int_distribution<int> bit(-400, 900);
  std::uniform_int_distribution<int> length(-2, 150);
  std::uniform_int_distribution<int> operation(0, 9);
  for (int round = 0; round < 20; ++round) {
    BitMask mask;
    std::set<int> expected;
    for (int step = 0; step < 300; ++step) {
      const int x = bit(random);
      switch (operation(random)) {
        case 0:
        case 1:
        case 2:
          mask.Set(x);
          expected.insert(x);
          break;
        case 3:
        case 4:
          mask.Reset(x);
          expected.erase(x);
          break;
        case 5:
        case 6: {
          const int n = length(random);
          const bool value = (random() & 1) != 0;
          mask.SetRange(x, n, value);
          // Runs no pass for a zero or negative length, matching SetRange, which ignores such a
          // count.
          for (int i = x; i < x + n; ++i)
            value ? (void)expected.insert(i) : (void)expected.erase(i);
          break;
        }
        case 7:
          // Compact moves only the window, with or without a bound, so the set is left as it is.
          mask.Compact((random() & 1) != 0, (random() & 3) == 0 ? x : BitMask::kNoBit);
          break;
        case 8: {
          const BitMask copy(mask);
          mask = copy;
          break;
        }
        default:
          if ((random() & 15) == 0) {
            mask.Clear();
            expected.clear();
          }
          break;
      }
      ASSERT_EQ(mask.CountSet(), static_cast<int>(expected.size()));
      ASSERT_EQ(mask.FirstSet(), expected.empty() ? BitMask::kNoBit : *expected.begin());
      ASSERT_EQ(mask.LastSet(), expected.empty() ? BitMask::kNoBit : *expected.rbegin());
      const int probe = bit(random);
      // upper_bound gives the first element greater than the probe, the same strict rule FindNext
      // follows.
      const auto next = expected.upper_bound(probe);
      ASSERT_EQ(mask.FindNext(probe), next == expected.end() ? BitMask::kNoBit : *next);
      ASSERT_EQ(mask.IsSet(probe), expected.count(probe) == 1);
    }
    ExpectWindowSound(mask);
    std::set<int> walked;
    // Walking from FirstSet through FindNext must visit each set bit and then end on kNoBit.
    for (int b = mask.FirstSet(); b != BitMask::kNoBit; b = mask.FindNext(b)) walked.insert(b);
    EXPECT_EQ(walked, expected);
  }
}

}  // namespace
