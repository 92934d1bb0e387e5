// Setters record only what changed; draws apply the pending state and draw
// the element count of their primitive type; whole-target clears go to the
// device with an sRGB target's colour made linear.

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/render/pipeline/pipeline_materials.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendshaders.h"
#include "src/render/zrn_rendstates.h"
#include "src/render/zrn_rendvertexbuffer.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

// Runs each test against a renderer on the recording device, which notes calls and bound objects
// so that tests can compare them with the state block.
class DrawsAndSetters : public RenderFixture {
 protected:
  DrawsAndSetters() : renderer_(WithDevice()) {}
  // The fixture keeps the only reference it received and the returned pointer is borrowed. The
  // targets are released before the base fixture is torn down. All are 16 x 16, which the quad
  // positions below rely on.
  RenderTarget* Target(uint32_t format) {
    RenderTarget* const target = renderer_.CreateRenderTarget(16, 16, format, 20, 0, 0, 0, "T");
    targets_.emplace_back(target);
    return target;
  }
  RenderState& State() { return renderer_.State(); }

  // Targets are reference counted, so the owning pointer must release them and not delete them.
  struct Released {
    void operator()(RenderTarget* target) const { target->Release(); }
  };
  IRenderer& renderer_;
  std::vector<std::unique_ptr<RenderTarget, Released>> targets_;
};

TEST_F(DrawsAndSetters, SettersMarkOnlyWhatChanged) {
  IndexBuffer* const indices = renderer_.CreateIndexBuffer(57, 10, 12);
  // Cleared by hand before each step, so the bits found afterwards come from that one setter.
  State().dirty = 0;
  renderer_.SetIndexBuffer(0, indices);
  EXPECT_EQ(State().dirty, uint32_t{kStateDirtyIndexBuffer});
  State().dirty = 0;
  renderer_.SetIndexBuffer(0, indices);
  EXPECT_EQ(State().dirty, 0u) << "the same buffer again";
  // The use stamp must be renewed even when nothing is marked, or a buffer bound once and used for
  // long would look idle.
  EXPECT_EQ(indices->LastUse(), RenderUseStamp()) << "stamped all the same";

  const RenderShader shader;
  renderer_.SetPixelShader(0, &shader);
  renderer_.SetVertexDeclaration(0, 2);
  // The number passed is stored less one, so 2 becomes 1.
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
  // A texture change is noted twice, in the stage's mask with one bit per slot and in the block's
  // own mask, so both are cleared before the repeat.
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

// For n primitives, type 1 takes n vertices, type 2 takes 2n, type 3 n + 1, type 4 3n and type 5 n
// + 2. Two primitives thus give 4, 3, 6 and 4 for types 2 to 5.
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

  // The instance count comes from stream 0 and not from an argument. A count of 3 there turns the
  // indexed draw into an instanced one.
  State().streams[0].instances = 3;
  renderer_.DrawIndexed(0, 4, 0, 0, 0, 6, 2);
  EXPECT_EQ(Device().CallCount("DrawIndexedInstanced"), 1u);
  EXPECT_EQ(Device().drawInstances, 3u);
}

// Format 91 turns each colour byte 0x80 into 0x38 before the device call, while format 87 passes
// it through. Alpha is left alone in both.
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

