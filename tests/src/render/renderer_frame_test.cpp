// The renderer module and its frame cycle, with and without a device.

#include <thread>

#include "core/zrn/module.h"
#include "src/render/zrn_rendquery.h"
#include "src/render/zrn_rendstates.h"
#include "src/system/engine.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using RendererFrame = RenderFixture;

// Drives the renderer through its module identity, frame counting, presenting and thread
// ownership. BeginFrame raises a depth that EndFrame lowers, and a nested set of pairs counts as
// one frame. Present first uses up a skip count, then ends one query of a three-entry fence ring
// and flushes, waiting once the ring is full. Readiness and the lost count are set before the
// calls under test, because they decide whether those calls do anything. Tests of pure counting
// run without a device; the fence tests read the recorded device calls.
TEST_F(RendererFrame, AnswersAsTheEnginesRendererModule) {
  IRenderer& renderer = WithoutDevice();
  EXPECT_STREQ(renderer.GetClassName(), "Renderer");
  for (const TypeInfo* type : {&Renderer::kTypeInfo, &Module::kTypeInfo, &Item::kTypeInfo,
                               &ModuleSlotType(ModuleSlot::kRenderer)})
    EXPECT_TRUE(renderer.IsKindOf(type)) << type->name;
  EXPECT_FALSE(renderer.IsKindOf(&ModuleSlotType(ModuleSlot::kPipeline)));
  EXPECT_EQ(renderer.GetPlatformCount(), 3u);
  // With three platforms, index 2 is the last valid one and 3 the first refused. 0xFFFFFFFF would
  // slip past a signed comparison as -1.
  const struct {
    uint32_t index;
    const char* name;
  } kNames[] = {{0, "GPU platform"},
                {2, "GPU platform"},
                {3, "GPU platform unknown index"},
                {0xFFFFFFFF, "GPU platform unknown index"}};
  for (const auto& c : kNames) EXPECT_STREQ(renderer.GetPlatformName(c.index), c.name) << c.index;
}

TEST_F(RendererFrame, AnOfflineShaderCacheIsNotGeneratedAndSaysSo) {
  IRenderer& renderer = WithoutDevice();
  EXPECT_FALSE(renderer.GenerateOfflineShaderCache());
  // Asserted, because back() on an empty list below would be undefined.
  ASSERT_EQ(Count("No offline shaders cache generated, GENERATE_SHADERS_OFFLINE is not enabled"),
            1u);
  EXPECT_EQ(Lines().back().level, uint32_t{kLogError});
}

TEST_F(RendererFrame, ANewRenderersContextStartsWithTheDefaultDepthState) {
  // Run alone, this is the process's first renderer: the presets' handles
  // are not yet set when its constructor begins.
  IRenderer& renderer = WithoutDevice();
  // -1 is the unset handle. Without this check, two unset handles would compare equal and the next
  // line would pass.
  EXPECT_NE(DepthPresetTestWrite, -1);
  EXPECT_EQ(renderer.State().depthStencilPreset, DepthPresetTestWrite);
}

TEST_F(RendererFrame, RegistrationMakesItTheCurrentRenderer) {
  IRenderer& renderer = WithoutDevice();
  renderer.OnAttach();
  EXPECT_EQ(CurrentRenderer(), &renderer);
  // The renderer reference dangles from here on, so only the global pointer may be looked at.
  DestroyRenderer();
  EXPECT_EQ(CurrentRenderer(), nullptr);
}

TEST_F(RendererFrame, CounterAdvancesOnlyForBegunFrames) {
  IRenderer& renderer = WithoutDevice();
  EXPECT_EQ(renderer.FrameCounter(), 1u);
  // An EndFrame with no BeginFrame before it lowers the depth to -1 but counts no frame.
  renderer.EndFrame();
  EXPECT_EQ(renderer.FrameCounter(), 1u);
  EXPECT_EQ(renderer.FrameDepth(), -1);
  // Brings the depth back from -1 to 0, so the pairs in the loop start balanced and end at 0.
  renderer.RaiseFrameDepth();
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(renderer.BeginFrame(), IRenderer::kOk);
    EXPECT_TRUE(renderer.FrameBegun());
    renderer.EndFrame();
  }
  // The counter starts at 1, and three begun frames take it to 4.
  EXPECT_EQ(renderer.FrameCounter(), 4u);
  EXPECT_EQ(RenderFrameNumber(), 4u);
  EXPECT_EQ(RenderUseStamp(), 7u);
  EXPECT_EQ(renderer.FrameDepth(), 0);
}

TEST_F(RendererFrame, NestedBeginFramesCountOneFrame) {
  IRenderer& renderer = WithoutDevice();
  renderer.BeginFrame();
  renderer.BeginFrame();
  EXPECT_EQ(renderer.FrameDepth(), 2);
  renderer.EndFrame();
  renderer.EndFrame();
  EXPECT_EQ(renderer.FrameCounter(), 2u);
}

