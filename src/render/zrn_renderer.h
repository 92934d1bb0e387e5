#pragma once
// The engine's renderer module: the one object that owns the graphics
// device, the device resources and their registry, the state-object caches,
// the constant-buffer cache and the frame cycle. Everything else reaches it
// through the process-wide current renderer.
//
// On the server no device, context, factory or swap chain is ever set:
// every operation that would touch the device returns at once, while the
// frame counter, the registry and the presets work as on a client.
// Every immediate-context call and every view or buffer creation holds the
// device lock; the registry and the deferred-release list have their own.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/zrn/module.h"
#include "platform/sync.h"
#include "resources/textures/null_texture_device.h"
#include "src/render/device/render_device.h"
#include "src/render/zrn_rendconstbuffer.h"
#include "src/render/zrn_renddisplay.h"
#include "src/render/zrn_rendshadercompiler.h"
#include "src/render/zrn_rendshadersources.h"
#include "src/render/zrn_rendshadertable.h"
#include "src/render/zrn_rendstate.h"
#include "src/render/zrn_rendstates.h"
#include "src/render/zrn_rendtargetcache.h"
#include "src/render/zrn_rendtargetstack.h"
#include "src/render/zrn_rendvcache.h"
#include "src/render/zrn_rendvertexdecl.h"

namespace zrn {

// The engine-log channel of the renderer's lines.
inline constexpr uint32_t kRenderLogChannel = 4;

class DeviceResource;
class EventQuery;
class IndexBuffer;
class RenderBuffer;
class RenderQuery;
class RenderTarget;
class ShaderBuffer;
class VertexBuffer;
class SwapChain;
class KeyedShader;
class VertexDeclaration;

// The abstract renderer module; it holds what resources reach through the
// current renderer: the device lock and the preset lists.
class Renderer : public Module {
 public:
  static const TypeInfo kTypeInfo;

  Renderer() = default;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Module::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }

  std::recursive_mutex& DeviceMutex() { return deviceLock_; }

  // The index of an equal key already listed, else the key appended; -1,
  // with one report line, when the list is full.
  int32_t AddBlendPreset(uint32_t key);
  int32_t AddDepthStencilPreset(uint64_t key);
  int32_t AddSamplerAddressPreset(uint64_t key);
  // Fills every preset handle; the constructor calls it.
  void RegisterStatePresets();
  const StatePresetLists& PresetLists() const { return presets_; }

 protected:
  // A new depth-stencil key whose state the cache makes at once.
  virtual void OnDepthStencilPresetAdded(size_t index) {}

  StatePresetLists presets_;

 private:
  std::recursive_mutex deviceLock_;
};

// What the device and window code set; the renderer only reads it.
struct PresentationSettings {
  bool windowed = true;
  bool verticalSync = false;
  uint32_t refreshNumerator = 0;
  uint32_t refreshDenominator = 1;
  uint32_t backBufferCount = 1;
};

class IRenderer : public Renderer, public TextureDevice {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr int32_t kOk = 0;
  static constexpr int32_t kFailed = 3;
  static constexpr uint32_t kPlatformCount = 3;
  // The out-of-memory handler hears of buffers from here.
  static constexpr const char* kBufferSource = "src/render/zrn_rendvertexbuffer.cpp";

  IRenderer();
  // Tears down in order and writes the leak report.
  ~IRenderer() override;

