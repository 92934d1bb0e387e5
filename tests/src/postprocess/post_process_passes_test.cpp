// The passes the effects draw, on the fake material renderer with a
// renderer on the recording device for the cached targets: the screen
// triangles, a pass into a target, the separable filter, the down-size, a
// caller's buffer, the render items, and the multi-pass effects (the depth
// of field's simple mode, the dynamic blur) with their samplers, blends and
// the frame copy they leave stale.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/postprocess/color_effects.h"
#include "src/postprocess/depth_of_field.h"
#include "src/postprocess/effect_support.h"
#include "src/postprocess/screen_blur_effects.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendvertexbuffer.h"
#include "src/system/file_system.h"
#include "src/system/file_system_posix.h"
#include "tests/src/postprocess/post_process_fixture.h"
#include "tests/src/render/recording_device.h"
#include "tests/support/temp_dir.h"

namespace zrn {
namespace {

using test::CountedShader;
using test::FakeMaterialRenderer;
using PassDraw = FakeMaterialRenderer::PassDraw;

// The cast relies on the shader having come from the fake renderer, whose shaders are
// CountedShader. A null shader becomes the text "none", so a failed comparison prints a readable
// value instead of crashing.
std::string KeyOf(const RendererShader* shader) {
  return shader != nullptr ? static_cast<const CountedShader*>(shader)->key : std::string("none");
}

// Passes on a 1920 x 1080 output with a current renderer whose cache gives
// the temporary targets.
class PassFixture : public test::PostProcessFixture {
 protected:
  PassFixture() {
    renderer_.width = 1920;
    renderer_.height = 1080;
    // The real renderer runs on recording handles and has to be current, because the effects look
    // there for temporary targets. Draws and states still go to the fake renderer_, whose output
    // size is set separately above.
    device_ = std::make_unique<IRenderer>();
    device_->AttachDevice(handles_.AsDevice(), handles_.AsContext(), handles_.AsFactory());
    SetCurrentRenderer(device_.get());
  }
  ~PassFixture() override {
    // The current renderer is cleared before the object is destroyed, so nothing can reach a dead
    // one through the global pointer. The two calls after it reset state kept outside the fixture,
    // which the next test would otherwise inherit.
    SetCurrentRenderer(nullptr);
    device_.reset();
    SetImmediateReleaseForTest(true);
    ForgetSampleCounts();
  }

  // Creates the class's shaders before the material is made and prepared. The class name must be a
  // registered one, since the lookup is used without a null check; Make would report it, but comes
  // later.
  Material& Ready(const char* className, const std::function<void(Material&)>& setUp = {}) {
    system_.FindClass(className)->CreateShaders();
    return Make(className, setUp);
  }
  // The cast is unchecked, so the name must belong to a post-process class. The returned reference
  // points at the class kept by the material system, not at a copy.
  const MatPostprocess& Shaders(const char* className) {
    MaterialClass* const found = system_.FindClass(className);
    found->CreateShaders();
    return static_cast<const MatPostprocess&>(*found);
  }
  // A target of the cache, given back by the test's end.
  RenderTarget* Target(uint32_t width, uint32_t height) {
    // Holders are kept by pointer so that they do not move when the vector grows, and the target
    // stays out of the cache while its holder lives. Two calls in a test therefore give two
    // different targets.
    held_.push_back(
        std::make_unique<HeldTarget>(device_->AcquireCachedTarget(width, height, 87, 0, 0, 0, 0)));
    return held_.back()->Get();
  }
  PostProcessEffect& Effect(const char* name) {
    // The stored reference keeps the effect alive until the fixture goes, so tests can use the
    // plain reference freely. Asking again for the same name gives the same effect. refs_ belongs
    // to the derived fixture and is released before the base's manager_.
    refs_.push_back(manager_.GetEffect(name));
    return static_cast<PostProcessEffect&>(*refs_.back());
  }
  // Cuts out one register of four floats. The range is not checked, so the vector must hold at
  // least 4 * (index + 1) values; tests usually assert the size first.
  static std::vector<float> Register(const std::vector<float>& values, size_t index) {
    return {values.begin() + 4 * index, values.begin() + 4 * index + 4};
  }

