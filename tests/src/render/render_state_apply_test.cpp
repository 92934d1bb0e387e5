// The render-state block and its apply step: only dirty groups reach the
// device, one call per run of dirty slots, clears and state-only applies
// keep the draw-only bits pending, and a target is never left readable on a
// pixel slot while it is bound for writing.

#include <bit>

#include "src/render/zrn_rendshaders.h"
#include "src/render/zrn_rendstate.h"
#include "src/render/zrn_rendstates.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

// Layout source under the test's control: it answers null until a test sets layout, and counts how
// often the apply step asks. A null answer is what makes an apply fail with -1.
class NoLayouts final : public InputLayoutSource {
 public:
  GpuState* InputLayout(int32_t, const RenderShader*) override {
    ++asked;
    return layout;
  }
  GpuState* layout = nullptr;
  int asked = 0;
};

class RenderStateApply : public RenderFixture {
 protected:
  // This renderer_ is a reference that hides the fixture's owning pointer of the same name. The
  // state block is the test's own, not the renderer's, so tests can set dirty bits by hand without
  // the renderer changing them.
  RenderStateApply() : renderer_(WithDevice()) { state_.Reset(0); }

  // Runs one apply step and returns its answer: the first stream's instance count, or -1 when no
  // layout can be had. Topology 0 means a state-only apply, which leaves draw-only groups pending.
  int32_t Apply(uint32_t topology, uint32_t firstIndex = 0) {
    const StateApplyDevice device{*renderer_.Context(), renderer_.StateCaches(), &layouts_,
                                  renderer_.DeviceLock()};
    // Held until ApplyRenderState has returned. The mutex is recursive, so code below may lock it
    // again on this thread.
    const std::lock_guard<std::recursive_mutex> lock(renderer_.DeviceLock());
    return ApplyRenderState(device, topology, firstIndex, state_);
  }
  // Clears only the two logs. Values the device remembers, such as pixelViews and indexOffset,
  // stay, so a test can still compare them with what was bound earlier.
  void ForgetCalls() {
    Device().calls.clear();
    Device().bindings.clear();
  }
  RenderTarget* Target() {
    RenderTarget* const target =
        renderer_.CreateRenderTarget(16, 16, 87, 20, 0, 0, 0, "StateTarget");
    targets_.emplace_back(target);
    return target;
  }
  // Fills slot 0 directly, without the renderer's stack. Object and view must be set together, and
  // the dirty bit is needed or the next apply passes the group over.
  void BindTarget(RenderTarget& target) {
    state_.targets[0] = &target;
    state_.targetViews[0] = target.ColourView();
    state_.dirty |= kStateDirtyTargets;
  }

  struct Released {
    void operator()(RenderTarget* target) const { target->Release(); }
  };
  IRenderer& renderer_;
  RenderState state_;
  NoLayouts layouts_;
  // Destroyed before the base fixture's destructor resets the renderer, so each target is released
  // while its renderer still exists.
  std::vector<std::unique_ptr<RenderTarget, Released>> targets_;
};

TEST_F(RenderStateApply, DirtySlotsAreBoundInRunsOfConsecutiveSlots) {
  RenderTarget& texture = *Target();
  StageTextures& pixel = state_.textures[RenderState::kPixelStage];
  for (uint32_t slot : {0u, 1u, 3u}) pixel.objects[slot] = &texture;
  // 0b1011 marks slots 0, 1 and 3. The gap at 2 splits them into two calls: start 0 with count 2,
  // then start 3 with count 1. The constant mask 0b110 is one run, start 1 with count 2.
  pixel.textureDirty = 0b1011;
  for (uint32_t stream : {0u, 1u, 3u}) state_.streams[stream].stride = 12;
  state_.constants[RenderState::kVertexStage].dirty = 0b110;
  // Textures and constant buffers need a group bit here besides their own slot masks. Streams have
  // no separate mask: the low bits of this word are the streams, so 0b1011 marks streams 0, 1 and
  // 3.
  state_.dirty |= kStateDirtyTextures | kStateDirtyConstantBuffers | 0b1011;
  ForgetCalls();
  Apply(4);
  EXPECT_EQ(Device().bindings,
            (std::vector<std::string>{
                "IASetVertexBuffers 0 2", "IASetVertexBuffers 3 1", "SetShaderResources pixel 0 2",
                "SetShaderResources pixel 3 1", "SetConstantBuffers vertex 1 2"}));
  EXPECT_EQ(Device().pixelViews[3], texture.GetShaderResourceView());
  EXPECT_EQ(pixel.textureDirty, 0u);
  EXPECT_EQ(state_.dirty, 0u);
}

