// Swap chains: made only with a window, a size and the device's swap
// chain, in the default format for format 0; their back buffer is wrapped
// in a render target that can be pushed; only a fullscreen one takes the
// selected output; a present syncs only fullscreen with vertical sync.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendswapchain.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

// Fixture with a device and a renderer that remembers each swap chain it made. Its destructor runs
// before the base fixture's, so these references are given back first. A test that destroys the
// renderer itself must not use Make, or a swap chain would still be held at teardown.
class SwapChains : public RenderFixture {
 protected:
  SwapChains() : renderer_(WithDevice()) {}
  ~SwapChains() override {
    for (SwapChain* swapChain : made_) swapChain->Release();
  }
  SwapChain* Make(uint32_t format = 0, uint32_t multisample = 0, uint32_t depthFormat = 0) {
    // The argument order changes here: Make takes multisample before the depth format,
    // CreateSwapChain takes the depth format first. Both are uint32_t, so the compiler would not
    // notice a swap.
    SwapChain* const swapChain =
        renderer_.CreateSwapChain(&window_, 64, 32, format, depthFormat, multisample);
    // Failed creations are not remembered, since the destructor releases every entry without a
    // null check.
    if (swapChain != nullptr) made_.push_back(swapChain);
    return swapChain;
  }
  // An unchecked cast: the view must be non-null and come from the recording device.
  static const RecordedView& ViewOf(DeviceView* view) { return static_cast<RecordedView&>(*view); }

  IRenderer& renderer_;
  // Its address alone is used, as a window handle that isn't null.
  int window_ = 0;
  std::vector<SwapChain*> made_;
};

TEST_F(SwapChains, FormatZeroMakesTheDefaultFormatAndAPushableWrapper) {
  SwapChain* const swapChain = Make();
  ASSERT_NE(swapChain, nullptr);
  // Format answers the format that was chosen, not the 0 that was asked for, and the device is
  // given the same one.
  EXPECT_EQ(swapChain->Format(), 87u);
  ASSERT_EQ(Device().swapChains.size(), 1u);
  EXPECT_EQ(Device().swapChains[0]->desc.format, 87u);
  EXPECT_EQ(Device().swapChains[0]->desc.bufferUsage, 0x70u);
  ASSERT_NE(swapChain->Target(), nullptr);
  // The wrapper holds the very view of the back buffer, so pushing it draws into the swap chain
  // itself and not into a copy.
  EXPECT_EQ(swapChain->Target()->ColourView(), swapChain->BackBufferView(0));
  EXPECT_TRUE(swapChain->Link().linked) << "registered";

  renderer_.PushSwapChainTarget(0, swapChain);
  EXPECT_EQ(renderer_.GetRenderTarget(0), swapChain->Target());
  EXPECT_EQ(renderer_.State().targetViews[0], swapChain->BackBufferView(0));
  EXPECT_EQ(renderer_.State().targetWidth, 64u);
  // Slot 0 is given back before the fixture releases the swap chain.
  renderer_.PopRenderTarget(0);
}

TEST_F(SwapChains, TheBackBufferViewIsMultisampledOnlyWhenAsked) {
  const struct {
    uint32_t multisample;
    uint32_t dimension;
  } cases[] = {{0, kGpuView2D}, {1, kGpuView2DMultisample}};
  for (const auto& c : cases) {
    SwapChain* const swapChain = Make(87, c.multisample);
    ASSERT_NE(swapChain, nullptr);
    EXPECT_EQ(ViewOf(swapChain->BackBufferView(0)).desc.dimension, c.dimension) << c.multisample;
    EXPECT_EQ(ViewOf(swapChain->BackBufferView(0)).desc.format, 87u);
  }
}

