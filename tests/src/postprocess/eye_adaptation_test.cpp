// The glow's eye adaptation without a device: the histogram's bins and
// percentile, the 5 % band, the two speeds and the jump, the camera's
// measure made on the first HDR frame, and the bloom and tone-mapping
// choices the draw makes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/light.h"
#include "src/postprocess/glow_effect.h"
#include "src/postprocess/hist_aperture_measure.h"
#include "tests/src/postprocess/post_process_fixture.h"

namespace zrn {
namespace {

// Checks the glow's measuring and planning against numbers worked by hand. The measure tests fill
// the 49 bins of a HistApertureMeasure, by query results or directly, hand it a target, two speeds
// and a percentile through SetFrameSettings, and then step it by 0.1 s with Update or Adapt. The
// GlowMeasure tests go through PrepareGlowMeasure, which ties a measure to a world's camera and a
// material. The bloom, composition and histogram tests need neither world nor material: they call
// planning functions that work from their arguments.
constexpr float kDt = 0.1f;

// Every bin from `first` up holds all the pixels, the ones below none.
void FillStep(HistApertureMeasure& measure, uint32_t first) {
  // The fractions are cumulative: a bin holds the share of pixels below its upper bound, so they
  // must not fall from one bin to the next. A step at 20 puts 0 in bins 0 to 19 and 1 in bins 20
  // to 48, and a percentile search then stops at bin 19.
  for (uint32_t bin = 0; bin < HistApertureMeasure::kBinCount; ++bin)
    measure.SetBinFraction(bin, bin >= first ? 1.0f : 0.0f);
}

TEST(EyeAdaptation, ABlackFrameMeasuresZeroAndOpensAtTheBrightToDarkSpeed) {
  HistApertureMeasure measure;
  // Seven queries a frame each report every pixel below its bin's bound.
  const uint32_t pixels = 128 * 72;
  // Seven frames of seven queries give 49 results, one for each bin. A result is filed by the
  // cursor and NextDrawThreshold moves the cursor, so the two calls have to alternate or one bin
  // would be written again and again.
  for (uint32_t frame = 0; frame < 7; ++frame)
    for (uint32_t j = 0; j < HistApertureMeasure::kQueriesPerFrame; ++j) {
      measure.StoreQueryResult(pixels, pixels);
      measure.NextDrawThreshold();
    }
  for (const auto& bin : measure.Bins()) ASSERT_EQ(bin.fraction, 1.0f);
  // The arguments are the target luminance, the dark-to-bright speed, the bright-to-dark speed and
  // the percentile. The two speeds differ here so that the expected aperture shows which one was
  // used.
  measure.SetFrameSettings(0.3f, 1.0f, 0.5f, 0.95f);
  // The frame number must not be 0: a new measure treats frame 0 as already stepped and would
  // leave the aperture at 1.
  measure.Update(1, kDt);
  EXPECT_EQ(measure.MeasuredLuminance(), 0.0f);
  // With all bins full, none lies below the wanted share, so no bin is chosen and the luminance is
  // 0. Missing data also gives bin -1, but with a luminance of 0.2.
  EXPECT_EQ(measure.MeasuredBin(), -1);
  // r = 2.1 > 1.05: too dark, opened by (1 - e^(-0.5 dt)) x (T - 0).
  EXPECT_FLOAT_EQ(measure.GetAperture(), 1.0f + (1.0f - std::exp(-0.5f * kDt)) * 0.3f);
  // The aperture moved all the same: 1 - e^-0.05 is about 0.0488, times 0.3 gives 0.0146, so it
  // now stands near 1.0146.
  EXPECT_EQ(measure.AppliedLuminance(), 0.0f);
}

// A query answers three frames after its draw, which is 3 x 7 = 21 bins behind the cursor. From
// cursor 0 that wraps round to 49 - 21 = 28.
TEST(EyeAdaptation, AResultLandsInTheBinDrawnThreeFramesEarlier) {
  HistApertureMeasure measure;
  // Cursor 0: the query answering now was drawn for bin 28.
  measure.StoreQueryResult(50, 200);
  EXPECT_FLOAT_EQ(measure.Bins()[28].fraction, 0.25f);
  // The threshold returned belongs to the bin under the cursor before the cursor moves on. It now
  // stands at 1, so the next result goes to bin 29.
  EXPECT_FLOAT_EQ(measure.NextDrawThreshold(), measure.Bins()[0].upper);
  measure.StoreQueryResult(400, 200);
  EXPECT_FLOAT_EQ(measure.Bins()[29].fraction, 1.0f) << "a share never exceeds 1";
  // The count starts at 1 because one threshold was already taken above; 48 more complete the
  // round of 49.
  for (uint32_t i = 1; i < HistApertureMeasure::kBinCount; ++i) measure.NextDrawThreshold();
  EXPECT_EQ(measure.BinCursor(), 0u) << "the cursor runs round the 49 bins";
}

// The upper bound of bin i is scale x ((i + 1) / 49)^3, which makes the dark bins far narrower
// than the bright ones: bin 6 ends at (1/7)^3, about 0.0029, and bin 48 at the scale itself.
TEST(EyeAdaptation, BinsAreCubesOfTheirIndexUnderTheScaleAndRebuiltWhenItChanges) {
  HistApertureMeasure measure;
  EXPECT_FLOAT_EQ(measure.Bins()[48].upper, 1.0f);
  EXPECT_FLOAT_EQ(measure.Bins()[6].upper, std::pow(7.0f / 49.0f, 3.0f));
  // This mark in the top bin shows later whether the bins were really made anew or just had their
  // bounds changed.
  measure.SetBinFraction(48, 1.0f);
  measure.scale = 2.0f;
  measure.Update(1, kDt);
  EXPECT_FLOAT_EQ(measure.Bins()[48].upper, 2.0f);
  EXPECT_EQ(measure.Bins()[48].fraction, 0.0f) << "new bins start without data";
}

TEST(EyeAdaptation, WithoutDataThePercentileIsAFifthAndNoBin) {
  HistApertureMeasure measure;
  // Starts at a value the call must overwrite, so that the -1 below is known to come from
  // Percentile.
  int32_t bin = 7;
  EXPECT_FLOAT_EQ(measure.Percentile(0.9f, bin), 0.2f);
  EXPECT_EQ(bin, -1);
  FillStep(measure, 20);
  // Bin 19 is the first below 0.9 from the top: its range at u = 0.9.
  const auto& b = measure.Bins()[19];
  EXPECT_FLOAT_EQ(measure.Percentile(0.9f, bin), b.lower + (b.upper - b.lower) * 0.9f);
  EXPECT_EQ(bin, 19);
}

// A target given as a multiple of the measured luminance, and whether one update should move the
// aperture.
struct BandCase {
  float targetOverMeasured;
  bool moves;
};

class AdaptationBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(AdaptationBand, NothingChangesWithinFivePercent) {
  HistApertureMeasure measure;
  FillStep(measure, 20);
  int32_t bin = 0;
  // Asked with the same 0.9 that SetFrameSettings gets below, so Update measures this very
  // luminance and the ratio under test is exact.
  const float measured = measure.Percentile(0.9f, bin);
  measure.SetFrameSettings(measured * GetParam().targetOverMeasured, 1.0f, 0.5f, 0.9f);
  measure.Update(1, kDt);
  // A new measure has aperture 1 and applied luminance 0, so a change of either value shows that a
  // step was taken.
  EXPECT_EQ(measure.GetAperture() != 1.0f, GetParam().moves);
  EXPECT_EQ(measure.AppliedLuminance() != 0.0f, GetParam().moves);
}

// The band runs from 1 / 1.05 = 0.952 to 1.05. 1.04 and 1 / 1.04 = 0.962 lie inside it, 1.06 and 1
// / 1.06 = 0.943 outside.
INSTANTIATE_TEST_SUITE_P(Ratios, AdaptationBand,
                         ::testing::Values(BandCase{1.04f, false}, BandCase{1 / 1.04f, false},
                                           BandCase{1.06f, true}, BandCase{1 / 1.06f, true}));

TEST(EyeAdaptation, TooBrightClosesAtTheDarkToBrightSpeedScaledByTheRatio) {
  HistApertureMeasure measure;
  FillStep(measure, 40);
  measure.SetFrameSettings(0.1f, 2.0f, 0.5f, 0.9f);
  measure.Update(1, kDt);
  const float m = measure.MeasuredLuminance();
  ASSERT_GT(m, 0.1f);
  // Closing has the extra factor T / m, which keeps the step below T however bright the frame is.
  // With m near 0.54 it is 0.181 x 0.44 x 0.185, about 0.015, so the aperture ends near 0.985.
  EXPECT_FLOAT_EQ(measure.GetAperture(),
                  1.0f - (1.0f - std::exp(-2.0f * kDt)) * (m - 0.1f) * (0.1f / m));
}

// A measure starts with frame 0 as its last one, so this update must return before it adapts or
// advances the query ring.
TEST(EyeAdaptation, TheSameFrameNumberIsNotStepped) {
  HistApertureMeasure measure;
  measure.SetFrameSettings(0.3f, 1.0f, 0.5f, 0.9f);
  measure.Update(0, kDt);
  EXPECT_EQ(measure.GetAperture(), 1.0f);
  EXPECT_EQ(measure.QueryRing(), 0u);
}

TEST(EyeAdaptation, AJumpAboveTheLimitFallsBackWithoutClampingAndEndsInside) {
  HistApertureMeasure measure;
  const float high = measure.UpperLimit();
  measure.SetAperture(high * 1.5f);
  measure.SetFrameSettings(0.3f, 1.0f, 4.0f, 0.9f);
  // Adapt is called directly, without Update, so neither frame numbers nor histogram data play a
  // part in the jump.
  measure.Adapt(0.3f, 1.0f, 4.0f, kDt);
  EXPECT_FLOAT_EQ(measure.GetAperture(), high * 1.5f * std::exp(-0.25f * kDt * 4.0f));
  EXPECT_TRUE(measure.Jumping()) << "still above the limit";
  // Each step multiplies by e^-0.1, so 1.5 x e^(-0.1 n) first drops below 1 at n = 5, four steps
  // after the one above. The bound of 20 ends the loop if the jump never does.
  for (int i = 0; i < 20 && measure.Jumping(); ++i) measure.Adapt(0.3f, 1.0f, 4.0f, kDt);
  EXPECT_FALSE(measure.Jumping());
  EXPECT_LE(measure.GetAperture(), high);
  // Within the limits a jump holds its value.
  measure.SetAperture(3.0f);
  measure.Adapt(0.3f, 1.0f, 4.0f, kDt);
  EXPECT_EQ(measure.GetAperture(), 3.0f);
}

// A world with no entities to walk; these tests use its sun light and its cameras' measures.
class GlowWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }
};

