// The state apply step over 10,000 draws in which a tenth of the draws
// change one group (a texture, a vertex stream or the depth-stencil
// choice), beside a plain loop that sets every state group on the same
// device for every draw: the bound is at most half the plain loop's time.

#include <benchmark/benchmark.h>

#include <array>
#include <mutex>

#include "src/render/device/render_device.h"
#include "src/render/zrn_rendstate.h"
#include "src/render/zrn_rendstates.h"

namespace {

using namespace zrn;

// Times two ways of preparing a device context for each draw, on a context that does no device
// work, so the figures hold the cost of deciding and calling alone. In the first loop ChangeSome
// edits the state and marks it dirty, ApplyRenderState takes it to the context, and a draw
// follows. The second loop skips the dirty bits and sets every group through the same interface.
// Each benchmark builds its own Fixture before its timed loop, and both report kDraws items per
// iteration, so the two rates compare directly.
constexpr int kDraws = 10000;

// A context that counts its calls and does nothing else.
class CountingContext final : public RenderContext {
 public:
  // Both Map overloads fail and leave the DeviceMapped as it was, because there is no memory to
  // hand out. Code run on this context has to check the result before it uses the mapping.
  int32_t Map(GpuBuffer&, uint32_t, uint32_t, uint32_t, DeviceMapped&) override { return kGpuFail; }
  void Unmap(GpuBuffer&, uint32_t) override {}
  void UpdateSubresource(GpuBuffer&, uint32_t, const DeviceBox*, const void*) override {}
  int32_t Map(DeviceTexture&, uint32_t, uint32_t, uint32_t, DeviceMapped&) override {
    return kGpuFail;
  }
  void Unmap(DeviceTexture&, uint32_t) override {}
  void UpdateSubresource(DeviceTexture&, uint32_t, const DeviceBox*, const void*, uint32_t,
                         uint32_t) override {}
  // Draws and state setters add to the count. Mapping, updates, copies, clears, queries and Flush
  // do not, so the count reflects state setting and drawing only.
  void Draw(uint32_t, uint32_t) override { ++calls; }
  void DrawIndexed(uint32_t, uint32_t, int32_t) override { ++calls; }
  void DrawInstanced(uint32_t, uint32_t, uint32_t) override { ++calls; }
  void DrawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t) override { ++calls; }
  void CopyResource(DeviceTexture&, DeviceTexture&) override {}
  void CopySubresourceRegion(DeviceTexture&, uint32_t, DeviceTexture&, uint32_t) override {}
  void CopySubresourceRegion(DeviceTexture&, uint32_t, uint32_t, uint32_t, uint32_t, DeviceTexture&,
                             uint32_t, const DeviceBox&) override {}
  void ResolveSubresource(DeviceTexture&, uint32_t, DeviceTexture&, uint32_t, uint32_t) override {}
  void ClearState() override {}
  void Flush() override {}
  void OMSetRenderTargets(std::span<DeviceView* const>, DeviceView*) override { ++calls; }
  void OMSetBlendState(GpuState*, const float[4], uint32_t) override { ++calls; }
  void OMSetDepthStencilState(GpuState*, uint32_t) override { ++calls; }
  void RSSetState(GpuState*) override { ++calls; }
  void RSSetViewports(std::span<const GpuViewport>) override { ++calls; }
  void RSSetScissorRects(std::span<const GpuRect>) override { ++calls; }
  void ClearRenderTargetView(DeviceView&, const float[4]) override {}
  void ClearDepthStencilView(DeviceView&, uint32_t, float, uint8_t) override {}
  void IASetInputLayout(GpuState*) override { ++calls; }
  void IASetVertexBuffers(uint32_t, std::span<GpuBuffer* const>, std::span<const uint32_t>,
                          std::span<const uint32_t>) override {
    ++calls;
  }
  void IASetIndexBuffer(GpuBuffer*, uint32_t, uint32_t) override { ++calls; }
  void IASetPrimitiveTopology(uint32_t) override { ++calls; }
  void VSSetShader(GpuState*) override { ++calls; }
  void PSSetShader(GpuState*) override { ++calls; }
  void SetShaderResources(GpuStage, uint32_t, std::span<DeviceView* const>) override { ++calls; }
  void SetSamplers(GpuStage, uint32_t, std::span<GpuState* const>) override { ++calls; }
  void SetConstantBuffers(GpuStage, uint32_t, std::span<GpuBuffer* const>) override { ++calls; }
  void PSGetShaderResources(uint32_t, std::span<DeviceView*> out) override {
    // The span is output for the caller, so every slot gets null. Left alone, the slots would keep
    // whatever the caller had in them.
    for (DeviceView*& view : out) view = nullptr;
  }
  void Begin(GpuQuery&) override {}
  void End(GpuQuery&) override {}
  int32_t GetData(GpuQuery&, void*, uint32_t, uint32_t) override { return kGpuFail; }

  // Handed to DoNotOptimize after each timed loop, so that the increments count as used work and
  // cannot be dropped.
  uint64_t calls = 0;
};

