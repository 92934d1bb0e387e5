// The depth of field, dynamic blur, film grain, FXAA and radial blur: when
// each runs, and the sizes, taps, clocks and constants its frame draws
// with, at the edges that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>

#include "src/base_world/base_world.h"
#include "src/postprocess/depth_of_field.h"
#include "src/postprocess/radial_blur.h"
#include "src/postprocess/screen_blur_effects.h"
#include "src/system/local_string.h"
#include "tests/src/postprocess/post_process_fixture.h"

namespace zrn {
namespace {

using test::PostProcessFixture;

// Tests the remaining effects first through their planning functions, whose results are compared
// with values worked by hand, and then through Render on a fake renderer that records constants,
// textures and draws. An EffectCase feeds the activity test: one effect with at most one changed
// parameter, the value being ignored when the row is null. The film grain keeps its clock and
// offset in the material, so its frames must run in order on the same material. ScreenPass sets a
// 1920 x 1080 output and makes a class's shaders before drawing.
struct EffectCase {
  const char* effect;
  const char* row;  // null: defaults only
  float value;
  bool active;
};

// The fixture brings the Test base, and WithParamInterface adds the parameter without a second
// one.
class OtherEffectActivity : public PostProcessFixture,
                            public ::testing::WithParamInterface<EffectCase> {};

TEST_P(OtherEffectActivity, FollowsTheThresholds) {
  const EffectCase& c = GetParam();
  Material& material = Make(c.effect, [&](Material& m) {
    if (c.row != nullptr) m.SetParamFloat(Row(c.effect, c.row), c.value);
  });
  EffectRef effect = manager_.GetEffect(c.effect);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->IsActive(0, nullptr, nullptr, &material), c.active);
}

// 0.001 is the first active value. Infinity would pass a plain comparison with that threshold, so
// its rows ask for a separate check for finite values. For the radial blur, power on one axis is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, OtherEffectActivity,
    ::testing::Values(
        EffectCase{"FilmGrainEffect", "Intensity", 0.0009f, false},
        EffectCase{"FilmGrainEffect", "Intensity", 0.001f, true},
        EffectCase{"FilmGrainEffect", "Intensity", std::numeric_limits<float>::infinity(), false},
        EffectCase{"RadialBlurEffect", nullptr, 0, false},
        EffectCase{"RadialBlurEffect", "PowerX", 0.001f, true},
        EffectCase{"RadialBlurEffect", "PowerY", 0.0009f, false},
        EffectCase{"RadialBlurEffect", "PowerX", std::numeric_limits<float>::quiet_NaN(), false},
        EffectCase{"DepthOfFieldEffect", nullptr, 0, true},
        EffectCase{"DepthOfFieldEffect", "BlurFactor", std::numeric_limits<float>::infinity(),
                   false},
        EffectCase{"FXAAEffect", nullptr, 0, true},
        EffectCase{"DynamicBlurEffect", nullptr, 0, false}));

TEST(DepthOfField, LowQualityTakesFourTapsWithALongerRadius) {
  const DofTaps low = ChooseDofTaps(true, 3);
  EXPECT_EQ(low.count, 4u);
  // With a third of the taps the radius grows by a quarter: 3 x 1.25 = 3.75.
  EXPECT_FLOAT_EQ(low.radius, 3.75f);
  const DofTaps full = ChooseDofTaps(false, 3);
  EXPECT_EQ(full.count, 12u);
  EXPECT_FLOAT_EQ(full.radius, 3.0f);
}

TEST(DepthOfField, TheSimpleModeNeedsAReductionOrAFilter) {
  // Neither a smaller image nor a filter is asked for, so the simple mode would change nothing and
  // the full mode is used.
  EXPECT_FALSE(UsesSimpleDof(true, 1, 0));
  EXPECT_TRUE(UsesSimpleDof(true, 2, 0));
  EXPECT_TRUE(UsesSimpleDof(true, 1, 1));
  EXPECT_FALSE(UsesSimpleDof(false, 4, 4));
}

