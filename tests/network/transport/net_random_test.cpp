/*
 * Checks that seeded generators repeat their draws and bytes for equal seeds, while the secure
 * source gives differing output.
 */
#include "network/transport/net_random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "core/random/secure_random.h"

namespace {

TEST(NetRandomTest, TheSeededFormRepeatsForASeed) {
  SeededNetRandom a(42), b(42), c(43);
  bool differs = false;
  for (int n = 0; n < 100; ++n) {
    const uint32_t value = a.NextU32();
    EXPECT_EQ(value, b.NextU32());
    differs |= value != c.NextU32();
  }
  EXPECT_TRUE(differs);
  // Seven bytes is not a whole number of 32-bit draws, so Fill must also handle a remainder.
  std::array<uint8_t, 7> bytes{};
  SeededNetRandom d(1), e(1);
  d.Fill(bytes.data(), bytes.size());
  std::array<uint8_t, 7> again{};
  e.Fill(again.data(), again.size());
  EXPECT_EQ(bytes, again);
}

TEST(NetRandomTest, TheSecureFormDoesNotRepeat) {
  std::array<uint8_t, 32> first{}, second{};
  ASSERT_TRUE(SecureRandom::Fill(first.data(), first.size()));
  ASSERT_TRUE(SecureRandom::Fill(second.data(), second.size()));
  EXPECT_NE(first, second);
  SecureNetRandom secure;
  std::set<uint32_t> draws;
  for (int n = 0; n < 16; ++n) draws.insert(secure.NextU32());
  // Allows one repeat among sixteen draws: 15 distinct values pass, 14 fail.
  EXPECT_GT(draws.size(), 14u);
}

}  // namespace
