// SSAO, the underwater effect and the wet distortion: when each runs, the
// render items the scene's colour pass takes (from several threads at
// once), the occlusion's blur passes and constants, the noise texels, the
// underwater block, and the distortion's blur and shared mesh vertices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "src/base_world/render_list.h"
#include "src/postprocess/ssao_effect.h"
#include "src/postprocess/underwater_effect.h"
#include "src/postprocess/wet_distort_effect.h"
#include "src/render/pipeline/render_view.h"
#include "tests/src/postprocess/device_pass_fixture.h"

namespace zrn {
namespace {

using test::DevicePassFixture;
using test::PostProcessFixture;
using test::ShaderKey;
using PassDraw = test::FakeMaterialRenderer::PassDraw;

// One row of the activity table. The row names are resolved for the effect's class by Row(), and
// value is ignored when both names are null.
struct ItemEffectCase {
  const char* effect;
  const char* row;  // null: defaults only
  float value;
  const char* otherRow;  // a second row set to the same value, or null
  bool active;
};

class ItemEffectActivity : public PostProcessFixture,
                           public ::testing::WithParamInterface<ItemEffectCase> {};

// The parameters are written through the callback given to Make, and IsActive gets neither world
// nor block, so the answer can come from nothing but the material's values.
TEST_P(ItemEffectActivity, FollowsTheThresholds) {
  const ItemEffectCase& c = GetParam();
  Material& material = Make(c.effect, [&](Material& m) {
    if (c.row != nullptr) m.SetParamFloat(Row(c.effect, c.row), c.value);
    if (c.otherRow != nullptr) m.SetParamFloat(Row(c.effect, c.otherRow), c.value);
  });
  EffectRef effect = manager_.GetEffect(c.effect);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->IsActive(0, nullptr, nullptr, &material), c.active);
}

// The SSAO limit lies above 0.005 and includes 0.01, while an infinite intensity counts as off.
// For the wet distortion both powers at 0.004 stay inactive although their sum of 0.008 would pass
// 0.005, so the rows are compared one by one and either alone is enough at 0.005.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, ItemEffectActivity,
    ::testing::Values(
        ItemEffectCase{"SSAOEffect", nullptr, 0, nullptr, true},
        ItemEffectCase{"SSAOEffect", "Intensity", 0.005f, nullptr, false},
        ItemEffectCase{"SSAOEffect", "Intensity", 0.01f, nullptr, true},
        ItemEffectCase{"SSAOEffect", "Intensity", std::numeric_limits<float>::infinity(), nullptr,
                       false},
        ItemEffectCase{"WetDistortEffect", nullptr, 0, nullptr, false},
        ItemEffectCase{"WetDistortEffect", "EffectPowerTop", 0.004f, "EffectPowerBottom", false},
        ItemEffectCase{"WetDistortEffect", "EffectPowerTop", 0.005f, nullptr, true},
        ItemEffectCase{"WetDistortEffect", "EffectPowerBottom", 0.005f, nullptr, true}));