TEST_F(SwapChains, ADepthFormatGivesTheWrapperADepthBufferOfTheBackBuffersSamples) {
  // Format 87 is the one entry made here, with 8 samples, so the wanted 4 are possible for colour.
  // Depth format 20 gets no entry.
  Device().multisampleFormats[87] = 8;
  renderer_.SetWantedMultisample(4, 0);
  const struct {
    uint32_t depthFormat;
    uint32_t samples;
  } cases[] = {{0, 4}, {20, 1}};  // depth formats do not multisample here
  for (const auto& c : cases) {
    SwapChain* const swapChain = Make(87, 1, c.depthFormat);
    ASSERT_NE(swapChain, nullptr);
    // Colour and depth buffers bound together need equal sample counts. Without depth the back
    // buffer gets the wanted 4; with depth format 20 it must come down to 1 as well.
    EXPECT_EQ(Device().swapChains.back()->desc.sampleCount, c.samples) << c.depthFormat;
    if (c.depthFormat == 0) {
      EXPECT_EQ(swapChain->Target()->DepthTexture(), nullptr);
      continue;
    }
    ASSERT_NE(swapChain->Target()->DepthView(0), nullptr);
    const auto& depth = static_cast<const RecordedTexture&>(*swapChain->Target()->DepthTexture());
    EXPECT_EQ(depth.made.sampleCount, c.samples);
    EXPECT_EQ(depth.made.width, 64u);
    // A present looks at the back buffer again. The address check after it shows that the depth
    // texture isn't made anew each frame.
    swapChain->Present();
    EXPECT_EQ(swapChain->Target()->DepthTexture(), &depth) << "made once";
    renderer_.PushSwapChainTarget(0, swapChain);
    EXPECT_EQ(renderer_.State().depthView, swapChain->Target()->DepthView(0));
    renderer_.PopRenderTarget(0);
  }
}

TEST_F(SwapChains, NoWindowNoSizeOrNoDeviceSwapChainMakesNone) {
  EXPECT_EQ(renderer_.CreateSwapChain(nullptr, 64, 32, 0, 0, 0), nullptr);
  EXPECT_EQ(renderer_.CreateSwapChain(&window_, 0, 32, 0, 0, 0), nullptr);
  EXPECT_EQ(renderer_.CreateSwapChain(&window_, 64, 0, 0, 0, 0), nullptr);
  // A missing window or a zero size is refused before the device is asked, hence no call at all.
  EXPECT_EQ(Device().CallCount("CreateSwapChain"), 0u);
  Device().failSwapChains = 1;
  EXPECT_EQ(Make(), nullptr);
  // Here the arguments are good and the refusal comes from the device, so exactly one call is
  // recorded.
  EXPECT_EQ(Device().CallCount("CreateSwapChain"), 1u);

  // This comes last, and renderer_ is not used again once WithoutDevice has been called.
  IRenderer& server = WithoutDevice();
  EXPECT_EQ(server.CreateSwapChain(&window_, 64, 32, 0, 0, 0), nullptr);
}

TEST_F(SwapChains, OnlyAFullscreenSwapChainTakesTheSelectedOutput) {
  ASSERT_EQ(renderer_.Display().AddAdapter("GPU"), 0);
  ASSERT_EQ(renderer_.Display().AddOutput(0, "Screen"), 0);
  const auto output = std::make_shared<RecordedOutput>();
  ASSERT_TRUE(renderer_.Display().SetOutputDevice(0, 0, output));
  const struct {
    bool windowed;
    int ownerships;
  } cases[] = {{true, 0}, {false, 1}};
  // The windowed setting must be in place before Make, as it decides at creation whether the
  // output is taken. The counter is cleared in each pass because both rows share one output.
  for (const auto& c : cases) {
    output->ownerships = 0;
    renderer_.Presentation().windowed = c.windowed;
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(output->ownerships, c.ownerships) << c.windowed;
  }
}

