/*
 * Carries the material system's calls over to the engine's renderer by two routes. Some methods
 * read or write the renderer's shared state block directly and raise its dirty bits when a value
 * changes; the others forward to a renderer call, with the context cast to unsigned. Preset ids
 * cross as plain uint32_t and are cast back to int32_t on the way in. Shaders go out wrapped in a
 * counted object and are unwrapped again when they are bound. The free functions at the end build
 * the link from the engine and pick the clear and resolve shaders out of the engine-common
 * material class.
 */
#include "materials/renderer_material_link.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "materials/mat_engine_common.h"
#include "materials/super_shader.h"
#include "resources/textures/texture_flags.h"
#include "src/render/shader_keys.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendshaders.h"
#include "src/render/zrn_rendstates.h"
#include "src/render/zrn_rendvcache.h"
#include "src/render/zrn_rendvertexdecl.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

// The anisotropy every device of the renderer's feature level offers.
constexpr uint32_t kDeviceMaxAnisotropy = 16;
// The colour format a swap chain of format 0 takes.
constexpr uint32_t kDefaultBackBufferFormat = 87;

// One answer of GetShader: a reference of the renderer's shader, counted
// on its own so that the caller's AddRef and Release pairs never reach the
// renderer's count; the last release gives the reference back.
class LinkedShader final : public RendererShader {
 public:
  // Takes over the reference that the renderer's GetShader handed out, so there is no AddRef here;
  // the destructor gives that one back.
  explicit LinkedShader(KeyedShader& shader) : shader_(shader) {}
  // Relaxed order is enough, because a caller can only add a reference while it already holds one.
  void AddRef() override { count_.fetch_add(1, std::memory_order_relaxed); }
  void Release() override {
    // The acquire and release order lets the thread that deletes see what other threads wrote
    // before they dropped their references.
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  // The pointer is not counted. It holds good as long as this wrapper keeps its reference.
  const RenderShader* RenderObject() const override { return &shader_; }

 private:
  // Private, so that the object can only end through Release and never through a plain delete or a
  // local variable going out of scope.
  ~LinkedShader() override { shader_.Release(); }

  KeyedShader& shader_;
  // Starts at one for the caller of GetShader, who therefore owes one Release without ever calling
  // AddRef.
  std::atomic<int32_t> count_{1};
};

StageTextures& PixelSamplers(IRenderer& renderer) {
  return renderer.State().textures[RenderState::kPixelStage];
}

// Dirtiness has two levels: a bit per slot in the stage's mask, and one flag for samplers in the
// whole state block. Slot 3 sets mask bit 8. Both must be raised together, and the caller has to
// check the slot first, as it is used as a shift.
void MarkSampler(IRenderer& renderer, uint32_t slot) {
  PixelSamplers(renderer).samplerDirty |= 1u << slot;
  renderer.State().dirty |= kStateDirtySamplers;
}

// Writes a slot's sampler handles, marking only what changed.
void SetSampler(IRenderer& renderer, StageTextures& stage, uint32_t slot, int32_t filter,
                int32_t address) {
  // Both handles must match to skip the write; if either differs, both are stored and the slot is
  // marked once. The slot must be below StageTextures::kSlots, which SetVertexTexture checks
  // before calling.
  if (stage.filterKeys[slot] == filter && stage.addressPresets[slot] == address) return;
  stage.filterKeys[slot] = filter;
  stage.addressPresets[slot] = address;
  stage.samplerDirty |= 1u << slot;
  renderer.State().dirty |= kStateDirtySamplers;
}

// A null shader gives a null render object, so SetShaders can pass either stage as null without a
// test of its own.
const RenderShader* RenderObjectOf(const RendererShader* shader) {
  return shader != nullptr ? shader->RenderObject() : nullptr;
}

// A negative preset id survives the trip: -1 becomes 4294967295 here and turns back into -1 when a
// setter casts it to int32_t.
uint32_t Handle(int32_t preset) {
  return static_cast<uint32_t>(preset);
}

// The renderer's usage number of a usage name; -1 for a name it has none
// for.
int32_t UsageOf(const char* name) {
  if (name == nullptr) return -1;
  // The position in the name table is the usage number. The comparison is exact, so a name in
  // another case is not found.
  for (size_t usage = 0; usage < std::size(kVertexUsageNames); ++usage)
    if (std::strcmp(kVertexUsageNames[usage], name) == 0) return static_cast<int32_t>(usage);
  return -1;
}

// Negative numbers become 0 instead of wrapping: -8 gives 0, where a bare cast would give
// 4294967288.
uint32_t Unsigned(int32_t value) {
  return value > 0 ? static_cast<uint32_t>(value) : 0;
}

}  // namespace

