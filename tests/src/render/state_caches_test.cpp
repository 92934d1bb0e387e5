// State-object caches and presets: packed keys, the named presets, state
// objects made once per key and remade after a reset.

#include "src/render/zrn_rendstates.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using StateCaches = RenderFixture;

// Builds the preset list for the eight render target slots. Slots 1 to 7 hold -1, which equals
// BlendPresetNone, so Presets(-1) asks for no blend state at all.
std::array<int32_t, 8> Presets(int32_t first) {
  std::array<int32_t, 8> presets{};
  presets.fill(-1);
  presets[0] = first;
  return presets;
}
// 15 sets all four write bits (1 + 2 + 4 + 8). Only slot 0 differs, so two mask lists made here
// differ in at most that slot.
std::array<uint8_t, 8> Masks(uint8_t first) {
  std::array<uint8_t, 8> masks{};
  masks.fill(15);
  masks[0] = first;
  return masks;
}
// The cast is unchecked and the result is dereferenced, so the state must be non-null and come
// from the recording device.
const RecordedState& AsRecorded(GpuState* state) {
  return *static_cast<RecordedState*>(state);
}

TEST_F(StateCaches, PresetsRegisteredTwiceKeepTheirIndices) {
  IRenderer& renderer = WithoutDevice();
  // The handles are copied first because registering again assigns the same variables. Comparing
  // those with themselves would prove nothing.
  const int32_t handles[] = {BlendPresetOpaque,        BlendPresetDualSource, DepthPresetDisabled,
                             DepthPresetTestLessWrite, AddressClamp,          AddressBorderBlack};
  EXPECT_EQ(handles[0], 0);
  EXPECT_EQ(handles[1], 9);
  EXPECT_EQ(handles[2], 0);
  EXPECT_EQ(handles[3], 13);
  EXPECT_EQ(handles[4], 0);
  EXPECT_EQ(handles[5], 9);
  EXPECT_EQ(BlendPresetNone, -1);
  EXPECT_EQ(DepthPresetDefault, -1);
  // Unlike the blend, depth and address handles, a filter handle is the packed key itself, not an
  // index into a list.
  EXPECT_EQ(FilterBilinear, 0x10011);
  renderer.RegisterStatePresets();
  const int32_t again[] = {BlendPresetOpaque,        BlendPresetDualSource, DepthPresetDisabled,
                           DepthPresetTestLessWrite, AddressClamp,          AddressBorderBlack};
  EXPECT_TRUE(std::equal(std::begin(handles), std::end(handles), std::begin(again)));
  // Each size is the last index plus one: 9 gives 10, 13 gives 14 and 9 gives 10. The second
  // registration found equal keys and appended nothing.
  EXPECT_EQ(renderer.PresetLists().blend.size(), 10u);
  EXPECT_EQ(renderer.PresetLists().depthStencil.size(), 14u);
  EXPECT_EQ(renderer.PresetLists().address.size(), 10u);
}

TEST_F(StateCaches, AFullPresetListRefusesWithOneLine) {
  IRenderer& renderer = WithDevice();
  // The list starts with its ten named presets, so key 1 takes index 10 and the loop runs until
  // all 64 places are used.
  for (uint32_t key = 1; renderer.PresetLists().blend.size() < 64; ++key)
    ASSERT_GE(renderer.AddBlendPreset(key), 0);
  EXPECT_EQ(renderer.AddBlendPreset(0x12345), -1);
  EXPECT_EQ(renderer.AddBlendPreset(1), 10);  // an equal key is still found
  // One line in total: neither filling the list nor finding the equal key logs anything.
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].text, "Blend preset list full (64 entries): key 0x12345 refused");
  // The -1 returned for a refused key reads as "no preset" when used in a slot, so it yields null
  // and not some other preset's state.
  EXPECT_EQ(renderer.StateCaches().BlendState(0, false, Presets(-1), Masks(15)), nullptr);
}

