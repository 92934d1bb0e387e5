/*
 * Follows targets from request to arrival: positions, waypoint lists and moving entities, with the
 * events fired on the way. A request goes to the world's query queue, which answers within the
 * call while it has budget left and otherwise leaves a pending job for a later Simulate. Waypoints
 * are searched as separate legs; the first is walked while later ones wait to be joined on. A new
 * target of another kind clears what the old one left behind. Most tests read the agent's state
 * straight after the call, so an extra step in between would change what they prove.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "navmesh/agents/nm_path_graph_agent.h"
#include "navmesh/navmesh_path_query.h"
#include "tests/navmesh/agents/agent_world.h"

namespace {

using agent_test::AgentTargetEntity;
using agent_test::AgentTestWorld;
using agent_test::DistanceXZ;
using zrn::NMPathGraphAgent;
using zrn::PathGraphAgent;

// One counter for each event. Listen registers its address with the agent, so it has to stay in
// place for as long as the agent may fire.
struct EventCounts {
  int arrived = 0;
  int found = 0;
  int failed = 0;
  int lost = 0;
  int links = 0;
  zrn::PathGraphOffMeshLink* link = nullptr;
};

void CountArrived(void* user, PathGraphAgent&, zrn::PathGraphOffMeshLink*) { ++static_cast<EventCounts*>(user)->arrived; }
void CountFound(void* user, PathGraphAgent&, zrn::PathGraphOffMeshLink*) { ++static_cast<EventCounts*>(user)->found; }
void CountFailed(void* user, PathGraphAgent&, zrn::PathGraphOffMeshLink*) { ++static_cast<EventCounts*>(user)->failed; }
void CountLost(void* user, PathGraphAgent&, zrn::PathGraphOffMeshLink*) { ++static_cast<EventCounts*>(user)->lost; }
void CountLinks(void* user, PathGraphAgent&, zrn::PathGraphOffMeshLink* link) {
  ++static_cast<EventCounts*>(user)->links;
  static_cast<EventCounts*>(user)->link = link;
}

void Listen(PathGraphAgent& agent, EventCounts& counts) {
  agent.OnArrived().Add(&counts, &CountArrived);
  agent.OnPathFound().Add(&counts, &CountFound);
  agent.OnPathFailed().Add(&counts, &CountFailed);
  agent.OnTargetLost().Add(&counts, &CountLost);
  agent.OnOffMeshLink().Add(&counts, &CountLinks);
}

TEST(PathAgentTargetTest, APositionTargetIsSearchedAtOnceAndANonFiniteOneIsRefused) {
  AgentTestWorld scene(1, 1, {agent_test::WallAndDoorTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(3, 0, 3));
  EventCounts counts;
  Listen(agent, counts);
  const Vector3 start = agent.Position();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One bad component on each axis in turn, height included.
  for (const Vector3& bad : {Vector3(nan, 0, 3), Vector3(3, inf, 3), Vector3(3, 0, -inf)}) {
    // Refused before anything is touched: no job is queued, no path is set and the mode stays as
    // it was.
    EXPECT_FALSE(agent.SetTargetPosition(bad));
    EXPECT_EQ(agent.PendingJob(), nullptr);
    EXPECT_EQ(agent.CurrentPath(), nullptr);
    EXPECT_EQ(agent.TargetMode(), PathGraphAgent::kTargetNone);
  }
  EXPECT_EQ(agent.Position(), start);

  ASSERT_TRUE(agent.SetTargetPosition(Vector3(13, 0, 3)));
  EXPECT_EQ(agent.TargetMode(), PathGraphAgent::kTargetPosition);
  // Already answered: the queue had budget left, so the job was run and released inside the call.
  EXPECT_EQ(agent.PendingJob(), nullptr);
  ASSERT_TRUE(agent.HasUsablePath());
  EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateFollowing);
  EXPECT_EQ(agent.PathRequestState(), PathGraphAgent::kRequestReceived);
  EXPECT_EQ(agent.PathIndex(), 1);
  EXPECT_EQ(counts.found, 1);
  // Through the doorway: some corner lies within it.
  bool throughDoor = false;
  for (const zrn::PathPoint& point : agent.CurrentPath()->Points()) {
    // A box around (8, 8), the middle of the doorway, a little wider than the opening along x.
    throughDoor = throughDoor || (point.point.x >= 6.5f && point.point.x <= 9.5f && point.point.z > 6 && point.point.z < 10);
  }
  EXPECT_TRUE(throughDoor);
}

TEST(PathAgentTargetTest, OneWaypointIsAPositionTargetInWaypointModeWithoutALegSearch) {
  AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  NMPathGraphAgent& byPosition = scene.Spawn(Vector3(2, 0, 2));
  // Both agents start at the same place with the same goal, so their paths can be compared point
  // by point.
  NMPathGraphAgent& byWaypoint = scene.Spawn(Vector3(2, 0, 2));
  ASSERT_TRUE(byPosition.SetTargetPosition(Vector3(12, 0, 9)));
  ASSERT_TRUE(byWaypoint.SetWaypoints({Vector3(12, 0, 9)}));
  EXPECT_EQ(byWaypoint.TargetMode(), PathGraphAgent::kTargetWaypoints);
  EXPECT_EQ(byWaypoint.CurrentWaypoint(), 0);
  // Equal to the length of the list, which means that no leg is left to ask for.
  EXPECT_EQ(byWaypoint.NextWaypointToRequest(), 1);
  EXPECT_EQ(byWaypoint.WaypointJob(), nullptr);
  EXPECT_EQ(byWaypoint.WaypointPathCount(), 0u);
  ASSERT_TRUE(byWaypoint.HasUsablePath());
  ASSERT_EQ(byWaypoint.CurrentPath()->Points().size(), byPosition.CurrentPath()->Points().size());
  EXPECT_EQ(byWaypoint.CurrentPath()->Points().back().point, byPosition.CurrentPath()->Points().back().point);
}

TEST(PathAgentTargetTest, WaypointListsAreRefusedWhenEmptyOrNotFiniteAndCutAt256) {
  AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 2));
  EXPECT_FALSE(agent.SetWaypoints({}));
  // One bad point refuses the whole list; the good one before it is not walked to.
  EXPECT_FALSE(agent.SetWaypoints({Vector3(5, 0, 5), Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 5)}));
  EXPECT_EQ(agent.TargetMode(), PathGraphAgent::kTargetNone);
  EXPECT_EQ(agent.PendingJob(), nullptr);
  std::vector<Vector3> many;
  // x runs through 2 to 11 at z = 5, so all points lie on the tile and the length of 300 is the
  // sole thing out of bounds.
  for (int i = 0; i < 300; ++i) many.emplace_back(2.0f + static_cast<float>(i % 10), 0.0f, 5.0f);
  ASSERT_TRUE(agent.SetWaypoints(many));
  EXPECT_EQ(agent.Waypoints().size(), PathGraphAgent::kMaxWaypoints);
}

TEST(PathAgentTargetTest, ASecondRequestWhileTheFirstWaitsReusesItsJobForTheNewTarget) {
  AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 2));
  // With the budget used up the queue cannot answer at once. Without this the first request would
  // be finished before the second is made.
  scene.ExhaustSearchBudget();
  ASSERT_TRUE(agent.SetTargetPosition(Vector3(12, 0, 3)));
  zrn::PathQueryJob* const waiting = agent.PendingJob();
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(agent.PathRequestState(), PathGraphAgent::kRequestPending);
  // Taken after the first request, so it includes that job and whatever else is waiting.
  const size_t queued = scene.world.QueryQueue()->PendingCount();
  ASSERT_TRUE(agent.SetTargetPosition(Vector3(4, 0, 13)));
  EXPECT_EQ(agent.PendingJob(), waiting);
  // The waiting job is pointed at the new target. A second job would raise this count, and two
  // results would then reach the agent.
  EXPECT_EQ(scene.world.QueryQueue()->PendingCount(), queued);
  scene.world.Simulate(0.05f);
  EXPECT_EQ(agent.PendingJob(), nullptr);
  ASSERT_TRUE(agent.HasUsablePath());
  // The single result belongs to the later target; nothing of (12, 3) is left.
  EXPECT_LT(DistanceXZ(agent.CurrentPath()->Points().back().point, Vector3(4, 0, 13)), 0.01f);
}

TEST(PathAgentTargetTest, FollowingTheSameEntityAgainOnlySetsTheMode) {
  AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 2));
  AgentTargetEntity quarry, other;
  quarry.position = Vector3(12, 0.2f, 12);
  other.position = Vector3(4, 0.2f, 12);
  agent.SetTargetEntity(&quarry);
  zrn::PathGraphEntityTarget* const record = agent.EntityTarget();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(agent.TargetMode(), PathGraphAgent::kTargetEntity);
  EXPECT_EQ(record->refCount, 1);
  // No search starts here; following is the step's work.
  EXPECT_EQ(agent.PendingJob(), nullptr);
  agent.SetTargetEntity(&quarry);
  EXPECT_EQ(agent.EntityTarget(), record);
  // Setting the same entity twice must not take a second reference, or one release would leave the
  // record behind.
  EXPECT_EQ(record->refCount, 1);
  EXPECT_EQ(scene.mesh->PathTargetCount(), 1u);

  agent.SetTargetEntity(&other);
  EXPECT_NE(agent.EntityTarget(), nullptr);
  // Still one: the record of the first entity is given up when the second is taken.
  EXPECT_EQ(scene.mesh->PathTargetCount(), 1u);
  // Null is the way to stop following; it resets the mode and frees the last record.
  agent.SetTargetEntity(nullptr);
  EXPECT_EQ(agent.TargetMode(), PathGraphAgent::kTargetNone);
  EXPECT_EQ(scene.mesh->PathTargetCount(), 0u);
}

TEST(PathAgentTargetTest, LaterLegsAreSearchedWhileTheFirstIsWalkedAndTakenBelowTheSwitchDistance) {
  AgentTestWorld scene(1, 1, {agent_test::WallAndDoorTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 2));
  ASSERT_TRUE(agent.SetWaypoints({Vector3(4, 0, 8), Vector3(12, 0, 8), Vector3(13, 0, 13)}));
  // The queue answered at once: leg 1 followed, legs 2 and 3 found.
  ASSERT_TRUE(agent.HasUsablePath());
  // The legs to waypoints 2 and 3 are stored; the one being walked is not counted.
  EXPECT_EQ(agent.WaypointPathCount(), 2u);
  EXPECT_EQ(agent.NextWaypointToRequest(), 3);
  EXPECT_EQ(agent.CurrentWaypoint(), 0);

  // Two values are kept to pin down the moment of the switch: below 0.7 m before the step that
  // switched, and still at or above it one step earlier. This rules out a switch that comes too
  // late.
  float remainingBefore = 0.0f;
  float remainingTheStepBefore = 0.0f;
  bool switched = false;
  for (int step = 0; step < 400 && !switched; ++step) {
    remainingTheStepBefore = remainingBefore;
    // Read before the step, because the step may already have put the next leg in place.
    remainingBefore = agent.GetRemainingDistanceOnPath(10.0f);
    scene.Step();
    switched = agent.CurrentWaypoint() == 1;
  }
  ASSERT_TRUE(switched);
  EXPECT_LT(remainingBefore, 0.7f);
  EXPECT_GE(remainingTheStepBefore, 0.7f);
  // One of the two stored legs is now the current path, the other still waits.
  EXPECT_EQ(agent.WaypointPathCount(), 1u);
  EXPECT_LT(DistanceXZ(agent.CurrentPath()->Points().back().point, Vector3(12, 0, 8)), 0.01f);
  // The rest of the walk ends at the last waypoint.
  for (int step = 0; step < 600 && agent.MovementState() != PathGraphAgent::kStateArrived; ++step) scene.Step();
  EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateArrived);
  EXPECT_EQ(agent.CurrentWaypoint(), 2);
  EXPECT_LT(DistanceXZ(agent.Position(), Vector3(13, 0, 13)), 0.75f);
}

TEST(PathAgentTargetTest, ArrivingFiresOnceAndTheAgentStaysArrived) {
  AgentTestWorld scene(1, 1, {agent_test::WallAndDoorTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(3, 0, 3));
  EventCounts counts;
  Listen(agent, counts);
  ASSERT_TRUE(agent.SetTargetPosition(Vector3(13, 0, 3)));
  bool slowed = false;
  // Runs on after the arrival on purpose: an event fired again by a later step, or an agent
  // creeping on, would show in the checks below.
  for (int step = 0; step < 400; ++step) {
    scene.Step();
    slowed = slowed || agent.MovementState() == PathGraphAgent::kStateSlowing;
    ASSERT_TRUE(scene.mesh->IsPositionValid(agent.GraphPosition())) << "step " << step;
  }
  EXPECT_TRUE(slowed);
  EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateArrived);
  EXPECT_EQ(counts.arrived, 1);
  EXPECT_LT(DistanceXZ(agent.Position(), Vector3(13, 0, 3)), 0.7f);
  EXPECT_LT(agent.Velocity().Size(), 0.01f);
}

TEST(PathAgentTargetTest, ATargetOffTheMeshEndsAtItsNearestPointAndNoPathFiresTheFailure) {
  navmesh_test::TestTileSpec split;
  // A strip from x = 7 to 9 over the full depth with neither door nor link, so the halves are cut
  // off from each other.
  split.areas.push_back({7, -1, 9, 17, 0});
  AgentTestWorld scene(1, 1, {split});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(3, 0, 3));
  EventCounts counts;
  Listen(agent, counts);
  // The far half is not reachable: a partial path to the wall, or none.
  ASSERT_TRUE(agent.SetTargetPosition(Vector3(13, 0, 3)));
  // The request is accepted either way, as its return value does not tell whether the target can
  // be reached. A partial path has to end at the wall's near face, x = 7.
  if (agent.HasUsablePath()) {
    EXPECT_LE(agent.CurrentPath()->Points().back().point.x, 7.01f);
  } else {
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(agent.PathRequestState(), PathGraphAgent::kRequestNoPath);
  }
  agent.Stop();
  EXPECT_EQ(agent.CurrentPath(), nullptr);
  EXPECT_EQ(agent.TargetMode(), PathGraphAgent::kTargetNone);
  EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateIdle);
}

TEST(PathAgentTargetTest, AFollowedEntityThatGoesIsLostOnce) {
  AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 2));
  EventCounts counts;
  Listen(agent, counts);
  {
    // Destroyed at the end of this block while the agent still follows it; the next step has to
    // notice.
    AgentTargetEntity quarry;
    quarry.position = Vector3(12, 0.2f, 12);
    agent.SetTargetEntity(&quarry);
    scene.Step();
    EXPECT_TRUE(agent.HasUsablePath());
  }
  scene.Step();
  EXPECT_EQ(counts.lost, 1);
  EXPECT_EQ(agent.EntityTarget(), nullptr);
  EXPECT_EQ(agent.TargetMode(), PathGraphAgent::kTargetNone);
  scene.Step();
  // The first loss cleared the target and the mode, so there is nothing left to report.
  EXPECT_EQ(counts.lost, 1);
}

// Global because two of the handlers are registered without a user pointer and have no other place
// to write to. The test clears it before each firing.
std::vector<int> gFiredOrder;

void FireFirst(void*, PathGraphAgent&, zrn::PathGraphOffMeshLink*) { gFiredOrder.push_back(1); }
void FireSecond(void*, PathGraphAgent&, zrn::PathGraphOffMeshLink*) { gFiredOrder.push_back(2); }
// Removes the first handler and itself while the list runs.
void FireThird(void* user, PathGraphAgent& agent, zrn::PathGraphOffMeshLink*) {
  gFiredOrder.push_back(3);
  // An entry is found by user pointer and function together, so these have to be the same pairs as
  // were given to Add.
  agent.OnUpdated().Remove(nullptr, &FireFirst);
  agent.OnUpdated().Remove(user, &FireThird);
}

TEST(PathAgentEventListTest, HandlersRunLastFirstAndMayRemoveEntriesWhileTheListRuns) {
  gFiredOrder.clear();
  PathGraphAgent agent;
  // Its address serves as a key to tell the entry apart; the value is never read.
  int user = 0;
  agent.OnUpdated().Add(nullptr, &FireFirst);
  agent.OnUpdated().Add(nullptr, &FireSecond);
  agent.OnUpdated().Add(&user, &FireThird);
  // Runs from the end of the list: the third handler notes 3 and takes out the first entry and its
  // own. The second then runs and notes 2, and the first is gone before its turn.
  agent.OnUpdated().Fire(agent);
  // The removed first entry is not run; the second still is.
  EXPECT_EQ(gFiredOrder, (std::vector<int>{3, 2}));
  EXPECT_EQ(agent.OnUpdated().Count(), 1u);
  gFiredOrder.clear();
  agent.OnUpdated().Fire(agent);
  EXPECT_EQ(gFiredOrder, (std::vector<int>{2}));
}

}  // namespace

namespace {

TEST(PathAgentTargetTest, ReplanningSearchesAgainOnlyWithAPathAndFromThePositionKept) {
  AgentTestWorld scene(1, 1, {agent_test::WallAndDoorTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(3, 0, 3));
  // Without a path there is nothing to search again, so the call leaves the agent idle.
  agent.Replan();
  EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateIdle);
  EXPECT_EQ(agent.PendingJob(), nullptr);
  ASSERT_TRUE(agent.SetTargetPosition(Vector3(13, 0, 3)));
  for (int step = 0; step < 5; ++step) scene.Step();
  // Held so the new search's result cannot reuse the old one's address.
  const Ref<zrn::PathResult> before(agent.CurrentPath());
  ASSERT_NE(before.Get(), nullptr);
  const Vector3 at = agent.Position();
  EventCounts counts;
  // Registered after the first search, so the single path found below is that of the new search.
  Listen(agent, counts);
  agent.Replan();
  EXPECT_EQ(agent.Position(), at);
  ASSERT_TRUE(agent.HasUsablePath());
  EXPECT_NE(agent.CurrentPath(), before.Get());
  EXPECT_EQ(counts.found, 1);
  EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateFollowing);
  // The new path begins where the agent now stands, not at the (3, 3) of the first request.
  EXPECT_LT(DistanceXZ(agent.CurrentPath()->Points().front().point, at), 0.01f);
}

TEST(PathAgentTargetTest, ANewTargetEndsTheWaypointWalk) {
  AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  NMPathGraphAgent& agent = scene.Spawn(Vector3(2, 0, 2));
  ASSERT_TRUE(agent.SetWaypoints({Vector3(4, 0, 8), Vector3(12, 0, 8), Vector3(13, 0, 13)}));
  // The two stored legs must exist first, or their absence at the end would prove nothing.
  ASSERT_EQ(agent.WaypointPathCount(), 2u);
  AgentTargetEntity quarry;
  quarry.position = Vector3(12, 0.2f, 12);
  agent.SetTargetEntity(&quarry);
  EXPECT_EQ(agent.TargetMode(), PathGraphAgent::kTargetEntity);
  // Cleared by the call itself, with no step in between, so no stored leg can be taken up on the
  // way to the entity.
  EXPECT_TRUE(agent.Waypoints().empty());
  EXPECT_EQ(agent.WaypointPathCount(), 0u);
  EXPECT_EQ(agent.WaypointJob(), nullptr);
  EXPECT_EQ(agent.CurrentWaypoint(), -1);
}

}  // namespace

namespace {

TEST(PathAgentTargetTest, ALegThatCannotBeJoinedIsSearchedAgainFromTheAgent) {
  AgentTestWorld scene(1, 1, {agent_test::OpenTile()});
  // The base agent joins no leg.
  PathGraphAgent agent(scene.mesh);
  agent.Init(0.3f, 1.0f, 1.8f, Vector3(2, 0, 2));
  // The first waypoint is 0.3 m away, inside the 0.7 m switch distance, so the first Update
  // already goes for the second leg.
  ASSERT_TRUE(agent.SetWaypoints({Vector3(2.3f, 0, 2), Vector3(10, 0, 2), Vector3(10, 0, 10)}));
  ASSERT_EQ(agent.WaypointPathCount(), 2u);
  agent.Update(0.05f);
  EXPECT_EQ(agent.CurrentWaypoint(), 1);
  ASSERT_TRUE(agent.HasUsablePath());
  EXPECT_EQ(agent.MovementState(), PathGraphAgent::kStateFollowing);
  // Starts at the agent rather than at (2.3, 2), where the stored leg began.
  EXPECT_LT(DistanceXZ(agent.CurrentPath()->Points().front().point, agent.Position()), 0.01f);
  EXPECT_LT(DistanceXZ(agent.CurrentPath()->Points().back().point, Vector3(10, 0, 2)), 0.01f);
  // The last leg is searched again from the new path's end.
  EXPECT_EQ(agent.WaypointPathCount(), 1u);
  // Both later legs have been asked for again, so the counter is back at the length of the list.
  EXPECT_EQ(agent.NextWaypointToRequest(), 3);
}

}  // namespace
