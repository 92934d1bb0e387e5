// Path agents on the sample island's mesh as the server caches it: a crowd
// crossing the island to random targets, every position checked on the mesh.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "navmesh/agents/nm_path_graph_agent.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_world.h"
#include "tests/navmesh/agents/island_mesh.h"

namespace {

// The fixed seed makes the draws repeatable. Tests that use this generator share its sequence, so
// an added draw changes the points that follow it.
std::mt19937 gIslandRandom(264);

// Detour takes its random source as a plain function pointer without a user argument, so the
// generator has to live at namespace scope.
float IslandRandomUnit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gIslandRandom); }

// One per agent. A failure need not be final, so failed may rise while the agent still goes on to
// arrive.
struct Outcome {
  int arrived = 0;
  int failed = 0;
};

// The user pointer must be the Outcome registered with Add, as the cast is unchecked.
void CountIslandArrival(void* user, zrn::PathGraphAgent&, zrn::PathGraphOffMeshLink*) {
  ++static_cast<Outcome*>(user)->arrived;
}
void CountIslandFailure(void* user, zrn::PathGraphAgent&, zrn::PathGraphOffMeshLink*) {
  ++static_cast<Outcome*>(user)->failed;
}

// Loads a built mesh into a fresh world and gives the tests a random point source and a position
// check. Derived fixtures choose the mesh in SetUp; a fatal failure in Load there keeps the test
// body from running.
class BuiltMeshAgentsTest : public ::testing::Test {
 protected:
  void Load(const char* path) {
    world_.Init();
    auto mesh = std::make_unique<zrn::PathGraphNavMesh>(&world_, nullptr);
    ASSERT_TRUE(agent_test::LoadIslandMesh(*mesh, path)) << path;
    // The plain pointer has to be taken before the move, which leaves the unique_ptr empty. The
    // world owns the mesh from then on.
    mesh_ = mesh.get();
    world_.SetPathGraph(std::move(mesh));
  }

  // A random point on the mesh the agents may walk.
  Vector3 RandomPoint() {
    const zrn::NavmeshQueryFilter filter(zrn::PathGraphFilter::AgentDefault(), mesh_);
    dtPolyRef ref = 0;
    float point[3] = {0, 0, 0};
    mesh_->Query().Detour().findRandomPoint(&filter, &IslandRandomUnit, &ref, point);
    return Vector3(point[0], point[1], point[2]);
  }

  // The position stands on its polygon, inside it on x and z.
  ::testing::AssertionResult OnItsPolygon(const zrn::PathGraphAgent& agent) {
    // This comes first because the query below needs a polygon reference that is still valid.
    if (!mesh_->IsPositionValid(agent.GraphPosition())) return ::testing::AssertionFailure() << "off the mesh";
    const Vector3& at = agent.Position();
    const float point[3] = {at.x, at.y, at.z};
    float closest[3];
    bool over = false;
    // For a point over the polygon Detour returns the same x and z and changes only the height, so
    // the horizontal distance is zero inside and grows with the distance from the edge outside.
    mesh_->Query().Detour().closestPointOnPoly(agent.GraphPosition().polygon, point, closest, &over);
    const float dx = closest[0] - at.x, dz = closest[2] - at.z;
    // Squares are compared to spare the root: 0.01 off gives 0.0001, under the limit of 0.0004.
    // Height is left out on purpose of the check.
    if (dx * dx + dz * dz > 0.02f * 0.02f) {
      return ::testing::AssertionFailure() << "outside its polygon by " << std::sqrt(dx * dx + dz * dz) << " at "
                                           << at.x << ", " << at.z;
    }
    return ::testing::AssertionSuccess();
  }

  zrn::PathGraphWorld world_;
  zrn::PathGraphNavMesh* mesh_ = nullptr;
};

class IslandAgentsTest : public BuiltMeshAgentsTest {
 protected:
  void SetUp() override { Load(VORN_SAMPLE_ISLAND_NAVMESH); }
};

