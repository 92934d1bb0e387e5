// What every drawn effect shares: a pass's states written only when they
// differ, the screen constants and corner coordinates, clamp rectangles,
// target sizes, and the down-size and filter taps.

#include "src/postprocess/post_process_effect.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "tests/materials/support/fake_material_renderer.h"

namespace zrn {
namespace {

// Three states start away from what a pass wants and one, number 12, is already right. The first
// call must repair just the wrong ones, and a second call on the repaired renderer must write
// nothing more.
TEST(PostProcessPass, BeginPassWritesEachStateOnlyWhenItDiffers) {
  test::FakeMaterialRenderer renderer;
  renderer.SetRenderState(0, 4, 4);   // blue only
  renderer.SetRenderState(0, 13, 2);  // culling
  renderer.depthState = 7;
  // The seeding above goes through the same setter that keeps the counts, so they are cleared
  // here. Otherwise the map below would mix the test's own writes with those of BeginPass.
  renderer.stateWrites.clear();
  PostProcessEffect::BeginPass(renderer, 0);
  EXPECT_EQ(renderer.RenderState(0, 4), 15u);
  EXPECT_EQ(renderer.RenderState(0, 13), 0u);
  EXPECT_EQ(renderer.depthState, 0u) << "depth off";
  EXPECT_EQ(renderer.stateWrites, (std::map<uint32_t, int>{{4, 1}, {13, 1}}))
      << "state 12 was already 0";
  PostProcessEffect::BeginPass(renderer, 0);
  EXPECT_EQ(renderer.stateWrites, (std::map<uint32_t, int>{{4, 1}, {13, 1}}))
      << "nothing differs the second time";
}

// The first register maps a 0 to 1 corner to clip space: u times 2 minus 1, v times -2 plus 1. The
// second expresses the rectangle as fractions: 960/1920 and 540/1080 for the size, then 960/1920
// and 0/1080 for the start. The third is the identity, scale 1 and start 0.
TEST(PostProcessConstants, ScreenConstantsMapTheViewportOrTheWholeTexture) {
  std::array<float, 36> out{};
  FillScreenConstants(out.data(), 1920, 1080, {960, 0, 960, 540}, {960, 0, 960, 540}, 2, 1,
                      nullptr);
  EXPECT_EQ((std::vector<float>(out.begin(), out.begin() + 12)),
            (std::vector<float>{2, -2, -1, 1, 0.5f, 0.5f, 0.5f, 0, 1, 1, 0, 0}));
}

// Eight registers hold four u values and then four v values, each in the register's first
// component. The rectangle spans 100 to 300 of 400, so u is 0.25 or 0.75, and 50 to 150 of 200, so
// v is 0.25 or 0.75. The bottom corners get the larger v because v grows downwards.
TEST(PostProcessConstants, CornerCoordinatesRunUThenV) {
  std::array<float, 32> out{};
  const PixelRect rect{100, 50, 200, 100};
  FillCornerCoords(400, 200, out.data(), &rect);
  // Corners bottom-left, top-left, bottom-right, top-right.
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[4], 0.25f);
  EXPECT_FLOAT_EQ(out[8], 0.75f);
  EXPECT_FLOAT_EQ(out[12], 0.75f);
  EXPECT_FLOAT_EQ(out[16], 0.75f);
  EXPECT_FLOAT_EQ(out[20], 0.25f);
  EXPECT_FLOAT_EQ(out[24], 0.75f);
  EXPECT_FLOAT_EQ(out[28], 0.25f);
  EXPECT_EQ(out[1], 0) << "other components stay zero";
  // A null rectangle stands for the whole texture, so the same registers now run from 0 to 1, with
  // the bottom-left corner at u 0 and v 1.
  FillCornerCoords(400, 200, out.data(), nullptr);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[8], 1);
  EXPECT_EQ(out[16], 1);
}

