#pragma once
// The render-state block of a drawing context: everything the next draw
// uses, with a word of dirty bits. Setters only store and mark; the apply
// step turns the dirty groups into device-context calls just before a draw
// or a clear, so a group that did not change costs no call.
//
// Invariants: a dirty bit is set for every group written since the last
// apply that handled it; a per-stage slot mask has a bit for every slot
// written since its stage was last bound. The block belongs to the thread
// that draws with it.

#include <array>
#include <cstdint>
#include <mutex>

#include "src/render/device/render_device.h"

namespace zrn {

class DeviceResource;
class RenderShader;
class StateObjectCaches;

enum RenderStateDirty : uint32_t {
  kStateDirtyStream0 = 0x1,
  kStateDirtyStreams = 0xF,
  kStateDirtyIndexBuffer = 0x10,
  kStateDirtyDeclaration = 0x20,
  kStateDirtyBlend = 0x40,
  kStateDirtyRasterizer = 0x80,
  kStateDirtyDepthStencil = 0x100,
  kStateDirtyTargets = 0x200,
  kStateDirtyClears = 0x400,
  kStateDirtyConstantBuffers = 0x800,
  kStateDirtyTextures = 0x1000,
  kStateDirtySamplers = 0x2000,
  kStateDirtyPixelShader = 0x20000,
  kStateDirtyVertexShader = 0x40000,
  kStateDirtyViewport = 0x200000,
  kStateDirtyScissor = 0x400000,
};

// Pending clear flags.
enum RenderClearFlag : uint32_t {
  kClearDepth = 1,
  kClearStencil = 2,
  kClearColour = 4,
};

// Value-table entries of RenderState::SetValue.
enum RenderStateValue : uint32_t {
  kValueAlphaToCoverage = 1,
  kValueIndependentBlend = 2,
  kValueSampleMask = 3,
  kValueWriteMask0 = 4,  // to 11: targets 0 to 7
  kValueFillMode = 12,
  kValueCullMode = 13,
  kValueDepthBias = 14,
  kValueSlopeScaledBias = 15,  // float bits
  kValueMultisample = 16,
  kValueScissorTest = 17,
  kValueCount = 18,
};

struct StageConstantBuffers {
  static constexpr uint32_t kSlots = 8;
  uint32_t dirty = 0;
  std::array<GpuBuffer*, kSlots> buffers{};
};

// A stage's textures and samplers. A slot holds a texture or, with its
// buffer-view bit, a shader buffer.
struct StageTextures {
  static constexpr uint32_t kSlots = 16;
  std::array<const DeviceResource*, kSlots> objects{};
  std::array<int32_t, kSlots> filterKeys{};
  std::array<int32_t, kSlots> addressPresets{};
  uint32_t samplerDirty = 0;
  uint32_t textureDirty = 0;
  uint32_t unresolvedViews = 0;
  uint32_t bufferViews = 0;
};

struct VertexStream {
  GpuBuffer* buffer = nullptr;
  uint32_t offset = 0;
  uint32_t stride = 0;
  uint32_t instances = 0;
};

struct StateViewport {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  float minDepth = 0;
  float maxDepth = 1;
};

class RenderState {
 public:
  // Stages in the block's order.
  enum Stage : uint32_t { kPixelStage, kVertexStage, kGeometryStage, kStageCount };
  static constexpr uint32_t kTargets = 8;
  static constexpr uint32_t kStreams = 4;
  static constexpr uint8_t kSlotSrgb = 1;
  static constexpr uint8_t kSlotMultisampled = 2;

  // The defaults: nothing bound, blend presets -1, sample mask all ones,
  // write masks 15, the given depth-stencil preset.
  void Reset(int32_t depthStencilPreset);

  void SetBlendValue(uint32_t target, int32_t preset);
  // The index within its group (index - 1 for the blend entries 1 to 11,
  // index - 12 otherwise). An index past the table stores nothing.
  int32_t SetValue(uint32_t index, uint32_t value);
  void SetDepthStencil(int32_t preset, uint32_t stencilReference);
  void SetViewport(const StateViewport& to) {
    viewport = to;
    dirty |= kStateDirtyViewport;
  }

  uint32_t dirty = 0;
  uint32_t topology = 0;
  uint32_t indexFormat = 57;
  uint32_t firstIndex = 0;
  std::array<StageConstantBuffers, kStageCount> constants;
  std::array<StageTextures, kStageCount> textures;
  // Written by the auxiliary-texture setter; never bound by the apply.
  StageTextures auxTextures;
  std::array<const DeviceResource*, kTargets> targets{};
  std::array<DeviceView*, kTargets> targetViews{};
  DeviceView* depthView = nullptr;
  // Per target slot: face in the low 16 bits, mip in the high 16; flags
  // kSlotSrgb and kSlotMultisampled. Slot 0's target size.
  std::array<uint32_t, kTargets> subTargets{};
  std::array<uint8_t, kTargets> slotFlags{};
  uint32_t targetWidth = 0;
  uint32_t targetHeight = 0;
  uint32_t clearFlags = 0;
  uint32_t clearColour = 0;  // ARGB
  float clearDepth = 1;
  uint8_t clearStencil = 0;
  std::array<int32_t, kTargets> blendPresets{};
  std::array<uint32_t, kValueCount> values{};
  int32_t depthStencilPreset = -1;
  uint32_t stencilReference = 0;
  GpuBuffer* indexBuffer = nullptr;
  std::array<VertexStream, kStreams> streams{};
  int32_t declaration = -1;
  const RenderShader* vertexShader = nullptr;
  const RenderShader* pixelShader = nullptr;
  StateViewport viewport;
  GpuRect scissor;
};

// The input layouts of the registered vertex declarations: null when the
// declaration's layout cannot be made for the vertex shader.
class InputLayoutSource {
 public:
  virtual ~InputLayoutSource() = default;
  virtual GpuState* InputLayout(int32_t declaration, const RenderShader* vertexShader) = 0;
};

// What the apply step sends to and takes from.
struct StateApplyDevice {
  RenderContext& context;
  StateObjectCaches& caches;
  InputLayoutSource* layouts = nullptr;
  std::recursive_mutex& deviceLock;
};

// Binds the dirty groups of the block (topology 0: a clear or a state-only
// flush, which leaves the index buffer, declaration and shaders pending).
// -1 when the declaration's layout cannot be made (nothing applied, every
// dirty bit kept), else the first stream's instance count. The caller holds
// the device lock.
int32_t ApplyRenderState(const StateApplyDevice& device, uint32_t topology, uint32_t firstIndex,
                         RenderState& state);

}  // namespace zrn
