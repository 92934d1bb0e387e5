// The old sky classes: the dome's variant table (depth state, far depth,
// kept blend), the reflection render mode, a variant outside the table
// drawn never and reported once per material, the stars' colour without
// emission, the view's shared texture under the stars and the flare's
// screen quad.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_system.h"
#include "materials/world/mat_sky_old.h"
#include "src/render/pipeline/render_view.h"
#include "tests/materials/support/built_in_classes_fixture.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace sky_old_test {

// The tests take a class from `system_`, build materials with `Make`, whose callback writes the
// parameters, and compare what the fake `renderer_` recorded after a bind or a draw. `renderer_`
// keeps the last states and blocks it was given, so a test that must know which call wrote a value
// clears or overwrites the field before that call.
class SkyOld : public test::BuiltInClassesTest {
 protected:
  // The cast is unchecked and the result is dereferenced at once, so `name` must be registered and
  // `Class` must be the type registered under it.
  template <typename Class>
  Class& Find(const char* name) {
    return *static_cast<Class*>(system_.FindClass(name));
  }
  // The dome has no variant row of its own: the number goes into the row that `MatGeneric`
  // defines.
  Material& Dome(int32_t variant) {
    return Make("MatSkyOld",
                [&](Material& m) { m.SetParamInt(MatGeneric::GenericRows().variant, variant); });
  }
  // A marker put in `blendState` before a bind. If it is still there afterwards, the bind left the
  // blend alone; this works as long as no real blend state has this value.
  static constexpr uint32_t kUnset = 12345;
};

// The far depths are compared exactly. That is sound because 1 - 2^-20, 1 - 2^-21 and 1 - 2^-23
// are multiples of 2^-24, the spacing of floats just below 1, so none of them is rounded.
TEST_F(SkyOld, TheDomeVariantChoosesDepthStateFarDepthAndBlend) {
  MatSkyOld& sky = Find<MatSkyOld>("MatSkyOld");
  const struct {
    int32_t variant;
    DepthMode depth;
    float far;
    bool blends;
    int32_t sortBias;
  } cases[] = {
      {0, DepthMode::kTest, 1.0f - 0x1p-23f, false, 0},
      {1, DepthMode::kTest, 1.0f - 0x1p-23f, true, 7},
      {2, DepthMode::kTest, 1.0f - 0x1p-20f, true, 10},
      {4, DepthMode::kTestWrite, 1.0f - 0x1p-21f, true, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    Material& m = Dome(c.variant);
    EXPECT_EQ(m.SortBias(), c.sortBias);
    renderer_.blendState = kUnset;
    // A bind answers 1 for a variant of the table and 0 for one outside it. It must succeed here,
    // since the checks below read what this bind sent.
    ASSERT_EQ(sky.BindMaterial(0, 4, m, nullptr), 1);
    EXPECT_EQ(renderer_.depthState, renderer_.DepthModeState(c.depth));
    // The far depth fills all four floats of the block. The size is asserted before the loop
    // because an empty block would pass the loop without a single comparison.
    const std::vector<float>& depth = renderer_.constants[std::pair{1u, 2u}];
    ASSERT_EQ(depth.size(), 4u);
    for (const float value : depth) EXPECT_EQ(value, c.far);
    EXPECT_EQ(renderer_.blendState != kUnset, c.blends);
    EXPECT_EQ((renderer_.constants[{0u, 0u}].size()), 16u) << "the sky block";
  }
  // Ties the hexadecimal notation to the decimal one: 1 - 2^-21 is 0.99999952316..., and the
  // literal rounds to that same float.
  EXPECT_EQ(1.0f - 0x1p-21f, 0.99999952f);
}

TEST_F(SkyOld, TheReflectionModeBindsOnlyDepthBlendAndDepthState) {
  MatSkyOld& sky = Find<MatSkyOld>("MatSkyOld");
  MatSkyOldClouds& clouds = Find<MatSkyOldClouds>("MatSkyOldClouds");
  SkyOldView view;
  view.renderMode = MatSkyOld::kRenderModeReflection;
  sky.SetSkyView(view);
  clouds.SetSkyView(view);
  // Variant 4 is the telling choice: outside the reflection mode it binds `kTestWrite`, so finding
  // `kTest` below shows that the mode overrides the table.
  Material& dome = Dome(4);
  Material& layer = Make("MatSkyOldClouds");
  renderer_.constants.clear();
  sky.BindMaterial(0, 4, dome, nullptr);
  EXPECT_EQ(renderer_.blendState, renderer_.BlendState(BlendPreset::kOff));
  EXPECT_EQ(renderer_.depthState, renderer_.DepthModeState(DepthMode::kTest)) << "not the moon's";
  EXPECT_EQ(renderer_.constants.size(), 1u) << "only the depth";
  // Cleared again so that the dome's depth block is not counted against the clouds, which must
  // send no constants in this mode.
  renderer_.constants.clear();
  clouds.BindMaterial(0, 4, layer, nullptr);
  EXPECT_TRUE(renderer_.constants.empty());
}

TEST_F(SkyOld, AVariantOutsideTheTableDrawsNothingAndIsReportedOncePerMaterial) {
  // The capture has to exist before the first bind, because the report comes with the first
  // refused bind of a material and is not repeated.
  test::EngineLogCapture log;
  MatSkyOld& sky = Find<MatSkyOld>("MatSkyOld");
  Material& bad = Dome(7);
  Material& negative = Dome(-1);
  // Three refused binds of one material must give one line. The later bind of `negative` adds its
  // own, so the log ends with 1 + 1 = 2 lines.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sky.BindMaterial(0, 4, bad, nullptr), 0);
    // The counter is read between the refused bind and the draw, so the comparison shows that
    // `DrawGeometry` itself holds back after a bind that answered 0.
    const int drawn = renderer_.draws;
    sky.DrawGeometry(0, MaterialGeometry{});
    EXPECT_EQ(renderer_.draws, drawn);
  }
  sky.BindMaterial(0, 4, negative, nullptr);
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) lines.push_back(line.text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("variant 7"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(bad.NameText()), std::string::npos) << lines[0];
  // Called after the lines were copied, so whatever it logs does not change the count. The check
  // is that the call returns for a variant without a table entry.
  sky.SetSkyShaders(0, bad, kDefBasic);
}

