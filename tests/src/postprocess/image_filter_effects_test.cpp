// The Gauss image filter, the rotation blur and SMAA: the kernel and
// working level an intensity gives and when the kernel is rebuilt, when
// the rotation between two frames blurs and by how much, and the passes,
// targets and preset variants of the anti-aliasing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>

#include "core/math/matrix4.h"
#include "src/base_world/base_world.h"
#include "src/postprocess/gauss_filter_effect.h"
#include "src/postprocess/rot_blur_effect.h"
#include "src/postprocess/smaa_effect.h"
#include "tests/src/postprocess/device_pass_fixture.h"

namespace zrn {
namespace {

using test::DevicePassFixture;
using test::PostProcessFixture;
using test::ShaderKey;
using PassDraw = test::FakeMaterialRenderer::PassDraw;

// Tests three image effects at two levels. The choices behind them, such as ChooseGaussFilter,
// ComputeRotBlur and RotBlurGrid, are compared with numbers worked by hand; whole frames go
// through Render on a fake renderer, whose recorded passes, constants and textures are then read
// back. What lasts from frame to frame lives in the material: the Gauss kernel with the intensity
// it was built for, and the rotation blur's previous camera. Angles are written in degrees and
// turned into radians with this factor, pi / 180.
constexpr float kDegree = 0.017453292519943f;

// One effect with at most one changed parameter. Without a row the value is ignored and the
// material keeps its defaults.
struct ImageEffectCase {
  const char* effect;
  const char* row;  // null: defaults only
  float value;
  bool active;
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class ImageEffectActivity : public PostProcessFixture,
                            public ::testing::WithParamInterface<ImageEffectCase> {};

TEST_P(ImageEffectActivity, FollowsTheThresholds) {
  const ImageEffectCase& c = GetParam();
  Material& material = Make(c.effect, [&](Material& m) {
    if (c.row != nullptr) m.SetParamFloat(Row(c.effect, c.row), c.value);
  });
  EffectRef effect = manager_.GetEffect(c.effect);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->IsActive(0, nullptr, nullptr, &material), c.active);
  EXPECT_FALSE(effect->IsActive(0, nullptr, nullptr, nullptr)) << "no material";
}

// The lowest active value is 0.001 itself, with 0.0009 just below it. NaN has to count as
// inactive. The rows without a parameter pin the defaults: the Gauss filter starts off, the other
// two start on.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, ImageEffectActivity,
    ::testing::Values(ImageEffectCase{"GaussFilterEffect", nullptr, 0, false},
                      ImageEffectCase{"GaussFilterEffect", "Intensity", 0.0009f, false},
                      ImageEffectCase{"GaussFilterEffect", "Intensity", 0.001f, true},
                      ImageEffectCase{"GaussFilterEffect", "Intensity",
                                      std::numeric_limits<float>::quiet_NaN(), false},
                      ImageEffectCase{"RotBlurEffect", nullptr, 0, true},
                      ImageEffectCase{"RotBlurEffect", "Power", 0.0009f, false},
                      ImageEffectCase{"SMAAEffect", nullptr, 0, true}));

// Parameters are addressed by row numbers that belong to one class, so the rows of another class's
// material would be read with the wrong meaning.
TEST_F(PostProcessFixture, AnEffectRefusesTheMaterialOfAnotherEffect) {
  Material& smaa = Make("SMAAEffect");
  for (const char* name : {"GaussFilterEffect", "RotBlurEffect"}) {
    EffectRef effect = manager_.GetEffect(name);
    EXPECT_FALSE(effect->IsActive(0, nullptr, nullptr, &smaa)) << name;
  }
}

// An intensity with the working level and the sigma it should give.
struct GaussCase {
  float intensity;
  uint32_t level;
  float sigma;
};

class GaussChoice : public PostProcessFixture, public ::testing::WithParamInterface<GaussCase> {};

TEST_P(GaussChoice, GivesTheRowsLevelAndInterpolatedSigma) {
  const GaussCase& c = GetParam();
  const GaussFilterChoice choice = ChooseGaussFilter(c.intensity);
  EXPECT_EQ(choice.level, c.level);
  EXPECT_NEAR(choice.sigma, c.sigma, 1e-5f);
  // The material keeps what its kernel was built for.
  Material& material = Make("GaussFilterEffect", [&](Material& m) {
    m.SetParamFloat(MatGaussImageFilter::kIntensity, c.intensity);
  });
  // PrepareKernel is a method of the class but works on the material it is given: level, kernel
  // and built-for intensity are stored in that material's parameters.
  auto& materialClass = static_cast<MatGaussImageFilter&>(*material.GetClass());
  bool rebuilt = false;
  const GaussKernel* const kernel = materialClass.PrepareKernel(material, rebuilt);
  ASSERT_NE(kernel, nullptr);
  EXPECT_NEAR(kernel->sigma, c.sigma, 1e-5f);
  // The default of -1 is no valid level, so a parameter that was never written cannot pass for
  // level 0.
  EXPECT_EQ(material.GetParamInt(MatGaussImageFilter::kLevel, -1), static_cast<int32_t>(c.level));
  EXPECT_EQ(material.GetParamPointer(MatGaussImageFilter::kKernel), kernel);
}

INSTANTIATE_TEST_SUITE_P(Intensities, GaussChoice,
                         ::testing::Values(GaussCase{0.2f, 0, 0.42f + 1.78f * 0.8f},
                                           GaussCase{0.25f, 1, 1.0f},
                                           GaussCase{0.9f, 3, 1.7f + 2.5f * 0.6f},
                                           GaussCase{1.0f, 3, 4.2f}, GaussCase{3.0f, 3, 4.2f}));

TEST_F(PostProcessFixture, TheGaussKernelIsRebuiltOnlyWhenTheIntensityChanges) {
  Material& material = Make("GaussFilterEffect", [](Material& m) {
    m.SetParamFloat(MatGaussImageFilter::kIntensity, 0.4f);
  });
  // Read with a default of 0, so the -1 must really be stored in the material. No intensity from 0
  // to 1 equals it, which makes the first PrepareKernel build.
  EXPECT_EQ(material.GetParamFloat(MatGaussImageFilter::kBuiltFor, 0), -1.0f) << "never built";
  EXPECT_EQ(material.GetParamPointer(MatGaussImageFilter::kKernel), nullptr);
  auto& materialClass = static_cast<MatGaussImageFilter&>(*material.GetClass());
  bool rebuilt = false;
  const GaussKernel* const first = materialClass.PrepareKernel(material, rebuilt);
  EXPECT_TRUE(rebuilt);
  // Copied out because a rebuild writes into the same kernel object; comparing through the pointer
  // later would compare the new sigma with itself.
  const float firstSigma = first->sigma;
  // The parameter is written again with an equal value, so the decision has to rest on the value
  // and not on the fact that it was set.
  material.SetParamFloat(MatGaussImageFilter::kIntensity, 0.4f);
  EXPECT_EQ(materialClass.PrepareKernel(material, rebuilt), first);
  EXPECT_FALSE(rebuilt) << "the same intensity twice builds once";
  material.SetParamFloat(MatGaussImageFilter::kIntensity, 0.9f);
  EXPECT_EQ(materialClass.PrepareKernel(material, rebuilt), first) << "the same object, rebuilt";
  EXPECT_TRUE(rebuilt);
  EXPECT_NE(first->sigma, firstSigma);
}

TEST_F(PostProcessFixture, TheWidestGaussKernelStopsAtNineTapsASideAndSumsToOne) {
  Material& material = Make("GaussFilterEffect", [](Material& m) {
    m.SetParamFloat(MatGaussImageFilter::kIntensity, 1.0f);
  });
  bool rebuilt = false;
  const GaussKernel* const kernel =
      static_cast<MatGaussImageFilter&>(*material.GetClass()).PrepareKernel(material, rebuilt);
  // 17 taps are the centre and 8 on either side. With sigma 4.2 the weight stays above 5 % of the
  // centre up to a distance of about 10.3, which would make 21 taps, so here the limit decides and
  // not the cut-off.
  EXPECT_EQ(kernel->tapCount, 17u) << "sigma 4.2 would keep more above 5 % of the centre";
  EXPECT_NEAR(std::accumulate(kernel->taps.begin(), kernel->taps.end(), 0.0f), 1.0f, 1e-5f);
  // One linear fetch can stand for two neighbouring taps, so 17 taps need no more than 9 fetches.
  EXPECT_LE(kernel->linearCount, 9u);
  // The sum ends at linearCount, as entries after it are not part of the kernel.
  EXPECT_NEAR(std::accumulate(kernel->linearWeights.begin(),
                              kernel->linearWeights.begin() + kernel->linearCount, 0.0f),
              1.0f, 1e-5f);
}

TEST_F(DevicePassFixture, TheGaussFilterAtAQuarterReducesFiltersAndCopiesBack) {
  Material& material = Ready("GaussFilterEffect", [](Material& m) {
    m.SetParamFloat(MatGaussImageFilter::kIntensity, 0.6f);
  });
  // Intensity 0.6 lies in the third quarter of the range, level 2, whose working size is a
  // quarter: 1920 x 1080 becomes 480 x 270.
  Effect<GaussFilterEffect>("GaussFilterEffect")
      .Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_EQ(renderer_.passDraws.size(), 4u) << "down-size, two filter passes, the copy";
  const PassDraw& downsize = renderer_.passDraws[0];
  ASSERT_NE(downsize.target, nullptr);
  EXPECT_EQ(downsize.target->Width(), 480u);
  EXPECT_EQ(downsize.target->Height(), 270u);
  EXPECT_EQ(renderer_.passDraws[1].source, downsize.target);
  const PassDraw& copy = renderer_.passDraws[3];
  EXPECT_EQ(copy.target, nullptr) << "into the current target";
  EXPECT_EQ(copy.source, renderer_.passDraws[2].target) << "from the blurred quarter";
  // The blurred result must come from a target other than the first one, because a pass cannot
  // read the image it is writing.
  EXPECT_NE(copy.source, downsize.target);
  EXPECT_EQ(ShaderKey(copy.pixel), "postprocess/ps_CopyColor/4");
  // The viewport has to return to full size for the copy; left at the quarter's size it would fill
  // just a corner of the output.
  EXPECT_EQ(copy.viewport.width, 1920);
  EXPECT_EQ(copy.viewport.height, 1080);
}

// Intensity 0.1 is level 0, so there is nothing to reduce and nothing to copy back: the second
// filter pass writes straight into the current target.
TEST_F(DevicePassFixture, AWeakGaussFilterWorksAtFullSizeFromTheImage) {
  Material& material = Ready("GaussFilterEffect", [](Material& m) {
    m.SetParamFloat(MatGaussImageFilter::kIntensity, 0.1f);
  });
  Effect<GaussFilterEffect>("GaussFilterEffect")
      .Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_EQ(renderer_.passDraws.size(), 2u) << "the two filter passes alone";
  EXPECT_EQ(renderer_.passDraws[1].target, nullptr);
  EXPECT_NE(ShaderKey(renderer_.passDraws[0].pixel).find("postprocess/ps_Filter"),
            std::string::npos);
}

// The camera after turning about the vertical axis.
std::array<float, 12> TurnedCamera(float degrees) {
  Matrix4 transform = kIdentityMatrix4;
  transform.SetRotationY(degrees * kDegree);
  std::array<float, 12> out{};
  // Fills the first nine of the twelve values. The last three, the position, stay 0, since just
  // the turn matters to the blur.
  std::copy(std::begin(transform.orientation.m), std::end(transform.orientation.m), out.begin());
  return out;
}

// The angle a rotation turns by, in degrees.
float RotationAngleOf(const Matrix3& r) {
  // The trace of a rotation is 1 + 2 cos(angle), so no turn gives trace 3 and cosine 1. Rounding
  // can push the cosine slightly past 1, where acos returns NaN; the clamp prevents that.
  const float c = std::clamp((r.m[0] + r.m[4] + r.m[8] - 1.0f) * 0.5f, -1.0f, 1.0f);
  return std::acos(c) / kDegree;
}

// A camera turn over one frame time, and the blur it should cause. The blur angle is compared just
// when something is drawn.
struct RotCase {
  float turn;  // degrees between the frames
  float dt;
  bool draw;
  float blur;  // degrees the blur turns by
};

class RotBlurRates : public ::testing::TestWithParam<RotCase> {};

TEST_P(RotBlurRates, BlurOnlyAboveTheLowestRateAndNeverPastTheHighest) {
  const RotCase& c = GetParam();
  // Sixteen values, as the material stores a matrix; the camera fills the first twelve and the
  // rest stay 0.
  float previous[16] = {};
  const std::array<float, 12> still = TurnedCamera(0);
  std::copy(still.begin(), still.end(), previous);
  const RotBlurStep step = ComputeRotBlur(previous, TurnedCamera(c.turn), c.dt, 10, 100);
  // The measured angle is the whole turn, before the two rate limits cut it down.
  EXPECT_NEAR(step.angle, c.turn, 1e-2f);
  EXPECT_EQ(step.draw, c.draw);
  if (c.draw) {
    EXPECT_NEAR(RotationAngleOf(step.rotation), c.blur, 2e-2f);
  }
}

// The blur turns by (rate - 10) x dt, with the rate held at 100 at most. 1 degree in 0.02 s is 50
// / s, so (50 - 10) x 0.02 = 0.8. 10 degrees in 0.016 s is 625 / s, held at 100, so 90 x 0.016 =
// 1.44. A frame time of 0 counts as 0.001 s.
INSTANTIATE_TEST_SUITE_P(Rates, RotBlurRates,
                         ::testing::Values(RotCase{0.1f, 0.016f, false, 0},   // 6.25 / s
                                           RotCase{1.0f, 0.02f, true, 0.8f},  // 50 / s
                                           RotCase{10.0f, 0.016f, true, 90 * 0.016f},
                                           RotCase{10.0f, 0, true, 90 * 0.001f}));

TEST(RotBlurFirstFrame, AZeroPreviousCameraDrawsNothing) {
  const float previous[16] = {};
  // By rate alone this would draw: 30 degrees in 0.016 s is 1875 / s. The zero matrix stands for
  // no stored camera and has to win.
  EXPECT_FALSE(ComputeRotBlur(previous, TurnedCamera(30), 0.016f, 10, 100).draw);
}

class RotBlurCameraWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }
};