TEST(DepthOfField, TheReducedImageIsNeverEmpty) {
  // 1 / 4 is 0 in whole numbers and has to be raised to 1, as a target cannot have a width of 0;
  // 720 / 4 = 180 needs no help.
  const TargetSize size = SmallDofSize(1, 720, 4);
  EXPECT_EQ(size.width, 1u);
  EXPECT_EQ(size.height, 180u);
  // A factor of 0 would otherwise divide by zero.
  EXPECT_EQ(SmallDofSize(100, 100, 0).width, 100u) << "a factor below 1 reduces nothing";
}

TEST(DepthOfField, TapsScaleTheDirectionsAndTheSimpleModeCarriesThePreviousPair) {
  // Four taps of radius 2 on a 200 x 100 image. Each tap takes four values, and its offset is
  // direction x radius / size: 2 x 0.707 / 200 = 0.00707 across and twice that down.
  const std::vector<float> simple = DofTapConstants({4, 2}, 200, 100, true);
  ASSERT_EQ(simple.size(), 16u);
  EXPECT_FLOAT_EQ(simple[0], 2 * 0.707f / 200);
  EXPECT_FLOAT_EQ(simple[1], 2 * 0.707f / 100);
  // The first tap has no previous one, so its second pair is 0.
  EXPECT_EQ(simple[2], 0);
  EXPECT_FLOAT_EQ(simple[4], -2 * 0.707f / 200);
  // The second tap's second pair repeats the first tap's offset, which lets one register carry two
  // taps.
  EXPECT_FLOAT_EQ(simple[6], simple[0]);
  EXPECT_FLOAT_EQ(simple[7], simple[1]);
  const std::vector<float> full = DofTapConstants({4, 2}, 200, 100, false);
  // In the full mode that second pair stays 0.
  EXPECT_EQ(full[6], 0);
}

TEST_F(PostProcessFixture, TheDepthOfFieldKernelIsNormalisedAndSymmetric) {
  EffectRef effect = manager_.GetEffect("DepthOfFieldEffect");
  const GaussKernel& kernel = static_cast<DepthOfFieldEffect&>(*effect).Kernel();
  ASSERT_EQ(kernel.taps.size(), 9u);
  EXPECT_NEAR(std::accumulate(kernel.taps.begin(), kernel.taps.end(), 0.0f), 1.0f, 1e-5f);
  // Index 4 is the centre, so i and 8 - i lie equally far from it.
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(kernel.taps[i], kernel.taps[8 - i]) << i;
  EXPECT_GT(kernel.taps[4], kernel.taps[3]);
  // Normalising cancels out in a ratio of two taps, so this tests sigma 2.75 alone: e^(1 / 15.125)
  // is about 1.068.
  EXPECT_NEAR(kernel.taps[4] / kernel.taps[3], std::exp(1 / (2 * 2.75 * 2.75)), 1e-5);
}

TEST(DepthOfField, TheDebugImageNameIsABareNameFromTheSourceName) {
  // The directory, the prefix zrn_ and any extension are dropped, and what is left goes between an
  // exclamation mark and Small.dds. Both kinds of slash end a directory.
  EXPECT_EQ(DofDebugImageName("Postprocess/zrn_depthoffield"), "!depthoffieldSmall.dds");
  EXPECT_EQ(DofDebugImageName("a\\b\\zrn_depthoffield.cpp"), "!depthoffieldSmall.dds");
  EXPECT_EQ(DofDebugImageName("Postprocess/depthoffield"), "") << "no prefix: no file";
  // A slash left in the name would send the image to another directory, so a path with parent
  // steps must come out without one.
  EXPECT_EQ(DofDebugImageName("../../zrn_x/..").find('/'), std::string::npos);
}