TEST_F(IslandAgentsTest, ACrowdCrossingTheIslandArrivesOrFailsAndNeverLeavesTheMesh) {
  constexpr int kAgents = 100;
  constexpr float kStep = 0.1f;
  std::vector<zrn::NMPathGraphAgent*> agents;
  // Sized once, before the loop, because the callbacks keep the addresses of the elements; growing
  // the vector later would leave them dangling.
  std::vector<Outcome> outcomes(kAgents);
  for (int i = 0; i < kAgents; ++i) {
    auto* const agent = static_cast<zrn::NMPathGraphAgent*>(world_.CreateAgent());
    ASSERT_NE(agent, nullptr);
    agent->Init(0.3f, 1.0f, 1.8f, RandomPoint());
    // Alternates levels 1 and 2, so both are exercised in the same crowd.
    agent->SetLevelOfDetail(1 + i % 2);
    agent->OnArrived().Add(&outcomes[static_cast<size_t>(i)], &CountIslandArrival);
    agent->OnPathFailed().Add(&outcomes[static_cast<size_t>(i)], &CountIslandFailure);
    ASSERT_TRUE(OnItsPolygon(*agent)) << "agent " << i;
    agents.push_back(agent);
  }
  // Targets are given only after the whole crowd stands in the world. The generator therefore
  // yields all the starts first and then the targets.
  for (zrn::NMPathGraphAgent* const agent : agents) ASSERT_TRUE(agent->SetTargetPosition(RandomPoint()));

  // A failure alone does not settle an agent: while it still has a usable path it may yet arrive.
  const auto settled = [&](size_t i) {
    return outcomes[i].arrived > 0 || (outcomes[i].failed > 0 && !agents[i]->HasUsablePath());
  };
  int step = 0;
  // At most 3000 steps of 0.1, or 300 simulated seconds; the loop ends early once the whole crowd
  // has settled.
  for (; step < 3000; ++step) {
    bool all = true;
    for (size_t i = 0; i < agents.size(); ++i) {
      zrn::NMPathGraphAgent& agent = *agents[i];
      agent.Update(kStep);
      agent.Move(agent.Velocity() * kStep, agent.Heading(), 0.0f, kStep);
      // Checked after each single move, so a failure names the agent and the step at which it
      // first left the mesh.
      ASSERT_TRUE(OnItsPolygon(agent)) << "agent " << i << " step " << step;
      all = all && settled(i);
    }
    // The world advances once per step, after all agents have moved.
    world_.Simulate(kStep);
    if (all) break;
  }
  int arrived = 0;
  for (size_t i = 0; i < agents.size(); ++i) {
    EXPECT_TRUE(settled(i)) << "agent " << i << " at " << agents[i]->Position().x << ", " << agents[i]->Position().z
                            << " state " << agents[i]->MovementState() << " remaining "
                            << agents[i]->GetRemainingDistance(1e6f);
    if (outcomes[i].arrived > 0) {
      ++arrived;
      EXPECT_EQ(outcomes[i].arrived, 1) << "agent " << i;
    }
  }
  // Most of the island is one walkable piece.
  EXPECT_GT(arrived, kAgents / 2);
  for (zrn::NMPathGraphAgent* const agent : agents) world_.DestroyAgent(agent);
}

class WallAndDoorAgentsTest : public BuiltMeshAgentsTest {
 protected:
  void SetUp() override { Load(VORN_WALL_AND_DOOR_NAVMESH); }
};

// The world's wall stands at x = 30 across z = 45..55, 0.5 thick.
bool InsideTheWall(const Vector3& at, float radius) {
  // Half the thickness, 0.25, plus the radius, less 0.05 of tolerance. With a radius of 0.3 the
  // limit is 0.5, so x from just above 29.5 to just below 30.5 counts as inside.
  return std::fabs(at.x - 30.0f) < 0.25f + radius - 0.05f && at.z > 45.0f && at.z < 55.0f;
}

TEST_F(WallAndDoorAgentsTest, AgentsWalkRoundTheBuiltWallAndNeverStandInIt) {
  constexpr float kStep = 0.1f;
  // A generator of its own keeps the starts independent of what other tests have drawn.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(42.0f, 58.0f);
  std::vector<zrn::NMPathGraphAgent*> agents;
  std::vector<Outcome> outcomes(20);
  for (size_t i = 0; i < outcomes.size(); ++i) {
    auto* const agent = static_cast<zrn::NMPathGraphAgent*>(world_.CreateAgent());
    const bool west = i % 2 == 0;
    // Even agents start west and cross to x = 38, odd ones do the reverse. Targets step by pairs,
    // from z = 42 for agents 0 and 1 to 42 + 9 * 1.6 = 56.4 for 18 and 19, so the pairs between
    // must get round the wall.
    agent->Init(0.3f, 1.0f, 1.8f, Vector3(west ? 22.0f : 38.0f, 5.0f, across(random)));
    agent->SetLevelOfDetail(2);
    agent->OnArrived().Add(&outcomes[i], &CountIslandArrival);
    // Targets 1.6 m apart: an agent standing at its own never blocks another's.
    ASSERT_TRUE(agent->SetTargetPosition(Vector3(west ? 38.0f : 22.0f, 5.0f, 42.0f + static_cast<float>(i / 2) * 1.6f)));
    agents.push_back(agent);
  }
  // No early exit: agents that have arrived are still updated and checked, and a second arrival
  // would break the count of one below.
  for (int step = 0; step < 600; ++step) {
    for (size_t i = 0; i < agents.size(); ++i) {
      zrn::NMPathGraphAgent& agent = *agents[i];
      agent.Update(kStep);
      agent.Move(agent.Velocity() * kStep, agent.Heading(), 0.0f, kStep);
      ASSERT_TRUE(OnItsPolygon(agent)) << "agent " << i << " step " << step;
      ASSERT_FALSE(InsideTheWall(agent.Position(), agent.Radius()))
          << "agent " << i << " step " << step << " at " << agent.Position().x << ", " << agent.Position().z;
    }
    world_.Simulate(kStep);
  }
  for (size_t i = 0; i < agents.size(); ++i) {
    EXPECT_EQ(outcomes[i].arrived, 1) << "agent " << i << " at " << agents[i]->Position().x << ", " << agents[i]->Position().z
                                      << " state " << agents[i]->MovementState() << " target " << agents[i]->TargetPosition().x
                                      << ", " << agents[i]->TargetPosition().z << " request " << int(agents[i]->PathRequestState());
  }
}

}  // namespace
