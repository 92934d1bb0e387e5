// The sun's cascades: their splits, the caster test that picks cascades
// for a box, the ranges of the cascade list, the shadow pass on the
// recording device and the rotation texture.

#include "src/render/pipeline/pipeline_cascades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendstates.h"
#include "tests/src/render/pipeline/pass_test_support.h"

namespace zrn {
namespace {

// The first split before limiting is near + (far - near) / 4^(count - 1): the divisor is 64 for
// four cascades and 4 for two. The third case gives 0.1 + 999.9 / 64 = 15.7, which lies between
// the limits 4 and 17 of a 2048 map and so stays.
TEST(CascadeSplits, TheFirstSplitIsKeptWithinTheMapsLimits) {
  struct Case {
    uint32_t count;
    float far;
    uint32_t mapSize;
    float firstSplit;
  } const cases[] = {
      {4, 2000, 2048, 17},                  // 0.1 + 1999.9 / 64 = 31.3: pulled down to 3 * 3 + 8
      {4, 100, 2048, 4},                    // 1.66: pushed up to 0.5 * 3 + 2.5
      {4, 1000, 2048, 0.1f + 999.9f / 64},  // within the limits
      {4, 2000, 512, 8},                    // B = 0
      {2, 100, 4096, 0.1f + 99.9f / 4},     // 25.1, below 3 * 7 + 8: kept
  };
  for (const Case& c : cases) {
    const auto splits = CascadeSplits(c.count, 0.1f, c.far, c.mapSize);
    EXPECT_NEAR(splits[1], c.firstSplit, 1e-3) << c.far << " " << c.mapSize;
    EXPECT_EQ(splits[0], 0.1f);
    EXPECT_EQ(splits[c.count], c.far) << "the last split stays at the shadow distance";
  }
  // Every inner split moves by the same amount.
  const auto plain = CascadeSplits(4, 0.1f, 2000, 65536);
  // Only the map size differs between the two calls, so whatever shift shows at split 1 has to
  // show at splits 2 and 3 as well.
  const auto pulled = CascadeSplits(4, 0.1f, 2000, 2048);
  EXPECT_NEAR(plain[2] - pulled[2], plain[1] - pulled[1], 1e-3);
  EXPECT_NEAR(plain[3] - pulled[3], plain[1] - pulled[1], 1e-3);
  const auto one = CascadeSplits(1, 0.1f, 300, 2048);
  EXPECT_EQ(one[1], 300) << "one cascade has no inner split to limit";
}

// Four nested boxes around the origin (half sizes 1, 2, 4, 8 for cascades
// 0 to 3), their far caps shared; no receiver planes.
CascadeData NestedBoxes() {
  CascadeData data;
  data.count = 4;
  for (uint32_t c = 0; c < 4; ++c) {
    // The shift doubles the half size per cascade, so a box that fits cascade c also fits the
    // larger ones. The mask tests rely on that nesting.
    const float h = static_cast<float>(1 << c);
    PlaneSet& planes = data.cascades[c].planes;
    planes.Add(Plane{{-1, 0, 0}, h});
    planes.Add(Plane{{0, -1, 0}, h});
    planes.Add(Plane{{1, 0, 0}, h});
    planes.Add(Plane{{0, 1, 0}, h});
    planes.Add(Plane{{0, 0, -1}, h});
    planes.Add(Plane{{0, 0, 1}, 100});
  }
  // Bit numbers follow the order of the Add calls. The cap with distance 100 is added sixth, so it
  // is bit 5, and it is the one plane that is equal in the four sets.
  data.sharedMask = 1u << 5;
  return data;
}

Box3 Around(const Vector3& centre, float half) {
  return {centre - Vector3{half, half, half}, centre + Vector3{half, half, half}};
}

TEST(ShadowMask, AnObjectWhollyInsideACascadeIsNotDrawnIntoTheNextLargerOne) {
  const CascadeData data = NestedBoxes();
  // Cascade c is bit 3 - c, so cascade 0 is 0x8 and cascade 3 is 0x1. The box around x = 3 spans
  // 2.5 to 3.5: outside half sizes 1 and 2, inside 4, hence 0x2, and cascade 3 is dropped because
  // cascade 2 holds the box whole. The box around x = 1 spans 0.5 to 1.5, so it crosses cascade
  // 0's edge and needs cascade 1 too: 0x8 | 0x4 = 0xC.
  struct Case {
    const char* what;
    Box3 box;
    uint32_t mask;
  } const cases[] = {
      {"inside all four: cascade 0 alone", Around({0, 0, 0}, 0.5f), 0x8},
      {"inside cascades 2 and 3 only: cascade 2", Around({3, 0, 0}, 0.5f), 0x2},
      {"across cascade 0's edge: cascades 0 and 1", Around({1, 0, 0}, 0.5f), 0xC},
      {"inside cascade 3 only", Around({6, 0, 0}, 0.5f), 0x1},
      {"outside every cascade", Around({20, 0, 0}, 0.5f), 0},
      {"beyond the shared far cap", Around({0, 0, 200}, 0.5f), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetShadowMask(data, c.box), c.mask) << c.what;
  EXPECT_EQ(GetShadowMask(CascadeData{}, Around({}, 1)), 0u) << "a view without cascades";
}

TEST(ShadowMask, RainAndReceiverPlanesDecideForBoxesOutsideTheCascades) {
  CascadeData data = NestedBoxes();
  // Receivers: the box |x|, |y|, |z| <= 50; every plane faces away from the sun.
  const Vector3 normals[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (const Vector3& n : normals) data.receivers.Add(Plane{n, 50});
  // One bit for each of the six receiver planes added above.
  data.complementMask = 0x3F;
  data.rainValue = 1;
  data.rainFall = {0, -1, 0};
  // Above the receivers: rain falling from it reaches them.
  EXPECT_EQ(GetShadowMask(data, Around({0, 120, 0}, 1)), kRainMaskBit);
  // The box's underside is at 299, which is 249 above the receivers' top at 50. The box at 120 has
  // only 69 to fall. Both lie outside the largest cascade, whose half size is 8, so no cascade bit
  // can appear.
  EXPECT_EQ(GetShadowMask(data, Around({0, 300, 0}, 1)), 0u) << "more than 200 above";
  // A box among the receivers gets both answers: the rain bit and cascade 0.
  EXPECT_EQ(GetShadowMask(data, Around({0, 0, 0}, 0.5f)), kRainMaskBit | 0x8);
  EXPECT_EQ(GetShadowMask(data, Around({400, 0, 0}, 1)), 0u) << "more than 200 across the rain";
  // Same box as in the first check, so the rain value alone makes the difference.
  data.rainValue = 0;
  EXPECT_EQ(GetShadowMask(data, Around({0, 120, 0}, 1)), 0u);
}

// Owns the instances and the record its list points to, so it has to outlive any use of the list.
struct CascadeList {
  std::deque<PipelineInstance> instances;
  MeshDrawRecord record;
  MeshItemSet list;

  explicit CascadeList(std::initializer_list<uint32_t> masks) {
    // The direction is set before sorting. Descending order puts the items with cascade 0's bit
    // first, which the range search depends on.
    list.SetDescending(true);
    for (const uint32_t mask : masks) {
      instances.emplace_back();
      list.Push(MeshItem{&record, &instances.back(), static_cast<int32_t>(mask << 27)});
    }
    list.Sort();
  }
};

// Collects the runs NextCascadeRange reports by calling it as a pass would: the end of one run is
// the cursor of the next call.
std::vector<std::pair<uint32_t, uint32_t>> Ranges(const MeshItemSet& list, uint32_t cascade,
                                                  uint32_t count, uint32_t viewMask) {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  uint32_t cursor = 0, end = 0;
  // The bound ends the test if the search never reports that it is done.
  for (int guard = 0; guard < 20; ++guard) {
    const bool more = NextCascadeRange(list, cascade, count, viewMask, cursor, end);
    // The range is stored before `more` is looked at, because the last run can arrive together
    // with false. An empty range is skipped.
    if (end > cursor) ranges.emplace_back(cursor, end);
    if (!more) break;
    cursor = end;
  }
  return ranges;
}

TEST(CascadeRanges, EachCascadeFindsTheRunsOfItsBit) {
  using Ranges_ = std::vector<std::pair<uint32_t, uint32_t>>;
  const CascadeList one({1, 1, 1});
  EXPECT_EQ(Ranges(one.list, 0, 1, 1), (Ranges_{{0, 3}})) << "one cascade: the whole list once";

  // Sorted descending: 0xC, 0xC, 0x8, 0x6, 0x4, 0x3, 0x1.
  const CascadeList four({0x4, 0xC, 0x1, 0x8, 0x6, 0x3, 0xC});
  EXPECT_EQ(Ranges(four.list, 0, 4, 0xF), (Ranges_{{0, 3}})) << "cascade 0 leads: a prefix";
  // Cascade 1 is bit 0x4. Positions 0 and 1 (0xC) have it, position 2 (0x8) does not, positions 3
  // and 4 (0x6, 0x4) do, which gives two runs.
  EXPECT_EQ(Ranges(four.list, 1, 4, 0xF), (Ranges_{{0, 2}, {3, 5}}));
  EXPECT_EQ(Ranges(four.list, 2, 4, 0xF), (Ranges_{{3, 4}, {5, 6}}));
  // Cascade 3 is bit 0x1, held by 0x3 and 0x1 at positions 5 and 6: one run up to the end of the
  // list.
  EXPECT_EQ(Ranges(four.list, 3, 4, 0xF), (Ranges_{{5, 7}}));
  // View mask 0xE lacks bit 0x1, so the answer is empty although the list itself has such items.
  EXPECT_TRUE(Ranges(four.list, 3, 4, 0xE).empty()) << "no item of the view has cascade 3";
}

TEST(CascadeSetup, CascadesNestAroundTheCameraAndPickTheSmallestForANearBox) {
  PipelineCamera camera;
  // Away from the origin, so cascades placed around the world's origin instead of the camera would
  // fail the near and far checks below.
  camera.position = {100, 5, -40};
  camera.nearDistance = 0.1f;
  camera.farDistance = 500;
  CascadeSetup setup;
  setup.sunDirection = Vector3{0.3f, 0.9f, 0.2f}.Normalized();
  setup.cascadeCount = 4;
  setup.mapSize = 2048;
  setup.aspect = 1;
  setup.shadowDistance = 120;
  CascadeData data;
  // Passed in as the shadow distance and changed by the call, which is why it is compared with 120
  // afterwards.
  float extent = 120;
  SetupCascades(data, setup, camera, PlaneSet{}, extent);
  ASSERT_EQ(data.count, 4u);
  EXPECT_GT(extent, 120) << "the set's depth range is added";
  for (uint32_t c = 1; c < 4; ++c)
    EXPECT_GT(data.cascades[c].width, data.cascades[c - 1].width) << c;
  EXPECT_EQ(data.sharedMask & (1u << 5), 1u << 5) << "the far cap is always shared";
  // The third basis axis points away from the sun, so its dot product with the direction to the
  // sun is -1.
  EXPECT_NEAR(data.basis[2].Dot(data.sunDirection), -1, 1e-5);
  EXPECT_NEAR(data.basis[0].Dot(data.basis[1]), 0, 1e-5);

  const Vector3 ahead = camera.position + Vector3{0, 0, 1};
  EXPECT_EQ(GetShadowMask(data, Around(ahead, 0.2f)), 0x8u) << "near the camera: cascade 0 only";
  // 90 is within the shadow distance of 120, so the last cascade has to reach it. The exact mask
  // is left open, since a middle cascade may take the box too.
  const Vector3 far = camera.position + Vector3{0, 0, 90};
  const uint32_t farMask = GetShadowMask(data, Around(far, 0.2f));
  EXPECT_EQ(farMask & 0x8, 0u) << "90 ahead is beyond cascade 0";
  EXPECT_NE(farMask & 0x1, 0u) << "but inside the last cascade";

  setup.aspect = 0;
  // Reuses the filled data on purpose: the count has to go from 4 back to 0, not merely stay at
  // its initial value.
  SetupCascades(data, setup, camera, PlaneSet{}, extent);
  EXPECT_EQ(data.count, 0u) << "no aspect ratio, no cascades";
}

TEST(CascadeSetup, CastersOutsideTheViewCountOnlyOnItsSunSide) {
  PipelineCamera camera;  // at the origin, looking along +z
  camera.farDistance = 500;
  CascadeSetup setup;
  // Almost straight up, so "sun side" means larger y. The two boxes below share x and z and differ
  // in height alone.
  setup.sunDirection = Vector3{0.05f, 1, 0.05f}.Normalized();
  setup.cascadeCount = 4;
  setup.mapSize = 2048;
  setup.aspect = 1;
  setup.shadowDistance = 120;
  CascadeData data;
  float extent = 120;
  SetupCascades(data, setup, camera, PlaneSet{}, extent);
  ASSERT_EQ(data.count, 4u);
  EXPECT_NE(GetShadowMask(data, Around({0, 30, 20}, 1)), 0u)
      << "above the view, between it and the sun";
  EXPECT_EQ(GetShadowMask(data, Around({0, -50, 20}, 1)), 0u)
      << "below the view: it shades nothing seen";
}

TEST(CascadeSetup, TheSunDirectionIsQuantised) {
  const Vector3 exact = QuantiseSunDirection({1, 0, 0});
  EXPECT_NEAR(exact.x, 1, 1e-6);
  // A change below a step leaves the direction as it was.
  const Vector3 a = QuantiseSunDirection(Vector3{0.5f, 0.8f, 0.3f}.Normalized());
  // The change of 0.000001 turns the direction by less than 0.0001 degrees, against a step of
  // about 0.02 degrees. The results are compared exactly because both inputs have to land on the
  // same step.
  const Vector3 b = QuantiseSunDirection(Vector3{0.5f, 0.8f, 0.300001f}.Normalized());
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
  // Turns the y component back into an elevation in degrees and multiplies by 48, so a quantised
  // direction gives a whole number up to float error.
  const float elevation = std::asin(a.y) * 180 / 3.14159265f * 48;
  EXPECT_NEAR(elevation, std::round(elevation), 1e-2) << "a whole number of 1/48 degree steps";
}

TEST(ShadowRotTexels, EachTexelHoldsTheRotationOfItsAngle) {
  // 32 rows of 128 bytes. The second argument of the fill is the row pitch, so row 1 starts at
  // byte 128.
  std::vector<uint8_t> texels(32 * 128);
  FillShadowRotTexels(texels.data(), 128);
  EXPECT_EQ(texels[0], 255);  // a = 0: cos 1, sin 0
  // A component v is stored as (v + 1) * 127.5, cut to a byte. Zero gives 127.5 and so 127, not
  // 128; one gives 255. The four bytes are cos, sin, -sin, cos.
  EXPECT_EQ(texels[1], 127);
  EXPECT_EQ(texels[2], 127);
  EXPECT_EQ(texels[3], 255);
  // Row 0, column 1: a = trunc(1.3 + 2.7 + 1.1) = 5.
  EXPECT_EQ(texels[4], static_cast<uint8_t>((std::cos(5.0f) + 1) * 127.5f));
  EXPECT_EQ(texels[5], static_cast<uint8_t>((std::sin(5.0f) + 1) * 127.5f));
  EXPECT_EQ(texels[6], static_cast<uint8_t>((-std::sin(5.0f) + 1) * 127.5f));
  // Row 1, column 0: a = trunc(1.3 + 4.1 + 1.5) = 6.
  EXPECT_EQ(texels[128], static_cast<uint8_t>((std::cos(6.0f) + 1) * 127.5f));
}

class ShadowPassTest : public pass_test::PassFixture {};

TEST_F(ShadowPassTest, WithoutASunShadowTheMaskIsClearedWhite) {
  CascadeData data = NestedBoxes();
  ShadowPassInput input;  // the sun casts no shadow
  // Drops what the device recorded during setup, so the counts below belong to the pass alone.
  Device().calls.clear();
  RenderShadowPass(Context(), data, input);
  EXPECT_EQ(CountCalls("ClearRenderTargetView"), 1u);
  EXPECT_TRUE(LastClearWhite());
  EXPECT_EQ(Classes().calls, std::vector<std::string>{}) << "nothing is drawn";
}

TEST_F(ShadowPassTest, EachCascadeDrawsItsItemsAndAnEmptyOneIsStillCleared) {
  CascadeData data = NestedBoxes();
  // 0xB is 1011 in binary: bit 0x4, cascade 1, is off. The list agrees, with two items for cascade
  // 0 and one each for cascades 2 and 3.
  data.viewMask = 0xB;  // nothing in cascade 1
  MeshItemSet& list = Items().List(true, {0x8, 0x8, 0x2, 0x1});
  ShadowPassInput input;
  input.cascadeList = &list;
  input.sunCastsShadows = true;
  input.shadowsDrawn = true;
  input.mapSize = 64;
  for (uint32_t c = 0; c < 4; ++c) input.maps[c] = DepthMap();
  // Starts the four slots on a different filter, so finding FilterPoint afterwards proves that the
  // pass set it.
  for (uint32_t c = 0; c < 4; ++c) renderer_.SetSamplerFilter(0, c, FilterBilinear);
  Device().calls.clear();
  RenderShadowPass(Context(), data, input);
  for (uint32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(renderer_.State().textures[RenderState::kPixelStage].filterKeys[c], FilterPoint)
        << "the resolve samples cascade map " << c << " unfiltered";
  }
  // 2 + 0 + 1 + 1 items. The masks have one bit each, so no item belongs to two cascades.
  EXPECT_EQ(Classes().draws, 4u) << "every cascade's items, each once";
  EXPECT_TRUE(data.cascades[0].drawn);
  EXPECT_FALSE(data.cascades[1].drawn);
  EXPECT_EQ(CountCalls("ClearDepthStencilView"), 4u) << "the empty cascade's map is cleared too";
  // Three views for the three cascades with items, against four depth clears: the empty cascade is
  // cleared without a view being pushed.
  EXPECT_EQ(Materials().pushedViews, 3u);
  EXPECT_EQ(Materials().depth, 0) << "every view pushed is popped";
  EXPECT_EQ(Materials().Vector(global_vector::kOriginOffset), (std::array<float, 4>{0, 0, 0, 0}));
}

// A material side whose engine-common class answers every resolve with
// the same two stand-in shaders, remembering what was asked.
struct AskedResolve {
  // The initial kind and level differ from what the test expects, so a lookup that is never called
  // fails the checks.
  ShadowResolve kind = ShadowResolve::kSpotLights;
  uint32_t level = 99;
  uint32_t count = 0;
};
// Global because the lookup is set as a plain function pointer, which can carry no state of its
// own.
AskedResolve gAsked;
// Only their addresses count. They are two objects, so the vertex and pixel shader pointers can be
// told apart, and nothing here reads through them.
const int kVertex = 0, kPixel = 0;

MaterialClass* AnyClass(const char*) {
  static int storage;
  // A non-null pointer that serves as a handle. RecordResolve ignores the class it is given, so
  // the storage is never read as one.
  return reinterpret_cast<MaterialClass*>(&storage);
}

ResolveShaders RecordResolve(MaterialClass&, ShadowResolve kind, uint32_t level, uint32_t count) {
  gAsked = {kind, level, count};
  return {reinterpret_cast<const RenderShader*>(&kVertex),
          reinterpret_cast<const RenderShader*>(&kPixel), 3};
}

TEST_F(ShadowPassTest, TheSunResolveBindsTheCombineShadersOfItsCascadeCount) {
  CascadeData data = NestedBoxes();
  MeshItemSet& list = Items().List(true, {0x1});
  ShadowPassInput input;
  input.cascadeList = &list;
  input.sunCastsShadows = true;
  input.shadowsDrawn = true;
  input.mapSize = 64;
  for (uint32_t c = 0; c < 4; ++c) input.maps[c] = DepthMap();
  // Both lookups are global settings. They have to be in place before the pass runs and are set
  // back to null right after it, so later tests do not call these functions.
  SetMaterialClassLookup(&AnyClass);
  SetResolveShaderLookup(&RecordResolve);
  RenderShadowPass(Context(), data, input);
  SetResolveShaderLookup(nullptr);
  SetMaterialClassLookup(nullptr);
  EXPECT_EQ(gAsked.kind, ShadowResolve::kSun);
  EXPECT_EQ(gAsked.level, 0u) << "a single-sampled scene depth";
  // The count handed to the lookup is the view's cascade count, 4, and not the number of cascades
  // with items, which is 1 here.
  EXPECT_EQ(gAsked.count, data.count);
  // The state still holds the resolve's shaders after the pass, which shows that they were bound
  // and not just looked up.
  EXPECT_EQ(renderer_.State().pixelShader, reinterpret_cast<const RenderShader*>(&kPixel));
  EXPECT_EQ(renderer_.State().vertexShader, reinterpret_cast<const RenderShader*>(&kVertex));
}

}  // namespace
}  // namespace zrn