// This reference is paired with the Release in the destructor, and it is why the link may keep a
// plain C++ reference as its member.
RendererMaterialLink::RendererMaterialLink(IRenderer& renderer) : renderer_(renderer) {
  renderer_.AddRef();
}

RendererMaterialLink::~RendererMaterialLink() {
  renderer_.Release();
}

uint32_t RendererMaterialLink::RenderState(int32_t, uint32_t index) const {
  // The type is qualified because inside this class the bare name RenderState finds the method.
  // The context is ignored: State() takes none, so every context reads the same block.
  const zrn::RenderState& state = renderer_.State();
  return index < state.values.size() ? state.values[index] : 0;
}

void RendererMaterialLink::SetRenderState(int32_t, uint32_t index, uint32_t value) {
  renderer_.State().SetValue(index, value);
}

uint32_t RendererMaterialLink::DepthTestState() const {
  return static_cast<uint32_t>(DepthPresetTest);
}

// The id comes out in the unsigned form that SetRasterValues takes, so a value read here can be
// handed back there.
uint32_t RendererMaterialLink::DepthState(int32_t) const {
  return static_cast<uint32_t>(renderer_.State().depthStencilPreset);
}

uint32_t RendererMaterialLink::StencilReference(int32_t) const {
  return renderer_.State().stencilReference;
}

void RendererMaterialLink::SetRasterValues(int32_t, uint32_t depthState,
                                           uint32_t stencilReference) {
  renderer_.State().SetDepthStencil(static_cast<int32_t>(depthState), stencilReference);
}

void RendererMaterialLink::SetViewport(int32_t context, int32_t x, int32_t y, int32_t width,
                                       int32_t height, float minDepth, float maxDepth) {
  // Position and size are each clamped at zero, since the renderer's viewport is unsigned; the
  // depth range passes through as given.
  renderer_.SetViewport(static_cast<uint32_t>(context),
                        StateViewport{Unsigned(x), Unsigned(y), Unsigned(width), Unsigned(height),
                                      minDepth, maxDepth});
}

uint32_t RendererMaterialLink::AddressState(AddressMode mode) const {
  // There is no default label, so a compiler can warn when a new mode is left out. kClamp, and any
  // number outside the enum, ends at the clamp preset below.
  switch (mode) {
    case AddressMode::kWrap:
      return static_cast<uint32_t>(AddressWrap);
    case AddressMode::kClampU:
      return static_cast<uint32_t>(AddressClampUWrapV);
    case AddressMode::kClampV:
      return static_cast<uint32_t>(AddressWrapUClampV);
    case AddressMode::kBorderBlack:
      return static_cast<uint32_t>(AddressBorderBlack);
    case AddressMode::kWrap3D:
      return static_cast<uint32_t>(AddressWrap3D);
    case AddressMode::kWrapWrapClamp:
      return static_cast<uint32_t>(AddressWrapClampW);
    case AddressMode::kClampMirrorClamp:
      return static_cast<uint32_t>(AddressClampMirrorV);
    case AddressMode::kBorderWhite:
      return static_cast<uint32_t>(AddressBorderWhite);
    case AddressMode::kClamp:
      break;
  }
  return static_cast<uint32_t>(AddressClamp);
}

uint32_t RendererMaterialLink::MaxAnisotropy() const {
  return kDeviceMaxAnisotropy;
}

uint32_t RendererMaterialLink::OutputWidth() const {
  const RenderTarget* const backBuffer = renderer_.BackBufferTarget();
  // Without a back buffer the size reads as 0, so a caller that divides by it or allocates from it
  // must expect that.
  return backBuffer != nullptr ? backBuffer->Width() : 0;
}

uint32_t RendererMaterialLink::OutputHeight() const {
  const RenderTarget* const backBuffer = renderer_.BackBufferTarget();
  return backBuffer != nullptr ? backBuffer->Height() : 0;
}

