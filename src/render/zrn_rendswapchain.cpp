/*
 * Presents a window through a device swap chain and offers its back buffer as an ordinary render
 * target. Creation turns the renderer's settings into a description, makes the chain and then has
 * RefreshViews point one long-lived wrapper target at buffer 0. Each successful present runs
 * RefreshViews again, since buffer 0 may then be another texture. Views are cached per texture
 * until ReleaseDeviceObject drops them together with the wrapper and the chain.
 */
#include "src/render/zrn_rendswapchain.h"

#include <algorithm>

#include "core/profiler/profiler.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/system/engine_log.h"

namespace zrn {

const TypeInfo SwapChain::kTypeInfo{"SwapChain"};

// Touches no device: the object is unusable until CreateDeviceObject succeeds. A format of 0
// becomes kDefaultFormat, while a depth format of 0 stays 0 and means no depth buffer.
SwapChain::SwapChain(IRenderer& renderer, void* window, uint32_t width, uint32_t height,
                     uint32_t format, uint32_t depthFormat, uint32_t multisample)
    : CountedDeviceResource(renderer),
      width_(width),
      height_(height),
      window_(window),
      format_(format != 0 ? format : kDefaultFormat),
      depthFormat_(depthFormat),
      multisample_(multisample) {}

SwapChain::~SwapChain() {
  ReleaseDeviceObject();
}

// The index follows the order in which RefreshViews first met the textures, so entries appear as
// presents go by; one not met yet gives null.
DeviceView* SwapChain::BackBufferView(size_t index) const {
  return index < backBuffers_.size() ? backBuffers_[index].view.get() : nullptr;
}

// Expects ReleaseDeviceObject to have run, because creation replaces device_ but clears neither
// backBuffers_ nor wrapper_.
int32_t SwapChain::AfterReset() {
  EngineLog(kLogInformation, kRenderLogChannel, "SwapChain::AfterReset");
  return CreateDeviceObject();
}

GpuSwapChainDesc SwapChain::Describe() const {
  IRenderer& renderer = Owner();
  const PresentationSettings& settings = renderer.Presentation();
  GpuSwapChainDesc desc;
  desc.width = width_;
  desc.height = height_;
  desc.format = format_;
  desc.refreshNumerator = settings.refreshNumerator;
  desc.refreshDenominator = settings.refreshDenominator;
  desc.bufferCount = settings.backBufferCount;
  desc.windowed = settings.windowed;
  // Multisampled only when asked, and then the device's best for the
  // formats given, capped by what the renderer wants.
  if (multisample_ != 0 && renderer.Device() != nullptr) {
    // With 8 samples wanted, a colour format good for 4 and a depth format good for 2, the chain
    // gets 2. A wanted count of 0 is raised to 1 first.
    uint32_t samples = std::max(renderer.WantedSampleCount(), 1u);
    samples = std::min(samples, BestSampleCount(*renderer.Device(), format_));
    if (depthFormat_ != 0)
      samples = std::min(samples, BestSampleCount(*renderer.Device(), depthFormat_));
    desc.sampleCount = std::max(samples, 1u);
    desc.sampleQuality = desc.sampleCount > 1 ? renderer.WantedSampleQuality() : 0;
  }
  return desc;
}

void SwapChain::TakeOutput() {
  IRenderer& renderer = Owner();
  const DisplayModes& display = renderer.Display();
  const DisplayOutput* const output =
      display.Output(display.SelectedAdapter(), display.SelectedOutput());
  if (output == nullptr || output->device == nullptr) return;
  if (GpuFailed(output->device->TakeOwnership(*renderer.Device(), true)))
    EngineLog(kLogWarning, kRenderLogChannel, "DXGI Ownership failed");
}

int32_t SwapChain::CreateDeviceObject() {
  IRenderer& renderer = Owner();
  GpuFactory* const factory = renderer.Factory();
  if (renderer.Device() == nullptr || factory == nullptr || window_ == nullptr)
    return IRenderer::kFailed;
  const GpuSwapChainDesc desc = Describe();
  if (GpuFailed(factory->CreateSwapChain(*renderer.Device(), window_, desc, device_)) ||
      device_ == nullptr) {
    device_.reset();
    return IRenderer::kFailed;
  }
  // Ownership matters only in fullscreen, and failing to get it is logged without failing the
  // creation.
  if (!desc.windowed) TakeOutput();
  constexpr uint32_t kNoWindowChanges = 7;
  if (GpuFailed(factory->MakeWindowAssociation(window_, kNoWindowChanges))) {
    // The views are made at the first present.
    EngineLog(kLogWarning, kRenderLogChannel, "Cannot attach window to device!");
    return IRenderer::kOk;
  }
  return RefreshViews() ? IRenderer::kOk : IRenderer::kFailed;
}

bool SwapChain::RefreshViews() {
  IRenderer& renderer = Owner();
  std::shared_ptr<DeviceTexture> texture;
  if (device_ == nullptr || GpuFailed(device_->GetBuffer(0, texture)) || texture == nullptr)
    return false;
  // Matching by texture identity lets a returning buffer reuse its view instead of making a new
  // one.
  auto current = std::find_if(backBuffers_.begin(), backBuffers_.end(),
                              [&](const BackBuffer& record) { return record.texture == texture; });
  if (current == backBuffers_.end()) {
    if (backBuffers_.size() >= kMaxBackBuffers) return false;
    GpuViewDesc viewDesc;
    viewDesc.format = format_;
    viewDesc.dimension = multisample_ != 0 ? kGpuView2DMultisample : kGpuView2D;
    std::shared_ptr<DeviceView> view;
    {
      const std::lock_guard<std::recursive_mutex> lock(renderer.DeviceMutex());
      if (GpuFailed(renderer.Device()->CreateRenderTargetView(*texture, viewDesc, view)) ||
          view == nullptr)
        return false;
    }
    backBuffers_.push_back({texture, std::move(view)});
    // The append may have moved the vector's storage, so the iterator is taken afresh.
    current = backBuffers_.end() - 1;
  }
  // One wrapper serves all buffers, so its address stays the same from present to present while
  // its texture and view change.
  if (wrapper_ == nullptr) {
    wrapper_ = new RenderTarget(renderer, width_, height_, 1, format_, depthFormat_, multisample_);
    wrapper_->SetFlags(RenderTarget::kWrappedFlags);
  }
  wrapper_->WrapBackBuffer(current->texture, current->view);
  // The depth buffer matches the back buffer's samples; without one the
  // chain still presents.
  if (depthFormat_ != 0 && wrapper_->DepthTexture() == nullptr) {
    const GpuSwapChainDesc desc = Describe();
    wrapper_->CreateWrappedDepth(desc.sampleCount, desc.sampleQuality);
  }
  return true;
}

void SwapChain::ReleaseDeviceObject() {
  IRenderer& renderer = Owner();
  // D3D11 puts off destroying what is still bound or queued, so the targets are unbound and the
  // context flushed before the views and the chain are let go.
  if (RenderContext* const context = renderer.Context()) {
    {
      const std::lock_guard<std::recursive_mutex> lock(renderer.DeviceMutex());
      context->OMSetRenderTargets({}, nullptr);
    }
    renderer.Flush(true);
  }
  if (wrapper_ != nullptr) {
    // The wrapper is counted and may outlive this release in other hands, so it is detached from
    // the back buffer first.
    wrapper_->WrapBackBuffer(nullptr, nullptr);
    wrapper_->Release();
    wrapper_ = nullptr;
  }
  backBuffers_.clear();
  device_.reset();
}

int32_t SwapChain::Present() {
  const ProfilerScope scope("SChPresent", "zrn::SwapChain::Present");
  if (device_ == nullptr) return 0;
  IRenderer& renderer = Owner();
  const PresentationSettings& settings = renderer.Presentation();
  // Only fullscreen waits for vertical sync; a windowed chain uses interval 0 even with
  // verticalSync set.
  const uint32_t interval = !settings.windowed && settings.verticalSync ? 1 : 0;
  const int32_t result = device_->Present(interval, 0);
  // Success codes can be above zero, so only negative results skip the refresh. A failed refresh
  // is not reported: the caller sees the present's own result.
  if (result >= 0) {
    renderer.ResetContextState(0);
    RefreshViews();
  }
  return result;
}

int32_t SwapChain::SetFullscreenState(bool fullscreen, GpuOutput* output) {
  return device_ != nullptr ? device_->SetFullscreenState(fullscreen, output) : kGpuFail;
}

int32_t SwapChain::ContainingOutput(std::shared_ptr<GpuOutput>& out) {
  // Cleared first so that a call without a chain cannot leave the caller an old output.
  out.reset();
  return device_ != nullptr ? device_->GetContainingOutput(out) : kGpuFail;
}

SwapChain* IRenderer::CreateSwapChain(void* window, uint32_t width, uint32_t height,
                                      uint32_t format, uint32_t depthFormat, uint32_t multisample) {
  if (window == nullptr || width == 0 || height == 0) return nullptr;
  auto* const swapChain =
      new SwapChain(*this, window, width, height, format, depthFormat, multisample);
  // Registration waits for success, so a chain that failed is released here without the renderer
  // ever listing it.
  if (swapChain->CreateDeviceObject() != kOk) {
    swapChain->Release();
    return nullptr;
  }
  Register(*swapChain);
  return swapChain;
}

void IRenderer::PushSwapChainTarget(uint32_t slot, SwapChain* swapChain) {
  // Nothing is pushed for a null chain, so the caller must not pop for it either.
  if (swapChain == nullptr) return;
  PushRenderTarget(slot, swapChain->Target(), 0, 0, 0);
}

}  // namespace zrn
