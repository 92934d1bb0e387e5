#pragma once
// The graphics device as the renderer sees it: the device that makes
// buffers, textures, views, shaders, queries and state objects, its
// immediate context, the factory of swap chains, swap chains and outputs.
// No device exists on Linux: the server's renderer holds none of them and
// tests a pointer before every call. A negative result code is a failure.
//
// Device objects are shared handles: the renderer's objects hold them and
// the device keeps whatever it needs behind them.

#include <cstdint>
#include <memory>
#include <span>

#include "resources/textures/texture_device.h"

namespace zrn {

// Result codes: negative fails.
inline constexpr int32_t kGpuOk = 0;
inline constexpr int32_t kGpuNotReady = 1;  // a query's data is not there yet
inline constexpr int32_t kGpuFail = -1;
inline constexpr int32_t kGpuOutOfMemory = -2;
// A presented swap chain whose window is hidden: not a failure.
inline constexpr int32_t kGpuOccluded = 0x087A0001;
inline bool GpuFailed(int32_t result) {
  return result < 0;
}

class GpuBuffer {
 public:
  virtual ~GpuBuffer() = default;
};
class GpuQuery {
 public:
  virtual ~GpuQuery() = default;
};
// Blend, depth-stencil, rasterizer and sampler states, input layouts and
// shaders.
class GpuState {
 public:
  virtual ~GpuState() = default;
};

enum GpuBufferUsage : uint32_t {
  kGpuUsageDefault = 0,
  kGpuUsageImmutable = 1,
  kGpuUsageDynamic = 2,
  kGpuUsageStaging = 3,
};
enum GpuBind : uint32_t {
  kGpuBindVertexBuffer = 0x1,
  kGpuBindIndexBuffer = 0x2,
  kGpuBindConstantBuffer = 0x4,
  kGpuBindShaderResource = 0x8,
  kGpuBindRenderTarget = 0x20,
  kGpuBindDepthStencil = 0x40,
  kGpuBindUnorderedAccess = 0x80,
};
enum GpuCpuAccess : uint32_t {
  kGpuCpuWrite = 0x10000,
  kGpuCpuRead = 0x20000,
};
enum GpuMisc : uint32_t {
  kGpuMiscTextureCube = 0x4,
  kGpuMiscAllowRawViews = 0x20,
  kGpuMiscStructured = 0x40,
};

struct GpuBufferDesc {
  uint32_t bytes = 0;
  uint32_t usage = kGpuUsageDefault;
  uint32_t bindFlags = 0;
  uint32_t cpuAccess = 0;
  uint32_t miscFlags = 0;
  uint32_t structureStride = 0;
};

struct GpuTexture2DDesc {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mipLevels = 1;
  uint32_t arraySize = 1;
  uint32_t format = 0;
  uint32_t sampleCount = 1;
  uint32_t sampleQuality = 0;
  uint32_t usage = kGpuUsageDefault;
  uint32_t bindFlags = 0;
  uint32_t cpuAccess = 0;
  uint32_t miscFlags = 0;
};

// View dimensions, in the device's numbering.
enum GpuViewDimension : uint32_t {
  kGpuViewBuffer = 1,
  kGpuView2D = 4,
  kGpuView2DArray = 5,
  kGpuView2DMultisample = 6,
  kGpuView2DMultisampleArray = 7,
  kGpuViewCube = 9,
  kGpuViewBufferEx = 11,
};

struct GpuViewDesc {
  uint32_t format = 0;
  uint32_t dimension = 0;
  // Buffers: first element and count; textures: first mip and mip count.
  uint32_t first = 0;
  uint32_t count = 0;
  uint32_t firstSlice = 0;
  uint32_t sliceCount = 1;
  uint32_t flags = 0;  // raw buffer views: 1
};

struct GpuRenderTargetBlend {
  bool enabled = false;
  uint8_t source = 2;
  uint8_t destination = 1;
  uint8_t operation = 1;
  uint8_t sourceAlpha = 2;
  uint8_t destinationAlpha = 1;
  uint8_t alphaOperation = 1;
  uint8_t writeMask = 15;
};
struct GpuBlendDesc {
  bool alphaToCoverage = false;
  bool independentBlend = false;
  GpuRenderTargetBlend targets[8];
};

struct GpuStencilOps {
  uint8_t fail = 1;
  uint8_t depthFail = 1;
  uint8_t pass = 1;
  uint8_t comparison = 8;
};
struct GpuDepthStencilDesc {
  bool depthEnable = false;
  bool depthWrite = false;
  uint8_t depthComparison = 4;
  bool stencilEnable = false;
  uint8_t readMask = 255;
  uint8_t writeMask = 255;
  GpuStencilOps front;
  GpuStencilOps back;
};

enum GpuCull : uint8_t { kGpuCullNone = 1, kGpuCullFront = 2, kGpuCullBack = 3 };
struct GpuRasterizerDesc {
  bool wireframe = false;
  uint8_t cull = kGpuCullNone;
  bool frontCounterClockwise = false;
  int32_t depthBias = 0;
  float depthBiasClamp = 0;
  float slopeScaledDepthBias = 0;
  bool depthClip = true;
  bool scissor = false;
  bool multisample = false;
  bool antialiasedLines = false;
};

struct GpuSamplerDesc {
  uint32_t filter = 0;
  uint8_t addressU = 1;
  uint8_t addressV = 1;
  uint8_t addressW = 1;
  float mipLodBias = 0;
  uint32_t maxAnisotropy = 1;
  uint32_t comparison = 1;
  float border[4] = {0, 0, 0, 0};
  float minLod = 0;
  float maxLod = 0;
};

struct GpuInputElement {
  const char* semantic = nullptr;
  uint32_t semanticIndex = 0;
  uint32_t format = 0;
  uint32_t slot = 0;
  uint32_t offset = 0xFFFFFFFF;  // append-aligned
  bool perInstance = false;
  uint32_t stepRate = 0;
};

struct GpuViewport {
  float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};
struct GpuRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Map types of the context's Map.
enum GpuMapType : uint32_t {
  kGpuMapNone = 0,  // no valid type: the map fails
  kGpuMapRead = 1,
  kGpuMapWrite = 2,
  kGpuMapReadWrite = 3,
  kGpuMapWriteDiscard = 4,
  kGpuMapWriteNoOverwrite = 5,
};
inline constexpr uint32_t kGpuMapDoNotWait = 0x100000;
// GetData's option that keeps the context from flushing.
inline constexpr uint32_t kGpuGetDataDoNotFlush = 0x1;

// Format-support bits CheckFormatSupport answers.
enum GpuFormatSupport : uint32_t {
  kGpuSupportMultisampleRenderTarget = 0x200000,
  kGpuSupportMultisampleResolve = 0x400000,
};

enum class GpuStage : uint8_t { kVertex, kPixel, kGeometry };

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // Initial data may be null.
  virtual int32_t CreateBuffer(const GpuBufferDesc& desc, const void* initial,
                               std::shared_ptr<GpuBuffer>& out) = 0;
  virtual int32_t CreateTexture2D(const GpuTexture2DDesc& desc,
                                  std::span<const DeviceSubresourceData> initial,
                                  std::shared_ptr<DeviceTexture>& out) = 0;
  virtual int32_t CreateShaderResourceView(DeviceTexture& texture, const GpuViewDesc& desc,
                                           std::shared_ptr<DeviceView>& out) = 0;
  virtual int32_t CreateShaderResourceView(GpuBuffer& buffer, const GpuViewDesc& desc,
                                           std::shared_ptr<DeviceView>& out) = 0;
  virtual int32_t CreateUnorderedAccessView(DeviceTexture& texture, const GpuViewDesc& desc,
                                            std::shared_ptr<DeviceView>& out) = 0;
  virtual int32_t CreateUnorderedAccessView(GpuBuffer& buffer, const GpuViewDesc& desc,
                                            std::shared_ptr<DeviceView>& out) = 0;
  virtual int32_t CreateRenderTargetView(DeviceTexture& texture, const GpuViewDesc& desc,
                                         std::shared_ptr<DeviceView>& out) = 0;
  virtual int32_t CreateDepthStencilView(DeviceTexture& texture, const GpuViewDesc& desc,
                                         std::shared_ptr<DeviceView>& out) = 0;
  virtual int32_t CreateInputLayout(std::span<const GpuInputElement> elements,
                                    std::span<const uint8_t> vertexShaderCode,
                                    std::shared_ptr<GpuState>& out) = 0;
  virtual int32_t CreateVertexShader(std::span<const uint8_t> code,
                                     std::shared_ptr<GpuState>& out) = 0;
  virtual int32_t CreatePixelShader(std::span<const uint8_t> code,
                                    std::shared_ptr<GpuState>& out) = 0;
  virtual int32_t CreateComputeShader(std::span<const uint8_t> code,
                                      std::shared_ptr<GpuState>& out) = 0;
  // Option 1: the predicate hint.
  virtual int32_t CreateQuery(uint32_t kind, uint32_t options, std::shared_ptr<GpuQuery>& out) = 0;
  virtual int32_t CreateBlendState(const GpuBlendDesc& desc, std::shared_ptr<GpuState>& out) = 0;
  virtual int32_t CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                          std::shared_ptr<GpuState>& out) = 0;
  virtual int32_t CreateRasterizerState(const GpuRasterizerDesc& desc,
                                        std::shared_ptr<GpuState>& out) = 0;
  virtual int32_t CreateSamplerState(const GpuSamplerDesc& desc,
                                     std::shared_ptr<GpuState>& out) = 0;
  // Fails unless every requested support bit is set.
  virtual int32_t CheckFormatSupport(uint32_t format, uint32_t requested) = 0;
  // The quality-level count of the format at that sample count; 0: none.
  virtual uint32_t CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount) = 0;
  virtual int32_t GetDeviceRemovedReason() = 0;
};

