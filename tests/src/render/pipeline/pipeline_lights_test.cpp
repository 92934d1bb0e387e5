// The view's local lights: which are registered and how often, the faces
// that see a box, the batches of the light-list pass and what it draws.

#include "src/render/pipeline/pipeline_lights.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "core/memory/lockless_stack_alloc.h"
#include "tests/src/render/pipeline/pass_test_support.h"

namespace zrn {
namespace {

// Builds small light scenes by hand and checks the indices, masks, batches and draws that come out
// of them. BeginView has to run before AddLight, because the indices AddLight hands out count from
// 0 within one view. Those indices tie the rest together: they choose the face lists, appear as
// bytes in the merged light combinations, and are the numbers a batch holds. The batch tests call
// the ordering, batching and packing steps directly, while the pass test reaches them through
// RenderLightListPass and reads the recorded draws.
LightViewFacts Facts() {
  LightViewFacts facts;
  // One below the minLevel of 2 that the refusal test gives its demanding light.
  facts.lightLevel = 1;
  // Enters the size test: a light of range 1 near depth 5000 comes to about 0.4, far under the
  // limit of 30, while the range 10 spots near the origin pass easily.
  facts.targetHeight = 1000;
  return facts;
}

// The cone of 0.5 stays clear of the value 1, at which an unforced spot is refused. The direction
// keeps its default, and the mask and matrix checks rely on that axis running along +z.
LightState Spot(const Vector3& at, float range = 10) {
  LightState light;
  light.type = LightState::kSpot;
  light.position = at;
  light.range = range;
  light.cone = 0.5f;
  return light;
}

TEST(AddLight, EachLightIsRegisteredOncePerViewAndTheSixtyFifthIsRefused) {
  PipelineLights lights;
  lights.BeginView(Facts());
  std::deque<PipelineLight> scene(65);
  for (uint32_t i = 0; i < 64; ++i) {
    scene[i].state = Spot({static_cast<float>(i), 0, 10});
    EXPECT_EQ(lights.AddLight(scene[i], false), static_cast<int32_t>(i));
  }
  EXPECT_EQ(lights.AddLight(scene[3], false), 3) << "asked again: its first index";
  scene[64].state = Spot({0, 0, 5});
  EXPECT_EQ(lights.AddLight(scene[64], false), -1);
  EXPECT_EQ(lights.AddLight(scene[64], true), -1) << "answered once per view";
  // Neither the repeated question nor the two refusals took a slot.
  EXPECT_EQ(lights.Count(), 64u);

  // The two lights are now asked for in a new order, so an index kept from the last view would
  // show: light 3 had index 3 and must now get 1.
  lights.BeginView(Facts());
  EXPECT_EQ(lights.AddLight(scene[64], false), 0) << "a new view registers afresh";
  EXPECT_EQ(lights.AddLight(scene[3], false), 1) << "not the index of the view before";
}

TEST(AddLight, LightsThatCannotBeSeenAreRefusedUnlessForced) {
  LightState sun;
  sun.type = LightState::kSun;  // range 0
  LightState cone = Spot({0, 0, 5});
  cone.cone = 1;
  LightState dark = Spot({0, 0, 5}, 0);
  dark.type = LightState::kPoint;
  LightState demanding = Spot({0, 0, 5});
  demanding.minLevel = 2;
  const LightState tiny = Spot({0, 0, 5000}, 1);  // 2 / 5005 * 1000 < 30
  // With range 10 it reaches z = -40 at most, so it lies wholly outside a view that starts at z =
  // 0.
  const LightState behind = Spot({0, 0, -50});
  struct Case {
    const char* what;
    LightState light;
    bool force;
    bool added;
  } const cases[] = {
      {"the sun, whatever its range", sun, false, true},
      {"a spot with cone value 1", cone, false, false},
      {"a light of range 0", dark, false, false},
      {"a light of range 0, forced", dark, true, true},
      {"a light above the light level", demanding, false, false},
      {"a light too small on screen", tiny, false, false},
      {"a light outside the view", behind, false, false},
      {"a plain spot", Spot({0, 0, 5}), false, true},
  };
  for (const Case& c : cases) {
    // Register and light are both new for each case. An added light can therefore only get index
    // 0, and no answer from an earlier case can be returned again.
    PipelineLights lights;
    LightViewFacts facts = Facts();
    facts.planes.Add(Plane{{0, 0, -1}, 0});  // the view: z >= 0
    lights.BeginView(facts);
    PipelineLight light;
    light.state = c.light;
    EXPECT_EQ(lights.AddLight(light, c.force) >= 0, c.added) << c.what;
    // The answer is also kept in the light itself, where a refusal must read -1 and not an index.
    EXPECT_EQ(light.index.load(), c.added ? 0 : -1) << c.what;
  }
}

TEST(AddLight, ThreadsRegisteringTheSameLightsGetOneRecordEach) {
  PipelineLights lights;
  lights.BeginView(Facts());
  std::deque<PipelineLight> scene(40);
  for (uint32_t i = 0; i < scene.size(); ++i) scene[i].state = Spot({static_cast<float>(i), 0, 10});
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread appends only to its own inner vector, so the
  // answers need no lock.
  std::vector<std::vector<int32_t>> answers(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (PipelineLight& light : scene) answers[t].push_back(lights.AddLight(light, false));
    });
  // Joining comes before the reads below, which would otherwise race with the threads still
  // writing.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(lights.Count(), 40u);
  // Which light gets which index depends on timing, so the threads' answers are compared with each
  // other and not with fixed numbers.
  for (int t = 1; t < 4; ++t) EXPECT_EQ(answers[t], answers[0]);
  std::vector<bool> seen(40);
  // A refusal of -1 becomes a huge size_t, on which at() throws. Since 40 answers have to set 40
  // flags, a duplicate index would leave one flag unset and fail the count.
  for (const int32_t index : answers[0]) seen.at(static_cast<size_t>(index)) = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 40);
}

