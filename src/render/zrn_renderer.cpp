#include "src/render/zrn_renderer.h"

#include <algorithm>

#include "core/profiler/profiler.h"
#include "platform/thread.h"
#include "src/render/zrn_rendquery.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendswapchain.h"
#include "src/system/engine.h"
#include "src/system/engine_events.h"
#include "src/system/engine_log.h"

namespace zrn {

const TypeInfo Renderer::kTypeInfo{"Renderer"};
const TypeInfo IRenderer::kTypeInfo{"IRenderer"};

namespace {

// Set by OnAttach and cleared by the destructor. The release store pairs with the acquire load in
// CurrentRenderer, so a thread that sees the pointer also sees what was written before it was
// published.
std::atomic<IRenderer*> gCurrentRenderer{nullptr};
// A copy of frameCounter_ for readers that have no renderer at hand. It is relaxed because it
// orders no other data.
std::atomic<uint32_t> gFrameNumber{0};
// While this is on, IsOwnerThread answers true on every thread.
std::atomic<bool> gImmediateRelease{true};

}  // namespace

IRenderer* CurrentRenderer() {
  return gCurrentRenderer.load(std::memory_order_acquire);
}
void SetCurrentRenderer(IRenderer* renderer) {
  gCurrentRenderer.store(renderer, std::memory_order_release);
}
uint32_t RenderFrameNumber() {
  return gFrameNumber.load(std::memory_order_relaxed);
}
bool ImmediateReleaseOn() {
  return gImmediateRelease.load(std::memory_order_relaxed);
}
void SetImmediateReleaseForTest(bool on) {
  gImmediateRelease.store(on);
}

// ---- construction and destruction ---------------------------------------------------

IRenderer::IRenderer() : constantBuffers_(*this), stateCaches_(presets_) {
  // The presets first: the context's default state names one of them, which
  // the process's first renderer would otherwise take before it exists.
  RegisterStatePresets();
  ResetContextState(0);
}

IRenderer::~IRenderer() {
  // A unique_lock rather than a guard, because the mutex is let go by hand before the last step.
  std::unique_lock<std::recursive_mutex> device(DeviceMutex());
  if (device_ != nullptr) {
    // The device is brought to rest before its objects go: out of fullscreen, bindings emptied,
    // and the GPU's queued work waited for.
    LeaveFullscreen(true);
    ResetContextState(0);
    ResetBindings(0);
    Flush(true);
  }
  // The identity ramp goes out while the main swap chain can still reach its
  // output: the display is not left with this process's gamma.
  SetGammaRamp(0, 0, 0);
  if (backBuffer_ != nullptr) {
    backBuffer_->Release();
    backBuffer_ = nullptr;
  }
  SetMainSwapChain(nullptr);
  vertexCache_.reset();
  targetCache_.Clear();
  cursors_.clear();
  display_.Clear();
  // Unfinished compile jobs give up their shaders before the renderer does.
  shaderCompiler_.reset();
  shaderSources_.Reset();
  ReleaseShaders();
  ReleaseDeferred();
  stateCaches_.Destroy();
  constantBuffers_.Clear();
  // Fences still in flight are waited for before their queries are released.
  DrainFenceRing();
  ReleaseFenceRing();
  WriteLeakReport();
  // The ring is empty by now, so this call finds no fence to wait for and only clears and flushes
  // the context.
  if (context_ != nullptr) Flush(true);
  // The device goes last; when this renderer is its only holder the
  // device code forgot a reference of its own.
  if (device_ != nullptr && device_.use_count() == 1)
    EngineLog(kLogWarning, kRenderLogChannel, "Render release fix");
  context_.reset();
  device_.reset();
  factory_.reset();
  device.unlock();
  // The pointer is cleared only if it still names this renderer; one that has since taken its
  // place stays current. The exchange writes to its first argument on failure, hence the local
  // copy.
  IRenderer* self = this;
  gCurrentRenderer.compare_exchange_strong(self, nullptr);
}

bool IRenderer::IsKindOf(const TypeInfo* type) const {
  // Answers to its own type, to the type of the engine's renderer slot, and to whatever the base
  // class accepts.
  return type == &kTypeInfo || type == &ModuleSlotType(ModuleSlot::kRenderer) ||
         Renderer::IsKindOf(type);
}

void IRenderer::OnAttach() {
  SetCurrentRenderer(this);
}

void IRenderer::LoadSettings(const TiXmlElement* /*settingsRoot*/) {
  const Engine* const engine = GetEngine();
  // Only the renderer sitting in the engine's slot reports; the settings themselves are not read.
  // Each preset count in the log is the last named preset plus one, since the presets count from
  // zero.
  if (engine == nullptr || engine->SlotModule(ModuleSlot::kRenderer) != this) return;
  EngineLog(kLogInformation, kRenderLogChannel,
            "Renderer: the engine's %s module, %u GPU platforms, %s, %s, %u display modes; "
            "presets: %d blend, %d depth-stencil, %d sampler address",
            GetClassName(), GetPlatformCount(),
            device_ != nullptr ? "a graphics device" : "no graphics device",
            backBuffer_ != nullptr ? "a swap chain" : "no swap chain", display_.ModeCount(),
            BlendPresetDualSource + 1, DepthPresetTestLessWrite + 1, AddressBorderBlack + 1);
}

int32_t IRenderer::OnEvent(const Event& event) {
  if (event.IsKindOf(&ReloadShadersEvent::kTypeInfo)) ReloadShaders(nullptr);
  // A termination needs nothing of the renderer.
  return 0;
}

// Takes the device, context and factory together. A null device is stored too and passed on to the
// declarations, but the caches and fences are then left as they are.
void IRenderer::AttachDevice(std::shared_ptr<RenderDevice> device,
                             std::shared_ptr<RenderContext> context,
                             std::shared_ptr<GpuFactory> factory) {
  device_ = std::move(device);
  context_ = std::move(context);
  factory_ = std::move(factory);
  declarations_.SetDevice(device_.get());
  if (device_ == nullptr) return;
  // Sample counts are the new device's.
  ForgetSampleCounts();
  stateCaches_.Create(*device_);
  stateCaches_.Rebuild();
  // The ring belongs to the device it was made on, so it is dropped here and UserVertexCache makes
  // a new one at the next user draw.
  vertexCache_.reset();
  for (EventQuery*& fence : fences_) {
    if (fence != nullptr) continue;
    // The cast relies on query type 0 being an EventQuery. Slots that already hold a fence are
    // skipped.
    fence = static_cast<EventQuery*>(CreateQuery(0));
  }
}

bool IRenderer::GenerateOfflineShaderCache() {
  EngineLog(kLogError, kRenderLogChannel,
            "No offline shaders cache generated, GENERATE_SHADERS_OFFLINE is not enabled");
  return false;
}

void IRenderer::ResetContextState(uint32_t context) {
  // There is one state block, for context 0; other contexts are ignored. Apart from the sampler
  // LOD in the caches, only the block changes here, and the device follows at the next ApplyState.
  if (context != 0) return;
  state_.Reset(DepthPresetTestWrite);
  state_.targetWidth = defaultWidth_;
  state_.targetHeight = defaultHeight_;
  state_.SetValue(kValueAlphaToCoverage, 0);
  state_.SetValue(kValueIndependentBlend, 0);
  state_.SetValue(kValueSampleMask, 0xFFFFFFFF);
  // Every channel of targets 0 and 1 written: a mask of 16 for target 1
  // would leave it none of the four bits and a second target unwritten.
  state_.SetValue(kValueWriteMask0, 15);
  state_.SetValue(kValueWriteMask0 + 1, 15);
  state_.SetValue(kValueScissorTest, 0);
  stateCaches_.SetLod(SamplerLod{});
}

void IRenderer::SetMainSwapChain(SwapChain* swapChain) {
  if (swapChain == mainSwapChain_) return;
  // The new swap chain is referenced before the old one is released. The renderer holds one
  // reference of its own, which passing null gives up.
  if (swapChain != nullptr) swapChain->AddRef();
  if (mainSwapChain_ != nullptr) mainSwapChain_->Release();
  mainSwapChain_ = swapChain;
}

void IRenderer::SetSamplerLodParameters(float mipLodBias, int16_t maxLod, int16_t minLod) {
  stateCaches_.SetLod(SamplerLod{mipLodBias, maxLod, minLod});
}

void IRenderer::OnDepthStencilPresetAdded(size_t index) {
  // Before a device is attached there are no caches to extend, so the call does nothing.
  if (stateCaches_.Exists()) stateCaches_.DepthStencilPresetAdded(index);
}

// ---- the frame ------------------------------------------------------------------------

int32_t IRenderer::BeginFrame() {
  // A failed call has not raised the frame depth, while EndFrame lowers it every time, so EndFrame
  // belongs only to a BeginFrame that returned kOk.
  if (deviceLost_ != 0) return kFailed;
  RaiseFrameDepth();
  ReleaseDeferred();
  // Only the first BeginFrame of a frame advances the vertex ring; a nested one finds frameBegun_
  // already set.
  if (!frameBegun_ && vertexCache_ != nullptr) vertexCache_->Advance(false);
  frameBegun_ = true;
  return kOk;
}

void IRenderer::EndFrame() {
  // With nested pairs the first EndFrame counts the frame and the outer ones find the flag down,
  // so the number rises by one. Unbinding and lowering the depth happen on each call.
  if (frameBegun_) {
    ++frameCounter_;
    frameBegun_ = false;
    gFrameNumber.store(frameCounter_, std::memory_order_relaxed);
  }
  ResetBindings(0);
  LowerFrameDepth();
}

void IRenderer::Present() {
  if (deviceLost_ != 0 || !deviceReady_ || presentSuppressed_) return;
  // Each skipped present uses up one count: at 2, two calls return here and the third presents.
  if (presentSkip_ != 0) {
    --presentSkip_;
    return;
  }
  const ProfilerScope scope("PRESENT", "zrn::IRenderer::Present");
  AdvanceFenceRing();
  if (device_ == nullptr) return;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  if (mainSwapChain_ != nullptr) {
    const int32_t result = mainSwapChain_->Present();
    // The occluded status is no failure: the target is taken all the same.
    if (GpuFailed(result)) return;
    // The target to draw into may be a different one after a present, so it is fetched again, the
    // block is reset and the target is bound for the next frame.
    TakeBackBuffer(mainSwapChain_->Target());
    ResetContextState(0);
    SetRenderTarget(0, backBuffer_, 0, 0, 0);
    return;
  }
  // Without a main swap chain: flush, and read the removal reason.
  if (context_ != nullptr) context_->Flush();
  (void)device_->GetDeviceRemovedReason();
}

void IRenderer::TakeBackBuffer(RenderTarget* target) {
  if (target == backBuffer_) return;
  // Reference first, release second, as in SetMainSwapChain; the renderer owns one reference to
  // its back buffer.
  if (target != nullptr) target->AddRef();
  if (backBuffer_ != nullptr) backBuffer_->Release();
  backBuffer_ = target;
}

void IRenderer::ClearAndPresent() {
  if (presentSuppressed_) return;
  // The push and pop put the caller's render target back afterwards. When presents are suppressed,
  // nothing is cleared either.
  PushRenderTarget(0, backBuffer_, 0, 0, 0);
  Clear(0, kClearColour, nullptr, 0, 1.0f, 0);
  Present();
  PopRenderTarget(0);
}

void IRenderer::Flush(bool wait) {
  if (context_ == nullptr) return;
  {
    // The inner scope ends the lock before the wait, so a caller that does not already hold the
    // mutex lets other threads use the device meanwhile.
    const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
    context_->ClearState();
    context_->Flush();
  }
  if (wait) WaitFenceRing();
}

// ---- the fence ring: at most two frames queued on the GPU ----------------------

void IRenderer::AdvanceFenceRing() {
  // The first slot stands for the whole ring: without it there are no fences, and frames are not
  // held back.
  if (fences_[0] == nullptr) return;
  // The difference is the number of fences in flight, with 3 added so that it cannot go below
  // zero: write 1 and read 2 give (1 + 3 - 2) % 3 = 2. One slot of the three stays free, so equal
  // indices can only mean an empty ring.
  if ((fenceWrite_ + 3 - fenceRead_) % 3 == 2) {
    fences_[fenceRead_]->WaitForGPU();
    fenceRead_ = (fenceRead_ + 1) % 3;
  }
  fences_[fenceWrite_]->End();
  fenceWrite_ = (fenceWrite_ + 1) % 3;
}

void IRenderer::WaitFenceRing() {
  if (fences_[0] == nullptr || fenceRead_ == fenceWrite_) return;
  // Three steps are enough to wait for a fence placed after all earlier work. From read 0 and
  // write 1, step one ends fence 1, step two waits for fence 0, and step three waits for fence 1.
  // Two newer fences remain in flight.
  for (int step = 0; step < 3; ++step) AdvanceFenceRing();
}

void IRenderer::DrainFenceRing() {
  if (fences_[0] == nullptr) return;
  // Unlike WaitFenceRing this places no new fences, so the ring ends up empty and both indices can
  // return to 0.
  while (fenceRead_ != fenceWrite_) {
    fences_[fenceRead_]->WaitForGPU();
    fenceRead_ = (fenceRead_ + 1) % 3;
  }
  fenceRead_ = 0;
  fenceWrite_ = 0;
}

void IRenderer::ReleaseFenceRing() {
  for (EventQuery*& fence : fences_) {
    if (fence != nullptr) fence->Release();
    fence = nullptr;
  }
}

// ---- owner thread --------------------------------------------------------------------

void IRenderer::AcquireOwnership() {
  // Takes ownership without asking: a thread that held it before simply loses it.
  owner_.exchange(platform::CurrentThreadId());
}

uint32_t IRenderer::ReleaseOwnership() {
  // Returns the id of the thread that was the owner, or 0 if there was none.
  return owner_.exchange(0);
}

bool IRenderer::IsOwnerThread() const {
  if (ImmediateReleaseOn()) return true;
  const uint32_t owner = owner_.load();
  // An owner of 0 means nobody has claimed the renderer, and then every thread passes.
  return owner == 0 || owner == platform::CurrentThreadId();
}

const char* IRenderer::GetPlatformName(uint32_t index) {
  return index < GetPlatformCount() ? "GPU platform" : "GPU platform unknown index";
}

// ---- the texture device seam ---------------------------------------------------------

namespace {

// Translates the device seam's own usage and flag values into the GPU layer's. Bind, access and
// misc flags are tested one at a time, so a bit without a line here is dropped.
GpuTexture2DDesc TextureDescFor(const DeviceTextureDesc& desc) {
  GpuTexture2DDesc out;
  out.width = desc.width;
  out.height = desc.height;
  out.mipLevels = desc.mipLevels;
  out.arraySize = desc.arraySize;
  out.format = desc.format;
  out.sampleCount = desc.sampleCount;
  out.sampleQuality = desc.sampleQuality;
  switch (desc.usage) {
    case DeviceUsage::kDefault:
      out.usage = kGpuUsageDefault;
      break;
    case DeviceUsage::kImmutable:
      out.usage = kGpuUsageImmutable;
      break;
    case DeviceUsage::kDynamic:
      out.usage = kGpuUsageDynamic;
      break;
    case DeviceUsage::kStaging:
      out.usage = kGpuUsageStaging;
      break;
  }
  if (desc.bindFlags & kDeviceBindShaderResource) out.bindFlags |= kGpuBindShaderResource;
  if (desc.bindFlags & kDeviceBindRenderTarget) out.bindFlags |= kGpuBindRenderTarget;
  if (desc.bindFlags & kDeviceBindUnorderedAccess) out.bindFlags |= kGpuBindUnorderedAccess;
  if (desc.bindFlags & kDeviceBindDepthStencil) out.bindFlags |= kGpuBindDepthStencil;
  if (desc.cpuAccess & kDeviceCpuWrite) out.cpuAccess |= kGpuCpuWrite;
  if (desc.cpuAccess & kDeviceCpuRead) out.cpuAccess |= kGpuCpuRead;
  if (desc.miscFlags & kDeviceMiscTextureCube) out.miscFlags |= kGpuMiscTextureCube;
  return out;
}

uint32_t MapTypeFor(DeviceMapMode mode) {
  switch (mode) {
    case DeviceMapMode::kRead:
      return kGpuMapRead;
    case DeviceMapMode::kWrite:
      return kGpuMapWrite;
    case DeviceMapMode::kReadWrite:
      return kGpuMapReadWrite;
    case DeviceMapMode::kWriteDiscard:
      return kGpuMapWriteDiscard;
  }
  // Reached only by a value outside the enumeration.
  return kGpuMapNone;
}

}  // namespace

std::shared_ptr<DeviceTexture> IRenderer::CreateTexture(
    const DeviceTextureDesc& desc, std::span<const DeviceSubresourceData> initial) {
  // Without a device the request goes to noDevice_, so callers can still ask for textures where no
  // GPU is in use.
  if (device_ == nullptr) return noDevice_.CreateTexture(desc, initial);
  // The renderer's device makes 2D textures (cubes and arrays included).
  if (desc.kind != DeviceTextureKind::k2D) return nullptr;
  std::shared_ptr<DeviceTexture> made;
  if (GpuFailed(device_->CreateTexture2D(TextureDescFor(desc), initial, made))) return nullptr;
  return made;
}

std::shared_ptr<DeviceView> IRenderer::CreateShaderResourceView(DeviceTexture& texture,
                                                                ShaderViewKind kind) {
  if (device_ == nullptr) return nullptr;
  // The view takes the texture's own format, its full mip count and all its slices; the kind
  // decides only how a shader sees them.
  const DeviceTextureDesc& desc = texture.Desc();
  GpuViewDesc view;
  view.format = desc.format;
  view.count = desc.mipLevels;
  view.sliceCount = desc.arraySize;
  switch (kind) {
    case ShaderViewKind::kCube:
      view.dimension = kGpuViewCube;
      break;
    case ShaderViewKind::k2DArray:
      view.dimension = kGpuView2DArray;
      break;
    case ShaderViewKind::k2DMultisample:
      view.dimension = kGpuView2DMultisample;
      break;
    case ShaderViewKind::k2DMultisampleArray:
      view.dimension = kGpuView2DMultisampleArray;
      break;
    default:
      view.dimension = kGpuView2D;
      break;
  }
  std::shared_ptr<DeviceView> made;
  if (GpuFailed(device_->CreateShaderResourceView(texture, view, made))) return nullptr;
  return made;
}

std::shared_ptr<DeviceView> IRenderer::CreateRenderTargetView(DeviceTexture& texture,
                                                              uint32_t slice, uint32_t mip) {
  if (device_ == nullptr) return nullptr;
  const DeviceTextureDesc& desc = texture.Desc();
  GpuViewDesc view;
  view.format = desc.format;
  view.first = mip;
  view.count = 1;
  view.firstSlice = slice;
  // Array and multisample are decided separately and then combined: 6 slices with 1 sample give a
  // 2D array view, 1 slice with 4 samples a multisampled 2D view. The view covers a single mip.
  const bool layered = desc.arraySize > 1;
  const bool multisampled = desc.sampleCount > 1;
  view.dimension = layered ? (multisampled ? kGpuView2DMultisampleArray : kGpuView2DArray)
                           : (multisampled ? kGpuView2DMultisample : kGpuView2D);
  std::shared_ptr<DeviceView> made;
  if (GpuFailed(device_->CreateRenderTargetView(texture, view, made))) return nullptr;
  return made;
}

std::shared_ptr<DeviceView> IRenderer::CreateUnorderedAccessView(DeviceTexture& texture,
                                                                 uint32_t slice, uint32_t mip) {
  if (device_ == nullptr) return nullptr;
  GpuViewDesc view;
  view.format = texture.Desc().format;
  // Only the array size matters here; there is no multisampled form to choose.
  view.dimension = texture.Desc().arraySize > 1 ? kGpuView2DArray : kGpuView2D;
  view.first = mip;
  view.firstSlice = slice;
  std::shared_ptr<DeviceView> made;
  if (GpuFailed(device_->CreateUnorderedAccessView(texture, view, made))) return nullptr;
  return made;
}

// False covers both a missing context and a failed map, and mapped is to be read only after true.
// The lock lasts for this call alone, not until Unmap.
bool IRenderer::Map(DeviceTexture& texture, uint32_t subresource, DeviceMapMode mode,
                    DeviceMapped& mapped) {
  if (context_ == nullptr) return false;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  return !GpuFailed(context_->Map(texture, subresource, MapTypeFor(mode), 0, mapped));
}

void IRenderer::Unmap(DeviceTexture& texture, uint32_t subresource) {
  if (context_ == nullptr) return;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  context_->Unmap(texture, subresource);
}

void IRenderer::UpdateSubresource(DeviceTexture& texture, uint32_t subresource,
                                  const DeviceBox* box, const void* data, uint32_t rowPitch,
                                  uint32_t depthPitch) {
  if (context_ == nullptr) return;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  context_->UpdateSubresource(texture, subresource, box, data, rowPitch, depthPitch);
}

void IRenderer::CopyResource(DeviceTexture& destination, DeviceTexture& source) {
  if (context_ == nullptr) return;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  context_->CopyResource(destination, source);
}

void IRenderer::CopySubresourceRegion(DeviceTexture& destination, uint32_t destinationSubresource,
                                      DeviceTexture& source, uint32_t sourceSubresource) {
  if (context_ == nullptr) return;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  context_->CopySubresourceRegion(destination, destinationSubresource, source, sourceSubresource);
}

int32_t IRenderer::RegisterVertexDeclaration(const VertexDeclaration* declaration) {
  // A null declaration gives -1 and registers nothing.
  return declaration != nullptr ? declarations_.Register(*declaration) : -1;
}

int32_t IRenderer::ApplyState(uint32_t, uint32_t topology, uint32_t firstIndex,
                              RenderState& state) {
  // With no context the block is left as it is, and the caller still gets stream 0's instance
  // count.
  if (context_ == nullptr) return static_cast<int32_t>(state.streams[0].instances);
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  // Bundles references for this one call. The result is the instance count that Draw and
  // DrawIndexed compare with 2.
  const StateApplyDevice device{*context_, stateCaches_, &declarations_, DeviceMutex()};
  return ApplyRenderState(device, topology, firstIndex, state);
}

}  // namespace zrn
