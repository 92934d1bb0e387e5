#include "sound/definitions/sound_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/sound/definitions/sound_config_fixture.h"

namespace sound_curve_test {

using Sound::SoundCurve;

class SoundCurveTest : public sound_test::SoundConfigTest {
 protected:
  // The curve the key "curve" of class Holder gives.
  Ref<SoundCurve> HolderCurve(const std::string& config) {
    UseConfig(config);
    const ParamEntryPtr holder = GlobalConfig().FindEntry("Holder");
    return holder ? Sound::GetSoundCurve(*holder, "curve") : Ref<SoundCurve>();
  }
};

TEST_F(SoundCurveTest, TheBuiltInCurvesAnswerAlongTheirSegments) {
  struct Case {
    int32_t kind;
    float x;
    float range;
    float expected;
  };
  const Case cases[] = {
      {0, 5.0f, 100.0f, 0.39f},          // between 0.035 and 0.085
      {0, 0.0f, 100.0f, 1.0f},           // the first point
      {0, 100.0f, 100.0f, 0.0f},         // at the range: the last y
      {0, 250.0f, 100.0f, 0.0f},         // beyond it
      {0, 1.0f, 100.0f, 0.7f},           // exactly on a point
      {0, 95.0f, 100.0f, 0.01f / 6.0f},  // in the last segment
      {1, 0.25f, 100.0f, 0.7f},          // the weapon curve's second point
      {2, 0.0f, 10.0f, 0.55f},           // the LFE curve starts below 1
      {3, 5.0f, 10.0f, 0.5f},            // the character curve is linear
      {4, 2.5f, 10.0f, 0.75f},           // and so is the linear one
      {9, 5.0f, 100.0f, 0.39f},          // another kind is the default curve
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Sound::DefaultSoundCurve(c.kind)->GetValue(c.x, c.range), c.expected, 1e-5f)
        << "kind " << c.kind << " at " << c.x << " of " << c.range;
  }
  EXPECT_STREQ(Sound::DefaultSoundCurve(4)->GetName().CStr(), "DefaultLinearCurve");
  EXPECT_STREQ(Sound::DefaultSoundCurve(3)->GetName().CStr(), "DefaultCharacterCurve");
  EXPECT_NEAR(Sound::DefaultSoundCurve(4)->GetValueInRange(15.0f, 10.0f, 20.0f), 0.5f, 1e-6f);
}

TEST_F(SoundCurveTest, InlinePointsAreNormalizedBetweenTheirSmallestAndLargestX) {
  const Ref<SoundCurve> curve =
      HolderCurve("class Holder { curve[] = {{100, 1}, {300, 0.5}, {500, 0}}; };");
  ASSERT_TRUE(curve);
  ASSERT_EQ(curve->GetPointCount(), 3);
  EXPECT_EQ(curve->X(0), 0.0f);
  EXPECT_EQ(curve->X(1), 0.5f);
  EXPECT_EQ(curve->X(2), 1.0f);
  EXPECT_NEAR(curve->GetValue(25.0f, 100.0f), 0.75f, 1e-6f);
  EXPECT_TRUE(curve->GetName().IsNull() || curve->GetName().IsEmpty());
}

TEST_F(SoundCurveTest, ANamedCurveIsReadFromTheCurveClassesAndKeptInTheBankByName) {
  const Ref<SoundCurve> curve = HolderCurve(
      "class CfgSoundCurves { class Falling { points[] = {{0, 1}, {2, 0}}; }; };"
      "class Holder { curve = \"Falling\"; };");
  ASSERT_TRUE(curve);
  EXPECT_STREQ(curve->GetName().CStr(), "Falling");
  EXPECT_NEAR(curve->GetValue(1.0f, 4.0f), 0.75f, 1e-6f);
  InternedString name;
  InternString(name, "Falling");
  EXPECT_EQ(Sound::TheSoundCurveBank().Find(name), curve.Get());
}

TEST_F(SoundCurveTest, CurvesWithoutTwoDistinctPointsDoNotLoad) {
  const char* const configs[] = {
      "class Holder { curve[] = {{0, 1}}; };",                    // one point
      "class Holder { curve[] = {{5, 1}, {5, 0}, {5, 0.5}}; };",  // no width to normalize
      "class Holder { curve[] = {{0}, 1, {2, 3, 4}}; };",         // one usable point
      "class Holder { curve = 4; };",                             // no array
      "class Holder { curve = \"Missing\"; };",                   // no curve classes
      "class CfgSoundCurves {}; class Holder { curve = \"Missing\"; };",
      "class CfgSoundCurves { class Flat { points = 1; }; }; class Holder { curve = \"Flat\"; };",
  };
  for (const char* config : configs) {
    EXPECT_FALSE(HolderCurve(config)) << config;
    EXPECT_EQ(Sound::TheSoundCurveBank().Count(), 0) << config;
  }
  EXPECT_FALSE(HolderCurve("class Holder {};"));
}

TEST_F(SoundCurveTest, ALoneCurvePointEvaluatesToZeroEverywhere) {
  SoundCurve curve("one", {0.0f, 1.0f});
  EXPECT_EQ(curve.GetPointCount(), 1);
  EXPECT_EQ(curve.GetValue(0.0f, 10.0f), 0.0f);
  EXPECT_EQ(curve.GetValue(20.0f, 10.0f), 0.0f);
}

TEST_F(SoundCurveTest, ASegmentOfNoWidthGivesItsRightEnd) {
  // A jump at the start: the search lands on the segment from (0, 1) to
  // (0, 0.5), which has no width to divide by.
  const Ref<SoundCurve> jump =
      HolderCurve("class Holder { curve[] = {{0, 1}, {0, 0.5}, {10, 0}}; };");
  ASSERT_TRUE(jump);
  EXPECT_EQ(jump->GetValue(0.0f, 1.0f), 0.5f);
  EXPECT_NEAR(jump->GetValue(0.5f, 1.0f), 0.25f, 1e-6f);
}

TEST_F(SoundCurveTest, AValueOutsideTheNormalizedPointsStaysOnTheLastSegment) {
  // Unnormalized points and a negative range must not read past the end.
  SoundCurve raw("raw", {0.0f, 1.0f, 0.25f, 0.5f, 0.5f, 0.25f});
  EXPECT_NEAR(raw.GetValue(0.9f, 1.0f), 0.25f, 1e-6f);
  EXPECT_NEAR(raw.GetValue(-5.0f, -1.0f), 0.25f, 1e-6f);
  EXPECT_TRUE(std::isfinite(raw.GetValue(1.0f, 0.0f)));
}

TEST_F(SoundCurveTest, PointsBeyondTheCapAreDroppedWithALine) {
  std::string points;
  for (int i = 0; i < kMaxSoundCurvePoints + 10; ++i) {
    points += (i ? "," : "") + std::string("{") + std::to_string(i) + ", 1}";
  }
  const Ref<SoundCurve> curve = HolderCurve("class Holder { curve[] = {" + points + "}; };");
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->GetPointCount(), kMaxSoundCurvePoints);
  EXPECT_EQ(SoundErrorLines(), 1);
}

}  // namespace sound_curve_test