TEST_F(SwapChains, PresentsSyncOnlyFullscreenWithVerticalSyncAndOccludedIsASuccess) {
  SwapChain* const swapChain = Make();
  ASSERT_NE(swapChain, nullptr);
  RecordedSwapChain& device = *Device().swapChains[0];
  const struct {
    bool windowed;
    bool verticalSync;
    uint32_t interval;
  } cases[] = {{true, true, 0}, {false, false, 0}, {false, true, 1}};
  // One swap chain serves all three rows, so the settings are read at each present and not fixed
  // at creation. Interval 1 needs both fullscreen and vertical sync.
  for (const auto& c : cases) {
    renderer_.Presentation().windowed = c.windowed;
    renderer_.Presentation().verticalSync = c.verticalSync;
    swapChain->Present();
    EXPECT_EQ(device.intervals.back(), c.interval) << c.windowed << c.verticalSync;
  }
  device.presentResult = kGpuOccluded;
  EXPECT_EQ(swapChain->Present(), kGpuOccluded);
  EXPECT_FALSE(GpuFailed(kGpuOccluded));
  // Three presents in the loop and the occluded one make four, yet there is still one recorded
  // back buffer.
  EXPECT_EQ(swapChain->BackBufferCount(), 1u) << "the same back buffer is recorded once";
}

TEST_F(SwapChains, AWindowThatCannotBeAttachedLeavesTheViewsToTheFirstPresent) {
  // A failed window association is logged but does not fail the creation. Until the first present
  // the swap chain has no target, so callers must expect null from Target.
  Device().failWindowAssociation = true;
  SwapChain* const swapChain = Make();
  ASSERT_NE(swapChain, nullptr);
  EXPECT_EQ(Count("Cannot attach window to device!"), 1u);
  EXPECT_EQ(swapChain->Target(), nullptr);
  swapChain->Present();
  ASSERT_NE(swapChain->Target(), nullptr);
  EXPECT_EQ(swapChain->Target()->ColourView(), swapChain->BackBufferView(0));

  // The target goes before a reset, because a wrapper still holding the back buffer would keep the
  // old buffers alive.
  swapChain->BeforeReset();
  EXPECT_EQ(swapChain->Target(), nullptr);
  EXPECT_EQ(swapChain->AfterReset(), IRenderer::kOk);
  EXPECT_EQ(Count("SwapChain::AfterReset"), 1u);
}

TEST_F(SwapChains, TheMainSwapChainIsPresentedAndItsBackBufferBoundToSlotZero) {
  SwapChain* const swapChain = Make();
  ASSERT_NE(swapChain, nullptr);
  renderer_.SetMainSwapChain(swapChain);
  EXPECT_EQ(swapChain->RefCount(), 2) << "the renderer holds its own reference";
  renderer_.SetDeviceReady(true);
  // Without this extra call the first row of the loop would find no new present on the device.
  renderer_.Present();  // the first request is swallowed
  RecordedSwapChain& device = *Device().swapChains[0];
  const struct {
    int32_t result;
    bool bound;
  } cases[] = {{kGpuOk, true}, {kGpuOccluded, true}, {kGpuFail, false}};
  for (const auto& c : cases) {
    // Emptying slot 0 and turning the scissor test on in each pass means that a bound target or a
    // cleared value must come from this very present, not from an earlier row.
    renderer_.SetRenderTarget(0, nullptr, 0, 0, 0);
    renderer_.State().SetValue(kValueScissorTest, 1);
    device.presentResult = c.result;
    const size_t presents = device.intervals.size();
    renderer_.Present();
    // A failing present still reaches the device once. What it leaves out is the binding of slot 0
    // and the return to default values.
    EXPECT_EQ(device.intervals.size(), presents + 1) << c.result;
    EXPECT_EQ(renderer_.GetRenderTarget(0) == swapChain->Target(), c.bound) << c.result;
    EXPECT_EQ(renderer_.State().values[kValueScissorTest], c.bound ? 0u : 1u)
        << "a shown frame starts from the context's defaults";
  }
  EXPECT_EQ(renderer_.BackBufferTarget(), swapChain->Target());
  EXPECT_EQ(Device().CallCount("GetDeviceRemovedReason"), 0u) << "only without a main swap chain";
}

