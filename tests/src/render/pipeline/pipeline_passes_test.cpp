// The depth pre-pass, the rain view and its mask, the rain and sun queries,
// projection, and the texture and stencil utilities.

#include "src/render/pipeline/pipeline_passes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/render/zrn_rendstates.h"
#include "tests/src/render/pipeline/pass_test_support.h"

namespace zrn {
namespace {

// Sets just the position and the near and far distances; the camera's other fields keep their
// defaults.
PipelineCamera Camera(const Vector3& at) {
  PipelineCamera camera;
  camera.position = at;
  camera.nearDistance = 0.1f;
  camera.farDistance = 800;
  return camera;
}

// Size and divisor may be 0: the unset cases below need that, and Rain(0, 0) serves where a test
// wants nothing but the fall vector.
RainSetup Rain(uint32_t size, uint32_t divisor) {
  RainSetup setup;
  // The vector is about 9.17 long, not a unit vector, so a test that compares directions has to
  // normalise it first.
  setup.fall = Vector3{0.3f, -9.16f, 0.2f};
  setup.maskSize = size;
  setup.divisor = divisor;
  setup.aspect = 1;
  setup.shadowDistance = 150;
  return setup;
}

TEST(RainView, ThePositionSnapsToTheMasksStepAndTheViewLooksAlongTheRain) {
  RainView view;
  // The fractions in x and z are there to be snapped away; with whole numbers the checks below
  // would pass without any snapping.
  SetupRainView(view, Rain(2048, 4), Camera({1234.37f, 20, -87.61f}));
  ASSERT_TRUE(view.set);
  EXPECT_EQ(view.position.x, std::trunc(view.position.x)) << "whole units for 2048 / 4";
  EXPECT_EQ(view.position.z, std::trunc(view.position.z));
  EXPECT_EQ(view.width, 512);
  EXPECT_EQ(view.height, 512);
  // The depth has to cover at least the shadow distance of 150 that Rain() asks for.
  EXPECT_GE(view.depth, 150);
  const Vector3 fall = Rain(0, 0).fall.Normalized();
  // Both vectors have unit length, so a dot product of -1 means they point in exactly opposite
  // directions.
  EXPECT_NEAR(view.orientation[2].Dot(fall), -1, 1e-3) << "row 2 is the fall direction negated";
  EXPECT_NEAR(view.orientation[0].Dot(view.orientation[1]), 0, 1e-5);

  RainView coarse;
  SetupRainView(coarse, Rain(1024, 4), Camera({1234.37f, 20, -87.61f}));
  // The mask is 1024 / 4 = 256 wide here, half the first one, so its step doubles from 1 to 2 and
  // x has to come out even.
  EXPECT_EQ(std::fmod(coarse.position.x, 2.0f), 0) << "steps of 512 / 256 = 2";

  struct Case {
    const char* what;
    RainSetup setup;
  } const unset[] = {
      {"no rain mask", Rain(0, 4)}, {"no divisor", Rain(2048, 0)}, {"no aspect", [] {
                                                                      RainSetup s = Rain(2048, 4);
                                                                      // Rain() fixes the aspect at 1, so this case builds
                                                                      // its own copy in a lambda that is called on the
                                                                      // spot.
                                                                      s.aspect = 0;
                                                                      return s;
                                                                    }()}};
  for (const Case& c : unset) {
    RainView none;
    // Each case zeroes one input and leaves the others usable, so a view that stays unset can be
    // put down to that input alone.
    SetupRainView(none, c.setup, Camera({}));
    EXPECT_FALSE(none.set) << c.what;
  }
}

TEST(RainView, TheQueriesMapWorldXAndZOntoTheMask) {
  RainView view;
  view.width = view.height = 512;
  view.depth = 300;
  view.position = {1024, 0, -512};
  // The first two values scale x and z and the last two are the offsets. For x = 1024 and height
  // 512 the scaled part is 2, so the offset has to be about -1.5 to land at the centre, less half
  // a texel of the 2048 mask.
  const auto uv = RainMaskUvTransform(view, 2048, 2048);
  // u = x / height + offset: the view's own position lands at the centre.
  EXPECT_NEAR(view.position.x * uv[0] + uv[2], 0.5f - 0.5f / 2048, 1e-6);
  EXPECT_NEAR(view.position.z * uv[1] + uv[3], 0.5f - 0.5f / 2048, 1e-6);
  // Unequal mask sizes show which reciprocal belongs to the width and which to the height.
  EXPECT_EQ(RainMaskDepthInfo(view, 2048, 1024),
            (std::array<float, 4>{300, 0, 1.0f / 2048, 1.0f / 1024}));
}

TEST(SunLight, TheSkyKindPicksTheColourScaledByTheSunAndClamped) {
  const SkyLightRecord first{1, {0.2f, 0.4f, 0.6f, 0.9f}, 0.3f};
  const SkyLightRecord second{2, {0.2f, 0.4f, 0.6f, 0.9f}, 0.3f};
  const SkyLightRecord other{5, {1, 1, 1, 1}, 1};
  // Kind 1 takes its alpha from the record's last field, 0.3, while kind 2 keeps the colour's own
  // 0.9.
  EXPECT_EQ(SunLightColour(&first, 1), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.3f}));
  EXPECT_EQ(SunLightColour(&second, 1), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.9f}));
  // A record of another kind has its colour ignored: all ones go in and 0.5 comes out.
  EXPECT_EQ(SunLightColour(&other, 1), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(SunLightColour(nullptr, 4), (std::array<float, 4>{1, 1, 1, 1})) << "clamped";
  // A negative sun scale would give -0.2 for red; the clamp brings it up to 0.
  EXPECT_EQ(SunLightColour(&first, -1), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(Projection, UnprojectingAProjectedPointGivesItBack) {
  ViewProjection view;
  view.eye = {10, 2, -4};
  view.rotation.SetRotationY(0.4f);
  // A perspective projection: w = view depth.
  view.projection = {{{1.2f, 0, 0, 0}, {0, 1.6f, 0, 0}, {0, 0, 1.001f, -0.1f}, {0, 0, 1, 0}}};
  for (const Vector3& point : {Vector3{12, 3, 20}, Vector3{-5, 0, 7}, Vector3{10, 2, 30}}) {
    const Vector3 projected = ProjectPoint(view, point);
    const Vector3 back = UnprojectPoint(view, projected);
    // The tolerance is loose because depth is squeezed near the far end: at view depth 24, z / w
    // is 1.001 - 0.1 / 24, about 0.997, so the way back magnifies float rounding.
    EXPECT_NEAR(back.x, point.x, 1e-2);
    EXPECT_NEAR(back.y, point.y, 1e-2);
    EXPECT_NEAR(back.z, point.z, 1e-2);
  }
  // Row 2 of the rotation is the view's forward axis, so a point 5 units along it from the eye
  // must fall in the middle of the screen.
  const Vector3 ahead = ProjectPoint(view, view.eye + view.rotation.Row(2) * 5);
  EXPECT_NEAR(ahead.x, 0, 1e-5);
  EXPECT_NEAR(ahead.y, 0, 1e-5);
}

class PassesTest : public pass_test::PassFixture {};

TEST_F(PassesTest, TheDepthPassDrawsTheDepthTestedListsOfPrePassMaterialsInLayerOrder) {
  PipelineThreadData merged;
  pass_test::TestItems prePass(&Classes());
  prePass.material.flags = PipelineMaterial::kDepthPrePass;
  pass_test::TestItems other(&Classes());
  prePass.Add(merged.lists[PipelineThreadData::DepthTestedList(5)], 1);
  prePass.Add(merged.lists[PipelineThreadData::DepthTestedList(0)], 2);
  other.Add(merged.lists[PipelineThreadData::DepthTestedList(2)], 3);
  prePass.Add(merged.lists[PipelineThreadData::MainList(0)], 4);
  // The pass keeps the viewport: over the whole target the device clears.
  renderer_.State().SetViewport(StateViewport{0, 0, 64, 64});
  RenderDepthPass(Context(), merged);
  // Four items are queued and two are drawn, both with pass 1. The item in layer 2 lacks the
  // pre-pass flag, and the last one sits in a main list, which this pass leaves alone.
  EXPECT_EQ(Classes().drawPasses, (std::vector<uint32_t>{1, 1}));
  EXPECT_TRUE(LastClearWhite());
}

TEST_F(PassesTest, TheRainMaskIsDrawnOnlyWithRain) {
  RainView view;
  SetupRainView(view, Rain(2048, 4), Camera({}));
  MeshItemSet& rain = Items().List(false, {0, 0});
  // The view itself is set up with valid values, so the rain value of 0 is the one thing that can
  // stop the pass.
  view.rainValue = 0;
  RenderRainMaskPass(Context(), view, rain);
  EXPECT_EQ(Classes().draws, 0u) << "a rain value of 0 draws nothing";
  EXPECT_EQ(Materials().pushedViews, 0u);

  view.rainValue = 1;
  // A recognisable origin is stored beforehand so the last check can tell that the pass leaves it
  // as it found it.
  Materials().vectors[global_vector::kRenderOrigin] = {5, 6, 7, 0};
  RenderRainMaskPass(Context(), view, rain);
  EXPECT_EQ(Classes().drawPasses, (std::vector<uint32_t>{2, 2}));
  ASSERT_EQ(Materials().views.size(), 1u);
  EXPECT_TRUE(Materials().views[0].orthographic);
  // The view is as wide as the mask divided by the divisor: 2048 / 4.
  EXPECT_EQ(Materials().views[0].width, 512);
  EXPECT_EQ(Materials().depth, 0);
  EXPECT_EQ(Materials().Vector(global_vector::kRenderOrigin), (std::array<float, 4>{5, 6, 7, 0}));
}

TEST_F(PassesTest, TheTextureQuadAddsTheStepsItsOptionsAskAndPutsTheStateBack) {
  const ShaderSteps steps{2, 4};
  // The variant starts at 1. The second option adds 2 from 0 upwards and -1 leaves it out; the
  // third option adds 4. The last case sums them: 1 + 2 + 4 = 7, and its first option adds
  // nothing.
  struct Case {
    TextureQuadOptions options;
    uint32_t variant;
  } const cases[] = {
      {{false, -1, false}, 1},
      {{false, 3, false}, 3},
      {{false, -1, true}, 5},
      {{true, 0, true}, 7},
  };
  // An unusual mask of 3 shows that the draw restores the earlier value and does not just write a
  // default.
  renderer_.State().SetValue(kValueWriteMask0, 3);
  // This is a reference into the live state, so each read below sees what the latest draw left
  // there.
  const auto& filters = renderer_.State().textures[RenderState::kPixelStage].filterKeys;
  for (const Case& c : cases) {
    // An earlier case may have changed this filter, so it is set again each time; finding it still
    // trilinear then proves that the draw left it alone.
    renderer_.SetSamplerFilter(0, 1, FilterTrilinear);
    EXPECT_EQ(DrawTexture(Context(), nullptr, {0, 0, 1, 1}, c.options, steps, nullptr), c.variant);
    EXPECT_EQ(renderer_.State().values[kValueWriteMask0], 3u) << "the write mask comes back";
    // Linear with point mips when asked, else point; the scene copy linear.
    EXPECT_EQ(filters[0], c.options.linear ? FilterBilinear : FilterPoint);
    EXPECT_EQ(filters[1], c.options.sceneColour ? FilterBilinear : FilterTrilinear);
  }
  // With default options this draw yields variant 0, where the plain quad starts at 1.
  EXPECT_EQ(DrawTextureWithTransform(Context(), {}, {}, nullptr, {0, 0, 1, 1}, {}, steps, nullptr),
            0u);
  EXPECT_EQ(CubeFaceCorners(7), CubeFaceCorners(0)) << "faces above 5 read as face 0";
  EXPECT_EQ(CubeFaceCorners(2)[0], (std::array<float, 4>{1, 1, -1, 0}));
}

TEST_F(PassesTest, TheStencilViewDrawsEachBitAndRestoresTheDefaultTest) {
  const std::array<int32_t, 5> presets{10, 11, 12, 13, 14};
  // The presets 10 to 14 all differ from the default 3, so reading 3 afterwards shows that the
  // test was put back after the last bit.
  DrawStencilDebug(Context(), presets, 3);
  EXPECT_EQ(renderer_.State().depthStencilPreset, 3);
  EXPECT_EQ(renderer_.State().values[kValueWriteMask0], 15u);
}

}  // namespace
}  // namespace zrn
