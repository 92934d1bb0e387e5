// The material system drawing through the engine's renderer: shaders come
// from the renderer's cache, one reference per answer and without device
// code on a deviceless renderer; states, samplers, viewports, declarations,
// textures and draws land in the renderer's block and device; the quad
// clear finds the engine-common class's shaders; and a material system
// destroyed before its renderer leaves nothing in the leak report.

#include "materials/renderer_material_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "materials/mat_engine_common.h"
#include "materials/material.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "materials/world/geometry_preparation.h"
#include "materials/world/mat_generic.h"
#include "src/render/pipeline/pipeline_materials.h"
#include "src/render/pipeline/render_view.h"
#include "src/render/zrn_rendconstbuffer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendshaders.h"
#include "src/render/zrn_rendstates.h"
#include "src/render/zrn_rendvcache.h"
#include "src/render/zrn_rendvertexbuffer.h"
#include "src/system/engine_events.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/src/render/render_fixture.h"

namespace zrn {
namespace {

using render_test::RecordedBuffer;
using render_test::RecordingDevice;
using render_test::RenderFixture;

// The cast is unchecked and the pointer is dereferenced, so the shader must hold a non-null render
// object that really is a KeyedShader. The tests use it to reach the reference count behind an
// answer.
const KeyedShader& Keyed(const RendererShader& shader) {
  return static_cast<const KeyedShader&>(*shader.RenderObject());
}

// Leak checks built on this fixture depend on order: drop the system or link first, then let the
// renderer go, and only then read the log. Because the system made here owns its link, resetting
// the system also gives up the link's hold on the renderer.
class RendererLinkTest : public RenderFixture {
 protected:
  // A plain substring search over the captured log lines. An empty log also answers false, so the
  // result means something only after the renderer has been destroyed.
  static bool SaysNotReleased() {
    for (const std::string& text : Texts())
      if (text.find("not released") != std::string::npos) return true;
    return false;
  }
  // A material system that owns its link over the renderer.
  std::unique_ptr<IMaterialSystem> SystemOver(IRenderer& renderer) {
    return std::make_unique<IMaterialSystem>(std::make_unique<RendererMaterialLink>(renderer),
                                             nullptr, false);
  }
};

// Walks the whole life of a deviceless system: register the classes, load the shaders, load them
// again, then tear down and look for leaks.
TEST_F(RendererLinkTest, TheServersClassesGetDevicelessShadersAndLeaveNothingBehind) {
  IRenderer& renderer = WithoutDevice();
  std::unique_ptr<IMaterialSystem> system = SystemOver(renderer);
  RegisterBuiltInMaterialClasses(*system);
  // Counted before any reload event, which shows that registering the classes is enough to create
  // their declarations.
  const size_t declarations = renderer.VertexDeclarations().Count();
  EXPECT_GT(declarations, 0u) << "the classes' declarations are the renderer's";

  system->OnEvent(ReloadShadersEvent());
  // The baseline for the second reload below. If a reload produced new keys instead of finding the
  // old ones, the count would grow past it.
  const size_t shaders = renderer.ShaderCount();
  EXPECT_GT(shaders, 0u);
  auto* const common =
      static_cast<MatEngineCommon*>(system->FindClass(MatEngineCommon::kName.data()));
  ASSERT_NE(common, nullptr);
  // The cast from a plain number relies on the Shader enumerators running from 0 to kShaderCount -
  // 1 without gaps.
  for (uint32_t slot = 0; slot < MatEngineCommon::kShaderCount; ++slot) {
    const RendererShader* const shader =
        common->GetShader(static_cast<MatEngineCommon::Shader>(slot));
    ASSERT_NE(shader, nullptr) << slot;
    ASSERT_NE(shader->RenderObject(), nullptr) << slot;
    EXPECT_EQ(shader->RenderObject()->DeviceObject(), nullptr) << "no device code on the server";
  }
  // Asking the renderer directly gives this test a reference of its own, so it must be released
  // after the comparison or the leak check at the end would report it.
  KeyedShader* const clearVertex = renderer.GetShader("VS_RTCLEAR", 3, nullptr, 0);
  EXPECT_EQ(common->GetShader(MatEngineCommon::kClearVertex)->RenderObject(), clearVertex)
      << "the renderer's one object of the key";
  clearVertex->Release();

  system->OnEvent(ReloadShadersEvent());
  EXPECT_EQ(renderer.ShaderCount(), shaders) << "a reload asks the same keys again";
  // Two reload events have run by now, yet the message is expected once, so it belongs to the
  // renderer's lifetime and not to a reload.
  EXPECT_EQ(Count("Material renderer: no precompile mode, shaders compile on first request"), 1u);
  EXPECT_EQ(renderer.ShaderLoadingDepth(), 0) << "every family's batch closed";
  EXPECT_EQ(renderer.ShaderSourceFolder(), "system/shaders/");

  // The system goes first, because its link and classes still hold references to the renderer's
  // shaders.
  system.reset();
  DestroyRenderer();
  EXPECT_FALSE(SaysNotReleased()) << testing::PrintToString(Texts());
}

// Follows the reference count of one shared shader through two answers: 1 for the renderer plus 2
// answers makes 3, and releasing the first answer leaves 2.
TEST_F(RendererLinkTest, EachAnswerIsOneReferenceOfTheRenderersShader) {
  IRenderer& renderer = WithoutDevice();
  auto owned = std::make_unique<RendererMaterialLink>(renderer);
  RendererMaterialLink& link = *owned;
  // The same two defines in opposite order, one of them without a value. Together with the
  // differing letter case of the names below, both requests must fold to a single key.
  const ShaderDefine ab[] = {{"B", "1"}, {"A", nullptr}};
  const ShaderDefine ba[] = {{"A", nullptr}, {"B", "1"}};
  RendererShader* const first = link.GetShader("world/ps_Test", 4, ab, 2);
  RendererShader* const second = link.GetShader("WORLD/PS_TEST", 4, ba, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->RenderObject(), second->RenderObject()) << "case and define order fold";
  const KeyedShader& shared = Keyed(*first);
  EXPECT_EQ(shared.RefCount(), 3) << "the renderer's own and one per answer";

  // The extra pair counts on the answer itself and does not reach the shared shader. Only the
  // release that ends the answer, the next one, lowers the shared count.
  first->AddRef();
  first->Release();
  EXPECT_EQ(shared.RefCount(), 3) << "the caller's pairs stay with the answer";
  first->Release();
  EXPECT_EQ(shared.RefCount(), 2);

  // Name and defines match the first request and only the stage number differs, 3 instead of 4, so
  // the stage must be part of the key.
  RendererShader* const vertex = link.GetShader("world/ps_Test", 3, ab, 2);
  EXPECT_NE(vertex->RenderObject(), second->RenderObject()) << "another stage, another shader";
  EXPECT_EQ(link.GetShader(nullptr, 4, nullptr, 0), nullptr);
  vertex->Release();
  second->Release();
  owned.reset();
  DestroyRenderer();
  EXPECT_FALSE(SaysNotReleased()) << testing::PrintToString(Texts());
}

// The renderer is created by hand here, not by the fixture, so that its count starts with one
// known holder and the link's own reference shows up as the second.
TEST_F(RendererLinkTest, TheLinkKeepsTheRendererModuleAlive) {
  auto* const renderer = new IRenderer();
  auto link = std::make_unique<RendererMaterialLink>(*renderer);
  EXPECT_EQ(renderer->RefCount(), 2);
  RendererShader* const shader = link->GetShader("vs_rtclear", 3, nullptr, 0);
  shader->Release();
  // Release returns the count that remains, here the link's reference. The renderer pointer stays
  // usable until the link is reset below.
  EXPECT_EQ(renderer->Release(), 1) << "released early by its first holder";
  EXPECT_EQ(link->RenderState(0, kStateCullMode), 0u) << "still answers";
  // This drops the last reference, so the renderer is destroyed here and its leak report is
  // written without a call to DestroyRenderer.
  link.reset();
  EXPECT_FALSE(SaysNotReleased()) << testing::PrintToString(Texts());
}

TEST_F(RendererLinkTest, TheQuadClearFindsTheEngineCommonClassShaders) {
  IRenderer& renderer = WithoutDevice();
  std::unique_ptr<IMaterialSystem> system = SystemOver(renderer);
  auto made = std::make_unique<MatEngineCommon>(*system);
  // Taken before the unique_ptr is moved into the system. Moving the pointer does not move the
  // object, so the reference stays good for as long as the system keeps the class.
  MatEngineCommon& common = *made;
  ASSERT_TRUE(system->RegisterClass(std::move(made)));
  // The lookup installed below goes through IMaterialSystem::Current(), so this system has to be
  // the current one before a clear shader is asked for.
  system->MakeCurrent();
  // What the material system's start-up installs.
  SetMaterialClassLookup(
      [](const char* name) { return IMaterialSystem::Current()->FindClass(name); });
  SetClearShaderLookup(&EngineCommonClearShaders);

  EXPECT_EQ(FindClearShaders().vertex, nullptr) << "no shaders before the first reload";
  system->OnEvent(ReloadShadersEvent());
  const ClearShaders found = FindClearShaders();
  EXPECT_EQ(found.vertex, common.GetShader(MatEngineCommon::kClearVertex)->RenderObject());
  EXPECT_EQ(found.colourPixel, common.GetShader(MatEngineCommon::kClearPixel)->RenderObject());
  EXPECT_NE(found.vertex, found.colourPixel);

  // Shaders of another renderer are none the renderer can bind.
  test::FakeMaterialRenderer fake;
  // A second system over the fake renderer. Its class does create shaders, so the null answer
  // below comes from their kind of render object and not from missing shaders.
  IMaterialSystem fakeSystem(&fake, nullptr, false);
  MatEngineCommon fakeCommon(fakeSystem);
  fakeCommon.CreateShaders();
  EXPECT_EQ(EngineCommonClearShaders(fakeCommon).vertex, nullptr);

  // The lookups are installed through free functions and outlive the system, so they are removed
  // before it is destroyed. Otherwise a later test could search a system that is gone.
  SetClearShaderLookup(nullptr);
  SetMaterialClassLookup(nullptr);
  system.reset();
}

// Compares the shaders found for a resolve with variants whose index is worked out independently
// from the family's strides.
TEST_F(RendererLinkTest, AShadowResolveFindsTheCombineVariantOfItsSamplesAndCount) {
  IRenderer& renderer = WithoutDevice();
  std::unique_ptr<IMaterialSystem> system = SystemOver(renderer);
  auto made = std::make_unique<MatEngineCommon>(*system);
  MatEngineCommon& common = *made;
  ASSERT_TRUE(system->RegisterClass(std::move(made)));
  system->MakeCurrent();
  SetMaterialClassLookup(
      [](const char* name) { return IMaterialSystem::Current()->FindClass(name); });
  SetResolveShaderLookup(&EngineCommonResolveShaders);
  system->OnEvent(ReloadShadersEvent());

  // Computes a variant index the way the family lays out its switches. The count starts at 1, so
  // it is lowered by one: level 2 with count 3 and third 0 gives 2 * Stride(0) + 2 * Stride(1).
  const auto variant = [&](MatEngineCommon::Family family, uint32_t level, uint32_t count,
                           uint32_t third) {
    const ISuperShader& shaders = *common.GetFamily(family);
    const RendererShader* const shader = shaders.GetVariant(
        level * shaders.Stride(0) + (count - 1) * shaders.Stride(1) + third * shaders.Stride(2));
    return shader != nullptr ? shader->RenderObject() : nullptr;
  };
  const ResolveShaders sun = FindResolveShaders(ShadowResolve::kSun, 2, 3);
  ASSERT_NE(sun.pixel, nullptr);
  EXPECT_EQ(sun.pixel, variant(MatEngineCommon::kShadowCombinePixel, 2, 3, 0));
  EXPECT_EQ(sun.vertex, common.GetShader(MatEngineCommon::kShadowCombineVertex)->RenderObject());
  EXPECT_EQ(sun.declaration,
            static_cast<int32_t>(common.GetDeclaration(MatEngineCommon::kShadowCombine)));
  // Spot and point lights share one pixel family and are told apart by its third switch, 0 for
  // spots and 1 for points.
  const ResolveShaders spots = FindResolveShaders(ShadowResolve::kSpotLights, 0, 2);
  const ResolveShaders points = FindResolveShaders(ShadowResolve::kPointLights, 0, 2);
  EXPECT_EQ(spots.pixel, variant(MatEngineCommon::kLightShadowCombinePixel, 0, 2, 0));
  EXPECT_EQ(points.pixel, variant(MatEngineCommon::kLightShadowCombinePixel, 0, 2, 1));
  EXPECT_NE(spots.pixel, points.pixel) << "point lights read cube maps";
  // Past the families' switches: nothing, never another variant.
  EXPECT_EQ(FindResolveShaders(ShadowResolve::kSun, 0, 5).pixel, nullptr);
  EXPECT_EQ(FindResolveShaders(ShadowResolve::kSun, 5, 1).pixel, nullptr);
  // A count of 0 has no variant, since the index uses the count minus one and would wrap around in
  // unsigned arithmetic.
  EXPECT_EQ(FindResolveShaders(ShadowResolve::kSun, 0, 0).pixel, nullptr);

  SetResolveShaderLookup(nullptr);
  SetMaterialClassLookup(nullptr);
  // These arguments are within the ranges, so the null answer here is due to the removed lookup
  // alone.
  EXPECT_EQ(FindResolveShaders(ShadowResolve::kSun, 0, 1).pixel, nullptr);
  system.reset();
}

// Gives the tests a link and the renderer's live state block side by side, so a call on the link
// can be checked in the block before a draw carries it to the device. Members are initialised in
// declaration order, so renderer_ must stay ahead of link_, which is built from it.
class RendererLinkOnDevice : public RendererLinkTest {
 protected:
  RendererLinkOnDevice() : renderer_(WithDevice()), link_(renderer_) {}
  RenderState& State() { return renderer_.State(); }
  IRenderer& renderer_;
  RendererMaterialLink link_;
};

TEST_F(RendererLinkOnDevice, RenderStatesAndDepthWriteTheBlockOnlyWhenAsked) {
  // Cleared first, so the rasterizer bit tested below can come only from the cull mode call.
  State().dirty = 0;
  link_.SetRenderState(0, kStateCullMode, 2);
  EXPECT_EQ(State().values[kValueCullMode], 2u);
  EXPECT_EQ(link_.RenderState(0, kStateCullMode), 2u);
  EXPECT_NE(State().dirty & kStateDirtyRasterizer, 0u);
  EXPECT_EQ(link_.RenderState(0, 99), 0u) << "an index past the table reads none";

  // One call sets both the depth-stencil preset and the stencil reference, here 4. Each is read
  // back separately.
  link_.SetRasterValues(0, link_.DepthTestState(), 4);
  EXPECT_EQ(State().depthStencilPreset, DepthPresetTest);
  EXPECT_EQ(link_.DepthState(0), static_cast<uint32_t>(DepthPresetTest));
  EXPECT_EQ(link_.StencilReference(0), 4u);

  // Only the corner is clamped: left goes from -4 to 0 while the width stays 100 and is not
  // shortened by the 4 cut off.
  link_.SetViewport(0, -4, 2, 100, 50, 0.25f, 1.0f);
  EXPECT_EQ(State().viewport.left, 0u) << "a negative corner is clamped";
  EXPECT_EQ(State().viewport.top, 2u);
  EXPECT_EQ(State().viewport.width, 100u);
  EXPECT_EQ(State().viewport.minDepth, 0.25f);

  // The draw is what carries the block to the device, so the device state is compared only after
  // it.
  renderer_.Draw(0, 4, 0, 1);
  EXPECT_EQ(Device().depthStencilState, renderer_.StateCaches().DepthStencilState(DepthPresetTest));
  EXPECT_EQ(Device().stencilReference, 4u);
}

// A class's own depth-stencil state: registered once per description, and
// the device state the draw binds is the one described.
TEST_F(RendererLinkOnDevice, DescribedDepthStencilStatesAreRegisteredOnceAndReachTheDevice) {
  // Only the stencil pass operation and comparison are set. The remaining values checked on the
  // device below, such as the depth comparison 4 and the masks of 255, come from the defaults.
  DepthStencilDescription notEqual;
  notEqual.stencilPass = 1;
  notEqual.stencilCompare = 6;
  const int32_t handle = link_.AddDepthStencilState(notEqual);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(link_.AddDepthStencilState(notEqual), handle) << "an equal description is one state";
  DepthStencilDescription replace;
  EXPECT_NE(link_.AddDepthStencilState(replace), handle);

  // The handle goes where a preset number would go: registered states and built-in presets share
  // one index space in the state cache.
  link_.SetRasterValues(0, static_cast<uint32_t>(handle), 1);
  renderer_.Draw(0, 4, 0, 1);
  ASSERT_EQ(Device().depthStencilState, renderer_.StateCaches().DepthStencilState(handle));
  const auto* bound = static_cast<const render_test::RecordedState*>(Device().depthStencilState);
  ASSERT_NE(bound, nullptr);
  const GpuDepthStencilDesc& desc = bound->depthStencil;
  EXPECT_TRUE(desc.depthEnable);
  EXPECT_FALSE(desc.depthWrite);
  EXPECT_EQ(desc.depthComparison, 4);
  EXPECT_TRUE(desc.stencilEnable);
  EXPECT_EQ(desc.front.comparison, 6);
  EXPECT_EQ(desc.front.pass, 1);
  EXPECT_EQ(desc.front.fail, 1);
  EXPECT_EQ(desc.readMask, 255);
  EXPECT_EQ(desc.writeMask, 255);
  EXPECT_EQ(Device().stencilReference, 1u);
}

TEST_F(RendererLinkOnDevice, SamplersAreMarkedOncePerChangeAndBoundAtTheDraw) {
  const struct {
    AddressMode mode;
    int32_t preset;
  } modes[] = {{AddressMode::kWrap, AddressWrap},
               {AddressMode::kClampU, AddressClampUWrapV},
               {AddressMode::kClampV, AddressWrapUClampV},
               {AddressMode::kClamp, AddressClamp},
               {AddressMode::kWrap3D, AddressWrap3D},
               {AddressMode::kWrapWrapClamp, AddressWrapClampW},
               {AddressMode::kClampMirrorClamp, AddressClampMirrorV},
               {AddressMode::kBorderWhite, AddressBorderWhite}};
  for (const auto& c : modes)
    EXPECT_EQ(link_.AddressState(c.mode), static_cast<uint32_t>(c.preset))
        << static_cast<int>(c.mode);
  EXPECT_EQ(link_.KindTenAddressState(), static_cast<uint32_t>(AddressWrap3D));

  // This first draw flushes what is pending, so the dirty bits and the sampler count examined
  // afterwards belong to the calls below.
  renderer_.Draw(0, 4, 0, 1);
  StageTextures& pixel = State().textures[RenderState::kPixelStage];
  link_.SetSamplerAddress(0, 3, link_.AddressState(AddressMode::kClamp));
  link_.SetSamplerFilter(0, 3, static_cast<uint32_t>(FilterTrilinear));
  // Address and filter of slot 3 mark the same bit, 1 << 3 = 8, which is why the next draw makes
  // one new sampler state for two changes.
  EXPECT_EQ(pixel.samplerDirty, 1u << 3);
  EXPECT_EQ(link_.SamplerFilter(0, 3), static_cast<uint32_t>(FilterTrilinear));
  EXPECT_EQ(link_.SamplerAddress(0, 3), static_cast<uint32_t>(AddressClamp));
  link_.SetSamplerFilter(0, 16, 1);
  EXPECT_EQ(link_.SamplerFilter(0, 16), 0u) << "no slot 16";

  const uint32_t made = renderer_.StateCaches().SamplerStatesMade();
  renderer_.Draw(0, 4, 0, 1);
  EXPECT_EQ(pixel.samplerDirty, 0u);
  EXPECT_EQ(renderer_.StateCaches().SamplerStatesMade(), made + 1);
  State().dirty = 0;
  link_.SetSamplerFilter(0, 3, static_cast<uint32_t>(FilterTrilinear));
  EXPECT_EQ(State().dirty & kStateDirtySamplers, 0u) << "the same filter again changes nothing";
}

TEST_F(RendererLinkOnDevice, DrawsTakeTheGeometryAndTheInstanceCount) {
  std::unique_ptr<IMaterialSystem> system = SystemOver(renderer_);
  // Element counts are primitives, not vertices. A strip of 2 needs 2 + 2 = 4 vertices, while the
  // list below needs 2 * 3 = 6 indices.
  MaterialGeometry strip;
  strip.primitiveType = 5;
  strip.elementCount = 2;
  strip.firstVertex = 3;
  system->Draw(0, strip, false);
  EXPECT_EQ(Device().CallCount("Draw"), 1u);
  EXPECT_EQ(Device().drawCount, 4u) << "two strip primitives";
  EXPECT_EQ(Device().drawStart, 3u);

  MaterialGeometry list;
  list.elementCount = 2;
  list.firstIndex = 6;
  system->DrawIndexedInstanced(0, list, 5, false);
  EXPECT_EQ(Device().CallCount("DrawIndexedInstanced"), 1u);
  EXPECT_EQ(Device().drawCount, 6u);
  EXPECT_EQ(Device().drawInstances, 5u);
}

WorldDrawKind DrawItemsIndexed(MaterialClass&, int32_t, int32_t, const MaterialGeometry&,
                               const MaterialDrawObject*, int32_t, const Material*) {
  return WorldDrawKind::kIndexed;
}

// Counts exact matches of the whole recorded text, in which the stage is followed by the first
// slot and the number of buffers.
size_t BindingCount(const RecordingDevice& device, const std::string& binding) {
  return static_cast<size_t>(std::count(device.bindings.begin(), device.bindings.end(), binding));
}

// Takes one generic material through reset, pass, item and instanced draw in that order, then
// checks what reached the state block and the device.
TEST_F(RendererLinkOnDevice, AGenericDrawBindsConstantsBlendTexturesAndInstancesOnTheDevice) {
  std::unique_ptr<IMaterialSystem> system = SystemOver(renderer_);
  RegisterBuiltInMaterialClasses(*system);
  auto& basic = static_cast<MatGeneric&>(*system->FindClass("MatBasic"));
  Material* const material = system->GetOrCreateMaterial(ResourceName::FromName("m/bound.emat"));
  material->SetClass(&basic);
  material->SetParamInt(MatGeneric::GenericRows().blendMode, kBlendPremultiplied);
  material->Prepare();
  material->SetFlags(material->GetFlags() | kGenericShadowFlag);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  RenderView view;
  view.shadowTexture = system->GetColorTexture(grey, 0);
  view.width = 640;
  view.height = 480;
  VertexBuffer* const instanceStream = renderer_.CreateVertexBuffer(1, 4, 4);
  ASSERT_NE(instanceStream, nullptr);
  // Something is put on stream 1 beforehand, so that the null found there after preparing the item
  // proves it was cleared.
  renderer_.SetVertexStream(0, 1, instanceStream, 0, 4);
  // Each of the 300 instances has 16 floats, filled with 0, 1, 2 and so on, so instance n starts
  // with the value n * 16. That makes it possible to tell from the bytes which instance a batch
  // begins with.
  std::vector<float> transforms(300 * 16);
  std::iota(transforms.begin(), transforms.end(), 0.0f);
  MaterialGeometry list;
  list.elementCount = 2;

  // The hook is installed globally, not on the system, so it is taken out again right after the
  // draw.
  InstallGeometryPreparation(&DrawItemsIndexed);
  basic.ResetRenderState(0);
  basic.BeginPass(0, &view, 4);
  basic.PrepareMaterialItem(0, 4, nullptr, *material, list);
  EXPECT_EQ(State().streams[1].buffer, nullptr) << "the instance stream is cleared";
  // Forgets the bindings recorded so far, so the counts below cover the instanced draw alone.
  Device().bindings.clear();
  basic.DrawInstances(0, list, transforms.data(), 300);
  InstallGeometryPreparation(nullptr);

  EXPECT_EQ(Device().CallCount("DrawIndexedInstanced"), 2u) << "256 and 44";
  EXPECT_EQ(Device().drawInstances, 44u);
  EXPECT_EQ(Device().drawCount, 6u);
  EXPECT_EQ(BindingCount(Device(), "SetConstantBuffers vertex 0 2"), 1u) << "view and fog";
  EXPECT_EQ(BindingCount(Device(), "SetConstantBuffers pixel 3 1"), 1u) << "the pass";
  EXPECT_EQ(BindingCount(Device(), "SetConstantBuffers vertex 4 1"), 2u)
      << "one transform buffer per batch: " << testing::PrintToString(Device().bindings);
  // Vertex slot 4 still holds the buffer of the last batch: 44 transforms of 16 floats, 64 bytes
  // each, 2816 bytes in all. Its first value must be 256 * 16 = 4096.
  const ConstantBuffer* const objects = renderer_.ConstantBuffers().Current(1, 4);
  ASSERT_NE(objects, nullptr);
  const auto& bytes = static_cast<const RecordedBuffer&>(*objects->DeviceBuffer()).bytes;
  ASSERT_EQ(bytes.size(), 44u * 64);
  float first = 0;
  std::memcpy(&first, bytes.data(), sizeof first);
  EXPECT_EQ(first, 256.0f * 16) << "the second batch starts at instance 256";
  EXPECT_EQ(State().constants[RenderState::kVertexStage].buffers[4], objects->DeviceBuffer());

  EXPECT_EQ(State().blendPresets[0], BlendPresetPremultiplied);
  EXPECT_EQ(State().depthStencilPreset, DepthPresetTestWrite);
  EXPECT_EQ(State().textures[RenderState::kPixelStage].objects[15],
            static_cast<const DeviceResource*>(view.shadowTexture));
  EXPECT_NE(Device().pixelViews[15], nullptr);
  const StageTextures& vertex = State().textures[RenderState::kVertexStage];
  EXPECT_EQ(vertex.objects[3],
            static_cast<const DeviceResource*>(system->VariableTexture(kMvTerrainShadowMap)));
  EXPECT_EQ(vertex.filterKeys[3], FilterBilinear);
  EXPECT_EQ(vertex.addressPresets[3], AddressBorderBlack);

  // Flushes the block once more, so that any dirty bit seen after the next two calls is theirs.
  renderer_.Draw(0, 4, 0, 1);
  State().dirty = 0;
  link_.SetBlendState(0, static_cast<uint32_t>(BlendPresetPremultiplied));
  link_.SetConstants(0, 1, 9, transforms.data(), 4);
  EXPECT_EQ(State().dirty, 0u) << "the same blend again, and no slot 9, change nothing";
  instanceStream->Release();
  material->Release();
  system.reset();
}

TEST_F(RendererLinkOnDevice, DeclarationsRegisterOnceWithTheRenderer) {
  // Elements give no offsets, so the link lays them out in order. Each of these takes 8 bytes,
  // which puts TEXCOORD at offset 8 and makes the stride 16.
  const MaterialVertexElement screen[] = {{"POSITION", 0, 16}, {"TEXCOORD", 0, 16}};
  const uint32_t id = link_.CreateVertexDeclaration(screen, 2);
  ASSERT_GT(id, 0u);
  EXPECT_EQ(link_.CreateVertexDeclaration(screen, 2), id) << "an equal one is the same";
  const VertexDeclaration* const made =
      renderer_.VertexDeclarations().Find(static_cast<int32_t>(id));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ElementCount(), 2u);
  EXPECT_EQ(made->Elements()[1].usage, 5u) << "TEXCOORD";
  EXPECT_EQ(made->Elements()[1].offset, 8u);
  EXPECT_EQ(made->Stride(0), 16u);

