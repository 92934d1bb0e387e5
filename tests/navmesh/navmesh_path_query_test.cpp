/*
 * Runs path, nearest-point, ray, free-point and wall queries on a single 16 m tile, then the
 * island filters on rows of tiles. A test describes its tile as rectangles of area numbers and
 * obstacle cylinders; the fixture builds the mesh and returns its query object. Points are first
 * turned into positions with a polygon, and polygon 0 means that none was found. Expected values
 * allow some play, because the built surface and edges don't fall exactly on the numbers of the
 * layout.
 */
#include "navmesh/navmesh_path_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "navmesh/navmesh_island_filter.h"
#include "navmesh/path_graph_navmesh.h"
#include "tests/navmesh/support/test_mesh.h"

namespace {

using navmesh_test::AddTestTile;
using navmesh_test::MakeTestMesh;
using navmesh_test::TestTileSpec;

// Returned by value, so a test can change costs or flags on its own copy.
zrn::PathGraphFilter Everything() { return zrn::PathGraphFilter::AgentDefault(); }

class NavmeshQueryTest : public ::testing::Test {
 protected:
  // One 16 m tile; the layout's areas and extras on it.
  zrn::NavmeshPathGraphQuery& MeshWith(const TestTileSpec& layout) {
    // Replaces any earlier mesh, and with it the query and polygons taken from that one. On and
    // AreaOf need a mesh, so this has to be called first.
    mesh_ = MakeTestMesh(1, 1);
    EXPECT_NE(AddTestTile(*mesh_, layout), 0u);
    return mesh_->Query();
  }
  zrn::PathGraphPosition On(const Vector3& point, const zrn::PathGraphFilter& filter = Everything()) {
    return mesh_->Query().NearestPathPoint(point, filter);
  }
  uint32_t AreaOf(uint64_t polygon) const {
    return mesh_->GetPointArea(zrn::PathGraphPosition{Vector3(), polygon});
  }