TEST_F(SwapChains, TeardownGivesUpTheMainSwapChainAndItsBackBuffer) {
  // Made directly and not through Make, so that the fixture's destructor does not release it again
  // after the renderer is gone.
  SwapChain* const swapChain = renderer_.CreateSwapChain(&window_, 64, 32, 0, 0, 0);
  ASSERT_NE(swapChain, nullptr);
  renderer_.SetMainSwapChain(swapChain);
  // From here the renderer's reference is the last one, and teardown must let go of it.
  swapChain->Release();
  renderer_.SetDeviceReady(true);
  renderer_.Present();
  // The first present is swallowed; the second binds the back buffer, which gives teardown a
  // target to give up too.
  renderer_.Present();
  ASSERT_NE(renderer_.BackBufferTarget(), nullptr);
  DestroyRenderer();
  for (const std::string& line : Texts())
    EXPECT_EQ(line.find("not released"), std::string::npos) << line;
}

// A fullscreen main swap chain on the selected output, which has a gamma
// control of 256 points from 0 to 1.
class MainSwapChain : public SwapChains {
 protected:
  MainSwapChain() {
    renderer_.Display().AddAdapter("GPU");
    renderer_.Display().AddOutput(0, "Screen");
    output_->capabilities = {0, 1, 256, true};
    renderer_.Display().SetOutputDevice(0, 0, output_);
    renderer_.Presentation().windowed = false;
    // The output and the fullscreen setting come first, because creating a swap chain reads both.
    swapChain_ = renderer_.CreateSwapChain(&window_, 64, 32, 0, 0, 0);
    renderer_.SetMainSwapChain(swapChain_);
    // The renderer keeps the one remaining reference, so swapChain_ is valid just as long as it is
    // the main swap chain. made_ stays empty and the base destructor has nothing to release.
    swapChain_->Release();
    Device().swapChains[0]->containingOutput = output_;
  }
  // Member initializers run before the constructor body, which already needs the output.
  const std::shared_ptr<RecordedOutput> output_ = std::make_shared<RecordedOutput>();
  SwapChain* swapChain_ = nullptr;
};

TEST_F(MainSwapChain, NeutralGammaSendsTheIdentityRampAndTheCapabilitiesAreReadOnce) {
  renderer_.SetGammaRamp(0, 0, 0);
  renderer_.SetGammaRamp(0, 0, 40);
  ASSERT_EQ(output_->ramps.size(), 2u);
  // One ramp is three runs of 256 values, a run per channel. Value i is i / 256, so 51 gives about
  // 0.199 and the last one is 255 / 256, just under 1.
  const std::vector<float>& ramps = output_->ramps[0];
  ASSERT_EQ(ramps.size(), 3u * 256);
  for (uint32_t channel = 0; channel < 3; ++channel)
    for (uint32_t i = 0; i < 256; i += 51)
      EXPECT_FLOAT_EQ(ramps[channel * 256 + i], i / 256.0f) << channel << " " << i;
  EXPECT_GT(output_->ramps[1][0], 0.0f) << "brightness lifts black";
  // Two ramps were sent after a single read, so usable capabilities are kept.
  EXPECT_EQ(output_->capabilityReads, 1);
  EXPECT_EQ(Count("HWGamma allowed: <0.00, 1.00>, controll points 256, hw scale/bias supported"),
            1u);

  // Earlier ramps are dropped so that the count covers teardown alone. The fixture's shared
  // pointer keeps the output alive once the renderer is gone.
  output_->ramps.clear();
  DestroyRenderer();
  ASSERT_EQ(output_->ramps.size(), 1u) << "teardown sends the identity";
  // Value 128 of 256 is the middle of the identity ramp: 128 / 256 = 0.5.
  EXPECT_FLOAT_EQ(output_->ramps[0][128], 0.5f);
}