TEST_F(PostProcessFixture, TheUnderwaterEffectRunsOnlyWithItsBindingsBlock) {
  Material& material = Make("UnderWaterEffect");
  Material& other = Make("SSAOEffect");
  EffectRef effect = manager_.GetEffect("UnderWaterEffect");
  // The block belongs to the binding and is handed out as an untyped pointer. Whoever calls
  // CreateBinding gives it back through DestroyBinding of the same effect, as the last line does.
  void* const block = effect->CreateBinding(&material, nullptr, 0);
  ASSERT_NE(block, nullptr);
  // A new block has to start at zero, because it may be drawn from before SetUnderWaterParams has
  // filled it.
  for (const float value : static_cast<UnderWaterParams*>(block)->d) EXPECT_EQ(value, 0.0f);
  EXPECT_TRUE(effect->IsActive(0, nullptr, block, &material));
  EXPECT_FALSE(effect->IsActive(0, nullptr, nullptr, &material)) << "a slot without a block";
  EXPECT_FALSE(effect->IsActive(0, nullptr, block, &other)) << "a foreign material";
  // A null block is refused with false instead of being written, so a caller may pass on a slot
  // that got no block.
  EXPECT_FALSE(SetUnderWaterParams(nullptr, {}));
  EXPECT_TRUE(SetUnderWaterParams(block, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(static_cast<UnderWaterParams*>(block)->d[10], 10.0f);
  effect->DestroyBinding(block);
}

// The inputs are chosen so that the mixed colour is a round number: 0.25 x 4 for the sun plus 1
// for the ambient light gives C = 2. The later rows are that C times a block value, for example 2
// x d[3] = 6 and 2 x d[10] = 20.
TEST(UnderWaterConstants, MixTheLightingWithTheBlock) {
  ViewLighting lighting;
  for (int i = 0; i < 4; ++i) {
    lighting.sunDiffuse[i] = 4;
    lighting.ambient[i] = 1;
  }
  ViewFrustum frustum;
  frustum.eye = {1, 2, 3};
  frustum.nearPlane = 0.5f;
  UnderWaterParams block;
  // Slot 6 holds 99, a value no other input has, so that the loop at the end can recognise it if
  // it ever reached a row.
  block.d = {0.5f, 0.25f, 2, 3, 4, 5, 99, 7, 8, 9, 10};
  const std::array<float, 16> rows = UnderWaterPixelRows(lighting, frustum, 800, block);
  EXPECT_EQ(rows[2], 3.0f);
  EXPECT_EQ(rows[3], 0.5f) << "the near plane";
  EXPECT_EQ(rows[5], 800.0f) << "the depth range";
  // The density is stored as a negative exponent that leaves one hundredth at the distance d[2].
  // With d[2] = 2 the row is ln(0.01) / 2, about -2.303, and exp(-2.303 x 2) is 0.01 again.
  EXPECT_NEAR(std::exp(rows[6] * block.d[2]), 0.01f, 1e-6f);
  EXPECT_EQ(rows[7], 0.25f);
  EXPECT_FLOAT_EQ(rows[8], 2 * 3) << "C = 0.25 sun + ambient = 2";
  EXPECT_FLOAT_EQ(rows[15], 2 * 10);
  for (const float value : rows) EXPECT_NE(value, 99.0f) << "d6 is not read";
}

// A list mode and an enabled flag, with whether CollectItem is expected to add an item for them.
struct SsaoItemCase {
  int32_t listMode;
  bool enabled;
  bool added;
};

class SsaoItems : public PostProcessFixture, public ::testing::WithParamInterface<SsaoItemCase> {};

// Collects into pass 1 of a two-pass list and then follows the item to its record, since the draw
// finds the effect and the material through that record.
TEST_P(SsaoItems, GoToPassKindFiveUnlessTheListTakesNone) {
  const SsaoItemCase& c = GetParam();
  Material& material = Make("SSAOEffect");
  RenderList list(2);
  EffectRef effect = manager_.GetEffect("SSAOEffect");
  auto& ssao = static_cast<SSAOEffect&>(*effect);
  ssao.CollectItem(&list, 1, c.listMode, c.enabled, &material);
  ASSERT_EQ(list.Pass(1).items.size(), c.added ? 1u : 0u);
  // Nothing is left to check for a refused item, and indexing the empty pass below would read out
  // of range.
  if (!c.added) return;
  const RenderItem& item = *list.Pass(1).items[0];
  EXPECT_EQ(item.value, SSAOEffect::kSortValue);
  // The item's extra pointer is untyped. The cast holds because CollectItem stores an
  // EffectItemRecord there, and the draw relies on the same layout.
  const auto* const record = static_cast<const EffectItemRecord*>(item.extra);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->passKind, kPassKindAmbientOcclusion);
  EXPECT_EQ(record->effect, &ssao);
  EXPECT_EQ(record->item.binding.material, &material);
  EXPECT_EQ(item.transform[0], 1.0f) << "the identity";
}

// Mode 4 refuses the item even when enabled. Mode 7 still accepts it here, although DrawItem later
// declines to draw in that mode, so collecting and drawing have separate limits.
INSTANTIATE_TEST_SUITE_P(Modes, SsaoItems,
                         ::testing::Values(SsaoItemCase{0, true, true},
                                           SsaoItemCase{4, true, false},
                                           SsaoItemCase{5, false, false},
                                           SsaoItemCase{7, true, true}));

// Four threads take 2000 items each from one list, 8000 in all, with 40 extra bytes behind every
// item. The addresses are compared afterwards, which shows a shared or overlapping piece of memory
// whichever threads it was given to.
TEST(TakeRenderItem, ThreadsTakingAtOnceGetSeparateItems) {
  RenderList list(1, 4096);
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  constexpr uint32_t kExtra = 40;
  // The outer vector has its final size before a thread starts, and thread t appends to taken[t]
  // alone. The list is therefore the one object the threads change together, and needs no help
  // from a lock in the test.
  std::vector<std::vector<RenderItem*>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) taken[t].push_back(TakeRenderItem(&list, kExtra));
    });
  // The joins must come before the results are read, as they order the threads' writes before the
  // loops below.
  for (std::thread& thread : threads) thread.join();
  std::vector<const std::byte*> all;
  for (const auto& each : taken)
    for (RenderItem* item : each) {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % 8, 0u);
      // The extra bytes are reserved behind the item, but the pointer to them is left null for the
      // caller to set.
      EXPECT_EQ(item->extra, nullptr);
      all.push_back(reinterpret_cast<const std::byte*>(item));
    }
  // Once the addresses are sorted, a gap of at least one item plus its 40 bytes between neighbours
  // rules out an overlap for every pair, without comparing each item with all the others.
  std::sort(all.begin(), all.end());
  for (size_t i = 1; i < all.size(); ++i)
    ASSERT_GE(static_cast<size_t>(all[i] - all[i - 1]), sizeof(RenderItem) + kExtra)
        << "two items overlap";
  EXPECT_EQ(TakeRenderItem(nullptr, 0), nullptr);
}

