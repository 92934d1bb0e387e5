// The economy's spawns on a real navigation mesh: characters stand at the
// height of the polygon found within 1.5 m, and points with no walkable
// polygon that near (the top of a wall, a hole cut by a building, water)
// are refused.

#include "economy/economy_nav_mesh.h"

#include <memory>

#include "tests/economy/economy_fixture.h"
#include "tests/navmesh/support/test_mesh.h"

namespace {

using navmesh_test::AddTestTile;
using navmesh_test::MakeTestMesh;
using navmesh_test::TestTileSpec;

zrn::PathGraphNavMesh* testMesh = nullptr;

class EconomyNavMeshTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    mesh_ = MakeTestMesh(1, 1);
    // A 6 m building's footprint cut out (area 0), and a pond (area 2,
    // swimming only).
    TestTileSpec layout;
    layout.areas.push_back({5.0f, 5.0f, 11.0f, 11.0f, 0});
    layout.areas.push_back({12.0f, 0.0f, 16.0f, 4.0f, 2});
    ASSERT_NE(AddTestTile(*mesh_, layout), 0u);
    testMesh = mesh_.get();
    InstallEconomyNavQuery(&query_);
    AddPublicClass("ZmbM_Citizen");
  }
  void TearDown() override {
    InstallEconomyNavQuery(nullptr);
    testMesh = nullptr;
    EconomyFixture::TearDown();
  }

  std::unique_ptr<zrn::PathGraphNavMesh> mesh_;
  const NavMeshEconomyQuery query_{[] { return testMesh; }};
};

TEST_F(EconomyNavMeshTest, AnInfectedStandsAtTheMeshPolygonsHeight) {
  ASSERT_TRUE(query_.HasMesh());
  world_.groundHeight = 0.8f;
  Entity* const spawned = Economy().SpawnCharacter({2.0f, 50.0f, 8.0f}, "ZmbM_Citizen", true, true);
  ASSERT_NE(spawned, nullptr);
  const Vector3 at = AsFake(*spawned).creation.position;
  EXPECT_FLOAT_EQ(at.x, 2.0f);
  EXPECT_FLOAT_EQ(at.z, 8.0f);
  // The test tiles are flat at 0: the polygon's height, not the ground's.
  EXPECT_NEAR(at.y, 0.0f, 0.3f);
}

TEST_F(EconomyNavMeshTest, APointWithNoWalkablePolygonNearIsRefused) {
  struct Case {
    const char* what;
    Vector3 point;
    float ground;
  };
  const Case cases[] = {
      {"the top of a 3 m wall beside open ground", {2.0f, 0.0f, 8.0f}, 3.0f},
      {"inside the building's cut-out footprint", {8.0f, 0.0f, 8.0f}, 0.0f},
      {"in the pond, where only swimming polygons are", {14.5f, 0.0f, 1.5f}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world_.groundHeight = c.ground;
    EXPECT_EQ(Economy().SpawnCharacter(c.point, "ZmbM_Citizen", true, true), nullptr);
    EXPECT_FALSE(Economy().IsOnNavMesh(Vector3(c.point.x, c.ground, c.point.z)));
  }
  EXPECT_TRUE(world_.creations.empty());
  EXPECT_TRUE(Economy().IsOnNavMesh({2.0f, 0.2f, 8.0f}));
}

TEST_F(EconomyNavMeshTest, AMeshWithoutTilesIsNoMeshToAsk) {
  const std::unique_ptr<zrn::PathGraphNavMesh> empty = MakeTestMesh(2, 2);
  testMesh = empty.get();
  EXPECT_FALSE(query_.HasMesh());
  // The ground height then stands, as without any mesh.
  world_.groundHeight = 4.0f;
  Entity* const spawned = Economy().SpawnCharacter({8.0f, 0.0f, 8.0f}, "ZmbM_Citizen", true, true);
  ASSERT_NE(spawned, nullptr);
  EXPECT_FLOAT_EQ(AsFake(*spawned).creation.position.y, 4.0f);
  testMesh = nullptr;
  EXPECT_FALSE(query_.HasMesh());
  EXPECT_FALSE(query_.NearestPoint({8.0f, 0.0f, 8.0f}, 1.5f, {0x0009, 0x01B0}).has_value());
}

}  // namespace
