/*
 * Compares the single-precision gradient noise with a double-precision reference, then checks
 * properties that need no reference: zeros at integers, bounds and continuity. ReferenceNoise
 * reads the same kNoisePermutation as the code under test, so a wrong entry would move both sides
 * alike; the table therefore has its own test, and the reference is first held to a published
 * sample.
 */
#include "core/noise/gradient_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

TEST(NoisePermutation, IsTheReferencePermutationWrittenTwice) {
  const NoisePermutation& table = kNoisePermutation;
  EXPECT_EQ(table[0], 151);
  EXPECT_EQ(table[1], 160);
  EXPECT_EQ(table[2], 137);
  EXPECT_EQ(table[3], 91);
  EXPECT_EQ(table[4], 90);
  EXPECT_EQ(table[5], 15);
  EXPECT_EQ(table[255], 180);
  std::array<int32_t, 256> firstHalf;
  std::copy(table.begin(), table.begin() + 256, firstHalf.begin());
  // The second copy lets lookups add a cell index to a table entry without wrapping: both are at
  // most 255, so the sum plus one reaches index 511 at most.
  EXPECT_TRUE(std::equal(firstHalf.begin(), firstHalf.end(), table.begin() + 256));
  // Sorted, a permutation of 0 to 255 has value i at index i, so a duplicate or a gap shows up
  // here.
  std::sort(firstHalf.begin(), firstHalf.end());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(firstHalf[i], i);
}

// A double-precision transcription of the published improved-noise algorithm
// (floor cells, the reference lerp order), independent of the float code.
double Fade(double t) {
  // Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join smoothly; Fade(0.5)
  // = 0.125 * (0.5 * -12 + 10) = 0.5.
  return t * t * t * (t * (t * 6 - 15) + 10);
}
double Lerp(double t, double a, double b) {
  return a + t * (b - a);
}
// The low four bits pick two axes and their signs. Twelve directions fill sixteen cases, so 12 to
// 15 repeat 0, 9, 1 and 11: hash 12 gives y + x, the same as hash 0.
double Grad(int hash, double x, double y, double z) {
  const int h = hash & 15;
  const double u = h < 8 ? x : y;
  const double v = h < 4 ? y : h == 12 || h == 14 ? x : z;
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
double ReferenceNoise(double x, double y, double z) {
  const auto& p = kNoisePermutation;
  // The cell is taken before the coordinates are reduced to fractions below. The mask also wraps
  // negatives: x = -0.5 has floor -1, which becomes cell 255 with fraction 0.5.
  const int X = static_cast<int>(std::floor(x)) & 255;
  const int Y = static_cast<int>(std::floor(y)) & 255;
  const int Z = static_cast<int>(std::floor(z)) & 255;
  x -= std::floor(x);
  y -= std::floor(y);
  z -= std::floor(z);
  const double u = Fade(x), v = Fade(y), w = Fade(z);
  const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
  const int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
  return Lerp(
      w,
      Lerp(v, Lerp(u, Grad(p[AA], x, y, z), Grad(p[BA], x - 1, y, z)),
           Lerp(u, Grad(p[AB], x, y - 1, z), Grad(p[BB], x - 1, y - 1, z))),
      Lerp(v, Lerp(u, Grad(p[AA + 1], x, y, z - 1), Grad(p[BA + 1], x - 1, y, z - 1)),
           Lerp(u, Grad(p[AB + 1], x, y - 1, z - 1), Grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

TEST(Noise3, MatchesTheReferenceAlgorithm) {
  EXPECT_NEAR(ReferenceNoise(3.14, 42, 7), 0.136919958784, 1e-12);  // the published sample
  EXPECT_NEAR(Noise3(kNoisePermutation, 3.14f, 42.0f, 7.0f), 0.136919958784, 1e-5);

  std::mt19937 engine(7);
  std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
  // The coordinates are drawn as floats and widen to double exactly, so both sides get the same
  // point and the tolerance covers only the arithmetic.
  for (int i = 0; i < 20000; ++i) {
    const float x = coordinate(engine), y = coordinate(engine), z = coordinate(engine);
    ASSERT_NEAR(Noise3(kNoisePermutation, x, y, z), ReferenceNoise(x, y, z), 1e-5)
        << x << " " << y << " " << z;
  }
}

TEST(Noise3, MixedIntegerAndHalfCoordinatesMatchTheReference) {
  // Odd integers fall in the cell below with fraction 1: the same value.
  for (const float x : {-3.0f, -2.5f, -1.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 255.0f, 256.5f}) {
    for (const float y : {-1.0f, 0.25f, 7.0f}) {
      ASSERT_NEAR(Noise3(kNoisePermutation, x, y, 0.75f), ReferenceNoise(x, y, 0.75), 1e-5)
          << x << " " << y;
    }
  }
}

// At a lattice point the offset to that corner is zero and the other corners have no weight, so
// the result is exactly zero and needs no tolerance.
TEST(GradientNoise, IsZeroAtIntegerCoordinates) {
  for (int i = -5; i <= 300; i += 3) {
    const float v = static_cast<float>(i);
    EXPECT_EQ(Noise1(kNoisePermutation, v), 0.0f) << i;
    EXPECT_EQ(Noise3(kNoisePermutation, v, static_cast<float>(i % 7), static_cast<float>(-i)), 0.0f)
        << i;
  }
}

TEST(Noise1, StaysInItsRangeAndVaries) {
  float lowest = 1.0f, highest = -1.0f;
  for (int i = -20000; i < 20000; ++i) {
    const float x = static_cast<float>(i) * 0.013f;
    // The arguments 1 and 2 act as centre and half-width, giving -1 to 3. The unit form covers the
    // same span, so unit 0.5 corresponds to 1.
    const float ranged = Noise1Range(kNoisePermutation, 1.0f, 2.0f, x);
    ASSERT_GE(ranged, -1.0f) << x;
    ASSERT_LE(ranged, 3.0f) << x;
    const float unit = Noise1Unit(kNoisePermutation, x);
    ASSERT_GE(unit, 0.0f);
    ASSERT_LE(unit, 1.0f);
    EXPECT_NEAR(ranged, unit * 4.0f - 1.0f, 1e-5f);
    lowest = std::min(lowest, Noise1(kNoisePermutation, x));
    highest = std::max(highest, Noise1(kNoisePermutation, x));
  }
  // These two bounds fail for noise that is constant or nearly flat, which the range checks alone
  // would accept.
  EXPECT_LT(lowest, -0.5f);
  EXPECT_GT(highest, 0.5f);
  EXPECT_GE(lowest, -0.76f);
  EXPECT_LE(highest, 0.76f);
}

TEST(Noise1, IsContinuousAcrossCellBorders) {
  for (const float border : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 255.0f, 256.0f}) {
    const float below = Noise1(kNoisePermutation, border - 1e-3f);
    const float above = Noise1(kNoisePermutation, border + 1e-3f);
    // The noise is zero on the border itself, so a thousandth away it must still be close to zero;
    // a wrong neighbouring cell or gradient offset would show as a jump.
    EXPECT_NEAR(below, 0.0f, 0.02f) << border;
    EXPECT_NEAR(above, 0.0f, 0.02f) << border;
  }
}

}  // namespace