TEST_F(RendererFrame, LostDeviceRefusesFramesAndPresents) {
  IRenderer& renderer = WithDevice();
  // Set to ready so that the lost count alone is what refuses the frame.
  renderer.SetDeviceReady(true);
  renderer.SetDeviceLostCount(1);
  EXPECT_EQ(renderer.BeginFrame(), IRenderer::kFailed);
  // A refused BeginFrame raises no depth, so closing it with EndFrame would take the depth below
  // zero.
  EXPECT_EQ(renderer.FrameDepth(), 0);
  renderer.Present();
  EXPECT_EQ(renderer.PresentSkipCount(), 1u);
}

TEST_F(RendererFrame, FirstPresentOnlyLowersTheSkipCounter) {
  IRenderer& renderer = WithDevice();
  renderer.Present();  // not ready: nothing at all
  EXPECT_EQ(renderer.PresentSkipCount(), 1u);
  renderer.SetDeviceReady(true);
  // The first ready Present lowers the skip count from 1 to 0 and must add no device call; the
  // next one is the first to reach the device.
  const size_t before = Device().calls.size();
  renderer.Present();
  EXPECT_EQ(renderer.PresentSkipCount(), 0u);
  EXPECT_EQ(Device().calls.size(), before);
  renderer.Present();
  EXPECT_EQ(Device().CallCount("End"), 1u);
  EXPECT_EQ(Device().CallCount("Flush"), 1u);
  EXPECT_EQ(Device().CallCount("GetDeviceRemovedReason"), 1u);
}

TEST_F(RendererFrame, WithoutDeviceFlushAndPresentsTouchNothingWhileFramesAdvance) {
  IRenderer& renderer = WithoutDevice();
  renderer.SetDeviceReady(true);
  for (int frame = 0; frame < 3; ++frame) {
    renderer.BeginFrame();
    renderer.Flush(true);
    renderer.ClearAndPresent();
    renderer.Present();
    renderer.EndFrame();
  }
  EXPECT_EQ(renderer.FrameCounter(), 4u);
  // The first Present after readiness still uses up the skip count, even with no device behind it.
  EXPECT_EQ(renderer.PresentSkipCount(), 0u);
  EXPECT_EQ(renderer.Device(), nullptr);
  EXPECT_TRUE(renderer.RegisteredResources().empty());
}

TEST_F(RendererFrame, FenceRingKeepsAtMostTwoFramesQueued) {
  IRenderer& renderer = WithDevice();
  renderer.SetDeviceReady(true);
  ASSERT_EQ(Device().queries.size(), 3u);
  renderer.Present();  // swallowed
  renderer.Present();
  renderer.Present();
  EXPECT_EQ(Device().CallCount("GetData"), 0u);
  // The third counted frame waits for the first, polling until it passes.
  Device().queries[0]->pendingPolls = 2;
  // The first counted Present ended query 0. Its two pending polls and the one that passes make
  // the three GetData calls.
  renderer.Present();
  EXPECT_EQ(Device().CallCount("GetData"), 3u);
  // Four presents less the swallowed one end each of the three queries exactly once.
  for (const auto& query : Device().queries) EXPECT_EQ(query->ends, 1);
}

TEST_F(RendererFrame, FlushWithWaitDrainsTheRing) {
  IRenderer& renderer = WithDevice();
  renderer.SetDeviceReady(true);
  renderer.Present();
  // The first Present was swallowed, so a single fence is outstanding when Flush starts.
  renderer.Present();
  renderer.Flush(true);
  EXPECT_EQ(Device().CallCount("ClearState"), 1u);
  // Three more frames were issued, each earlier one waited for.
  EXPECT_GE(Device().CallCount("GetData"), 2u);
}

TEST_F(RendererFrame, OwnerThreadIsTheAcquirerOrAnyWithImmediateRelease) {
  IRenderer& renderer = WithoutDevice();
  // With immediate release on, any thread passes as owner, so it has to be off for the refusal
  // below.
  SetImmediateReleaseForTest(false);
  EXPECT_TRUE(renderer.IsOwnerThread());  // no owner yet
  renderer.AcquireOwnership();
  // Starts as true so that the false below can only have come from the thread. The join before
  // each read makes the write visible.
  bool otherIsOwner = true;
  std::thread([&] { otherIsOwner = renderer.IsOwnerThread(); }).join();
  EXPECT_FALSE(otherIsOwner);
  EXPECT_TRUE(renderer.IsOwnerThread());
  SetImmediateReleaseForTest(true);
  std::thread([&] { otherIsOwner = renderer.IsOwnerThread(); }).join();
  EXPECT_TRUE(otherIsOwner);
  EXPECT_NE(renderer.ReleaseOwnership(), 0u);
  // Nothing is held any more, so a second release returns 0 and not an error.
  EXPECT_EQ(renderer.ReleaseOwnership(), 0u);
}

}  // namespace
}  // namespace zrn::render_test