class RenderContext {
 public:
  virtual ~RenderContext() = default;

  virtual int32_t Map(GpuBuffer& buffer, uint32_t subresource, uint32_t mapType, uint32_t flags,
                      DeviceMapped& out) = 0;
  virtual void Unmap(GpuBuffer& buffer, uint32_t subresource) = 0;
  // No box: the whole buffer; a box covers bytes [left, right).
  virtual void UpdateSubresource(GpuBuffer& buffer, uint32_t subresource, const DeviceBox* box,
                                 const void* data) = 0;
  virtual int32_t Map(DeviceTexture& texture, uint32_t subresource, uint32_t mapType,
                      uint32_t flags, DeviceMapped& out) = 0;
  virtual void Unmap(DeviceTexture& texture, uint32_t subresource) = 0;
  virtual void UpdateSubresource(DeviceTexture& texture, uint32_t subresource, const DeviceBox* box,
                                 const void* data, uint32_t rowPitch, uint32_t depthPitch) = 0;
  virtual void Draw(uint32_t vertexCount, uint32_t startVertex) = 0;
  virtual void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) = 0;
  virtual void DrawInstanced(uint32_t vertexCount, uint32_t instanceCount,
                             uint32_t startVertex) = 0;
  virtual void DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount,
                                    uint32_t startIndex, int32_t baseVertex) = 0;
  virtual void CopyResource(DeviceTexture& destination, DeviceTexture& source) = 0;
  virtual void CopySubresourceRegion(DeviceTexture& destination, uint32_t destinationSubresource,
                                     DeviceTexture& source, uint32_t sourceSubresource) = 0;
  // The box of the source's sub-resource to (x, y, z) of the destination's.
  virtual void CopySubresourceRegion(DeviceTexture& destination, uint32_t destinationSubresource,
                                     uint32_t x, uint32_t y, uint32_t z, DeviceTexture& source,
                                     uint32_t sourceSubresource, const DeviceBox& box) = 0;
  virtual void ResolveSubresource(DeviceTexture& destination, uint32_t destinationSubresource,
                                  DeviceTexture& source, uint32_t sourceSubresource,
                                  uint32_t format) = 0;
  virtual void ClearState() = 0;
  virtual void Flush() = 0;
  // No targets is allowed.
  virtual void OMSetRenderTargets(std::span<DeviceView* const> targets, DeviceView* depth) = 0;
  virtual void OMSetBlendState(GpuState* state, const float factor[4], uint32_t sampleMask) = 0;
  virtual void OMSetDepthStencilState(GpuState* state, uint32_t stencilReference) = 0;
  // Null restores the defaults.
  virtual void RSSetState(GpuState* state) = 0;
  virtual void RSSetViewports(std::span<const GpuViewport> viewports) = 0;
  virtual void RSSetScissorRects(std::span<const GpuRect> rects) = 0;
  virtual void ClearRenderTargetView(DeviceView& view, const float colour[4]) = 0;
  virtual void ClearDepthStencilView(DeviceView& view, uint32_t flags, float depth,
                                     uint8_t stencil) = 0;
  virtual void IASetInputLayout(GpuState* layout) = 0;
  virtual void IASetVertexBuffers(uint32_t firstSlot, std::span<GpuBuffer* const> buffers,
                                  std::span<const uint32_t> strides,
                                  std::span<const uint32_t> offsets) = 0;
  virtual void IASetIndexBuffer(GpuBuffer* buffer, uint32_t format, uint32_t offset) = 0;
  virtual void IASetPrimitiveTopology(uint32_t topology) = 0;
  virtual void VSSetShader(GpuState* shader) = 0;
  virtual void PSSetShader(GpuState* shader) = 0;
  virtual void SetShaderResources(GpuStage stage, uint32_t firstSlot,
                                  std::span<DeviceView* const> views) = 0;
  virtual void SetSamplers(GpuStage stage, uint32_t firstSlot,
                           std::span<GpuState* const> samplers) = 0;
  virtual void SetConstantBuffers(GpuStage stage, uint32_t firstSlot,
                                  std::span<GpuBuffer* const> buffers) = 0;
  virtual void PSGetShaderResources(uint32_t firstSlot, std::span<DeviceView*> out) = 0;
  virtual void Begin(GpuQuery& query) = 0;
  virtual void End(GpuQuery& query) = 0;
  // kGpuOk with the data, kGpuNotReady, or a failure.
  virtual int32_t GetData(GpuQuery& query, void* data, uint32_t size, uint32_t flags) = 0;
};