TEST(LocalStringSearch, FindLastCharNeverExaminesTheFirstCharacter) {
  // The search runs from the end and stops before index 0, so a match in the first place is not
  // reported. Callers cannot tell that case from no match.
  EXPECT_EQ(LocalString("/").FindLastChar('/'), nullptr);
  EXPECT_EQ(LocalString("").FindLastChar('/'), nullptr);
  const LocalString path("a/b/c");
  // Offset 3 is the second slash; the one at offset 1 is passed over because the last match wins.
  EXPECT_EQ(path.FindLastChar('/'), path.Chars() + 3);
  EXPECT_EQ(LocalString("/a").FindLastChar('/'), nullptr);
  const LocalString text("zrn_zrn_");
  EXPECT_EQ(text.Find("zrn_"), text.Chars());
  // Starting one character further on skips the first match, and the next one begins at offset 4.
  EXPECT_EQ(text.Find("zrn_", text.Chars() + 1), text.Chars() + 4);
  EXPECT_EQ(LocalString("").Find("a"), nullptr);
  EXPECT_EQ(text.Find("x"), nullptr);
}

TEST(DynamicBlur, TwentyReducesBySixteenAndDownSizesByEight) {
  // 1920 / 16 = 120, and 1080 / 16 = 67.5 is cut to 67. The radius is (20 - 1) texels as a share
  // of the width.
  const DynamicBlurPlan plan = PlanDynamicBlur(20, 1920, 1080);
  EXPECT_EQ(plan.reduction, 16u);
  EXPECT_EQ(plan.downsizeFactor, 8u);
  EXPECT_EQ(plan.smallWidth, 120u);
  EXPECT_EQ(plan.smallHeight, 67u);
  EXPECT_TRUE(plan.blurPasses);
  EXPECT_FLOAT_EQ(plan.radius, 19.0f / 1920);
  EXPECT_FLOAT_EQ(plan.finalFactor, 1.0f);
}

TEST(DynamicBlur, HalfReducesByTwoWithoutBlurPasses) {
  const DynamicBlurPlan plan = PlanDynamicBlur(0.5f, 800, 600);
  EXPECT_EQ(plan.reduction, 2u);
  EXPECT_FALSE(plan.blurPasses);
  EXPECT_FLOAT_EQ(plan.finalFactor, 0.25f);
  EXPECT_EQ(plan.radius, 0);
  // NaN has to be caught before it is used to choose a reduction; it then gets the same reduction
  // of 2 as a weak blur, without blur passes.
  const DynamicBlurPlan broken = PlanDynamicBlur(std::numeric_limits<float>::quiet_NaN(), 800, 600);
  EXPECT_EQ(broken.reduction, 2u) << "a non-finite value blurs nothing";
  EXPECT_FALSE(broken.blurPasses);
}

TEST(DynamicBlur, TheMirroredWeightsSumToOne) {
  const auto w = DynamicBlurWeights();
  // Weight 0 is the centre and counts once, the other five are used on both sides: 1 + 2 x 5 = 11
  // taps.
  EXPECT_NEAR(w[0] + 2 * (w[1] + w[2] + w[3] + w[4] + w[5]), 1.0f, 1e-6f);
  EXPECT_GT(w[0], w[1]);
}

TEST(FilmGrain, FiftyMillisecondsAtSixteenAFrameMoveOnTheFourthFrame) {
  // The clock function keeps no state of its own. Clock and offsets are passed in and taken from
  // the result, and the random state is updated in place.
  uint32_t random = 1;
  float clock = 0;
  float x = 0, y = 0;
  for (int frame = 1; frame <= 4; ++frame) {
    // The clock runs 16, 32, 48, 64. The fourth value passes the 50 ms interval, so the offset
    // moves and 64 - 50 = 14 is carried over and not lost.
    const GrainClock next = AdvanceGrainClock(clock, 50, 16, 256, 128, x, y, random);
    EXPECT_EQ(next.moved, frame == 4) << frame;
    clock = next.clock;
    x = next.offsetX;
    y = next.offsetY;
    if (frame == 3) {
      EXPECT_FLOAT_EQ(next.phase, 48.0f / 50);
    }
    if (frame == 4) {
      EXPECT_FLOAT_EQ(next.clock, 14);
      // The phase is the clock as a share of the interval, here 14 / 50 = 0.28, after 0.96 on the
      // frame before.
      EXPECT_FLOAT_EQ(next.phase, 64.0f / 50 - 1);
    }
  }
  EXPECT_GE(x, 0);
  // The offset lies inside the 256 x 128 noise image, the upper bounds excluded.
  EXPECT_LT(x, 256);
  EXPECT_EQ(x, std::floor(x)) << "whole texels";
  EXPECT_LT(y, 128);
}

