#pragma once
// Device state objects by packed key: blend, depth-stencil, rasterizer and
// sampler states are described by small integers, made the first time a
// key is used and kept, so that applying render state turns a handful of
// integers into ready objects. The named presets (blend modes, depth modes,
// sampler filters and address modes) are registered by the renderer's
// constructor on every path, the server's included; the caches make
// objects only with a device.
//
// A preset's index is its position in its list and never changes; a list
// holds at most 64 entries.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/render/device/render_device.h"

namespace zrn {

// ---- the process-wide preset handles (-1: none) ----
extern int32_t BlendPresetOpaque;
extern int32_t BlendPresetAlpha;
extern int32_t BlendPresetAlphaAdd;
extern int32_t BlendPresetAlphaScale;
extern int32_t BlendPresetModulate;
extern int32_t BlendPresetAdd;
extern int32_t BlendPresetPremultiplied;
extern int32_t BlendPresetReplace;
extern int32_t BlendPresetColorAdd;
extern int32_t BlendPresetDualSource;
extern int32_t BlendPresetNone;
extern int32_t DepthPresetDisabled;
extern int32_t DepthPresetAlwaysWrite;
extern int32_t DepthPresetTest;
extern int32_t DepthPresetTestWrite;
extern int32_t DepthPresetTestStencilReplace;
extern int32_t DepthPresetAlwaysWriteStencilReplace;
extern int32_t DepthPresetTestStencilGreater;
extern int32_t DepthPresetTestWriteStencilGreater;
extern int32_t DepthPresetShadowVolume;
extern int32_t DepthPresetTestLess;
extern int32_t DepthPresetTestStencilIncrement;
extern int32_t DepthPresetTestWriteStencilIncrement;
extern int32_t DepthPresetTestEqual;
extern int32_t DepthPresetTestLessWrite;
extern int32_t DepthPresetDefault;
extern int32_t FilterPoint;
extern int32_t FilterBilinear;
extern int32_t FilterMinLinear;
extern int32_t FilterMagLinear;
extern int32_t FilterTrilinear;
extern int32_t FilterMinPointMagMipLinear;
extern int32_t AddressClamp;
extern int32_t AddressWrap;
extern int32_t AddressClamp3D;
extern int32_t AddressClampMirrorV;
extern int32_t AddressWrap3D;
extern int32_t AddressWrapClampW;
extern int32_t AddressClampUWrapV;
extern int32_t AddressWrapUClampV;
extern int32_t AddressBorderWhite;
extern int32_t AddressBorderBlack;

// Device values the keys carry.
enum GpuBlend : uint32_t {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSourceColour = 3,
  kBlendSourceAlpha = 5,
  kBlendInverseSourceAlpha = 6,
  kBlendSecondSourceColour = 16,
};
inline constexpr uint32_t kBlendOpAdd = 1;
enum GpuComparison : uint32_t {
  kCompareNever = 1,
  kCompareLess = 2,
  kCompareEqual = 3,
  kCompareLessEqual = 4,
  kCompareGreater = 5,
  kCompareAlways = 8,
};
enum GpuStencilOp : uint32_t {
  kStencilKeep = 1,
  kStencilReplace = 3,
  kStencilIncrementSaturate = 4,
  kStencilIncrement = 7,
  kStencilDecrement = 8,
};
enum GpuAddress : uint32_t {
  kAddressWrap = 1,
  kAddressMirror = 2,
  kAddressClamp = 3,
  kAddressBorder = 4
};
inline constexpr uint32_t kAnisotropicFilter = 0x55;

// ---- key builders ----
uint32_t MakeBlendKey(uint32_t source, uint32_t destination, uint32_t operation,
                      uint32_t sourceAlpha, uint32_t destinationAlpha, uint32_t alphaOperation);
// Stencil off, masks 255.
uint64_t MakeDepthKey(bool depth, bool write, uint32_t comparison);
// The second stencil set: keep, keep, keep, never.
uint64_t MakeStencilKey(bool depth, bool write, uint32_t comparison, uint32_t fail,
                        uint32_t depthFail, uint32_t pass, uint32_t stencilComparison,
                        uint32_t readMask, uint32_t writeMask);
uint64_t MakeTwoSidedStencilKey(bool depth, bool write, uint32_t comparison, uint32_t fail,
                                uint32_t depthFail, uint32_t pass, uint32_t stencilComparison,
                                uint32_t backFail, uint32_t backDepthFail, uint32_t backPass,
                                uint32_t backComparison, uint32_t readMask, uint32_t writeMask);
// W clamp.
uint64_t MakeAddressKey2D(uint32_t u, uint32_t v, uint32_t border);
uint64_t MakeAddressKey3D(uint32_t u, uint32_t v, uint32_t w, uint32_t border);
// Filters 0 point, 1 linear, 2 anisotropic; comparison 1 is none.
uint32_t MakeFilterKey(uint32_t min, uint32_t mag, uint32_t mip, uint32_t maxAnisotropy,
                       uint32_t comparison);

// The descriptions keys give.
GpuRenderTargetBlend DescribeTargetBlend(uint32_t key, bool enabled, uint32_t writeMask);
GpuDepthStencilDesc DescribeDepthStencil(uint64_t key);
// Entries 12 to 17 of the render state's value table: fill, cull, depth
// bias, slope-scaled bias, multisample, scissor.
struct RasterizerValues {
  uint32_t fill = 0;
  uint32_t cull = 0;
  int32_t depthBias = 0;
  float slopeScaledBias = 0;
  uint32_t multisample = 0;
  uint32_t scissor = 0;
};
GpuRasterizerDesc DescribeRasterizer(const RasterizerValues& values);
// The device filter a filter key gives.
uint32_t FilterFromKey(uint32_t key);

struct StatePresetLists {
  static constexpr size_t kCapacity = 64;
  std::vector<uint32_t> blend;
  std::vector<uint64_t> depthStencil;
  std::vector<uint64_t> address;
};

// The mip LOD bias and the LOD limits the sampler states take.
struct SamplerLod {
  float mipLodBias = 0;
  int16_t maxLod = 1000;
  int16_t minLod = 0;
  uint64_t Packed() const;
};

class StateObjectCaches {
 public:
  static constexpr uint32_t kBlendRows = 2;
  static constexpr uint32_t kWriteMasks = 16;
  static constexpr uint32_t kPresets = 64;

