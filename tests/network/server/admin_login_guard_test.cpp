// The administrator password's comparison and the lockout of failed
// logins: its doubling and cap, its memory of an hour, keys locked out on
// their own, and the bound on how many keys it keeps.
#include "network/server/admin_login_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/server/admin_password.h"

namespace {

TEST(AdminPasswordTest, OnlyTheSameConfiguredTextMatches) {
  const struct {
    const char* given;
    const char* configured;
    bool matches;
  } cases[] = {
      {"secret", "secret", true},
      {"Secret", "secret", false},
      {"secre", "secret", false},
      {"secret ", "secret", false},
      {"", "", false},
      {"anything", "", false},
      {"", "secret", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AdminPasswordMatches(c.given, c.configured), c.matches)
        << '"' << c.given << "\" against \"" << c.configured << '"';
  }
}

class AdminLoginGuardTest : public testing::Test {
 protected:
  bool Locked(uint64_t now) const { return guard_.IsLockedOut(keys_, now); }

  AdminLoginGuard guard_;
  const std::vector<std::string> keys_{"address 10.0.0.1", "uid 42"};
};

TEST_F(AdminLoginGuardTest, TheLockoutStartsAtTheThirdFailureAndDoublesToItsCap) {
  uint64_t now = 1000;
  guard_.Fail(keys_, now);
  guard_.Fail(keys_, now);
  EXPECT_FALSE(Locked(now));
  // Failure n (from the third on) locks for 10 s × 2^(n-3), at most 10 min.
  const uint64_t expected[] = {10000, 20000, 40000, 80000, 160000, 320000, 600000, 600000, 600000};
  for (const uint64_t lockout : expected) {
    guard_.Fail(keys_, now);
    EXPECT_TRUE(Locked(now + lockout - 1)) << lockout;
    EXPECT_FALSE(Locked(now + lockout)) << lockout;
    now += lockout;
  }
}

TEST_F(AdminLoginGuardTest, EitherKeyLocksOutAndEachIsCountedOnItsOwn) {
  guard_.Fail(std::vector<std::string>{"uid 42"}, 0);
  guard_.Fail(std::vector<std::string>{"uid 42"}, 0);
  guard_.Fail(keys_, 0);
  // The uid has three failures, the address one: the pair is locked out.
  EXPECT_TRUE(Locked(1));
  EXPECT_FALSE(guard_.IsLockedOut(std::vector<std::string>{"address 10.0.0.1"}, 1));
  EXPECT_EQ(guard_.Failures("uid 42", 1), 3);
  EXPECT_EQ(guard_.Failures("address 10.0.0.1", 1), 1);
}

TEST_F(AdminLoginGuardTest, FailuresAreForgottenAnHourAfterTheLastAndClearedBySuccess) {
  guard_.Fail(keys_, 0);
  guard_.Fail(keys_, 0);
  guard_.Fail(keys_, AdminLoginGuard::kMemoryMs - 1);
  EXPECT_EQ(guard_.Failures("uid 42", AdminLoginGuard::kMemoryMs), 3);
  const uint64_t later = 2 * AdminLoginGuard::kMemoryMs;
  EXPECT_EQ(guard_.Failures("uid 42", later), 0);
  guard_.Fail(keys_, later);
  EXPECT_EQ(guard_.Failures("uid 42", later), 1);
  guard_.Succeed(keys_);
  EXPECT_EQ(guard_.Failures("uid 42", later), 0);
  EXPECT_EQ(guard_.Failures("address 10.0.0.1", later), 0);
}

TEST_F(AdminLoginGuardTest, ItKeepsABoundedNumberOfKeysDroppingTheOldestFirst) {
  for (size_t i = 0; i <= AdminLoginGuard::kMaxKeys; ++i) {
    guard_.Fail(std::vector<std::string>{"address " + std::to_string(i)}, i);
  }
  EXPECT_EQ(guard_.Failures("address 0", AdminLoginGuard::kMaxKeys), 0);
  EXPECT_EQ(guard_.Failures("address 1", AdminLoginGuard::kMaxKeys), 1);
  EXPECT_EQ(guard_.Failures("address " + std::to_string(AdminLoginGuard::kMaxKeys),
                            AdminLoginGuard::kMaxKeys),
            1);
}

}  // namespace