uint32_t RendererMaterialLink::BackBufferFormat() const {
  const RenderTarget* const backBuffer = renderer_.BackBufferTarget();
  // Unlike the size, the format falls back to a usable value when there is no back buffer, so
  // textures made to match it can still name a format.
  return backBuffer != nullptr ? backBuffer->Format() : kDefaultBackBufferFormat;
}

// A texture with the render-target flag is made as a render target (a
// frame copy, which a multisampled frame is resolved into, so it takes no
// samples of its own); any other as a plain texture.
TextureRef RendererMaterialLink::CreateTexture(const char* name, uint32_t width, uint32_t height,
                                               uint32_t format, uint32_t flags, uint32_t) {
  // An empty size answers an empty reference before the renderer is asked for anything.
  if (width == 0 || height == 0) return TextureRef();
  // The flag is taken out of the flags handed on, because the choice of CreateRenderTarget already
  // expresses it.
  if ((flags & TEXFLAG_RENDER_TARGET) != 0)
    return TextureRef::Adopt(renderer_.CreateRenderTarget(
        width, height, format, 0, 0, 0, flags & ~uint32_t{TEXFLAG_RENDER_TARGET}, name));
  return TextureRef::Adopt(renderer_.CreatePlainTexture(name, width, height, format, flags, 0));
}

void RendererMaterialLink::CopyFrame(Texture& target) {
  renderer_.CopyTexture(&target, 0, 0);
}

RendererShader* RendererMaterialLink::GetShader(const char* name, int32_t kind,
                                                const ShaderDefine* defines, uint32_t count) {
  // Every call that succeeds makes a new wrapper, so two requests for one shader answer different
  // pointers. Compare their render objects to tell whether they are the same shader.
  if (name == nullptr) return nullptr;
  std::vector<ShaderKeyDefine> keyDefines;
  // A null list means no defines whatever count says, since the count passed on is the size of the
  // vector.
  if (defines != nullptr) {
    keyDefines.reserve(count);
    for (uint32_t i = 0; i < count; ++i) keyDefines.push_back({defines[i].name, defines[i].value});
  }
  KeyedShader* const shader =
      renderer_.GetShader(name, kind, keyDefines.data(), static_cast<uint32_t>(keyDefines.size()));
  // The wrapper now owns the reference that came with the shader. A failed request has none to
  // give back and answers null.
  return shader != nullptr ? new LinkedShader(*shader) : nullptr;
}

// Must be paired with EndShaderBatch. ISuperShader::CompileVariants puts the two around its whole
// loop.
void RendererMaterialLink::BeginShaderBatch() {
  renderer_.BeginShaderLoading();
}

void RendererMaterialLink::EndShaderBatch() {
  renderer_.EndShaderLoading();
}

// The renderer compiles each shader on its first request and keeps no
// precompile mode, so the switch changes nothing.
void RendererMaterialLink::SetPrecompile(bool) {
  // ISuperShader::Precompile calls this twice for each family, on and off; the flag keeps the log
  // to one line for the life of the link.
  if (precompileSaid_) return;
  precompileSaid_ = true;
  EngineLog(kLogInformation, kMaterialLogChannel,
            "Material renderer: no precompile mode, shaders compile on first request");
}

uint32_t RendererMaterialLink::SamplerFilter(int32_t, uint32_t slot) const {
  // A slot past the end reads as 0, which a caller cannot tell apart from a real handle of 0.
  if (slot >= StageTextures::kSlots) return 0;
  return static_cast<uint32_t>(
      renderer_.State().textures[RenderState::kPixelStage].filterKeys[slot]);
}

void RendererMaterialLink::SetSamplerFilter(int32_t context, uint32_t slot, uint32_t filter) {
  // The filter goes through the renderer's own setter, while SetSamplerAddress below writes the
  // state block itself and so has to do its own marking.
  renderer_.SetSamplerFilter(static_cast<uint32_t>(context), slot, static_cast<int32_t>(filter));
}

uint32_t RendererMaterialLink::SamplerAddress(int32_t, uint32_t slot) const {
  if (slot >= StageTextures::kSlots) return 0;
  return static_cast<uint32_t>(
      renderer_.State().textures[RenderState::kPixelStage].addressPresets[slot]);
}

void RendererMaterialLink::SetSamplerAddress(int32_t, uint32_t slot, uint32_t address) {
  // Guards both the array index and the shift in MarkSampler.
  if (slot >= StageTextures::kSlots) return;
  int32_t& preset = PixelSamplers(renderer_).addressPresets[slot];
  // An unchanged preset leaves the dirty bits alone, so repeated calls cost no sampler update.
  if (preset == static_cast<int32_t>(address)) return;
  preset = static_cast<int32_t>(address);
  MarkSampler(renderer_, slot);
}

