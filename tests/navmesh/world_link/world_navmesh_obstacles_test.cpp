/*
 * Loads a crate type from config text, stands one crate of it on flat ground and steps it,
 * checking when its carver appears, when it counts as cut out and when it goes away. The type
 * services pass each obstacle request to the navigation installed at that moment, so the fixture
 * installs its navigation and the services before it loads the type. Both installs are
 * process-wide, and the fixture undoes them in reverse order once the type is released.
 */
#include "navmesh/world_link/world_navmesh_obstacles.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "navmesh/path_graph_carver.h"
#include "navmesh/path_graph_world.h"
#include "navmesh/world_link/world_navigation_impl.h"
#include "navmesh/world_link/world_navmesh_objects.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace world_navmesh_obstacles_test {
namespace {

class FlatGround final : public zrn::NavMeshTerrain {
 public:
  bool GridSize(int32_t& cells, float& cellSize) const override {
    cells = 160, cellSize = 5.0f;
    return true;
  }
  // The test places the crate at y 2, so it stands exactly on this ground.
  float SurfaceHeight(float, float) const override { return 2.0f; }
};

// The types' obstacles are the installed navigation's, as on the server.
class NavigationTypeServices final : public EntityAITypeServices {
 public:
  std::shared_ptr<const EntityObstacleDescription> CreateObstacleDescription(const ParamEntry& generator) override {
    return TheWorldNavigation().CreateObstacleDescription(generator);
  }
  std::unique_ptr<EntityObstacle> CreateObstacle(const EntityObstacleDescription& description,
                                                 const Matrix4& transform) override {
    return TheWorldNavigation().CreateObstacle(description, transform);
  }
};

class WorldNavMeshObstaclesTest : public entities_test::EntityTest {
 protected:
  // The navigation member is declared ahead of previous_, so it is already constructed when its
  // address is installed here.
  WorldNavMeshObstaclesTest() : previous_(InstallWorldNavigation(&navigation)) {
    InstallEntityAITypeServices(&services_);
    navigation.SetTerrain(&terrain_);
    navigation.SetDebugLinkSettings(zrn::NavMeshDebugLinkSettings{});
    navigation.CreatePathGraphWorld(nullptr);
    navigation.InstallNavMesh();
    // Two posts of radius 0.5 sit one unit either side of the crate's centre on the x axis. The
    // timeToStationary of 1 is what the two step lengths in the test are chosen around.
    entities_test::ParseConfig(config_,
                               "class CfgVehicles { class Crate { scope = 2; class ObstacleGenerator {"
                               " carve = 1; timeToStationary = 1; class Shapes { class Cylindric {"
                               "  class Left { radius = 0.5; center[] = {-1, 0}; };"
                               "  class Right { radius = 0.5; center[] = {1, 0}; }; }; }; }; }; };");
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry("Crate");
    type_ = Ref<EntityAIType>(new EntityAIType(entry));
    type_->Load(entry, nullptr);
  }
  // The type goes first, then the cached types, while the services and the navigation are still
  // installed. Restoring the previous navigation last keeps later tests from reaching this
  // fixture's destroyed one.
  ~WorldNavMeshObstaclesTest() override {
    type_ = nullptr;
    GVehicleTypeBank().ReleaseCache();
    InstallEntityAITypeServices(nullptr);
    InstallWorldNavigation(previous_);
  }

  PathGraphWorldNavigation navigation;

 private:
  WorldNavigation* previous_;
  NavigationTypeServices services_;
  FlatGround terrain_;
  ParamFile config_;

 protected:
  Ref<EntityAIType> type_;
};

TEST_F(WorldNavMeshObstaclesTest, AParkedCratesCarverFollowsItAndLetsItIntoTheTilesOnlyWhileCutOut) {
  ASSERT_NE(type_->ObstacleDescription(), nullptr);
  Ref<EntityAI> crate(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  Matrix4 at;
  at.SetIdentity();
  // A quarter turn carries the posts' x offsets of -1 and 1 onto z, so both end up at x 100, with
  // z at 199 and 201.
  at.SetRotationY(1.5707964f);
  at.position = Vector3(100, 2, 200);
  crate->SetTransform(at);
  // No carver until its first step; then one, its posts turned with it.
  EXPECT_TRUE(CarvingAllowsTiles(*crate, at.position));
  crate->Simulate(0.1f, 0);
  ASSERT_NE(crate->Obstacle(), nullptr);
  // The unchecked cast relies on the installed navigation making a CarverObstacle for a type with
  // carve = 1.
  const zrn::PathGraphCarver* const carver = static_cast<CarverObstacle&>(*crate->Obstacle()).Carver();
  ASSERT_NE(carver, nullptr);
  EXPECT_EQ(navigation.PathGraphWorld()->CarverCount(), 1u);
  ASSERT_EQ(carver->ObstacleCount(), 2u);
  EXPECT_NEAR(carver->Obstacle(0).centre.x, 100.0f, 1e-4f);
  // The absolute difference accepts either post as the first one, so the check does not depend on
  // the direction of the turn.
  EXPECT_NEAR(std::fabs(carver->Obstacle(0).centre.z - 200.0f), 1.0f, 1e-4f);

  // Not yet cut out: left out of the tiles.
  EXPECT_FALSE(CarvingAllowsTiles(*crate, at.position));
  // The first step of 0.1 was short of timeToStationary; this one brings the crate's time at rest
  // past 1, and it is cut out.
  crate->Simulate(1.0f, 0);
  EXPECT_TRUE(crate->Obstacle()->IsCarved());
  EXPECT_TRUE(CarvingAllowsTiles(*crate, at.position));
  EXPECT_EQ(carver->LastCarvedPosition(), at.position);

  // Dropping the reference destroys the crate and its carver with it, so the carver pointer must
  // not be used from here on.
  crate = nullptr;
  EXPECT_EQ(navigation.PathGraphWorld()->CarverCount(), 0u);
}

}  // namespace
}  // namespace world_navmesh_obstacles_test
