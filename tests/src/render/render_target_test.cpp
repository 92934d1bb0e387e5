// Render targets: depth formats, sample counts, cube depth views, the
// resolve texture and the resolved depth texture.

#include "src/render/zrn_rendrendertarget.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using RenderTargets = RenderFixture;

// Builds render targets through the renderer and compares them with what the recording device was
// asked to make. The tests pass CreateRenderTarget a size, a colour format, a depth format, a
// multisample flag and texture flags, read back views, counts and flags, and release the target
// themselves. Device settings such as multisampleFormats and failTextures go in before the
// creation they steer, because the colour and depth surfaces are made inside that call.
constexpr uint32_t kColour = 87;

// The cast is unchecked, so the view must be a non-null one made by the recording device. The
// returned reference lives only as long as the view.
const GpuViewDesc& ViewDesc(DeviceView* view) {
  return static_cast<RecordedView*>(view)->desc;
}

TEST_F(RenderTargets, OnlyDepthFormatsAreAccepted) {
  IRenderer& renderer = WithDevice();
  // A renderer with a device already has its frame fences registered, so the check is against this
  // baseline and not against zero.
  const size_t registered = renderer.RegisteredResources().size();
  EXPECT_EQ(renderer.CreateRenderTarget(32, 32, kColour, 16, 0, 0, 0, "RTCache"), nullptr);
  EXPECT_EQ(Device().CallCount("CreateTexture2D"), 0u);
  EXPECT_EQ(renderer.RegisteredResources().size(), registered);
  // Depth 0 asks for no depth surface and gives no depth view. It also shows that colour 87 is
  // accepted by itself, so the refusal above is due to depth 16.
  for (uint32_t depth : {0u, 20u, 40u, 45u, 55u}) {
    RenderTarget* const target =
        renderer.CreateRenderTarget(32, 32, kColour, depth, 0, 0, 0, "RTCache");
    ASSERT_NE(target, nullptr) << depth;
    EXPECT_EQ(target->DepthViewCount(), depth == 0 ? 0u : 1u);
    EXPECT_EQ(target->TargetFlags(), 0x20u);
    target->Release();
  }
}

// With the flag set, the count is the smaller of the wanted count and the format's best, but at
// least 1: wanted 16 against a best of 8 gives 8, and wanted 0 gives 1. With the flag clear, a
// wanted 4 still gives 1.
TEST_F(RenderTargets, MultisamplingTakesTheWantedCountUpToTheFormatsBest) {
  IRenderer& renderer = WithDevice();
  Device().multisampleFormats[kColour] = 8;
  const struct {
    uint32_t wanted;
    uint32_t multisample;
    uint32_t samples;
  } kCases[] = {{4, 1, 4}, {16, 1, 8}, {0, 1, 1}, {4, 0, 1}};
  for (const auto& c : kCases) {
    // Must come before the creation, which receives only a flag and takes the count from the
    // renderer.
    renderer.SetWantedMultisample(c.wanted, 0);
    RenderTarget* const target =
        renderer.CreateRenderTarget(64, 64, kColour, 0, c.multisample, 0, 0, "RTCache");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->SampleCount(), c.samples) << c.wanted << " " << c.multisample;
    EXPECT_EQ(target->ResolvedTexture() != nullptr, c.samples > 1);
    target->Release();
  }
  EXPECT_EQ(Device().formatChecks, 1);  // the best count is found once per format
}

TEST_F(RenderTargets, MultisampledTargetsResolveIntoTheirPlainTexture) {
  IRenderer& renderer = WithDevice();
  Device().multisampleFormats[kColour] = 8;
  renderer.SetWantedMultisample(4, 0);
  RenderTarget* const target = renderer.CreateRenderTarget(64, 64, kColour, 0, 1, 0, 0, "RTCache");
  ASSERT_NE(target->ResolvedTexture(), nullptr);
  // The ordinary getter hands out the resolved texture's view; the multisampled surface is reached
  // through the unresolved getter alone.
  EXPECT_EQ(target->GetShaderResourceView(), target->ResolvedTexture()->ShaderResourceView());
  EXPECT_EQ(target->GetUnresolvedShaderResourceView(), target->ShaderResourceView());
  EXPECT_NE(target->GetShaderResourceView(), target->GetUnresolvedShaderResourceView());
  EXPECT_EQ(ViewDesc(target->ShaderResourceView()).dimension, uint32_t{kGpuView2DMultisample});
  target->Resolve();
  EXPECT_EQ(Device().resolves, 1);
  // 64 x 64 pixels at four bytes each give 16384; neither the extra samples nor the resolve
  // texture is counted.
  EXPECT_EQ(target->GetMemorySize(), 64u * 64 * 4);
  target->Release();
}

