/*
 * Holds the integer hashes to fixed answers, so a change in wrapping, shifts or bit order shows up
 * at once. RandomFromSeed is also swept over positive and negative seeds for its range, and both
 * forms of the bit interleaving are run on the same inputs.
 */
#include "core/random/integer_hash.h"

#include <gtest/gtest.h>

namespace {

// Expected values come from a separate transcription of the hashes with
// explicit 32-bit wrapping and arithmetic shifts.

TEST(RandomFromSeed, KnownValuesAndRange) {
  const struct {
    int32_t seed;
    int low15;
  } cases[] = {{0, 18794},     {1, 11421},          {-1, 18794},
               {12345, 27667}, {-987654321, 27254}, {0x7FFFFFFF, 4518}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    // The low 15 bits are divided by 32767, so seed 0 gives 18794 / 32767, about 0.5736. A full
    // 32767 gives exactly 1, which is why the range below includes 1.
    EXPECT_NEAR(RandomFromSeed(c.seed), c.low15 / 32767.0, 1e-6);
    // A second call must agree, as the result depends on the seed alone and not on kept state.
    EXPECT_EQ(RandomFromSeed(c.seed), RandomFromSeed(c.seed));
  }
  for (int32_t seed = -50000; seed < 50000; seed += 7) {
    const float value = RandomFromSeed(seed);
    ASSERT_GE(value, 0.0f) << seed;
    ASSERT_LE(value, 1.0f) << seed;
  }
}

TEST(HashMix3, KnownValues) {
  const struct {
    int32_t a, b, c, mixed;
  } cases[] = {
      {0, 0, 0, 0},
      {1, 2, 3, -201291378},
      {-5, 100, -7, -1985258559},  // negative words need the arithmetic shifts
      {123456, -654321, 0x7FFFFFFF, 1155748606},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
    EXPECT_EQ(HashMix3(c.a, c.b, c.c), c.mixed);
  }
}

// Bit i of a lands at 11 - 2i and bit i of b at 10 - 2i, so the lowest input bits become the
// highest key bits. For a = 0b101 and b = 0b010 that sets bits 11, 7 and 8: 0x800 + 0x80 + 0x100 =
// 0x980.
TEST(InterleaveBits, PlacesEachBitMostSignificantFirst) {
  const struct {
    int32_t a, b, key;
  } cases[] = {
      {1, 0, 0x800},    {0, 1, 0x400},         {0x20, 0, 0x2},  {0, 0x20, 0x1}, {0x3F, 0, 0xAAA},
      {0, 0x3F, 0x555}, {0x3F, 0x3F, 0xFFF},   {0x40, 0x80, 0},  // only six bits count
      {-1, -1, 0xFFF},  {0b101, 0b010, 0x980},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(InterleaveBits(c.a, c.b), c.key);
    // No key is negative, so -1 surviving the call would show that nothing was written.
    int32_t out = -1;
    InterleaveBitsOut(c.a, c.b, &out);
    EXPECT_EQ(out, c.key);
  }
}

}  // namespace