class GlowMeasure : public test::PostProcessFixture {};

TEST_F(GlowMeasure, ANewMeasureStartsAtTheWorldsExposureOrOneWhenThatIsNegative) {
  Material& material = Make("GlowEffect", [this](Material& m) {
    m.SetParamFloat(Row("GlowEffect", "TargetBrightness"), 0.4f);
    m.SetParamFloat(Row("GlowEffect", "VisiblePercent"), 80.0f);
  });
  for (const float exposure : {0.75f, -1.0f}) {
    SCOPED_TRACE(exposure);
    // The world keeps the measure it was given for a camera, so the second exposure needs a world
    // of its own.
    GlowWorld world;
    ASSERT_NE(world.SunLight(), nullptr);
    // Has to be set before the first PrepareGlowMeasure call, since the exposure is the starting
    // value of a new measure.
    world.SunLight()->exposure = exposure;
    HistApertureMeasure* const measure = PrepareGlowMeasure(world, 0, material);
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(world.GetCameraApertureMeasure(0), measure);
    EXPECT_EQ(measure->GetAperture(), exposure >= 0 ? exposure : 1.0f);
    EXPECT_FALSE(measure->Jumping()) << "a starting value is no jump";
    EXPECT_FLOAT_EQ(measure->TargetBrightness(), 0.4f);
    EXPECT_EQ(PrepareGlowMeasure(world, 0, material), measure) << "kept for the next frame";
  }
}