TEST_F(RenderTargets, CubeDepthHasSixViewsAndACubeShaderView) {
  IRenderer& renderer = WithDevice();
  RenderTarget* const target =
      renderer.CreateRenderTarget(16, 16, 0, 40, 0, 0, TEXFLAG_CUBE | 0x40, "RTCache");
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target->DepthViewCount(), 6u);
  // Each face has its own depth view, a single slice of a 2D array, while shaders get one view
  // over the whole cube.
  for (uint32_t slice = 0; slice < 6; ++slice) {
    EXPECT_EQ(ViewDesc(target->DepthView(slice)).firstSlice, slice);
    EXPECT_EQ(ViewDesc(target->DepthView(slice)).dimension, uint32_t{kGpuView2DArray});
    EXPECT_EQ(ViewDesc(target->DepthView(slice)).format, 40u);
  }
  const auto& texture = *static_cast<RecordedTexture*>(target->DepthTexture());
  EXPECT_EQ(texture.made.arraySize, 6u);
  // One typeless texture lets the depth views read it as format 40 and the shader view as format
  // 41.
  EXPECT_EQ(texture.made.format, 39u);  // typeless
  EXPECT_EQ(texture.made.bindFlags, uint32_t{kGpuBindDepthStencil | kGpuBindShaderResource});
  DeviceView* const depthView = target->GetDepthSurfaceSRV();
  ASSERT_NE(depthView, nullptr);
  EXPECT_EQ(ViewDesc(depthView).dimension, uint32_t{kGpuViewCube});
  EXPECT_EQ(ViewDesc(depthView).format, 41u);
  target->Release();
}

TEST_F(RenderTargets, ResolvedDepthTextureIsMadeOnce) {
  IRenderer& renderer = WithDevice();
  RenderTarget* const target =
      renderer.CreateRenderTarget(16, 8, kColour, 45, 0, 0, 0x40, "RTCache");
  Texture* const depth = target->GetResolvedDepthTexture();
  ASSERT_NE(depth, nullptr);
  // The second call must return the cached texture. It wraps the target's own depth texture, so
  // nothing is copied, and the view count below would reach 3 if it were built again.
  EXPECT_EQ(target->GetResolvedDepthTexture(), depth);
  EXPECT_EQ(depth->Format(), 46u);
  EXPECT_EQ(depth->Width(), 16u);
  EXPECT_EQ(depth->GetDeviceTexture(), target->DepthTexture());
  EXPECT_EQ(Device().CallCount("CreateShaderResourceView"), 2u);  // the colour's, the depth's
  target->Release();
  // Releasing the target must release the resolved depth texture with it, or a fourth entry would
  // remain.
  EXPECT_EQ(renderer.RegisteredResources().size(), 3u);  // the frame fences alone
}

TEST_F(RenderTargets, DepthCreationRetriesThenGivesUp) {
  IRenderer& renderer = WithDevice();
  const size_t registered = renderer.RegisteredResources().size();
  Device().failTextures = 2;
  RenderTarget* const retried = renderer.CreateRenderTarget(16, 16, 0, 40, 0, 0, 0, "RTCache");
  ASSERT_NE(retried, nullptr);
  retried->Release();
  Device().failTextures = 100;
  EXPECT_EQ(renderer.CreateRenderTarget(16, 16, 0, 40, 0, 0, 0, "RTCache"), nullptr);
  // Calls add up over both targets: two failures and a success make 3, then the second target
  // gives up after 5 failed attempts.
  EXPECT_EQ(Device().CallCount("CreateTexture2D"), 3u + 5u);
  EXPECT_EQ(renderer.RegisteredResources().size(), registered);
}

TEST_F(RenderTargets, WithoutDeviceTargetsExistWithoutDeviceTextures) {
  IRenderer& renderer = WithoutDevice();
  // The depth format is checked even when there is no device to refuse it.
  EXPECT_EQ(renderer.CreateRenderTarget(32, 32, kColour, 16, 0, 128, 0, "WidgetRenderTarget"),
            nullptr);
  RenderTarget* const target =
      renderer.CreateRenderTarget(32, 32, kColour, 40, 1, 128, 0, "WidgetRenderTarget");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetDeviceTexture(), nullptr);
  EXPECT_EQ(target->DepthTexture(), nullptr);
  // 0xA0 is the 0x20 seen on plain targets together with the 128 (0x80) passed in.
  EXPECT_EQ(target->TargetFlags(), 0xA0u);
  EXPECT_EQ(target->GetResolvedDepthTexture(), nullptr);
  EXPECT_EQ(target->GetMemorySize(), 0u);
  EXPECT_TRUE(target->IsKindOf(&Texture::kTypeInfo));
  EXPECT_STREQ(target->GetClassName(), "RenderTarget");
  EXPECT_EQ(renderer.RegisteredResources().front(), target);
  target->Release();
  EXPECT_TRUE(renderer.RegisteredResources().empty());
}

}  // namespace
}  // namespace zrn::render_test
