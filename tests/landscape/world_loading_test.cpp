/*
 * Writes small worlds to memory, reads them back and checks which cells, records and progress
 * calls the load leaves behind. Most tests first set the fake type bank's answers in types_, then
 * call WriteWorld and ReadWorld and look into the Landscape; the answers must be in place before
 * the read, which uses them to decide what stays loaded. The StaticEntityIndex is also tested
 * alone against a brute-force search, and two tests feed bytes that are cut short or are no world
 * at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "entities/entity_type_classes.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "tests/landscape/world_loading_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace world_loading_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TestAIType;

class WorldLoadingTest : public vorn::test::WorldLoadingFixture {};

// What the load display was told, in order: 'S' size, 'P' position,
// 'R' refresh, 'E' end.
class ProgressRecordingWorld final : public LandscapeWorld {
 public:
  // Installing hands back the world that was there before; the destructor puts it back, so a
  // display covers just the scope it is declared in.
  ProgressRecordingWorld() : previous_(InstallLandscapeWorld(this)) {}
  ~ProgressRecordingWorld() override { InstallLandscapeWorld(previous_); }
  void RefreshProgress() const override { steps.emplace_back('R', 0); }
  void StartLoadProgress(uint64_t total) const override { steps.emplace_back('S', total); }
  void SetLoadProgress(uint64_t position) const override { steps.emplace_back('P', position); }
  void EndLoadProgress() const override { steps.emplace_back('E', 0); }
  mutable std::vector<std::pair<char, uint64_t>> steps;

 private:
  LandscapeWorld* previous_;
};

TEST_F(WorldLoadingTest, ACellWhoseTypeMustExistStaysLoadedForTheWorldsLife) {
  // The crate's cell asks for the pass; its model is not in the bank yet
  // and its type needs an instance for the world's life.
  types_.loaded.erase("crate.p3d");
  types_.byModel["crate.p3d"] = Ref<EntityType>(new TestAIType(true));
  Landscape& world = ReadWorld(WriteWorld());
  // A bare pointer that takes no use of its own, so the count below shows only what the load
  // itself holds.
  ObjectListFull* const kept = world._objectGrid.Get(7, 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(FileIds(kept), (std::vector<int32_t>{40}));
  EXPECT_EQ(kept->UseCount(), 1);
  EXPECT_FALSE(world.ObjectListsCached()->Contains(*kept));
  // Emptying the cache must not touch the list: the use held since the load keeps it out of there.
  world.ObjectListsCached()->FreeAll();
  EXPECT_EQ(world._objectGrid.Get(7, 1), kept);
  { const ObjectListRef use = world.UseObjects(7, 1, 0); }
  // The short use ends at 1 and not at 0, so its release does not hand the list to the cache.
  EXPECT_EQ(kept->UseCount(), 1);
  EXPECT_FALSE(world.ObjectListsCached()->Contains(*kept));
  // Cell (0, 0) asks for no pass: nothing of it is there.
  EXPECT_EQ(world._objectGrid.Get(0, 0), nullptr);
}

TEST_F(WorldLoadingTest, TheLoadDisplayRunsFromTheFilesSizeThroughRisingPositionsToOneEnd) {
  types_.loaded.erase("crate.p3d");
  types_.byModel["crate.p3d"] = Ref<EntityType>(new TestAIType(true));
  const std::vector<char> bytes = WriteWorld();
  // Installed after WriteWorld, so that steps holds the calls of the read alone.
  ProgressRecordingWorld display;
  ReadWorld(bytes);
  const auto& steps = display.steps;
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps.front(), std::make_pair('S', static_cast<uint64_t>(bytes.size())));
  EXPECT_EQ(steps.back().first, 'E');
  uint64_t last = 0;
  int positions = 0;
  // The bounds leave out the first and last step, checked above; between them neither a second
  // start nor an early end may appear.
  for (size_t i = 1; i + 1 < steps.size(); ++i) {
    EXPECT_NE(steps[i].first, 'S') << i;
    EXPECT_NE(steps[i].first, 'E') << i;
    if (steps[i].first != 'P') continue;
    ++positions;
    EXPECT_GE(steps[i].second, last) << i;
    EXPECT_LE(steps[i].second, bytes.size()) << i;
    last = steps[i].second;
  }
  // The grids, the heights and the crate's examined cell each moved it.
  EXPECT_GE(positions, 8);
  EXPECT_GT(last, 0u);
}

TEST_F(WorldLoadingTest, AFileRefusedInsideItsGridsStillEndsTheLoadDisplay) {
  std::vector<char> bytes = WriteWorld();
  // The first third is enough for the display to start, but the data runs out before the load is
  // done.
  bytes.resize(bytes.size() / 3);
  ProgressRecordingWorld display;
  Landscape& world = NewLandscape();
  world._worldName = "cut.wrp";
  world.ReadWorldFile(std::make_unique<QIStrStream>(bytes.data(), static_cast<int32_t>(bytes.size())), nullptr);
  ASSERT_FALSE(display.steps.empty());
  EXPECT_EQ(display.steps.front().first, 'S');
  EXPECT_EQ(display.steps.back().first, 'E');
  EXPECT_EQ(std::count_if(display.steps.begin(), display.steps.end(), [](const auto& step) { return step.first == 'E'; }),
            1);
}

TEST_F(WorldLoadingTest, ACellWhoseTypesNeedNoInstanceIsLeftInTheFile) {
  types_.loaded.erase("crate.p3d");
  // The same set-up as for the cell that stays loaded, but for this false.
  types_.byModel["crate.p3d"] = Ref<EntityType>(new TestAIType(false));
  Landscape& world = ReadWorld(WriteWorld());
  EXPECT_EQ(world._objectGrid.Get(7, 1), nullptr);
}

TEST_F(WorldLoadingTest, TypedPlacementsOfAITypesBecomeRecordsFoundAroundTheirPosition) {
  const int64_t houseId = static_cast<int64_t>((uint64_t{1} << 63) | 7u);
  // Both ids have the top bit set and the file id in the low bits, with the cell's x from bit 23
  // and its z from bit 43. The crate at (75, 15) gives cell (7, 1) and file id 40; the house in
  // cell (0, 0) adds only its 7.
  const int64_t crateId = static_cast<int64_t>((uint64_t{1} << 63) | (uint64_t{7} << 23) | (uint64_t{1} << 43) | 40u);
  types_.byClass["Land_house"] = Ref<EntityType>(new TestAIType(false));
  types_.byClass["Land_crate"] = Ref<EntityType>(new TestAIType(true));
  types_.byClass["Land_rock"] = Ref<EntityType>(new EntityPlainType(ParamEntryPtr(), 0));
  RecordingFrameFunctions recorder;
  Landscape& world = ReadWorld(WriteWorld({{"Land_house", "house.p3d", {5, 0, 5}, houseId},
                                           {"Land_crate", "crate.p3d", {75, 0, 15}, crateId},
                                           {"Land_rock", "rock.p3d", {40, 0, 40}, 0x1234},
                                           {"Land_unknown", "none.p3d", {1, 0, 1}, 0x5678}}));
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Non-AI type Land_rock"));
  // Only the house gives a record: the crate's type needs a lasting instance, the rock's is no AI
  // type and Land_unknown has no type.
  ASSERT_EQ(world.StaticEntityRecords().size(), 1u);
  const StaticEntityRecord& record = world.StaticEntityRecords()[0];
  EXPECT_EQ(record.objectId, houseId);
  EXPECT_EQ(record.type.Get(), types_.byClass["Land_house"].Get());
  // The record stands for the object without loading its cell.
  EXPECT_EQ(world._objectGrid.Get(0, 0), nullptr);
  const ObjectLink link = record.Link();
  ASSERT_NE(link.Get(), nullptr);
  EXPECT_EQ(link.Get()->CreationId(), 7);

  // Filed under the square of one cell around the position.
  std::vector<int32_t> found;
  // With 10 m cells the house at (5, 5) is filed from -5 to 15 on both axes, so 12 to 13 finds it
  // and 16 onwards does not.
  world.StaticEntities().Query({12, 12, 13, 13}, found);
  EXPECT_EQ(found, (std::vector<int32_t>{0}));
  found.clear();
  world.StaticEntities().Query({16, 16, 30, 30}, found);
  EXPECT_TRUE(found.empty());
  EXPECT_FLOAT_EQ(world.StaticEntities().Side(), 100.0f);
}

TEST(StaticEntityIndex, RectanglesDescendWhileTheyFitALooseChildAndAreFoundWhereverTheyLie) {
  StaticEntityIndex index;
  index.Reset(100.0f);
  index.Insert({1, 1, 2, 2}, 0);        // deep in a corner
  index.Insert({45, 45, 55, 55}, 1);    // across the centre: the looseness keeps it one level down
  index.Insert({-5, -5, 105, 105}, 2);  // wider than the root: the root
  index.Insert({30, 30, 30, 30}, 3);    // a point, widened
  EXPECT_GT(index.DepthOf(0), 3);
  // Each half of the root is 50 wide and the rectangle overshoots it by 5, which the margin at
  // depth 1 takes and that of a smaller child does not.
  EXPECT_EQ(index.DepthOf(1), 1);
  EXPECT_EQ(index.DepthOf(2), 0);
  EXPECT_GT(index.DepthOf(3), 3);
  // Every item against brute force over a grid of queries.
  const std::vector<StaticEntityIndex::Rect> rects = {{1, 1, 2, 2}, {45, 45, 55, 55}, {-5, -5, 105, 105},
                                                      {29.9875f, 29.9875f, 30.0125f, 30.0125f}};
  // Queries start at -10 and run to 102.5 in steps of 7.5, so some lie beyond the root's 0 to 100,
  // where rectangle 2 must still be found.
  for (float x = -10; x < 110; x += 7.5f) {
    for (float z = -10; z < 110; z += 7.5f) {
      const StaticEntityIndex::Rect query{x, z, x + 4, z + 4};
      std::vector<int32_t> found;
      index.Query(query, found);
      std::sort(found.begin(), found.end());
      std::vector<int32_t> expected;
      for (size_t i = 0; i < rects.size(); ++i) {
        const auto& r = rects[i];
        if (r.x0 <= query.x1 && query.x0 <= r.x1 && r.z0 <= query.z1 && query.z0 <= r.z1) {
          expected.push_back(static_cast<int32_t>(i));
        }
      }
      EXPECT_EQ(found, expected) << x << "," << z;
    }
  }
}

TEST_F(WorldLoadingTest, BytesThatAreNoWorldFileAreRefused) {
  const std::string text = "not a world at all";
  Landscape& world = NewLandscape();
  EXPECT_FALSE(world.ReadWorldFile(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())),
                                   nullptr));
}

}  // namespace world_loading_test
