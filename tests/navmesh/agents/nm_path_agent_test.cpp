/*
 * Drives navmesh-backed agents through small hand-built tiles and checks how movement, corridor
 * and links hold together. Move and SetPosition keep an agent on the mesh, Update brings its path
 * in line with where it stands, and the world's Simulate refreshes the records of followed
 * entities and link crossings. The tests that walk by hand therefore keep to the order Update,
 * Move, Simulate, while the others leave that to the scene's Step. The polygon corridor kept in a
 * path's meta data ties these together, as it has to begin with the polygon under the agent.
 * Hand-made paths and states are used where a search could not place a corner or a state exactly.
 */
#include "navmesh/agents/nm_path_graph_agent.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "navmesh/navmesh_path_query.h"
#include "tests/navmesh/agents/agent_world.h"

namespace {

using agent_test::AgentTargetEntity;
using agent_test::AgentTestWorld;
using agent_test::DistanceXZ;
using zrn::NMPathGraphAgent;
using zrn::PathGraphAgent;

// The cast is unchecked, so the agent must hold a path whose meta data came from a navmesh search.
// The reference points into that meta data; a test that goes on to move or update the agent copies
// the list first.
const std::vector<uint64_t>& CorridorOf(const PathGraphAgent& agent) {
  return static_cast<const zrn::NMPathResultMeta&>(*agent.CurrentPath()->Meta()).Polygons();
}

TEST(NMPathAgentMoveTest, ADisplacementIntoAWallSlidesAlongItAndOneIntoACornerStops) {
  AgentTestWorld scene(1, 1, {agent_test::WallAndDoorTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(5, 0, 2));
  // Face of the wall on the agent's side. From (5, 2) the displacement (4, 0, 2) would end at x =
  // 9, so the agent is cut short at 7 while z can still run on.
  const float wallEdge = 7.0f;
  // Into the wall at a slant: stopped at it, slid along it.
  agent.Move(Vector3(4, 0, 2), Vector3(1, 0, 0), 0.0f, 0.5f);
  EXPECT_LE(agent.Position().x, wallEdge + 0.01f);
  EXPECT_GT(agent.Position().x, wallEdge - 0.6f);
  EXPECT_GT(agent.Position().z, 3.0f);
  EXPECT_LT(agent.Position().z, 6.0f);
  EXPECT_TRUE(scene.mesh->IsPositionValid(agent.GraphPosition()));
  // Velocity comes from the distance really covered, not from the displacement asked for: a slide
  // that ends at z = 4 in 0.5 s gives (4 - 2) / 0.5 = 4.
  EXPECT_NEAR(agent.Velocity().z, (agent.Position().z - 2.0f) / 0.5f, 1e-3f);
  EXPECT_EQ(agent.Heading(), Vector3(1, 0, 0));

  // Into the tile's corner: held inside it.
  NMPathGraphAgent& cornered = scene.Spawn(Vector3(14, 0, 14));
  // The tile is 16 m wide, so from (14, 14) these pushes overshoot one or both sides. The agent is
  // not put back in between, so the later ones start from wherever the earlier ones left it, close
  // to the corner.
  for (const Vector3& push : {Vector3(5, 0, 5), Vector3(5, 0, 4.9f), Vector3(0.5f, 0, 7)}) {
    cornered.Move(push, Vector3(1, 0, 1), 0.0f, 0.1f);
    EXPECT_LE(cornered.Position().x, 16.0f);
    EXPECT_LE(cornered.Position().z, 16.0f);
    EXPECT_TRUE(scene.mesh->IsPositionValid(cornered.GraphPosition()));
  }
  // Along the wall again after standing at it: it slides, it does not stick.
  const float z = agent.Position().z;
  // This displacement presses into the wall again while pointing back along it. At least half of
  // the 1 m along z has to survive.
  agent.Move(Vector3(1, 0, -1), Vector3(1, 0, 0), 0.0f, 0.1f);
  EXPECT_LT(agent.Position().z, z - 0.5f);
  EXPECT_LE(agent.Position().x, wallEdge + 0.01f);
  EXPECT_TRUE(scene.mesh->IsPositionValid(agent.GraphPosition()));
}

TEST(NMPathAgentMoveTest, ANonFiniteDisplacementOrPositionIsRefused) {
  AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(5, 0, 5));
  // A copy, so that it still holds the old place if one of the calls below moves the agent.
  const zrn::PathGraphPosition before = agent.GraphPosition();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The bad value is tried in the displacement, then in the heading, then as an infinite position.
  // A single bad component refuses the whole call, including its finite parts. The equality checks
  // below would also catch a NaN that slipped through, since NaN equals nothing.
  agent.Move(Vector3(nan, 0, 1), Vector3(1, 0, 0), 0.0f, 0.1f);
  agent.Move(Vector3(1, 0, 1), Vector3(nan, 0, 0), 0.0f, 0.1f);
  agent.SetPosition(Vector3(std::numeric_limits<float>::infinity(), 0, 1));
  EXPECT_EQ(agent.Position(), before.point);
  EXPECT_EQ(agent.GraphPosition().polygon, before.polygon);
  zrn::AgentCastHit hit;
  EXPECT_FALSE(agent.CastMovement(Vector3(nan, 0, 0), hit));
}

TEST(NMPathAgentMoveTest, CastMovementReportsTheWallAhead) {
  AgentTestWorld scene(1, 1, {agent_test::WallAndDoorTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(5, 0, 2));
  zrn::AgentCastHit hit;
  // The argument is an end point, not a displacement: the cast runs from (5, 2) to (12, 2) and
  // meets the wall about 2 m on.
  ASSERT_TRUE(agent.CastMovement(Vector3(12, 0, 2), hit));
  EXPECT_EQ(hit.hit, 1);
  EXPECT_NEAR(hit.position.x, 7.0f, 0.3f);
  EXPECT_NEAR(hit.distance, hit.position.x - 5.0f, 1e-3f);
  // For a normal of unit length the square of x is at most 1; the rest is room for rounding.
  EXPECT_LT(hit.normal.x * hit.normal.x, 1.01f);
  // Straight along z beside the wall nothing is in the way. The same hit record is passed again,
  // so its flag must be reset to 0 and not keep the 1 of the cast before.
  EXPECT_FALSE(agent.CastMovement(Vector3(5, 0, 5), hit));
  EXPECT_EQ(hit.hit, 0);
  // The end point differs from the start in height alone, which is no hit either.
  EXPECT_FALSE(agent.CastMovement(Vector3(5, 3, 2), hit));
}

TEST(NMPathAgentCorridorTest, TheCorridorStartsWhereTheAgentIsAndStaysWithinOnePolygon) {
  AgentTestWorld scene(1, 1, {agent_test::WallAndDoorTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(3, 0, 3));
  ASSERT_TRUE(agent.SetTargetPosition(Vector3(13, 0, 3)));
  // A step inside the start polygon leaves the corridor as it was.
  const std::vector<uint64_t> before = CorridorOf(agent);
  agent.Move(Vector3(0.05f, 0, 0.05f), Vector3(1, 0, 0), 0.0f, 0.05f);
  // A precondition of the comparison below: had the step crossed into another polygon, the
  // corridor would rightly differ.
  ASSERT_EQ(agent.GraphPosition().polygon, before.front());
  agent.Update(0.05f);
  EXPECT_EQ(CorridorOf(agent), before);
  // Point 0 is the agent's own place, so the first point to steer for is 1. Update moves point 0
  // along with the agent and leaves the rest.
  EXPECT_EQ(agent.PathIndex(), 1);
  EXPECT_LT(DistanceXZ(agent.CurrentPath()->Points().front().point, agent.Position()), 1e-3f);

  // Walking on, the corridor always begins with the agent's polygon.
  for (int step = 0; step < 200 && agent.MovementState() != PathGraphAgent::kStateArrived; ++step) {
    agent.Update(0.05f);
    if (agent.HasUsablePath() && agent.MovementState() != PathGraphAgent::kStateArrived) {
      // Checked after Update and before Move, because Move may carry the agent into the next
      // polygon and the corridor follows at the next Update.
      ASSERT_EQ(CorridorOf(agent).front(), agent.GraphPosition().polygon) << "step " << step;
    }
    agent.Move(agent.Velocity() * 0.05f, agent.Heading(), 0.0f, 0.05f);
    scene.world.Simulate(0.05f);
  }
  EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateArrived);
}

TEST(NMPathAgentCorridorTest, APathPointIsPassedOnlyFromWithinReachOfIt) {
  struct CornerCase {
    Vector3 agent;
    int32_t pathIndex;
  };
  // The corner (5, 1) turns towards +z; its line is x = 5, passed on x > 5.
  const CornerCase cases[] = {
      {Vector3(6, 0, 2), 2},      // near and past the line
      {Vector3(4, 0, 2), 1},      // near, before the line
      {Vector3(8.4f, 0, 1.5f), 2},  // 3.43 m away
      {Vector3(8.6f, 0, 1.5f), 1},  // 3.63 m away: never advanced
      {Vector3(9, 0, 2), 1},
  };
  // A new world for each case, as a path index that has advanced would spoil the next one. Two
  // conditions must hold together: (9, 2) is past the line x = 5 but 4.12 m from the corner, so it
  // stays at 1, while (6, 2) is past it at 1.41 m and advances. The reach lies between 3.43 and
  // 3.63 m.
  for (const CornerCase& c : cases) {
    AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
    NMPathGraphAgent& agent = scene.Spawn(c.agent);
    // Built by hand, without a search, so that the corner sits exactly at (5, 1).
    Ref<zrn::PathResult> path(new zrn::PathResult(nullptr));
    path->SetPoints({zrn::PathPoint{Vector3(1, 0, 1), 0}, zrn::PathPoint{Vector3(5, 0, 1), 0},
                     zrn::PathPoint{Vector3(5, 0, 12), 0}});
    path->SetStatus(0);
    agent.AdoptPath(path.Get());
    ASSERT_EQ(agent.PathIndex(), 1);
    zrn::SteeringState steering;
    agent.UpdatePositionOnPath(steering, 0.05f);
    EXPECT_EQ(agent.PathIndex(), c.pathIndex) << c.agent.x << ", " << c.agent.z;
  }
}

TEST(NMPathAgentTargetTest, AnEntityMovingInsideTheLastPolygonMovesThePathEndWithoutASearch) {
  AgentTestWorld scene(1, 1, {agent_test::WallAndDoorTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(3, 0, 3));
  AgentTargetEntity quarry;
  quarry.position = Vector3(12, 0.2f, 3);
  agent.SetTargetEntity(&quarry);
  scene.Step();
  ASSERT_TRUE(agent.HasUsablePath());
  // Kept to compare addresses later: the path must be edited in place, not replaced by an equal
  // one.
  const zrn::PathResult* const followed = agent.CurrentPath();
  const uint64_t lastPolygon = followed->Points().back().polygon;
  ASSERT_EQ(lastPolygon, agent.EntityTarget()->targetPolygon);

  quarry.position = Vector3(12.3f, 0.2f, 3.4f);
  // Simulate brings the entity's record up to the new position, and Update then reads the record.
  // Without it the agent would still see the old target point.
  scene.world.Simulate(0.05f);
  ASSERT_EQ(agent.EntityTarget()->targetPolygon, lastPolygon);
  agent.Update(0.05f);
  EXPECT_EQ(scene.world.QueryQueue()->ExecutedThisFrame(), 0u);
  EXPECT_EQ(agent.CurrentPath(), followed);
  EXPECT_FLOAT_EQ(agent.CurrentPath()->Points().back().point.x, 12.3f);
  EXPECT_FLOAT_EQ(agent.CurrentPath()->Points().back().point.z, 3.4f);

  // Past the wall the entity stands on another polygon: searched anew.
  quarry.position = Vector3(12, 0.2f, 13);
  scene.world.Simulate(0.05f);
  ASSERT_NE(agent.EntityTarget()->targetPolygon, lastPolygon);
  agent.Update(0.05f);
  // One search and no more: the old end polygon no longer holds the entity, so moving the last
  // point would leave the path ending on the wrong side of the wall.
  EXPECT_EQ(scene.world.QueryQueue()->ExecutedThisFrame(), 1u);
  EXPECT_LT(DistanceXZ(agent.CurrentPath()->Points().back().point, quarry.position), 0.01f);
}

struct LinkEvents {
  int reached = 0;
  zrn::PathGraphOffMeshLink* link = nullptr;
};

// The user pointer is the address handed to Add together with this handler, so it must be a
// LinkEvents.
void OnLinkReached(void* user, PathGraphAgent&, zrn::PathGraphOffMeshLink* link) {
  auto& events = *static_cast<LinkEvents*>(user);
  ++events.reached;
  events.link = link;
}

// Two halves of a tile split by a gap, joined by a link from x = 4 to 12.
navmesh_test::TestTileSpec GapWithLinkTile() {
  navmesh_test::TestTileSpec tile;
  // The strip covers x from 6 to 10 and runs from z = -1 to 17, past both edges of the 16 m tile.
  // That leaves no way round it, and the link is the sole connection.
  tile.areas.push_back({6, -1, 10, 17, 0});
  tile.links.push_back({Vector3(4, 0, 8), Vector3(12, 0, 8), 0.5f});
  return tile;
}

TEST(NMPathAgentLinkTest, ALinkIsCrossedInEitherDirectionWithTheDirectionFlag) {
  struct LinkCase {
    Vector3 start;
    Vector3 target;
    bool reversed;
    float exitX;
  };
  // The link is stored from x = 4 to 12. Walking from 2 to 14 uses it as stored and leaves at 12;
  // walking back from 14 to 2 sets the flag and leaves at 4.
  const LinkCase cases[] = {{Vector3(2, 0, 8), Vector3(14, 0, 8), false, 12.0f},
                            {Vector3(14, 0, 8), Vector3(2, 0, 8), true, 4.0f}};
  for (const LinkCase& c : cases) {
    AgentTestWorld scene(1, 1, {GapWithLinkTile()});
    NMPathGraphAgent& agent = scene.Spawn(c.start);
    agent.Motion().linkTraversalMode = 1;
    LinkEvents events;
    agent.OnOffMeshLink().Add(&events, &OnLinkReached);
    ASSERT_TRUE(agent.SetTargetPosition(c.target));
    ASSERT_TRUE(agent.HasUsablePath());
    // The link is held as soon as the path is found, before the first step is taken.
    ASSERT_NE(agent.OffMeshLink(), nullptr);
    EXPECT_EQ(agent.LinkReversed(), c.reversed);
    EXPECT_NEAR(agent.LinkExit().x, c.exitX, 0.01f);
    bool stoppedAtLink = false;
    for (int step = 0; step < 400 && agent.MovementState() != PathGraphAgent::kStateArrived; ++step) {
      scene.Step();
      // Sampled at each step, because the agent has left this state again by the time the loop
      // ends.
      stoppedAtLink = stoppedAtLink || agent.MovementState() == PathGraphAgent::kStateAtLink;
      ASSERT_TRUE(scene.mesh->IsPositionValid(agent.GraphPosition())) << "step " << step;
    }
    EXPECT_TRUE(stoppedAtLink);
    EXPECT_EQ(events.reached, 1);
    EXPECT_NE(events.link, nullptr);
    EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateArrived);
    EXPECT_LT(DistanceXZ(agent.Position(), c.target), 0.75f);
    EXPECT_EQ(agent.OffMeshLink(), nullptr);
    // The crossing must give its record back to the mesh; one left behind would show up here as a
    // count of 1.
    EXPECT_EQ(scene.mesh->LinkRecordCount(), 0u);
  }
}

TEST(NMPathAgentJoinTest, ALegIsJoinedWhereTheAgentStandsAndRefusedOutsideBothCorridors) {
  AgentTestWorld scene(1, 1, {GapWithLinkTile()});
  zrn::NavmeshPathGraphQuery& query = scene.mesh->Query();
  const zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
  NMPathGraphAgent& agent = scene.Spawn(Vector3(1, 0, 1));
  // Two legs that meet at (5, 14), both on the near side of the gap. Joining has to work from a
  // place along the first leg, before that meeting point is reached.
  Ref<zrn::PathResult> walked = query.FindPath(Vector3(1, 0, 1), Vector3(5, 0, 14), filter);
  Ref<zrn::PathResult> next = query.FindPath(Vector3(5, 0, 14), Vector3(1, 0, 15), filter);
  ASSERT_TRUE(walked->HasPath());
  ASSERT_TRUE(next->HasPath());
  // On the far side of the gap: in neither corridor.
  const zrn::PathGraphPosition far = query.NearestPathPoint(Vector3(13, 0, 3), filter);
  EXPECT_FALSE(agent.JoinPath(walked.Get(), far, *next));
  // On the walked corridor: the leg is re-based onto the agent's place.
  const zrn::PathGraphPosition here = query.NearestPathPoint(Vector3(1.2f, 0, 1.2f), filter);
  // The second leg is changed in place: its corridor and first point now start near (1.2, 1.2)
  // instead of (5, 14), while its end stays at (1, 15).
  ASSERT_TRUE(agent.JoinPath(walked.Get(), here, *next));
  const auto& joined = static_cast<const zrn::NMPathResultMeta&>(*next->Meta()).Polygons();
  EXPECT_EQ(joined.front(), here.polygon);
  EXPECT_LT(DistanceXZ(next->Points().front().point, here.point), 1e-3f);
  EXPECT_LT(DistanceXZ(next->Points().back().point, Vector3(1, 0, 15)), 0.01f);
  // Without a walked path the join is refused, even though the leg by now begins at this very
  // place.
  EXPECT_FALSE(agent.JoinPath(nullptr, here, *next));
}

}  // namespace

namespace {

void CountLinkStateArrival(void* user, zrn::PathGraphAgent&, zrn::PathGraphOffMeshLink*) { ++*static_cast<int*>(user); }

TEST(NMPathAgentLinkTest, AtALinkTheArrivedFlagIsIgnored) {
  // The second state is the control: with the same distances it must arrive, which shows that the
  // link state alone holds the arrival back.
  for (const int32_t state : {PathGraphAgent::kStateAtLink, PathGraphAgent::kStateFollowing}) {
    AgentTestWorld scene(1, 1, {GapWithLinkTile()});
    NMPathGraphAgent& agent = scene.Spawn(Vector3(3, 0, 8));
    int arrivals = 0;
    agent.OnArrived().Add(&arrivals, &CountLinkStateArrival);
    ASSERT_TRUE(agent.SetTargetPosition(Vector3(14, 0, 8)));
    ASSERT_NE(agent.OffMeshLink(), nullptr);
    // Everything counts as arrived now.
    agent.Motion().stopDistance = 50.0f;
    // Kept above the stop distance so that the slow-down range stays in order. The target is 11 m
    // away, well inside the 50 m at which the agent counts as arrived.
    agent.Motion().slowDownDistance = 60.0f;
    // Set after the search, since SetTargetPosition sets a movement state of its own.
    agent.SetMovementState(state);
    agent.Update(0.05f);
    if (state == PathGraphAgent::kStateAtLink) {
      EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateAtLink);
      EXPECT_EQ(arrivals, 0);
    } else {
      EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateArrived);
      EXPECT_EQ(arrivals, 1);
    }
  }
}

}  // namespace