TEST_F(StateCaches, BlendStatesByPresetAndMask) {
  IRenderer& renderer = WithDevice();
  StateObjectCaches& caches = renderer.StateCaches();
  EXPECT_EQ(caches.BlendState(0, false, Presets(-1), Masks(15)), nullptr);
  GpuState* const opaque = caches.BlendState(0, false, Presets(BlendPresetOpaque), Masks(15));
  ASSERT_NE(opaque, nullptr);
  EXPECT_FALSE(AsRecorded(opaque).blend.targets[0].enabled);
  // The counter is read after the opaque state exists, so the +1 below belongs to the alpha state
  // alone and shows that its second lookup made nothing.
  const uint32_t made = caches.BlendStatesMade();
  GpuState* const alpha = caches.BlendState(0, false, Presets(BlendPresetAlpha), Masks(7));
  ASSERT_NE(alpha, nullptr);
  const GpuRenderTargetBlend& target = AsRecorded(alpha).blend.targets[0];
  EXPECT_TRUE(target.enabled);
  EXPECT_EQ(target.source, kBlendSourceAlpha);
  EXPECT_EQ(target.destination, kBlendInverseSourceAlpha);
  EXPECT_EQ(target.writeMask, 7);
  EXPECT_EQ(caches.BlendState(0, false, Presets(BlendPresetAlpha), Masks(7)), alpha);
  EXPECT_EQ(caches.BlendStatesMade(), made + 1);
  // The same preset and mask with 1 as the first argument, which turns on alpha to coverage.
  GpuState* const coverage = caches.BlendState(1, false, Presets(BlendPresetAlpha), Masks(7));
  EXPECT_TRUE(AsRecorded(coverage).blend.alphaToCoverage);

  auto presets = Presets(BlendPresetAdd);
  presets[1] = BlendPresetOpaque;
  // With the second argument true each slot follows its own preset: slot 0 blends with the add
  // preset while slot 1 stays opaque.
  GpuState* const independent = caches.BlendState(0, true, presets, Masks(3));
  ASSERT_NE(independent, nullptr);
  EXPECT_TRUE(AsRecorded(independent).blend.independentBlend);
  EXPECT_TRUE(AsRecorded(independent).blend.targets[0].enabled);
  EXPECT_FALSE(AsRecorded(independent).blend.targets[1].enabled);
  EXPECT_EQ(caches.BlendState(0, true, presets, Masks(3)), independent);
  // Just slot 0's mask changes, from 3 to 5, and that is enough for another key and another state.
  EXPECT_NE(caches.BlendState(0, true, presets, Masks(5)), independent);
}

TEST_F(StateCaches, RasterizerStatesFromTheValueTable) {
  IRenderer& renderer = WithDevice();
  const struct {
    uint32_t cull;
    uint8_t expected;
  } kCulls[] = {{2, kGpuCullBack}, {1, kGpuCullFront}, {3, kGpuCullNone}, {0, kGpuCullNone}};
  for (const auto& c : kCulls) {
    // A fresh set of values for each row keeps every other field at its default, so cull is the
    // one thing that varies.
    RasterizerValues values;
    values.cull = c.cull;
    GpuState* const state = renderer.StateCaches().RasterizerState(values);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(AsRecorded(state).rasterizer.cull, c.expected) << c.cull;
  }
  RasterizerValues values;
  values.fill = 1;
  values.depthBias = -20;
  values.slopeScaledBias = 1.5f;
  values.scissor = 1;
  GpuState* const state = renderer.StateCaches().RasterizerState(values);
  const GpuRasterizerDesc& desc = AsRecorded(state).rasterizer;
  EXPECT_TRUE(desc.wireframe);
  EXPECT_TRUE(desc.scissor);
  EXPECT_FALSE(desc.multisample);
  EXPECT_EQ(desc.depthBias, -20);
  EXPECT_EQ(desc.slopeScaledDepthBias, 1.5f);
  // The test sets no clamp, so this is the value a state gets by default. It is compared exactly,
  // without a tolerance.
  EXPECT_EQ(desc.depthBiasClamp, 2.384185791015625e-6f);
  EXPECT_EQ(renderer.StateCaches().RasterizerState(values), state);
  // A change of one in the depth bias must reach the key. Otherwise a caller would be given the
  // state made for -20.
  values.depthBias = -21;
  EXPECT_NE(renderer.StateCaches().RasterizerState(values), state);
}

