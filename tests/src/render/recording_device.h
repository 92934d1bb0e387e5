#pragma once
// A graphics device that keeps what it makes in memory and records the
// calls it is given, so device paths run in tests: buffers hold their
// bytes, textures every subresource (rows a padded pitch apart when the test
// asks, so that copies between pitches show), views, states and queries keep
// their descriptions, and the device can refuse a number of creations as a
// device out of memory does.
//
// It is also the device that textures and meshes see without a renderer:
// the texture seam and the buffer half of the mesh drawing seam work on the
// same buffers and textures the renderer's device calls do; the drawing
// half records the frame memory, items and decal lists it is given.

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "resources/meshes/mesh_render.h"
#include "resources/textures/texture_device.h"
#include "resources/textures/zrn_texture.h"
#include "src/render/device/render_device.h"

namespace zrn::render_test {

struct RecordedBuffer final : GpuBuffer {
  GpuBufferDesc desc;
  std::vector<uint8_t> bytes;
  bool madeWithData = false;
};

class RecordedTexture final : public DeviceTexture {
 public:
  struct Level {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t rowPitch = 0;
    uint32_t rows = 0;  // block rows for block formats
    std::vector<unsigned char> bytes;
  };

  RecordedTexture(const DeviceTextureDesc& desc, uint32_t pitchPadding);
  const DeviceTextureDesc& Desc() const override { return desc; }
  uint32_t SubresourceCount() const { return static_cast<uint32_t>(levels_.size()); }
  Level& At(uint32_t subresource) { return levels_.at(subresource); }
  const Level& At(uint32_t subresource) const { return levels_.at(subresource); }
  // The packed bytes of a subresource's rows, without the pitch padding.
  std::vector<unsigned char> Packed(uint32_t subresource) const;

  DeviceTextureDesc desc;
  // The description the renderer's device call gave (none for the seam's).
  GpuTexture2DDesc made;