TEST_F(GlowMeasure, TheCameraReadsTwoToTheEVTimesApertureTimesScale) {
  Material& material = Make("GlowEffect");
  GlowWorld world;
  world.SunLight()->exposure = 0.5f;
  HistApertureMeasure* const measure = PrepareGlowMeasure(world, 3, material);
  measure->exposureValue = 2.0f;
  measure->scale = 1.5f;
  // Does by hand what the next PrepareGlowMeasure call would do: the target is multiplied by the
  // new scale.
  measure->SetFrameSettings(measure->TargetBrightness() * 1.5f, 1, 0.5f, 0.95f);
  // 2^2 x 0.5 x 1.5 = 3: the exposure value is an exponent, while aperture and scale are plain
  // factors.
  EXPECT_FLOAT_EQ(world.GetCameraExposure(3), 4.0f * 0.5f * 1.5f);
  EXPECT_EQ(PrepareGlowMeasure(world, 40, material), nullptr) << "no such camera";
}

TEST_F(GlowMeasure, TheTargetIsScaledByTheExposureScale) {
  Material& material = Make("GlowEffect");
  GlowWorld world;
  HistApertureMeasure* const measure = PrepareGlowMeasure(world, 0, material);
  measure->scale = 2.0f;
  // The scale was changed after the measure was made, so a second call is needed to bring it into
  // the target.
  PrepareGlowMeasure(world, 0, material);
  EXPECT_FLOAT_EQ(measure->TargetBrightness(), 0.6f) << "the default 0.30 times 2";
}