  const MaterialVertexElement second[] = {{"POSITION", 0, 16}, {"TEXCOORD", 1, 16}};
  EXPECT_NE(link_.CreateVertexDeclaration(second, 2), id) << "another usage index";
  // An unknown usage name makes the whole declaration fail. Failure is reported as id 0, which is
  // why valid ids are expected to be above 0.
  const MaterialVertexElement unknown[] = {{"WEIGHTS", 0, 6}};
  EXPECT_EQ(link_.CreateVertexDeclaration(unknown, 1), 0u);
  MaterialVertexElement tooMany[17];
  for (MaterialVertexElement& element : tooMany) element = {"TEXCOORD", 0, 41};
  EXPECT_EQ(link_.CreateVertexDeclaration(tooMany, 17), 0u) << "a declaration holds 15";
}

TEST_F(RendererLinkTest, TexturesAreTheRenderersAndGoBeforeIt) {
  std::unique_ptr<IMaterialSystem> system = SystemOver(WithDevice());
  // Borrowed from the system and gone with it, so nothing may be asked of it after the reset
  // below.
  MaterialRenderer& link = *system->Renderer();
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  Texture* const colour = system->GetColorTexture(grey, 0);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->Width(), 1u);
  EXPECT_EQ(colour->Format(), 87u);
  EXPECT_NE(colour->GetDeviceTexture(), nullptr);
  EXPECT_FALSE(colour->IsKindOf(&RenderTarget::kTypeInfo));