// The engine-common class as the material system answers it: two clear
// shaders with device objects of their own.
struct EngineClearShaders {
  // Each shader gets a device object of its own, so a test can tell from the bound pointer which
  // one was used. The current pointer is set before the lookups are installed, because they read
  // it.
  EngineClearShaders()
      : vertex({}, std::make_shared<RecordedState>()),
        pixel({}, std::make_shared<RecordedState>()) {
    Current() = this;
    SetMaterialClassLookup(&Class);
    SetClearShaderLookup(&Shaders);
  }
  // Removes the lookups before clearing the pointer they read, in the reverse of the constructor's
  // order.
  ~EngineClearShaders() {
    SetClearShaderLookup(nullptr);
    SetMaterialClassLookup(nullptr);
    Current() = nullptr;
  }
  // The lookups are plain functions, so they find the live object through this static pointer.
  // Only one such object may exist at a time.
  static EngineClearShaders*& Current() {
    static EngineClearShaders* current = nullptr;
    return current;
  }
  // The cast pointer is a mere non-null token. It is handed back to the shader lookup, which
  // ignores it; using it as a real material class would be invalid.
  static MaterialClass* Class(const char* name) {
    return std::string(name) == kEngineCommonClass ? reinterpret_cast<MaterialClass*>(Current())
                                                   : nullptr;
  }
  static ClearShaders Shaders(MaterialClass&) { return {&Current()->vertex, &Current()->pixel}; }
  RenderShader vertex;
  RenderShader pixel;
};

// Copies the bytes out instead of casting the pointer, which avoids alignment and aliasing
// trouble. The buffer must be one made by the recording device and must not be null.
std::vector<float> Floats(const GpuBuffer* buffer) {
  const auto& bytes = static_cast<const RecordedBuffer*>(buffer)->bytes;
  std::vector<float> values(bytes.size() / sizeof(float));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

// Binds something recognisable in each part of the block, clears a rectangle, and then checks
// three things in turn: what the quad used on the device, what the block holds afterwards, and
// what the next draw binds again.
TEST_F(DrawsAndSetters, APartialClearDrawsAQuadWithTheClearShadersAndLeavesTheBlockAsItWas) {
  const EngineClearShaders engine;
  renderer_.PushRenderTarget(0, Target(91), 0, 0, 0);
  IndexBuffer* const indices = renderer_.CreateIndexBuffer(57, 10, 12);
  VertexBuffer* const vertices = renderer_.CreateVertexBuffer(0, 8, 12);
  const RenderShader drawn({}, std::make_shared<RecordedState>());
  renderer_.SetIndexBuffer(0, indices);
  // The nonzero offset makes a lost or reset stream offset visible after the clear.
  renderer_.SetVertexStream(0, 0, vertices, 4, 12);
  renderer_.SetPixelShader(0, &drawn);
  State().SetBlendValue(0, BlendPresetAlpha);
  State().SetValue(kValueCullMode, 2);
  State().SetDepthStencil(DepthPresetTestEqual, 3);
  Texture& texture = *Target(87);
  renderer_.SetTexture(0, 2, &texture, 0);
  // This draw applies everything pending, so the dirty bits seen after the clear were raised by
  // the clear itself.
  renderer_.Draw(0, 4, 0, 1);
  // A full copy of the block, against which the state after the clear is compared.
  const RenderState before = State();

  // Left 4, top 2, right 12 and bottom 10 on a 16 x 16 target become x 0.25, y 0.125, width 0.5
  // and height 0.5, the last four floats checked in the vertex constants. The first four repeat
  // the depth of 0.25.
  const GpuRect rect{4, 2, 12, 10};
  renderer_.Clear(0, kClearColour | kClearDepth | kClearStencil, &rect, 0x80FF4000, 0.25f, 9);
  EXPECT_EQ(Device().drawCount, 4u);
  EXPECT_EQ(Device().topology, 5u) << "a triangle strip";
  EXPECT_EQ(Device().vertexShader, engine.vertex.DeviceObject());
  EXPECT_EQ(Device().pixelShader, engine.pixel.DeviceObject());
  EXPECT_EQ(Device().depthStencilState,
            renderer_.StateCaches().DepthStencilState(DepthPresetAlwaysWriteStencilReplace));
  EXPECT_EQ(Device().stencilReference, 9u);
  EXPECT_EQ(Device().CallCount("ClearRenderTargetView"), 0u) << "the quad clears";
  // The colour 0x80FF4000 has alpha in its top byte, then red, green and blue, and reaches the
  // shader as red, green, blue, alpha. The target has format 91, so a whole clear would have
  // changed the same colour.
  EXPECT_EQ(Floats(renderer_.ConstantBuffers().Current(0, 7)->DeviceBuffer()),
            (std::vector<float>{1.0f, 0x40 / 255.0f, 0.0f, 0x80 / 255.0f}))
      << "the colour as given, not made linear";
  EXPECT_EQ(Floats(renderer_.ConstantBuffers().Current(1, 7)->DeviceBuffer()),
            (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.125f, 0.5f, 0.5f}));

  EXPECT_EQ(State().indexBuffer, before.indexBuffer);
  EXPECT_EQ(State().streams[0].buffer, before.streams[0].buffer);
  EXPECT_EQ(State().streams[0].offset, 4u);
  EXPECT_EQ(State().pixelShader, &drawn);
  EXPECT_EQ(State().vertexShader, before.vertexShader);
  EXPECT_EQ(State().declaration, before.declaration);
  EXPECT_EQ(State().blendPresets, before.blendPresets);
  EXPECT_EQ(State().values, before.values);
  EXPECT_EQ(State().depthStencilPreset, DepthPresetTestEqual);
  EXPECT_EQ(State().stencilReference, 3u);
  EXPECT_EQ(State().targetViews, before.targetViews);
  EXPECT_EQ(State().textures[RenderState::kPixelStage].objects,
            before.textures[RenderState::kPixelStage].objects);
  for (uint32_t stage : {0u, 1u})
    EXPECT_EQ(State().constants[stage].buffers[7], nullptr) << "the clear's constants unbound";

  // The block holds its old values again but the device still has the clear's, so these groups
  // must be marked, or the next draw would run with the clear's shaders and states. Targets and
  // viewport stay unmarked.
  const uint32_t rebound = kStateDirtyStream0 | kStateDirtyIndexBuffer | kStateDirtyDeclaration |
                           kStateDirtyBlend | kStateDirtyDepthStencil | kStateDirtyRasterizer |
                           kStateDirtyPixelShader | kStateDirtyVertexShader;
  EXPECT_EQ(State().dirty & rebound, rebound);
  EXPECT_EQ(State().dirty & (kStateDirtyTargets | kStateDirtyViewport), 0u);
  renderer_.Draw(0, 4, 0, 1);
  EXPECT_EQ(Device().topology, 4u) << "the draw after sets its topology again";
  EXPECT_EQ(Device().pixelShader, drawn.DeviceObject());
  EXPECT_EQ(Device().depthStencilState,
            renderer_.StateCaches().DepthStencilState(DepthPresetTestEqual));
  vertices->Release();
  indices->Release();
  renderer_.PopRenderTarget(0);
}