// The same preset that AddressState gives for AddressMode::kWrap3D.
uint32_t RendererMaterialLink::KindTenAddressState() const {
  return static_cast<uint32_t>(AddressWrap3D);
}

uint32_t RendererMaterialLink::CreateVertexDeclaration(const MaterialVertexElement* elements,
                                                       uint32_t count) {
  // Zero is the failure answer throughout this method, so callers can test the id as a truth
  // value.
  if (elements == nullptr || count == 0) return 0;
  VertexDeclaration declaration;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t usage = UsageOf(elements[i].usage);
    // One unknown usage or refused element abandons the whole declaration. Nothing has been
    // registered by then, so there is nothing to undo.
    if (usage < 0 || !declaration.AddElement(0, elements[i].format, static_cast<uint32_t>(usage),
                                             elements[i].usageIndex, 0))
      return 0;
  }
  // The hash has to be taken after the last AddElement and before registration, or it would not
  // describe the finished element list.
  declaration.ComputeHash();
  const int32_t id = renderer_.RegisterVertexDeclaration(&declaration);
  // Without this test a negative id would turn into a large unsigned number and pass for a valid
  // declaration.
  return id > 0 ? static_cast<uint32_t>(id) : 0;
}

void RendererMaterialLink::SetPixelTexture(int32_t context, uint32_t slot, Texture* texture) {
  renderer_.SetTexture(static_cast<uint32_t>(context), slot, texture, 0);
}

void RendererMaterialLink::SetShaders(int32_t context, RendererShader* vertex,
                                      RendererShader* pixel) {
  renderer_.SetVertexShader(static_cast<uint32_t>(context), RenderObjectOf(vertex));
  renderer_.SetPixelShader(static_cast<uint32_t>(context), RenderObjectOf(pixel));
}

// The rows go into a buffer of the cache, which the stage's slot then
// holds; a buffer that could not be had or mapped leaves the slot as it was.
void RendererMaterialLink::SetConstants(int32_t, uint32_t stage, uint32_t slot, const float* values,
                                        uint32_t registers) {
  // A register is four floats, 16 bytes. The last test keeps the product below from wrapping:
  // 268435455 registers make 4294967280 bytes, which fits, while one more would wrap to 0.
  if (values == nullptr || registers == 0 || stage >= RenderState::kStageCount ||
      slot >= StageConstantBuffers::kSlots || registers > UINT32_MAX / 16)
    return;
  const uint32_t bytes = registers * 16;
  ConstantBufferCache& cache = renderer_.ConstantBuffers();
  uint8_t* const room = cache.Lock(stage, bytes, slot, 1);
  if (room == nullptr) {
    // Lock is matched by Unlock on this path too, even though there was no room to write into.
    cache.Unlock(nullptr);
    return;
  }
  std::memcpy(room, values, bytes);
  // The buffer to bind is only known once the rows are written and the lock is closed.
  GpuBuffer* const buffer = cache.Unlock(nullptr);
  StageConstantBuffers& bound = renderer_.State().constants[stage];
  // The slot is marked only when it changes to a different buffer.
  if (buffer == nullptr || bound.buffers[slot] == buffer) return;
  bound.buffers[slot] = buffer;
  // As with samplers, the slot's bit in the stage's mask and the flag of the whole state block are
  // raised together.
  bound.dirty |= 1u << slot;
  renderer_.State().dirty |= kStateDirtyConstantBuffers;
}

void RendererMaterialLink::DrawQuad(int32_t context) {
  renderer_.DrawQuad(static_cast<uint32_t>(context), 0);
}

PassViewport RendererMaterialLink::CurrentViewport(int32_t) const {
  // The inverse of SetViewport: the stored unsigned values are cast back to the signed ones the
  // material side works with.
  const StateViewport& viewport = renderer_.State().viewport;
  return {static_cast<int32_t>(viewport.left),
          static_cast<int32_t>(viewport.top),
          static_cast<int32_t>(viewport.width),
          static_cast<int32_t>(viewport.height),
          viewport.minDepth,
          viewport.maxDepth};
}

