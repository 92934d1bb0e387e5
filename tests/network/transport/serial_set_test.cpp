/*
 * Checks a set of 64-bit serials that remembers only a limited span above its origin. A test first
 * fixes the origin with Reset, then inserts, erases or forgets serials, and reads the outcome back
 * through Contains, Count, the Members helper or Members64. The last test holds the 64-at-once
 * read against single Contains calls on random sets.
 */
#include "network/transport/serial_set.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint64_t> Members(const SerialSet& set, uint64_t from) {
  std::vector<uint64_t> members;
  // NextFrom may return its own argument, so the walk resumes at s + 1; without that it would find
  // the same member for ever.
  for (uint64_t s = set.NextFrom(from); s != SerialSet::kNone; s = set.NextFrom(s + 1)) {
    members.push_back(s);
  }
  return members;
}

TEST(SerialSetTest, HoldsSerialsPastThe32BitRange) {
  SerialSet set;
  const uint64_t wrap = uint64_t{1} << 32;
  set.Reset(wrap - 40);
  for (const uint64_t s : {wrap - 3, wrap - 1, wrap + 1, wrap + 2}) set.Insert(s);
  EXPECT_EQ(Members(set, 0), (std::vector<uint64_t>{wrap - 3, wrap - 1, wrap + 1, wrap + 2}));
  set.Erase(wrap - 1);
  EXPECT_FALSE(set.Contains(wrap - 1));
  EXPECT_TRUE(set.Contains(wrap + 1));
  // The bound itself survives: wrap + 1 stays a member and only wrap - 3 is dropped.
  set.ForgetBelow(wrap + 1);
  EXPECT_EQ(Members(set, 0), (std::vector<uint64_t>{wrap + 1, wrap + 2}));
  EXPECT_EQ(set.Count(), 2u);
}

TEST(SerialSetTest, SerialsBelowTheOriginAreNeverMembers) {
  SerialSet set;
  set.Reset(1000);
  set.Insert(100);
  EXPECT_FALSE(set.Contains(100));
  EXPECT_EQ(set.Count(), 0u);
}

TEST(SerialSetTest, OriginMovesAsTheSetSlidesFarUp) {
  // Far more serials than one mask window reaches, forgotten as they pass.
  SerialSet set;
  set.Reset(1);
  uint64_t serial = 1;
  for (int n = 0; n < 3000; ++n) {
    serial += 1000003;
    set.Insert(serial);
    set.Insert(serial + 5);
    set.ForgetBelow(serial);
  }
  EXPECT_EQ(Members(set, 0), (std::vector<uint64_t>{serial, serial + 5}));
}

TEST(SerialSetTest, AJumpBeyondTheSpanForgetsTheLowEnd) {
  SerialSet set;
  set.Reset(1);
  set.Insert(10);
  set.Insert(SerialSet::kSpan - 1);
  EXPECT_TRUE(set.Contains(10));
  // This lies exactly one span above 10, which pushes 10 out, while kSpan - 1 is only 11 below the
  // new serial and stays.
  set.Insert(10 + SerialSet::kSpan);
  EXPECT_FALSE(set.Contains(10));
  EXPECT_TRUE(set.Contains(SerialSet::kSpan - 1));
  EXPECT_TRUE(set.Contains(10 + SerialSet::kSpan));
}

TEST(SerialSetTest, SixtyFourMembersAtOnceAgreeWithContains) {
  std::mt19937_64 random(3);
  for (int round = 0; round < 50; ++round) {
    SerialSet set;
    const uint64_t origin = 1000 + random() % 100000;
    set.Reset(origin);
    for (int n = 0; n < 300; ++n) set.Insert(origin + random() % 2000);
    for (int n = 0; n < 100; ++n) set.Erase(origin + random() % 2000);
    // Windows below the origin, across its edges, inside, and far above.
    for (const uint64_t low : {origin - 200, origin - 40, origin, origin + 5, origin + 1000,
                               origin + 1990, origin + 5000, origin + (uint64_t{1} << 40)}) {
      uint64_t expected = 0;
      // Bit k stands for low + k, so the lowest bit is the window's first serial.
      for (uint64_t k = 0; k < 64; ++k) expected |= uint64_t{set.Contains(low + k)} << k;
      ASSERT_EQ(set.Members64(low), expected) << "round " << round << " low " << low - origin;
    }
  }
  EXPECT_EQ(SerialSet().Members64(0), 0u);
}

}  // namespace
