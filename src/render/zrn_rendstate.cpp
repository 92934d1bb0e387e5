/*
 * Records render state as plain values with dirty bits and, just before a draw or clear, turns the
 * dirty groups into device-context calls. The setters only store and mark; ApplyRenderState picks
 * the groups to send and hands each one to a small Apply function. Blend, rasterizer,
 * depth-stencil and sampler groups hold presets or raw values, which the state-object caches turn
 * into device objects at that moment. Streams, textures, samplers and constant buffers are sent in
 * runs of neighbouring slots. Once the groups are sent, only those held back for a later draw stay
 * dirty.
 */
#include "src/render/zrn_rendstate.h"

#include <bit>
#include <cstring>

#include "resources/textures/zrn_texture.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendshaders.h"
#include "src/render/zrn_rendstates.h"
#include "src/render/zrn_rendvertexbuffer.h"

namespace zrn {

// Default construction leaves the blend presets at 0, which would be a usable preset index, so
// they are set to -1 by hand. The dirty word comes out 0 as well: the defaults reach the device
// only once their groups are marked.
void RenderState::Reset(int32_t preset) {
  *this = RenderState();
  blendPresets.fill(-1);
  values[kValueSampleMask] = 0xFFFFFFFF;
  for (uint32_t target = 0; target < kTargets; ++target) values[kValueWriteMask0 + target] = 15;
  depthStencilPreset = preset;
}

void RenderState::SetBlendValue(uint32_t target, int32_t preset) {
  // A target past 7 is ignored and does not mark the blend group.
  if (target >= kTargets) return;
  blendPresets[target] = preset;
  dirty |= kStateDirtyBlend;
}

int32_t RenderState::SetValue(uint32_t index, uint32_t value) {
  // The table has 18 entries: a store past it would write over the fields
  // that follow.
  if (index < kValueCount) values[index] = value;
  // Index 6, the write mask of target 2, marks the blend group and returns 5; index 13 marks the
  // rasterizer group and returns 1. Index 0 is stored but marks nothing and returns -12.
  const auto signedIndex = static_cast<int32_t>(index);
  if (index >= 1 && index <= 11) {
    dirty |= kStateDirtyBlend;
    return signedIndex - 1;
  }
  if (index >= kValueFillMode && index <= kValueScissorTest) dirty |= kStateDirtyRasterizer;
  return signedIndex - 12;
}

// The preset and the reference share one dirty bit because the device takes both in a single call.
void RenderState::SetDepthStencil(int32_t preset, uint32_t reference) {
  depthStencilPreset = preset;
  stencilReference = reference;
  dirty |= kStateDirtyDepthStencil;
}

namespace {

constexpr uint32_t kHeldByStateOnlyApply = kStateDirtyIndexBuffer | kStateDirtyDeclaration |
                                           kStateDirtyPixelShader | kStateDirtyVertexShader;

// Indexed by RenderState::Stage, so the order has to follow that enum: pixel, vertex, geometry.
constexpr GpuStage kDeviceStage[RenderState::kStageCount] = {GpuStage::kPixel, GpuStage::kVertex,
                                                             GpuStage::kGeometry};

// Calls run(first, count) for every run of consecutive set bits, lowest
// first.
template <typename Run>
void ForEachRun(uint32_t mask, Run run) {
  // Mask 0x36 has bits 1, 2, 4 and 5 set and gives run(1, 2), then run(4, 2).
  while (mask != 0) {
    const auto first = static_cast<uint32_t>(std::countr_zero(mask));
    const auto count = static_cast<uint32_t>(std::countr_one(mask >> first));
    run(first, count);
    // A run that reaches bit 31 is the last one, so the mask becomes 0 directly; a full run of 32
    // would otherwise shift a 32-bit value by 32, which is undefined.
    mask = count + first >= 32 ? 0 : mask & ~(((1u << count) - 1) << first);
  }
}

GpuState* ShaderObject(const RenderShader* shader) {
  return shader != nullptr ? shader->DeviceObject() : nullptr;
}

// Compares the address of the type record, so only an object that reports RenderTarget's own
// record matches. The downcasts to RenderTarget rely on this test.
bool IsRenderTarget(const DeviceResource& object) {
  return object.GetTypeInfo() == &RenderTarget::kTypeInfo;
}

void ApplyIndexBuffer(RenderContext& context, uint32_t flags, uint32_t firstIndex,
                      RenderState& state) {
  if ((flags & kStateDirtyIndexBuffer) == 0 && firstIndex == state.firstIndex) return;
  state.firstIndex = firstIndex;
  // The first index is folded into the buffer's byte offset: firstIndex 100 becomes 400 with
  // format 42 and 200 with any other. This is why a new firstIndex needs a rebind even when the
  // buffer is the same.
  const uint32_t indexBytes = state.indexFormat == 42 ? 4 : 2;
  context.IASetIndexBuffer(state.indexBuffer, state.indexFormat, firstIndex * indexBytes);
}

void ApplyStreams(RenderContext& context, uint32_t flags, const RenderState& state) {
  // The stream bits are bits 0 to 3 of the dirty word, so they serve as a slot mask without
  // shifting. Flags 0xD bind stream 0 in one call and streams 2 and 3 in another.
  ForEachRun(flags & kStateDirtyStreams, [&](uint32_t first, uint32_t count) {
    std::array<GpuBuffer*, RenderState::kStreams> buffers{};
    std::array<uint32_t, RenderState::kStreams> strides{};
    std::array<uint32_t, RenderState::kStreams> offsets{};
    // The local arrays are filled from 0, while first names the device slot where the run starts.
    for (uint32_t i = 0; i < count; ++i) {
      buffers[i] = state.streams[first + i].buffer;
      strides[i] = state.streams[first + i].stride;
      offsets[i] = state.streams[first + i].offset;
    }
    context.IASetVertexBuffers(first, std::span(buffers.data(), count),
                               std::span(strides.data(), count), std::span(offsets.data(), count));
  });
}

// A target being written must not stay readable on a pixel slot.
void UnbindTargetsFromPixelSlots(RenderContext& context, const RenderState& state,
                                 uint32_t targetCount) {
  std::array<DeviceView*, StageTextures::kSlots> bound{};
  // The slots are read back from the device, so the check covers what is really bound and not what
  // the block has pending. Only the device binding is cleared; the block's texture objects and
  // slot masks stay as they are.
  context.PSGetShaderResources(0, bound);
  for (uint32_t slot = 0; slot < bound.size(); ++slot) {
    if (bound[slot] == nullptr) continue;
    for (uint32_t target = 0; target < targetCount; ++target) {
      const DeviceResource* const object = state.targets[target];
      if (object == nullptr) continue;
      // Each non-null target object must be a Texture for this cast to hold. A render target has a
      // second view to look for, the one that reads its depth.
      const auto& texture = static_cast<const Texture&>(*object);
      const bool matches =
          bound[slot] == texture.ShaderResourceView() ||
          (IsRenderTarget(*object) &&
           bound[slot] == static_cast<const RenderTarget&>(texture).DepthShaderView());
      if (!matches) continue;
      DeviceView* const none[1] = {nullptr};
      context.SetShaderResources(GpuStage::kPixel, slot, none);
      break;
    }
  }
}

void ApplyTargets(RenderContext& context, const RenderState& state) {
  // Targets are counted up to the first null view, so views in slots 0 and 2 with slot 1 null bind
  // slot 0 alone. With no colour target the call still goes out and binds the depth view by
  // itself.
  uint32_t count = 0;
  while (count < RenderState::kTargets && state.targetViews[count] != nullptr) ++count;
  if (count > 0) UnbindTargetsFromPixelSlots(context, state, count);
  context.OMSetRenderTargets(std::span(state.targetViews.data(), count), state.depthView);
}

void ApplyBlend(const StateApplyDevice& device, const RenderState& state) {
  std::array<uint8_t, RenderState::kTargets> writeMasks{};
  for (uint32_t target = 0; target < RenderState::kTargets; ++target)
    writeMasks[target] = static_cast<uint8_t>(state.values[kValueWriteMask0 + target] & 15);
  // Alpha-to-coverage selects the cache row. Without independent blending the cache looks only at
  // the preset and mask of target 0.
  GpuState* const blend = device.caches.BlendState(state.values[kValueAlphaToCoverage] != 0 ? 1 : 0,
                                                   state.values[kValueIndependentBlend] != 0,
                                                   state.blendPresets, writeMasks);
  static constexpr float kFactor[4] = {1, 1, 1, 1};
  // The caller already holds this lock; the mutex is recursive, so the same thread can take it
  // again.
  const std::lock_guard<std::recursive_mutex> lock(device.deviceLock);
  device.context.OMSetBlendState(blend, kFactor, state.values[kValueSampleMask]);
}

void ApplyRasterizer(const StateApplyDevice& device, const RenderState& state) {
  RasterizerValues values;
  values.fill = state.values[kValueFillMode];
  values.cull = state.values[kValueCullMode];
  // The table holds raw 32-bit words: 0xFFFFFFFF is read as a depth bias of -1, while the slope
  // entry keeps its bit pattern, so 0x3F800000 becomes 1.0 and not a huge number.
  values.depthBias = static_cast<int32_t>(state.values[kValueDepthBias]);
  values.slopeScaledBias = std::bit_cast<float>(state.values[kValueSlopeScaledBias]);
  values.multisample = state.values[kValueMultisample];
  values.scissor = state.values[kValueScissorTest];
  device.context.RSSetState(device.caches.RasterizerState(values));
}

void ApplyClears(RenderContext& context, const RenderState& state) {
  if ((state.clearFlags & kClearColour) != 0 && state.targetViews[0] != nullptr) {
    // The colour is packed as ARGB and the device wants red first: 0x80FF0000 becomes 1, 0, 0 and
    // an alpha of 128 / 255. Only target 0 is colour-cleared.
    const uint32_t argb = state.clearColour;
    const float colour[4] = {
        static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
        static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
        static_cast<float>(argb & 0xFF) / 255.0f,
        static_cast<float>(argb >> 24) / 255.0f,
    };
    context.ClearRenderTargetView(*state.targetViews[0], colour);
  }
  // The depth and stencil flags go to the device unchanged. clearFlags is not reset here; the
  // clears dirty bit alone decides whether a later apply clears again.
  const uint32_t depthFlags = state.clearFlags & (kClearDepth | kClearStencil);
  if (depthFlags != 0 && state.depthView != nullptr)
    context.ClearDepthStencilView(*state.depthView, depthFlags, state.clearDepth,
                                  state.clearStencil);
}

void ApplySamplers(const StateApplyDevice& device, RenderState& state) {
  for (uint32_t stage = 0; stage < RenderState::kStageCount; ++stage) {
    StageTextures& table = state.textures[stage];
    // The group bit in the dirty word only opens this step; the stage's own mask says which slots
    // to send, and it is emptied afterwards so that they are not sent twice.
    ForEachRun(table.samplerDirty, [&](uint32_t first, uint32_t count) {
      std::array<GpuState*, StageTextures::kSlots> samplers{};
      for (uint32_t i = 0; i < count; ++i)
        samplers[i] = device.caches.SamplerState(table.addressPresets[first + i],
                                                 table.filterKeys[first + i]);
      device.context.SetSamplers(kDeviceStage[stage], first, std::span(samplers.data(), count));
    });
    table.samplerDirty = 0;
  }
}

DeviceView* SlotView(const StageTextures& table, uint32_t slot) {
  const DeviceResource* const object = table.objects[slot];
  if (object == nullptr) return nullptr;
  const uint32_t bit = 1u << slot;
  // The buffer bit is tested first, because a shader buffer must not be cast to Texture.
  if ((table.bufferViews & bit) != 0) return static_cast<const ShaderBuffer&>(*object).ShaderView();
  const auto& texture = static_cast<const Texture&>(*object);
  // The unresolved bit selects the plain texture view even for a render target, which would
  // otherwise supply its own view below.
  if ((table.unresolvedViews & bit) != 0) return texture.ShaderResourceView();
  if (IsRenderTarget(*object))
    return static_cast<const RenderTarget&>(texture).GetShaderResourceView();
  return texture.ShaderResourceView();
}

void ApplyTextures(RenderContext& context, RenderState& state) {
  for (uint32_t stage = 0; stage < RenderState::kStageCount; ++stage) {
    StageTextures& table = state.textures[stage];
    ForEachRun(table.textureDirty, [&](uint32_t first, uint32_t count) {
      std::array<DeviceView*, StageTextures::kSlots> views{};
      for (uint32_t i = 0; i < count; ++i) views[i] = SlotView(table, first + i);
      context.SetShaderResources(kDeviceStage[stage], first, std::span(views.data(), count));
    });
    table.textureDirty = 0;
  }
}

void ApplyConstantBuffers(RenderContext& context, RenderState& state) {
  for (uint32_t stage = 0; stage < RenderState::kStageCount; ++stage) {
    StageConstantBuffers& table = state.constants[stage];
    // The buffers already lie in slot order, so a run is passed as a window into the table without
    // copying.
    ForEachRun(table.dirty, [&](uint32_t first, uint32_t count) {
      context.SetConstantBuffers(kDeviceStage[stage], first,
                                 std::span(table.buffers.data() + first, count));
    });
    table.dirty = 0;
  }
}

void ApplyViewport(RenderContext& context, const StateViewport& viewport) {
  const GpuViewport made{static_cast<float>(viewport.left),
                         static_cast<float>(viewport.top),
                         static_cast<float>(viewport.width),
                         static_cast<float>(viewport.height),
                         viewport.minDepth,
                         viewport.maxDepth};
  context.RSSetViewports(std::span(&made, 1));
}

}  // namespace

int32_t ApplyRenderState(const StateApplyDevice& device, uint32_t topology, uint32_t firstIndex,
                         RenderState& state) {
  const int32_t result = static_cast<int32_t>(state.streams[0].instances);
  // With topology 0 and dirty 0x60, the declaration bit 0x20 is held and blend 0x40 is sent; the
  // dirty word ends as 0x20 and the next draw picks the declaration up.
  const uint32_t held = topology == 0 ? state.dirty & kHeldByStateOnlyApply : 0;
  const uint32_t flags = state.dirty & ~held;
  if (topology != 0 && flags == 0) return result;
  RenderContext& context = device.context;

  // The layout comes first because it is the one step that can fail: returning here leaves both
  // the device and the dirty word untouched, so the next draw tries again. Declaration -1 is no
  // failure and binds a null layout.
  if ((flags & kStateDirtyDeclaration) != 0) {
    GpuState* layout = nullptr;
    if (state.declaration != -1) {
      layout = device.layouts != nullptr
                   ? device.layouts->InputLayout(state.declaration, state.vertexShader)
                   : nullptr;
      if (layout == nullptr) return -1;
    }
    context.IASetInputLayout(layout);
  }
  if ((flags & kStateDirtyPixelShader) != 0) context.PSSetShader(ShaderObject(state.pixelShader));
  if ((flags & kStateDirtyVertexShader) != 0) context.VSSetShader(ShaderObject(state.vertexShader));
  // Topology has no dirty bit; it is compared with the last one sent, and 0 never replaces the
  // stored value.
  if (topology != 0 && topology != state.topology) {
    state.topology = topology;
    context.IASetPrimitiveTopology(topology);
  }
  ApplyIndexBuffer(context, flags, firstIndex, state);
  ApplyStreams(context, flags, state);
  // Targets go before clears, which act on the views just bound, and before textures, so that a
  // former target is released for writing before it is bound for reading.
  if ((flags & kStateDirtyTargets) != 0) ApplyTargets(context, state);
  if ((flags & kStateDirtyBlend) != 0) ApplyBlend(device, state);
  if ((flags & kStateDirtyRasterizer) != 0) ApplyRasterizer(device, state);
  if ((flags & kStateDirtyDepthStencil) != 0)
    context.OMSetDepthStencilState(device.caches.DepthStencilState(state.depthStencilPreset),
                                   state.stencilReference);
  if ((flags & kStateDirtyClears) != 0) ApplyClears(context, state);
  if ((flags & kStateDirtySamplers) != 0) ApplySamplers(device, state);
  if ((flags & kStateDirtyTextures) != 0) ApplyTextures(context, state);
  if ((flags & kStateDirtyConstantBuffers) != 0) ApplyConstantBuffers(context, state);
  if ((flags & kStateDirtyViewport) != 0) ApplyViewport(context, state.viewport);
  if ((flags & kStateDirtyScissor) != 0) context.RSSetScissorRects(std::span(&state.scissor, 1));
  state.dirty = held;
  return result;
}

}  // namespace zrn