void RendererMaterialLink::PushTarget(int32_t, RenderTarget* target) {
  // A null target pushes nothing, and PopTarget pops without knowing that, so a caller must not
  // pop after passing null.
  if (target != nullptr) renderer_.PushRenderTarget(0, target, 0, 0, 0);
}

void RendererMaterialLink::PopTarget(int32_t) {
  renderer_.PopRenderTarget(0);
}

void RendererMaterialLink::ClearTarget(int32_t context, uint32_t colour) {
  renderer_.Clear(static_cast<uint32_t>(context), kClearColour, nullptr, colour, 1.0f, 0);
}

PassBlend RendererMaterialLink::Blend(int32_t) const {
  // Only the first target's blend is looked at, and any preset other than alpha, additive for one,
  // reads as kOff. The test for a negative id keeps an alpha preset that has no valid id from
  // matching a slot that holds the same negative number.
  return renderer_.State().blendPresets[0] == BlendPresetAlpha && BlendPresetAlpha >= 0
             ? PassBlend::kAlpha
             : PassBlend::kOff;
}

void RendererMaterialLink::SetBlend(int32_t context, PassBlend blend) {
  SetBlendState(context, Handle(blend == PassBlend::kAlpha ? BlendPresetAlpha : BlendPresetOpaque));
}

// The stamp holds the cache's ring entry above the buffer's generation, so
// vertices written into an earlier frame's buffer are never taken for
// this one's.
bool RendererMaterialLink::BindCachedVertices(int32_t context, CachedVertices& cached,
                                              const void* vertices, uint32_t count, uint32_t stride,
                                              uint32_t declaration) {
  VCacheBuffer* const cache = renderer_.UserVertexCache();
  if (cache == nullptr || vertices == nullptr || count == 0 || stride == 0) return false;
  const auto entry = static_cast<int64_t>(cache->CurrentEntry());
  // Unpacks what the assignment further down packs. Entry 2 with generation 7 is stored as 2 *
  // 4294967296 + 7 = 8589934599; the upper half gives back 2 and the lower half 7.
  const VCachePosition kept{cached.byteOffset,
                            static_cast<int32_t>(static_cast<uint32_t>(cached.stamp & 0xFFFFFFFF))};
  // The vertices are written again if nothing was cached (a negative stamp), if the ring has moved
  // to another entry, or if the cache no longer accepts the position. Otherwise the copy is
  // skipped and the old vertices are bound again.
  if (cached.stamp < 0 || (cached.stamp >> 32) != entry || !cache->IsValid(kept)) {
    VCachePosition position;
    uint8_t* const room = cache->Allocate(count, stride, &position);
    // The product is taken in size_t, so on a 64-bit build a large count and stride do not wrap at
    // 32 bits.
    if (room != nullptr) std::memcpy(room, vertices, size_t{count} * stride);
    // Commit comes before the failure test, so each Allocate is closed whether or not it gave
    // room.
    cache->Commit();
    if (room == nullptr) return false;
    // The cast to unsigned matters: a negative generation would otherwise be sign-extended and
    // overwrite the entry in the upper half. The stamp is stored only after a successful copy, so
    // a failure leaves the old one in place.
    cached = {position.start, (entry << 32) | static_cast<uint32_t>(position.generation)};
  }
  const auto on = static_cast<uint32_t>(context);
  renderer_.SetVertexDeclaration(on, static_cast<int32_t>(declaration));
  // The stream is bound from offset 0 and not from cached.byteOffset, so the draw that follows has
  // to account for that position itself.
  renderer_.SetVertexStream(on, 0, cache->CurrentVertexBuffer(), 0, stride);
  return true;
}

void RendererMaterialLink::DrawStrip(int32_t context, uint32_t declaration, VertexBuffer* buffer,
                                     uint32_t stride, uint32_t primitives) {
  // Returns before touching the declaration or stream, so an empty strip leaves the bound state as
  // it was.
  if (buffer == nullptr || primitives == 0) return;
  const auto on = static_cast<uint32_t>(context);
  renderer_.SetVertexDeclaration(on, static_cast<int32_t>(declaration));
  renderer_.SetVertexStream(on, 0, buffer, 0, stride);
  constexpr uint32_t kTriangleStrip = 5;
  renderer_.Draw(on, kTriangleStrip, 0, primitives);
}

TextureDevice* RendererMaterialLink::ProceduralTextureDevice() {
  // Without a device there is nothing to make a texture on.
  return renderer_.HasDevice() ? &renderer_ : nullptr;
}

