// The renderer's setters, draw calls and clears over its render-state
// block.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "src/render/pipeline/pipeline_materials.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendshaders.h"
#include "src/render/zrn_rendvcache.h"
#include "src/render/zrn_rendvertexbuffer.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

// Vertices (or indices) of n primitives of a type.
uint32_t ElementCount(uint32_t type, uint32_t primitives) {
  // Types 1, 2 and 4 take one, two and three elements for each primitive, while types 3 and 5
  // share elements between neighbours and pay extra only for the first. Two primitives of type 5
  // need 4 elements, two of type 4 need 6. A type not listed gives 0, which the draw calls take as
  // nothing to draw.
  switch (type) {
    case 1:
      return primitives;
    case 2:
      return 2 * primitives;
    case 3:
      return primitives + 1;
    case 4:
      return 3 * primitives;
    case 5:
      return primitives + 2;
    default:
      return 0;
  }
}

// A slot's texture: it holds a texture, not a shader buffer.
bool StoreTexture(StageTextures& table, uint32_t slot, const Texture* texture) {
  // True only when the slot's texture changed; a slot past the table or the same texture again
  // gives false. The table's own dirty bit is set here, but raising kStateDirtyTextures on the
  // whole block is left to the caller.
  if (slot >= StageTextures::kSlots) return false;
  const uint32_t bit = 1u << slot;
  table.bufferViews &= ~bit;
  if (table.objects[slot] == texture) return false;
  table.objects[slot] = texture;
  table.textureDirty |= bit;
  return true;
}

// Callers stamp before they compare bindings, so binding the same texture again still renews its
// use. Null is accepted and ignored.
void StampBound(const DeviceResource* resource) {
  if (resource != nullptr) const_cast<DeviceResource*>(resource)->StampUse(RenderUseStamp());
}

// A byte of colour, sRGB to linear.
uint32_t ToLinear(uint32_t byte) {
  // A plain 2.2 power curve, not the piecewise sRGB one. 0 and 255 map to themselves; 128 gives
  // (128 / 255)^2.2 = 0.2195, which rounds to 56.
  const double linear = std::pow(byte / 255.0, 2.2);
  return static_cast<uint32_t>(std::lround(255.0 * std::clamp(linear, 0.0, 1.0)));
}

// Red, green and blue are converted one by one and the alpha byte is kept: 0xFF808080 becomes
// 0xFF383838.
uint32_t LinearColour(uint32_t argb) {
  return (argb & 0xFF000000) | ToLinear((argb >> 16) & 0xFF) << 16 |
         ToLinear((argb >> 8) & 0xFF) << 8 | ToLinear(argb & 0xFF);
}

}  // namespace

// The block records the device buffer behind the IndexBuffer, and that is what the comparison
// looks at. The stamp comes before the early return, so a repeated bind still counts as a use.
// Null unbinds and puts the format back to 16 bits.
void IRenderer::SetIndexBuffer(uint32_t, IndexBuffer* buffer) {
  GpuBuffer* const device = buffer != nullptr ? buffer->DeviceBuffer() : nullptr;
  if (buffer != nullptr) buffer->StampUse(RenderUseStamp());
  if (device == state_.indexBuffer) return;
  state_.indexBuffer = device;
  state_.indexFormat = buffer != nullptr ? buffer->Format() : IndexBuffer::kFormat16;
  state_.dirty |= kStateDirtyIndexBuffer;
}

// Null unbinds the stream and zeroes its offset and stride; unbinding an empty stream marks
// nothing. Each stream has a dirty bit of its own, kStateDirtyStream0 shifted left by the stream's
// index, so a change to stream 2 does not make stream 0 bind again.
void IRenderer::SetVertexStream(uint32_t, uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                uint32_t stride) {
  if (stream >= RenderState::kStreams) return;
  VertexStream& bound = state_.streams[stream];
  if (buffer == nullptr) {
    if (bound.buffer == nullptr) return;
    bound.buffer = nullptr;
    bound.offset = 0;
    bound.stride = 0;
    state_.dirty |= kStateDirtyStream0 << stream;
    return;
  }
  buffer->StampUse(RenderUseStamp());
  GpuBuffer* const device = buffer->DeviceBuffer();
  if (device == bound.buffer && offset == bound.offset && stride == bound.stride) return;
  bound.buffer = device;
  bound.offset = offset;
  bound.stride = stride;
  state_.dirty |= kStateDirtyStream0 << stream;
}