// Members are built in the order they stand here. The caches take the presets, and the device
// takes the context, the caches and the lock, so it has to come after all of them; moved up, it
// would be given objects whose constructors have not run.
struct Fixture {
  CountingContext context;
  StatePresetLists presets;
  StateObjectCaches caches{presets};
  std::recursive_mutex lock;
  StateApplyDevice device{context, caches, nullptr, lock};
  RenderState state;
  Fixture() {
    state.Reset(0);
    // Written after Reset, so this mask stands whatever Reset leaves in the field. Every bit but
    // the declaration's starts set, so the first apply is told that nearly everything changed.
    // That cost falls inside the timed loop and is spread over its draws.
    state.dirty = 0xFFFFFFFF & ~kStateDirtyDeclaration;
  }
};

// One draw in ten changes one group.
void ChangeSome(RenderState& state, int draw) {
  // Draws 0, 10, 20 and so on get past this line: 1,000 of the 10,000 in an iteration.
  if (draw % 10 != 0) return;
  // Dividing by ten first numbers the changes 0, 1, 2, so the three kinds take turns. Draw 0 marks
  // a texture, draw 10 moves stream 0, draw 20 sets the depth-stencil choice, and draw 30 marks a
  // texture again.
  switch ((draw / 10) % 3) {
    case 0:
      // The slot is marked but its texture stays the same. Draw 30 marks slot 14, since 30 % 16 is
      // 14. The stage's mask names the slot and the state's own mask names the group, so both are
      // set together.
      state.textures[RenderState::kPixelStage].textureDirty |= 1u << (draw % 16);
      state.dirty |= kStateDirtyTextures;
      break;
    case 1:
      // Using the draw number gives a new offset at each visit: 10, then 40, up to 9970, and back
      // to 10 in the next iteration.
      state.streams[0].offset = static_cast<uint32_t>(draw);
      state.dirty |= kStateDirtyStream0;
      break;
    default:
      state.SetDepthStencil(0, static_cast<uint32_t>(draw));
  }
}

void BM_ApplyChangedGroups(benchmark::State& run) {
  Fixture fixture;
  for (auto _ : run) {
    for (int draw = 0; draw < kDraws; ++draw) {
      // The change has to come before the apply, and the apply before the draw. The state is not
      // reset between iterations, so it carries over from draw 9,999 to the next draw 0.
      ChangeSome(fixture.state, draw);
      ApplyRenderState(fixture.device, 4, 0, fixture.state);
      fixture.device.context.Draw(3, 0);
    }
  }
  benchmark::DoNotOptimize(fixture.context.calls);
  run.SetItemsProcessed(run.iterations() * kDraws);
}
BENCHMARK(BM_ApplyChangedGroups);

// Every group set for every draw, as a renderer without dirty bits would.
void BM_SetEveryGroup(benchmark::State& run) {
  Fixture fixture;
  // Through an opaque pointer, as the apply step reaches the device: the
  // compiler may not see the counting context and fold its calls away.
  RenderContext* device = &fixture.context;
  benchmark::DoNotOptimize(device);
  RenderContext& context = *device;
  const RenderState& state = fixture.state;
  static constexpr float kFactor[4] = {1, 1, 1, 1};
  for (auto _ : run) {
    // Each draw makes 22 counted calls: ten up to the depth-stencil state, three for each of three
    // stages, the viewport, the scissor and the draw itself. One iteration therefore counts
    // 220,000.
    for (int draw = 0; draw < kDraws; ++draw) {
      context.IASetInputLayout(nullptr);
      context.PSSetShader(nullptr);
      context.VSSetShader(nullptr);
      context.IASetPrimitiveTopology(4);
      context.IASetIndexBuffer(state.indexBuffer, state.indexFormat, 0);
      std::array<GpuBuffer*, 4> buffers{};
      std::array<uint32_t, 4> strides{};
      std::array<uint32_t, 4> offsets{};
      context.IASetVertexBuffers(0, buffers, strides, offsets);
      // The span has length zero, so no colour target is passed, only the depth view.
      context.OMSetRenderTargets(std::span(state.targetViews.data(), 0), state.depthView);
      context.OMSetBlendState(nullptr, kFactor, 0xFFFFFFFF);
      context.RSSetState(nullptr);
      context.OMSetDepthStencilState(nullptr, 0);
      for (GpuStage stage : {GpuStage::kPixel, GpuStage::kVertex, GpuStage::kGeometry}) {
        std::array<GpuState*, 16> samplers{};
        std::array<DeviceView*, 16> views{};
        std::array<GpuBuffer*, 8> constants{};
        context.SetSamplers(stage, 0, samplers);
        context.SetShaderResources(stage, 0, views);
        context.SetConstantBuffers(stage, 0, constants);
      }
      const GpuViewport viewport{};
      context.RSSetViewports(std::span(&viewport, 1));
      context.RSSetScissorRects(std::span(&state.scissor, 1));
      context.Draw(3, 0);
    }
  }
  benchmark::DoNotOptimize(fixture.context.calls);
  run.SetItemsProcessed(run.iterations() * kDraws);
}
BENCHMARK(BM_SetEveryGroup);

}  // namespace