struct BloomCase {
  float intensity, threshold, steepness, scale;
  bool run;
};

class GlowBloomChoice : public ::testing::TestWithParam<BloomCase> {};

TEST_P(GlowBloomChoice, SkipsAtAThresholdOfNearlyOneOrNoIntensity) {
  const BloomCase& c = GetParam();
  const GlowBloom bloom = PlanGlowBloom(c.intensity, c.threshold, c.steepness, c.scale);
  EXPECT_EQ(bloom.run, c.run);
}

// The threshold is multiplied by the scale before it is compared: 0.5 x 1.998 = 0.999 skips the
// bloom, 0.5 x 1.99 = 0.995 still runs it.
INSTANTIATE_TEST_SUITE_P(Cases, GlowBloomChoice,
                         ::testing::Values(BloomCase{1, 0.5f, 1, 1, true},
                                           BloomCase{1, 0.999f, 1, 1, false},
                                           BloomCase{1, 0.5f, 1, 1.998f, false},
                                           BloomCase{1, 0.5f, 1, 1.99f, true},
                                           BloomCase{0, 0.5f, 1, 1, false}));

// The scale multiplies the threshold but divides intensity and steepness: 2, 0.25, 3 under scale 2
// become i = 1, t = 0.5, p = 1.5.
TEST(GlowBloomChoice, TheExtractionRampRisesFromTheThreshold) {
  const GlowBloom bloom = PlanGlowBloom(2, 0.5f, 1, 2);
  // i = 1, t = 1 would skip; with scale 2 and threshold 0.25 instead:
  const GlowBloom scaled = PlanGlowBloom(2, 0.25f, 3, 2);
  EXPECT_FALSE(bloom.run);
  ASSERT_TRUE(scaled.run);
  EXPECT_FLOAT_EQ(scaled.intensity, 1.0f);
  // p = 1.5, t = 0.5: p / (1 - t), -p t / (1 - t), t, p.
  EXPECT_FLOAT_EQ(scaled.constants[0], 3.0f);
  // Taken as slope and offset, the first two constants give 3x - 1.5, which is 0 at the threshold
  // 0.5 and reaches p = 1.5 at x = 1.
  EXPECT_FLOAT_EQ(scaled.constants[1], -1.5f);
  EXPECT_FLOAT_EQ(scaled.constants[2], 0.5f);
  EXPECT_FLOAT_EQ(scaled.constants[3], 1.5f);
}

