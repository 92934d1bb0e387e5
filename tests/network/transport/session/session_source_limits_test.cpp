// The limits the handshake puts on what outside sources can draw from it.

#include "network/transport/session/session_source_limits.h"

#include <gtest/gtest.h>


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

TEST(SessionSourceLimitsTest, LoginKeysLiveInTheirOwnWindowAndTheNext) {
  LoginKeys keys;
  const NetAddress source{0x0A000001, 2304};
  const uint64_t window = LoginKeys::kWindow;
  const uint64_t start = 100 * window;
  const std::optional<uint32_t> key = keys.KeyFor(source, start + 10);
  ASSERT_TRUE(key);
  // Another hello within the window gets the same key.
  EXPECT_EQ(keys.KeyFor(source, start + window - 1), key);
  struct Case {
    uint64_t at;
    bool accepted;
  };
  const Case cases[] = {
      {start - 1, false},               // the window before it was drawn
      {start, true},                    // its own window
      {start + window - 1, true},       // the end of its own window
      {start + window, true},           // the next window
      {start + 2 * window - 1, true},   // the end of the next window
      {start + 2 * window, false},      // two windows on
      {start + 50 * window, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keys.Accepts(source, *key, c.at), c.accepted) << (c.at - start);
  }
  // Across the edge a new key, and both are taken.
  const std::optional<uint32_t> next = keys.KeyFor(source, start + window);
  ASSERT_TRUE(next);
  EXPECT_NE(next, key);
  EXPECT_TRUE(keys.Accepts(source, *next, start + window + 1));
  EXPECT_TRUE(keys.Accepts(source, *key, start + window + 1));
}

TEST(SessionSourceLimitsTest, LoginKeyBelongsToItsAddressPortAndServer) {
  LoginKeys keys;
  const uint64_t now = 7 * LoginKeys::kWindow;
  const NetAddress source{0x0A000001, 2304};
  const uint32_t key = keys.KeyFor(source, now).value();
  for (const NetAddress other : {NetAddress{0x0A000002, 2304}, NetAddress{0x0A000001, 2305},
                                 NetAddress{0x0B000001, 2304}}) {
    EXPECT_FALSE(keys.Accepts(other, key, now)) << other.Text();
  }
  // Another server start draws another secret.
  LoginKeys restarted;
  EXPECT_FALSE(restarted.Accepts(source, key, now));
  EXPECT_FALSE(keys.Accepts(source, key ^ 1, now));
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
