/*
 * Builds, hands out and tears down the device textures and views behind a render target, and gives
 * the renderer its calls for making targets and plain textures. CreateRenderTarget sets the flags
 * first and then runs AllocateDeviceObjects, which picks one sample setting, makes the depth, then
 * the colour, then a single-sampled copy to resolve into. Views for shaders are made when first
 * asked for and kept until ReleaseTargetObjects. Sample counts found for a format are shared by
 * all targets through one locked list.
 */
#include "src/render/zrn_rendrendertarget.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "core/memory/out_of_memory.h"
#include "resources/images/texture_formats.h"
#include "src/render/zrn_renderer.h"
#include "src/system/engine_log.h"

namespace zrn {

const TypeInfo RenderTarget::kTypeInfo{"RenderTarget"};

namespace {

// Passed to OutOfMemoryHandler with kSource as the place of the failed allocation.
constexpr int kDepthRetryLine = 292;

// Gates both depth creation and the sample probe: another nonzero depth format makes
// AllocateDeviceObjects fail.
bool IsDepthFormat(uint32_t format) {
  return format == 20 || format == 40 || format == 45 || format == 55;
}

// The typeless form a depth texture is made in (the view gives it its
// depth format).
uint32_t TypelessDepthFormat(uint32_t format) {
  // A texture made directly in a depth format cannot also be bound for shader reads, so the
  // texture is typeless and each view names its own format. For 40 the texture is made as 39, the
  // depth-stencil view as 40 and the shader view as 41.
  switch (format) {
    case 40:
      return 39;
    case 45:
      return 44;
    case 55:
      return 53;
    case 20:
      return 19;
    default:
      return format;
  }
}

// The format shaders read the depth in; 0 for none.
uint32_t DepthShaderFormat(uint32_t format) {
  switch (format) {
    case 40:
      return 41;
    case 45:
      return 46;
    case 55:
      return 56;
    case 20:
      return 17;
    default:
      return 0;
  }
}

// Guards gSampleCounts, which targets of any renderer share.
std::mutex gSampleCountLock;
// Pairs of format and best count. The device is not part of the key, so answers from one device
// hold for the next until ForgetSampleCounts is called.
std::vector<std::pair<uint32_t, uint32_t>> gSampleCounts;

}  // namespace

// The lock is dropped while the device is asked, so two threads may both probe a new format and
// append it twice. The lookup takes the first match, so the second entry does no harm.
uint32_t BestSampleCount(RenderDevice& device, uint32_t format) {
  {
    const std::lock_guard<std::mutex> lock(gSampleCountLock);
    for (const auto& [known, best] : gSampleCounts)
      if (known == format) return best;
  }
  // One sample is the answer for depth formats, which are not probed, and for formats that cannot
  // be both rendered to and resolved as multisampled.
  uint32_t best = 1;
  const uint32_t wanted = kGpuSupportMultisampleRenderTarget | kGpuSupportMultisampleResolve;
  if (!IsDepthFormat(format) && !GpuFailed(device.CheckFormatSupport(format, wanted))) {
    // Counts double from 2 to 32 and the first one without quality levels ends the search. With
    // levels for 2 and 4 but none for 8 the result is 4, even if 16 were supported.
    for (uint32_t count = 2; count <= 32; count *= 2) {
      if (device.CheckMultisampleQualityLevels(format, count) == 0) break;
      best = count;
    }
  }
  const std::lock_guard<std::mutex> lock(gSampleCountLock);
  gSampleCounts.emplace_back(format, best);
  return best;
}

void ForgetSampleCounts() {
  const std::lock_guard<std::mutex> lock(gSampleCountLock);
  gSampleCounts.clear();
}

// ---- the target -----------------------------------------------------------------------------

RenderTarget::RenderTarget(IRenderer& renderer, uint32_t width, uint32_t height, uint32_t depth,
                           uint32_t colourFormat, uint32_t depthFormat, uint32_t multisample)
    : Texture(renderer, ResourceName{}, width, height, depth, 1, 0),
      depthFormat_(depthFormat),
      multisample_(multisample) {
  // Construction records settings and makes no device object; that waits for
  // AllocateDeviceObjects, so flags can still be added in between. A colour format of 0 means a
  // depth-only target.
  SetFormat(colourFormat);
}

RenderTarget::~RenderTarget() {
  ReleaseTargetObjects();
}

IRenderer& RenderTarget::Owner() const {
  return static_cast<IRenderer&>(Renderer());
}

// The two textures held by plain pointer are given up through Release, since the registry and
// other holders may still know them. Exchanging the pointer for null first makes a second call
// harmless, which matters because ReleaseDeviceObject and the destructor both come here.
void RenderTarget::ReleaseTargetObjects() {
  if (resolvedDepth_ != nullptr) std::exchange(resolvedDepth_, nullptr)->Release();
  if (resolved_ != nullptr) std::exchange(resolved_, nullptr)->Release();
  depthViews_.clear();
  depthShaderView_.reset();
  depthTexture_.reset();
  colourView_.reset();
}

// An explicit colourView_ takes precedence in ColourView over the view the base texture keeps.
void RenderTarget::WrapBackBuffer(std::shared_ptr<DeviceTexture> texture,
                                  std::shared_ptr<DeviceView> view) {
  SetDeviceObjects(std::move(texture), nullptr);
  colourView_ = std::move(view);
}

// The sample setting comes from the caller and bypasses ChooseSamples, because depth and colour
// bound together must agree in sample count and quality.
int32_t RenderTarget::CreateWrappedDepth(uint32_t sampleCount, uint32_t sampleQuality) {
  if (depthFormat_ == 0 || !IsDepthFormat(depthFormat_) || Owner().Device() == nullptr)
    return IRenderer::kFailed;
  sampleCount_ = sampleCount;
  sampleQuality_ = sampleQuality;
  return CreateDepth();
}

void RenderTarget::ReleaseDeviceObject() {
  ReleaseTargetObjects();
  Texture::ReleaseDeviceObject();
}

// Depth bytes are rounded up to a multiple of 16 before they are added, so 1000 becomes 1008. The
// sum is then scaled by the requested multisample_, with 0 counting as 1. The resolved texture is
// registered on its own and is not included here.
uint64_t RenderTarget::GetMemorySize() const {
  const uint64_t factor = multisample_ == 0 ? 1 : multisample_;
  uint64_t depthBytes = 0;
  if (depthTexture_ != nullptr)
    depthBytes = (TextureSurfaceSize(Width(), Height(), 1, depthFormat_) + 15) / 16 * 16;
  return (Texture::GetMemorySize() + depthBytes) * factor;
}

// Starts from a single sample and raises it only when the target asked for multisampling, the
// renderer wants it and a device can be asked. A colour-only target whose format allows 8 under a
// wanted count of 4 gets 4.
void RenderTarget::ChooseSamples() {
  sampleCount_ = 1;
  sampleQuality_ = 0;
  IRenderer& renderer = Owner();
  RenderDevice* const device = renderer.Device();
  if (multisample_ == 0 || renderer.WantedSampleCount() == 0 || device == nullptr) return;
  if (Format() == 0) return;  // a depth-only target stays single-sampled
  uint32_t count = BestSampleCount(*device, Format());
  if (depthFormat_ != 0) count = std::min(count, BestSampleCount(*device, depthFormat_));
  sampleCount_ = std::min(count, renderer.WantedSampleCount());
  sampleQuality_ = std::min<uint32_t>(0, renderer.WantedSampleQuality());
}

// Builds everything in locals and stores it at the end, so a failed attempt leaves the members
// untouched and CreateDepth can simply call again.
int32_t RenderTarget::TryCreateDepth() {
  RenderDevice& device = *Owner().Device();
  const bool cube = HasFlags(TEXFLAG_CUBE);
  // A cube gets six slices and, below, one depth-stencil view per face, so each face can be drawn
  // separately through DepthView.
  const uint32_t slices = cube ? 6 : 1;
  GpuTexture2DDesc desc;
  desc.width = Width();
  desc.height = Height();
  desc.mipLevels = 1;
  desc.arraySize = slices;
  desc.format = TypelessDepthFormat(depthFormat_);
  desc.sampleCount = sampleCount_;
  desc.sampleQuality = sampleQuality_;
  // GetDepthSurfaceSRV can make its view only on a texture bound for shader reading, which flag
  // 0x40 asks for here.
  desc.bindFlags = kGpuBindDepthStencil | (HasFlags(0x40) ? kGpuBindShaderResource : 0u);
  desc.cpuAccess = HasFlags(TEXFLAG_CPU_READ) ? kGpuCpuRead : 0u;
  desc.miscFlags = cube ? kGpuMiscTextureCube : 0u;
  std::shared_ptr<DeviceTexture> texture;
  if (GpuFailed(device.CreateTexture2D(desc, {}, texture)) || texture == nullptr)
    return IRenderer::kFailed;
  const bool layered = HasFlags(TEXFLAG_ARRAY | TEXFLAG_CUBE);
  const bool multisampled = sampleCount_ >= 2;
  std::vector<std::shared_ptr<DeviceView>> views;
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  for (uint32_t slice = 0; slice < slices; ++slice) {
    GpuViewDesc view;
    view.format = depthFormat_;
    view.dimension = layered ? (multisampled ? kGpuView2DMultisampleArray : kGpuView2DArray)
                             : (multisampled ? kGpuView2DMultisample : kGpuView2D);
    view.firstSlice = slice;
    view.sliceCount = 1;
    view.count = 1;
    std::shared_ptr<DeviceView> made;
    if (GpuFailed(device.CreateDepthStencilView(*texture, view, made)) || made == nullptr)
      return IRenderer::kFailed;
    views.push_back(std::move(made));
  }
  depthTexture_ = std::move(texture);
  depthViews_ = std::move(views);
  return IRenderer::kOk;
}

// Makes at most five attempts, with the out-of-memory handler called between them, four times at
// most. The handler ends the loop early by answering false.
int32_t RenderTarget::CreateDepth() {
  for (int attempt = 0; attempt <= kDepthRetries; ++attempt) {
    if (TryCreateDepth() == IRenderer::kOk) return IRenderer::kOk;
    if (attempt == kDepthRetries) break;
    const uint64_t bytes = TextureSurfaceSize(Width(), Height(), 1, depthFormat_);
    if (!OutOfMemoryHandler(kSource, kDepthRetryLine, kOutOfMemoryVideo, bytes)) break;
  }
  return IRenderer::kFailed;
}

int32_t RenderTarget::AllocateDeviceObjects() {
  if (depthFormat_ != 0 && !IsDepthFormat(depthFormat_)) return IRenderer::kFailed;
  // Must come before either texture is made, since both read sampleCount_ and sampleQuality_ and
  // have to match.
  ChooseSamples();
  IRenderer& renderer = Owner();
  // Without a device the target exists without device textures.
  if (renderer.Device() == nullptr) return IRenderer::kOk;
  if (depthFormat_ != 0 && CreateDepth() != IRenderer::kOk) return IRenderer::kFailed;
  if (Format() != 0) {
    AddFlags(TEXFLAG_RENDER_TARGET);
    if (CreateDeviceTexture({}, sampleCount_, sampleQuality_) != 0) {
      // The depth was made first and is dropped here, so a failed colour texture leaves no device
      // objects behind.
      ReleaseDeviceObject();
      return IRenderer::kFailed;
    }
  }
  // Shaders read a multisampled target through this single-sampled twin, which holds the picture
  // only after Resolve. It is not drawn into, so the render-target flag is removed.
  if (sampleCount_ > 1 && Format() != 0) {
    resolved_ = renderer.CreatePlainTexture("", Width(), Height(), Format(),
                                            Flags() & ~uint32_t{TEXFLAG_RENDER_TARGET}, 17);
  }
  return IRenderer::kOk;
}

DeviceView* RenderTarget::GetShaderResourceView() const {
  if (resolved_ != nullptr && resolved_->ShaderResourceView() != nullptr)
    return resolved_->ShaderResourceView();
  return ShaderResourceView();
}

// Makes a fresh view on each call and drops the old one first. On failure this returns null, while
// ColourView falls back to the base texture's own view. Without a texture or device the present
// view is returned unchanged.
DeviceView* RenderTarget::AllocateDX11RTV() {
  RenderDevice* const device = Owner().Device();
  if (GetDeviceTexture() == nullptr || device == nullptr) return ColourView();
  GpuViewDesc view;
  view.format = Format();
  view.dimension = sampleCount_ >= 2 ? kGpuView2DMultisample : kGpuView2D;
  view.count = 1;
  colourView_.reset();
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  if (GpuFailed(device->CreateRenderTargetView(*GetDeviceTexture(), view, colourView_))) {
    colourView_.reset();
    EngineLog(kLogError, kRenderLogChannel, "RenderTarget::AllocateDX11RTV: Cannot create....");
  }
  return colourView_.get();
}

// Made once and kept. A failure is logged and leaves the member null, so the next call tries
// again.
DeviceView* RenderTarget::GetDepthSurfaceSRV() {
  if (depthShaderView_ != nullptr) return depthShaderView_.get();
  RenderDevice* const device = Owner().Device();
  const uint32_t format = DepthShaderFormat(depthFormat_);
  if (device == nullptr || depthTexture_ == nullptr || format == 0) return nullptr;
  if (!(HasFlags(TEXFLAG_DYNAMIC | TEXFLAG_STAGING) && !HasFlags(TEXFLAG_DEFAULT | 0x10)))
    AddFlags(TEXFLAG_DEFAULT);
  const bool multisampled = sampleCount_ >= 2;
  GpuViewDesc view;
  view.format = format;
  view.count = 1;
  if (HasFlags(TEXFLAG_CUBE)) {
    view.dimension = multisampled ? kGpuView2DMultisampleArray : kGpuViewCube;
    view.sliceCount = 6;
  } else if (HasFlags(TEXFLAG_ARRAY)) {
    view.dimension = multisampled ? kGpuView2DMultisampleArray : kGpuView2DArray;
    view.sliceCount = 6;
  } else {
    view.dimension = multisampled ? kGpuView2DMultisample : kGpuView2D;
  }
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  if (GpuFailed(device->CreateShaderResourceView(*depthTexture_, view, depthShaderView_))) {
    depthShaderView_.reset();
    EngineLog(kLogError, kRenderLogChannel, "RenderTarget::GetDepthSurfaceSRV: Cannot create....");
  }
  return depthShaderView_.get();
}

// No depth data is copied: the new texture shares the depth texture and its shader view, so it
// shows whatever is drawn later. The shader view has to exist first, and without it nothing is
// made.
Texture* RenderTarget::GetResolvedDepthTexture() {
  if (resolvedDepth_ != nullptr || depthTexture_ == nullptr) return resolvedDepth_;
  if (GetDepthSurfaceSRV() == nullptr) return nullptr;
  auto* const texture = new Texture(Owner(), ResourceName::FromName("ResolvedDepthTexture"),
                                    Width(), Height(), 1, 1, 0);
  texture->SetFormat(DepthShaderFormat(depthFormat_));
  texture->SetDeviceObjects(depthTexture_, depthShaderView_);
  Owner().Register(*texture);
  resolvedDepth_ = texture;
  return resolvedDepth_;
}

// Does nothing unless both colour textures exist. The device mutex is held because the context
// must not be used by two threads at once.
void RenderTarget::Resolve() {
  RenderContext* const context = Owner().Context();
  if (multisample_ == 0 || GetDeviceTexture() == nullptr || context == nullptr ||
      resolved_ == nullptr || resolved_->GetDeviceTexture() == nullptr)
    return;
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  context->ResolveSubresource(*resolved_->GetDeviceTexture(), 0, *GetDeviceTexture(), 0, Format());
}

// ---- the renderer's creation ------------------------------------------------------------------

RenderTarget* IRenderer::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t colourFormat,
                                            uint32_t depthFormat, uint32_t multisample,
                                            uint32_t targetFlags, uint32_t textureFlags,
                                            const char* /*name*/) {
  // Flags go in before allocation because the depth and colour creation read them. The target is
  // registered after success, so a failed one can be deleted directly without being unlinked.
  auto* const target =
      new RenderTarget(*this, width, height, 1, colourFormat, depthFormat, multisample);
  target->SetTargetFlags(targetFlags | RenderTarget::kTargetFlagsAlways);
  target->AddFlags(textureFlags);
  if (target->AllocateDeviceObjects() != kOk) {
    target->ReleaseDeviceObject();
    delete target;
    return nullptr;
  }
  Register(*target);
  return target;
}

Texture* IRenderer::CreatePlainTexture(const char* name, uint32_t width, uint32_t height,
                                       uint32_t format, uint32_t textureFlags, uint32_t usage) {
  // A null name is treated as empty. Without a device the texture is still made and registered,
  // just with no device texture, which is why Resolve checks for one.
  auto* const texture = new Texture(*this, ResourceName::FromName(name != nullptr ? name : ""),
                                    width, height, 1, 1, textureFlags);
  texture->SetFormat(format);
  texture->SetType(static_cast<int32_t>(usage));
  if (device_ != nullptr) texture->CreateDeviceTexture();
  Register(*texture);
  return texture;
}

}  // namespace zrn