TEST_F(SkyOld, StarsWithoutEmissionHaveNoColourAndFlaresBindTheirQuad) {
  MatSkyOldStars& stars = Find<MatSkyOldStars>("MatSkyOldStars");
  Material& m = Make("MatSkyOldStars", [](Material& m) {
    const float black[4] = {0, 0, 0, 1};
    m.SetParamVector(MatWorldClass::WorldRows().emissive, black);
  });
  const MaterialConstants block = stars.StarVertexConstants(m);
  // Row 3 holds the colour. Its fourth component must be 0 as well, although the emissive alpha is
  // 1: it comes from the weighted sum of red, green and blue, not from that alpha.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(block.Float(3, c), 0.0f) << c;
  EXPECT_FALSE(m.GetParamBool(MatWorldClass::WorldRows().zEnable));
  stars.BeginPass(0, nullptr, 4);
  EXPECT_EQ((renderer_.constants[std::pair{0u, 4u}].size()), 16u) << "the pixel fog rows";
  Material& lit = Make("MatSkyOldStars", [](Material& m) {
    const float white[4] = {1, 1, 1, 1};
    m.SetParamVector(MatWorldClass::WorldRows().emissive, white);
  });
  const MaterialConstants bright = stars.StarVertexConstants(lit);
  EXPECT_FLOAT_EQ(bright.Float(3, 3), 1.0f) << "0.3 + 0.59 + 0.11";
  EXPECT_FLOAT_EQ(bright.Float(3, 0), 1.0f);

  // The position is kept and the two sizes are doubled: 0.1 becomes 0.2 and 0.05 becomes 0.1.
  // Doubling a float is exact, so plain equality holds.
  EXPECT_EQ(MatSkyOldFlares::FlareQuad({0.5f, 0.5f, 0.1f, 0.05f}),
            (std::array<float, 4>{0.5f, 0.5f, 0.2f, 0.1f}));
  MatSkyOldFlares& flares = Find<MatSkyOldFlares>("MatSkyOldFlares");
  // The flare must be set before the draw, since `DrawGeometry` sends the quad itself; no material
  // is bound here.
  flares.SetFlare({0.5f, 0.5f, 0.1f, 0.05f});
  flares.DrawGeometry(0, MaterialGeometry{});
  EXPECT_EQ((renderer_.constants[std::pair{1u, 3u}]), (std::vector<float>{0.5f, 0.5f, 0.2f, 0.1f}));
  Material& flare = Make("MatSkyOldFlares");
  EXPECT_EQ(flare.SortGroup(), 6);
  EXPECT_EQ(flare.SortBias(), 15);
}

TEST_F(SkyOld, TheStarsSampleTheViewsSharedTextureAtVertexSlotZero) {
  MatSkyOldStars& stars = Find<MatSkyOldStars>("MatSkyOldStars");
  Material& m = Make("MatSkyOldStars");
  const TextureRef shared = renderer_.CreateTexture("shared", 4, 4, 28, 0, 1);
  RenderView view;
  // The view holds a plain pointer, so `shared` has to stay alive for as long as the view is used.
  view.sharedTexture = shared.Get();
  stars.BeginPass(0, &view, 4);
  stars.BindMaterial(0, 4, m, nullptr);
  const auto& slot = renderer_.vertexTextures[0];
  EXPECT_EQ(slot.texture, shared.Get());
  EXPECT_EQ(slot.filter, renderer_.FilterState(FilterPreset::kLinear));
  EXPECT_EQ(slot.address, renderer_.AddressState(AddressMode::kWrap));
  // The same material is bound again without a view. The slot must become null rather than keep
  // the texture of the earlier pass.
  stars.ResetRenderState(0);
  stars.BeginPass(0, nullptr, 4);
  stars.BindMaterial(0, 4, m, nullptr);
  EXPECT_EQ(renderer_.vertexTextures[0].texture, nullptr) << "no view, no texture";
}

}  // namespace sky_old_test
}  // namespace zrn