TEST_F(DevicePassFixture, TheRotationBlurStoresEveryCameraAndDrawsFromTheSecondFrame) {
  Material& material = Ready("RotBlurEffect");
  RotBlurCameraWorld world;
  Matrix4 camera = kIdentityMatrix4;
  // Three different values, so that the stored matrix shows where each coordinate went.
  camera.position = {1, 2, 3};
  world.SetCameraEx(0, camera);
  // Gives the world the frame time from which the turning rate is worked out.
  world.Step(0.016, 0);
  auto& effect = Effect<RotBlurEffect>("RotBlurEffect");
  effect.Render(0, 0, view_, 0, &world, nullptr, &material);
  EXPECT_TRUE(renderer_.passDraws.empty()) << "the first frame";
  float stored[16];
  material.GetParamMatrix(stored, MatRotBlur::kPrevious);
  // The stored order is nine orientation values, then the position at 9 to 11, then zeros.
  EXPECT_EQ(stored[8], 1.0f);
  EXPECT_EQ(stored[9], 1.0f);
  EXPECT_EQ(stored[11], 3.0f);
  EXPECT_EQ(stored[12], 0.0f);

  camera.orientation.SetRotationY(5 * kDegree);
  world.SetCameraEx(0, camera);
  // The second frame finds the first camera in the material and sees a turn of 5 degrees in 16 ms,
  // or 312.5 / s.
  effect.Render(0, 0, view_, 0, &world, nullptr, &material);
  // Without a grid buffer nothing reaches the device, but the constants
  // of the blur are set.
  const std::vector<float>& rows = renderer_.constants[{1, 2}];
  // Six registers of four values. Stopping here when the size is wrong keeps the reads below
  // inside the vector.
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_FLOAT_EQ(rows[22], 0.015f) << "Power";
  EXPECT_FLOAT_EQ(rows[23], -0.015f);
  material.GetParamMatrix(stored, MatRotBlur::kPrevious);
  EXPECT_NEAR(stored[0], std::cos(5 * kDegree), 1e-6f) << "the new camera stored";
}