  explicit StateObjectCaches(const StatePresetLists& presets) : presets_(presets) {}

  // The caches exist with a device only.
  void Create(RenderDevice& device);
  void Destroy();
  bool Exists() const { return device_ != nullptr; }

  // No reference is handed over; null for none.
  GpuState* BlendState(uint32_t row, bool independent, const std::array<int32_t, 8>& presets,
                       const std::array<uint8_t, 8>& writeMasks);
  GpuState* DepthStencilState(int32_t preset);
  GpuState* RasterizerState(const RasterizerValues& values);
  GpuState* SamplerState(int32_t addressPreset, int32_t filterKey);
  // A new depth-stencil preset's state, appended in key order.
  void DepthStencilPresetAdded(size_t index);
  void SetLod(const SamplerLod& lod);

  // Releases every object; then remakes the mask-15 blend states and the
  // depth-stencil list.
  void ReleaseAll();
  void Rebuild();

  uint32_t BlendStatesMade() const { return blendMade_; }
  uint32_t RasterizerStatesMade() const { return rasterizerMade_; }
  uint32_t SamplerStatesMade() const { return samplerMade_; }
  size_t LodRowSetCount() const { return lodSets_.size(); }

 private:
  using StatePtr = std::shared_ptr<GpuState>;
  template <typename Key>
  struct SortedMap {
    std::vector<std::pair<Key, StatePtr>> entries;
    StatePtr* Find(Key key);
    StatePtr& Insert(Key key, StatePtr state);
  };
  struct IndependentEntry {
    uint64_t presets = 0;
    SortedMap<uint32_t> byMasks;
  };
  struct LodRowSet {
    uint64_t lod = 0;
    SamplerLod values;
    std::unique_ptr<std::array<SortedMap<uint32_t>, kPresets>> rows;
  };

  StatePtr MakeBlend(uint32_t row, bool independent, const std::array<int32_t, 8>& presets,
                     const std::array<uint8_t, 8>& writeMasks);
  StatePtr MakeDepthStencil(uint64_t key);
  LodRowSet& CurrentLodSet();

  const StatePresetLists& presets_;
  RenderDevice* device_ = nullptr;
  std::vector<StatePtr> simpleBlend_;  // row x mask x preset
  std::array<std::vector<IndependentEntry>, kBlendRows> independent_;
  std::vector<StatePtr> depthStencil_;
  std::array<SortedMap<uint64_t>, 32> rasterizer_;
  std::vector<LodRowSet> lodSets_;  // sorted by packed LOD
  SamplerLod lod_;
  size_t currentLod_ = 0;
  uint32_t blendMade_ = 0;
  uint32_t rasterizerMade_ = 0;
  uint32_t samplerMade_ = 0;
};

}  // namespace zrn