  std::unique_ptr<zrn::PathGraphNavMesh> mesh_;
};

TEST_F(NavmeshQueryTest, APathOnOnePolygonIsItsTwoEnds) {
  zrn::NavmeshPathGraphQuery& query = MeshWith(TestTileSpec{});
  const zrn::PathGraphPosition start = On(Vector3(3, 0, 3)), end = On(Vector3(5, 0, 4));
  ASSERT_NE(start.polygon, 0u);
  ASSERT_EQ(start.polygon, end.polygon);
  // The path is held to the end of the test, because the registry entry counted there lasts as
  // long as the result does.
  const Ref<zrn::PathResult> path = query.FindPath(start, end, Everything());
  EXPECT_EQ(path->Status(), 0);
  ASSERT_EQ(path->Points().size(), 2u);
  EXPECT_FLOAT_EQ(path->Points()[1].point.x, end.point.x);
  EXPECT_EQ(path->Points()[1].polygon, end.polygon);
  // Registered on its tile while it lives.
  EXPECT_EQ(mesh_->RegistryEntries(), 1u);
}

TEST_F(NavmeshQueryTest, ANearestPointWithinARadiusLiesNoFartherThanIt) {
  TestTileSpec layout;
  // A rectangle is given as least x, least z, greatest x, greatest z and area: here water, area 2,
  // over z 0 to 4.
  layout.areas.push_back({0, 0, 16, 4, 2});
  zrn::NavmeshPathGraphQuery& query = MeshWith(layout);
  zrn::PathGraphFilter walk;
  walk.includeFlags = navmesh_test::kTestWalkFlag;
  struct Case {
    Vector3 point;
    float radius;
    bool found;
  };
  // Recast's cells put the surface a little off the plane.
  const float surface = On(Vector3(8, 0, 8)).point.y;
  // At 1.4 m up the surface is within the 1.5 m radius, at 1.6 m it is not. A negative radius
  // finds nothing. The last point is in the water, which the filter refuses, and the walkable
  // ground starts about 2 m away at z 4.
  const Case cases[] = {
      {{8, surface + 1.4f, 8}, 1.5f, true},
      {{8, surface + 1.6f, 8}, 1.5f, false},
      {{8, surface, 8}, -1.0f, false},
      {{8, surface, 2}, 1.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.point.y << " up at z " << c.point.z << ", radius " << c.radius);
    const zrn::PathGraphPosition found = query.NearestPointWithin(c.point, c.radius, walk);
    EXPECT_EQ(found.polygon != 0, c.found);
    if (found.polygon != 0) {
      EXPECT_NEAR(found.point.y, surface, 0.01f);
    }
  }
}

TEST_F(NavmeshQueryTest, AnUnreachableEndGivesAPartialPathToTheLastPolygonReached) {
  TestTileSpec layout;
  // Area 0 leaves a hole. The strip from x 7 to 9 overshoots the tile on both sides, so there is
  // no way round its ends.
  layout.areas.push_back({7, -1, 9, 17, 0});
  zrn::NavmeshPathGraphQuery& query = MeshWith(layout);
  const zrn::PathGraphPosition start = On(Vector3(2, 0, 8)), end = On(Vector3(14, 0, 8));
  ASSERT_NE(end.polygon, 0u);
  const Ref<zrn::PathResult> path = query.FindPath(start, end, Everything());
  // Status 0 is a whole path, 1 a partial one and 2 none.
  EXPECT_EQ(path->Status(), 1);
  ASSERT_GE(path->Points().size(), 2u);
  // The path stops at the near side of the strip, about x 7.
  EXPECT_LT(path->Points().back().point.x, 7.5f);
  // No path at all from off the mesh.
  EXPECT_EQ(query.FindPath(zrn::PathGraphPosition{Vector3(2, 0, 8), 0}, end, Everything())->Status(), 2);
}

TEST_F(NavmeshQueryTest, FiltersAreAppliedWholeDuringTheSearch) {
  TestTileSpec layout;
  // A pond across the middle, open to the north.
  layout.areas.push_back({5, -1, 11, 11, 2});
  zrn::NavmeshPathGraphQuery& query = MeshWith(layout);
  const zrn::PathGraphPosition start = On(Vector3(2, 0, 4)), end = On(Vector3(14, 0, 4));
  // Checks the polygons passed through, not the path's points: a straight line over the pond
  // needn't have a point in it.
  const auto crossesWater = [&](const zrn::PathResult& path) {
    for (const uint64_t polygon : *path.Meta()->Corridor()) {
      if (AreaOf(polygon) == 2) return true;
    }
    return false;
  };
  // Start and end are both at z 4 and the pond reaches z 11, so a point beyond z 10 shows that the
  // path went round it.
  const auto goesNorth = [](const zrn::PathResult& path) {
    for (const zrn::PathPoint& point : path.Points()) {
      if (point.point.z > 10.0f) return true;
    }
    return false;
  };
  const Ref<zrn::PathResult> straight = query.FindPath(start, end, Everything());
  ASSERT_EQ(straight->Status(), 0);
  EXPECT_TRUE(crossesWater(*straight));

  zrn::PathGraphFilter closedWater = Everything();
  // A cost of 0 closes the area instead of making it free to cross. The second filter shuts the
  // pond out by its flags, and both have to give the same detour.
  closedWater.costs[2] = 0.0f;
  zrn::PathGraphFilter walkersOnly = Everything();
  walkersOnly.exclusiveFlags = navmesh_test::kTestWalkFlag;
  for (const zrn::PathGraphFilter& filter : {closedWater, walkersOnly}) {
    const Ref<zrn::PathResult> around = query.FindPath(start, end, filter);
    ASSERT_EQ(around->Status(), 0);
    EXPECT_FALSE(crossesWater(*around));
    EXPECT_TRUE(goesNorth(*around));
  }
  // Nothing refused is the nearest polygon, however near.
  const float pond[3] = {8, 0.4f, 4}, small[3] = {0.5f, 1, 0.5f};
  dtPolyRef ref = 0;
  float nearest[3];
  // Wraps the filters for Detour's own query, to check them without the path graph's code in
  // between.
  const zrn::NavmeshQueryFilter refusing(walkersOnly, mesh_.get()), accepting(Everything(), mesh_.get());
  // The search box reaches half a metre each way from x 8, z 4, so it lies wholly inside the pond.
  // With water refused there is nothing left to find.
  query.Detour().findNearestPoly(pond, small, &refusing, &ref, nearest);
  EXPECT_EQ(ref, 0u);
  query.Detour().findNearestPoly(pond, small, &accepting, &ref, nearest);
  EXPECT_EQ(AreaOf(ref), 2u);
}

TEST_F(NavmeshQueryTest, RaysHitTheMeshBorder) {
  TestTileSpec layout;
  layout.areas.push_back({7, -1, 9, 17, 0});
  zrn::NavmeshPathGraphQuery& query = MeshWith(layout);
  zrn::NavmeshRaycastHit hit;
  // The ray runs along x into the near side of the strip. A hit at x 6.8 would give a distance of
  // 4.8, and the normal points back towards the start.
  EXPECT_TRUE(query.RaycastFromPosition(Vector3(2, 0, 8), Vector3(14, 0, 8), Everything(), hit));
  EXPECT_LT(hit.position.x, 7.5f);
  EXPECT_GT(hit.position.x, 6.0f);
  EXPECT_NEAR(hit.distance, hit.position.x - 2.0f, 0.05f);
  EXPECT_LT(hit.normal.x, -0.9f);
  // This ray ends on open ground short of the strip, so it reports no hit.
  EXPECT_FALSE(query.RaycastFromPosition(Vector3(2, 0, 8), Vector3(4, 0, 10), Everything(), hit));

  // Leaving at once: a hit at the start with no normal.
  const zrn::PathGraphPosition edge = On(Vector3(8, 0, 8));
  ASSERT_NE(edge.polygon, 0u);
  // The nearest point to the middle of the strip lies on one of its sides. The direction is chosen
  // to lead into the hole from whichever side that is: from x 7 it aims at x 10.
  const Vector3 outwards = edge.point + (edge.point.x < 8.0f ? Vector3(3, 0, 0) : Vector3(-3, 0, 0));
  EXPECT_TRUE(query.Raycast(edge, edge.point, outwards, Everything(), hit));
  EXPECT_NEAR(hit.position.x, edge.point.x, 1e-4f);
  EXPECT_FLOAT_EQ(hit.normal.x, 0.0f);
  EXPECT_FLOAT_EQ(hit.normal.z, 0.0f);
}

TEST_F(NavmeshQueryTest, FreePointsLeaveObstacleCylinders) {
  TestTileSpec layout;
  layout.extras.cylinders.push_back({Vector3(8, 0.4f, 8), 1.0f});
  zrn::NavmeshPathGraphQuery& query = MeshWith(layout);
  // The first point is on the cylinder's axis, where no direction leads out sooner than another;
  // the second is 0.3 m off it.
  for (const Vector3& point : {Vector3(8, 0.4f, 8), Vector3(8.3f, 0.4f, 8)}) {
    zrn::NavmeshFreePoint free;
    ASSERT_TRUE(query.FindNearestFreePoint(point, 0.5f, Everything(), free));
    // Measured in the horizontal plane, because the cylinder's radius says nothing about height.
    const float fromAxis = std::hypot(free.position.x - 8.0f, free.position.z - 8.0f);
    EXPECT_GE(fromAxis, 1.0f) << point.x;
    // The reported distance is from the point asked for, not from the axis.
    EXPECT_NEAR(free.distance, (free.position - point).Size(), 1e-4f);
    EXPECT_EQ(free.area, 1);
  }
  zrn::NavmeshFreePoint free;
  EXPECT_TRUE(query.FindNearestFreePoint(Vector3(3, 0.4f, 3), 0.5f, Everything(), free));
  // A point that is already free stays where it is.
  EXPECT_NEAR(free.position.x, 3.0f, 1e-3f);
  // x 40 is well outside the 16 m tile, so there is no ground near enough to try.
  EXPECT_FALSE(query.FindNearestFreePoint(Vector3(40, 0.4f, 3), 0.5f, Everything(), free));
}

TEST_F(NavmeshQueryTest, AreaZeroSegmentsAreTheWallsAround) {
  TestTileSpec layout;
  layout.areas.push_back({6, 6, 10, 10, 0});
  zrn::NavmeshPathGraphQuery& query = MeshWith(layout);
  const zrn::PathGraphPosition start = On(Vector3(3, 0, 3));
  zrn::NavmeshSegment walls[64];
  const size_t count = query.FindAreaSegments(start, Everything(), 30.0f, 0, walls, 64);
  // The tile's outline alone has four sides, so more than four segments are expected once the hole
  // adds its own.
  ASSERT_GT(count, 4u);
  bool holeWall = false, tileBorder = false;
  for (size_t i = 0; i < count; ++i) {
    const zrn::NavmeshSegment& wall = walls[i];
    const auto onBorder = [](const Vector3& p) { return p.x < 0.01f || p.x > 15.99f || p.z < 0.01f || p.z > 15.99f; };
    tileBorder |= onBorder(wall.from) && onBorder(wall.to);
    // Looks for a segment that starts within a metre of the hole, which covers 6 to 10 on both
    // axes.
    holeWall |= wall.from.x > 5.0f && wall.from.x < 11.0f && wall.from.z > 5.0f && wall.from.z < 11.0f;
  }
  EXPECT_TRUE(tileBorder);
  EXPECT_TRUE(holeWall);
  // The last argument is the room in the array: the search stops at 3 although more walls exist.
  EXPECT_EQ(query.FindAreaSegments(start, Everything(), 30.0f, 0, walls, 3), 3u);
  // No terrain border at all: area 1 neighbours are not walls.
  EXPECT_EQ(query.FindAreaSegments(start, Everything(), 30.0f, 2, walls, 64), 0u);
}

uint16_t FlagsOf(const zrn::PathGraphNavMesh& mesh, uint64_t polygon) {
  return mesh.GetPointFlags(zrn::PathGraphPosition{Vector3(), polygon});
}

TEST(NavMeshIslandFilterTest, TheWholeMeshFromTheSeed) {
  // Tiles 0 and 1 touch; tile 3 stands alone.
  auto mesh = MakeTestMesh(4, 1);
  for (const int32_t tileX : {0, 1, 3}) {
    TestTileSpec layout;
    layout.tileX = tileX;
    AddTestTile(*mesh, layout);
  }
  const dtNavMesh& detour = *mesh->DetourMesh();
  // The tile's first polygon stands for the whole tile in the checks below.
  const uint64_t first = detour.getPolyRefBase(detour.getTileAt(0, 0, 0));
  const uint64_t second = detour.getPolyRefBase(detour.getTileAt(1, 0, 0));
  const uint64_t alone = detour.getPolyRefBase(detour.getTileAt(3, 0, 0));

  zrn::NavMeshIslandFilter offMesh(*mesh->DetourMesh());
  // Reference 0 is no polygon, so there is no seed; Init refuses and no flag is changed.
  EXPECT_FALSE(offMesh.Init(0, zrn::kIsolatedIslandFlag));
  EXPECT_EQ(FlagsOf(*mesh, alone) & zrn::kIsolatedIslandFlag, 0);

  zrn::NavMeshIslandFilter islands(*mesh->DetourMesh());
  // Init takes the seed and the flag to set, and has to succeed before Run.
  ASSERT_TRUE(islands.Init(first, zrn::kIsolatedIslandFlag));
  islands.Run();
  EXPECT_EQ(FlagsOf(*mesh, first), navmesh_test::kTestWalkFlag);
  EXPECT_EQ(FlagsOf(*mesh, second), navmesh_test::kTestWalkFlag);
  // The flag is added to what the polygon had; the walk flag stays. Polygons reached from the seed
  // keep their flags exactly.
  EXPECT_EQ(FlagsOf(*mesh, alone), navmesh_test::kTestWalkFlag | zrn::kIsolatedIslandFlag);
}

TEST(NavMeshIslandFilterTest, ATileFromItsLinksToUnflaggedNeighbours) {
  auto mesh = MakeTestMesh(3, 1);
  const uint64_t alone = AddTestTile(*mesh, TestTileSpec{});
  TestTileSpec layout;
  layout.tileX = 2;
  AddTestTile(*mesh, layout);
  zrn::NavMeshTileIslandFilter lonely(*mesh->DetourMesh());
  // Takes a tile's reference, where the whole-mesh filter takes a seed polygon. With the middle
  // tile absent this one has no neighbour, so all of it is flagged.
  ASSERT_TRUE(lonely.Init(alone, zrn::kIsolatedIslandFlag));
  lonely.Run();
  const dtNavMesh& detour = *mesh->DetourMesh();
  EXPECT_NE(FlagsOf(*mesh, detour.getPolyRefBase(detour.getTileAt(0, 0, 0))) & zrn::kIsolatedIslandFlag, 0);

  // A rebuilt middle tile joins both: its neighbour on the left is flagged,
  // the one on the right is not, so it stays reachable.
  layout.tileX = 1;
  mesh->ReplaceTile(1, 0, navmesh_test::BuildStoredTile(layout), true);
  const uint64_t middle = detour.getPolyRefBase(detour.getTileAt(1, 0, 0));
  EXPECT_EQ(FlagsOf(*mesh, middle) & zrn::kIsolatedIslandFlag, 0);
  // Whose only links lead to flagged polygons is flagged whole.
  zrn::NavMeshTileIslandFilter again(*mesh->DetourMesh());
  // With the right tile gone, the middle one is left with links to the flagged tile on its left.
  // Init comes after this, so the filter works on the mesh as it now stands.
  mesh->ReplaceTile(2, 0, {}, false);
  ASSERT_TRUE(again.Init(detour.getTileRefAt(1, 0, 0), zrn::kIsolatedIslandFlag));
  again.Run();
  EXPECT_NE(FlagsOf(*mesh, middle) & zrn::kIsolatedIslandFlag, 0);
  EXPECT_FALSE(again.Init(0, zrn::kIsolatedIslandFlag));
}

}  // namespace