TEST(FilmGrain, TheDrawIsTheEnginesFifteenBitGenerator) {
  uint32_t state = 0;
  // From state 0 a multiply-and-add generator leaves its addend alone, so the new state is
  // 2531011. The draw takes the 15 bits above the lowest 16, which is 38 here.
  EXPECT_EQ(NextRandom15(state), (2531011u >> 16) & 0x7fff);
  EXPECT_EQ(state, 2531011u);
}

TEST(Fxaa, PresetZeroFillsTwoRegistersOthersFour) {
  const std::vector<float> zero = FxaaConstants(0, 100, 50);
  // One texel is 1/100 by 1/50, and the eight values are the offsets to the four diagonal
  // neighbours.
  EXPECT_EQ(zero, (std::vector<float>{-0.01f, 0.02f, 0.01f, 0.02f, -0.01f, -0.02f, 0.01f, -0.02f}));
  const std::vector<float> three = FxaaConstants(3, 100, 50);
  ASSERT_EQ(three.size(), 16u);
  // The higher presets add the four straight neighbours after the diagonal ones, beginning with
  // the left one: -0.01 and 0.
  EXPECT_FLOAT_EQ(three[8], -0.01f);
  EXPECT_EQ(three[9], 0);
  EXPECT_FLOAT_EQ(three[15], 0.02f);
}

TEST(RadialBlur, TheConstantsCarryTheViewportsCentreAndAspect) {
  const float values[4] = {0.01f, 0.02f, 0.1f, 0.2f};
  const auto whole = RadialBlurConstants(values, {0, 0, 1920, 1080}, 1920, 1080);
  EXPECT_FLOAT_EQ(whole[4], 0.5f);
  EXPECT_FLOAT_EQ(whole[5], 0.5f);
  EXPECT_FLOAT_EQ(whole[6], 1.7777778f);
  EXPECT_FLOAT_EQ(whole[7], 1.0f);
  EXPECT_FLOAT_EQ(whole[3], 0.2f);
  // The right half starts at 960 and is 960 wide, so its centre is 1440 / 1920 = 0.75 of the whole
  // target.
  const auto right = RadialBlurConstants(values, {960, 0, 960, 1080}, 1920, 1080);
  EXPECT_FLOAT_EQ(right[4], 0.75f);
}

TEST_F(PostProcessFixture, AFilmGrainMaterialStartsItsClockAndOffsetFresh) {
  Material& material = Make("FilmGrainEffect");
  float offset[4];
  material.GetParamVector(offset, MatFilmGrain::kNoiseOffset);
  // The default of -1 separates a stored 0 from a missing parameter.
  EXPECT_EQ(material.GetParamFloat(MatFilmGrain::kNoiseClock, -1), 0);
  EXPECT_EQ((std::vector<float>(offset, offset + 4)), (std::vector<float>{0, 0, 0.5f, 0.5f}));
  // This is the interval in milliseconds at which the noise offset moves.
  EXPECT_FLOAT_EQ(material.GetParamFloat(Row("FilmGrainEffect", "Frequency"), 0), 50);
}

}  // namespace
}  // namespace zrn