TEST_F(DrawsAndSetters, APartialClearChoosesItsDepthStateByWhatIsCleared) {
  const EngineClearShaders engine;
  // No named preset in this test covers stencil alone, so the expected one is built from its key:
  // replace for each stencil outcome, always pass, both masks 255, and the depth switches off.
  const auto StencilOnly = [&] {
    return renderer_.AddDepthStencilPreset(
        MakeStencilKey(false, false, kCompareAlways, kStencilReplace, kStencilReplace,
                       kStencilReplace, kCompareAlways, 255, 255));
  };
  renderer_.PushRenderTarget(0, Target(87), 0, 0, 0);
  const struct {
    uint32_t flags;
    int32_t preset;
    // The reference follows the flags: 6 is passed on each call but reaches the device only when
    // stencil is cleared.
    uint32_t reference;
    bool colour;
  } cases[] = {{kClearDepth, DepthPresetAlwaysWrite, 0, false},
               {kClearStencil, StencilOnly(), 6, false},
               {kClearDepth | kClearStencil, DepthPresetAlwaysWriteStencilReplace, 6, false},
               {kClearColour, DepthPresetDisabled, 0, true}};
  // A viewport short of the target without a rectangle: the quad covers it.
  renderer_.SetViewport(0, {2, 2, 8, 8, 0, 1});
  // The 8 x 8 viewport does not cover the 16 x 16 target, so these clears take the quad path even
  // with a null rectangle.
  for (const auto& c : cases) {
    renderer_.Clear(0, c.flags, nullptr, 0xFFFFFFFF, 1, 6);
    EXPECT_EQ(Device().depthStencilState, renderer_.StateCaches().DepthStencilState(c.preset))
        << c.flags;
    EXPECT_EQ(Device().stencilReference, c.reference) << c.flags;
    // Without a colour to write, no pixel shader is bound and the quad changes depth and stencil
    // alone.
    EXPECT_EQ(Device().pixelShader, c.colour ? engine.pixel.DeviceObject() : nullptr) << c.flags;
    const std::vector<float> place =
        Floats(renderer_.ConstantBuffers().Current(1, 7)->DeviceBuffer());
    // The first four floats are the depth. The rest place the quad from 0, 0 with width and height
    // 1, which is the whole target and not the viewport.
    EXPECT_EQ(std::vector<float>(place.begin() + 4, place.end()), (std::vector<float>{0, 0, 1, 1}));
  }
  renderer_.PopRenderTarget(0);
}