// Setting the shader that is already there marks nothing. Null is a valid value: ResetBindings
// passes it, and so does a partial clear that writes no colour.
void IRenderer::SetPixelShader(uint32_t, const RenderShader* shader) {
  if (shader == state_.pixelShader) return;
  state_.pixelShader = shader;
  state_.dirty |= kStateDirtyPixelShader;
}

void IRenderer::SetVertexShader(uint32_t, const RenderShader* shader) {
  if (shader == state_.vertexShader) return;
  state_.vertexShader = shader;
  state_.dirty |= kStateDirtyVertexShader;
}

void IRenderer::SetVertexDeclaration(uint32_t, int32_t id) {
  // Ids count from one and the block's index from zero: id 1 is index 0, and id 0 gives -1, which
  // ClearPart uses to draw with no declaration.
  const int32_t index = id - 1;
  if (index == state_.declaration) return;
  state_.declaration = index;
  state_.dirty |= kStateDirtyDeclaration;
}

// Bit 0 of flags asks for the texture's unresolved view. The choice is kept per slot, apart from
// the texture, so the same texture with the other view still has to be bound again.
void IRenderer::SetTexture(uint32_t, uint32_t slot, Texture* texture, uint32_t flags) {
  if (slot >= StageTextures::kSlots) return;
  StageTextures& table = state_.textures[RenderState::kPixelStage];
  StampBound(texture);
  const uint32_t bit = 1u << slot;
  const uint32_t unresolved = (flags & 1) != 0 ? bit : 0;
  const bool viewChanged = (table.unresolvedViews & bit) != unresolved;
  table.unresolvedViews = (table.unresolvedViews & ~bit) | unresolved;
  // StoreTexture must stay on the left: it does the storing, and with viewChanged first the short
  // circuit would skip it whenever the view changed.
  if (StoreTexture(table, slot, texture) || viewChanged) {
    table.textureDirty |= bit;
    state_.dirty |= kStateDirtyTextures;
  }
}

void IRenderer::SetSamplerFilter(uint32_t, uint32_t slot, int32_t filter) {
  // A negative filter leaves the slot's present key as it is.
  if (slot >= StageTextures::kSlots || filter < 0) return;
  StageTextures& table = state_.textures[RenderState::kPixelStage];
  if (table.filterKeys[slot] == filter) return;
  table.filterKeys[slot] = filter;
  table.samplerDirty |= 1u << slot;
  state_.dirty |= kStateDirtySamplers;
}

void IRenderer::SetVertexTexture(uint32_t, uint32_t slot, Texture* texture) {
  StampBound(texture);
  // The slot's range is checked inside StoreTexture, which returns false for a slot past the
  // table, so nothing is marked then.
  if (StoreTexture(state_.textures[RenderState::kVertexStage], slot, texture))
    state_.dirty |= kStateDirtyTextures;
}

void IRenderer::SetAuxTexture(uint32_t, uint32_t slot, Texture* texture) {
  StampBound(texture);
  // Only the table's own dirty bits record the change; unlike the pixel and vertex setters, this
  // one raises no bit in state_.dirty.
  StoreTexture(state_.auxTextures, slot, texture);
}

void IRenderer::SetViewport(uint32_t, const StateViewport& viewport) {
  const StateViewport& now = state_.viewport;
  if (viewport.left == now.left && viewport.top == now.top && viewport.width == now.width &&
      viewport.height == now.height && viewport.minDepth == now.minDepth &&
      viewport.maxDepth == now.maxDepth)
    return;
  state_.SetViewport(viewport);
}

void IRenderer::SetScissorRect(uint32_t, const GpuRect& rect) {
  const GpuRect& now = state_.scissor;
  if (rect.left == now.left && rect.top == now.top && rect.right == now.right &&
      rect.bottom == now.bottom)
    return;
  state_.scissor = rect;
  state_.dirty |= kStateDirtyScissor;
}