// Rows 30 and 31 are the slope and offset of a ramp over the cosine. With the defaults it runs
// from 0.1 to 1: 0.1 / 0.9 - 0.1 / 0.9 is 0 and 1 / 0.9 - 0.1 / 0.9 is 1. The other expected
// numbers are products of default parameters, so a changed default in the material class shows up
// here.
TEST_F(PostProcessFixture, TheSsaoRowsCarryTheDefaultsAndInfinitiesForEqualCosines) {
  Material& material = Make("SSAOEffect");
  ViewFrustum frustum;
  frustum.nearPlane = 0.5f;
  frustum.farPlane = 2000;
  std::array<float, 40> rows = SsaoPixelRows(material, frustum, 1000, 1920, 1080);
  EXPECT_FLOAT_EQ(rows[30], 1 / 0.9f);
  EXPECT_FLOAT_EQ(rows[31], -0.1f / 0.9f);
  EXPECT_FLOAT_EQ(rows[1], 0.5f / 1000);
  EXPECT_FLOAT_EQ(rows[23], 1 / 2000.0f);
  // 300 / 1920 = 0.15625, so this row depends on the output's width and has to be computed again
  // when the size changes.
  EXPECT_FLOAT_EQ(rows[26], 60 * 5 / 1920.0f);
  EXPECT_FLOAT_EQ(rows[34], 15 * 0.2f);
  EXPECT_FLOAT_EQ(rows[35], 15 * 5 * 0.8f);
  EXPECT_FLOAT_EQ(rows[36], 99 * 1000 / 0.2f);
  // Both cosines are now 0.1, so the ramp has no width and the division by zero gives infinities.
  // They are expected to reach the constants as they are, not to be replaced by a finite value.
  material.SetParamFloat(MatSSAO::kCosAngle1, 0.1f);
  rows = SsaoPixelRows(material, frustum, 1000, 1920, 1080);
  EXPECT_TRUE(std::isinf(rows[30]));
  EXPECT_TRUE(std::isinf(rows[31]));
}

// A ray is the tangent times the depth range: 2 x 10 = 20 across and 1 x 10 = 10 up. The corners
// come in diagonal pairs and not round the screen, so code that pairs rays with vertices must keep
// this order.
TEST(SsaoCornerRays, ReachTheFarPlaneCornersAtTheDepthRange) {
  ViewFrustum frustum;
  frustum.tanX = 2;
  frustum.tanY = 1;
  const std::array<Vector3, 4> rays = CornerRays(frustum, 10);
  EXPECT_EQ(rays[0].x, -20.0f) << "top-left";
  EXPECT_EQ(rays[0].y, 10.0f);
  EXPECT_EQ(rays[0].z, 10.0f);
  EXPECT_EQ(rays[1].x, 20.0f) << "bottom-right";
  EXPECT_EQ(rays[1].y, -10.0f);
  EXPECT_EQ(rays[2].y, 10.0f) << "top-right";
  EXPECT_EQ(rays[3].x, -20.0f) << "bottom-left";
}

