#pragma once
// A graphics device that keeps what it makes in memory and records the
// calls it is given, so the renderer's device paths run in tests: buffers
// hold their bytes, views, states and queries keep their descriptions, and
// the device can refuse a number of creations as a device out of memory
// does.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/render/device/render_device.h"

namespace zrn::render_test {

struct RecordedBuffer final : GpuBuffer {
  GpuBufferDesc desc;
  std::vector<uint8_t> bytes;
  bool madeWithData = false;
};

struct RecordedTexture final : DeviceTexture {
  const DeviceTextureDesc& Desc() const override { return desc; }
  DeviceTextureDesc desc;
  GpuTexture2DDesc made;
};

struct RecordedView final : DeviceView {
  GpuViewDesc desc;
  const void* resource = nullptr;
};

enum class StateKind { kBlend, kDepthStencil, kRasterizer, kSampler, kShader, kLayout };
struct RecordedState final : GpuState {
  StateKind kind = StateKind::kBlend;
  GpuBlendDesc blend;
  GpuDepthStencilDesc depthStencil;
  GpuRasterizerDesc rasterizer;
  GpuSamplerDesc sampler;
};

struct RecordedQuery final : GpuQuery {
  uint32_t kind = 0;
  uint32_t options = 0;
  int begins = 0;
  int ends = 0;
  // GetData answers not-ready this many times before the data.
  int pendingPolls = 0;
  uint64_t result = 1;
};

struct RecordedMap {
  uint32_t type = 0;
  uint32_t flags = 0;
};

class RecordingDevice final : public RenderDevice, public RenderContext, public GpuFactory {
 public:
  // ---- what the test sets ----
  // The next this many buffer (or texture) creations fail.
  int failBuffers = 0;
  int failTextures = 0;
  int failViews = 0;
  int failQueries = 0;
  // Formats that multisample, with the largest count that has quality
  // levels; others do not.
  std::map<uint32_t, uint32_t> multisampleFormats;
  // What GetData answers for every query: not ready while set.
  bool queriesPending = false;

  // ---- what the device saw ----
  std::vector<std::string> calls;
  std::vector<RecordedMap> maps;
  std::vector<std::shared_ptr<RecordedBuffer>> buffers;
  std::vector<std::shared_ptr<RecordedTexture>> textures;
  std::vector<std::shared_ptr<RecordedView>> views;
  std::vector<std::shared_ptr<RecordedState>> states;
  std::vector<std::shared_ptr<RecordedQuery>> queries;
  int updates = 0;
  const DeviceBox* lastBox = nullptr;
  bool lastUpdateHadBox = false;
  DeviceBox lastBoxValue;
  int resolves = 0;
  int formatChecks = 0;

  size_t CallCount(const std::string& name) const;

