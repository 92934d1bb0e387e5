/*
 * Packs blend, depth-stencil, filter and address settings into integer keys and turns them into
 * device state objects, each made once and then reused. The Make functions pack, Renderer's Add
 * functions store blend, depth-stencil and address keys in lists and hand out their indices, and
 * the Describe functions unpack a key into a descriptor. StateObjectCaches looks up the object for
 * an index or key and asks the device for it on a miss, except for depth-stencil states, which are
 * made when their preset is added or on Rebuild. Lookups need Create first; without a device they
 * return null.
 */
#include "src/render/zrn_rendstates.h"

#include <algorithm>
#include <bit>

#include "src/render/zrn_renderer.h"
#include "src/system/engine_log.h"

namespace zrn {

// These indices stay -1 until RegisterStatePresets runs. The caches answer a negative index with
// null, except in independent blending, where it means a target without blending.
int32_t BlendPresetOpaque = -1;
int32_t BlendPresetAlpha = -1;
int32_t BlendPresetAlphaAdd = -1;
int32_t BlendPresetAlphaScale = -1;
int32_t BlendPresetModulate = -1;
int32_t BlendPresetAdd = -1;
int32_t BlendPresetPremultiplied = -1;
int32_t BlendPresetReplace = -1;
int32_t BlendPresetColorAdd = -1;
int32_t BlendPresetDualSource = -1;
int32_t BlendPresetNone = -1;
int32_t DepthPresetDisabled = -1;
int32_t DepthPresetAlwaysWrite = -1;
int32_t DepthPresetTest = -1;
int32_t DepthPresetTestWrite = -1;
int32_t DepthPresetTestStencilReplace = -1;
int32_t DepthPresetAlwaysWriteStencilReplace = -1;
int32_t DepthPresetTestStencilGreater = -1;
int32_t DepthPresetTestWriteStencilGreater = -1;
int32_t DepthPresetShadowVolume = -1;
int32_t DepthPresetTestLess = -1;
int32_t DepthPresetTestStencilIncrement = -1;
int32_t DepthPresetTestWriteStencilIncrement = -1;
int32_t DepthPresetTestEqual = -1;
int32_t DepthPresetTestLessWrite = -1;
int32_t DepthPresetDefault = -1;
// The filter values are complete filter keys and not list indices; SamplerState refuses -1.
int32_t FilterPoint = -1;
int32_t FilterBilinear = -1;
int32_t FilterMinLinear = -1;
int32_t FilterMagLinear = -1;
int32_t FilterTrilinear = -1;
int32_t FilterMinPointMagMipLinear = -1;
int32_t AddressClamp = -1;
int32_t AddressWrap = -1;
int32_t AddressClamp3D = -1;
int32_t AddressClampMirrorV = -1;
int32_t AddressWrap3D = -1;
int32_t AddressWrapClampW = -1;
int32_t AddressClampUWrapV = -1;
int32_t AddressWrapUClampV = -1;
int32_t AddressBorderWhite = -1;
int32_t AddressBorderBlack = -1;

namespace {

// MakeBlendKey leaves bits 13 to 15 and 29 to 31 clear, so it can never produce this value. Its
// bits are not used as factors: MakeBlend recognises the preset by index and turns blending off.
constexpr uint32_t kOpaqueBlendKey = 0xEEEEEEEE;
constexpr float kDepthBiasClamp = 2.384185791015625e-6f;  // 5 x 2^-21

// The mask is built in 64 bits so that a field of 32 bits, such as the border colour, does not
// shift a 32-bit one out of range.
uint32_t Field(uint64_t key, uint32_t shift, uint32_t bits) {
  return static_cast<uint32_t>((key >> shift) & ((uint64_t{1} << bits) - 1));
}

// Packs one face into 16 bits, lowest first: fail, depth fail, pass, comparison. Four ones give
// 0x1111. The values are widened before shifting because the back face, at shift 24, reaches bit
// 39.
uint64_t StencilFields(uint32_t fail, uint32_t depthFail, uint32_t pass, uint32_t comparison,
                       uint32_t shift) {
  return (uint64_t{fail & 15} << shift) | (uint64_t{depthFail & 15} << (shift + 4)) |
         (uint64_t{pass & 15} << (shift + 8)) | (uint64_t{comparison & 15} << (shift + 12));
}

// Depth test, write and comparison 4 give 1 + 2 + 16 = 0x13. Bit 6 is left for the stencil switch.
uint64_t DepthBits(bool depth, bool write, uint32_t comparison) {
  return (depth ? 1u : 0u) | (write ? 2u : 0u) | (uint64_t{comparison & 15} << 2);
}

uint64_t MaskBits(uint32_t readMask, uint32_t writeMask) {
  return (uint64_t{readMask & 255} << 40) | (uint64_t{writeMask & 255} << 48);
}

template <typename List, typename Key>
int32_t AddPreset(List& list, Key key, const char* what, bool& added) {
  added = false;
  // The search comes before the capacity check, so a key already listed still gets its index when
  // the list is full.
  for (size_t index = 0; index < list.size(); ++index)
    if (list[index] == key) return static_cast<int32_t>(index);
  if (list.size() >= StatePresetLists::kCapacity) {
    EngineLog(kLogWarning, kRenderLogChannel,
              "%s preset list full (%d entries): key 0x%llx refused", what,
              static_cast<int>(StatePresetLists::kCapacity), static_cast<unsigned long long>(key));
    return -1;
  }
  // Keys are only appended, so an index handed out earlier keeps its meaning.
  list.push_back(key);
  added = true;
  return static_cast<int32_t>(list.size() - 1);
}

}  // namespace

// ---- keys -------------------------------------------------------------------------------------

uint32_t MakeBlendKey(uint32_t source, uint32_t destination, uint32_t operation,
                      uint32_t sourceAlpha, uint32_t destinationAlpha, uint32_t alphaOperation) {
  // The colour half sits in bits 0 to 12 and the alpha half repeats the layout 16 bits higher.
  // Source 5, destination 6 and operation 1 for both give 0x06250625.
  return (source & 31) | ((operation & 7) << 5) | ((destination & 31) << 8) |
         ((sourceAlpha & 31) << 16) | ((alphaOperation & 7) << 21) |
         ((destinationAlpha & 31) << 24);
}

// Stencil stays off because bit 6 is clear, yet its fields are filled with fixed values so that
// equal depth settings give equal keys. Test, write and comparison 4 give 0xFFFF1111111113.
uint64_t MakeDepthKey(bool depth, bool write, uint32_t comparison) {
  return DepthBits(depth, write, comparison) | StencilFields(1, 1, 1, 1, 8) |
         StencilFields(1, 1, 1, 1, 24) | MaskBits(255, 255);
}

// The back face gets a filler of keep and never. DescribeDepthStencil takes 0x1111 there as
// one-sided and repeats the front face, which relies on both constants being 1.
uint64_t MakeStencilKey(bool depth, bool write, uint32_t comparison, uint32_t fail,
                        uint32_t depthFail, uint32_t pass, uint32_t stencilComparison,
                        uint32_t readMask, uint32_t writeMask) {
  return MakeTwoSidedStencilKey(depth, write, comparison, fail, depthFail, pass, stencilComparison,
                                kStencilKeep, kStencilKeep, kStencilKeep, kCompareNever, readMask,
                                writeMask);
}

// Bit 6 switches the stencil on. A back face given as 1, 1, 1, 1 reads back as one-sided, because
// it equals the filler of MakeStencilKey.
uint64_t MakeTwoSidedStencilKey(bool depth, bool write, uint32_t comparison, uint32_t fail,
                                uint32_t depthFail, uint32_t pass, uint32_t stencilComparison,
                                uint32_t backFail, uint32_t backDepthFail, uint32_t backPass,
                                uint32_t backComparison, uint32_t readMask, uint32_t writeMask) {
  return DepthBits(depth, write, comparison) | 0x40 |
         StencilFields(fail, depthFail, pass, stencilComparison, 8) |
         StencilFields(backFail, backDepthFail, backPass, backComparison, 24) |
         MaskBits(readMask, writeMask);
}

// W is fixed to clamp and bit 12 stays clear, which marks the key as 2D. The border colour fills
// the upper 32 bits even when no axis uses it, so different colours make different presets.
uint64_t MakeAddressKey2D(uint32_t u, uint32_t v, uint32_t border) {
  uint64_t key = (u & 15) | ((v & 15) << 4) | (uint64_t{kAddressClamp} << 8);
  if (u == kAddressBorder || v == kAddressBorder) key |= 1u << 13;
  return key | (uint64_t{border} << 32);
}

// Bit 12 keeps 3D keys apart from 2D ones: clamping all three axes differs from the 2D clamp key
// in that bit alone and takes its own preset.
uint64_t MakeAddressKey3D(uint32_t u, uint32_t v, uint32_t w, uint32_t border) {
  uint64_t key = (u & 15) | ((v & 15) << 4) | ((w & 15) << 8) | (1u << 12);
  if (u == kAddressBorder || v == kAddressBorder || w == kAddressBorder) key |= 1u << 13;
  return key | (uint64_t{border} << 32);
}

uint32_t MakeFilterKey(uint32_t min, uint32_t mag, uint32_t mip, uint32_t maxAnisotropy,
                       uint32_t comparison) {
  // Anisotropic filtering covers all three filters at once, so a single 2 turns the others into 2.
  if (min == 2 || mag == 2 || mip == 2) min = mag = mip = 2;
  uint32_t key = (min & 15) | ((mag & 15) << 4) | ((mip & 15) << 8) | ((comparison & 15) << 16);
  // The level is stored less one so that 1 to 16 fit in four bits, and 0 counts as 1. Anisotropic
  // with level 16 and comparison 1 gives 0x1F222.
  if (mag == 2) key |= ((maxAnisotropy == 0 ? 0 : maxAnisotropy - 1) & 15) << 12;
  return key;
}

// Translates the key into the device's filter bits: 1 for linear mip, 4 for linear mag, 0x10 for
// linear min. Key 0x10111 gives 0x15, and 0x10110 gives 5.
uint32_t FilterFromKey(uint32_t key) {
  const uint32_t min = Field(key, 0, 4);
  const uint32_t mag = Field(key, 4, 4);
  const uint32_t mip = Field(key, 8, 4);
  uint32_t filter = 0;
  if (min == 2 || mag == 2 || mip == 2) {
    filter = kAnisotropicFilter;
  } else {
    if (mip == 1) filter += 1;
    if (mag == 1) filter += 4;
    if (min == 1) filter += 0x10;
  }
  // Comparison 1 means an ordinary sampler and any other value a comparing one, so even a plain
  // filter key needs the 1 in bits 16 to 19.
  if (Field(key, 16, 4) != 1) filter += 0x80;
  return filter;
}

GpuRenderTargetBlend DescribeTargetBlend(uint32_t key, bool enabled, uint32_t writeMask) {
  GpuRenderTargetBlend target;
  target.enabled = enabled;
  target.writeMask = static_cast<uint8_t>(writeMask & 15);
  // A target without blending still needs its write mask, so that is set before leaving; the
  // factors keep the descriptor's defaults.
  if (!enabled) return target;
  target.source = static_cast<uint8_t>(Field(key, 0, 5));
  target.operation = static_cast<uint8_t>(Field(key, 5, 3));
  target.destination = static_cast<uint8_t>(Field(key, 8, 5));
  target.sourceAlpha = static_cast<uint8_t>(Field(key, 16, 5));
  target.alphaOperation = static_cast<uint8_t>(Field(key, 21, 3));
  target.destinationAlpha = static_cast<uint8_t>(Field(key, 24, 5));
  return target;
}

// Reads back the layout of MakeTwoSidedStencilKey; a shift changed in one has to change in the
// other.
GpuDepthStencilDesc DescribeDepthStencil(uint64_t key) {
  GpuDepthStencilDesc desc;
  desc.depthEnable = (key & 1) != 0;
  desc.depthWrite = (key & 2) != 0;
  desc.depthComparison = static_cast<uint8_t>(Field(key, 2, 4));
  desc.stencilEnable = (key & 0x40) != 0;
  desc.readMask = static_cast<uint8_t>(Field(key, 40, 8));
  desc.writeMask = static_cast<uint8_t>(Field(key, 48, 8));
  desc.front = GpuStencilOps{
      static_cast<uint8_t>(Field(key, 8, 4)), static_cast<uint8_t>(Field(key, 12, 4)),
      static_cast<uint8_t>(Field(key, 16, 4)), static_cast<uint8_t>(Field(key, 20, 4))};
  // Back faces take the second set only when it was given: a one-sided
  // key repeats the front face's operations.
  const bool twoSided = Field(key, 24, 16) != 0x1111;
  desc.back = twoSided ? GpuStencilOps{static_cast<uint8_t>(Field(key, 24, 4)),
                                       static_cast<uint8_t>(Field(key, 28, 4)),
                                       static_cast<uint8_t>(Field(key, 32, 4)),
                                       static_cast<uint8_t>(Field(key, 36, 4))}
                       : desc.front;
  return desc;
}

GpuRasterizerDesc DescribeRasterizer(const RasterizerValues& values) {
  GpuRasterizerDesc desc;
  desc.wireframe = values.fill == 1;
  // Only 1 and 2 cull; any other value draws both faces.
  desc.cull = values.cull == 1 ? kGpuCullFront : values.cull == 2 ? kGpuCullBack : kGpuCullNone;
  desc.frontCounterClockwise = false;
  desc.depthBias = values.depthBias;
  desc.depthBiasClamp = kDepthBiasClamp;
  desc.slopeScaledDepthBias = values.slopeScaledBias;
  desc.depthClip = true;
  desc.scissor = values.scissor != 0;
  desc.multisample = values.multisample != 0;
  desc.antialiasedLines = values.multisample != 0;
  return desc;
}

// Packs the bias bits low, then the highest and lowest level in 16 bits each: bias 0, max 15 and
// min 0 give 0xF00000000. The number serves for equality and sorting only.
uint64_t SamplerLod::Packed() const {
  return uint64_t{std::bit_cast<uint32_t>(mipLodBias)} |
         (uint64_t{static_cast<uint16_t>(maxLod)} << 32) |
         (uint64_t{static_cast<uint16_t>(minLod)} << 48);
}

// ---- presets ----------------------------------------------------------------------------------

int32_t Renderer::AddBlendPreset(uint32_t key) {
  // Whether the key was new does not matter here, since BlendState makes its objects on first use.
  bool added = false;
  return AddPreset(presets_.blend, key, "Blend", added);
}

int32_t Renderer::AddDepthStencilPreset(uint64_t key) {
  bool added = false;
  const int32_t index = AddPreset(presets_.depthStencil, key, "Depth-stencil", added);
  // Depth-stencil lookups never create a state, so a new preset has to be announced. A refused key
  // leaves added false, which keeps its -1 from being cast to a huge index.
  if (added) OnDepthStencilPresetAdded(static_cast<size_t>(index));
  return index;
}

int32_t Renderer::AddSamplerAddressPreset(uint64_t key) {
  bool added = false;
  return AddPreset(presets_.address, key, "Sampler address", added);
}

// Registration order decides the indices. Running this again finds every stored key in its list
// and yields the same indices.
void Renderer::RegisterStatePresets() {
  // Uses one pair of factors for colour and alpha alike.
  const auto both = [](uint32_t source, uint32_t destination) {
    return MakeBlendKey(source, destination, kBlendOpAdd, source, destination, kBlendOpAdd);
  };
  BlendPresetOpaque = AddBlendPreset(kOpaqueBlendKey);
  BlendPresetAlpha = AddBlendPreset(both(kBlendSourceAlpha, kBlendInverseSourceAlpha));
  BlendPresetAlphaAdd = AddBlendPreset(both(kBlendSourceAlpha, kBlendOne));
  BlendPresetAlphaScale = AddBlendPreset(both(kBlendSourceAlpha, kBlendZero));
  // Colour and alpha get separate factors because Direct3D does not accept colour factors in the
  // alpha half.
  BlendPresetModulate = AddBlendPreset(MakeBlendKey(kBlendZero, kBlendSourceColour, kBlendOpAdd,
                                                    kBlendZero, kBlendSourceAlpha, kBlendOpAdd));
  BlendPresetAdd = AddBlendPreset(both(kBlendOne, kBlendOne));
  BlendPresetPremultiplied = AddBlendPreset(both(kBlendOne, kBlendInverseSourceAlpha));
  BlendPresetReplace = AddBlendPreset(both(kBlendOne, kBlendZero));
  BlendPresetColorAdd = AddBlendPreset(MakeBlendKey(kBlendSourceColour, kBlendOne, kBlendOpAdd,
                                                    kBlendSourceAlpha, kBlendOne, kBlendOpAdd));
  BlendPresetDualSource = AddBlendPreset(MakeBlendKey(
      kBlendOne, kBlendSecondSourceColour, kBlendOpAdd, kBlendSourceAlpha, kBlendOne, kBlendOpAdd));
  BlendPresetNone = -1;

  const auto stencil = [](bool write, uint32_t comparison, uint32_t fail, uint32_t depthFail,
                          uint32_t pass, uint32_t stencilComparison) {
    return MakeStencilKey(true, write, comparison, fail, depthFail, pass, stencilComparison, 255,
                          255);
  };
  DepthPresetDisabled = AddDepthStencilPreset(MakeDepthKey(false, false, kCompareLessEqual));
  DepthPresetAlwaysWrite = AddDepthStencilPreset(MakeDepthKey(true, true, kCompareAlways));
  DepthPresetTest = AddDepthStencilPreset(MakeDepthKey(true, false, kCompareLessEqual));
  DepthPresetTestWrite = AddDepthStencilPreset(MakeDepthKey(true, true, kCompareLessEqual));
  // All three outcomes replace and the stencil comparison always passes, so the reference is
  // written whether or not the depth test succeeds.
  DepthPresetTestStencilReplace = AddDepthStencilPreset(stencil(
      false, kCompareLessEqual, kStencilReplace, kStencilReplace, kStencilReplace, kCompareAlways));
  DepthPresetAlwaysWriteStencilReplace = AddDepthStencilPreset(stencil(
      true, kCompareAlways, kStencilReplace, kStencilReplace, kStencilReplace, kCompareAlways));
  DepthPresetTestStencilGreater = AddDepthStencilPreset(
      stencil(false, kCompareLessEqual, kStencilKeep, kStencilKeep, kStencilKeep, kCompareGreater));
  DepthPresetTestWriteStencilGreater = AddDepthStencilPreset(
      stencil(true, kCompareLessEqual, kStencilKeep, kStencilKeep, kStencilKeep, kCompareGreater));
  // Counts where the depth test fails: front faces subtract, back faces add, and depth is not
  // written. The operations that wrap keep the total independent of drawing order: 0 less 1 is
  // 255, and adding 1 returns to 0, where saturating ones would end at 1.
  DepthPresetShadowVolume = AddDepthStencilPreset(MakeTwoSidedStencilKey(
      true, false, kCompareLess, kStencilKeep, kStencilDecrement, kStencilKeep, kCompareAlways,
      kStencilKeep, kStencilIncrement, kStencilKeep, kCompareAlways, 255, 255));
  DepthPresetTestLess = AddDepthStencilPreset(MakeDepthKey(true, false, kCompareLess));
  // Depth fail and pass both add one, so hidden fragments are counted as well; saturation holds
  // the count at 255 instead of wrapping to 0.
  DepthPresetTestStencilIncrement = AddDepthStencilPreset(
      stencil(false, kCompareLessEqual, kStencilKeep, kStencilIncrementSaturate,
              kStencilIncrementSaturate, kCompareAlways));
  DepthPresetTestWriteStencilIncrement = AddDepthStencilPreset(
      stencil(true, kCompareLessEqual, kStencilKeep, kStencilIncrementSaturate,
              kStencilIncrementSaturate, kCompareAlways));
  DepthPresetTestEqual = AddDepthStencilPreset(MakeDepthKey(true, false, kCompareEqual));
  DepthPresetTestLessWrite = AddDepthStencilPreset(MakeDepthKey(true, true, kCompareLess));
  DepthPresetDefault = -1;

  // These are written in the layout of MakeFilterKey: min, mag and mip from the lowest digit up,
  // with comparison 1 in the fifth. 0x10001 is therefore linear for min only.
  FilterPoint = 0x10000;
  FilterBilinear = 0x10011;
  FilterMinLinear = 0x10001;
  FilterMagLinear = 0x10010;
  FilterTrilinear = 0x10111;
  FilterMinPointMagMipLinear = 0x10110;

  AddressClamp = AddSamplerAddressPreset(MakeAddressKey2D(kAddressClamp, kAddressClamp, 0));
  AddressWrap = AddSamplerAddressPreset(MakeAddressKey2D(kAddressWrap, kAddressWrap, 0));
  AddressClamp3D =
      AddSamplerAddressPreset(MakeAddressKey3D(kAddressClamp, kAddressClamp, kAddressClamp, 0));
  // Mirrors V alone. The 3D form is used here, so W is stated explicitly and bit 12 is set.
  AddressClampMirrorV =
      AddSamplerAddressPreset(MakeAddressKey3D(kAddressClamp, kAddressMirror, kAddressClamp, 0));
  AddressWrap3D =
      AddSamplerAddressPreset(MakeAddressKey3D(kAddressWrap, kAddressWrap, kAddressWrap, 0));
  AddressWrapClampW =
      AddSamplerAddressPreset(MakeAddressKey3D(kAddressWrap, kAddressWrap, kAddressClamp, 0));
  AddressClampUWrapV = AddSamplerAddressPreset(MakeAddressKey2D(kAddressClamp, kAddressWrap, 0));
  AddressWrapUClampV = AddSamplerAddressPreset(MakeAddressKey2D(kAddressWrap, kAddressClamp, 0));
  // The two border presets differ only in the upper 32 bits, which SamplerState later splits into
  // colour channels.
  AddressBorderWhite =
      AddSamplerAddressPreset(MakeAddressKey2D(kAddressBorder, kAddressBorder, 0xFFFFFFFF));
  AddressBorderBlack = AddSamplerAddressPreset(MakeAddressKey2D(kAddressBorder, kAddressBorder, 0));
}

// ---- the caches -------------------------------------------------------------------------------

template <typename Key>
StateObjectCaches::StatePtr* StateObjectCaches::SortedMap<Key>::Find(Key key) {
  // Needs entries sorted by key. The pointer is good only until the next insert into this map, so
  // callers take the state object out of it at once.
  const auto at =
      std::lower_bound(entries.begin(), entries.end(), key,
                       [](const auto& entry, Key value) { return entry.first < value; });
  return at != entries.end() && at->first == key ? &at->second : nullptr;
}

template <typename Key>
StateObjectCaches::StatePtr& StateObjectCaches::SortedMap<Key>::Insert(Key key, StatePtr state) {
  // Inserts at the sorted position without checking for an equal key; callers have to run Find
  // first, or the key would be held twice.
  const auto at =
      std::lower_bound(entries.begin(), entries.end(), key,
                       [](const auto& entry, Key value) { return entry.first < value; });
  return entries.insert(at, {key, std::move(state)})->second;
}

// Keeps the device's address, so the device must outlive the cache or Destroy must come first. The
// blend table is sized here but filled with nulls.
void StateObjectCaches::Create(RenderDevice& device) {
  device_ = &device;
  simpleBlend_.assign(size_t{kBlendRows} * kWriteMasks * kPresets, nullptr);
}

void StateObjectCaches::Destroy() {
  ReleaseAll();
  simpleBlend_.clear();
  device_ = nullptr;
}

// The simple blend table is nulled and not emptied, because BlendState indexes it without a size
// check. The device and lod_ are kept, so most states are made again on demand; depth-stencil
// states stay null until Rebuild or a new preset makes them.
void StateObjectCaches::ReleaseAll() {
  std::fill(simpleBlend_.begin(), simpleBlend_.end(), nullptr);
  for (auto& row : independent_) row.clear();
  depthStencil_.clear();
  for (auto& map : rasterizer_) map.entries.clear();
  lodSets_.clear();
  currentLod_ = 0;
}

void StateObjectCaches::Rebuild() {
  if (device_ == nullptr) return;
  std::array<int32_t, 8> presets{};
  presets.fill(-1);
  std::array<uint8_t, 8> masks{};
  masks.fill(15);
  // Makes the simple blend states in advance for the full write mask; other masks wait for first
  // use. Entries that already exist are kept, as BlendState only fills null ones.
  for (uint32_t row = 0; row < kBlendRows; ++row) {
    for (size_t preset = 0; preset < presets_.blend.size(); ++preset) {
      presets[0] = static_cast<int32_t>(preset);
      BlendState(row, false, presets, masks);
    }
  }
  // Unlike blend states, these are all dropped and made again, in list order, so that positions
  // match preset indices.
  depthStencil_.clear();
  for (size_t index = 0; index < presets_.depthStencil.size(); ++index)
    DepthStencilPresetAdded(index);
}

StateObjectCaches::StatePtr StateObjectCaches::MakeBlend(uint32_t row, bool independent,
                                                         const std::array<int32_t, 8>& presets,
                                                         const std::array<uint8_t, 8>& masks) {
  GpuBlendDesc desc;
  desc.alphaToCoverage = row != 0;
  desc.independentBlend = independent;
  // Without independent blending the device applies target 0 to every target, so the zeroed
  // descriptors of the others have no effect on drawing.
  const size_t targets = independent ? 8 : 1;
  for (size_t target = 0; target < 8; ++target) {
    if (target >= targets) {
      desc.targets[target] = GpuRenderTargetBlend{false, 0, 0, 0, 0, 0, 0, 0};
      continue;
    }
    const int32_t preset = presets[target];
    // An index outside the list, -1 included, is not an error here: the target is written without
    // blending, under its own mask. The opaque preset takes the same path.
    const bool known = preset >= 0 && static_cast<size_t>(preset) < presets_.blend.size();
    const bool enabled = known && preset != BlendPresetOpaque;
    desc.targets[target] =
        DescribeTargetBlend(known ? presets_.blend[preset] : 0, enabled, masks[target]);
  }
  StatePtr state;
  // A failed creation gives null and is not counted; no caller stores it as a finished state, so
  // the next request tries again.
  if (GpuFailed(device_->CreateBlendState(desc, state))) return nullptr;
  ++blendMade_;
  return state;
}

GpuState* StateObjectCaches::BlendState(uint32_t row, bool independent,
                                        const std::array<int32_t, 8>& presets,
                                        const std::array<uint8_t, 8>& masks) {
  if (device_ == nullptr || row >= kBlendRows) return nullptr;
  if (!independent) {
    const int32_t preset = presets[0];
    if (preset < 0 || preset >= static_cast<int32_t>(kPresets) ||
        static_cast<size_t>(preset) >= presets_.blend.size())
      return nullptr;
    // The mask is inverted so that the full mask 15 lands on position 0; mask 7 lands on 8.
    // Positions run from 0 to 15 within each row.
    const uint32_t maskPosition = ~uint32_t{masks[0]} & 15;
    StatePtr& entry = simpleBlend_[(size_t{row} * kWriteMasks + maskPosition) * kPresets + preset];
    if (entry == nullptr) entry = MakeBlend(row, false, presets, masks);
    return entry.get();
  }
  uint64_t presetBytes = 0;
  uint32_t maskWord = 0;
  for (size_t target = 0; target < 8; ++target) {
    // Each preset takes one byte, with -1 stored as 0xFF: presets 2 and 0 followed by six of -1
    // give 0xFFFFFFFFFFFF0002. Indices therefore have to stay below 255 for the keys to remain
    // distinct.
    presetBytes |= uint64_t{static_cast<uint8_t>(presets[target])} << (8 * target);
    maskWord |= uint32_t{masks[target] & 15u} << (4 * target);
  }
  // Inverted like the simple position, so eight full masks give key 0.
  maskWord = ~maskWord;
  auto& row_entries = independent_[row];
  auto at =
      std::lower_bound(row_entries.begin(), row_entries.end(), presetBytes,
                       [](const IndependentEntry& e, uint64_t key) { return e.presets < key; });
  // insert invalidates the iterator, so its result replaces at. The entry stays even when creation
  // fails below; it then has no state for these masks, and a later call reuses it.
  if (at == row_entries.end() || at->presets != presetBytes)
    at = row_entries.insert(at, IndependentEntry{presetBytes, {}});
  if (StatePtr* found = at->byMasks.Find(maskWord)) return found->get();
  StatePtr made = MakeBlend(row, true, presets, masks);
  if (made == nullptr) return nullptr;
  return at->byMasks.Insert(maskWord, std::move(made)).get();
}

StateObjectCaches::StatePtr StateObjectCaches::MakeDepthStencil(uint64_t key) {
  StatePtr state;
  if (GpuFailed(device_->CreateDepthStencilState(DescribeDepthStencil(key), state))) return nullptr;
  return state;
}

void StateObjectCaches::DepthStencilPresetAdded(size_t index) {
  if (device_ == nullptr || index >= presets_.depthStencil.size()) return;
  // Growing fills any skipped positions with null, which DepthStencilState hands out as it is
  // until their presets are made.
  if (depthStencil_.size() <= index) depthStencil_.resize(index + 1);
  depthStencil_[index] = MakeDepthStencil(presets_.depthStencil[index]);
}

// Only looks up: a preset whose state failed to be made keeps returning null until it is made
// again.
GpuState* StateObjectCaches::DepthStencilState(int32_t preset) {
  if (device_ == nullptr || preset < 0 || static_cast<size_t>(preset) >= depthStencil_.size())
    return nullptr;
  return depthStencil_[preset].get();
}

GpuState* StateObjectCaches::RasterizerState(const RasterizerValues& values) {
  if (device_ == nullptr) return nullptr;
  // The on-off and small values choose the map and the two bias values the key inside it.
  // Multisample on, scissor off, cull 2 and solid fill give ((1 * 2 + 0) * 4 + 2) * 2 + 0 = 20;
  // the range is 0 to 31.
  const uint32_t index =
      (((values.multisample != 0 ? 1u : 0u) * 2 + (values.scissor != 0 ? 1u : 0u)) * 4 +
       (values.cull & 3)) *
          2 +
      (values.fill == 1 ? 1u : 0u);
  // The bias goes through a 32-bit unsigned type first, because widening -1 directly would set the
  // upper half, where the slope bits belong.
  const uint64_t key = uint64_t{static_cast<uint32_t>(values.depthBias)} |
                       (uint64_t{std::bit_cast<uint32_t>(values.slopeScaledBias)} << 32);
  SortedMap<uint64_t>& map = rasterizer_[index];
  if (StatePtr* found = map.Find(key)) return found->get();
  StatePtr state;
  if (GpuFailed(device_->CreateRasterizerState(DescribeRasterizer(values), state))) return nullptr;
  ++rasterizerMade_;
  return map.Insert(key, std::move(state)).get();
}

void StateObjectCaches::SetLod(const SamplerLod& lod) {
  // Equal values leave early only while a set exists; after ReleaseAll the set has to be made
  // again. Sets for earlier values are kept, so going back to them costs no new samplers.
  if (lod.Packed() == lod_.Packed() && !lodSets_.empty()) return;
  lod_ = lod;
  CurrentLodSet();
}

StateObjectCaches::LodRowSet& StateObjectCaches::CurrentLodSet() {
  const uint64_t packed = lod_.Packed();
  // currentLod_ is only a hint and is checked against the packed value, since inserting a set can
  // shift the positions of the others.
  if (currentLod_ < lodSets_.size() && lodSets_[currentLod_].lod == packed)
    return lodSets_[currentLod_];
  auto at = std::lower_bound(lodSets_.begin(), lodSets_.end(), packed,
                             [](const LodRowSet& set, uint64_t key) { return set.lod < key; });
  // The rows sit behind a pointer, so inserting between sets moves pointers and not whole arrays
  // of maps. The returned reference lasts until the next insert.
  if (at == lodSets_.end() || at->lod != packed)
    at = lodSets_.insert(
        at, LodRowSet{packed, lod_, std::make_unique<std::array<SortedMap<uint32_t>, kPresets>>()});
  currentLod_ = static_cast<size_t>(at - lodSets_.begin());
  return *at;
}

GpuState* StateObjectCaches::SamplerState(int32_t addressPreset, int32_t filterKey) {
  // The preset must exist in the list and also fit the fixed number of rows in a set; otherwise
  // the slot gets a null sampler.
  if (device_ == nullptr || addressPreset < 0 || filterKey == -1 ||
      static_cast<size_t>(addressPreset) >= presets_.address.size() ||
      addressPreset >= static_cast<int32_t>(kPresets))
    return nullptr;
  // Samplers are kept per LOD set, address preset and filter key, so the same pair under another
  // LOD bias is a separate object.
  LodRowSet& set = CurrentLodSet();
  SortedMap<uint32_t>& row = (*set.rows)[addressPreset];
  const auto key = static_cast<uint32_t>(filterKey);
  if (StatePtr* found = row.Find(key)) return found->get();
  const uint64_t address = presets_.address[addressPreset];
  GpuSamplerDesc desc;
  desc.filter = FilterFromKey(key);
  desc.addressU = static_cast<uint8_t>(Field(address, 0, 4));
  desc.addressV = static_cast<uint8_t>(Field(address, 4, 4));
  desc.addressW = static_cast<uint8_t>(Field(address, 8, 4));
  // The border is packed as ARGB and the descriptor wants red first: 0xFFFFFFFF gives four times
  // 1.0.
  const uint32_t argb = Field(address, 32, 32);
  desc.border[0] = static_cast<float>((argb >> 16) & 255) / 255.0f;
  desc.border[1] = static_cast<float>((argb >> 8) & 255) / 255.0f;
  desc.border[2] = static_cast<float>(argb & 255) / 255.0f;
  desc.border[3] = static_cast<float>((argb >> 24) & 255) / 255.0f;
  desc.mipLodBias = set.values.mipLodBias;
  desc.minLod = set.values.minLod;
  desc.maxLod = set.values.maxLod;
  // Undoes the minus one of MakeFilterKey: a stored 15 is level 16, and a key without anisotropy
  // gives 1.
  desc.maxAnisotropy = Field(key, 12, 4) + 1;
  desc.comparison = Field(key, 16, 4);
  StatePtr state;
  if (GpuFailed(device_->CreateSamplerState(desc, state))) return nullptr;
  ++samplerMade_;
  return row.Insert(key, std::move(state)).get();
}

}  // namespace zrn