// No clear shader lookup is installed here. The clear must give up before it touches the block, so
// the dirty bits have to match the copy taken earlier.
TEST_F(DrawsAndSetters, WithoutTheEngineClassAPartialClearClearsNothingAndSaysSoOnce) {
  renderer_.PushRenderTarget(0, Target(87), 0, 0, 0);
  renderer_.Draw(0, 4, 0, 1);
  const RenderState before = State();
  const size_t draws = Device().CallCount("Draw");
  const GpuRect rect{2, 2, 8, 8};
  renderer_.Clear(0, kClearColour, &rect, 0xFF00FF00, 1, 0);
  // The repeat is there for the message count: two failed clears must log a single line.
  renderer_.Clear(0, kClearColour, &rect, 0xFF00FF00, 1, 0);
  EXPECT_EQ(Device().CallCount("Draw"), draws);
  EXPECT_EQ(Device().CallCount("ClearRenderTargetView"), 0u);
  EXPECT_EQ(State().dirty, before.dirty);
  EXPECT_EQ(Count("Clear: no engine clear shaders, a partial clear clears nothing"), 1u);
  renderer_.PopRenderTarget(0);
}

TEST_F(DrawsAndSetters, AContextResetGivesTheDefaultSizeAndValues) {
  renderer_.SetDefaultTargetSize(640, 480);
  // Fills every value with 7, which none of the expected defaults equals, so a value the reset
  // skipped would show.
  for (uint32_t index = 0; index < kValueCount; ++index) State().SetValue(index, 7);
  // Gives the reset a bound target to remove. Its 16 x 16 size also differs from the 640 x 480
  // expected afterwards.
  renderer_.PushRenderTarget(0, Target(87), 0, 0, 0);
  renderer_.ResetContextState(0);
  EXPECT_EQ(State().targetWidth, 640u);
  EXPECT_EQ(State().targetHeight, 480u);
  EXPECT_EQ(State().targets[0], nullptr) << "nothing bound";
  const struct {
    uint32_t index;
    uint32_t value;
  } cases[] = {
      {kValueAlphaToCoverage, 0}, {kValueIndependentBlend, 0}, {kValueSampleMask, 0xFFFFFFFF},
      {kValueWriteMask0, 15},     {kValueWriteMask0 + 1, 15},  {kValueWriteMask0 + 2, 15},
      {kValueFillMode, 0},        {kValueScissorTest, 0}};
  for (const auto& c : cases) EXPECT_EQ(State().values[c.index], c.value) << c.index;
  EXPECT_EQ(State().dirty & (kStateDirtyBlend | kStateDirtyRasterizer),
            uint32_t{kStateDirtyBlend | kStateDirtyRasterizer})
      << "the next draw binds the blend and raster states of those values";
  EXPECT_EQ(State().depthStencilPreset, DepthPresetTestWrite);
  renderer_.ResetContextState(1);
  EXPECT_EQ(State().targetWidth, 640u) << "only context 0 exists";
}