TEST_F(RenderStateApply, CleanGroupsAndAnUnchangedTopologyCostNoCall) {
  state_.dirty = kStateDirtyBlend | kStateDirtyRasterizer | kStateDirtyDepthStencil;
  // Settles the topology and the three state groups, so the next apply with the same topology has
  // nothing to send.
  Apply(4);
  ForgetCalls();
  EXPECT_EQ(Apply(4), 0);
  EXPECT_TRUE(Device().calls.empty());
  state_.SetDepthStencil(0, 3);
  Apply(4);
  EXPECT_EQ(Device().calls, (std::vector<std::string>{"OMSetDepthStencilState"}));
  ForgetCalls();
  // The same values as before, yet the state is sent again: the setter marks its group dirty
  // without comparing. Only the topology is compared with the last one sent.
  state_.SetDepthStencil(0, 3);
  Apply(5);
  EXPECT_EQ(Device().calls,
            (std::vector<std::string>{"IASetPrimitiveTopology", "OMSetDepthStencilState"}));
}

TEST_F(RenderStateApply, TheIndexOffsetFollowsTheIndexFormat) {
  const struct {
    uint32_t format;
    // First index times index size: 10 * 2 = 20 bytes for format 57 and 10 * 4 = 40 for format 42.
    uint32_t offset;
  } cases[] = {{57, 20}, {42, 40}};
  for (const auto& c : cases) {
    state_.Reset(0);
    state_.indexFormat = c.format;
    state_.dirty = kStateDirtyIndexBuffer;
    Apply(4, 10);
    EXPECT_EQ(Device().indexFormat, c.format);
    EXPECT_EQ(Device().indexOffset, c.offset) << c.format;
  }
  ForgetCalls();
  // Another group is made dirty so that the apply has work to do while the index buffer itself is
  // clean.
  state_.dirty = kStateDirtyStream0;
  Apply(4, 10);
  EXPECT_EQ(Device().CallCount("IASetIndexBuffer"), 0u) << "same first index, buffer clean";
  state_.dirty = kStateDirtyStream0;
  // The offset is part of the index buffer binding, so a changed first index forces a new call
  // even with a clean buffer: 11 * 4 = 44.
  Apply(4, 11);
  EXPECT_EQ(Device().CallCount("IASetIndexBuffer"), 1u) << "a new first index is sent";
  EXPECT_EQ(Device().indexOffset, 44u) << "32-bit indices from the last case";
}

TEST_F(RenderStateApply, AStateOnlyApplyKeepsTheDrawBitsPending) {
  const RenderShader pixelShader;
  state_.pixelShader = &pixelShader;
  state_.dirty = kStateDirtyPixelShader | kStateDirtyIndexBuffer | kStateDirtyViewport;
  ForgetCalls();
  // Only the viewport goes out. The shader and index buffer bits must stay set, or the draw that
  // follows would run with stale bindings.
  Apply(0);
  EXPECT_EQ(Device().calls, (std::vector<std::string>{"RSSetViewports"}));
  EXPECT_EQ(state_.dirty, uint32_t{kStateDirtyPixelShader | kStateDirtyIndexBuffer});
  Apply(4);
  EXPECT_EQ(Device().CallCount("PSSetShader"), 1u);
  EXPECT_EQ(state_.dirty, 0u);
}

TEST_F(RenderStateApply, ClearsConvertTheColourAndOnlyTargetZeroIsCleared) {
  RenderTarget& first = *Target();
  RenderTarget& second = *Target();
  state_.clearFlags = kClearColour | kClearDepth;
  // Packed as alpha, red, green, blue from the top byte: 80, FF, 40, 00. The device wants red
  // first, which gives 255/255, 64/255, 0 and 128/255.
  state_.clearColour = 0x80FF4000;
  state_.dirty = kStateDirtyClears;
  Apply(0);
  EXPECT_EQ(Device().CallCount("ClearRenderTargetView"), 0u) << "no colour view 0";
  EXPECT_EQ(Device().CallCount("ClearDepthStencilView"), 0u) << "no depth view";

  state_.targetViews[0] = first.ColourView();
  // A second view is bound so that the single clear counted below proves slot 1 was left out.
  state_.targetViews[1] = second.ColourView();
  state_.depthView = first.DepthView(0);
  state_.dirty = kStateDirtyClears;
  Apply(0);
  EXPECT_EQ(Device().CallCount("ClearRenderTargetView"), 1u);
  EXPECT_EQ(Device().clearedView, first.ColourView());
  const float expected[4] = {1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Device().clearColour[i], expected[i]) << i;
  EXPECT_EQ(Device().CallCount("ClearDepthStencilView"), 1u);
}