TEST(GlowComposition, ToneMappingPicksItsShaderAndThreeIsTheDebugView) {
  EXPECT_EQ(GlowCompositionShader(0), MatGlow::kLinear);
  EXPECT_EQ(GlowCompositionShader(1), MatGlow::kReinhard);
  EXPECT_EQ(GlowCompositionShader(2), MatGlow::kFilmic);
  EXPECT_EQ(GlowCompositionShader(3), MatGlow::kDebug);
  // A mode outside 0 to 3 falls back to the linear shader.
  EXPECT_EQ(GlowCompositionShader(9), MatGlow::kLinear);
  const std::array<float, 4> constants = GlowCompositionConstants(1.0f, 2.0f, 0.5f, {0.0f, 1.0f});
  // k = 2^-1: 1 / (k s) = 1.
  EXPECT_FLOAT_EQ(constants[0], 1.0f);
  EXPECT_FLOAT_EQ(constants[1], 0.5f);
  EXPECT_FLOAT_EQ(constants[2], 1.0f);
  EXPECT_FLOAT_EQ(constants[3], 0.0f);
}

TEST(GlowHistogram, AFullHdFrameReducesByFourAndCopiesToOneHundredTwentyEightWide) {
  // The input is already half of 1920 x 1080. A quarter of it is 240 x 135, and the copy to 128 x
  // 72 keeps the 16:9 shape.
  const GlowHistogramPlan plan = PlanGlowHistogram(960, 540);
  EXPECT_TRUE(plan.reduce);
  EXPECT_EQ(plan.divisor, 4u);
  EXPECT_EQ(plan.reducedWidth, 240u);
  EXPECT_EQ(plan.reducedHeight, 135u);
  EXPECT_EQ(plan.width, 128u);
  EXPECT_EQ(plan.height, 72u);
  EXPECT_TRUE(plan.copy);
  const GlowHistogramPlan wide = PlanGlowHistogram(4096, 2048);
  EXPECT_EQ(wide.reducedWidth, 512u);
  EXPECT_EQ(wide.width, 256u) << "above 256 wide the reduced image is halved";
  // An image that already has the final size needs no reduction.
  const GlowHistogramPlan small = PlanGlowHistogram(128, 72);
  EXPECT_FALSE(small.reduce);
  EXPECT_EQ(small.width, 128u);
  EXPECT_EQ(small.height, 72u);
}

TEST_F(GlowMeasure, TheBloomKernelHasFifteenTapsSummingToOne) {
  EffectRef effect = manager_.GetEffect("GlowEffect");
  ASSERT_NE(effect, nullptr);
  // The cast relies on the manager returning a GlowEffect under this name; nothing checks the type
  // at run time.
  const GaussKernel& kernel = static_cast<GlowEffect&>(*effect).BloomKernel();
  ASSERT_EQ(kernel.taps.size(), 15u);
  float sum = 0;
  for (const float tap : kernel.taps) sum += tap;
  EXPECT_NEAR(sum, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(kernel.taps[0], kernel.taps[14]);
}

}  // namespace
}  // namespace zrn