 private:
  std::vector<Level> levels_;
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

// A mesh's buffer: one of the device's buffers, which the mesh owns.
struct RecordedMeshBuffer final : MeshDeviceBuffer {
  std::vector<uint8_t>& Bytes() const { return buffer->bytes; }
  std::shared_ptr<RecordedBuffer> buffer;
  bool dynamic = false;
  int writes = 0;
};

struct RecordedMap {
  uint32_t type = 0;
  uint32_t flags = 0;
};

// A window's swap chain: its one back buffer, the presents it saw and what
// they answer.
struct RecordedSwapChain final : GpuSwapChain {
  GpuSwapChainDesc desc;
  std::shared_ptr<DeviceTexture> backBuffer;
  std::vector<uint32_t> intervals;
  int32_t presentResult = kGpuOk;
  int32_t Present(uint32_t interval, uint32_t) override {
    intervals.push_back(interval);
    return presentResult;
  }
  int32_t GetBuffer(uint32_t, std::shared_ptr<DeviceTexture>& out) override {
    out = backBuffer;
    return kGpuOk;
  }
  int32_t SetFullscreenState(bool fullscreen, GpuOutput* output) override {
    fullscreenStates.emplace_back(fullscreen, output);
    return fullscreenResult;
  }
  int32_t GetContainingOutput(std::shared_ptr<GpuOutput>& out) override {
    out = containingOutput;
    return out != nullptr ? kGpuOk : kGpuFail;
  }
  std::vector<std::pair<bool, GpuOutput*>> fullscreenStates;
  int32_t fullscreenResult = kGpuOk;
  // The output a present shows on; none by default.
  std::shared_ptr<GpuOutput> containingOutput;
};

// An output that counts who took it.
struct RecordedOutput final : GpuOutput {
  int ownerships = 0;
  int32_t TakeOwnership(RenderDevice&, bool) override {
    ++ownerships;
    return kGpuOk;
  }
  // Without capabilities set, the output has no gamma control.
  int32_t GetGammaControlCapabilities(GpuGammaCapabilities& out) override {
    ++capabilityReads;
    if (capabilities.points == 0) return kGpuFail;
    out = capabilities;
    return kGpuOk;
  }
  int32_t SetGammaControl(std::span<const float> ramps) override {
    this->ramps.emplace_back(ramps.begin(), ramps.end());
    return kGpuOk;
  }
  GpuGammaCapabilities capabilities;
  int capabilityReads = 0;
  std::vector<std::vector<float>> ramps;
};

class RecordingDevice final : public RenderDevice,
                              public RenderContext,
                              public GpuFactory,
                              public TextureDevice,
                              public MeshRenderView {
 public:
  // ---- what the test sets ----
  // The next this many buffer (or texture) creations fail.
  int failBuffers = 0;
  int failTextures = 0;
  // Bytes added to every row pitch of the textures made.
  uint32_t pitchPadding = 0;
  // What IsDeviceThread answers.
  bool deviceThread = true;
  int failViews = 0;
  int failQueries = 0;
  // Formats that multisample, with the largest count that has quality
  // levels; others do not.
  std::map<uint32_t, uint32_t> multisampleFormats;
  // The next this many swap-chain creations fail; window association fails
  // while set.
  int failSwapChains = 0;
  bool failWindowAssociation = false;
  // What GetData answers for every query: not ready while set.
  bool queriesPending = false;

  // ---- what the device saw ----
  std::vector<std::string> calls;
  std::vector<RecordedMap> maps;
  std::vector<std::shared_ptr<RecordedBuffer>> buffers;
  // The textures the renderer's device calls made (the seam's are not kept,
  // so that their last reference is the texture's).
  std::vector<std::shared_ptr<RecordedTexture>> textures;
  std::vector<std::shared_ptr<RecordedView>> views;
  std::vector<std::shared_ptr<RecordedState>> states;
  std::vector<std::shared_ptr<RecordedQuery>> queries;
  std::vector<std::shared_ptr<RecordedSwapChain>> swapChains;
  int updates = 0;
  const DeviceBox* lastBox = nullptr;
  bool lastUpdateHadBox = false;
  DeviceBox lastBoxValue;
  int resolves = 0;
  int formatChecks = 0;
  // Textures: creations asked (refused ones too), their descriptions, maps,
  // unmaps, updates and copies.
  int textureCreations = 0;
  std::vector<DeviceTextureDesc> created;
  std::vector<DeviceMapMode> mapModes;
  int textureUnmaps = 0;
  int textureUpdates = 0;
  int resourceCopies = 0;
  std::vector<std::pair<uint32_t, uint32_t>> regionCopies;  // destination, source
  std::vector<ShaderViewKind> shaderViews;
  // The texture seam's resource list and the textures queued for release.
  std::set<Texture*> resources;
  std::vector<std::unique_ptr<Texture>> released;
  // Meshes: the buffers made (the meshes own them; these only watch), their
  // names, the frame memory handed out, the items and decal lists filed.
  std::vector<RecordedMeshBuffer*> indexBuffers;
  std::vector<RecordedMeshBuffer*> vertexBuffers;
  std::vector<std::string> names;
  std::deque<std::vector<uint8_t>> frameMemory;
  std::vector<MeshDrawItem> items;
  std::vector<uint32_t> passes;
  std::vector<const DecalGroup*> rigidDecals;

  // The binding calls with their slots, in order: "SetShaderResources
  // pixel 3 1" (first slot, count), "OMSetRenderTargets 0 2".
  std::vector<std::string> bindings;
  // The pixel stage's bound views, as PSGetShaderResources answers them.
  std::array<DeviceView*, 16> pixelViews{};
  uint32_t indexFormat = 0;
  uint32_t indexOffset = 0;
  // The last draw's vertex or index count and instance count.
  uint32_t drawCount = 0;
  uint32_t drawStart = 0;
  uint32_t drawInstances = 0;
  const DeviceView* clearedView = nullptr;
  float clearColour[4] = {};
  // The states and shaders last bound.
  uint32_t topology = 0;
  GpuState* depthStencilState = nullptr;
  uint32_t stencilReference = 0;
  GpuState* vertexShader = nullptr;
  GpuState* pixelShader = nullptr;

  size_t CallCount(const std::string& name) const;
  static RecordedTexture& Of(const Texture& texture) {
    return static_cast<RecordedTexture&>(*texture.GetDeviceTexture());
  }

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
  int32_t Map(DeviceTexture& texture, uint32_t subresource, uint32_t mapType, uint32_t flags,
              DeviceMapped& out) override;
  // Both the context's and the texture seam's.
  void Unmap(DeviceTexture& texture, uint32_t subresource) override;
  void UpdateSubresource(DeviceTexture& texture, uint32_t subresource, const DeviceBox* box,
                         const void* data, uint32_t rowPitch, uint32_t depthPitch) override;
  void CopyResource(DeviceTexture& destination, DeviceTexture& source) override;
  void CopySubresourceRegion(DeviceTexture& destination, uint32_t destinationSubresource,
                             DeviceTexture& source, uint32_t sourceSubresource) override;
  void CopySubresourceRegion(DeviceTexture&, uint32_t destinationSubresource, uint32_t, uint32_t,
                             uint32_t, DeviceTexture&, uint32_t sourceSubresource,
                             const DeviceBox& box) override {
    Note("CopySubresourceRegionBox");
    regionCopies.emplace_back(destinationSubresource, sourceSubresource);
    lastBoxValue = box;
  }
  void Draw(uint32_t count, uint32_t start) override {
    Note("Draw");
    drawCount = count;
    drawStart = start;
  }
  void DrawIndexed(uint32_t count, uint32_t, int32_t) override {
    Note("DrawIndexed");
    drawCount = count;
  }
  void DrawInstanced(uint32_t count, uint32_t instances, uint32_t start) override {
    Note("DrawInstanced");
    drawCount = count;
    drawStart = start;
    drawInstances = instances;
  }
  void DrawIndexedInstanced(uint32_t count, uint32_t instances, uint32_t, int32_t) override {
    Note("DrawIndexedInstanced");
    drawCount = count;
    drawInstances = instances;
  }
  void ResolveSubresource(DeviceTexture&, uint32_t, DeviceTexture&, uint32_t, uint32_t) override {
    ++resolves;
    Note("ResolveSubresource");
  }
  void ClearState() override { Note("ClearState"); }
  void Flush() override { Note("Flush"); }
  void OMSetRenderTargets(std::span<DeviceView* const> targets, DeviceView*) override {
    Note("OMSetRenderTargets");
    Bind("OMSetRenderTargets", 0, static_cast<uint32_t>(targets.size()));
  }
  void OMSetBlendState(GpuState*, const float[4], uint32_t) override { Note("OMSetBlendState"); }
  void OMSetDepthStencilState(GpuState* state, uint32_t reference) override {
    Note("OMSetDepthStencilState");
    depthStencilState = state;
    stencilReference = reference;
  }
  void RSSetState(GpuState*) override { Note("RSSetState"); }
  void RSSetViewports(std::span<const GpuViewport>) override { Note("RSSetViewports"); }
  void RSSetScissorRects(std::span<const GpuRect>) override { Note("RSSetScissorRects"); }
  void ClearRenderTargetView(DeviceView& view, const float colour[4]) override {
    Note("ClearRenderTargetView");
    clearedView = &view;
    std::copy(colour, colour + 4, clearColour);
  }
  void ClearDepthStencilView(DeviceView&, uint32_t, float, uint8_t) override {
    Note("ClearDepthStencilView");
  }
  void IASetInputLayout(GpuState*) override { Note("IASetInputLayout"); }
  void IASetVertexBuffers(uint32_t first, std::span<GpuBuffer* const> buffers,
                          std::span<const uint32_t>, std::span<const uint32_t>) override {
    Note("IASetVertexBuffers");
    Bind("IASetVertexBuffers", first, static_cast<uint32_t>(buffers.size()));
  }
  void IASetIndexBuffer(GpuBuffer*, uint32_t format, uint32_t offset) override {
    Note("IASetIndexBuffer");
    indexFormat = format;
    indexOffset = offset;
  }
  void IASetPrimitiveTopology(uint32_t value) override {
    Note("IASetPrimitiveTopology");
    topology = value;
  }
  void VSSetShader(GpuState* shader) override {
    Note("VSSetShader");
    vertexShader = shader;
  }
  void PSSetShader(GpuState* shader) override {
    Note("PSSetShader");
    pixelShader = shader;
  }
  void SetShaderResources(GpuStage stage, uint32_t first,
                          std::span<DeviceView* const> views) override;
  void SetSamplers(GpuStage stage, uint32_t first, std::span<GpuState* const> samplers) override {
    Note("SetSamplers");
    Bind("SetSamplers", first, static_cast<uint32_t>(samplers.size()), stage);
  }
  void SetConstantBuffers(GpuStage stage, uint32_t first,
                          std::span<GpuBuffer* const> buffers) override {
    Note("SetConstantBuffers");
    Bind("SetConstantBuffers", first, static_cast<uint32_t>(buffers.size()), stage);
  }
  void PSGetShaderResources(uint32_t, std::span<DeviceView*> out) override;
  void Begin(GpuQuery& query) override;
  void End(GpuQuery& query) override;
  int32_t GetData(GpuQuery& query, void* data, uint32_t size, uint32_t flags) override;

  // ---- factory ----
  int32_t CreateSwapChain(RenderDevice&, void*, const GpuSwapChainDesc&,
                          std::shared_ptr<GpuSwapChain>& out) override;
  int32_t MakeWindowAssociation(void*, uint32_t) override {
    Note("MakeWindowAssociation");
    return failWindowAssociation ? kGpuFail : kGpuOk;
  }

  // ---- textures without a renderer ----
  bool HasDevice() override { return true; }
  std::shared_ptr<DeviceTexture> CreateTexture(
      const DeviceTextureDesc& desc, std::span<const DeviceSubresourceData> initial) override;
  std::shared_ptr<DeviceView> CreateShaderResourceView(DeviceTexture& texture,
                                                       ShaderViewKind kind) override;
  std::shared_ptr<DeviceView> CreateRenderTargetView(DeviceTexture& texture, uint32_t slice,
                                                     uint32_t mip) override;
  std::shared_ptr<DeviceView> CreateUnorderedAccessView(DeviceTexture& texture, uint32_t slice,
                                                        uint32_t mip) override;
  bool Map(DeviceTexture& texture, uint32_t subresource, DeviceMapMode mode,
           DeviceMapped& mapped) override;
  std::recursive_mutex& DeviceLock() override { return lock_; }
  bool IsDeviceThread() const override { return deviceThread; }
  void AddResource(Texture& texture) override { resources.insert(&texture); }
  void RemoveResource(Texture& texture) override { resources.erase(&texture); }
  void QueueRelease(std::unique_ptr<Texture> texture) override {
    released.push_back(std::move(texture));
  }

  // ---- meshes without a renderer ----
  std::unique_ptr<MeshDeviceBuffer> CreateIndexBuffer(std::span<const uint16_t> indices,
                                                      bool dynamic, const char* name) override;
  std::unique_ptr<MeshDeviceBuffer> CreateVertexBuffer(std::span<const uint8_t> bytes, bool dynamic,
                                                       const char* name) override;
  void WriteBuffer(MeshDeviceBuffer& buffer, uint32_t offset,
                   std::span<const uint8_t> bytes) override;
  std::span<uint8_t> AllocateFrameMemory(uint32_t bytes) override;
  void FileItem(const MeshDrawItem& item, uint32_t pass) override {
    items.push_back(item);
    passes.push_back(pass);
  }
  void DrawRigidDecals(const DecalGroup& list, const Matrix4&, uint32_t) override {
    rigidDecals.push_back(&list);
  }

 private:
  void Note(const char* call);
  void Bind(const char* call, uint32_t first, uint32_t count);
  void Bind(const char* call, uint32_t first, uint32_t count, GpuStage stage);
  std::shared_ptr<RecordedTexture> MakeTexture(const DeviceTextureDesc& desc,
                                               std::span<const DeviceSubresourceData> initial);
  std::unique_ptr<RecordedMeshBuffer> MakeMeshBuffer(std::span<const uint8_t> bytes, bool dynamic,
                                                     uint32_t bind, const char* name);
  std::recursive_mutex lock_;
};

// A fixture's first base: the textures a later base makes live on the
// device until that base goes.
struct RecordingDeviceHolder {
  RecordingDevice device_;
};

// The device as the renderer holds it: one object behind three pointers.
struct RecordingDeviceHandles {
  std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
  std::shared_ptr<RenderDevice> AsDevice() const { return device; }
  std::shared_ptr<RenderContext> AsContext() const { return device; }
  std::shared_ptr<GpuFactory> AsFactory() const { return device; }
};

}  // namespace zrn::render_test