// What an output's gamma control takes: converted values from minimum to
// maximum at a number of control points.
struct GpuGammaCapabilities {
  float minimum = 0;
  float maximum = 1;
  uint32_t points = 0;
  bool scaleAndOffset = false;
};

class GpuOutput {
 public:
  virtual ~GpuOutput() = default;
  virtual int32_t TakeOwnership(RenderDevice& device, bool exclusive) = 0;
  virtual int32_t GetGammaControlCapabilities(GpuGammaCapabilities& capabilities) = 0;
  // Three ramps of pointCount values each.
  virtual int32_t SetGammaControl(std::span<const float> ramps) = 0;
};

class GpuSwapChain {
 public:
  virtual ~GpuSwapChain() = default;
  // Sync interval 0 or 1, flags 0; kGpuOccluded counts as success.
  virtual int32_t Present(uint32_t syncInterval, uint32_t flags) = 0;
  // Buffer 0 as a 2D texture.
  virtual int32_t GetBuffer(uint32_t index, std::shared_ptr<DeviceTexture>& out) = 0;
  // True with an output, false with none.
  virtual int32_t SetFullscreenState(bool fullscreen, GpuOutput* output) = 0;
  virtual int32_t GetContainingOutput(std::shared_ptr<GpuOutput>& out) = 0;
};

struct GpuSwapChainDesc {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;
  uint32_t refreshNumerator = 0;
  uint32_t refreshDenominator = 1;
  uint32_t bufferCount = 1;
  uint32_t sampleCount = 1;
  uint32_t sampleQuality = 0;
  uint32_t bufferUsage = 0x70;  // shader input, render-target output, back buffer
  uint32_t flags = 2;           // mode switches allowed
  bool windowed = true;
};

class GpuFactory {
 public:
  virtual ~GpuFactory() = default;
  virtual int32_t CreateSwapChain(RenderDevice& device, void* window, const GpuSwapChainDesc& desc,
                                  std::shared_ptr<GpuSwapChain>& out) = 0;
  // Flags 7.
  virtual int32_t MakeWindowAssociation(void* window, uint32_t flags) = 0;
};

}  // namespace zrn
