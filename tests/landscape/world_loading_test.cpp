#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "entities/entity_type_classes.h"
#include "landscape/landscape.h"
#include "tests/landscape/world_loading_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace world_loading_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TestAIType;

class WorldLoadingTest : public vorn::test::WorldLoadingFixture {};

TEST_F(WorldLoadingTest, ACellWhoseTypeMustExistStaysLoadedForTheWorldsLife) {
  // The crate's cell asks for the pass; its model is not in the bank yet
  // and its type needs an instance for the world's life.
  types_.loaded.erase("crate.p3d");
  types_.byModel["crate.p3d"] = Ref<EntityType>(new TestAIType(true));
  Landscape& world = ReadWorld(WriteWorld());
  ObjectListFull* const kept = world._objectGrid.Get(7, 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(FileIds(kept), (std::vector<int32_t>{40}));
  EXPECT_EQ(kept->UseCount(), 1);
  EXPECT_FALSE(world.ObjectListsCached()->Contains(*kept));
  world.ObjectListsCached()->FreeAll();
  EXPECT_EQ(world._objectGrid.Get(7, 1), kept);
  { const ObjectListRef use = world.UseObjects(7, 1, 0); }
  EXPECT_EQ(kept->UseCount(), 1);
  EXPECT_FALSE(world.ObjectListsCached()->Contains(*kept));
  // Cell (0, 0) asks for no pass: nothing of it is there.
  EXPECT_EQ(world._objectGrid.Get(0, 0), nullptr);
}

TEST_F(WorldLoadingTest, ACellWhoseTypesNeedNoInstanceIsLeftInTheFile) {
  types_.loaded.erase("crate.p3d");
  types_.byModel["crate.p3d"] = Ref<EntityType>(new TestAIType(false));
  Landscape& world = ReadWorld(WriteWorld());
  EXPECT_EQ(world._objectGrid.Get(7, 1), nullptr);
}

TEST_F(WorldLoadingTest, TypedPlacementsOfAITypesBecomeRecordsFoundAroundTheirPosition) {
  const int64_t houseId = static_cast<int64_t>((uint64_t{1} << 63) | 7u);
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
  EXPECT_EQ(index.DepthOf(1), 1);
  EXPECT_EQ(index.DepthOf(2), 0);
  EXPECT_GT(index.DepthOf(3), 3);
  // Every item against brute force over a grid of queries.
  const std::vector<StaticEntityIndex::Rect> rects = {{1, 1, 2, 2}, {45, 45, 55, 55}, {-5, -5, 105, 105},
                                                      {29.9875f, 29.9875f, 30.0125f, 30.0125f}};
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