TEST(LightFaceMask, APointLightMarksTheFacesThatSeeTheBoxAndASpotItsFirstBit) {
  PipelineLights lights;
  lights.BeginView(Facts());
  PipelineLight point;
  point.state = Spot({0, 0, 0}, 10);
  point.state.type = LightState::kPoint;
  PipelineLight spot;
  spot.state = Spot({100, 0, 0}, 10);
  // The order fixes the indices: the point light is 0 and owns bits 0 to 5, the spot is 1 and
  // starts at bit 6.
  lights.AddLight(point, true);
  lights.AddLight(spot, true);
  // Six bits for each of 64 lights make 384 bits, which is 48 bytes.
  std::array<uint8_t, 48> mask{};
  ASSERT_TRUE(lights.GetLightFaceMask({{-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}}, mask));
  EXPECT_EQ(mask[0], 1u << 4) << "only the face looking along +z";
  // The mask still holds bit 4 from the call before. Expecting exactly bit 6 shows that the call
  // overwrites old contents and does not add to them.
  EXPECT_TRUE(lights.GetLightFaceMask({{99, 0, 3}, {101, 1, 4}}, mask));
  EXPECT_EQ(mask[0], 1u << 6) << "light 1's first bit";
  // The box is about 69 units from the point light and over 80 from the spot, both of which reach
  // only 10.
  EXPECT_FALSE(lights.GetLightFaceMask({{40, 40, 40}, {41, 41, 41}}, mask));
}

// Lights with shadow casters in their face lists, and one combination per
// light.
class LightBatches : public ::testing::Test {
 protected:
  LightBatches() { lights_.BeginView(Facts()); }
  // Returns the light's index, which follows the order of the calls. A caster is an item in the
  // light's face list 0, and that item alone makes the light count as shadowed.
  uint32_t AddSpot(bool casters) {
    PipelineLight& light = scene_.emplace_back();
    light.state = Spot({static_cast<float>(scene_.size()), 0, 10});
    const auto index = static_cast<uint32_t>(lights_.AddLight(light, true));
    if (casters) items_.Add(merged_.lists[PipelineThreadData::LightFaceList(index, 0)], 0);
    Combination({static_cast<uint8_t>(index)});
    return index;
  }
  // Writes the layout the merged list reads: a count, a zero byte, then the light indices. Light 5
  // alone becomes 1, 0, 5.
  void Combination(std::initializer_list<uint8_t> lights) {
    std::vector<uint8_t>& bytes = bytes_.emplace_back();
    bytes.push_back(static_cast<uint8_t>(lights.size()));
    bytes.push_back(0);
    bytes.insert(bytes.end(), lights);
    // The address is taken only after the last insert, since growing the vector would move its
    // bytes. The deque then keeps each vector in place as more are added.
    merged_.merged.Push(
        MergedLightCombination{merged_.merged.Count(), bytes.data(), {0, -1, -1, -1}});
  }
  std::vector<LightBatch> Batches(uint32_t layer) {
    const std::vector<uint32_t> order = CombinationLights(merged_.merged.View(), lights_.Count());
    const BatchFacts facts{&lights_, &merged_, layer, {}};
    std::vector<LightBatch> batches;
    size_t position = 0;
    uint32_t budget = 16;
    // Position lives outside the loop so that each call goes on where the last one stopped. An
    // empty batch ends the loop.
    for (LightBatch batch = NextLightBatch(facts, order, position, budget); batch.Size() != 0;
         batch = NextLightBatch(facts, order, position, budget))
      batches.push_back(batch);
    return batches;
  }