void IRenderer::Draw(uint32_t, uint32_t type, uint32_t startVertex, uint32_t primitives) {
  if (context_ == nullptr) return;
  // Held from applying the state to the draw itself, so no other thread using this mutex can
  // change the context in between. ApplyState locks it again, which works because the mutex is
  // recursive.
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  const int32_t instances = ApplyState(0, type, 0, state_);
  const uint32_t count = ElementCount(type, primitives);
  // The state has been applied by now, so a draw of an unknown type still brings the device up to
  // date.
  if (count == 0) return;
  // Counts of 0 and 1 both mean an ordinary draw; instancing starts at 2.
  if (instances < 2)
    context_->Draw(count, startVertex);
  else
    context_->DrawInstanced(count, static_cast<uint32_t>(instances), startVertex);
}

// The two unnamed counts after baseVertex are accepted but not used. Otherwise this works as Draw
// does, with primitives turned into a number of indices.
void IRenderer::DrawIndexed(uint32_t, uint32_t type, int32_t baseVertex, uint32_t, uint32_t,
                            uint32_t startIndex, uint32_t primitives) {
  if (context_ == nullptr) return;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  // The start index goes to the draw; the index buffer stays bound from 0.
  const int32_t instances = ApplyState(0, type, 0, state_);
  const uint32_t count = ElementCount(type, primitives);
  if (count == 0) return;
  if (instances < 2)
    context_->DrawIndexed(count, startIndex, baseVertex);
  else
    context_->DrawIndexedInstanced(count, static_cast<uint32_t>(instances), startIndex, baseVertex);
}

void IRenderer::DrawQuad(uint32_t, uint32_t startVertex) {
  if (context_ == nullptr) return;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  // Six vertices are two primitives of type 4. The instance count that ApplyState returns is
  // ignored, so a quad is drawn once.
  ApplyState(0, 4, 0, state_);
  context_->Draw(6, startVertex);
}

VCacheBuffer* IRenderer::UserVertexCache() {
  if (context_ == nullptr) return nullptr;
  // The device's cache is made on its first use, so a device that never
  // draws from CPU memory holds no ring.
  if (vertexCache_ == nullptr) {
    // 1,048,576 bytes, shared by the user draws that follow until the ring is moved on by
    // BeginFrame.
    constexpr uint32_t kUserVertexBytes = 0x100000;
    vertexCache_ = std::make_unique<VCacheBuffer>(*this);
    vertexCache_->Setup(kUserVertexBytes, 0, 1);
  }
  return vertexCache_.get();
}

// Copies the caller's vertices into the ring and draws them from there, so the memory may be
// reused on return. Stream 0 and the index buffer are replaced and not put back. Null means
// nothing was drawn: no context, no vertices, a zero stride, an unknown type or no room in the
// ring.
VertexBuffer* IRenderer::DrawUserPrimitives(uint32_t context, uint32_t type, uint32_t primitives,
                                            const void* vertices, uint32_t stride) {
  if (context_ == nullptr || vertices == nullptr || stride == 0) return nullptr;
  const uint32_t count = ElementCount(type, primitives);
  if (count == 0) return nullptr;
  UserVertexCache();
  VCachePosition position;
  uint8_t* const room = vertexCache_->Allocate(count, stride, &position);
  if (room != nullptr) std::memcpy(room, vertices, size_t{count} * stride);
  // Commit closes the Allocate above whether or not it gave room, which is why the null check
  // waits until after it.
  vertexCache_->Commit();
  if (room == nullptr) return nullptr;
  VertexBuffer* const buffer = vertexCache_->CurrentVertexBuffer();
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  SetVertexStream(context, 0, buffer, 0, stride);
  SetIndexBuffer(context, nullptr);
  const int32_t instances = ApplyState(0, type, 0, state_);
  // The stream is bound at offset 0, so the byte position becomes a first vertex: byte 240 with a
  // stride of 24 is vertex 10.
  const uint32_t start = position.start / stride;
  if (instances < 2)
    context_->Draw(count, start);
  else
    context_->DrawInstanced(count, static_cast<uint32_t>(instances), start);
  return buffer;
}