  render_test::RecordingDeviceHandles handles_;
  std::unique_ptr<IRenderer> device_;
  std::vector<std::unique_ptr<HeldTarget>> held_;
  std::vector<EffectRef> refs_;
  PostProcessView view_;
};

// An effect remembers where its six vertices lie in the shared vertex cache and the stamp the
// cache had then. While the stamp is unchanged a bind reuses them; a new stamp means they are lost
// and must be written again.
TEST_F(PassFixture, TheScreenTrianglesAreWrittenOnceUntilTheCacheDropsThem) {
  PostProcessEffect& effect = Effect("ColorsEffect");
  EXPECT_EQ(effect.StartVertex(), -1);
  // Before the first bind the start vertex is -1, which is no place to draw from, so the call must
  // do nothing.
  effect.DrawScreenTriangles(renderer_, 0);
  EXPECT_TRUE(renderer_.passDraws.empty()) << "nothing bound yet";

  ASSERT_TRUE(effect.BindScreenTriangles(renderer_, 0, 7));
  EXPECT_EQ(effect.StartVertex(), 6) << "byte offset 96 of 16-byte vertices";
  EXPECT_EQ(renderer_.streamStride, 16u);
  EXPECT_EQ(renderer_.streamDeclaration, 7u);
  // Six vertices of four floats make the two triangles. The last is the top-right corner at (1,
  // 1), and its fourth component 3 is that corner's place in the order bottom-left, top-left,
  // bottom-right, top-right used for the corner constants.
  ASSERT_EQ(renderer_.cachedVertices.size(), 24u);
  EXPECT_EQ(Register(renderer_.cachedVertices, 5), (std::vector<float>{1, 1, 1, 3}));
  effect.BindScreenTriangles(renderer_, 0, 7);
  EXPECT_EQ(renderer_.vertexWrites, 1) << "still in the cache";
  // The new stamp stands for a cache that started over, and the new offset for where the next
  // write lands. 320 / 16 gives start vertex 20, and the draws below must use it.
  renderer_.vertexCacheStamp = 2;
  renderer_.vertexCacheOffset = 320;
  effect.BindScreenTriangles(renderer_, 0, 7);
  EXPECT_EQ(renderer_.vertexWrites, 2);
  EXPECT_EQ(effect.StartVertex(), 20);

  effect.DrawScreenTriangles(renderer_, 0);
  // An explicit start vertex takes the place of the remembered one, for this draw alone.
  effect.DrawScreenTriangles(renderer_, 0, 3);
  ASSERT_EQ(renderer_.passDraws.size(), 2u);
  EXPECT_EQ(renderer_.passDraws[0].primitiveType, 4u);
  EXPECT_EQ(renderer_.passDraws[0].primitives, 2u);
  EXPECT_EQ(renderer_.passDraws[0].firstVertex, 20u);
  EXPECT_EQ(renderer_.passDraws[1].firstVertex, 3u);

  renderer_.vertexRoom = false;
  // A second effect is needed here: the first still has valid vertices in the cache and would not
  // ask for room. This one has none yet, so the full cache makes the bind fail.
  EXPECT_FALSE(Effect("FXAAEffect").BindScreenTriangles(renderer_, 0, 7));
}

TEST_F(PassFixture, APassDrawsIntoItsTargetOverItsViewportAndRestoresTheContexts) {
  const MatPostprocess& shaders = Shaders("DepthOfFieldEffect");
  PostProcessEffect& effect = Effect("DepthOfFieldEffect");
  // RenderPass draws the triangles bound here. Without this step the start vertex would be -1 and
  // no draw would be recorded.
  ASSERT_TRUE(effect.BindScreenTriangles(renderer_, 0, 1));
  // Uneven numbers that no pass sets by itself, so finding them again afterwards shows a real
  // restore and not a default.
  renderer_.SetViewport(0, 10, 20, 300, 200, 0.0f, 1.0f);
  Texture* const source = KeepTexture("source.edds", 64, 64);
  RenderTarget* const target = Target(32, 32);
  RendererShader* const pixel = shaders.FilterShader(3, false);
  RendererShader* const vertex = shaders.ScreenSpaceShader(1);
  // The viewport covers half the height of the 32 by 32 target, which shows that the pass uses the
  // given viewport and does not take the target's size.
  effect.RenderPass(renderer_, 0, source, target, {0, 0, 32, 16, 0, 1}, pixel, vertex);
  ASSERT_EQ(renderer_.passDraws.size(), 1u);
  const PassDraw& draw = renderer_.passDraws[0];
  EXPECT_EQ(draw.source, source);
  EXPECT_EQ(draw.target, target);
  EXPECT_EQ(draw.viewport.width, 32);
  EXPECT_EQ(draw.viewport.height, 16);
  EXPECT_EQ(draw.pixel, pixel);
  EXPECT_EQ(draw.vertex, vertex);
  EXPECT_TRUE(renderer_.targets.empty()) << "popped";
  EXPECT_EQ(renderer_.pops, 1);
  EXPECT_EQ(renderer_.viewport, (std::vector<int32_t>{10, 20, 300, 200})) << "restored";

  // With a null target nothing is pushed, so nothing may be popped: the count stays at one. An
  // extra pop would take away a target that the caller had set.
  effect.RenderPass(renderer_, 0, source, nullptr, {0, 0, 8, 8, 0, 1}, pixel, vertex);
  EXPECT_EQ(renderer_.passDraws.back().target, nullptr) << "the current target";
  EXPECT_EQ(renderer_.pops, 1);
  // The missing shader has to be noticed before the target is pushed. Pops staying at one and two
  // draws in total show that the pass left no half-finished state.
  effect.RenderPass(renderer_, 0, source, target, {0, 0, 8, 8, 0, 1}, nullptr, vertex);
  EXPECT_EQ(renderer_.passDraws.size(), 2u) << "no shader: nothing drawn";
  EXPECT_EQ(renderer_.pops, 1);
}

TEST_F(PassFixture, ABufferIsDrawnAsAStripWithTheCallersLayout) {
  CountedShader vertex("v", &renderer_.shaderReleases);
  CountedShader pixel("p", &renderer_.shaderReleases);
  VertexBuffer* const buffer = device_->CreateVertexBuffer(0, 4, 24);
  ASSERT_NE(buffer, nullptr);
  // Declaration 9, stride 24 and count 6 just have to arrive unchanged. Type 5 is the strip,
  // against the 4 recorded for the screen triangles, and no bound screen triangles are needed
  // because the caller brings the vertices.
  PostProcessEffect::DrawBuffer(renderer_, 0, &vertex, &pixel, 9, buffer, 24, 6);
  ASSERT_EQ(renderer_.passDraws.size(), 1u);
  EXPECT_EQ(renderer_.passDraws[0].primitiveType, 5u);
  EXPECT_EQ(renderer_.passDraws[0].primitives, 6u);
  EXPECT_EQ(renderer_.streamDeclaration, 9u);
  EXPECT_EQ(renderer_.streamStride, 24u);
  EXPECT_EQ(renderer_.stripBuffer, buffer);
  EXPECT_EQ(renderer_.passDraws[0].pixel, &pixel);
  PostProcessEffect::DrawBuffer(renderer_, 0, &vertex, nullptr, 9, buffer, 24, 6);
  EXPECT_EQ(renderer_.passDraws.size(), 1u);
  // The creation gave the test one reference, which it returns here while the device still exists.
  buffer->Release();
}

class SeparableFilterPass : public PassFixture {
 protected:
  SeparableFilterPass() : shaders_(Shaders("DepthOfFieldEffect")) {
    // Binding comes first because both filter passes draw the screen triangles. This call also
    // makes the effect entry 0 of refs_, which Filter depends on.
    Effect("DepthOfFieldEffect").BindScreenTriangles(renderer_, 0, shaders_.SharedDeclaration());
    weights_.fill(1.0f / 9);
  }
  bool Filter(RenderTarget* target, const PixelRect& rect, Texture* source, uint32_t count = 9) {
    // Passes both nine-tap shaders, the plain one and the clamping one, and leaves the choice to
    // SeparableFilter. A null source means the target is filtered in place.
    return static_cast<PostProcessEffect&>(*refs_[0]).SeparableFilter(
        renderer_, 0, shaders_, shaders_.FilterShader(9, false), shaders_.FilterShader(9, true),
        target, rect, 1920, 1080, weights_.data(), count, source, nullptr);
  }
  const MatPostprocess& shaders_;
  // Nineteen entries, so even the largest count tried below stays within the array.
  std::array<float, 19> weights_{};
};

// A separable filter replaces 81 taps with nine across and nine down. The first pass goes to a
// temporary target because a target cannot be read while it is drawn into; the second reads that
// and writes the real one.
TEST_F(SeparableFilterPass, NineTapsRunAcrossThenDownThroughATemporaryTarget) {
  RenderTarget* const target = Target(240, 135);
  Texture* const source = KeepTexture("source.edds", 240, 135);
  ASSERT_TRUE(Filter(target, {0, 0, 240, 135}, source));
  ASSERT_EQ(renderer_.passDraws.size(), 2u);
  const PassDraw& across = renderer_.passDraws[0];
  const PassDraw& down = renderer_.passDraws[1];
  EXPECT_EQ(across.source, source);
  ASSERT_NE(across.target, nullptr);
  EXPECT_NE(across.target, target) << "the temporary target";
  EXPECT_EQ(down.source, across.target);
  EXPECT_EQ(down.target, target);
  ASSERT_EQ(across.pixelConstants.size(), 4u * 11);
  for (uint32_t i = 0; i < 9; ++i) {
    // One texel is 1/240 across and 1/135 down, so tap 0 lies at -4/240 in the first pass and at
    // -4/135 in the second, there in the second component.
    EXPECT_FLOAT_EQ(across.pixelConstants[4 * (2 + i)], (static_cast<float>(i) - 4) / 240) << i;
    EXPECT_FLOAT_EQ(down.pixelConstants[4 * (2 + i) + 1], (static_cast<float>(i) - 4) / 135) << i;
    EXPECT_EQ(down.pixelConstants[4 * (2 + i)], 0) << i;
  }
  EXPECT_EQ(Register(across.pixelConstants, 0), (std::vector<float>{0, 0, 0, 0}))
      << "the rectangle covers the target: no clamp";
  EXPECT_EQ(KeyOf(across.pixel), "postprocess/ps_Filter/4 SIZE=9");
  EXPECT_EQ(KeyOf(across.vertex), "vs_screenspace/3 OUT_TEX=1");
  EXPECT_EQ(across.viewport.width, 240);
  // Taps past the border must repeat the edge texel. With wrapping, the opposite side of the image
  // would bleed in.
  EXPECT_EQ(across.address0, renderer_.AddressState(AddressMode::kClamp));
  ASSERT_EQ(across.vertexConstants.size(), 32u) << "corner coordinates";
  EXPECT_FLOAT_EQ(across.vertexConstants[8], 1.0f);
  RenderTarget* const temporary = across.target;
  // Draws 2 and 3 belong to this second filter. Getting the same temporary target again shows that
  // the first filter returned it; otherwise the cache would have to make another one with each
  // call.
  ASSERT_TRUE(Filter(target, {0, 0, 240, 135}, source));
  EXPECT_EQ(renderer_.passDraws[2].target, temporary)
      << "the temporary target went back and serves the next filter";
}

// The rectangle is the upper left quarter of the target, so taps near its right and lower edges
// would reach pixels that are not part of it. That is why the clamping shader is chosen and the
// clamp register filled.
TEST_F(SeparableFilterPass, APartOfTheTargetIsFilteredInPlaceWithClampedTaps) {
  RenderTarget* const target = Target(480, 270);
  ASSERT_TRUE(Filter(target, {0, 0, 240, 135}, nullptr));
  ASSERT_EQ(renderer_.passDraws.size(), 2u);
  const PassDraw& across = renderer_.passDraws[0];
  EXPECT_EQ(across.source, target) << "in place";
  EXPECT_EQ(KeyOf(across.pixel), "postprocess/ps_Filter/4 SIZE=9 CLAMP");
  const std::vector<float> clamp = Register(across.pixelConstants, 0);
  // The rectangle ends at 240, so the largest u is the centre of texel 239, that is 239.5/480. The
  // smallest v is the centre of the first row, 0.5/270.
  EXPECT_FLOAT_EQ(clamp[0], 239.5f / 480);
  EXPECT_FLOAT_EQ(clamp[3], 0.5f / 270);
  // The divisor is the 480 of the texture that is read, not the rectangle's 240. Dividing by the
  // rectangle would double the width of the blur.
  EXPECT_FLOAT_EQ(across.pixelConstants[4 * 2], -4.0f / 480) << "taps scale by the target";
}

// The four refusals are a count of zero, a count of 19, an empty rectangle and a missing target.
// They answer false and draw nothing at all, so no half-filtered image is left behind.
TEST_F(SeparableFilterPass, TapCountsWithoutAShaderAndEmptyRectanglesDrawNothing) {
  RenderTarget* const target = Target(64, 64);
  EXPECT_FALSE(Filter(target, {0, 0, 64, 64}, nullptr, 0));
  EXPECT_FALSE(Filter(target, {0, 0, 64, 64}, nullptr, 19));
  EXPECT_FALSE(Filter(target, {0, 0, 0, 64}, nullptr));
  EXPECT_FALSE(Filter(nullptr, {0, 0, 64, 64}, nullptr));
  EXPECT_TRUE(renderer_.passDraws.empty());
}

// One call of Downsize and what it must choose. The shader key holds the taps per axis and whether
// they are clamped.
struct DownsizeDrawCase {
  uint32_t factor;
  bool bilinear;
  float sourceWidth;   // of the 1920-wide source's rectangle
  const char* shader;  // null: nothing drawn
  bool linear;
};

class DownsizePass : public PassFixture, public ::testing::WithParamInterface<DownsizeDrawCase> {};

TEST_P(DownsizePass, PicksTheTapsShaderFilterAndClamp) {
  const DownsizeDrawCase& c = GetParam();
  const MatPostprocess& shaders = Shaders("DepthOfFieldEffect");
  PostProcessEffect& effect = Effect("DepthOfFieldEffect");
  ASSERT_TRUE(effect.BindScreenTriangles(renderer_, 0, shaders.SharedDeclaration()));
  // The source is four times as wide and high as the target, yet the factor is a separate
  // argument: the tap choice follows the factor, not the two sizes.
  Texture* const source = KeepTexture("frame.edds", 1920, 1080);
  RenderTarget* const target = Target(480, 270);
  const bool drawn =
      effect.Downsize(renderer_, 0, shaders, source, target, c.factor, {0, 0, c.sourceWidth, 1080},
                      {0, 0, 480, 270}, 0, c.bilinear, nullptr);
  ASSERT_EQ(drawn, c.shader != nullptr);
  // Cases without a shader stop here, so the linear column of those rows is never compared.
  if (c.shader == nullptr) {
    EXPECT_TRUE(renderer_.passDraws.empty());
    return;
  }
  ASSERT_EQ(renderer_.passDraws.size(), 1u);
  const PassDraw& draw = renderer_.passDraws[0];
  EXPECT_EQ(KeyOf(draw.pixel), c.shader);
  EXPECT_EQ(draw.filter0,
            FilterKeyOf(c.linear ? SamplerFilterKind::kLinear : SamplerFilterKind::kPoint));
  EXPECT_EQ(draw.source, source);
  EXPECT_EQ(draw.target, target);
  EXPECT_EQ(draw.viewport.width, 480);
  // Clamping is needed just when the rectangle is a part of the source. For a width of 960 the
  // first constant is a largest u of about 0.5; for the full 1920 the register stays zero.
  const bool clamped = c.sourceWidth != 1920;
  EXPECT_EQ(draw.pixelConstants[0] != 0, clamped);
  // Half a texel of shift with bilinear sampling.
  EXPECT_FLOAT_EQ(draw.vertexConstants[0], c.linear ? 0.5f / 1920 : 0.0f);
}

// The taps match the plan tested without drawing: factor 4 takes two bilinear or four single taps
// per axis, factor 3 two point-sampled ones. Factors 5 and 16 have no shader in either mode tried.
INSTANTIATE_TEST_SUITE_P(
    Factors, DownsizePass,
    ::testing::Values(
        DownsizeDrawCase{3, true, 1920, "postprocess/ps_Downsize/4 COL SAMP=2", false},
        DownsizeDrawCase{2, true, 1920, "postprocess/ps_Downsize/4 COL SAMP=1", true},
        DownsizeDrawCase{4, true, 960, "postprocess/ps_Downsize/4 COL SAMP=2 CLAMP", true},
        DownsizeDrawCase{4, false, 1920, "postprocess/ps_Downsize/4 COL SAMP=4", false},
        DownsizeDrawCase{5, true, 1920, nullptr, true},
        DownsizeDrawCase{16, false, 1920, nullptr, false}));

TEST_F(PassFixture, ADownsizeWithAProviderDrawsItsVariantForTheTaps) {
  const MatPostprocess& shaders = Shaders("DepthOfFieldEffect");
  PostProcessEffect& effect = Effect("DepthOfFieldEffect");
  ASSERT_TRUE(effect.BindScreenTriangles(renderer_, 0, shaders.SharedDeclaration()));
  // A provider replaces the class's own down-size shaders with its own set, while the tap count
  // and clamp are chosen as before.
  DownSizeShaders provider(system_);
  ASSERT_TRUE(provider.Create("postprocess/ps_Own", 4, nullptr));
  Texture* const source = KeepTexture("frame.edds", 1920, 1080);
  RenderTarget* const target = Target(480, 270);
  ASSERT_TRUE(effect.Downsize(renderer_, 0, shaders, source, target, 8, {0, 0, 960, 1080},
                              {0, 0, 240, 270}, 0, true, &provider));
  // Factor 8 with bilinear sampling gives four taps, and 960 of the source's 1920 makes it clamp.
  // The key carries the provider's shader name in lower case.
  EXPECT_EQ(KeyOf(renderer_.passDraws.at(0).pixel), "postprocess/ps_own/4 SAMP=4 CLAMP");
}

// One call of AddRenderItem: the row, the list's mode, whether the material still has a class, and
// whether an item must appear.
struct ItemCase {
  int32_t row;
  int32_t listMode;
  bool withClass;
  bool added;
};

class RenderItems : public PassFixture, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(RenderItems, AreAddedForAMaterialOfAClassToARowTheListHas) {
  const ItemCase& c = GetParam();
  RenderList list(6);
  Material& material = Make("ColorsEffect");
  // The class is removed after Make has prepared the material, so this is a valid material that
  // just lacks a class, not a null one.
  if (!c.withClass) material.SetClass(nullptr);
  PostProcessEffect& effect = Effect("ColorsEffect");
  effect.AddRenderItem(&list, c.row, c.listMode, &material, 0x1234);
  // Counts over all passes of the list, so an item that landed in a wrong row is noticed as well.
  size_t items = 0;
  for (uint32_t pass = 0; pass < list.PassCount(); ++pass) items += list.Pass(pass).items.size();
  ASSERT_EQ(items, c.added ? 1u : 0u);
  if (!c.added) return;
  const RenderItem& item = *list.Pass(static_cast<uint32_t>(c.row)).items[0];
  // The value passes through unchanged. The item names its material through the binding and its
  // effect through the extra record, so both can be found again from the item alone.
  EXPECT_EQ(item.value, 0x1234u);
  EXPECT_EQ(item.state[0], kPostProcessItemKind);
  ASSERT_NE(item.binding, nullptr);
  EXPECT_EQ(item.binding->material, &material);
  ASSERT_NE(item.extra, nullptr);
  EXPECT_EQ(static_cast<const PostProcessItemRecord*>(item.extra)->owner, &effect);
  if (!c.withClass) material.SetClass(system_.FindClass("ColorsEffect"));
}

// The list has rows 0 to 5, so 5 is the last accepted, while 6 and -1 lie just outside. Modes 0
// and 6 take the item and mode 4 refuses it with everything else in order.
INSTANTIATE_TEST_SUITE_P(Cases, RenderItems,
                         ::testing::Values(ItemCase{4, 0, true, true}, ItemCase{5, 6, true, true},
                                           ItemCase{4, 4, true, false},
                                           ItemCase{4, 0, false, false},
                                           ItemCase{6, 0, true, false},
                                           ItemCase{-1, 0, true, false}));

// Size 2 halves 1920 by 1080 to 960 by 540, and one filter round is an across and a down pass.
// With the down-size before and the blend after, that makes four draws.
TEST_F(PassFixture, TheSimpleDepthOfFieldReducesFiltersAndBlendsTowardsTheReducedImage) {
  Material& material = Ready("DepthOfFieldEffect", [](Material& m) {
    m.SetParamBool(MatDepthOfField::kSimple, 1);
    m.SetParamInt(MatDepthOfField::kSimpleSize, 2);
    m.SetParamInt(MatDepthOfField::kSimpleGauss, 1);
  });
  Effect("DepthOfFieldEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_EQ(renderer_.passDraws.size(), 4u) << "down-size, two filter passes, the final pass";
  const PassDraw& downsize = renderer_.passDraws[0];
  ASSERT_NE(downsize.target, nullptr);
  EXPECT_EQ(downsize.target->Width(), 960u);
  EXPECT_EQ(downsize.target->Height(), 540u);
  EXPECT_EQ(KeyOf(downsize.pixel), "postprocess/ps_Downsize/4 COL SAMP=1");
  // Draw 2 is the down pass of the filter. Ending in the down-size's target lets the final pass
  // read one reduced image however many rounds have run.
  EXPECT_EQ(renderer_.passDraws[2].target, downsize.target) << "filtered in place";
  EXPECT_EQ(KeyOf(renderer_.passDraws[1].pixel), "postprocess/ps_Filter/4 SIZE=9");
  const PassDraw& final = renderer_.passDraws[3];
  EXPECT_EQ(final.target, nullptr) << "into the current target";
  // The final pass reads two images, the frame and the reduced one in slot 2, which is why its
  // vertex shader has two texture coordinates.
  EXPECT_EQ(renderer_.pixelTextures[2], downsize.target);
  EXPECT_EQ(KeyOf(final.vertex), "vs_screenspace/3 OUT_TEX=2");
  EXPECT_EQ(KeyOf(final.pixel), "postprocess/ps_dof/4 SIMPLE");
  // Taps after the first carry the previous pair.
  EXPECT_FLOAT_EQ(final.pixelConstants[4 * 3 + 2], final.pixelConstants[4 * 2]);
  // The reduced image's corners, as its second component.
  // (rounded one texel in against the larger clip).
  EXPECT_FLOAT_EQ(final.vertexConstants[8 + 1], 959.0f / 960);
  // The material's round count must come out as it went in. Using it up while looping would leave
  // the next frame without a filter.
  EXPECT_EQ(material.GetParamInt(MatDepthOfField::kSimpleGauss, 0), 1);
}

// At size 1 there is nothing to reduce, so the first filter round takes the frame image as its
// source and writes into the reduced target. Two rounds are four draws, plus the final one.
TEST_F(PassFixture, TheSimpleDepthOfFieldAtFullSizeFiltersStraightFromTheImage) {
  Material& material = Ready("DepthOfFieldEffect", [](Material& m) {
    m.SetParamBool(MatDepthOfField::kSimple, 1);
    m.SetParamInt(MatDepthOfField::kSimpleSize, 1);
    m.SetParamInt(MatDepthOfField::kSimpleGauss, 2);
  });
  Effect("DepthOfFieldEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_EQ(renderer_.passDraws.size(), 5u) << "no down-size, two filters, the final pass";
  // The final draw's source is the frame image, which serves here as the reference for what the
  // first filter read.
  Texture* const image = renderer_.passDraws[4].source;
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(renderer_.passDraws[0].source, image) << "the first filter reads the image";
  EXPECT_EQ(renderer_.passDraws[2].source, renderer_.passDraws[1].target)
      << "the second reads the reduced image";
}

// 1 / 4 is 0 in whole numbers, and an empty rectangle would leave the reduced image undrawn. The
// width is therefore held at 1, while the height is plainly 1080 / 4 = 270.
TEST_F(PassFixture, AOnePixelViewportReducesToOnePixelNotNone) {
  Material& material = Ready("DepthOfFieldEffect", [](Material& m) {
    m.SetParamBool(MatDepthOfField::kSimple, 1);
    m.SetParamInt(MatDepthOfField::kSimpleSize, 4);
    // Without filter rounds just the down-size and the final pass remain, so the first draw's
    // viewport is the reduced rectangle itself.
    m.SetParamInt(MatDepthOfField::kSimpleGauss, 0);
  });
  renderer_.SetViewport(0, 0, 0, 1, 1080, 0, 1);
  Effect("DepthOfFieldEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_EQ(renderer_.passDraws.size(), 2u);
  EXPECT_EQ(renderer_.passDraws[0].viewport.width, 1) << "the reduced rectangle";
  EXPECT_EQ(renderer_.passDraws[0].viewport.height, 270);
  EXPECT_EQ(renderer_.viewport, (std::vector<int32_t>{0, 0, 1, 1080})) << "restored";
}

// The two blurs swap between two reduced targets, since neither can be read and written at once.
// After an even number the result is back in the down-size's target, which the final blend then
// reads.
TEST_F(PassFixture, DynamicBlurOfTwentyBlursTwiceThroughTwoReducedCopies) {
  Material& material = Ready("DynamicBlurEffect");
  renderer_.SetViewport(0, 0, 0, 1920, 1080, 0, 1);
  Effect("DynamicBlurEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_EQ(renderer_.passDraws.size(), 4u) << "down-size, two blurs, the final blend";
  const PassDraw& downsize = renderer_.passDraws[0];
  EXPECT_EQ(KeyOf(downsize.pixel), "postprocess/ps_Downsize/4 COL SAMP=4") << "factor 8";
  ASSERT_NE(downsize.target, nullptr);
  // The copy is a sixteenth of the screen along each axis: 1920/16 = 120, and 1080/16 = 67.5 cut
  // to 67. The tap shader is nevertheless the one for factor 8.
  EXPECT_EQ(downsize.target->Width(), 120u);
  EXPECT_EQ(downsize.target->Height(), 67u);
  const PassDraw& first = renderer_.passDraws[1];
  const PassDraw& second = renderer_.passDraws[2];
  EXPECT_EQ(first.source, downsize.target);
  EXPECT_NE(first.target, downsize.target);
  EXPECT_EQ(second.source, first.target);
  EXPECT_EQ(second.target, downsize.target);
  // There is one clear for each blur. The first is of the target that blur is about to draw into.
  ASSERT_EQ(renderer_.clears.size(), 2u);
  EXPECT_EQ(renderer_.clears[0], std::make_pair(first.target, 0u));
  // The radius is 19 pixels as a fraction of the screen's width. Vertical offsets are fractions of
  // the height, so they are multiplied by 1920/1080; 19/1920 becomes 19/1080 and the blur spans
  // equal pixel distances both ways.
  const float radius = 19.0f / 1920;
  ASSERT_EQ(first.pixelConstants.size(), 28u);
  EXPECT_FLOAT_EQ(first.pixelConstants[0], 1.0f);
  // The direction (0.894, 0.447) is (2, 1) scaled to length one. The second blur's u of -0.447
  // fits the same direction turned by a right angle, so the two passes together spread the image
  // over an area and not along one line.
  EXPECT_FLOAT_EQ(first.pixelConstants[1], 0.8944272f * radius);
  EXPECT_FLOAT_EQ(first.pixelConstants[2], 0.4472136f * radius * 1920 / 1080);
  EXPECT_FLOAT_EQ(second.pixelConstants[1], -0.4472136f * radius);
  const std::array<float, 6> weights = DynamicBlurWeights();
  // Seven registers in all: the weights stand in first components, the sixth of them in register
  // 6. Comparing with the weight function keeps the test free of copied numbers.
  EXPECT_FLOAT_EQ(first.pixelConstants[4 * 6], weights[5]);
  EXPECT_NE(KeyOf(first.pixel).find("FINAL_PASS=0"), std::string::npos) << KeyOf(first.pixel);
  EXPECT_EQ(first.viewport.width, 120) << "the reduced copy's size";

  // The last pass lays the blurred copy in slot 1 over the frame image and goes to the current
  // target. It uses the FINAL_PASS=1 variant of the shader that the blurs used with 0.
  const PassDraw& blend = renderer_.passDraws[3];
  EXPECT_EQ(blend.target, nullptr);
  EXPECT_NE(blend.source, nullptr) << "the frame image";
  EXPECT_EQ(renderer_.pixelTextures[1], downsize.target);
  EXPECT_NE(KeyOf(blend.pixel).find("FINAL_PASS=1"), std::string::npos) << KeyOf(blend.pixel);
  EXPECT_FLOAT_EQ(blend.pixelConstants[0], 1.0f);
  EXPECT_EQ(renderer_.viewport.size(), 4u);
  EXPECT_EQ(renderer_.viewport[2], 1920) << "the viewport restored after the blurs";
}

// A small blurriness takes a shorter way: a half-size copy with one bilinear tap, then the blend
// with strength 0.25. No blur draws in between, so there is no second target and nothing to clear.
TEST_F(PassFixture, DynamicBlurOfAHalfOnlyReducesAndBlendsAQuarter) {
  Material& material = Ready(
      "DynamicBlurEffect", [](Material& m) { m.SetParamFloat(MatDynamicBlur::kBlurriness, 0.5f); });
  Effect("DynamicBlurEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_EQ(renderer_.passDraws.size(), 2u);
  EXPECT_EQ(KeyOf(renderer_.passDraws[0].pixel), "postprocess/ps_Downsize/4 COL SAMP=1");
  EXPECT_EQ(renderer_.passDraws[0].target->Width(), 960u);
  EXPECT_FLOAT_EQ(renderer_.passDraws[1].pixelConstants[0], 0.25f);
  EXPECT_TRUE(renderer_.clears.empty());
}

TEST_F(PassFixture, GradingWithoutATableReadsTheIdentityTableTrilinearly) {
  // Holds the class's own textures. It is a local and dies before the fixture's material system,
  // so the class has to give those textures up at the end of the test.
  render_test::RecordingDevice textures;
  renderer_.proceduralDevice = &textures;
  // This step creates the identity table, which an effect falls back on when its material brings
  // no table. It needs the procedural device set just before.
  system_.FindClass("ColorGradingEffect")->CreateDeviceResources(nullptr);
  Material& material = Ready("ColorGradingEffect");
  Effect("ColorGradingEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  Texture* const table = renderer_.pixelTextures[1];
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->Name().Name(), "ColorTableIdentityTexture");
  EXPECT_EQ(table->Width(), 16u);
  EXPECT_EQ(table->Height(), 16u);
  EXPECT_EQ(table->LevelDepth(0), 16u);
  EXPECT_EQ(table->Format(), 87u);
  const std::vector<unsigned char> texels = render_test::RecordingDevice::Of(*table).Packed(0);
  ASSERT_EQ(texels.size(), 16u * 16 * 16 * 4);
  // Texels are stored by slice, then row, then column, four bytes each: (15 * 16 + 0) * 16 + 15 =
  // 3855, times 4 is byte 15420. In an identity table the colour equals the position, so the two
  // coordinates at their end give 255 and the row at 0 gives 0.
  const size_t at = ((15 * 16 + 0) * 16 + 15) * 4;  // slice 15, row 0, column 15
  EXPECT_EQ((std::vector<unsigned char>(texels.begin() + at, texels.begin() + at + 4)),
            (std::vector<unsigned char>{255, 0, 255, 255}));
  // Trilinear filtering blends between slices as well as within one. Sixteen steps per channel
  // would otherwise show as bands.
  EXPECT_EQ(renderer_.filters[1], FilterKeyOf(SamplerFilterKind::kTrilinear));
  // Clamping keeps full black and full white at the table's ends; wrapping would blend them with
  // the opposite side.
  EXPECT_EQ(renderer_.addresses[1], renderer_.AddressState(AddressMode::kClamp));
  Texture* const own = KeepTexture("grade.edds", 32, 32);
  Material& graded = Make("ColorGradingEffect", [&](Material& m) {
    // The material gives back a reference to its texture, so it needs one of its own. The
    // fixture's reference must remain for the comparison below.
    own->AddRef();  // the material's
    m.SetParamTexture(MatColorGrading::kColorTable, own, 0);
  });
  Effect("ColorGradingEffect").Render(0, 0, view_, 0, nullptr, nullptr, &graded);
  EXPECT_EQ(renderer_.pixelTextures[1], own);
  // The scale is 31/32 for a table 32 texels high. It keeps colours 0 and 1 on the centres of the
  // first and last texel, where the table's end values are exact.
  EXPECT_FLOAT_EQ((renderer_.constants[{0, 0}][0]), 0.96875f);
  system_.FindClass("ColorGradingEffect")->ReleaseResources();  // before its device goes
}

// An effect, the parameter that makes it draw, and the filter expected for the image in slot 0.
struct SamplerCase {
  const char* effect;
  const char* row;  // a value that makes it draw, or null
  float value;
  SamplerFilterKind slot0;
};

class EffectSamplers : public PassFixture, public ::testing::WithParamInterface<SamplerCase> {};

TEST_P(EffectSamplers, FilterTheImageAsTheirPassNeedsAndLeaveTheFrameCopyStale) {
  const SamplerCase& c = GetParam();
  Material& material = Ready(c.effect, [&](Material& m) {
    // Three of the rows have no parameter, as their effects draw with the class's defaults. The
    // others would be skipped as having no visible result.
    if (c.row != nullptr) m.SetParamFloat(Row(c.effect, c.row), c.value);
  });
  PostProcessEffect& effect = Effect(c.effect);
  effect.Render(0, 0, view_, 0, nullptr, nullptr, &material);
  ASSERT_FALSE(renderer_.passDraws.empty());
  EXPECT_EQ(renderer_.passDraws.back().filter0, FilterKeyOf(c.slot0));
  EXPECT_EQ(renderer_.passDraws.back().address0, renderer_.AddressState(AddressMode::kClamp));
  // Having drawn, an effect must mark the frame copy as out of date. The second render then copies
  // once more; without that, effects in a chain would read the picture from before the previous
  // one and undo its work.
  const int copies = renderer_.frameCopies;
  effect.Render(0, 0, view_, 0, nullptr, nullptr, &material);
  EXPECT_EQ(renderer_.frameCopies, copies + 1) << "the next pass copies the image again";
}

// The colour effect is the one row with point filtering, because it changes a pixel by its own
// value. The rest expect linear filtering in their last draw.
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectSamplers,
    ::testing::Values(SamplerCase{"ColorsEffect", "Brightness", 1.5f, SamplerFilterKind::kPoint},
                      SamplerCase{"ChromAberEffect", nullptr, 0, SamplerFilterKind::kLinear},
                      SamplerCase{"RadialBlurEffect", "PowerX", 0.01f, SamplerFilterKind::kLinear},
                      SamplerCase{"FXAAEffect", nullptr, 0, SamplerFilterKind::kLinear},
                      SamplerCase{"FilmGrainEffect", "Intensity", 0.5f, SamplerFilterKind::kLinear},
                      SamplerCase{"DepthOfFieldEffect", nullptr, 0, SamplerFilterKind::kLinear}));

// The same image is bound twice with different filters: linear in slot 0, as the table above
// expects, and single texels in slot 1. Both bindings must stay, as one sampler cannot do both.
TEST_F(PassFixture, FxaaReadsSingleTexelsOfTheImageOnItsSecondSlot) {
  Material& material = Ready("FXAAEffect");
  Effect("FXAAEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  EXPECT_EQ(renderer_.pixelTextures[1], renderer_.passDraws.at(0).source);
  EXPECT_EQ(renderer_.filters[1], FilterKeyOf(SamplerFilterKind::kPoint));
}

// The simple grain needs no copy of the frame: it blends its noise over the current target, so its
// draw has no source image. The blend state it sets must not carry over into the next effect.
TEST_F(PassFixture, AnEffectAfterTheSimpleGrainDrawsWithBlendingOff) {
  Material& grain = Ready("FilmGrainEffect", [](Material& m) {
    m.SetParamFloat(MatFilmGrain::kIntensity, 0.5f);
    m.SetParamBool(MatFilmGrain::kSimple, 1);
  });
  Effect("FilmGrainEffect").Render(0, 0, view_, 0, nullptr, nullptr, &grain);
  EXPECT_EQ(renderer_.passDraws.at(0).blend, PassBlend::kAlpha);
  EXPECT_EQ(renderer_.passDraws.at(0).source, nullptr);
  // The noise image is repeated over the screen, so this slot wraps, unlike the clamped frame
  // images.
  EXPECT_EQ(renderer_.addresses[1], renderer_.AddressState(AddressMode::kWrap))
      << "the noise tiles";
  Material& colors =
      Ready("ColorsEffect", [](Material& m) { m.SetParamFloat(MatColors::kContrast, 1.5f); });
  Effect("ColorsEffect").Render(0, 0, view_, 0, nullptr, nullptr, &colors);
  // The colour effect writes finished pixels. With alpha blending left on, they would be mixed
  // with the old ones.
  EXPECT_EQ(renderer_.passDraws.at(1).blend, PassBlend::kOff);
}

}  // namespace
}  // namespace zrn

namespace zrn {
namespace {

TEST_F(PassFixture, TheSimpleDepthOfFieldWritesItsReducedImageBelowTheProfileFolderOnly) {
  vorn::test::TempDir temp;
  IFileSystemPosix files(false);
  // The profile is a folder inside the temporary one, not the temporary one itself. A file written
  // beside the profile is then still found by the count at the end.
  const std::filesystem::path profile = temp.Path() / "profile";
  files.MountProfile(profile.string().c_str());
  // The engine's file system is a global pointer and the one set here is a local object. The old
  // pointer is put back right after the render and before the first ASSERT, since a failing ASSERT
  // returns early and would leave the global pointing at a dead object.
  FileSystem* const previous = GetEngineFileSystem();
  SetEngineFileSystem(&files);
  Material& material = Ready("DepthOfFieldEffect", [](Material& m) {
    m.SetParamBool(MatDepthOfField::kSimple, 1);
    m.SetParamInt(MatDepthOfField::kSimpleSize, 2);
    // No filter rounds, so the saved image is the plain down-size. Saving belongs to the simple
    // mode and does not depend on the filter.
    m.SetParamInt(MatDepthOfField::kSimpleGauss, 0);
  });
  Effect("DepthOfFieldEffect").Render(0, 0, view_, 0, nullptr, nullptr, &material);
  SetEngineFileSystem(previous);
  const std::filesystem::path image = profile / "!depthoffieldSmall.dds";
  ASSERT_TRUE(std::filesystem::exists(image));
  const std::string saved = vorn::test::TempDir::Read(image);
  ASSERT_GE(saved.size(), 4u);
  // Files in the DDS format begin with these four characters, so the image was written with its
  // header and not as bare pixels.
  EXPECT_EQ(saved.substr(0, 4), "DDS ");
  // Walks the whole temporary folder and counts files, not folders. Exactly one proves that no
  // second image and no stray file outside the profile was written there.
  size_t written = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path()))
    written += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(written, 1u) << "nothing but the one image";
}

}  // namespace
}  // namespace zrn
