// The spawn points' default world: the running Landscape's object grid,
// walked by box for the areas' generation (fixed objects and those added at
// run time, at any height) and around a point for a choice (only those
// added at run time: infected and players).

#include <gtest/gtest.h>

#include <string>

#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "landscape/plain_static_object.h"
#include "persistence/player_spawn_world.h"
#include "tests/landscape/roadway_fixture.h"
#include "tools/model_builder/model_builder.h"

namespace player_spawn_world_test {

// A 4 m cube with a geometry level, so the spawn records keep it.
Ref<LODShape> Block() {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-2, 0, -2], "max": [2, 4, 2]}]},
                     {"resolution": "geometry", "boxes": [{"min": [-2, 0, -2], "max": [2, 4, 2]}],
                      "mass": 100}]})",
      "test\\block.p3d", error);
  EXPECT_TRUE(model) << error;
  return model;
}

// Added at run time, as a moving entity is: not fixed in its cell.
class MovingObject final : public PlainStaticObject {
 public:
  MovingObject(LODShape* shape, const Vector3& position) : PlainStaticObject(shape, {-1, 900}) {
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(position);
    SetTransform(transform);
    ObjectFlagsRef() &= static_cast<uint8_t>(~Object::kRefreshesGridCell);
  }
};

class PlayerSpawnWorldTest : public vorn::test::RoadwayFixture {
 protected:
  void SetUp() override {
    RoadwayFixture::SetUp();
    StartServerLandscape();
    landscape_ = ServerLandscape();
    ASSERT_TRUE(landscape_->SetDimensions(kCells, kCells, kCells, kCells, kCell));
    for (int z = 0; z < kCells; ++z) {
      for (int x = 0; x < kCells; ++x) landscape_->GetScenery().SetHeight(x, z, 5.0f);
    }
  }
  void TearDown() override {
    moving_.Free();
    fixed_.Free();
    StopServerLandscape();
    RoadwayFixture::TearDown();
  }

  Landscape* landscape_ = nullptr;
  Ref<Object> fixed_;
  Ref<MovingObject> moving_;
};

TEST_F(PlayerSpawnWorldTest, TheBoxFindsFixedAndMovingObjectsAndTheSphereOnlyMovingOnes) {
  const Ref<LODShape> block = Block();
  fixed_ = Place(*landscape_, *block, Vector3(100, 5, 100));
  moving_ = new MovingObject(block.Get(), Vector3(150, 5, 150));
  landscape_->AddObject(*moving_, nullptr, nullptr, false);
  IPlayerSpawnWorld& world = ThePlayerSpawnWorld();

  NearObj inBox;
  world.CollectInBox(90, 90, 160, 160, inBox);
  ASSERT_EQ(inBox.Records().size(), 2u);
  // The fixed block's world box, at any height the box query is asked for.
  EXPECT_FLOAT_EQ(inBox.NearestDistance(SpawnObjectKind::kOther, Vector3(100, 20, 100)), 11.0f);
  EXPECT_TRUE(inBox.InsideStructureOrOther(Vector3(101, 6, 99)));

  NearObj farBox;
  world.CollectInBox(200, 200, 300, 300, farBox);
  EXPECT_TRUE(farBox.Records().empty());

  NearObj around;
  world.CollectInSphere(Vector3(120, 5, 120), 60.0f, around);
  ASSERT_EQ(around.Records().size(), 1u);
  EXPECT_EQ(around.Records()[0].position, (Vector3{150, 5, 150}));
}

}  // namespace player_spawn_world_test
