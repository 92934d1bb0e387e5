/*
 * Pins the numeric behaviour of key curves, from evaluation at one time through 32-entry tables to
 * baked rows of bytes. A key holds its time first and its values after it, and a default key
 * stands in when a curve has no keys. The evaluators are checked first, and the table test then
 * uses them as its reference. Not-a-number values, equal times and empty lists run through all
 * stages, because the results end up in tables and bytes that must stay within range.
 */
#include "src/base_world/particles/particle_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zrn {
namespace {

std::vector<CurveKey2> Keys(std::initializer_list<CurveKey2> keys) {
  return keys;
}

// One curve, the time to evaluate it at and the expected second number of the result.
struct EvalCase {
  const char* what;
  std::vector<CurveKey2> keys;
  float x;
  float value;
};

TEST(CurveEvaluation, FollowsTheKeysAsTheSimulationExpects) {
  // The blend factor is x itself: 0 + (1 - 0) * 0.25 = 0.25. Scaling by the second key's time of
  // 0.5 would give 0.5 instead.
  const EvalCase cases[] = {
      {"two keys blend linearly in x, their times ignored", Keys({{0, 0}, {0.5f, 1}}), 0.25f, 0.25f},
      {"two keys past the second time keep blending", Keys({{0, 0}, {0.5f, 1}}), 0.75f, 0.75f},
      {"the last key holds after its time", Keys({{0, 0}, {0.5f, 1}, {0.8f, 1}}), 0.9f, 1},
      {"before the first key's time there is no segment", Keys({{0.2f, 5}, {0.5f, 1}, {0.8f, 1}}),
       0.1f, 0},
      {"x not above 0 gives the first key", Keys({{0.2f, 5}, {0.5f, 1}, {0.8f, 1}}), 0, 5},
      {"x from 1 on gives the last key", Keys({{0, 0}, {0.5f, 1}, {0.8f, 3}}), 1, 3},
      {"one key is constant", Keys({{0.3f, 0.7f}}), 0.9f, 0.7f},
      {"a key time is met exactly", Keys({{0, 0}, {0.5f, 1}, {1, 0}}), 0.5f, 1},
      {"no key gives zero", Keys({}), 0.5f, 0},
  };
  for (const EvalCase& c : cases) {
    EXPECT_FLOAT_EQ(EvalCurve2(c.keys, c.x)[1], c.value) << c.what;
    PointList list;
    // Points are stored by index without a check, so a case must not have more keys than a point
    // list can hold.
    for (const CurveKey2& key : c.keys) list.points[list.count++] = key;
    EXPECT_FLOAT_EQ(EvalPointList(list, c.x), c.value) << c.what << " (point list)";
  }
}

TEST(CurveEvaluation, InnerSegmentsAreCatmullRomWithMirroredEnds) {
  const std::vector<CurveKey2> keys = Keys({{0, 0}, {0.25f, 1}, {0.5f, 0}, {1, 1}});
  // Segment 1 (0.25 .. 0.5) at its middle, P0 .. P3 = 0, 1, 0, 1.
  EXPECT_FLOAT_EQ(EvalCurve2(keys, 0.375f)[1], CatmullRom(0.5f, 0, 1, 0, 1));
  // Segment 0: P0 mirrored as 2 P1 - P2 = -1.
  EXPECT_FLOAT_EQ(EvalCurve2(keys, 0.125f)[1], CatmullRom(0.5f, -1, 0, 1, 0));
  // Last segment: P3 mirrored as 2 P2 - P1 = 2.
  EXPECT_FLOAT_EQ(EvalCurve2(keys, 0.75f)[1], CatmullRom(0.5f, 1, 0, 1, 2));
  // At t = 0 and t = 1 the spline passes through P1 and P2 whatever the outer points are, so
  // neighbouring segments meet at their keys.
  EXPECT_FLOAT_EQ(CatmullRom(0, 3, 5, 7, 2), 5);
  EXPECT_FLOAT_EQ(CatmullRom(1, 3, 5, 7, 2), 7);

  // Colours: every component of the same spline.
  const std::vector<CurveKey4> colours = {{0, 0, 1, 0}, {0.5f, 1, 0, 0.5f}, {1, 0, 1, 1}};
  const CurveKey4 at = EvalCurve4(colours, 0.25f);
  // Time 0.25 is the middle of the segment 0 .. 0.5. The missing P0 is mirrored per component: 2 *
  // 0 - 1 = -1 here, 2 * 1 - 0 = 2 for the next and 2 * 0 - 0.5 = -0.5 for the last.
  EXPECT_FLOAT_EQ(at[1], CatmullRom(0.5f, -1, 0, 1, 0));
  EXPECT_FLOAT_EQ(at[2], CatmullRom(0.5f, 2, 1, 0, 1));
  EXPECT_FLOAT_EQ(at[3], CatmullRom(0.5f, -0.5f, 0, 0.5f, 1));

  // Equal times divide by 1 instead of 0.
  const std::vector<CurveKey2> stacked = Keys({{0, 0}, {0.5f, 1}, {0.5f, 3}, {1, 0}});
  // The value between stacked keys is left open; it just has to be a finite number.
  EXPECT_TRUE(std::isfinite(EvalCurve2(stacked, 0.5f)[1]));
}

TEST(CurveSampling, TablesStopBeforeOneAndConstantsNeedNoTable) {
  SampledCurve none = SampleCurve32({}, CurveKey4{0, 1, 0, 0});
  // A null table tells the reader to use the constant instead.
  EXPECT_EQ(none.table, nullptr);
  EXPECT_EQ(none.constant, 1) << "the default key's second number";
  const std::vector<CurveKey2> flat = Keys({{0, 0.25f}, {1, 0.25f}});
  EXPECT_EQ(SampleCurve32(flat, CurveKey4{1, 1, 0, 0}).table, nullptr);
  EXPECT_EQ(SampleCurve32(flat, CurveKey4{1, 1, 0, 0}).constant, 0.25f);

  // Linear from 0 to 1 (two keys): sample i is i / 32, so the last is 31/32.
  const std::vector<CurveKey2> ramp = Keys({{0, 0}, {1, 1}});
  const SampledCurve sampled = SampleCurve32(ramp, CurveKey4{1, 1, 0, 0});
  ASSERT_NE(sampled.table, nullptr);
  EXPECT_FLOAT_EQ((*sampled.table)[0], 0);
  EXPECT_FLOAT_EQ((*sampled.table)[16], 0.5f);
  EXPECT_FLOAT_EQ((*sampled.table)[31], 31.0f / 32);
  // The position is counted in samples, not in time: 15.5 lies halfway between 15/32 and 16/32.
  EXPECT_FLOAT_EQ(ReadCurveTable(*sampled.table, 15.5f), 15.5f / 32);

  // Values outside 0 .. 1, and values that are not numbers, are clamped.
  const std::vector<CurveKey2> wild =
      Keys({{0, -4}, {1, std::numeric_limits<float>::quiet_NaN()}});
  const SampledCurve clamped = SampleCurve32(wild, CurveKey4{1, 1, 0, 0});
  // A table is made although IsConstantCurve2 would count the not-a-number key as equal to the
  // first.
  ASSERT_NE(clamped.table, nullptr);
  for (const float sample : *clamped.table) {
    // Comparisons with a not-a-number value are false, so these two checks rule that out as well.
    EXPECT_GE(sample, 0);
    EXPECT_LE(sample, 1);
  }
}

TEST(CurveSampling, TablesHoldTheCurveAtEachSampleTime) {
  // Ascending curves take a walk along their segments; the table must be
  // the curve itself, also before a late first key, across equal times and
  // after the last key.
  const std::vector<std::vector<CurveKey2>> curves = {
      Keys({{0, 0}, {0.125f, 0.5f}, {0.3f, 1}, {0.55f, 0.25f}, {0.8f, 0.75f}, {0.9f, 0.1f}}),
      Keys({{0.2f, 1}, {0.5f, 0}, {0.6f, 1}}),
      Keys({{0, 0.5f}, {0.5f, 1}, {0.5f, 0}, {0.75f, 1}}),
      Keys({{0, 0}, {0.1f, 1}, {0.2f, 0}}),
      Keys({{0.5f, 1}, {0.25f, 0}, {0.75f, 0.5f}}),  // out of order
  };
  for (size_t c = 0; c < curves.size(); ++c) {
    const SampledCurve sampled = SampleCurve32(curves[c], CurveKey4{1, 1, 0, 0});
    ASSERT_NE(sampled.table, nullptr) << c;
    for (uint32_t i = 0; i < kCurveSamples; ++i) {
      // 0.03125 is 1/32, a power of two, so the sample times are exact and the tables can be
      // compared without a tolerance.
      const float expected = std::clamp(EvalCurve2(curves[c], i * 0.03125f)[1], 0.0f, 1.0f);
      EXPECT_EQ((*sampled.table)[i], expected) << "curve " << c << " sample " << i;
    }
  }
}

TEST(CurveBaking, WritesOneChannelOfEveryTexel) {
  // The filler 9 shows any byte that was written outside the chosen channel.
  std::vector<uint8_t> row(kRowBytes, 9);
  BakeCurveChannel(row.data(), 3, {}, CurveKey4{1, 1, 0, 0});
  BakeCurveChannel(row.data(), 0, Keys({{0, 0.5f}}), CurveKey4{1, 1, 0, 0});
  for (uint32_t i = 0; i < kRowTexels; ++i) {
    EXPECT_EQ(row[i * 4 + 3], 255);
    // 0.5 * 255 = 127.5 is cut off to 127, not rounded.
    EXPECT_EQ(row[i * 4 + 0], 127);
    EXPECT_EQ(row[i * 4 + 1], 9) << "other channels untouched";
  }
  // Texel i is time i / 255: a ramp gives the texel's index.
  BakeCurveChannel(row.data(), 2, Keys({{0, 0}, {1, 1}}), CurveKey4{1, 1, 0, 0});
  EXPECT_EQ(row[2], 0);
  EXPECT_EQ(row[255 * 4 + 2], 255);
  // Scaling 100/255 back up may land just below 100 and be cut off to 99, so one step is allowed.
  EXPECT_NEAR(row[100 * 4 + 2], 100, 1);
  // Out of range and not-a-number values become bytes within 0 .. 255.
  BakeCurveChannel(row.data(), 1, Keys({{0, 7}, {0.5f, -3}, {1, std::nanf("")}}),
                   CurveKey4{1, 1, 0, 0});
  // Texel 0 takes the first key, and its 7 is clamped to 1 before it becomes a byte.
  EXPECT_EQ(row[1], 255);

  std::vector<uint8_t> colours(kRowBytes, 9);
  // The first number of the default key is its time; the colour is 1, 0.5, 0.
  BakeColorCurve(colours.data(), {}, CurveKey4{1, 1, 0.5f, 0});
  EXPECT_EQ(colours[0], 255);
  EXPECT_EQ(colours[1], 127);
  EXPECT_EQ(colours[2], 0);
  EXPECT_EQ(colours[3], 9) << "byte 3 belongs to alpha";
  const std::vector<CurveKey4> fade = {{0, 1, 0, 0}, {1, 0, 0, 1}};
  BakeColorCurve(colours.data(), fade, CurveKey4{1, 1, 1, 1});
  EXPECT_EQ(colours[0], 255);
  // The last texel is time 1 exactly and so shows the last key, not a value just before it.
  EXPECT_EQ(colours[255 * 4 + 2], 255);
  EXPECT_EQ(colours[255 * 4 + 0], 0);
}

TEST(CurveConstancy, OnlyLessOrGreaterValuesDiffer) {
  EXPECT_TRUE(IsConstantCurve2({}));
  EXPECT_TRUE(IsConstantCurve2(Keys({{0, 0.5f}, {0.3f, 0.5f}, {1, 0.5f}})));
  EXPECT_FALSE(IsConstantCurve2(Keys({{0, 0.5f}, {1, 0.6f}})));
  // A not-a-number value is neither less nor greater than 0.5, so it does not count as a change.
  EXPECT_TRUE(IsConstantCurve2(Keys({{0, 0.5f}, {1, std::nanf("")}})));
  const std::vector<CurveKey4> grey = {{0, 1, 1, 1}, {1, 1, 1, 1}};
  const std::vector<CurveKey4> blueing = {{0, 1, 1, 1}, {1, 1, 1, 0}};
  EXPECT_TRUE(IsConstantCurve4(grey));
  // The two keys differ in the last component alone, which is enough.
  EXPECT_FALSE(IsConstantCurve4(blueing));
  EXPECT_EQ(MakeKey(0.25f, 3), (CurveKey2{0.25f, 3}));
}

TEST(SortedFloatSearch, FindsOrGivesTheInsertionIndex) {
  const float values[] = {0.1f, 0.5f, 0.9f};
  struct Case {
    float key;
    bool found;
    uint32_t index;
  };
  // On a miss the index is the number of entries below the key: 0.1 and 0.5 are below 0.6, which
  // gives 2.
  const Case cases[] = {{0.6f, false, 2}, {1.0f, false, 3}, {0.0f, false, 0}, {0.3f, false, 1},
                        {std::nanf(""), false, 0}};
  for (const Case& c : cases) {
    // Starting at 99 proves that the index is written even when nothing is found.
    uint32_t index = 99;
    EXPECT_EQ(SortedArrayFindIndexFloat(values, 3, c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  uint32_t index = 99;
  EXPECT_TRUE(SortedArrayFindIndexFloat(values, 3, 0.5f, index));
  EXPECT_TRUE(SortedArrayFindIndexFloat(values, 3, 0.1f, index));
  EXPECT_TRUE(SortedArrayFindIndexFloat(values, 3, 0.9f, index));
  EXPECT_FALSE(SortedArrayFindIndexFloat(values, 0, 0.5f, index));
  EXPECT_EQ(index, 0u);
}

}  // namespace
}  // namespace zrn