// A channel is (sin or cos + 1) x 0.5 x 255, cut to a byte. Angle 0 gives 127.5, cut to 127, and
// 255.
TEST(SsaoNoise, TexelsFollowTheSemiRandomAngle) {
  const std::array<uint8_t, 2> origin = SsaoNoiseTexel(0, 0);
  EXPECT_EQ(origin[0], 127);
  EXPECT_EQ(origin[1], 255);
  // Row 1, column 0: the angle truncates 6.9 to 6.
  const std::array<uint8_t, 2> next = SsaoNoiseTexel(1, 0);
  // With the angle cut to 6 the sine is about -0.279, which gives 91. Keeping 6.9 would give about
  // 201, so the truncation is part of the pattern and not a rounding detail.
  EXPECT_EQ(next[0], static_cast<uint8_t>((std::sin(6.0f) + 1) * 0.5f * 255));
  EXPECT_EQ(next[1], static_cast<uint8_t>((std::cos(6.0f) + 1) * 0.5f * 255));
}

// The variant is the pass count less two, held within 0 to 5. The shaders start at two passes,
// which is why a count of 0 also ends at variant 0 and does not wrap round below zero.
TEST(SsaoPasses, EightPassesTakeTheSevenPassVariant) {
  EXPECT_EQ(SsaoOcclusionVariant(2), 0u);
  EXPECT_EQ(SsaoOcclusionVariant(7), 5u);
  EXPECT_EQ(SsaoOcclusionVariant(8), 5u);
  EXPECT_EQ(SsaoOcclusionVariant(0), 0u);
}

// Gives the view a shadow texture to draw into and takes a material through the same two steps as
// a frame, collecting the item and then drawing it.
class SsaoDraw : public DevicePassFixture {
 protected:
  SsaoDraw() {
    // The target is held as long as the fixture's own members live. They are destroyed before
    // those of the base class, so it goes back while the base's device still exists.
    shadow_ =
        std::make_unique<HeldTarget>(device_->AcquireCachedTarget(1920, 1080, 87, 0, 0, 0, 0));
    renderView_.shadowTexture = shadow_->Get();
    view_.view = &renderView_;
  }
  // The item's draw of the effect for the material.
  void Draw(Material& material, int32_t passKind, int32_t listMode) {
    // The list lives for this call alone, so a test looks at what the renderer recorded and not at
    // the item.
    RenderList list(1);
    auto& ssao = Effect<SSAOEffect>("SSAOEffect");
    // Collecting uses list mode 0, which accepts the item, whatever mode the test asks for. The
    // requested mode goes to DrawItem, so a missing draw is the decision of the draw.
    ssao.CollectItem(&list, 0, 0, true, &material);
    // A failed assertion leaves this helper but not the test that called it, so the tests look at
    // drawn_ or the recorded draws afterwards.
    ASSERT_EQ(list.Pass(0).items.size(), 1u);
    const auto& materialClass = static_cast<const MatSSAO&>(*material.GetClass());
    drawn_ = materialClass.DrawItem(0, view_, passKind, listMode, material, *list.Pass(0).items[0],
                                    nullptr);
  }

  RenderView renderView_;
  std::unique_ptr<HeldTarget> shadow_;
  bool drawn_ = false;
};