// Follows the pattern of AddressState: kOff, or a number outside the enum, gives the opaque
// preset.
uint32_t RendererMaterialLink::BlendState(BlendPreset preset) const {
  switch (preset) {
    case BlendPreset::kModulate:
      return Handle(BlendPresetModulate);
    case BlendPreset::kPremultiplied:
      return Handle(BlendPresetPremultiplied);
    case BlendPreset::kAdd:
      return Handle(BlendPresetAdd);
    case BlendPreset::kReplace:
      return Handle(BlendPresetReplace);
    case BlendPreset::kAddAlpha:
      return Handle(BlendPresetAlphaAdd);
    case BlendPreset::kOff:
      break;
  }
  return Handle(BlendPresetOpaque);
}

// kTestWrite is the fallback here, so an unknown mode still tests and writes depth.
uint32_t RendererMaterialLink::DepthModeState(DepthMode mode) const {
  switch (mode) {
    case DepthMode::kAlwaysWrite:
      return Handle(DepthPresetAlwaysWrite);
    case DepthMode::kTest:
      return Handle(DepthPresetTest);
    case DepthMode::kOff:
      return Handle(DepthPresetDisabled);
    case DepthMode::kEqual:
      return Handle(DepthPresetTestEqual);
    case DepthMode::kTestWrite:
      break;
  }
  return Handle(DepthPresetTestWrite);
}

uint32_t RendererMaterialLink::FilterState(FilterPreset preset) const {
  switch (preset) {
    case FilterPreset::kLinear:
      return Handle(FilterBilinear);
    case FilterPreset::kTrilinear:
      return Handle(FilterTrilinear);
    case FilterPreset::kPoint:
      break;
  }
  return Handle(FilterPoint);
}

// Answers the signed id as the renderer gives it. SetRasterValues takes it as uint32_t and casts
// it back.
int32_t RendererMaterialLink::AddDepthStencilState(const DepthStencilDescription& d) {
  return renderer_.AddDepthStencilPreset(MakeStencilKey(d.depthEnable, d.depthWrite, d.depthCompare,
                                                        d.stencilFail, d.depthFail, d.stencilPass,
                                                        d.stencilCompare, d.readMask, d.writeMask));
}

void RendererMaterialLink::SetBlendState(int32_t, uint32_t blend) {
  zrn::RenderState& state = renderer_.State();
  // Skips the write when the first target already has this preset. SetBlend comes through here
  // too, so it gets the same saving.
  if (state.blendPresets[0] == static_cast<int32_t>(blend)) return;
  state.SetBlendValue(0, static_cast<int32_t>(blend));
}

void RendererMaterialLink::SetVertexTexture(int32_t context, uint32_t slot, Texture* texture,
                                            uint32_t filter, uint32_t address) {
  // The check is needed here because SetSampler indexes its arrays and shifts by the slot without
  // one.
  if (slot >= StageTextures::kSlots) return;
  renderer_.SetVertexTexture(static_cast<uint32_t>(context), slot, texture);
  SetSampler(renderer_, renderer_.State().textures[RenderState::kVertexStage], slot,
             static_cast<int32_t>(filter), static_cast<int32_t>(address));
}

void RendererMaterialLink::SetScissorRect(int32_t context, int32_t left, int32_t top, int32_t right,
                                          int32_t bottom) {
  // These are edges, not a position and size as in SetViewport, and they stay signed without any
  // clamping.
  renderer_.SetScissorRect(static_cast<uint32_t>(context), GpuRect{left, top, right, bottom});
}

void RendererMaterialLink::UnbindVertexStream(int32_t context, uint32_t stream) {
  renderer_.SetVertexStream(static_cast<uint32_t>(context), stream, nullptr, 0, 0);
}

void RendererMaterialLink::SetVertexStream(int32_t context, uint32_t stream, VertexBuffer* buffer,
                                           uint32_t offset, uint32_t stride) {
  renderer_.SetVertexStream(static_cast<uint32_t>(context), stream, buffer, offset, stride);
}

void RendererMaterialLink::SetIndexBuffer(int32_t context, IndexBuffer* buffer) {
  renderer_.SetIndexBuffer(static_cast<uint32_t>(context), buffer);
}

