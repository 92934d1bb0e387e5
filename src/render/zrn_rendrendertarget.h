#pragma once
// A texture the renderer draws into: an optional colour texture with its
// render-target view, an optional depth texture with its depth-stencil
// views and a shader view of the depth, and, when multisampled, a
// single-sampled texture the colour resolves into. Made by
// IRenderer::CreateRenderTarget, or wrapping views owned elsewhere.
//
// Without a device no target is made: creation fails.

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/textures/zrn_texture.h"
#include "src/render/device/render_device.h"

namespace zrn {

class IRenderer;

class RenderTarget final : public Texture {
 public:
  static const TypeInfo kTypeInfo;
  // Texture flags of a target that wraps objects owned elsewhere.
  static constexpr uint32_t kWrappedFlags = 0xA002000;
  static constexpr uint32_t kTargetFlagsAlways = 0x20;
  static constexpr const char* kSource = "src/render/zrn_rendrendertarget.cpp";
  static constexpr int kDepthRetries = 4;

  RenderTarget(IRenderer& renderer, uint32_t width, uint32_t height, uint32_t depth,
               uint32_t colourFormat, uint32_t depthFormat, uint32_t multisample);
  ~RenderTarget() override;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Texture::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "RenderTarget"; }
  // A target is not rebuilt by the reset hook.
  int32_t CreateDeviceObject() override { return 0; }
  void ReleaseDeviceObject() override;
  uint64_t GetMemorySize() const override;

  // 0 or 3; on failure nothing is left.
  int32_t AllocateDeviceObjects();

  // The resolved colour's view when one exists, else the target's own.
  DeviceView* GetShaderResourceView() const;
  DeviceView* GetUnresolvedShaderResourceView() const { return ShaderResourceView(); }
  DeviceView* AllocateDX11RTV();
  DeviceView* GetDepthSurfaceSRV();
  // The depth view GetDepthSurfaceSRV made; null before.
  DeviceView* DepthShaderView() const { return depthShaderView_.get(); }
  // The "ResolvedDepthTexture" sharing the depth data; made once.
  Texture* GetResolvedDepthTexture();
  void Resolve();

  // A swap chain's wrapper: the back buffer and its view, owned elsewhere
  // too; null texture and view detach them.
  void WrapBackBuffer(std::shared_ptr<DeviceTexture> texture, std::shared_ptr<DeviceView> view);
  // The wrapper's own depth buffer in its depth format, with the swap
  // chain's sample setting.
  int32_t CreateWrappedDepth(uint32_t sampleCount, uint32_t sampleQuality);
  uint32_t TargetFlags() const { return targetFlags_; }
  void SetTargetFlags(uint32_t flags) { targetFlags_ = flags; }
  uint32_t DepthFormat() const { return depthFormat_; }
  uint32_t SampleCount() const { return sampleCount_; }
  uint32_t SampleQuality() const { return sampleQuality_; }
  size_t DepthViewCount() const { return depthViews_.size(); }
  DeviceView* DepthView(size_t index) const {
    return index < depthViews_.size() ? depthViews_[index].get() : nullptr;
  }
  DeviceTexture* DepthTexture() const { return depthTexture_.get(); }
  Texture* ResolvedTexture() const { return resolved_; }
  DeviceView* ColourView() const {
    return colourView_ != nullptr ? colourView_.get() : RenderTargetView(0);
  }

 private:
  IRenderer& Owner() const;
  void ChooseSamples();
  int32_t CreateDepth();
  int32_t TryCreateDepth();
  void ReleaseTargetObjects();

  std::shared_ptr<DeviceTexture> depthTexture_;
  Texture* resolved_ = nullptr;
  std::vector<std::shared_ptr<DeviceView>> depthViews_;
  std::shared_ptr<DeviceView> depthShaderView_;
  std::shared_ptr<DeviceView> colourView_;
  Texture* resolvedDepth_ = nullptr;
  uint32_t depthFormat_;
  uint32_t multisample_;
  uint32_t sampleCount_ = 1;
  uint32_t sampleQuality_ = 0;
  uint32_t targetFlags_ = 0;
};

// The best multisample count of a format on the device, computed once per
// format.
uint32_t BestSampleCount(RenderDevice& device, uint32_t format);
void ForgetSampleCounts();

}  // namespace zrn