TEST_F(RenderStateApply, ABoundTargetIsUnboundFromPixelSlotsOnly) {
  RenderTarget& target = *Target();
  StageTextures& pixel = state_.textures[RenderState::kPixelStage];
  StageTextures& vertex = state_.textures[RenderState::kVertexStage];
  pixel.objects[5] = &target;
  pixel.textureDirty = 1u << 5;
  vertex.objects[2] = &target;
  vertex.textureDirty = 1u << 2;
  state_.dirty = kStateDirtyTextures;
  Apply(4);
  // Without this the null expected later would prove nothing, as the slot might never have been
  // bound.
  ASSERT_EQ(Device().pixelViews[5], target.ShaderResourceView());
  ForgetCalls();
  BindTarget(target);
  Apply(4);
  // The order matters: Direct3D 11 does not let a resource be read while it is bound for output,
  // so the slot is emptied before the target is set. Vertex slot 2 holds the same target and gets
  // no call.
  EXPECT_EQ(Device().bindings,
            (std::vector<std::string>{"SetShaderResources pixel 5 1", "OMSetRenderTargets 0 1"}));
  EXPECT_EQ(Device().pixelViews[5], nullptr);

  // Another target leaves the slot alone.
  RenderTarget& other = *Target();
  pixel.textureDirty = 1u << 5;
  state_.dirty = kStateDirtyTextures;
  Apply(4);
  ForgetCalls();
  BindTarget(other);
  Apply(4);
  EXPECT_EQ(Device().bindings, (std::vector<std::string>{"OMSetRenderTargets 0 1"}));
}

TEST_F(RenderStateApply, ALayoutThatCannotBeMadeAppliesNothing) {
  state_.declaration = 1;
  state_.dirty = kStateDirtyDeclaration | kStateDirtyBlend | kStateDirtyViewport;
  ForgetCalls();
  // The layout is resolved before anything is sent, so a failure leaves the device untouched and
  // every dirty bit set. The next apply can then simply try again.
  EXPECT_EQ(Apply(4), -1);
  EXPECT_TRUE(Device().calls.empty());
  EXPECT_EQ(state_.dirty,
            uint32_t{kStateDirtyDeclaration | kStateDirtyBlend | kStateDirtyViewport});

  RecordedState layout;
  layouts_.layout = &layout;
  state_.streams[0].instances = 3;
  EXPECT_EQ(Apply(4), 3) << "the first stream's instance count";
  EXPECT_EQ(Device().CallCount("IASetInputLayout"), 1u);
  // Asked once per apply: the failed attempt is not remembered as an answer.
  EXPECT_EQ(layouts_.asked, 2);
  EXPECT_EQ(state_.dirty, 0u);
}

// The answer is the index less the first index of its group: blend starts at 1 (3 gives 2) and
// rasterizer at 12 (17 gives 5). Index 0 belongs to neither, so it answers 0 - 12 = -12 and marks
// nothing dirty, though its value is stored.
TEST_F(RenderStateApply, ValueSettersAnswerTheIndexInTheirGroup) {
  const struct {
    uint32_t index;
    int32_t answer;
    uint32_t dirty;
  } cases[] = {{1, 0, kStateDirtyBlend},
               {3, 2, kStateDirtyBlend},
               {11, 10, kStateDirtyBlend},
               {12, 0, kStateDirtyRasterizer},
               {14, 2, kStateDirtyRasterizer},
               {17, 5, kStateDirtyRasterizer},
               {0, -12, 0}};
  for (const auto& c : cases) {
    state_.dirty = 0;
    EXPECT_EQ(state_.SetValue(c.index, 7), c.answer) << c.index;
    EXPECT_EQ(state_.dirty, c.dirty) << c.index;
    EXPECT_EQ(state_.values[c.index], 7u) << c.index;
  }
  // Past the table: nothing stored over the fields after it.
  const RenderState before = state_;
  state_.dirty = 0;
  // The answer is still computed, 40 - 12 = 28, but the store is skipped.
  EXPECT_EQ(state_.SetValue(40, 99), 28);
  EXPECT_EQ(state_.dirty, 0u);
  EXPECT_EQ(state_.depthStencilPreset, before.depthStencilPreset);
  EXPECT_EQ(state_.stencilReference, before.stencilReference);
}

TEST_F(RenderStateApply, TheRasterizerAndBlendStatesComeFromTheValueTable) {
  state_.SetValue(kValueCullMode, 1);
  // The table holds raw 32-bit words, so a float goes in as its bit pattern and must come out as
  // 1.5 again, not as a converted integer.
  state_.SetValue(kValueSlopeScaledBias, std::bit_cast<uint32_t>(1.5f));
  state_.SetBlendValue(0, BlendPresetOpaque);
  Apply(4);
  // Returns the last recorded state of a kind, or null if none was made; the loop runs on past
  // earlier matches on purpose.
  const auto made = [&](StateKind kind) {
    const RecordedState* last = nullptr;
    for (const auto& state : Device().states)
      if (state->kind == kind) last = state.get();
    return last;
  };
  ASSERT_NE(made(StateKind::kRasterizer), nullptr);
  EXPECT_EQ(made(StateKind::kRasterizer)->rasterizer.slopeScaledDepthBias, 1.5f);
  EXPECT_EQ(Device().CallCount("OMSetBlendState"), 1u);
  EXPECT_EQ(Device().CallCount("RSSetState"), 1u);
}

}  // namespace
}  // namespace zrn::render_test
