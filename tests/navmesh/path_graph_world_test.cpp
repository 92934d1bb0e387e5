/*
 * Drives a PathGraphWorld over a recording fake graph and checks what reaches that graph, and in
 * which order: area rebuilds from carvers, the frame's update, and the return of queries and
 * agents. The fixture makes carvers with Post, stands them still with Carve until they are cut
 * out, then runs Simulate and compares the log's texts. Where a whole list of calls is compared,
 * the log is cleared after the setup, so that only the calls under test are in it.
 */
#include "navmesh/path_graph_world.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "navmesh/path_graph_carver.h"
#include "navmesh/transform_math.h"
#include "navmesh/path_query_queue.h"
#include "tests/navmesh/support/fake_path_graph.h"

namespace {

using navmesh_test::FakePathGraph;
using navmesh_test::GraphCallLog;
using zrn::PathGraphCarver;
using zrn::PathGraphWorld;

// One cylinder of radius 0.5 and height 1 at the entity's origin, carved
// after a second's standing.
zrn::PathGraphCarveParams PostParams() {
  zrn::PathGraphCarveParams params;
  params.carve = true;
  params.cylinders.push_back(zrn::CarveCylinder{Vector3(), 0.5f, 1.0f});
  return params;
}

class PathGraphWorldTest : public ::testing::Test {
 protected:
  PathGraphWorldTest() { world.Init(); }
  // A post made at the position; the new post's first box already taken.
  PathGraphCarver* Post(const Vector3& position) {
    PathGraphCarver* const carver = world.CreateCarver(&params, zrn::TranslationTransform(position));
    Vector3 boxMin, boxMax;
    // CreateCarver gives null while the world has no graph, and the first test passes that null on
    // through here.
    if (carver != nullptr) carver->TakeChanged(boxMin, boxMax);
    return carver;
  }
  // Stands a second where it is and gets cut out.
  static void Carve(PathGraphCarver& carver) {
    // Passing the carver its own transform makes the second count as standing still. A failed
    // ASSERT leaves only this helper, so the calling test would go on.
    carver.Update(carver.Transform(), 1.0f);
    ASSERT_TRUE(carver.IsCarved());
  }
  zrn::PathGraphCarveParams params = PostParams();
  // Declared before world so that it is destroyed after it: the world's teardown returns its query
  // and deletes its owned graph, and both write here.
  GraphCallLog log;
  PathGraphWorld world;
};

TEST_F(PathGraphWorldTest, WithoutAGraphNothingIsMadeAndSimulateDoesNothing) {
  EXPECT_EQ(world.CreateAgent(), nullptr);
  EXPECT_EQ(Post(Vector3()), nullptr);
  EXPECT_EQ(world.QueryQueue(), nullptr);
  world.Simulate(0.1f);
  world.DestroyAgent(nullptr);
  world.DestroyCarver(nullptr);
}

// The second carver is carved before the first, yet the first one's box is rebuilt first: the
// order is that of creation, not of change. The third is never carved and adds no call.
TEST_F(PathGraphWorldTest, ChangedCarversRebuildInCarverOrderBeforeTheGraphUpdates) {
  world.SetPathGraph(std::make_unique<FakePathGraph>(log));
  ASSERT_NE(world.QueryQueue(), nullptr);
  PathGraphCarver* const first = Post(Vector3(1.5f, 0, 1.5f));
  PathGraphCarver* const second = Post(Vector3(5.5f, 0, 5.5f));
  PathGraphCarver* const still = Post(Vector3(9, 0, 9));
  ASSERT_NE(still, nullptr);
  Carve(*second);
  Carve(*first);
  log.calls.clear();
  world.Simulate(0.1f);
  // A post at 1.5 with radius 0.5 spans 1 to 2 in x and z, and its height of 1 gives y from 0 to
  // 1.
  const std::vector<std::string> expected = {"RebuildArea 1 0 1 / 2 1 2",
                                             "RebuildArea 5 0 5 / 6 1 6", "Update"};
  EXPECT_EQ(log.calls, expected);
  // The marks were cleared.
  log.calls.clear();
  world.Simulate(0.1f);
  EXPECT_EQ(log.calls, std::vector<std::string>{"Update"});
}

TEST_F(PathGraphWorldTest, DestroyingACarvedCarverRebuildsItsLastBoxFirst) {
  world.SetPathGraph(std::make_unique<FakePathGraph>(log));
  PathGraphCarver* const carved = Post(Vector3(3.5f, 0, 3.5f));
  PathGraphCarver* const uncarved = Post(Vector3(7.5f, 0, 7.5f));
  Carve(*carved);
  // Uses up the rebuild that the carving itself caused, so the one logged below can come only from
  // the destruction.
  world.Simulate(0.1f);
  log.calls.clear();
  world.DestroyCarver(carved);
  world.DestroyCarver(uncarved);
  EXPECT_EQ(log.calls, std::vector<std::string>{"RebuildArea 3 0 3 / 4 1 4"});
  EXPECT_EQ(world.CarverCount(), 0u);
}

TEST_F(PathGraphWorldTest, CarversWithoutCylindersOrFarOutsideAnyWorldRebuildNothing) {
  world.SetPathGraph(std::make_unique<FakePathGraph>(log));
  zrn::PathGraphCarveParams shapeless;
  shapeless.carve = true;
  PathGraphCarver* const empty = world.CreateCarver(&shapeless, zrn::TranslationTransform(Vector3(5, 0, 5)));
  PathGraphCarver* const flung = world.CreateCarver(&params, zrn::TranslationTransform(Vector3(3e7f, 0, 5)));
  // NaN fails every ordered comparison, so a check that only asks whether a coordinate is too
  // large or too small would let it through.
  PathGraphCarver* const lost = world.CreateCarver(&params, zrn::TranslationTransform(Vector3(NAN, 0, 5)));
  // Carve asserts that both really are carved, so the missing rebuilds come from their boxes and
  // not from a carve that never happened.
  Carve(*empty);
  Carve(*flung);
  log.calls.clear();
  world.Simulate(0.1f);
  EXPECT_EQ(log.calls, std::vector<std::string>{"Update"});
  world.DestroyCarver(empty);
  world.DestroyCarver(flung);
  world.DestroyCarver(lost);
  EXPECT_EQ(log.calls, std::vector<std::string>{"Update"});
}

TEST_F(PathGraphWorldTest, ANullGraphDropsTheQueueAndKeepsTheOldGraph) {
  world.SetPathGraph(std::make_unique<FakePathGraph>(log));
  EXPECT_EQ(log.queriesMade, 1);
  world.SetPathGraph(static_cast<zrn::PathGraph*>(nullptr));
  EXPECT_EQ(world.QueryQueue(), nullptr);
  EXPECT_EQ(log.queriesDeleted, 1);
  // The world stops using the owned graph here but does not delete it; the lifetime test shows
  // that this waits for the world's own end.
  EXPECT_FALSE(log.graphDeleted);
  EXPECT_EQ(world.Graph(), nullptr);
}

TEST(PathGraphWorldLifetimeTest, TheWorldGivesBackItsQueryThenDeletesItsOwnedGraph) {
  GraphCallLog log;
  GraphCallLog borrowedLog;
  // The borrowed graph and both logs stand outside the inner block, so they outlive the world and
  // can be checked after its destructor.
  FakePathGraph borrowed(borrowedLog);
  {
    PathGraphWorld world;
    world.Init();
    world.SetPathGraph(std::make_unique<FakePathGraph>(log));
    zrn::PathGraphAgent* const agent = world.CreateAgent();
    ASSERT_NE(agent, nullptr);
    // The agent is still in the grid when it is destroyed, so DestroyAgent has to cope with one
    // that was never taken out.
    world.Grid().Insert(*agent, 1.0f, 1.0f, 1.0f, 0);
    world.DestroyAgent(agent);
    EXPECT_EQ(world.AgentCount(), 0u);
    EXPECT_EQ(log.calls.back(), "DeleteAgent");
    world.SetPathGraph(&borrowed);
    EXPECT_EQ(log.queriesDeleted, 1);
    EXPECT_FALSE(log.graphDeleted);
  }
  EXPECT_TRUE(log.graphDeleted);
  EXPECT_EQ(borrowedLog.queriesDeleted, 1);
  EXPECT_FALSE(borrowedLog.graphDeleted);
}

}  // namespace
