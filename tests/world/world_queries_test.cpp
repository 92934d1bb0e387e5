#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "entities/entity.h"
#include "models/lod_shape.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"

namespace world_queries_test {
namespace {

Matrix4 At(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

class WorldQueriesTest : public testing::Test {
 protected:
  Ref<Entity> Make(const Vector3& position, LODShape* shape = nullptr) {
    Ref<Entity> entity(new Entity(shape, nullptr, CreationRecord{}));
    entity->SetTransform(At(position));
    return entity;
  }
  vorn::test::WorldSeams seams_;
};

TEST_F(WorldQueriesTest, TheNavBoxIsTheRadiusSquareAtTheEntitysHeightGrownToTheExtensions) {
  Ref<LODShape> cube(new LODShape);
  cube->minMax[0] = Vector3(-2, -2, -2);
  cube->minMax[1] = Vector3(2, 2, 2);
  cube->boundingSphere = 2.0f * std::sqrt(3.0f);
  const Ref<Entity> entity = Make(Vector3(10, 2, 20), cube.Get());
  const float half = entity->GetRadius();
  ASSERT_GT(half, 0.0f);
  Vector3 low;
  Vector3 high;
  World::GetEntityNavBox(*entity, nullptr, nullptr, low, high);
  EXPECT_EQ(low, Vector3(10 - half, 2, 20 - half));
  EXPECT_EQ(high, Vector3(10 + half, 2, 20 + half));

  const Vector3 extendMin(0, -5, 25);
  const Vector3 extendMax(11, 8, 0);
  World::GetEntityNavBox(*entity, &extendMin, &extendMax, low, high);
  EXPECT_EQ(low, Vector3(0, -5, 20 - half));
  EXPECT_EQ(high, Vector3(std::max(11.0f, 10 + half), 8, 20 + half));
}

TEST_F(WorldQueriesTest, OnlyTheVehiclesWithinTheRadiusAreCollected) {
  World world(nullptr, false, &seams_.clock);
  const Ref<Entity> near = Make(Vector3(105, 0, 100));
  const Ref<Entity> edge = Make(Vector3(100, 0, 110));
  const Ref<Entity> far = Make(Vector3(150, 0, 100));
  for (Entity* entity : {near.Get(), edge.Get(), far.Get()}) world.AddVehicle(*entity);
  std::vector<ObjectLink> links;
  world.CollectNearVehicles(links, Vector3(100, 0, 100), 10.0f);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].Get(), near.Get());
  EXPECT_EQ(links[1].Get(), edge.Get());
}

TEST_F(WorldQueriesTest, APublicAddressReceiverIsListedOnceAndTheFlagTellsOfAChange) {
  World world(nullptr, false, &seams_.clock);
  const Ref<Entity> receiver = Make(Vector3(0, 0, 0));
  struct Step {
    bool on;
    size_t listed;
    bool changed;
  };
  const Step steps[] = {{true, 1, true}, {true, 1, false}, {false, 0, true}, {false, 0, false}};
  for (const Step& step : steps) {
    world.SetPASReceiverActive(*receiver, step.on);
    EXPECT_EQ(world.PASReceivers().size(), step.listed) << step.on;
    EXPECT_EQ(world.PASReceiversChanged(), step.changed) << step.on;
  }
}

}  // namespace
}  // namespace world_queries_test
