/*
 * Changes the world around an agent and checks that it reacts: doors that close, tiles that are
 * replaced, obstacles and walls near by, debug drawing, and the agent's own destruction. Changes
 * reach the agent in two ways. The mesh notifies the paths that run over a changed door or tile,
 * and the agent gathers its surroundings again through UpdateNeighbourhood and UpdateBoundaries.
 * The counts of targets and link records kept by the mesh show whether an agent has let go of what
 * it held.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "navmesh/agents/nm_path_graph_agent.h"
#include "navmesh/navmesh_path_query.h"
#include "tests/navmesh/agents/agent_world.h"

namespace {

using agent_test::AgentTestWorld;
using agent_test::DistanceXZ;
using zrn::NMPathGraphAgent;
using zrn::PathGraphAgent;

// The agents' filter of the AI: the "disabled" flag (2) of a closed door excluded.
zrn::PathGraphFilter DoorAwareFilter() {
  zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
  // The mask has bit 2 set, so a polygon carrying the disabled flag drops out of searches made
  // with this filter. Without that bit a closed door would still be walked through.
  filter.excludeFlags = 0x8FB2;
  return filter;
}

// The wall-and-doorway tile with the doorway's polygon as door 3 of owner 77.
navmesh_test::TestTileSpec DoorTile() {
  navmesh_test::TestTileSpec tile = agent_test::WallAndDoorTile();
  // The number of the doorway's polygon is known once the tile is built. A throwaway world is
  // therefore built from the same areas and asked which polygon lies at (8, 8). This relies on the
  // second build, with the door added, numbering its polygons the same way.
  AgentTestWorld probe(1, 1, {tile});
  const uint64_t doorway = probe.mesh->Query().NearestPathPoint(Vector3(8, 0, 8), DoorAwareFilter()).polygon;
  tile.extras.doors.push_back({77, 3, 0, -1});
  // The tile stores the polygon's number within itself, so the tile part of the reference is taken
  // off.
  tile.extras.doorPolygons.push_back({static_cast<int32_t>(zrn::PolygonOfRef(doorway)), -1});
  return tile;
}

TEST(PathAgentGraphChangeTest, ADoorClosingOnThePathMakesTheAgentSearchAgain) {
  AgentTestWorld scene(1, 1, {DoorTile()});
  // Looked up anew in this mesh, because the full reference is what corridors hold.
  const uint64_t doorway = scene.mesh->Query().NearestPathPoint(Vector3(8, 0, 8), DoorAwareFilter()).polygon;
  NMPathGraphAgent& agent = scene.Spawn(Vector3(3, 0, 8));
  // Set before the target, since SetTargetPosition searches with the filter at once.
  agent.SetFilter(DoorAwareFilter());
  ASSERT_TRUE(agent.SetTargetPosition(Vector3(13, 0, 8)));
  // Returns a copy of the list, as the plain lambda return type drops the reference. The copy
  // stays valid when the path is replaced below.
  const auto corridor = [&agent] {
    return static_cast<const zrn::NMPathResultMeta&>(*agent.CurrentPath()->Meta()).Polygons();
  };
  ASSERT_TRUE(agent.HasUsablePath());
  std::vector<uint64_t> through = corridor();
  // The test means nothing unless the first path really uses the doorway.
  ASSERT_NE(std::find(through.begin(), through.end(), doorway), through.end());
  scene.Step();
  const zrn::PathResult* const before = agent.CurrentPath();

  // The door swings shut: its polygon is disabled and the path told.
  ASSERT_TRUE(scene.mesh->NotifyDoorChanged(77, 3, Vector3(8, 0, 8)));
  // The path has to be swapped within the notification itself; no step has run since.
  EXPECT_NE(agent.CurrentPath(), before);
  // With the doorway shut the far side cannot be reached, so either no path or one that stops
  // short is accepted. Neither may contain the door's polygon.
  if (agent.HasUsablePath()) {
    const std::vector<uint64_t> around = corridor();
    EXPECT_EQ(std::find(around.begin(), around.end(), doorway), around.end());
  }
  for (int step = 0; step < 200; ++step) {
    scene.Step();
    ASSERT_NE(agent.GraphPosition().polygon, doorway) << "step " << step;
    // The wall's near face is at x = 7 and the middle of the doorway at x = 8, so 7.5 allows some
    // slack but no passage. The loop runs all its steps, to catch an agent that drifts through
    // late.
    ASSERT_LT(agent.Position().x, 7.5f) << "step " << step;
  }
}

TEST(PathAgentGraphChangeTest, ATileRebuiltUnderThePathIsWalkedOnWithANewPath) {
  AgentTestWorld scene(2, 1, {agent_test::OpenTile(0, 0), agent_test::OpenTile(1, 0)});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 8));
  ASSERT_TRUE(agent.SetTargetPosition(Vector3(30, 0, 8)));
  for (int step = 0; step < 10; ++step) scene.Step();
  const zrn::PathResult* const before = agent.CurrentPath();
  // The far tile comes back with a wall across it and a gap at its north end.
  navmesh_test::TestTileSpec walled = agent_test::OpenTile(1, 0);
  // World coordinates: the second tile covers x from 16 to 32, and this wall stands at 22 to 24.
  // It runs up to z = 12 and leaves 12 to 16 open, so the straight line at z = 8 has to bend
  // north.
  walled.areas.push_back({22, -1, 24, 12, 0});
  scene.mesh->ReplaceTile(1, 0, navmesh_test::BuildStoredTile(walled), false);
  for (int step = 0; step < 400 && agent.MovementState() != PathGraphAgent::kStateArrived; ++step) {
    scene.Step();
    // The agent's polygon reference must name a living polygon at each step, also while it crosses
    // from the old tile into the replaced one.
    ASSERT_TRUE(scene.mesh->IsPositionValid(agent.GraphPosition())) << "step " << step;
  }
  EXPECT_NE(agent.CurrentPath(), before);
  EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateArrived);
  EXPECT_LT(DistanceXZ(agent.Position(), Vector3(30, 0, 8)), 0.7f);
}

struct StaticObstacleLog {
  int refreshes = 0;
};

// Called at each gathering. It appends to the list it is given, so the obstacles already in it are
// kept, and the counter tells how often the agent asked.
void AddPillar(void* user, std::vector<zrn::PathGraphObstacleCircle>& obstacles) {
  ++static_cast<StaticObstacleLog*>(user)->refreshes;
  zrn::PathGraphObstacleCircle pillar;
  pillar.centre = Vector3(6, 0.2f, 8);
  pillar.radius = 0.4f;
  pillar.distanceSq = 1.0f;
  obstacles.push_back(pillar);
}

TEST(PathAgentGraphChangeTest, StaticObstaclesAndWallsAreGatheredAgainAfterHalfAMetre) {
  navmesh_test::TestTileSpec tile = agent_test::WallAndDoorTile();
  tile.extras.cylinders.push_back({Vector3(5, 0.2f, 3), 0.5f});
  AgentTestWorld scene(1, 1, {tile});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(5, 0, 5));
  StaticObstacleLog log;
  agent.SetStaticObstacleCallback(&log, &AddPillar);
  agent.UpdateNeighbourhood();
  EXPECT_EQ(log.refreshes, 1);
  // The tile's cylinder and the owner's pillar; the walls of the wall near by.
  ASSERT_EQ(agent.StaticObstacles().size(), 2u);
  EXPECT_EQ(agent.Obstacles().CircleCount(), 2);
  EXPECT_GT(agent.Obstacles().SegmentCount(), 0);
  for (int32_t i = 0; i < agent.Obstacles().SegmentCount(); ++i) {
    // Squared distances: 100 means within 10 m. The walls are also ordered nearest first, which
    // the comparison with the one before checks.
    EXPECT_LE(agent.Obstacles().Segment(i).distanceSq, 100.0f);
    if (i > 0) {
      EXPECT_LE(agent.Obstacles().Segment(i - 1).distanceSq, agent.Obstacles().Segment(i).distanceSq);
    }
  }
  // A step of 0.4 m is below the half metre, so the lists are kept as they are.
  agent.Move(Vector3(0.4f, 0, 0), Vector3(1, 0, 0), 0.0f, 0.1f);
  agent.UpdateNeighbourhood();
  EXPECT_EQ(log.refreshes, 1) << "within half a metre";
  // Still two: a call that gathers nothing must not add the same circles a second time.
  EXPECT_EQ(agent.Obstacles().CircleCount(), 2);
  // Again 0.4 m, but at a right angle. The distance counts from where the last gathering took
  // place: the root of 0.16 + 0.16 is about 0.57 m, which is over the limit although neither step
  // was.
  agent.Move(Vector3(0, 0, 0.4f), Vector3(1, 0, 0), 0.0f, 0.1f);
  agent.UpdateNeighbourhood();
  EXPECT_EQ(log.refreshes, 2);
}

// The strip from x = 6 to 10 reaches past both edges of the tile, so the two sides are joined by
// the link alone.
navmesh_test::TestTileSpec LinkAcrossTheWallTile() {
  navmesh_test::TestTileSpec tile;
  tile.areas.push_back({6, -1, 10, 17, 0});
  tile.links.push_back({Vector3(4, 0, 8), Vector3(12, 0, 8), 0.5f});
  return tile;
}

TEST(PathAgentGraphChangeTest, TheWallIsOpenedWhereTheHeldLinkCrossesIt) {
  AgentTestWorld scene(1, 1, {LinkAcrossTheWallTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(4.5f, 0, 6));
  agent.UpdateBoundaries();
  // Tests the link's own line, from (4, 8) over 8 m to (12, 8), against each wall segment the
  // agent has gathered.
  const auto wallAcrossTheLink = [&agent] {
    for (int32_t i = 0; i < agent.Obstacles().SegmentCount(); ++i) {
      const zrn::AvoidanceSegment& wall = agent.Obstacles().Segment(i);
      float t = 0.0f;
      if (zrn::IntersectRaySegment(Vector3(4, 0, 8), Vector3(8, 0, 0), wall.p, wall.q, t)) return true;
    }
    return false;
  };
  EXPECT_TRUE(wallAcrossTheLink());
  ASSERT_TRUE(agent.SetTargetPosition(Vector3(14, 0, 8)));
  ASSERT_NE(agent.OffMeshLink(), nullptr);
  // The opening is made while walls are gathered, so they have to be gathered again now that the
  // link is held.
  agent.UpdateBoundaries();
  // Guards the next check, which an empty list of walls would pass as well.
  EXPECT_GT(agent.Obstacles().SegmentCount(), 0);
  EXPECT_FALSE(wallAcrossTheLink());
}

// Writes down the kind and colour of each shape asked for and makes none. DebugDraw therefore also
// has to cope with null shapes.
class RecordingShapes final : public zrn::PGDebugShapeMaker {
 public:
  std::shared_ptr<zrn::PGDebugShape> Polygon(const Vector3*, uint32_t, uint32_t argb) override { return Note("polygon", argb); }
  std::shared_ptr<zrn::PGDebugShape> Lines(const Vector3*, uint32_t, uint32_t argb) override { return Note("lines", argb); }
  std::shared_ptr<zrn::PGDebugShape> LineStrip(const Vector3*, uint32_t, uint32_t argb) override {
    return Note("strip", argb);
  }
  std::shared_ptr<zrn::PGDebugShape> Cylinder(const Vector3&, float, float, uint32_t argb) override {
    return Note("cylinder", argb);
  }
  std::shared_ptr<zrn::PGDebugShape> Marker(const Vector3& at, float, uint32_t argb) override {
    // Positions are kept for markers alone, as the height at which waypoints are drawn is what the
    // tests look at.
    markers.push_back(at);
    return Note("marker", argb);
  }
  std::vector<Vector3> markers;
  bool Has(const std::string& kind, uint32_t argb) const {
    return std::find(shapes.begin(), shapes.end(), std::make_pair(kind, argb)) != shapes.end();
  }
  std::vector<std::pair<std::string, uint32_t>> shapes;

 private:
  std::shared_ptr<zrn::PGDebugShape> Note(const char* kind, uint32_t argb) {
    shapes.emplace_back(kind, argb);
    return nullptr;
  }
};

TEST(PathAgentDebugDrawTest, TheBodyPathWaypointsAndLinkAreDrawnInTheirColours) {
  AgentTestWorld scene(1, 1, {LinkAcrossTheWallTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 8));
  ASSERT_TRUE(agent.SetWaypoints({Vector3(14, 0, 8), Vector3(14, 0, 12)}));
  scene.Step();
  RecordingShapes shapes;
  agent.DebugDraw(shapes);
  EXPECT_TRUE(shapes.Has("cylinder", 0x4400FF00u)) << "on the mesh";
  EXPECT_TRUE(shapes.Has("lines", 0xFFFF0000u));
  EXPECT_TRUE(shapes.Has("lines", 0xFFFF6600u));
  EXPECT_TRUE(shapes.Has("lines", 0xFF0000FFu));
  EXPECT_TRUE(shapes.Has("strip", 0xFF00FF00u));
  EXPECT_TRUE(shapes.Has("polygon", 0x7F00FF00u)) << "walking towards the link's exit";
  // One marker for each of the two waypoints, both in the same colour.
  EXPECT_EQ(std::count(shapes.shapes.begin(), shapes.shapes.end(), std::make_pair(std::string("marker"), 0xFF007777u)),
            2);
  // Without a terrain the waypoints stand at their own height.
  EXPECT_FLOAT_EQ(shapes.markers[0].y, 0.1f);
  // The server's maker makes nothing and nothing breaks.
  agent.DebugDraw(zrn::NoDebugShapeMaker());
}

// A sloping surface over 4 x 4 cells of 4 m, the 16 m of one tile. The two axes weigh differently,
// so swapped coordinates would give another height: (6, 1) is 4, but (1, 6) would be 6.5.
class WaypointDrawTerrain final : public zrn::NavMeshTerrain {
 public:
  bool GridSize(int32_t& cells, float& cellSize) const override {
    cells = 4;
    cellSize = 4.0f;
    return true;
  }
  float SurfaceHeight(float x, float z) const override { return 0.5f * x + z; }
};

TEST(PathAgentDebugDrawTest, WaypointsAreDrawnOnTheTerrain) {
  const WaypointDrawTerrain terrain;
  AgentTestWorld scene(1, 1, {agent_test::OpenTile()}, &terrain);
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 2));
  ASSERT_TRUE(agent.SetWaypoints({Vector3(6, 0, 1), Vector3(10, 0, 3)}));
  RecordingShapes shapes;
  agent.DebugDraw(shapes);
  ASSERT_EQ(shapes.markers.size(), 2u);
  // 0.5 x 6 + 1 = 4 for the first waypoint and 0.5 x 10 + 3 = 8 for the second, each with the 0.1
  // lift. Their own height of 0 is not used.
  EXPECT_FLOAT_EQ(shapes.markers[0].y, 4.1f);
  EXPECT_FLOAT_EQ(shapes.markers[1].y, 8.1f);
}

struct DestroyedLog {
  int destroyed = 0;
};

void CountDestroyed(void* user, PathGraphAgent&, zrn::PathGraphOffMeshLink*) {
  ++static_cast<DestroyedLog*>(user)->destroyed;
}

TEST(PathAgentLifetimeTest, ADestroyedAgentLetsGoOfItsTargetLinkAndPathsObservers) {
  AgentTestWorld scene(1, 1, {LinkAcrossTheWallTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 8));
  DestroyedLog log;
  agent.OnDestroyed().Add(&log, &CountDestroyed);
  agent_test::AgentTargetEntity quarry;
  quarry.position = Vector3(14, 0.2f, 8);
  agent.SetTargetEntity(&quarry);
  scene.Step();
  ASSERT_TRUE(agent.HasUsablePath());
  ASSERT_NE(agent.OffMeshLink(), nullptr);
  // A reference of the test's own keeps the path alive past the agent, so that it can be notified
  // afterwards.
  Ref<zrn::PathResult> kept(agent.CurrentPath());
  EXPECT_EQ(scene.mesh->PathTargetCount(), 1u);
  EXPECT_EQ(scene.mesh->LinkRecordCount(), 1u);
  // The agent goes out of the world and then out of the scene's list; over both calls the
  // destroyed event may fire once.
  scene.world.DestroyAgent(&agent);
  scene.agents.clear();
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_EQ(scene.mesh->PathTargetCount(), 0u);
  EXPECT_EQ(scene.mesh->LinkRecordCount(), 0u);
  // The result outlives the agent: telling it reaches nobody.
  kept->NotifyChanged();
  // Had the agent left its observer registered, these two notifications would call into a
  // destroyed object.
  kept->NotifyInvalidated();
}

}  // namespace