TEST(RotBlurGridLayout, IsOneStripOverTheUnitSquare) {
  // Two values a vertex, x then y, with vertices going by turns to the upper and lower edge of a
  // row. One row takes 34 vertices and is 0.1 high, so vertex 33 closes the first row and vertex
  // 34 opens the second at y = 0.9.
  const std::vector<float> grid = RotBlurGrid();
  ASSERT_EQ(grid.size(), 2u * MatRotBlur::kGridVertices);
  EXPECT_EQ(grid[0], 0.0f);
  EXPECT_EQ(grid[1], 1.0f);
  EXPECT_FLOAT_EQ(grid[3], 0.9f);
  EXPECT_EQ(grid[2 * 33], 1.0f) << "the last column of the first row";
  EXPECT_NEAR(grid.back(), 0.0f, 1e-6f) << "the bottom edge";
  EXPECT_FLOAT_EQ(grid[2 * 34 + 1], grid[3]) << "the second row starts at the first's bottom";
}

TEST_F(DevicePassFixture, SmaaPresetThreeTakesTheLastPresetInAllThreePasses) {
  Material& material = Ready("SMAAEffect", [](Material& m) { m.SetParamInt(MatSMAA::kPreset, 3); });
  Effect<SMAAEffect>("SMAAEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_EQ(renderer_.passDraws.size(), 3u);
  // The preset is part of the shader's key, so each pass has to pick its own variant; one pass
  // left at another preset would fail here.
  for (uint32_t pass = 0; pass < 3; ++pass) {
    const std::string key = ShaderKey(renderer_.passDraws[pass].pixel);
    EXPECT_NE(key.find("postprocess/ps_smaa"), std::string::npos) << key;
    EXPECT_NE(key.find("PRESET=3"), std::string::npos) << key;
    EXPECT_NE(key.find("SMAA_PASS_INDEX=" + std::to_string(pass)), std::string::npos) << key;
  }
  const PassDraw& edges = renderer_.passDraws[0];
  const PassDraw& weights = renderer_.passDraws[1];
  ASSERT_NE(edges.target, nullptr);
  ASSERT_NE(weights.target, nullptr);
  // The second pass reads the edges while it writes the weights, so the two images cannot share a
  // target.
  EXPECT_NE(edges.target, weights.target);
  EXPECT_EQ(edges.target->Width(), 1920u);
  EXPECT_EQ(edges.target->Format(), SMAAEffect::kTargetFormat);
  EXPECT_EQ(renderer_.passDraws[2].target, nullptr) << "the blend into the current target";
  EXPECT_EQ(renderer_.pixelTextures[4], edges.target);
  EXPECT_EQ(renderer_.pixelTextures[5], weights.target);
  // One clear for each of the two intermediate targets; pixels a pass leaves unwritten would
  // otherwise keep old contents.
  ASSERT_EQ(renderer_.clears.size(), 2u);
  // The pixel constants carry the image's width and the vertex constants its inverse, the size of
  // one texel.
  EXPECT_FLOAT_EQ(renderer_.passDraws[2].pixelConstants[2], 1920.0f);
  EXPECT_FLOAT_EQ(renderer_.passDraws[2].vertexConstants[8], 1.0f / 1920);
}

TEST_F(PostProcessFixture, SmaaMaterialsWithoutTexturesTakeTheBlackOne) {
  Material& material = Make("SMAAEffect");
  for (const uint32_t row : {MatSMAA::kAreaTexture, MatSMAA::kSearchTexture}) {
    const TextureEntry* const entry = material.GetParamTexture(row, nullptr, nullptr);
    ASSERT_NE(entry, nullptr) << row;
    EXPECT_EQ(entry->texture, system_.VariableTexture(kMvBlackTexture));
  }
  // Checks that no bit outside 0xFE91 is set; bits inside the mask may be missing.
  EXPECT_EQ(material.PassMask() & ~0xFE91u, 0u);
}

}  // namespace
}  // namespace zrn