namespace zrn {
namespace {

// A world whose frame step the test sets.
class SteppedWorld final : public BaseWorld {
 public:
  // The grain needs the world's frame time and none of its entities.
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }
};

TEST_F(PostProcessFixture, TheFilmGrainsClockAdvancesByTheWorldsStepAndMovesOnTheFourthFrame) {
  Texture* const noise = KeepTexture("noise.edds", 256, 128);
  Material& material = Make("FilmGrainEffect", [&](Material& m) {
    noise->AddRef();  // the material's
    m.SetParamTexture(MatFilmGrain::kNoiseMap, noise, 0);
  });
  EffectRef effect = manager_.GetEffect("FilmGrainEffect");
  SteppedWorld world;
  // The world counts in seconds and the grain's clock in milliseconds, so one frame adds 16. The
  // world is not stepped again in the loop; each Render reads the same step.
  world.Step(0.016, 0);
  const PostProcessView view;
  float offset[4];
  for (int frame = 1; frame <= 4; ++frame) {
    effect->Render(0, 0, view, 0, &world, nullptr, &material);
    material.GetParamVector(offset, MatFilmGrain::kNoiseOffset);
    if (frame < 4) {
      EXPECT_EQ(offset[0], 0) << frame;
      EXPECT_FLOAT_EQ(material.GetParamFloat(MatFilmGrain::kNoiseClock, -1), 16.0f * frame);
    }
  }
  EXPECT_FLOAT_EQ(material.GetParamFloat(MatFilmGrain::kNoiseClock, -1), 14.0f);
  EXPECT_LT(offset[0], 256);
  EXPECT_LT(offset[1], 128);
  EXPECT_FLOAT_EQ(offset[2], 0.5f) << "the second pair stays";
  // Five seconds count as 100 ms, so the clock cannot pass 14 + 100. The check is an upper bound,
  // because whole intervals may already have been taken off.
  world.Step(5.0, 0);
  effect->Render(0, 0, view, 0, &world, nullptr, &material);
  EXPECT_LE(material.GetParamFloat(MatFilmGrain::kNoiseClock, -1), 14.0f + 100.0f)
      << "a long step counts at most 0.1 s";
}

}  // namespace
}  // namespace zrn

namespace zrn {
namespace {

// The screen passes on the fake renderer's 1920 x 1080 output, each class's
// shaders made.
class ScreenPass : public PostProcessFixture {
 protected:
  ScreenPass() {
    renderer_.width = 1920;
    renderer_.height = 1080;
  }
  // Shaders belong to the class and not to the material, so after one Ready call further materials
  // of that class can come from Make.
  Material& Ready(const char* className, const std::function<void(Material&)>& setUp = {}) {
    system_.FindClass(className)->CreateShaders();
    return Make(className, setUp);
  }
  // Returns a copy, so a caller may keep one draw's constants while the next draw replaces them.
  std::vector<float> Pixel() { return renderer_.constants[{0, 0}]; }
  PostProcessView view_;
};

TEST_F(ScreenPass, FxaaPresetZeroSendsTwoRegistersAndAHigherOneFour) {
  Material& zero = Ready("FXAAEffect");
  Material& three = Make("FXAAEffect", [](Material& m) { m.SetParamInt(MatFXAA::kPreset, 3); });
  EffectRef effect = manager_.GetEffect("FXAAEffect");
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &zero);
  EXPECT_EQ(Pixel().size(), 8u);
  EXPECT_FLOAT_EQ(Pixel()[0], -1.0f / 1920);
  EXPECT_EQ(renderer_.quads, 1);
  EXPECT_NE(renderer_.pixelTextures[0], nullptr) << "the frame image";
  const std::vector<float> screen = renderer_.constants[{1, 2}];
  ASSERT_EQ(screen.size(), 36u);
  // Scale (2, -2) and offset (-1, 1) take the unit square to clip space: (0, 0) goes to (-1, 1),
  // the top left, and (1, 1) to (1, -1).
  EXPECT_EQ((std::vector<float>(screen.begin(), screen.begin() + 8)),
            (std::vector<float>{2, -2, -1, 1, 1, 1, 0, 0}));
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &three);
  EXPECT_EQ(Pixel().size(), 16u);
  // The renderer's counter runs on, so 2 means one quad for each Render.
  EXPECT_EQ(renderer_.quads, 2);
}

TEST_F(ScreenPass, RadialBlurSendsTheViewportsCentreAndAspect) {
  Material& material = Ready("RadialBlurEffect",
                             [](Material& m) { m.SetParamFloat(MatRadialBlur::kPowerX, 0.01f); });
  EffectRef effect = manager_.GetEffect("RadialBlurEffect");
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &material);
  const std::vector<float> pixel = Pixel();
  ASSERT_EQ(pixel.size(), 8u);
  EXPECT_FLOAT_EQ(pixel[0], 0.01f);
  EXPECT_EQ((std::vector<float>(pixel.begin() + 4, pixel.end())),
            (std::vector<float>{0.5f, 0.5f, 1920.0f / 1080, 1.0f}));
  EXPECT_NE(renderer_.pixelShader, nullptr);
  EXPECT_NE(renderer_.vertexShader, nullptr);
}