TEST(StateKeys, FilterKeysGiveDeviceFilters) {
  const struct {
    uint32_t key;
    uint32_t filter;
  } kCases[] = {
      {MakeFilterKey(0, 0, 2, 16, 1), 0x55},  // any anisotropic field: anisotropic
      {MakeFilterKey(0, 0, 0, 16, 1), 0x00},  // point
      {0x10011, 0x14},                        // bilinear
      {0x10111, 0x15},                        // trilinear
      {MakeFilterKey(1, 1, 0, 1, 4), 0x94},   // comparison
  };
  // The comparison case reads as 0x94 = 0x80 + 0x14: the bilinear filter with the comparison bit
  // added, because its last argument is 4 and not 1.
  for (const auto& c : kCases) EXPECT_EQ(FilterFromKey(c.key), c.filter) << std::hex << c.key;
  // One 2 among the three filter arguments makes all three low digits 2. The anisotropy is stored
  // less one, so 16 becomes F.
  EXPECT_EQ(MakeFilterKey(0, 0, 2, 16, 1), 0x1F222u);
  EXPECT_EQ(MakeFilterKey(1, 1, 0, 16, 1), 0x10011u);  // anisotropy dropped
}

TEST(StateKeys, StencilKeysFillOpenFieldsWithOne) {
  const uint64_t depth = MakeDepthKey(true, false, kCompareLessEqual);
  EXPECT_EQ(depth, 0xFFFF1111111111ull);
  const uint64_t stencil = MakeStencilKey(true, true, kCompareLess, kStencilKeep, kStencilDecrement,
                                          kStencilKeep, kCompareAlways, 255, 255);
  const GpuDepthStencilDesc desc = DescribeDepthStencil(stencil);
  EXPECT_TRUE(desc.stencilEnable);
  EXPECT_EQ(desc.front.depthFail, kStencilDecrement);
  EXPECT_EQ(desc.front.comparison, kCompareAlways);
  // The key leaves the fields the caller did not give at 1, while the description below repeats
  // the front operations for the back face. The 1s must not be read as the back face's real
  // operations.
  EXPECT_EQ((stencil >> 24) & 0xFFFF, 0x1111u);
  EXPECT_EQ(desc.back.depthFail, kStencilDecrement);  // one-sided: the front repeated
}

TEST_F(StateCaches, DepthStencilPresetsHaveTheirStates) {
  IRenderer& renderer = WithDevice();
  StateObjectCaches& caches = renderer.StateCaches();
  EXPECT_EQ(caches.DepthStencilState(-1), nullptr);
  const GpuDepthStencilDesc& shadow =
      AsRecorded(caches.DepthStencilState(DepthPresetShadowVolume)).depthStencil;
  EXPECT_EQ(shadow.depthComparison, kCompareLess);
  EXPECT_FALSE(shadow.depthWrite);
  // Depth-fail counting: a surface inside the volume fails the back face alone and ends at +1. One
  // in front of the whole volume fails both faces, +1 - 1 = 0. Swapping the two operations would
  // turn the sign around.
  EXPECT_EQ(shadow.front.depthFail, kStencilDecrement);
  EXPECT_EQ(shadow.back.depthFail, kStencilIncrement);
  const GpuDepthStencilDesc& equal =
      AsRecorded(caches.DepthStencilState(DepthPresetTestEqual)).depthStencil;
  EXPECT_TRUE(equal.depthEnable);
  EXPECT_EQ(equal.depthComparison, kCompareEqual);
  // A preset added with a device gets its state at once.
  const int32_t index = renderer.AddDepthStencilPreset(MakeDepthKey(true, true, kCompareGreater));
  // The 14 named presets take indices 0 to 13, so the first new key gets 14.
  EXPECT_EQ(index, 14);
  ASSERT_NE(caches.DepthStencilState(index), nullptr);
  EXPECT_EQ(AsRecorded(caches.DepthStencilState(index)).depthStencil.depthComparison,
            kCompareGreater);
}