// Empties the shaders, index buffer, streams, pixel and vertex textures and render target in the
// block, then applies that to the device. EndFrame calls it, so bindings do not carry over into
// the next frame.
void IRenderer::ResetBindings(uint32_t context) {
  if (context_ == nullptr) return;
  SetPixelShader(context, nullptr);
  SetVertexShader(context, nullptr);
  SetIndexBuffer(context, nullptr);
  for (uint32_t stream = 0; stream < RenderState::kStreams; ++stream)
    SetVertexStream(context, stream, nullptr, 0, 0);
  for (StageTextures& table : state_.textures)
    for (uint32_t slot = 0; slot < StageTextures::kSlots; ++slot)
      if (StoreTexture(table, slot, nullptr)) state_.dirty |= kStateDirtyTextures;
  SetRenderTarget(0, nullptr, 0, 0, 0);
  constexpr uint32_t kDeviceStates =
      kStateDirtyBlend | kStateDirtyDepthStencil | kStateDirtyRasterizer;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  // With these bits left set, ApplyState below could bind the block's state objects again over the
  // nulls set here.
  state_.dirty &= ~kDeviceStates;
  context_->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
  context_->RSSetState(nullptr);
  context_->OMSetDepthStencilState(nullptr, 0);
  ApplyState(0, 0, 0, state_);
  // The device now has none of the block's state objects: the next draw
  // binds them again rather than trusting what the device no longer has.
  state_.dirty |= kDeviceStates;
}

void IRenderer::Clear(uint32_t context, uint32_t flags, const GpuRect* rect, uint32_t colour,
                      float depth, uint8_t stencil) {
  if (context_ == nullptr) return;
  const StateViewport& viewport = state_.viewport;
  // The whole path needs no rectangle and a viewport that covers the target exactly. A rectangle
  // goes to ClearPart even when it spans the entire target.
  const bool whole = rect == nullptr && viewport.left == 0 && viewport.top == 0 &&
                     viewport.width == state_.targetWidth && viewport.height == state_.targetHeight;
  if (!whole) {
    ClearPart(context, flags, rect, colour, depth, stencil);
    return;
  }
  // Only the flags of slot 0 are looked at to decide on the conversion.
  if ((flags & kClearColour) != 0 && (state_.slotFlags[0] & RenderState::kSlotSrgb) != 0)
    colour = LinearColour(colour);
  const int32_t blend = state_.blendPresets[0];
  const bool swapBlend = blend == -1;
  if (swapBlend) state_.SetBlendValue(0, BlendPresetOpaque);
  // The clear is written into the block as pending state, and the ApplyState call below carries it
  // to the device along with the current targets.
  state_.clearFlags = flags;
  state_.clearColour = colour;
  state_.clearDepth = depth;
  state_.clearStencil = stencil;
  state_.dirty |= kStateDirtyClears;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  ApplyState(0, 0, 0, state_);
  // The device has the clear's blend state: the old value is bound again at
  // the next draw.
  if (swapBlend) state_.SetBlendValue(0, blend);
}

namespace {

constexpr uint32_t kClearConstantSlot = 7;

// Writes the floats into the stage's clear constants and binds them there.
void BindClearConstants(ConstantBufferCache& cache, RenderState& state, uint32_t stage,
                        std::span<const float> values) {
  const auto bytes = static_cast<uint32_t>(values.size_bytes());
  // Unlock follows even when Lock gave no memory, so the pair stays closed; only the copy is
  // skipped.
  uint8_t* const room = cache.Lock(stage, bytes, kClearConstantSlot, 1);
  if (room != nullptr) std::memcpy(room, values.data(), bytes);
  GpuBuffer* const buffer = cache.Unlock(nullptr);
  state.constants[stage].buffers[kClearConstantSlot] = buffer;
  state.constants[stage].dirty |= 1u << kClearConstantSlot;
  state.dirty |= kStateDirtyConstantBuffers;
}

}  // namespace

// The comparison always passes in the presets used for writing, so the quad replaces what is there
// whatever its depth. With neither flag set, depth and stencil are left alone.
int32_t IRenderer::ClearDepthPreset(uint32_t flags) {
  const bool depth = (flags & kClearDepth) != 0;
  const bool stencil = (flags & kClearStencil) != 0;
  if (depth && stencil) return DepthPresetAlwaysWriteStencilReplace;
  if (depth) return DepthPresetAlwaysWrite;
  if (!stencil) return DepthPresetDisabled;
  // Stencil alone: depth off, every stencil value replaced. Not among the
  // named presets, it is listed at its first use and found again after.
  return AddDepthStencilPreset(MakeStencilKey(false, false, kCompareAlways, kStencilReplace,
                                              kStencilReplace, kStencilReplace, kCompareAlways, 255,
                                              255));
}