TEST(PostProcessConstants, SampleCornersShiftAndRoundAgainstTheClip) {
  std::array<float, 32> out{};
  // The first texture's coordinates go to component 0 of the corner registers and the second's to
  // component 1, which is why the second is read at index 9 and 16 + 1.
  const TextureSize textures[2] = {{100, 100}, {50, 50}};
  const PixelRect rects[2] = {{0, 0, 100, 100}, {0, 0, 25, 50}};
  const PixelRect clip{0, 0, 30, 50};
  FillSampleCornerCoords(textures, 2, 1, out.data(), rects, 2, &clip);
  // 100 over a 30 clip rounds to 90; half a texel of a 100 texture.
  EXPECT_FLOAT_EQ(out[8], 0.905f);
  // A left edge of 0 is not rounded, so just the half-texel shift remains: 0.5/100.
  EXPECT_FLOAT_EQ(out[0], 0.005f);
  // 25 under a 30 clip loses one: 24 of 50, shifted by 0.01.
  EXPECT_FLOAT_EQ(out[9], 0.49f);
  // Equal heights stay.
  EXPECT_FLOAT_EQ(out[16 + 1], 1.01f);
}

// The order is largest u, largest v, smallest u, smallest v. With x from 10 to 110 the last
// texel's centre is 109.5 and the first one's 10.5. A bilinear tap held between these centres
// cannot mix in a texel from outside the rectangle.
TEST(PostProcessConstants, TheClampRectangleHoldsTheEdgeTexelCentres) {
  const auto clamp = ComputeClampRect({200, 100}, {10, 20, 100, 50});
  EXPECT_FLOAT_EQ(clamp[0], 109.5f / 200);
  EXPECT_FLOAT_EQ(clamp[1], 69.5f / 100);
  EXPECT_FLOAT_EQ(clamp[2], 10.5f / 200);
  EXPECT_FLOAT_EQ(clamp[3], 20.5f / 100);
}

struct TargetCase {
  uint32_t wantedWidth, wantedHeight, fullWidth, fullHeight;
  uint32_t width, height;
};

class PostProcessTargets : public ::testing::TestWithParam<TargetCase> {};

// The two axes are halved independently while the result still covers the wanted size. For 700 of
// 1920, 960 is enough and 480 is not, so 960 stays; for 300 of 1080 the same steps stop at 540.
TEST_P(PostProcessTargets, AreNeverSmallerThanWantedAndAPowerOfTwoFraction) {
  const TargetCase& c = GetParam();
  const TargetSize size =
      ChooseTargetSize(c.wantedWidth, c.wantedHeight, c.fullWidth, c.fullHeight);
  EXPECT_EQ(size.width, c.width);
  EXPECT_EQ(size.height, c.height);
}

// The first row shows the upper limit, where 4000 wanted of 1920 gives 1920. The last shows the
// lower one, where nothing wanted still gives one pixel, so a target never gets a zero size.
INSTANTIATE_TEST_SUITE_P(Sizes, PostProcessTargets,
                         ::testing::Values(TargetCase{4000, 500, 1920, 1080, 1920, 540},
                                           TargetCase{960, 540, 1920, 1080, 960, 540},
                                           TargetCase{700, 300, 1920, 1080, 960, 540},
                                           TargetCase{1, 1, 1024, 1024, 1, 1},
                                           TargetCase{0, 0, 64, 32, 1, 1}));

struct DownsizeCase {
  uint32_t factor;
  bool bilinear;
  uint32_t taps;
  bool linear;
};

class PostProcessDownsize : public ::testing::TestWithParam<DownsizeCase> {};

TEST_P(PostProcessDownsize, TapsFollowTheFactor) {
  const DownsizeCase& c = GetParam();
  const DownsizePlan plan = PlanDownsize(c.factor, c.bilinear);
  EXPECT_EQ(plan.taps, c.taps);
  // With no taps there is no draw to filter, so the plan's filter is left unchecked and the last
  // column of those rows has no meaning.
  if (plan.taps != 0) {
    EXPECT_EQ(plan.bilinear, c.linear);
  }
}

