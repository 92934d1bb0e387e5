// Recoil curves: reading the two item forms, the segments and the fade
// after the last key.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "entities/recoil_function.h"
#include "tests/entities/entity_fixtures.h"

namespace entities_test {
namespace {

// Each array in the configuration is one curve. A key is written either as three plain numbers in
// a row or as a nested array of three or four, and its first number is the time since the key
// before it, not an absolute time.
class RecoilFunctionTest : public testing::Test {
 protected:
  RecoilFunctionTest() {
    ParseConfig(config_,
                "class CfgRecoils {\n"
                "  plain[] = {0, 0, 0, 0.05, 0.01, 0.03};\n"
                "  single[] = {{0.02, 0.01, 0.02, 0.005}};\n"
                "  seven[] = {0.01, 1, 2, 0.02, 3, 4, 9};\n"
                "  mixed[] = {0.01, 1, 2, {0.02, 3, 4}, {0.5, 7}, {0.03, 5, 6, 1}, 0.1};\n"
                "  twin[] = {0.1, 1, 1, 0, 3, 3};\n"
                "};\n");
  }
  // A name the configuration lacks gives a curve with no keys, which the tests use as the empty
  // case.
  RecoilFunction Curve(const char* name) const { return RecoilFunction(config_, name); }
  ParamFile config_;
};

TEST_F(RecoilFunctionTest, ReadsPlainTriplesArraysAndMixedForms) {
  const RecoilFunction plain = Curve("plain");
  ASSERT_EQ(plain.GetKeys().size(), 2u);
  EXPECT_FLOAT_EQ(plain.GetKeys()[0]._time, 0.0f);
  // From {0.05, 0.01, 0.03}: the third number becomes _valueA, the second becomes _valueC, and
  // _valueB is derived as -0.33 * 0.03 = -0.0099.
  const RecoilKey& second = plain.GetKeys()[1];
  EXPECT_FLOAT_EQ(second._time, 0.05f);
  EXPECT_FLOAT_EQ(second._valueA, 0.03f);
  EXPECT_FLOAT_EQ(second._valueB, -0.0099f);
  EXPECT_FLOAT_EQ(second._valueC, 0.01f);

  const RecoilFunction single = Curve("single");
  ASSERT_EQ(single.GetKeys().size(), 1u);
  EXPECT_FLOAT_EQ(single.GetKeys()[0]._time, 0.02f);
  // A fourth number replaces the derived value: _valueB is its negative, -0.005, and not -0.33 *
  // 0.02.
  EXPECT_FLOAT_EQ(single.GetKeys()[0]._valueB, -0.005f);

  // The seventh plain number is an incomplete triple.
  EXPECT_EQ(Curve("seven").GetKeys().size(), 2u);

  // Times add up over both forms; a two-number array and the trailing
  // number are ignored.
  const RecoilFunction mixed = Curve("mixed");
  ASSERT_EQ(mixed.GetKeys().size(), 3u);
  // 0.01 + 0.02 = 0.03, and the next key lies at 0.03 + 0.03 = 0.06. The skipped array {0.5, 7}
  // must not add its 0.5 to the sum.
  EXPECT_FLOAT_EQ(mixed.GetKeys()[1]._time, 0.03f);
  EXPECT_FLOAT_EQ(mixed.GetKeys()[1]._valueB, -0.33f * 4);
  EXPECT_FLOAT_EQ(mixed.GetKeys()[2]._time, 0.06f);
  EXPECT_FLOAT_EQ(mixed.GetKeys()[2]._valueA, 6.0f);
  EXPECT_FLOAT_EQ(mixed.GetKeys()[2]._valueB, -1.0f);
  EXPECT_FLOAT_EQ(mixed.GetKeys()[2]._valueC, 5.0f);

  EXPECT_TRUE(Curve("absent").GetKeys().empty());
}

TEST_F(RecoilFunctionTest, SegmentsAndFinishing) {
  const RecoilFunction plain = Curve("plain");
  struct Case {
    float t;
    int segment;
    bool done;
    bool finished;
  };
  // The keys lie at 0 and 0.05. Before the first key the segment is -1, which counts as done
  // although the curve is not finished. A key's own time already belongs to the segment it starts,
  // so 0.05 gives segment 1, the last key, where the curve is finished.
  const Case cases[] = {{-0.01f, -1, true, false}, {0.0f, 0, false, false}, {0.049f, 0, false, false},
                        {0.05f, 1, true, true},    {1.0f, 1, true, true}};
  for (const Case& c : cases) {
    const int segment = plain.FindSegment(c.t);
    EXPECT_EQ(segment, c.segment) << c.t;
    EXPECT_EQ(plain.IsSegmentDone(segment, c.t), c.done) << c.t;
    EXPECT_EQ(plain.IsFinished(c.t), c.finished) << c.t;
  }
  // One key is finished from the start.
  for (const float t : {-1.0f, 0.0f, 0.02f, 5.0f}) EXPECT_TRUE(Curve("single").IsFinished(t)) << t;
  EXPECT_EQ(Curve("absent").FindSegment(0), -1);
}

TEST_F(RecoilFunctionTest, EvaluateFadesOutAfterTheLastKey) {
  const RecoilFunction plain = Curve("plain");
  // The total of a key is the sum of its three values, here 0.0301.
  const float lastTotal = 0.03f - 0.0099f + 0.01f;
  struct Case {
    float t;
    bool result;
    RecoilSegment expected;
  };
  // Before the curve there is no result, and the segment is a flat zero of length 1000. Between
  // the keys the total runs from 0 to 0.0301. For 0.2 after the last key it fades back to 0, so
  // 0.1 past that key is still inside the fade. At 0.21 past it the flat segment is given again,
  // now with a true result and the last key's start.
  const Case cases[] = {
      {-0.1f, false, {0, 1000, 0, 0}},
      {0.01f, true, {0, 0.05f, 0, lastTotal}},
      {0.05f + 0.1f, true, {0.05f, 0.2f, lastTotal, 0}},
      {0.05f + 0.21f, true, {0.05f, 1000, 0, 0}},
  };
  for (const Case& c : cases) {
    RecoilSegment out;
    EXPECT_EQ(plain.Evaluate(c.t, out), c.result) << c.t;
    EXPECT_FLOAT_EQ(out.start, c.expected.start) << c.t;
    EXPECT_FLOAT_EQ(out.duration, c.expected.duration) << c.t;
    EXPECT_NEAR(out.startTotal, c.expected.startTotal, 1e-6) << c.t;
    EXPECT_NEAR(out.endTotal, c.expected.endTotal, 1e-6) << c.t;
  }
}

TEST_F(RecoilFunctionTest, InterpolatesInsideASegment) {
  const RecoilFunction plain = Curve("plain");
  // The outputs start away from zero, so a call that leaves them untouched cannot pass.
  float a = 1, b = 1, c = 1;
  // Halfway through the segment, 0.025 / 0.05 = 0.5, each value is half of the second key's, as
  // the first key is all zeros.
  plain.Interpolate(0, 0.025f, a, b, c);
  EXPECT_FLOAT_EQ(a, 0.015f);
  EXPECT_FLOAT_EQ(b, -0.00495f);
  EXPECT_FLOAT_EQ(c, 0.005f);
  // Past the segment the factor is held at 1; the last key and no key give 0.
  plain.Interpolate(0, 1.0f, a, b, c);
  EXPECT_FLOAT_EQ(a, 0.03f);
  for (const int index : {-1, 1}) {
    plain.Interpolate(index, 0.06f, a, b, c);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 0.0f);
  }
  // Two keys at the same time: 0/0 counts as the first key, not NaN.
  const RecoilFunction twin = Curve("twin");
  // Both keys lie at 0.1 because the second adds a time of 0. The first key's value is 1 and the
  // second's is 3, so a result of 1 shows which one is taken.
  twin.Interpolate(0, 0.1f, a, b, c);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FALSE(std::isnan(b));
}

}  // namespace
}  // namespace entities_test