  PipelineLights lights_;
  std::deque<PipelineLight> scene_;
  PipelineThreadData merged_;
  pass_test::TestItems items_;
  std::deque<std::vector<uint8_t>> bytes_;
};

// A batch holds at most four shadowed spots. Lights are taken in order, so the fifth opens a
// second batch and the unshadowed light 5 follows it there.
TEST_F(LightBatches, FiveShadowedSpotsMakeTwoBatches) {
  for (int i = 0; i < 5; ++i) AddSpot(true);
  AddSpot(false);
  const std::vector<LightBatch> batches = Batches(0);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].shadowedSpots, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(batches[1].shadowedSpots, (std::vector<uint32_t>{4}));
  EXPECT_EQ(batches[1].spots, (std::vector<uint32_t>{5}));
  EXPECT_TRUE(Batches(3).empty()) << "layers other than 0 light nothing";
}

TEST_F(LightBatches, GlobalLightsAndLightsNoCombinationNamesArePassedOver) {
  AddSpot(false);
  PipelineLight global;
  global.state = Spot({0, 0, 10});
  global.state.flags = LightState::kGlobal;
  Combination({static_cast<uint8_t>(lights_.AddLight(global, true))});
  PipelineLight unnamed;
  unnamed.state = Spot({0, 0, 10});
  lights_.AddLight(unnamed, true);
  Combination({70});  // not a light of the view
  // The register holds three lights: 0 is plain, 1 is named but global, and 2 is registered but in
  // no combination. Only 0 is left to light anything.
  const std::vector<LightBatch> batches = Batches(0);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].spots, (std::vector<uint32_t>{0}));
}

TEST_F(LightBatches, ThePackedListCountsAndOrdersTheBatchsLights) {
  LightBatch batch;
  for (int i = 0; i < 4; ++i) AddSpot(false);
  // All four lights are registered as spots; the batch's vectors alone decide how each is packed.
  // The indices are dealt out so that the packed order, shadowed points, points, shadowed spots,
  // spots, reads 0, 1, 2, 3.
  batch.shadowedSpots = {2};
  batch.spots = {3};
  batch.shadowedPoints = {0};
  batch.points = {1};
  LocklessStackAlloc frame(0x1000, 1);
  const uint8_t* const packed = PackLightList(batch, lights_, frame);
  ASSERT_NE(packed, nullptr);
  // The two leading bytes count points and spots with the shadowed ones included, so each is 2.
  // The shadowed shares follow as 32-bit numbers at offsets 4 and 8.
  EXPECT_EQ(packed[0], 2);
  EXPECT_EQ(packed[1], 2);
  int32_t shadowedPoints = 0, shadowedSpots = 0;
  std::memcpy(&shadowedPoints, packed + 4, 4);
  std::memcpy(&shadowedSpots, packed + 8, 4);
  EXPECT_EQ(shadowedPoints, 1);
  EXPECT_EQ(shadowedSpots, 1);
  const uint32_t expected[] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    const LightRecord* record = nullptr;
    // The list holds 8-byte pointers to the register's own records, not copies. They start at
    // offset 16, so four of them end at byte 48.
    std::memcpy(&record, packed + 16 + 8 * i, sizeof record);
    EXPECT_EQ(record, &lights_.Record(expected[i])) << i;
  }
  LocklessStackAlloc full(16, 1);
  EXPECT_EQ(PackLightList(batch, lights_, full), nullptr) << "48 bytes in a 16-byte frame";
  EXPECT_EQ(lights_.RefusedPacks(), 1u);
}

class LightPassTest : public pass_test::PassFixture {};