void IRenderer::ClearPart(uint32_t context, uint32_t flags, const GpuRect* rect, uint32_t colour,
                          float depth, uint8_t stencil) {
  // A part of the target is cleared by a quad drawn with the engine-common
  // class's clear shaders.
  const ClearShaders shaders = FindClearShaders();
  if (shaders.vertex == nullptr ||
      ((flags & kClearColour) != 0 && shaders.colourPixel == nullptr)) {
    if (!partialClearReported_)
      EngineLog(kLogWarning, kRenderLogChannel,
                "Clear: no engine clear shaders, a partial clear clears nothing");
    partialClearReported_ = true;
    return;
  }
  // Also keeps the divisions by the viewport's size further down from dividing by zero.
  if (state_.viewport.width == 0 || state_.viewport.height == 0) return;
  // A full copy, taken before the first change, lets the clear use the ordinary setters and Draw
  // and then undo them all in one assignment.
  const RenderState saved = state_;
  state_.dirty |= kStateDirtyViewport;
  state_.SetBlendValue(0, BlendPresetOpaque);
  for (const uint32_t value : {kValueFillMode, kValueCullMode})
    if (state_.values[value] != 0) state_.SetValue(value, 0);
  SetVertexStream(context, 0, nullptr, 0, 0);
  SetIndexBuffer(context, nullptr);
  SetVertexDeclaration(context, 0);

  const RenderShader* pixelShader = nullptr;
  if ((flags & kClearColour) != 0) {
    // The packed colour is alpha, red, green, blue from the top byte down, and the shader gets red
    // first: 0xFF804020 becomes about 0.502, 0.251, 0.125, 1.0.
    const float rgba[4] = {static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(colour & 0xFF) / 255.0f,
                           static_cast<float>(colour >> 24) / 255.0f};
    BindClearConstants(constantBuffers_, state_, RenderState::kPixelStage, rgba);
    pixelShader = shaders.colourPixel;
  }
  // Without the colour flag this is null, and the quad writes depth and stencil only.
  SetPixelShader(context, pixelShader);

  const auto width = static_cast<float>(state_.viewport.width);
  const auto height = static_cast<float>(state_.viewport.height);
  const GpuRect area = rect != nullptr ? *rect
                                       : GpuRect{0, 0, static_cast<int32_t>(state_.viewport.width),
                                                 static_cast<int32_t>(state_.viewport.height)};
  // Depth fills the first four floats; then come the area's corner and size as fractions of the
  // viewport. In an 800 by 600 viewport the rectangle 200, 150 to 600, 450 gives 0.25, 0.25, 0.5,
  // 0.5.
  const float place[8] = {depth,
                          depth,
                          depth,
                          depth,
                          static_cast<float>(area.left) / width,
                          static_cast<float>(area.top) / height,
                          static_cast<float>(area.right - area.left) / width,
                          static_cast<float>(area.bottom - area.top) / height};
  BindClearConstants(constantBuffers_, state_, RenderState::kVertexStage, place);

  const bool stencilReference = (flags & kClearStencil) != 0;
  state_.SetDepthStencil(ClearDepthPreset(flags), stencilReference ? stencil : 0);
  SetVertexShader(context, shaders.vertex);
  // Four vertices from no buffer: the vertex shader places them from the
  // constants.
  Draw(context, 5, 0, 2);

  // This restores the block but not the device, which still has the clear's bindings. The dirty
  // bits below make the next apply put the saved ones back.
  state_ = saved;
  for (const uint32_t stage : {RenderState::kPixelStage, RenderState::kVertexStage})
    state_.constants[stage].dirty |= 1u << kClearConstantSlot;
  // No draw type is 0, so the next draw finds its topology different from the recorded one and
  // sets it.
  state_.topology = 0;
  // The clear left targets and viewport unchanged and its Draw has applied them, so any bits the
  // saved copy still carried for them are dropped.
  state_.dirty &= ~(kStateDirtyTargets | kStateDirtyViewport);
  state_.dirty |= kStateDirtyStream0 | kStateDirtyIndexBuffer | kStateDirtyDeclaration |
                  kStateDirtyBlend | kStateDirtyDepthStencil | kStateDirtyRasterizer |
                  kStateDirtyPixelShader | kStateDirtyVertexShader | kStateDirtyConstantBuffers;
}

}  // namespace zrn