TEST_F(MainSwapChain, ClearAndPresentClearsTheBackBufferShowsItAndGivesSlotZeroBack) {
  renderer_.SetDeviceReady(true);
  renderer_.Present();
  // The first present is swallowed and this one binds the back buffer to slot 0, where the last
  // check expects it again.
  renderer_.Present();
  RenderTarget* const backBuffer = renderer_.BackBufferTarget();
  ASSERT_NE(backBuffer, nullptr);
  RecordedSwapChain& device = *Device().swapChains[0];
  const size_t presents = device.intervals.size();
  renderer_.PushRenderTarget(0, nullptr, 0, 0, 0);
  // A value other than 0 is planted so that the 0 read afterwards must have been written by the
  // clear.
  Device().clearColour[0] = 0.5f;
  renderer_.ClearAndPresent();
  EXPECT_EQ(Device().clearedView, backBuffer->ColourView());
  EXPECT_EQ(Device().clearColour[0], 0.0f);
  EXPECT_EQ(device.intervals.size(), presents + 1);
  // Undoes the null pushed above. ClearAndPresent must leave the target stack as deep as it found
  // it, or this pop would restore the wrong entry.
  renderer_.PopRenderTarget(0);
  EXPECT_EQ(renderer_.GetRenderTarget(0), backBuffer)
      << "the present bound it; the pops restored it";
}

TEST_F(MainSwapChain, WindowedTheSettingsAreOnlyStored) {
  renderer_.Presentation().windowed = true;
  renderer_.SetGammaRamp(-20, 10, 5);
  // The values are kept although no ramp was sent and the output was not asked for its
  // capabilities.
  EXPECT_EQ(renderer_.GammaSettings(), (std::array<int32_t, 3>{-20, 10, 5}));
  EXPECT_TRUE(output_->ramps.empty());
  EXPECT_EQ(output_->capabilityReads, 0);

  renderer_.Presentation().windowed = false;
  output_->capabilities.points = 0;  // no gamma control: asked again next time
  renderer_.SetGammaRamp(0, 0, 0);
  renderer_.SetGammaRamp(0, 0, 0);
  // With 0 points the answer is not kept, so two calls read twice, and neither sends a ramp.
  EXPECT_EQ(output_->capabilityReads, 2);
  EXPECT_TRUE(output_->ramps.empty());
}

TEST_F(MainSwapChain, FullscreenSwitchesTheMainSwapChainOnTheSelectedOutput) {
  RecordedSwapChain& device = *Device().swapChains[0];
  EXPECT_TRUE(renderer_.EnterFullscreen(false));
  EXPECT_TRUE(renderer_.LeaveFullscreen(false));
  // Entering names the selected output; leaving passes null, as a windowed swap chain has none.
  const std::vector<std::pair<bool, GpuOutput*>> both{{true, output_.get()}, {false, nullptr}};
  EXPECT_EQ(device.fullscreenStates, both);

  device.fullscreenResult = kGpuFail;
  EXPECT_FALSE(renderer_.EnterFullscreen(false));
  device.fullscreenStates.clear();
  renderer_.Presentation().windowed = true;
  EXPECT_TRUE(renderer_.EnterFullscreen(false)) << "windowed and not forced: nothing to do";
  EXPECT_TRUE(renderer_.LeaveFullscreen(false));
  EXPECT_TRUE(device.fullscreenStates.empty());
  // Forcing skips the windowed shortcut, so the call reaches the device, which is still set to
  // fail.
  EXPECT_FALSE(renderer_.EnterFullscreen(true));
  // This gives up the last reference to the swap chain, so neither device nor swapChain_ is used
  // after it.
  renderer_.SetMainSwapChain(nullptr);
  EXPECT_TRUE(renderer_.EnterFullscreen(true)) << "no main swap chain";
}

}  // namespace
}  // namespace zrn::render_test