TEST_F(SsaoDraw, WithoutBlurPassesTheFinalPassReadsTheUnblurredOcclusion) {
  Material& material = Ready("SSAOEffect", [](Material& m) {
    m.SetParamInt(MatSSAO::kNumBlurPasses, 0);
    m.SetParamInt(MatSSAO::kNumPasses, 4);
  });
  // Mode 6 is the highest one that still draws, so this also covers the upper edge of the allowed
  // modes.
  Draw(material, kPassKindAmbientOcclusion, 6);
  ASSERT_TRUE(drawn_);
  ASSERT_EQ(renderer_.passDraws.size(), 2u) << "the occlusion and the final pass";
  const PassDraw& occlusion = renderer_.passDraws[0];
  ASSERT_NE(occlusion.target, nullptr);
  EXPECT_EQ(occlusion.target->Format(), SSAOEffect::kOcclusionFormat);
  // The define carries the variant, 4 passes less two.
  EXPECT_NE(ShaderKey(occlusion.pixel).find("SSAO_PASSES_BIAS=2"), std::string::npos)
      << ShaderKey(occlusion.pixel);
  const PassDraw& final = renderer_.passDraws[1];
  EXPECT_EQ(final.target, shadow_->Get());
  EXPECT_EQ(renderer_.pixelTextures[1], occlusion.target) << "straight from the occlusion";
  EXPECT_EQ(renderer_.RenderState(0, kStateColorWriteMask), 15u) << "the mask restored";
  // The mask would also read 15 if nothing had ever touched it. Two or more writes show that it
  // was changed for the pass and then set back.
  EXPECT_EQ(renderer_.stateWrites[kStateColorWriteMask] >= 2, true);
}

// A blur pass is a pair of draws, so two passes make four, and with the occlusion and the final
// pass six. Blur size 3 picks the shader with twice as many taps.
TEST_F(SsaoDraw, BlurSizeThreeBlursWithTheSixTapShaderBetweenTwoTargets) {
  Material& material = Ready("SSAOEffect", [](Material& m) {
    m.SetParamInt(MatSSAO::kNumBlurPasses, 2);
    m.SetParamInt(MatSSAO::kBlurSize, 3);
  });
  Draw(material, kPassKindAmbientOcclusion, 0);
  ASSERT_EQ(renderer_.passDraws.size(), 6u) << "occlusion, two pairs of blurs, final";
  RenderTarget* const a = renderer_.passDraws[0].target;
  for (size_t pass = 1; pass <= 4; ++pass) {
    const PassDraw& blur = renderer_.passDraws[pass];
    EXPECT_EQ(ShaderKey(blur.pixel), "postprocess/ps_SSAOBlur/4 SIZE=6");
    // Target A is the one the occlusion was drawn into. Odd draws leave it and even draws return
    // to it, so after any number of pairs the result lies in A, where the final pass can find it.
    EXPECT_EQ(blur.target == a, pass % 2 == 0) << "horizontal into B, vertical back into A";
  }
  // The offsets are half a texel of the output: along x in component 8 for the horizontal draw,
  // along y in component 9 for the vertical one.
  EXPECT_FLOAT_EQ(renderer_.passDraws[1].vertexConstants[8], 0.5f / 1920);
  EXPECT_FLOAT_EQ(renderer_.passDraws[2].vertexConstants[9], 0.5f / 1080);
}

// The count is limited where the draws are made, not where the parameter is stored, so a value
// from a material file cannot stall a frame. Eight pairs plus two draws make 18, against two
// million and two without the limit.
TEST_F(SsaoDraw, AFileAskingForAMillionBlurPassesGetsTheSlidersEight) {
  Material& material =
      Ready("SSAOEffect", [](Material& m) { m.SetParamInt(MatSSAO::kNumBlurPasses, 1000000); });
  Draw(material, kPassKindAmbientOcclusion, 0);
  EXPECT_EQ(renderer_.passDraws.size(), 2u + 2 * 8);
}

// Each refusal changes one thing: first the pass kind is wrong in an allowed mode, then the kind
// is right in a mode one too high.
TEST_F(SsaoDraw, OnlyPassKindFiveOfAListModeUpToSixDraws) {
  Material& material = Ready("SSAOEffect");
  Draw(material, kPassKindPostProcess, 0);
  EXPECT_FALSE(drawn_);
  Draw(material, kPassKindAmbientOcclusion, 7);
  EXPECT_FALSE(drawn_);
  EXPECT_TRUE(renderer_.passDraws.empty());
}