// A bilinear tap averages two texels along an axis, so factors 2, 4 and 8 need half as many taps.
// Factor 3 cannot be paired evenly and gets two unfiltered taps, or three when bilinear sampling
// is not asked for.
INSTANTIATE_TEST_SUITE_P(
    Factors, PostProcessDownsize,
    ::testing::Values(DownsizeCase{2, true, 1, true}, DownsizeCase{3, true, 2, false},
                      DownsizeCase{4, true, 2, true}, DownsizeCase{8, true, 4, true},
                      DownsizeCase{5, true, 0, true}, DownsizeCase{3, false, 3, false},
                      DownsizeCase{5, false, 0, false}, DownsizeCase{0, false, 0, false},
                      DownsizeCase{16, true, 0, true}));

TEST(PostProcessDownsizeConstants, TapsRunRowsOuterTwoPerRegisterWithASpare) {
  const std::array<float, 4> clamp{0.9f, 0.8f, 0.1f, 0.2f};
  // The clamp rectangle leads. Then come the four taps of the 2 by 2 grid, one texel being 1/100
  // by 1/50: (0, 0) and (0.01, 0) share a register, (0, 0.02) and (0.01, 0.02) the next.
  const std::vector<float> two = DownsizeConstants(2, {100, 50}, &clamp);
  ASSERT_EQ(two.size(), 16u) << "64 bytes";
  EXPECT_EQ((std::vector<float>(two.begin(), two.begin() + 12)),
            (std::vector<float>{0.9f, 0.8f, 0.1f, 0.2f, 0, 0, 0.01f, 0, 0, 0.02f, 0.01f, 0.02f}));
  // The size in registers is the squared tap count halved, rounded down, plus two for the clamp
  // and the spare. Three taps give 9/2 = 4, plus 2, so 6 registers or 96 bytes; the ninth tap then
  // falls into the spare one.
  for (const auto& [taps, bytes] : {std::pair{1u, 32u}, {3u, 96u}, {4u, 160u}, {8u, 544u}})
    EXPECT_EQ(DownsizeConstants(taps, {64, 64}, nullptr).size() * 4, bytes) << taps;
  EXPECT_TRUE(DownsizeConstants(0, {64, 64}, nullptr).empty()) << "no shader: nothing drawn";
}

// Two registers come before the taps, hence 11 for nine taps. A tap keeps its offset in the first
// two components and its weight in the fourth; without an offset table tap i sits i - 4 texels
// from the centre.
TEST(PostProcessFilter, NineTapsWithoutATableUseOffsetsMinusFourToFour) {
  std::array<float, 9> weights{};
  weights.fill(1.0f / 9);
  const std::vector<float> across = FilterConstants(weights.data(), 9, nullptr, 100, true, nullptr);
  ASSERT_EQ(across.size(), 4u * 11);
  for (uint32_t i = 0; i < 9; ++i) {
    EXPECT_FLOAT_EQ(across[4 * (2 + i)], (static_cast<float>(i) - 4) / 100) << i;
    EXPECT_EQ(across[4 * (2 + i) + 1], 0);
    EXPECT_FLOAT_EQ(across[4 * (2 + i) + 3], 1.0f / 9);
  }
  // Given offsets replace the default ones and are divided by the size along the filter's
  // direction: -0.5/50 = -0.01 and 1.5/50 = 0.03. The down pass puts them in the second component
  // and leaves the first at zero.
  const float offsets[2] = {-0.5f, 1.5f};
  const std::vector<float> down = FilterConstants(weights.data(), 2, offsets, 50, false, nullptr);
  EXPECT_FLOAT_EQ(down[4 * 2 + 1], -0.01f);
  EXPECT_FLOAT_EQ(down[4 * 3 + 1], 0.03f);
  EXPECT_EQ(down[4 * 3], 0);
}

}  // namespace
}  // namespace zrn