  // ---- device ----
  int32_t CreateBuffer(const GpuBufferDesc& desc, const void* initial,
                       std::shared_ptr<GpuBuffer>& out) override;
  int32_t CreateTexture2D(const GpuTexture2DDesc& desc, std::span<const DeviceSubresourceData>,
                          std::shared_ptr<DeviceTexture>& out) override;
  int32_t CreateShaderResourceView(DeviceTexture& texture, const GpuViewDesc& desc,
                                   std::shared_ptr<DeviceView>& out) override;
  int32_t CreateShaderResourceView(GpuBuffer& buffer, const GpuViewDesc& desc,
                                   std::shared_ptr<DeviceView>& out) override;
  int32_t CreateUnorderedAccessView(DeviceTexture& texture, const GpuViewDesc& desc,
                                    std::shared_ptr<DeviceView>& out) override;
  int32_t CreateUnorderedAccessView(GpuBuffer& buffer, const GpuViewDesc& desc,
                                    std::shared_ptr<DeviceView>& out) override;
  int32_t CreateRenderTargetView(DeviceTexture& texture, const GpuViewDesc& desc,
                                 std::shared_ptr<DeviceView>& out) override;
  int32_t CreateDepthStencilView(DeviceTexture& texture, const GpuViewDesc& desc,
                                 std::shared_ptr<DeviceView>& out) override;
  int32_t CreateInputLayout(std::span<const GpuInputElement>, std::span<const uint8_t>,
                            std::shared_ptr<GpuState>& out) override;
  int32_t CreateVertexShader(std::span<const uint8_t>, std::shared_ptr<GpuState>& out) override;
  int32_t CreatePixelShader(std::span<const uint8_t>, std::shared_ptr<GpuState>& out) override;
  int32_t CreateComputeShader(std::span<const uint8_t>, std::shared_ptr<GpuState>& out) override;
  int32_t CreateQuery(uint32_t kind, uint32_t options, std::shared_ptr<GpuQuery>& out) override;
  int32_t CreateBlendState(const GpuBlendDesc& desc, std::shared_ptr<GpuState>& out) override;
  int32_t CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                  std::shared_ptr<GpuState>& out) override;
  int32_t CreateRasterizerState(const GpuRasterizerDesc& desc,
                                std::shared_ptr<GpuState>& out) override;
  int32_t CreateSamplerState(const GpuSamplerDesc& desc, std::shared_ptr<GpuState>& out) override;
  int32_t CheckFormatSupport(uint32_t format, uint32_t requested) override;
  uint32_t CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount) override;
  int32_t GetDeviceRemovedReason() override;

  // ---- context ----
  int32_t Map(GpuBuffer& buffer, uint32_t subresource, uint32_t mapType, uint32_t flags,
              DeviceMapped& out) override;
  void Unmap(GpuBuffer& buffer, uint32_t subresource) override;
  void UpdateSubresource(GpuBuffer& buffer, uint32_t subresource, const DeviceBox* box,
                         const void* data) override;
  int32_t Map(DeviceTexture&, uint32_t, uint32_t, uint32_t, DeviceMapped&) override;
  void Unmap(DeviceTexture&, uint32_t) override;
  void UpdateSubresource(DeviceTexture&, uint32_t, const DeviceBox*, const void*, uint32_t,
                         uint32_t) override;
  void Draw(uint32_t, uint32_t) override { Note("Draw"); }
  void DrawIndexed(uint32_t, uint32_t, int32_t) override { Note("DrawIndexed"); }
  void DrawInstanced(uint32_t, uint32_t, uint32_t) override { Note("DrawInstanced"); }
  void DrawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t) override {
    Note("DrawIndexedInstanced");
  }
  void CopyResource(DeviceTexture&, DeviceTexture&) override { Note("CopyResource"); }
  void CopySubresourceRegion(DeviceTexture&, uint32_t, DeviceTexture&, uint32_t) override {
    Note("CopySubresourceRegion");
  }
  void ResolveSubresource(DeviceTexture&, uint32_t, DeviceTexture&, uint32_t, uint32_t) override {
    ++resolves;
    Note("ResolveSubresource");
  }
  void ClearState() override { Note("ClearState"); }
  void Flush() override { Note("Flush"); }
  void OMSetRenderTargets(std::span<DeviceView* const>, DeviceView*) override {
    Note("OMSetRenderTargets");
  }
  void OMSetBlendState(GpuState*, const float[4], uint32_t) override { Note("OMSetBlendState"); }
  void OMSetDepthStencilState(GpuState*, uint32_t) override { Note("OMSetDepthStencilState"); }
  void RSSetState(GpuState*) override { Note("RSSetState"); }
  void RSSetViewports(std::span<const GpuViewport>) override { Note("RSSetViewports"); }
  void RSSetScissorRects(std::span<const GpuRect>) override { Note("RSSetScissorRects"); }
  void ClearRenderTargetView(DeviceView&, const float[4]) override {
    Note("ClearRenderTargetView");
  }
  void ClearDepthStencilView(DeviceView&, uint32_t, float, uint8_t) override {
    Note("ClearDepthStencilView");
  }
  void IASetInputLayout(GpuState*) override { Note("IASetInputLayout"); }
  void IASetVertexBuffers(uint32_t, std::span<GpuBuffer* const>, std::span<const uint32_t>,
                          std::span<const uint32_t>) override {
    Note("IASetVertexBuffers");
  }
  void IASetIndexBuffer(GpuBuffer*, uint32_t, uint32_t) override { Note("IASetIndexBuffer"); }
  void IASetPrimitiveTopology(uint32_t) override { Note("IASetPrimitiveTopology"); }
  void VSSetShader(GpuState*) override { Note("VSSetShader"); }
  void PSSetShader(GpuState*) override { Note("PSSetShader"); }
  void SetShaderResources(GpuStage, uint32_t, std::span<DeviceView* const>) override {
    Note("SetShaderResources");
  }
  void SetSamplers(GpuStage, uint32_t, std::span<GpuState* const>) override { Note("SetSamplers"); }
  void SetConstantBuffers(GpuStage, uint32_t, std::span<GpuBuffer* const>) override {
    Note("SetConstantBuffers");
  }
  void PSGetShaderResources(uint32_t, std::span<DeviceView*> out) override;
  void Begin(GpuQuery& query) override;
  void End(GpuQuery& query) override;
  int32_t GetData(GpuQuery& query, void* data, uint32_t size, uint32_t flags) override;

  // ---- factory ----
  int32_t CreateSwapChain(RenderDevice&, void*, const GpuSwapChainDesc&,
                          std::shared_ptr<GpuSwapChain>& out) override;
  int32_t MakeWindowAssociation(void*, uint32_t) override { return kGpuOk; }

 private:
  void Note(const char* call);
  std::recursive_mutex lock_;
};

// The device as the renderer holds it: one object behind three pointers.
struct RecordingDeviceHandles {
  std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
  std::shared_ptr<RenderDevice> AsDevice() const { return device; }
  std::shared_ptr<RenderContext> AsContext() const { return device; }
  std::shared_ptr<GpuFactory> AsFactory() const { return device; }
};

}  // namespace zrn::render_test