namespace {

TEST(NMPathAgentMoveTest, AStretchedBodyKeepsItsFrontOffTheWall) {
  struct StretchCase {
    float lengthFactor;
    float expectedX;
  };
  // The wall's face is at x = 7; a front 0.6 ahead stops the body at 6.4.
  const StretchCase cases[] = {{1.0f, 6.6f}, {3.0f, 6.4f}};
  for (const StretchCase& c : cases) {
    AgentTestWorld scene(1, 1, {agent_test::WallAndDoorTile()});
    NMPathGraphAgent& agent = scene.Spawn(Vector3(6.6f, 0, 3));
    // At x = 6.6 a front 0.6 ahead would reach 7.2, which is 0.2 inside the wall, so the stretched
    // body has to give way to 6.4. With a factor of 1 it may stay where it is.
    agent.Init(0.3f, c.lengthFactor, 1.8f, Vector3(6.6f, 0, 3));
    ASSERT_NEAR(agent.Position().x, 6.6f, 1e-3f);
    // The displacement has no x part and the heading faces the wall, so any change in x comes from
    // keeping the front clear. The 0.2 m along z must still be covered in full.
    agent.Move(Vector3(0, 0, 0.2f), Vector3(1, 0, 0), 0.0f, 0.1f);
    EXPECT_NEAR(agent.Position().x, c.expectedX, 0.05f) << c.lengthFactor;
    EXPECT_NEAR(agent.Position().z, 3.2f, 0.05f) << c.lengthFactor;
    EXPECT_TRUE(scene.mesh->IsPositionValid(agent.GraphPosition()));
  }
}

}  // namespace