TEST_F(LightPassTest, EachBatchDrawsTheLitListsOfItsCombinationsOnly) {
  LocklessStackAlloc frame(0x10000, 2);
  Items().material.flags = PipelineMaterial::kCastsShadows;
  PipelineLights lights;
  lights.BeginView(Facts());
  std::deque<PipelineLight> scene(5);
  PipelineThreadData merged;
  std::deque<std::vector<uint8_t>> bytes;
  for (uint8_t i = 0; i < 5; ++i) {
    scene[i].state = Spot({static_cast<float>(i), 0, 10});
    lights.AddLight(scene[i], true);
    // One caster for each light makes all five shadowed, which is more than one batch can take.
    Items().Add(merged.lists[PipelineThreadData::LightFaceList(i, 0)], 0);
    bytes.push_back({1, 0, i});
    merged.merged.Push(MergedLightCombination{i, bytes.back().data(), {0, -1, -1, -1}});
  }
  // Light 0's and light 4's objects: one each, in layer 0.
  Items().Add(merged.lists[PipelineThreadData::LitList(0, 0)], 1);
  Items().Add(merged.lists[PipelineThreadData::LitList(0, 4)], 2);
  LightPassInput input;
  input.lights = &lights;
  input.merged = &merged;
  input.frameMemory = &frame;
  // Every slot gets a depth map, as each shadowed spot of a batch needs one to draw into.
  for (RenderTarget*& map : input.spotMaps) map = DepthMap();

  // Lights 0 to 3 draw their maps, then combination 0's list is lit; light 4's map and combination
  // 4's list follow. Combinations 1 to 3 have no objects and so add no pass 6.
  RenderLightListPass(Context(), 0, input);
  // Five shadow maps of pass 3, then the lit lists in two batches.
  EXPECT_EQ(Classes().drawPasses, (std::vector<uint32_t>{3, 3, 3, 3, 6, 3, 6}));
  ASSERT_EQ(Classes().passData.size(), 7u);
  const auto* const second = static_cast<const uint8_t*>(Classes().passData[6]);
  EXPECT_EQ(second[1], 1) << "the second batch lights one spot";
  EXPECT_EQ(Materials().depth, 0);
  EXPECT_EQ(Materials().Vector(global_vector::kOriginOffset), (std::array<float, 4>{0, 0, 0, 0}));

  // A shadowed spot's matrix takes a point on its axis to the map's centre.
  const std::array<float, 16>& m = lights.Record(0).shadowMatrix;
  // Light 0 stands at z = 10, so this point is 5 units ahead of it, half its range.
  const float p[4] = {0, 0, 15, 1};
  // Multiplies one row of a row-major matrix with the point. The last term is added as it is
  // because p[3] is 1.
  const auto row = [&](int r) {
    return m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
  };
  // Has to hold before the divisions below, as a point behind the light would give a negative
  // value here.
  ASSERT_GT(row(3), 0);
  EXPECT_NEAR(row(0) / row(3), 0.5f, 1e-5);
  EXPECT_NEAR(row(1) / row(3), 0.5f, 1e-5);
  EXPECT_GT(row(2) / row(3), 0);
  EXPECT_LT(row(2) / row(3), 1);

  // The recorder keeps adding to its list, so the seven passes from before must go first.
  Classes().drawPasses.clear();
  RenderLightListPass(Context(), 2, input);
  EXPECT_TRUE(Classes().drawPasses.empty()) << "layer 2 draws no lit list";
}

TEST(OmniShadowRotTexels, TheGeneratorStateCarriesAcrossRegenerations) {
  // The generator's state is shared by the whole process, so the test sets its own starting point.
  ResetOmniShadowRotState();
  std::vector<uint8_t> first(32 * 128), second(32 * 128), again(32 * 128);
  FillOmniShadowRotTexels(first.data(), 128);
  FillOmniShadowRotTexels(second.data(), 128);
  EXPECT_NE(first, second);
  ResetOmniShadowRotState();
  FillOmniShadowRotTexels(again.data(), 128);
  EXPECT_EQ(first, again);
  // Byte 3 is map(cos theta), byte 0 map(sin theta): a unit pair.
  const float s = first[0] / 127.5f - 1, c = first[3] / 127.5f - 1;
  // One byte step is 1 / 127.5, about 0.008. An error of that size in both values moves the sum of
  // squares by at most about 0.022, which the tolerance of 0.03 covers.
  EXPECT_NEAR(s * s + c * c, 1, 0.03);
}

}  // namespace
}  // namespace zrn