void RendererMaterialLink::SetVertexDeclaration(int32_t context, uint32_t declaration) {
  renderer_.SetVertexDeclaration(static_cast<uint32_t>(context), static_cast<int32_t>(declaration));
}

VertexBuffer* RendererMaterialLink::CreateDynamicVertexBuffer(uint32_t usage, uint32_t count,
                                                              uint32_t stride) {
  return renderer_.CreateVertexBuffer(usage, count, stride);
}

void RendererMaterialLink::SetInstanceCount(int32_t, uint32_t count) {
  // The count lives in the state of stream 0 and is not an argument of Draw, so it has to be set
  // before the draw it is meant for.
  renderer_.State().streams[0].instances = count;
}

void RendererMaterialLink::Draw(int32_t context, const MaterialGeometry& geometry, bool indexed) {
  const auto at = static_cast<uint32_t>(context);
  // An indexed draw uses all the fields read here; a plain one uses only the type, first vertex
  // and element count, so baseVertex and firstIndex have no effect on it.
  if (indexed)
    renderer_.DrawIndexed(at, geometry.primitiveType, geometry.baseVertex, geometry.firstVertex, 0,
                          geometry.firstIndex, geometry.elementCount);
  else
    renderer_.Draw(at, geometry.primitiveType, geometry.firstVertex, geometry.elementCount);
}

std::unique_ptr<MaterialRenderer> MakeRendererMaterialLink(Engine& engine) {
  Module* const module = engine.SlotModule(ModuleSlot::kRenderer);
  // The kind check is what makes the static_cast below valid. A null answer covers both an empty
  // slot and a module of another kind.
  if (module == nullptr || !module->IsKindOf(&IRenderer::kTypeInfo)) return nullptr;
  auto& renderer = static_cast<IRenderer&>(*module);
  EngineLog(kLogInformation, kMaterialLogChannel,
            "Material system: drawing through the engine's %s module, %s", renderer.GetClassName(),
            renderer.HasDevice() ? "a graphics device" : "no graphics device");
  // A renderer without a device still gets a link; HasDevice only changes the words of the log
  // line above.
  return std::make_unique<RendererMaterialLink>(renderer);
}

ClearShaders EngineCommonClearShaders(MaterialClass& engineCommon) {
  // As above, the class must be checked before the cast, and a mismatch answers an empty pair.
  if (!engineCommon.IsKindOf(MatEngineCommon::kName.data())) return {};
  const auto& common = static_cast<const MatEngineCommon&>(engineCommon);
  // The render objects are borrowed from the class's shaders and not counted, so they must not be
  // used after the class lets those shaders go.
  const auto objectOf = [&](MatEngineCommon::Shader slot) -> const RenderShader* {
    const RendererShader* const shader = common.GetShader(slot);
    return shader != nullptr ? shader->RenderObject() : nullptr;
  };
  return {objectOf(MatEngineCommon::kClearVertex), objectOf(MatEngineCommon::kClearPixel)};
}

ResolveShaders EngineCommonResolveShaders(MaterialClass& engineCommon, ShadowResolve kind,
                                          uint32_t multisampleLevel, uint32_t count) {
  // The test for zero also protects count - 1 below, which would wrap to 4294967295.
  if (!engineCommon.IsKindOf(MatEngineCommon::kName.data()) || count == 0) return {};
  const auto& common = static_cast<const MatEngineCommon&>(engineCommon);
  const bool sun = kind == ShadowResolve::kSun;
  const ISuperShader* const family = common.GetFamily(
      sun ? MatEngineCommon::kShadowCombinePixel : MatEngineCommon::kLightShadowCombinePixel);
  // The third switch: a one-channel map for the sun, cube maps for points.
  const uint32_t third = kind == ShadowResolve::kPointLights ? 1 : 0;
  const RendererShader* const pixel =
      family != nullptr ? family->VariantOf({multisampleLevel, count - 1, third}) : nullptr;
  const RendererShader* const vertex = common.GetShader(
      sun ? MatEngineCommon::kShadowCombineVertex : MatEngineCommon::kLightShadowCombineVertex);
  // A pixel shader without its vertex shader is of no use, so the result is either the pair or
  // empty.
  if (pixel == nullptr || vertex == nullptr) return {};
  return {vertex->RenderObject(), pixel->RenderObject(),
          static_cast<int32_t>(common.GetDeclaration(MatEngineCommon::kShadowCombine))};
}

}  // namespace zrn