TEST_F(ScreenPass, AnEffectDrawsNothingWithAMaterialOfAnotherClassOrWithoutShaders) {
  Material& colors = Ready("ColorsEffect");
  EffectRef aberration = manager_.GetEffect("ChromAberEffect");
  // Two refusals in a row, first a material of another class and then none at all; neither may
  // reach the device.
  aberration->Render(0, 0, view_, 0, nullptr, nullptr, &colors);
  aberration->Render(0, 0, view_, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(renderer_.quads, 0);
  Material& unready = Make("ChromAberEffect");  // its class made no shaders
  aberration->Render(0, 0, view_, 0, nullptr, nullptr, &unready);
  EXPECT_EQ(renderer_.quads, 0);
  EffectRef colorsEffect = manager_.GetEffect("ColorsEffect");
  colorsEffect->Render(0, 0, view_, 0, nullptr, nullptr, &colors);
  // The same material draws with its own effect, which shows that the zeros above were refusals
  // and not a renderer that counts nothing.
  EXPECT_EQ(renderer_.quads, 1);
  EXPECT_EQ(Pixel().size(), 16u);
}

TEST_F(ScreenPass, FilmGrainSendsTheNoiseTexelAndCornersAndBlendsOverTheImageWhenSimple) {
  Texture* const noise = KeepTexture("noise.edds", 256, 128);
  Material& material = Ready("FilmGrainEffect", [&](Material& m) {
    // The material gives back a reference to its texture in the end, so it gets one of its own
    // beside the test's.
    noise->AddRef();  // the material's
    m.SetParamTexture(MatFilmGrain::kNoiseMap, noise, 0);
    m.SetParamFloat(MatFilmGrain::kIntensity, 0.25f);
  });
  EffectRef effect = manager_.GetEffect("FilmGrainEffect");
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &material);
  const std::vector<float> pixel = Pixel();
  ASSERT_EQ(pixel.size(), 16u);
  EXPECT_FLOAT_EQ(pixel[0], 0.25f);
  EXPECT_FLOAT_EQ(pixel[4], 0.9f) << "IntensityX1 - IntensityX0";
  // The size of one noise texel, then half of it, for an image of 256 x 128.
  EXPECT_EQ((std::vector<float>(pixel.begin() + 8, pixel.begin() + 12)),
            (std::vector<float>{1.0f / 256, 1.0f / 128, 0.5f / 256, 0.5f / 128}));
  EXPECT_FLOAT_EQ(pixel[14], 1.0f / 256) << "the second offset (0.5) in texels";
  EXPECT_EQ((renderer_.constants[{1, 2}].size()), 32u) << "corner coordinates";
  EXPECT_NE(renderer_.pixelShader, nullptr);
  EXPECT_NE(renderer_.pixelTextures[0], nullptr);
  EXPECT_EQ(renderer_.pixelTextures[1], noise);
  EXPECT_EQ(renderer_.blend, PassBlend::kOff);
  material.SetParamBool(MatFilmGrain::kSimple, 1);
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &material);
  // With alpha blending the device combines grain and image, so the frame image is not bound as a
  // texture.
  EXPECT_EQ(renderer_.pixelTextures[0], nullptr) << "the simple grain blends over the image";
  EXPECT_EQ(renderer_.blend, PassBlend::kAlpha);
  ASSERT_EQ(renderer_.passDraws.size(), 2u);
  for (const auto& draw : renderer_.passDraws) {
    EXPECT_EQ(draw.primitiveType, 4u) << "the screen triangles";
    EXPECT_EQ(draw.primitives, 2u);
  }
  EXPECT_EQ(renderer_.quads, 0);
}

