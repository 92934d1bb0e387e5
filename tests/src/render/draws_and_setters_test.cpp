// Setters record only what changed; draws apply the pending state and draw
// the element count of their primitive type; whole-target clears go to the
// device with an sRGB target's colour made linear.

#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendshaders.h"
#include "src/render/zrn_rendvertexbuffer.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

class DrawsAndSetters : public RenderFixture {
 protected:
  DrawsAndSetters() : renderer_(WithDevice()) {}
  RenderTarget* Target(uint32_t format) {
    RenderTarget* const target = renderer_.CreateRenderTarget(16, 16, format, 20, 0, 0, 0, "T");
    targets_.emplace_back(target);
    return target;
  }
  RenderState& State() { return renderer_.State(); }

  struct Released {
    void operator()(RenderTarget* target) const { target->Release(); }
  };
  IRenderer& renderer_;
  std::vector<std::unique_ptr<RenderTarget, Released>> targets_;
};

TEST_F(DrawsAndSetters, SettersMarkOnlyWhatChanged) {
  IndexBuffer* const indices = renderer_.CreateIndexBuffer(57, 10, 12);
  State().dirty = 0;
  renderer_.SetIndexBuffer(0, indices);
  EXPECT_EQ(State().dirty, uint32_t{kStateDirtyIndexBuffer});
  State().dirty = 0;
  renderer_.SetIndexBuffer(0, indices);
  EXPECT_EQ(State().dirty, 0u) << "the same buffer again";
  EXPECT_EQ(indices->LastUse(), RenderUseStamp()) << "stamped all the same";

  const RenderShader shader;
  renderer_.SetPixelShader(0, &shader);
  renderer_.SetVertexDeclaration(0, 2);
  EXPECT_EQ(State().declaration, 1);
  EXPECT_EQ(State().dirty, uint32_t{kStateDirtyPixelShader | kStateDirtyDeclaration});
  State().dirty = 0;
  renderer_.SetPixelShader(0, &shader);
  renderer_.SetVertexDeclaration(0, 2);
  renderer_.SetViewport(0, State().viewport);
  EXPECT_EQ(State().dirty, 0u);

  Texture& texture = *Target(87);
  renderer_.SetTexture(0, 3, &texture, 0);
  EXPECT_EQ(State().textures[RenderState::kPixelStage].textureDirty, 1u << 3);
  State().textures[RenderState::kPixelStage].textureDirty = 0;
  State().dirty = 0;
  renderer_.SetTexture(0, 3, &texture, 0);
  EXPECT_EQ(State().dirty, 0u);
  renderer_.SetTexture(0, 3, &texture, 1);
  EXPECT_EQ(State().dirty, uint32_t{kStateDirtyTextures}) << "the view choice changed";
  State().dirty = 0;
  renderer_.SetAuxTexture(0, 2, &texture);
  EXPECT_EQ(State().dirty, 0u) << "the auxiliary table is never bound";
  EXPECT_EQ(State().auxTextures.textureDirty, 1u << 2);
  indices->Release();
}

TEST_F(DrawsAndSetters, DrawsTakeTheElementCountOfTheirType) {
  const struct {
    uint32_t type;
    uint32_t primitives;
    uint32_t count;
  } cases[] = {{1, 7, 7}, {2, 2, 4}, {3, 2, 3}, {4, 2, 6}, {5, 2, 4}};
  for (const auto& c : cases) {
    renderer_.Draw(0, c.type, 0, c.primitives);
    EXPECT_EQ(Device().drawCount, c.count) << c.type;
  }
  const size_t draws = Device().CallCount("Draw");
  renderer_.Draw(0, 9, 0, 2);
  EXPECT_EQ(Device().CallCount("Draw"), draws) << "type 9 draws nothing";

  State().streams[0].instances = 3;
  renderer_.DrawIndexed(0, 4, 0, 0, 0, 6, 2);
  EXPECT_EQ(Device().CallCount("DrawIndexedInstanced"), 1u);
  EXPECT_EQ(Device().drawInstances, 3u);
}

TEST_F(DrawsAndSetters, AWholeClearOfAnSrgbTargetClearsWithTheLinearColour) {
  const struct {
    uint32_t format;
    float rgb;
  } cases[] = {{91, 0x38 / 255.0f}, {87, 0x80 / 255.0f}};
  for (const auto& c : cases) {
    renderer_.PushRenderTarget(0, Target(c.format), 0, 0, 0);
    renderer_.Clear(0, kClearColour, nullptr, 0x80808080, 1, 0);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Device().clearColour[i], c.rgb) << c.format;
    EXPECT_FLOAT_EQ(Device().clearColour[3], 0x80 / 255.0f) << "alpha unchanged";
    EXPECT_EQ(State().blendPresets[0], -1) << "the block keeps its blend value";
    renderer_.PopRenderTarget(0);
  }
}

TEST_F(DrawsAndSetters, APartialClearLeavesTheBlockAsItWas) {
  renderer_.PushRenderTarget(0, Target(87), 0, 0, 0);
  renderer_.Draw(0, 4, 0, 1);
  const RenderState before = State();
  const size_t clears = Device().CallCount("ClearRenderTargetView");
  const GpuRect rect{2, 2, 8, 8};
  renderer_.Clear(0, kClearColour, &rect, 0xFF00FF00, 1, 0);
  renderer_.Clear(0, kClearColour, &rect, 0xFF00FF00, 1, 0);
  EXPECT_EQ(Device().CallCount("ClearRenderTargetView"), clears);
  EXPECT_EQ(State().dirty, before.dirty);
  EXPECT_EQ(State().targetViews, before.targetViews);
  EXPECT_EQ(Count("Clear: no engine clear shaders, a partial clear clears nothing"), 1u);
  renderer_.PopRenderTarget(0);
}

TEST_F(DrawsAndSetters, WithoutDeviceSettersRecordAndDrawsDoNothing) {
  IRenderer& server = WithoutDevice();
  const RenderShader shader;
  server.SetVertexShader(0, &shader);
  EXPECT_EQ(server.State().vertexShader, &shader);
  server.Draw(0, 4, 0, 2);
  server.Clear(0, kClearColour, nullptr, 0, 1, 0);
  EXPECT_NE(server.State().dirty & kStateDirtyVertexShader, 0u) << "nothing applied";
}

}  // namespace
}  // namespace zrn::render_test
