// The limits the handshake puts on what outside sources can draw from it.

#include "network/transport/session/session_source_limits.h"

#include <gtest/gtest.h>

#include "network/transport/net_random.h"

namespace {

TEST(SessionSourceLimitsTest, RepliesGoOnlyToOrdinaryUnicastSources) {
  struct Case {
    uint32_t ip;
    uint16_t port;
    bool answerable;
  };
  const Case cases[] = {
      {0x0A000001, 2304, true},   // 10.0.0.1
      {0x7F000001, 2304, true},   // loopback
      {0xC0A801FF, 2304, true},   // a host whose address ends in 255
      {0x0A000001, 0, false},     // port 0
      {0x00000000, 2304, false},  // 0.0.0.0
      {0x00123456, 2304, false},  // 0.x.x.x
      {0xE0000001, 2304, false},  // multicast
      {0xEFFFFFFF, 2304, false},  // multicast
      {0xF0000001, 2304, false},  // reserved
      {0xFFFFFFFF, 2304, false},  // broadcast
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAnswerableSource({c.ip, c.port}), c.answerable)
        << std::hex << c.ip << ":" << c.port;
  }
}

TEST(SessionSourceLimitsTest, KeyTableIsBoundedAndMakesRoomOnlyFromExpiredKeys) {
  LoginKeyTable keys;
  SeededNetRandom random(3);
  for (uint32_t n = 0; n < LoginKeyTable::kCapacity; ++n) {
    ASSERT_TRUE(keys.KeyFor({0x0A000000 + n, 2304}, 1000, random));
  }
  EXPECT_FALSE(keys.KeyFor({0x0B000000, 2304}, 2000, random));
  // A source that holds a key keeps getting it while the table is full.
  EXPECT_TRUE(keys.KeyFor({0x0A000000, 2304}, 2000, random));
  // Once the keys expired, a new source finds room.
  EXPECT_TRUE(keys.KeyFor({0x0B000000, 2304}, 1000 + LoginKeyTable::kLifetime + 1, random));
  EXPECT_EQ(keys.Size(), 1u);
}

TEST(SessionSourceLimitsTest, KeyTablePurgesOnceASecondWhenAsked) {
  LoginKeyTable keys;
  SeededNetRandom random(4);
  ASSERT_TRUE(keys.KeyFor({0x0A000001, 2304}, 5000000, random));
  keys.PurgeIfDue(5000000 + LoginKeyTable::kLifetime + 1);
  EXPECT_EQ(keys.Size(), 0u);
}

TEST(SessionSourceLimitsTest, QueryRepliesAreLimitedPerAddressAndInAll) {
  QueryReplyLimiter limiter;
  const uint64_t t = 10000000;
  EXPECT_TRUE(limiter.Allow(1, t));
  EXPECT_TRUE(limiter.Allow(1, t));
  EXPECT_FALSE(limiter.Allow(1, t));
  int allowed = 2;
  for (uint32_t ip = 2; ip < 200; ++ip) allowed += limiter.Allow(ip, t) ? 1 : 0;
  EXPECT_EQ(allowed, static_cast<int>(QueryReplyLimiter::kInAll));
  // A second later both allowances are back.
  EXPECT_TRUE(limiter.Allow(1, t + QueryReplyLimiter::kWindow));
  EXPECT_TRUE(limiter.Allow(300, t + QueryReplyLimiter::kWindow));
}

TEST(SessionSourceLimitsTest, LockOutCountsRefusalsInASlidingMinute) {
  LoginLockout lockout;
  const uint32_t ip = 0x0A000001;
  uint64_t t = 100000000;
  // Four refusals, then the oldest leaves the window before the fifth.
  for (int n = 0; n < 4; ++n) lockout.RecordWrongPassword(ip, t + n * 1000000);
  lockout.RecordWrongPassword(ip, t + LoginLockout::kWindow + 1);
  EXPECT_FALSE(lockout.IsLocked(ip, t + LoginLockout::kWindow + 2));
  // One more within the minute of the other four: locked for a minute.
  t += LoginLockout::kWindow + 500000;
  lockout.RecordWrongPassword(ip, t);
  EXPECT_TRUE(lockout.IsLocked(ip, t));
  EXPECT_FALSE(lockout.IsLocked(ip + 1, t));
  EXPECT_TRUE(lockout.IsLocked(ip, t + LoginLockout::kLockTime - 1));
  EXPECT_FALSE(lockout.IsLocked(ip, t + LoginLockout::kLockTime));
}

}  // namespace