// Follows the block from CreateBinding through the collected item to the pixel constants. DrawItem
// is not given the block itself, so the 4 that arrives must have come by way of the item.
TEST_F(DevicePassFixture, TheUnderwaterItemCarriesItsBlockToTheDraw) {
  Material& material = Ready("UnderWaterEffect");
  auto& effect = Effect<UnderWaterEffect>("UnderWaterEffect");
  void* const block = effect.CreateBinding(&material, nullptr, 0);
  SetUnderWaterParams(block, {0, 0, 4, 1, 1, 1, 0, 1, 1, 1, 1});
  RenderList list(1);
  effect.CollectItem(&list, 0, 4, true, block, &material);
  EXPECT_TRUE(list.Pass(0).items.empty()) << "list mode 4";
  effect.CollectItem(&list, 0, 0, true, block, &material);
  ASSERT_EQ(list.Pass(0).items.size(), 1u);
  const RenderItem& item = *list.Pass(0).items[0];
  EXPECT_EQ(item.value, UnderWaterEffect::kSortValue);
  EXPECT_EQ(static_cast<const EffectItemRecord*>(item.extra)->passKind, kPassKindPostProcess);
  const auto& materialClass = static_cast<const MatUnderWater&>(*material.GetClass());
  ASSERT_TRUE(materialClass.DrawItem(0, view_, 0, material, item));
  ASSERT_EQ(renderer_.passDraws.size(), 1u);
  EXPECT_EQ(ShaderKey(renderer_.passDraws[0].pixel), "postprocess/ps_UnderWater/4");
  EXPECT_FLOAT_EQ(renderer_.passDraws[0].pixelConstants[11], 4.0f) << "d2";
  // The block goes back after the draw that reads it, through the effect that made it.
  effect.DestroyBinding(block);
}

// Stands in for the random source with a counter, so neighbouring draws differ. The remainder
// keeps it within 0 to 32767, the range from which the phases are computed.
int CountingWetDraw() {
  static int next = 0;
  return next++ % 32768;
}

// A mesh vertex has five floats, two for the position and three for the phases. The lower edge of
// one row must match the upper edge of the next, or the distorted mesh would tear open between
// them.
TEST(WetDistortMesh, NeighbouringRowsShareTheirVerticesAndPhases) {
  const std::vector<float> mesh = WetDistortMesh(WetDistortPhases(&CountingWetDraw));
  ASSERT_EQ(mesh.size(), MatWetDistort::kMeshVertices * MatWetDistort::kVertexFloats);
  const auto vertex = [&](uint32_t row, uint32_t column, bool bottom) {
    // Rows count from 1 and columns from 0, and a column has its top vertex directly before its
    // bottom one. For row 2, column 10, bottom, the index is (kMeshColumns + 10) x 2 + 1.
    const size_t index = ((row - 1) * MatWetDistort::kMeshColumns + column) * 2 + (bottom ? 1 : 0);
    return std::vector<float>(mesh.begin() + 5 * index, mesh.begin() + 5 * index + 5);
  };
  // Positions may differ by rounding, as the two rows reach the same edge by different sums. The
  // phases must be equal to the bit, since they are one value used twice.
  const auto expectSame = [](const std::vector<float>& a, const std::vector<float>& b) {
    EXPECT_NEAR(a[0], b[0], 1e-5f);
    EXPECT_NEAR(a[1], b[1], 1e-5f);
    for (int k = 2; k < 5; ++k) EXPECT_EQ(a[k], b[k]) << k;
  };
  // After an even row the next column, after an odd row the same one.
  expectSame(vertex(2, 10, true), vertex(3, 11, false));
  expectSame(vertex(1, 10, true), vertex(2, 10, false));
  EXPECT_EQ(vertex(1, 0, false)[1], 1.0f);
  // Fifty rows share a height of 1, so one row is 0.02 high.
  EXPECT_FLOAT_EQ(vertex(1, 0, true)[1], 0.98f);
  EXPECT_NEAR(vertex(50, 81, true)[1], 0.0f, 1e-5f) << "the bottom edge";
  // Without this the checks for shared phases would also pass on a mesh whose phases are all the
  // same.
  EXPECT_NE(vertex(1, 0, false)[2], vertex(1, 1, false)[2]);
  EXPECT_TRUE(WetDistortMesh({}).empty()) << "too few phases";
}

// The source's smallest and largest draws are fed in directly. One step is about 2 pi / 32768 =
// 0.0002, so the tolerance of 0.001 at the upper end accepts a scale that stops one step short of
// pi.
TEST(WetDistortPhases, SpanMinusPiToPi) {
  const std::vector<float> low = WetDistortPhases([] { return 0; });
  const std::vector<float> high = WetDistortPhases([] { return 32767; });
  EXPECT_FLOAT_EQ(low[0], -3.1415927f);
  EXPECT_NEAR(high[0], 3.1415927f, 1e-3f);
}