TEST_F(DrawsAndSetters, WithoutDeviceSettersRecordAndDrawsDoNothing) {
  IRenderer& server = WithoutDevice();
  const RenderShader shader;
  server.SetVertexShader(0, &shader);
  EXPECT_EQ(server.State().vertexShader, &shader);
  // The draw returns before it applies pending state, so the vertex shader's dirty bit set above
  // is still there at the end.
  server.Draw(0, 4, 0, 2);
  server.Clear(0, kClearColour, nullptr, 0, 1, 0);
  EXPECT_NE(server.State().dirty & kStateDirtyVertexShader, 0u) << "nothing applied";
}

TEST_F(DrawsAndSetters, UserPrimitivesStreamThroughTheVertexCacheAndDrawFromStreamZero) {
  IndexBuffer* const indices = renderer_.CreateIndexBuffer(57, 10, 12);
  // Bound on purpose, so that the null index buffer checked later is the work of the user draw.
  renderer_.SetIndexBuffer(0, indices);
  std::array<float, 9> triangle{};
  for (size_t i = 0; i < triangle.size(); ++i) triangle[i] = static_cast<float>(i);
  // One triangle is three vertices of 12 bytes, so 36 bytes go to the start of the shared cache
  // buffer. The returned pointer is that buffer and is not released here.
  VertexBuffer* const used = renderer_.DrawUserPrimitives(0, 4, 1, triangle.data(), 12);
  ASSERT_NE(used, nullptr);
  ASSERT_EQ(used, renderer_.VertexCache()->CurrentVertexBuffer());
  EXPECT_EQ(Device().drawCount, 3u);
  EXPECT_EQ(Device().drawStart, 0u);
  const auto& bytes = static_cast<RecordedBuffer*>(used->DeviceBuffer())->bytes;
  EXPECT_EQ(std::memcmp(bytes.data(), triangle.data(), sizeof triangle), 0);
  EXPECT_EQ(State().indexBuffer, nullptr) << "user primitives draw without indices";
  EXPECT_EQ(State().streams[0].buffer, used->DeviceBuffer());

  // The second draw lands past the first, aligned to its own stride: 36
  // bytes in, the next multiple of 16 is 48, vertex 3.
  const std::array<uint8_t, 64> strip{};
  EXPECT_EQ(renderer_.DrawUserPrimitives(0, 5, 2, strip.data(), 16), used);
  EXPECT_EQ(Device().drawCount, 4u);
  // The position goes into the start vertex, not the stream offset: 3 x 16 reaches byte 48 while
  // the offset stays 0. This only works because the data was aligned to a multiple of the stride.
  EXPECT_EQ(Device().drawStart, 3u);
  EXPECT_EQ(State().streams[0].stride, 16u);
  EXPECT_EQ(State().streams[0].offset, 0u);
  indices->Release();
}

TEST_F(DrawsAndSetters, UserPrimitivesWithoutRoomOrVerticesDrawNothing) {
  // Twelve bytes more than 0x100000, so even the oversized case has real memory behind its
  // pointer: 0x100000 / 12 + 1 is 87382 vertices, or 1048584 bytes, 8 more than 0x100000.
  const std::vector<uint8_t> vertices(0x100000 + 12);
  const struct {
    uint32_t type;
    uint32_t primitives;
    const void* data;
    uint32_t stride;
    const char* why;
  } cases[] = {
      {4, 1, vertices.data(), 0, "stride 0"},
      {9, 2, vertices.data(), 12, "a type without vertices"},
      {4, 1, nullptr, 12, "no vertices"},
      {1, 0x100000 / 12 + 1, vertices.data(), 12, "larger than the cache"},
  };
  // Each row must return null and leave the draw count at 0, so a caller can take null to mean
  // that nothing was drawn.
  for (const auto& c : cases) {
    EXPECT_EQ(renderer_.DrawUserPrimitives(0, c.type, c.primitives, c.data, c.stride), nullptr)
        << c.why;
    EXPECT_EQ(Device().CallCount("Draw"), 0u) << c.why;
  }
  IRenderer& server = WithoutDevice();
  EXPECT_EQ(server.DrawUserPrimitives(0, 4, 1, vertices.data(), 12), nullptr);
  EXPECT_EQ(server.VertexCache(), nullptr);
}