  // These creation flags yield a render target, unlike the plain colour texture above. The
  // reference must be dropped before the renderer goes, or the target would count as a leak.
  TextureRef target = link.CreateTexture("", 32, 16, 87, 0x2080, 16);
  ASSERT_TRUE(target);
  EXPECT_TRUE(target->IsKindOf(&RenderTarget::kTypeInfo));
  EXPECT_FALSE(link.CreateTexture("", 0, 16, 87, 0x2080, 16)) << "no texture of no size";
  target.Reset();

  EXPECT_EQ(link.OutputWidth(), 0u) << "no swap chain";
  EXPECT_EQ(system->GetFrameCopy(), nullptr);
  system.reset();
  DestroyRenderer();
  EXPECT_FALSE(SaysNotReleased()) << testing::PrintToString(Texts());
}

TEST_F(RendererLinkOnDevice, ScreenPassesKeepTheirVerticesAndDrawIntoTheirTargets) {
  // Six vertices written once into the vertex cache; while they stay
  // there a second bind writes nothing.
  const float vertices[6 * 4] = {1, 2, 3, 4};
  CachedVertices cached;
  ASSERT_TRUE(link_.BindCachedVertices(0, cached, vertices, 6, 16, 0));
  EXPECT_GE(cached.stamp, 0);
  // Writing vertices maps a buffer, so an unchanged number of maps shows that the cached copy was
  // reused, and a larger one that it was written again.
  const size_t maps = Device().maps.size();
  const CachedVertices first = cached;
  ASSERT_TRUE(link_.BindCachedVertices(0, cached, vertices, 6, 16, 0));
  EXPECT_EQ(Device().maps.size(), maps) << "still in the cache";
  EXPECT_EQ(cached.byteOffset, first.byteOffset);
  EXPECT_EQ(State().streams[0].buffer,
            renderer_.UserVertexCache()->CurrentVertexBuffer()->DeviceBuffer());
  EXPECT_EQ(State().streams[0].stride, 16u);
  // Same offset, but the stamp is moved on by 2 to the power of 32, so its low half still matches.
  // The bind must compare the whole stamp to notice that the entry is stale.
  CachedVertices stale{first.byteOffset, first.stamp + (int64_t{1} << 32)};
  ASSERT_TRUE(link_.BindCachedVertices(0, stale, vertices, 6, 16, 0));
  EXPECT_GT(Device().maps.size(), maps) << "another frame's entry is written again";

  // A pushed target is target 0 until popped; the pass blend round-trips.
  RenderTarget* const target = renderer_.CreateRenderTarget(16, 16, 87, 0, 0, 0, 0, "Pass");
  ASSERT_NE(target, nullptr);
  link_.PushTarget(0, target);
  EXPECT_EQ(renderer_.GetRenderTarget(0), target);
  link_.PopTarget(0);
  EXPECT_NE(renderer_.GetRenderTarget(0), target);
  // Popping ends the binding but not the reference from CreateRenderTarget, which the test gives
  // back itself.
  target->Release();
  link_.SetBlend(0, PassBlend::kAlpha);
  EXPECT_EQ(link_.Blend(0), PassBlend::kAlpha);
  link_.SetBlend(0, PassBlend::kOff);
  EXPECT_EQ(link_.Blend(0), PassBlend::kOff);
  EXPECT_EQ(link_.ProceduralTextureDevice(), &renderer_);

  // Written straight into the block without a draw, so the link must read the viewport from there
  // and not from the device.
  State().viewport = {2, 3, 40, 30, 0, 1};
  const PassViewport viewport = link_.CurrentViewport(0);
  EXPECT_EQ(viewport.x, 2);
  EXPECT_EQ(viewport.width, 40);
  EXPECT_EQ(viewport.height, 30);
}

TEST_F(RendererLinkTest, WithoutADeviceScreenPassesBindAndMakeNothing) {
  IRenderer& renderer = WithoutDevice();
  RendererMaterialLink link(renderer);
  const float vertices[6 * 4] = {};
  CachedVertices cached;
  EXPECT_FALSE(link.BindCachedVertices(0, cached, vertices, 6, 16, 0));
  // A failed bind leaves the entry at its initial stamp of -1, so it cannot be mistaken for cached
  // vertices, whose stamps are 0 or more.
  EXPECT_EQ(cached.stamp, -1);
  EXPECT_EQ(link.ProceduralTextureDevice(), nullptr);
}

}  // namespace
}  // namespace zrn