TEST_F(ScreenPass, FilmGrainWithoutANoiseTextureKeepsItsClock) {
  Material& material = Ready("FilmGrainEffect",
                             [](Material& m) { m.SetParamFloat(MatFilmGrain::kIntensity, 0.25f); });
  // Without a noise file of its own the material holds the engine's black
  // texture; here it holds none at all.
  material.SetParamTexture(MatFilmGrain::kNoiseMap, nullptr, 0);
  // Any value other than the starting 0 would do: it shows that the clock is neither advanced nor
  // reset.
  material.SetParamFloat(MatFilmGrain::kNoiseClock, 7);
  EffectRef effect = manager_.GetEffect("FilmGrainEffect");
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &material);
  EXPECT_FLOAT_EQ(material.GetParamFloat(MatFilmGrain::kNoiseClock, -1), 7);
  // Without a texture there is no size to divide by, and this tiny texel size is sent in its
  // place.
  EXPECT_FLOAT_EQ(Pixel()[8], 0.000001f);
  EXPECT_EQ(Pixel()[3], 0) << "phase";
}

TEST_F(ScreenPass, GradingWithoutATableLooksUpTheIdentityTablesTexelCentres) {
  Material& material = Ready("ColorGradingEffect");
  EffectRef effect = manager_.GetEffect("ColorGradingEffect");
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &material);
  const std::vector<float> pixel = Pixel();
  ASSERT_EQ(pixel.size(), 4u);
  // A table of 16 entries: colour 0 goes to 0.5 / 16, the centre of the first texel, and colour 1
  // to 15.5 / 16, the centre of the last. Without scale and offset, colours near the ends would
  // fall between an end texel's centre and the table's edge.
  EXPECT_FLOAT_EQ(pixel[0], 15.0f / 16);
  EXPECT_FLOAT_EQ(pixel[1], 0.5f / 16);
}

}  // namespace
}  // namespace zrn

namespace zrn {
namespace {

TEST_F(ScreenPass, TheDepthOfFieldsFullModeSendsItsFocusTheTexelRectangleAndItsTaps) {
  Material& low = Ready("DepthOfFieldEffect", [](Material& m) {
    m.SetParamBool(MatDepthOfField::kLowQuality, 1);
    m.SetParamFloat(MatDepthOfField::kBlurFactor, 3);
  });
  EffectRef effect = manager_.GetEffect("DepthOfFieldEffect");
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &low);
  const std::vector<float> pixel = Pixel();
  // Two registers come first, then one for each tap, at four values a register: 24 here, and 56
  // with the full 12 taps.
  ASSERT_EQ(pixel.size(), 4u * (2 + 4)) << "4 taps";
  EXPECT_FLOAT_EQ(pixel[0], 0.2f);
  EXPECT_FLOAT_EQ(pixel[1], 5.0f);
  // The rectangle is drawn in by half a texel on each side, from 0.5 / 1920 on the left to 1079.5
  // / 1080 at the bottom.
  EXPECT_FLOAT_EQ(pixel[4], 0.5f / 1920);
  EXPECT_FLOAT_EQ(pixel[7], 1079.5f / 1080);
  EXPECT_FLOAT_EQ(pixel[8], 3.75f * 0.707f / 1920) << "radius 3.75";
  EXPECT_NE(renderer_.pixelShader, nullptr);
  ASSERT_EQ(renderer_.passDraws.size(), 1u);
  EXPECT_EQ(renderer_.passDraws[0].primitiveType, 4u) << "the screen triangles";
  Material& full = Make("DepthOfFieldEffect");
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &full);
  EXPECT_EQ(Pixel().size(), 4u * (2 + 12));
  Material& simple = Make("DepthOfFieldEffect", [](Material& m) {
    m.SetParamBool(MatDepthOfField::kSimple, 1);
    m.SetParamInt(MatDepthOfField::kSimpleSize, 1);
    m.SetParamInt(MatDepthOfField::kSimpleGauss, 0);
  });
  effect->Render(0, 0, view_, 0, nullptr, nullptr, &simple);
  // The draws add up over the three renders, so 3 means one pass each and no extra pass for a
  // reduced image.
  EXPECT_EQ(renderer_.passDraws.size(), 3u) << "size 1 without filters is the full mode";
}

}  // namespace
}  // namespace zrn