// Fills one slot of each kind, resets, and checks both sides: the block's pointers become null and
// the device receives its own calls to drop the three state objects.
TEST_F(DrawsAndSetters, ResetBindingsLeavesNothingBoundAndTheNextDrawRebindsItsStates) {
  IndexBuffer* const indices = renderer_.CreateIndexBuffer(57, 10, 12);
  VertexBuffer* const vertices = renderer_.CreateVertexBuffer(10, 12, 16);
  const RenderShader shader;
  Texture& texture = *Target(87);
  renderer_.SetIndexBuffer(0, indices);
  renderer_.SetVertexStream(0, 2, vertices, 0, 16);
  renderer_.SetPixelShader(0, &shader);
  renderer_.SetVertexShader(0, &shader);
  renderer_.SetTexture(0, 4, &texture, 0);
  renderer_.SetVertexTexture(0, 1, &texture);
  renderer_.PushRenderTarget(0, Target(87), 0, 0, 0);
  renderer_.Draw(0, 4, 0, 1);
  // Counted after the first draw, so each later difference belongs to the reset or to the draw
  // that follows it.
  const size_t blends = Device().CallCount("OMSetBlendState");
  const size_t rasters = Device().CallCount("RSSetState");
  const size_t depths = Device().CallCount("OMSetDepthStencilState");

  renderer_.ResetBindings(0);
  EXPECT_EQ(State().indexBuffer, nullptr);
  EXPECT_EQ(State().streams[2].buffer, nullptr);
  EXPECT_EQ(State().pixelShader, nullptr);
  EXPECT_EQ(State().vertexShader, nullptr);
  EXPECT_EQ(State().textures[RenderState::kPixelStage].objects[4], nullptr);
  EXPECT_EQ(State().textures[RenderState::kVertexStage].objects[1], nullptr);
  EXPECT_EQ(renderer_.GetRenderTarget(0), nullptr);
  EXPECT_EQ(Device().CallCount("OMSetBlendState"), blends + 1) << "set to none directly";
  EXPECT_EQ(Device().CallCount("RSSetState"), rasters + 1);
  EXPECT_EQ(Device().CallCount("OMSetDepthStencilState"), depths + 1);

  // The device holds no blend state now: a draw with the block's
  // unchanged blend value must bind it again.
  renderer_.Draw(0, 4, 0, 1);
  EXPECT_EQ(Device().CallCount("OMSetBlendState"), blends + 2);
  // The reset emptied the binding but the test still pairs its earlier push with a pop.
  renderer_.PopRenderTarget(0);
  indices->Release();
  vertices->Release();
}

TEST_F(DrawsAndSetters, TheEndOfAFrameUnbindsAndWithoutDeviceNothingIsUnbound) {
  const RenderShader shader;
  renderer_.SetPixelShader(0, &shader);
  // The shader is set before the frame begins and is still unbound at its end, so bindings do not
  // carry over and must be set again for each frame.
  renderer_.BeginFrame();
  renderer_.EndFrame();
  EXPECT_EQ(State().pixelShader, nullptr);

  IRenderer& server = WithoutDevice();
  server.SetPixelShader(0, &shader);
  // Without a device the reset leaves the block alone, so the recorded shader is still there.
  server.ResetBindings(0);
  EXPECT_EQ(server.State().pixelShader, &shader);
}

}  // namespace
}  // namespace zrn::render_test