TEST_F(StateCaches, SamplerStatesPerLodRowSet) {
  IRenderer& renderer = WithDevice();
  StateObjectCaches& caches = renderer.StateCaches();
  EXPECT_EQ(caches.SamplerState(-1, FilterPoint), nullptr);
  EXPECT_EQ(caches.SamplerState(AddressClamp, -1), nullptr);
  // No LOD parameters have been set yet, so this state belongs to the starting row set, with its
  // maximum LOD of 1000.
  GpuState* const first = caches.SamplerState(AddressBorderWhite, MakeFilterKey(0, 0, 2, 8, 1));
  ASSERT_NE(first, nullptr);
  const GpuSamplerDesc& desc = AsRecorded(first).sampler;
  EXPECT_EQ(desc.filter, 0x55u);
  EXPECT_EQ(desc.maxAnisotropy, 8u);
  EXPECT_EQ(desc.addressU, kAddressBorder);
  EXPECT_EQ(desc.addressW, kAddressClamp);
  EXPECT_EQ(desc.border[0], 1.0f);
  EXPECT_EQ(desc.border[3], 1.0f);
  EXPECT_EQ(desc.maxLod, 1000.0f);

  renderer.SetSamplerLodParameters(0.5f, 4, 1);
  GpuState* const second = caches.SamplerState(AddressBorderWhite, MakeFilterKey(0, 0, 2, 8, 1));
  ASSERT_NE(second, first);
  EXPECT_EQ(AsRecorded(second).sampler.mipLodBias, 0.5f);
  EXPECT_EQ(AsRecorded(second).sampler.maxLod, 4.0f);
  // These are the starting values again. Getting the first state back shows that row sets are
  // found by value and keep their states when another set is current.
  renderer.SetSamplerLodParameters(0, 1000, 0);
  EXPECT_EQ(caches.SamplerState(AddressBorderWhite, MakeFilterKey(0, 0, 2, 8, 1)), first);
  renderer.SetSamplerLodParameters(0.5f, 4, 1);
  EXPECT_EQ(caches.SamplerState(AddressBorderWhite, MakeFilterKey(0, 0, 2, 8, 1)), second);
  // Four successful lookups, two states and two row sets; the two null answers made nothing.
  EXPECT_EQ(caches.SamplerStatesMade(), 2u);
  EXPECT_EQ(caches.LodRowSetCount(), 2u);
}

TEST_F(StateCaches, AfterAResetOnlyPresetsAndMask15BlendsExistAtOnce) {
  IRenderer& renderer = WithDevice();
  StateObjectCaches& caches = renderer.StateCaches();
  RasterizerValues values;
  values.cull = 2;
  GpuState* const before = caches.RasterizerState(values);
  caches.SamplerState(AddressClamp, FilterBilinear);
  // Pointers taken before this call are not compared later, because a remade state may land at the
  // same address. The counters show what was made again.
  renderer.BeforeReset();
  renderer.AfterReset();
  // Read after the reset, so this already includes the blend states remade for the presets. The
  // mask-15 lookup below must find one of them and leave the count alone.
  const uint32_t blends = caches.BlendStatesMade();
  EXPECT_NE(caches.DepthStencilState(DepthPresetTest), nullptr);
  EXPECT_NE(caches.BlendState(0, false, Presets(BlendPresetAlpha), Masks(15)), nullptr);
  EXPECT_EQ(caches.BlendStatesMade(), blends);
  const uint32_t rasterizers = caches.RasterizerStatesMade();
  const uint32_t samplers = caches.SamplerStatesMade();
  // Rasterizer and sampler states come back on first use, so each lookup raises its own counter by
  // one.
  EXPECT_NE(caches.RasterizerState(values), nullptr);
  caches.SamplerState(AddressClamp, FilterBilinear);
  EXPECT_EQ(caches.RasterizerStatesMade(), rasterizers + 1);
  EXPECT_EQ(caches.SamplerStatesMade(), samplers + 1);
  (void)before;
}

TEST_F(StateCaches, WithoutDeviceNoStatesButPresetsAnswer) {
  IRenderer& renderer = WithoutDevice();
  EXPECT_EQ(renderer.StateCaches().DepthStencilState(DepthPresetTest), nullptr);
  EXPECT_EQ(renderer.StateCaches().BlendState(0, false, Presets(BlendPresetAlpha), Masks(15)),
            nullptr);
  EXPECT_EQ(DepthPresetTest, 2);
  // The preset lists work without a device: the equal key finds index 2 and is not added again.
  EXPECT_EQ(renderer.AddDepthStencilPreset(MakeDepthKey(true, false, kCompareLessEqual)),
            DepthPresetTest);
}

}  // namespace
}  // namespace zrn::render_test