  // ---- module base ----
  bool IsKindOf(const TypeInfo* type) const override;
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "Renderer"; }
  // Registration with the process-wide engine: this becomes the current
  // renderer.
  void OnAttach() override;
  // Once in the engine's renderer slot, says so in the log.
  void LoadSettings(const TiXmlElement* settingsRoot) override;
  int32_t OnEvent(const Event& event) override;

  // ---- own operations, in slot order ----
  virtual ConstantBuffer* CreateConstantBuffer(uint32_t registers, uint32_t slot, uint32_t usage);
  virtual void BeforeReset();
  virtual void AfterReset();
  // Offline shader caches are not built by this renderer: says so.
  virtual bool GenerateOfflineShaderCache();
  // Out receives the record's address (const DisplayAdapter*, const
  // DisplayOutput*) when given.
  virtual bool GetAdapter(uint32_t index, void* out);
  virtual bool GetOutput(uint32_t adapter, uint32_t output, void* out);
  // Windowed and not forced, or without a main swap chain: true and
  // nothing done. Entering needs the selected output.
  virtual bool EnterFullscreen(bool force);
  virtual bool LeaveFullscreen(bool force);
  virtual void ResetContextState(uint32_t context);
  virtual bool SelectDisplayMode(uint32_t adapter, uint32_t output, uint32_t mode, bool apply);
  virtual uint32_t GetQualityPairCount() { return display_.QualityPairCount(); }
  virtual const std::pair<uint32_t, uint32_t>* GetQualityPair(uint32_t index) {
    return display_.QualityPair(index);
  }
  virtual bool SetQualityPair(uint32_t first, uint32_t second) {
    display_.SelectQualityPair(first, second);
    return true;
  }
  virtual int32_t AddDisplayMode(uint32_t adapter, uint32_t output, uint32_t width, uint32_t height,
                                 uint32_t format) {
    return display_.AddMode(adapter, output, width, height, format);
  }
  // Out receives a OutputMode when given.
  virtual bool GetDisplayMode(uint32_t adapter, uint32_t output, uint32_t index, void* out) {
    return display_.GetMode(adapter, output, index, static_cast<OutputMode*>(out));
  }
  // Adapter or output -1: the selected one.
  virtual int32_t FindDisplayMode(uint32_t width, uint32_t height, uint32_t adapter,
                                  uint32_t output) {
    return display_.Find(width, height, adapter, output);
  }
  virtual bool Slot17() { return true; }
  virtual int32_t CheckDevice() { return 0; }
  virtual bool ApplyDisplaySettings() { return true; }
  virtual void ClearAndPresent();
  virtual void Flush(bool wait);
  virtual void RaiseAuxiliaryDepth() { ++auxiliaryDepth_; }
  virtual void LowerAuxiliaryDepth() { --auxiliaryDepth_; }
  virtual void RaiseFrameDepth() { ++frameDepth_; }
  virtual void LowerFrameDepth() { --frameDepth_; }
  virtual int32_t BeginFrame();
  virtual void EndFrame();
  virtual void Present();
  // The one shader of the key (name case folded, defines in any order), a
  // new reference; made and registered on first request, also without a
  // device (it then has no device code).
  virtual KeyedShader* GetShader(const char* name, int32_t kind, const ShaderKeyDefine* defines,
                                 uint32_t count);
  // One loading batch; the name filter selects nothing here.
  virtual void ReloadShaders(const char* filter);
  // Batches nest: the outermost opening chooses the source folder (once),
  // the outermost closing ends the batch.
  virtual void BeginShaderLoading();
  virtual void EndShaderLoading();
  // Null when the depth format is none of 0, 20, 40, 45, 55 or the device
  // objects cannot be made; the name is not kept.
  virtual RenderTarget* CreateRenderTarget(uint32_t width, uint32_t height, uint32_t colourFormat,
                                           uint32_t depthFormat, uint32_t multisample,
                                           uint32_t targetFlags, uint32_t textureFlags,
                                           const char* name);
  virtual CachedTargetHandle AcquireCachedTarget(uint32_t width, uint32_t height,
                                                 uint32_t colourFormat, uint32_t depthFormat,
                                                 uint32_t multisample, uint32_t targetFlags,
                                                 uint32_t textureFlags);
  // Lowers the use count of the handle's slot.
  virtual void ReleaseCachedTarget(int32_t handle);
  // Null without a window, with a zero size or when the device's swap
  // chain cannot be made; the new swap chain is registered.
  virtual SwapChain* CreateSwapChain(void* window, uint32_t width, uint32_t height, uint32_t format,
                                     uint32_t depthFormat, uint32_t multisample);
  virtual void PushRenderTarget(uint32_t slot, RenderTarget* target, uint32_t face, uint32_t mip,
                                uint32_t flags);
  virtual void PushSwapChainTarget(uint32_t slot, SwapChain* swapChain);
  virtual void SetRenderTarget(uint32_t slot, RenderTarget* target, uint32_t face, uint32_t mip,
                               uint32_t flags);
  virtual void PopRenderTarget(uint32_t slot);
  virtual RenderTarget* GetRenderTarget(uint32_t slot);
  // Copies slot 0's target into the destination's (face, mip): the
  // viewport's rectangle when it covers part of the target, a resolve of a
  // multisampled one, else the whole texture when the two match in size,
  // mips, pixel size and sRGB-ness. True when a copy was issued.
  virtual bool CopyTexture(Texture* destination, uint32_t face, uint32_t mip);
  virtual Texture* CreateTextureSlot43() { return nullptr; }
  virtual Texture* CreateTextureSlot44() { return nullptr; }
  virtual Texture* CreateTextureSlot45() { return nullptr; }
  // The plain texture a render target resolves into (usage value 17).
  virtual Texture* CreatePlainTexture(const char* name, uint32_t width, uint32_t height,
                                      uint32_t format, uint32_t textureFlags, uint32_t usage);
  virtual VertexBuffer* CreateVertexBuffer(const void* data, uint32_t usage, uint32_t count,
                                           uint32_t stride);
  virtual VertexBuffer* CreateVertexBuffer(uint32_t usage, uint32_t count, uint32_t stride);
  virtual IndexBuffer* CreateIndexBuffer(const void* data, uint32_t format, uint32_t usage,
                                         uint32_t count);
  virtual IndexBuffer* CreateIndexBuffer(uint32_t format, uint32_t usage, uint32_t count);
  virtual RenderBuffer* CreateBuffer(uint32_t kind, uint32_t usage, uint32_t bytes, uint32_t stride,
                                     const void* data);
  virtual RenderQuery* CreateQuery(uint32_t type);
  // The id of the equal registered declaration, or of a copy registered
  // now; -1 for none.
  virtual int32_t RegisterVertexDeclaration(const VertexDeclaration* declaration);
  // A rectangle of all zeros: the texture's size. The new count (the
  // cursor's 1-based index), or -1.
  virtual int32_t CreateCursor(Texture* texture, const GpuRect& rect, int32_t hotspotX,
                               int32_t hotspotY);
  // The previous index; index 0 changes nothing.
  virtual int32_t SetCursor(int32_t index, bool force);
  virtual void Slot56() {}
  virtual void RefreshCursor();
  virtual bool ShowCursor(bool show, bool force);
  virtual bool IsCursorShown() { return cursorShown_; }
  virtual void DumpResources();
  virtual const char* GetPlatformName(uint32_t index);
  virtual uint32_t GetPlatformCount() { return kPlatformCount; }

  // A shader's destruction takes it out of the table and the list.
  void ForgetShader(KeyedShader& shader);
  size_t ShaderCount() const { return shaders_.size(); }
  // Empty until the first outermost loading batch; ends with "/".
  const std::string& ShaderSourceFolder() const { return shaderSourceFolder_; }
  int32_t ShaderLoadingDepth() const { return shaderLoadingDepth_; }
  // Asynchronous compilation: off, and no setting turns it on. While on, a
  // nested loading batch makes the compiler on the pump the maker gives
  // (none without a maker) and the outermost closing completes its jobs.
  using ShaderPumpMaker = std::unique_ptr<ShaderThreadPump> (*)();
  void SetAsynchronousShaderCompilation(bool on, ShaderPumpMaker pumpMaker = nullptr,
                                        ShaderReportScreen* screen = nullptr) {
    asyncShaders_ = on;
    pumpMaker_ = pumpMaker;
    reportScreen_ = screen;
  }
  ShaderCompiler* Compiler() const { return shaderCompiler_.get(); }
  ShaderSourceFiles& ShaderSources() { return shaderSources_; }
  ShaderSourceDates& ShaderDates() { return shaderDates_; }

  // ---- owner thread ----
  void AcquireOwnership();
  uint32_t ReleaseOwnership();
  // True when no owner is set, the caller owns, or immediate release is on.
  bool IsOwnerThread() const;

  // ---- the registry ----
  void Register(DeviceResource& resource);
  // 0, or 3 with a report when the resource is null or not registered.
  int32_t RemoveResource(DeviceResource* resource);
  // The last reference of a counted resource: at once on the owner
  // thread, else into the deferred list.
  void LastReferenceReleased(DeviceResource& resource);
  void ReleaseDeferred();
  size_t DeferredCount();
  // The deferred list as it stands (ascending addresses).
  std::vector<DeviceResource*> DeferredResources();
  // Registered resources, head first (under the registry lock).
  std::vector<DeviceResource*> RegisteredResources();

  // ---- the frame ----
  uint32_t FrameCounter() const { return frameCounter_; }
  bool FrameBegun() const { return frameBegun_; }
  int32_t FrameDepth() const { return frameDepth_; }
  int32_t AuxiliaryDepth() const { return auxiliaryDepth_; }
  uint32_t PresentSkipCount() const { return presentSkip_; }

  // ---- what the device and window code set ----
  // Takes the device, its context and factory (tests; no device exists on
  // Linux). Makes the state caches and the fence ring.
  void AttachDevice(std::shared_ptr<RenderDevice> device, std::shared_ptr<RenderContext> context,
                    std::shared_ptr<GpuFactory> factory);
  RenderDevice* Device() const { return device_.get(); }
  RenderContext* Context() const { return context_.get(); }
  GpuFactory* Factory() const { return factory_.get(); }
  void SetDeviceLostCount(int32_t count) { deviceLost_ = count; }
  void SetDeviceReady(bool ready) { deviceReady_ = ready; }
  void SetPresentSuppressed(bool suppressed) { presentSuppressed_ = suppressed; }
  PresentationSettings& Presentation() { return presentation_; }
  // The swap chain Present shows; the renderer holds a reference until it
  // is replaced or the renderer is torn down. Null takes it back.
  void SetMainSwapChain(SwapChain* swapChain);
  SwapChain* MainSwapChain() const { return mainSwapChain_; }
  // The render target wrapping the main swap chain's current back buffer.
  RenderTarget* BackBufferTarget() const { return backBuffer_; }
  // The target size a context reset gives.
  void SetDefaultTargetSize(uint32_t width, uint32_t height) {
    defaultWidth_ = width;
    defaultHeight_ = height;
  }
  // The count and quality render targets want when multisampled.
  void SetWantedMultisample(uint32_t count, uint32_t quality) {
    wantedSamples_ = count;
    wantedQuality_ = quality;
  }
  uint32_t WantedSampleCount() const { return wantedSamples_; }
  uint32_t WantedSampleQuality() const { return wantedQuality_; }

  // Where a resource that cannot be restored is reported; unset, it is
  // the engine's fatal error.
  void SetRestoreFailureReport(void (*report)(const char* message)) { restoreFailure_ = report; }

  ConstantBufferCache& ConstantBuffers() { return constantBuffers_; }
  StateObjectCaches& StateCaches() { return stateCaches_; }
  VertexDeclarationList& VertexDeclarations() { return declarations_; }
  // The drawing context's render-state block (one context).
  RenderState& State() { return state_; }

  // Setters: they record in the block and mark what changed; the device
  // sees it at the next draw or clear. The context index is not used.
  void SetIndexBuffer(uint32_t context, IndexBuffer* buffer);
  void SetVertexStream(uint32_t context, uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                       uint32_t stride);
  void SetPixelShader(uint32_t context, const RenderShader* shader);
  void SetVertexShader(uint32_t context, const RenderShader* shader);
  // Id 0 is none.
  void SetVertexDeclaration(uint32_t context, int32_t id);
  // Flags bit 0: bind the texture's unresolved view.
  void SetTexture(uint32_t context, uint32_t slot, Texture* texture, uint32_t flags);
  // A pixel-stage slot's filter preset (FilterPoint, FilterBilinear ...);
  // a preset never registered (negative) leaves the slot as it is.
  void SetSamplerFilter(uint32_t context, uint32_t slot, int32_t filter);
  void SetVertexTexture(uint32_t context, uint32_t slot, Texture* texture);
  void SetAuxTexture(uint32_t context, uint32_t slot, Texture* texture);
  void SetViewport(uint32_t context, const StateViewport& viewport);
  void SetScissorRect(uint32_t context, const GpuRect& rect);

  // Draws: the pending state applied, then one device draw; nothing
  // without a device context.
  void Draw(uint32_t context, uint32_t type, uint32_t startVertex, uint32_t primitives);
  void DrawIndexed(uint32_t context, uint32_t type, int32_t baseVertex, uint32_t, uint32_t,
                   uint32_t startIndex, uint32_t primitives);
  void DrawQuad(uint32_t context, uint32_t startVertex);
  // Streams the vertices through the renderer's vertex cache and draws
  // them from stream 0 with no index buffer. The cache's vertex buffer, or
  // null when no room could be had (or there is no device).
  VertexBuffer* DrawUserPrimitives(uint32_t context, uint32_t type, uint32_t primitives,
                                   const void* vertices, uint32_t stride);
  // Unbinds shaders, buffers, textures and slot 0's target, and sets the
  // device's blend, raster and depth-stencil states to none; nothing
  // without a device context. The block's own state objects are bound again
  // at the next draw.
  void ResetBindings(uint32_t context);
  // Flags kClearDepth, kClearStencil, kClearColour; colour ARGB. Without a
  // rectangle and with a viewport over the whole target, the device's clears.
  void Clear(uint32_t context, uint32_t flags, const GpuRect* rect, uint32_t colour, float depth,
             uint8_t stencil);
  RenderTargetCache& TargetCache() { return targetCache_; }
  // Made by the first user-primitive draw on a device; null before.
  VCacheBuffer* VertexCache() { return vertexCache_.get(); }
  // The ring for vertices made on the CPU, made at its first use; null
  // without a device.
  VCacheBuffer* UserVertexCache();
  DisplayModes& Display() { return display_; }
  // Stores the settings; the ramp reaches the main swap chain's output only
  // fullscreen, with a device, a selected output and its gamma
  // capabilities (read once, and said so).
  void SetGammaRamp(int32_t gamma, int32_t contrast, int32_t brightness);
  std::array<int32_t, 3> GammaSettings() const { return gamma_; }
  int32_t CurrentCursor() const { return cursorIndex_; }
  struct CursorHotspot {
    int32_t x;
    int32_t y;
  };
  CursorHotspot CursorHotspotOf(int32_t index) const;
  // Binds the block's dirty groups before a draw or a clear; the context
  // index is not used. Without a device context nothing is bound and the
  // first stream's instance count is answered.
  int32_t ApplyState(uint32_t context, uint32_t topology, uint32_t firstIndex, RenderState& state);
  void SetSamplerLodParameters(float mipLodBias, int16_t maxLod, int16_t minLod);

  // ---- the texture device seam ----
  bool HasDevice() override { return device_ != nullptr; }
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
  void Unmap(DeviceTexture& texture, uint32_t subresource) override;
  void UpdateSubresource(DeviceTexture& texture, uint32_t subresource, const DeviceBox* box,
                         const void* data, uint32_t rowPitch, uint32_t depthPitch) override;
  void CopyResource(DeviceTexture& destination, DeviceTexture& source) override;
  void CopySubresourceRegion(DeviceTexture& destination, uint32_t destinationSubresource,
                             DeviceTexture& source, uint32_t sourceSubresource) override;
  std::recursive_mutex& DeviceLock() override { return DeviceMutex(); }
  bool IsDeviceThread() const override { return IsOwnerThread(); }
  void AddResource(Texture& texture) override;
  // Silent for a texture that never reached the registry.
  void RemoveResource(Texture& texture) override;
  void QueueRelease(std::unique_ptr<Texture> texture) override;
  void UnlinkResource(DeviceResource& resource) override;

 protected:
  void OnDepthStencilPresetAdded(size_t index) override;

 private:
  // A rectangle or a viewport short of the target: a quad drawn with the
  // engine's clear shaders, the block left as it was.
  void ClearPart(uint32_t context, uint32_t flags, const GpuRect* rect, uint32_t colour,
                 float depth, uint8_t stencil);
  // The depth-stencil preset a quad clear of those flags draws with.
  int32_t ClearDepthPreset(uint32_t flags);
  GpuOutput* SelectedOutputDevice() const;
  // True once the selected output's capabilities were read; not tried
  // while windowed.
  bool ReadGammaCapabilities();
  // Holds a reference to the target, dropping the one held before.
  void TakeBackBuffer(RenderTarget* target);
  void AdvanceFenceRing();
  void WaitFenceRing();
  void DrainFenceRing();
  void ReleaseFenceRing();
  void WriteLeakReport();
  // The shader of the request's key, or null; no reference taken.
  KeyedShader* FindShader(const char* name, int32_t kind,
                          std::span<const ShaderKeyDefine> defines) const;
  // Gives up the renderer's reference of every shader.
  void ReleaseShaders();
  void Unlink(DeviceResource& resource);
  void DestroyDeferred(DeviceResource& resource);

  // Answers textures while there is no device (and says so once).
  NullTextureDevice noDevice_;
  std::shared_ptr<RenderDevice> device_;
  std::shared_ptr<RenderContext> context_;
  std::shared_ptr<GpuFactory> factory_;
  SwapChain* mainSwapChain_ = nullptr;
  RenderTarget* backBuffer_ = nullptr;
  uint32_t defaultWidth_ = 0;
  uint32_t defaultHeight_ = 0;

  uint32_t frameCounter_ = 1;
  bool frameBegun_ = false;
  int32_t frameDepth_ = 0;
  int32_t auxiliaryDepth_ = 0;

  int32_t deviceLost_ = 0;
  bool deviceReady_ = false;
  bool presentSuppressed_ = false;
  uint32_t presentSkip_ = 1;
  PresentationSettings presentation_;
  uint32_t wantedSamples_ = 0;
  uint32_t wantedQuality_ = 0;
  std::array<int32_t, 3> gamma_{50, 50, 50};
  struct GammaCapabilities {
    bool done = false;
    bool valid = false;
    GpuGammaCapabilities read{0, 1, 256, false};
  };
  GammaCapabilities gammaCaps_;
  bool cursorShown_ = true;
  int32_t cursorIndex_ = 0;

  std::array<EventQuery*, 3> fences_{};
  uint32_t fenceRead_ = 0;
  uint32_t fenceWrite_ = 0;

  ConstantBufferCache constantBuffers_;
  StateObjectCaches stateCaches_;
  VertexDeclarationList declarations_;
  RenderState state_;
  RenderTargetStack targetStack_;
  RenderTargetCache targetCache_{*this};
  std::unique_ptr<VCacheBuffer> vertexCache_;
  ShaderTable shaderTable_;
  // Sorted by address.
  std::vector<KeyedShader*> shaders_;
  int32_t shaderLoadingDepth_ = 0;
  std::string shaderSourceFolder_;
  ShaderSourceFiles shaderSources_;
  ShaderSourceDates shaderDates_;
  bool asyncShaders_ = false;
  ShaderPumpMaker pumpMaker_ = nullptr;
  ShaderReportScreen* reportScreen_ = nullptr;
  std::unique_ptr<ShaderCompiler> shaderCompiler_;
  bool partialClearReported_ = false;
  DisplayModes display_;
  struct CursorRecord {
    TextureRef texture;
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
  };
  std::vector<CursorRecord> cursors_;

  std::atomic<uint32_t> owner_{0};
  void (*restoreFailure_)(const char* message) = nullptr;

  platform::CriticalSection registryLock_;
  DeviceResource* registryHead_ = nullptr;
  platform::CriticalSection deferredLock_;
  // Sorted by address, each once.
  std::vector<DeviceResource*> deferred_;
};

// The renderer every part of the engine reaches; null while none is.
IRenderer* CurrentRenderer();
void SetCurrentRenderer(IRenderer* renderer);
// The frame counter as the last EndFrame published it.
uint32_t RenderFrameNumber();
// What a bind or lock stamps: the frame number plus 3.
inline uint32_t RenderUseStamp() {
  return RenderFrameNumber() + 3;
}

// Last references are released on the thread that drops them while this
// is set, which it is from the start and stays; clearing it is for tests
// of the deferred path.
bool ImmediateReleaseOn();
void SetImmediateReleaseForTest(bool on);

}  // namespace zrn