TEST_F(DevicePassFixture, WetDistortionWithoutDownSizeBlursStraightFromTheImage) {
  Material& material = Ready("WetDistortEffect", [](Material& m) {
    m.SetParamInt(MatWetDistort::kBlurDownSize, 0);
    m.SetParamFloat(MatWetDistort::kEffectPowerTop, 0.5f);
  });
  // The mesh has to exist before Render, as the third draw takes its vertices from it.
  system_.FindClass("WetDistortEffect")->CreateDeviceResources(nullptr);
  auto& effect = Effect<WetDistortEffect>("WetDistortEffect");
  effect.Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_EQ(renderer_.passDraws.size(), 3u) << "two filter passes and the mesh";
  Texture* const image = renderer_.passDraws[0].source;
  ASSERT_NE(image, nullptr);
  // The source being a plain texture and no render target tells the copied frame from a down-sized
  // one.
  EXPECT_FALSE(image->IsKindOf(&RenderTarget::kTypeInfo)) << "the frame copy, no down-size";
  ASSERT_NE(renderer_.passDraws[1].target, nullptr);
  EXPECT_EQ(renderer_.passDraws[1].target->Width(), 1920u);
  const PassDraw& mesh = renderer_.passDraws[2];
  EXPECT_EQ(mesh.primitives, MatWetDistort::kMeshPrimitives);
  // Five floats of four bytes, the vertex layout of the mesh.
  EXPECT_EQ(renderer_.streamStride, 20u);
  EXPECT_FLOAT_EQ(mesh.vertexConstants[10], 0.5f) << "EffectPowerTop x BlurPower";
  EXPECT_FLOAT_EQ(mesh.vertexConstants[12], 4.1f);
  // The mesh goes back before the device does.
  system_.FindClass("WetDistortEffect")->ReleaseResources();
}

// With the default setting one more draw comes first, so the filter passes are draws 1 and 2. The
// sizes are 1920 / 4 and 1080 / 4.
TEST_F(DevicePassFixture, WetDistortionDownSizesToAQuarterByDefault) {
  Material& material = Ready("WetDistortEffect");
  Effect<WetDistortEffect>("WetDistortEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_GE(renderer_.passDraws.size(), 3u);
  const PassDraw& downsize = renderer_.passDraws[0];
  ASSERT_NE(downsize.target, nullptr);
  EXPECT_EQ(downsize.target->Width(), 480u);
  EXPECT_EQ(downsize.target->Height(), 270u);
  // The second filter pass ends in the target the down-size wrote, so a single small texture holds
  // the result for the mesh.
  EXPECT_EQ(renderer_.passDraws[2].target, downsize.target) << "filtered in place";
}

// The weights must add up to 1, or the blur would brighten or darken the picture. The tolerance
// covers the rounding of nine float additions.
TEST_F(PostProcessFixture, TheWetDistortionKernelHasNineNormalisedTaps) {
  EffectRef effect = manager_.GetEffect("WetDistortEffect");
  const GaussKernel& kernel = static_cast<WetDistortEffect&>(*effect).Kernel();
  ASSERT_EQ(kernel.taps.size(), 9u);
  float sum = 0;
  for (const float tap : kernel.taps) sum += tap;
  EXPECT_NEAR(sum, 1.0f, 1e-5f);
}

// The renderer never gets AttachDevice. Creating the resources must still report 0, since another
// result would count as a fault of the class.
TEST_F(PostProcessFixture, TheMeshClassesStayRegisteredOnARendererWithoutADevice) {
  IRenderer headless;
  SetCurrentRenderer(&headless);
  for (const char* name : {"WetDistortEffect", "RotBlurEffect"}) {
    MaterialClass* const found = system_.FindClass(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->CreateDeviceResources(nullptr), 0) << name << ": nothing is drawn, no fault";
  }
  // The renderer lives on the stack, so the global pointer to it is cleared before the test ends.
  SetCurrentRenderer(nullptr);
}

}  // namespace
}  // namespace zrn
