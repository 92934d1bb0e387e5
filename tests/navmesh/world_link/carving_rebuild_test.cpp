// A crate of a carving type parked across a road of the mesh: once it has
// stood still its tile is rebuilt on the job thread with the crate's
// geometry, an agent walking the road finds a new path round it, and the
// tile heals once the crate drives off.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "navmesh/agents/nm_path_graph_agent.h"
#include "navmesh/generation/navmesh_tile_collector.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_carver.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_world.h"
#include "navmesh/path_result.h"
#include "navmesh/world_link/world_navigation_impl.h"
#include "tests/support/time_scale.h"

namespace carving_rebuild_test {
namespace {

// 160 cells of 5 m, flat at 2 m: 16 tiles of 50 m a side.
class RoadTerrain final : public zrn::NavMeshTerrain {
 public:
  bool GridSize(int32_t& cells, float& cellSize) const override {
    cells = 160, cellSize = 5.0f;
    return true;
  }
  float SurfaceHeight(float, float) const override { return 2.0f; }
};

// The world's objects of a tile: the crate, as a 2 m high box over its
// cylinders' box, while its carver says it is cut out.
class CarvedCrates final : public zrn::NavMeshObjectSource {
 public:
  void AddObjects(const Vector3& boxMin, const Vector3& boxMax,
                  std::vector<zrn::NavMeshGeometryBucket>& buckets) override {
    if (carver == nullptr || !carver->IsCarved()) return;
    ++collected;
    carver->SetLastCarvedPosition(carver->Transform().position);
    const Vector3 low = carver->BoxMin(), high = carver->BoxMax();
    const Vector3 c[8] = {{low.x, low.y, low.z},  {high.x, low.y, low.z},  {high.x, low.y, high.z},
                          {low.x, low.y, high.z}, {low.x, high.y, low.z},  {high.x, high.y, low.z},
                          {high.x, high.y, high.z}, {low.x, high.y, high.z}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<Vector3>& vertices = buckets[1].vertices;
    buckets[1].partStarts.push_back(static_cast<uint32_t>(vertices.size()));
    buckets[1].partOwners.push_back(77);
    buckets[1].partIds.push_back(0);
    for (const auto& face : faces) {
      for (const int corner : face) vertices.push_back(c[corner]);
    }
  }
  zrn::PathGraphCarver* carver = nullptr;
  int collected = 0;
};

class CarvingRebuildTest : public ::testing::Test {
 protected:
  CarvingRebuildTest() : previous_(InstallWorldNavigation(&navigation)) {
    navigation.SetTerrain(&terrain);
    navigation.SetObjectSource(&crates);
    navigation.SetDebugLinkSettings(zrn::NavMeshDebugLinkSettings{});
    navigation.CreatePathGraphWorld(nullptr);
    navigation.InstallNavMesh();
    navigation.LoadNavMesh("");
    mesh = navigation.NavMesh();
    world = navigation.PathGraphWorld();
    mesh->SetTileIslandFiltering(false);
    for (int32_t x = 0; x < 3; ++x) mesh->RegenerateTile(x, 0);
    mesh->RegenerateQueuedTiles();
  }
  ~CarvingRebuildTest() override {
    if (agent != nullptr) world->DestroyAgent(agent);
    if (crates.carver != nullptr) world->DestroyCarver(crates.carver);
    InstallWorldNavigation(previous_);
  }

  // One world step: the crate, the agent, then the world.
  void Step(const zrn::Transform3x4& crateAt, float deltaT = 0.1f) {
    crates.carver->Update(crateAt, deltaT);
    if (agent != nullptr && agentWalks) {
      agent->Update(deltaT);
      agent->Move(agent->Velocity() * deltaT, agent->Heading(), 0.0f, deltaT);
    }
    world->Simulate(deltaT);
  }

  // Steps until the job thread has rebuilt one more tile and it is in.
  bool StepUntilRebuilt(const std::function<zrn::Transform3x4(int)>& crateAt) {
    const int32_t before = mesh->RegeneratedTileCount();
    // The job thread's rebuild is waited for against a deadline (longer
    // where the build runs slower), the world stepped meanwhile.
    const auto end = std::chrono::steady_clock::now() + vorn::test::Scaled(std::chrono::seconds(30));
    for (int step = 0; std::chrono::steady_clock::now() < end; ++step) {
      Step(crateAt(step));
      if (mesh->RegeneratedTileCount() > before && !mesh->JobRunning() && mesh->PendingTiles().empty()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  // Whether the mesh under the crate's centre is walkable ground.
  bool GroundUnder(const Vector3& point) {
    zrn::NavmeshRaycastHit hit;
    zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
    filter.excludeFlags = 0;
    // A walk along the ground from beside the crate to its centre.
    return !mesh->Query().RaycastFromPosition(point - Vector3(6, 0, 0), point, filter, hit);
  }

  RoadTerrain terrain;
  CarvedCrates crates;
  PathGraphWorldNavigation navigation;
  zrn::PathGraphNavMesh* mesh = nullptr;
  zrn::PathGraphWorld* world = nullptr;
  zrn::NMPathGraphAgent* agent = nullptr;
  bool agentWalks = true;

 private:
  WorldNavigation* previous_;
};

TEST_F(CarvingRebuildTest, AParkedCrateIsCutOutAndWalkedRoundAndTheTileHealsWhenItDrivesOff) {
  // The crate: three posts across the road at x = 75, 2 m apart.
  zrn::PathGraphCarveParams params;
  params.carve = true;
  params.timeToStationary = 0.5f;
  params.moveThreshold = 1.0f;
  for (const float z : {-2.0f, 0.0f, 2.0f}) params.cylinders.push_back(zrn::CarveCylinder{Vector3(0, 0, z), 1.0f, 2.0f});
  const Vector3 parked(75, 2, 25);
  crates.carver = world->CreateCarver(&params, zrn::TranslationTransform(parked));
  ASSERT_NE(crates.carver, nullptr);
  // The new carver's first box is rebuilt while the crate still rocks by a
  // centimetre: nothing is cut.
  ASSERT_TRUE(StepUntilRebuilt([&parked](int step) {
    return zrn::TranslationTransform(parked + Vector3(0.01f * static_cast<float>(step % 2 + 1), 0, 0));
  }));
  EXPECT_TRUE(GroundUnder(parked));

  agent = static_cast<zrn::NMPathGraphAgent*>(world->CreateAgent());
  agent->Init(0.3f, 1.0f, 1.8f, Vector3(30, 2, 25));
  ASSERT_TRUE(agent->SetTargetPosition(Vector3(120, 2, 25)));
  Step(zrn::TranslationTransform(parked));
  ASSERT_NE(agent->CurrentPath(), nullptr);
  // How far its path strays from the road's line.
  const auto stray = [this] {
    float most = 0.0f;
    for (const zrn::PathPoint& point : agent->CurrentPath()->Points()) most = std::max(most, std::fabs(point.point.z - 25.0f));
    return most;
  };
  EXPECT_LT(stray(), 0.5f);
  // It waits while the crate is cut out, its path over the tile.
  agentWalks = false;

  // Standing past the time: the box is rebuilt with the crate in it.
  const auto standing = [&parked](int) { return zrn::TranslationTransform(parked); };
  ASSERT_TRUE(StepUntilRebuilt(standing));
  EXPECT_TRUE(crates.carver->IsCarved());
  EXPECT_GE(crates.collected, 1);
  EXPECT_EQ(crates.carver->LastCarvedPosition(), parked);
  EXPECT_FALSE(GroundUnder(parked));

  // The agent searches again and walks round the crate to its target.
  agentWalks = true;
  Step(zrn::TranslationTransform(parked));
  ASSERT_NE(agent->CurrentPath(), nullptr);
  EXPECT_GT(stray(), 2.0f);
  bool wentRound = false;
  for (int step = 0; step < 1500 && agent->MovementState() != zrn::PathGraphAgent::kStateArrived; ++step) {
    Step(zrn::TranslationTransform(parked));
    const Vector3 at = agent->Position();
    if (std::fabs(at.x - parked.x) < 1.0f) {
      EXPECT_GT(std::fabs(at.z - parked.z), 3.0f) << "through the crate at step " << step;
      wentRound = true;
    }
  }
  EXPECT_TRUE(wentRound);
  EXPECT_EQ(agent->MovementState(), zrn::PathGraphAgent::kStateArrived);

  // It drives off down the road: the tile heals where it stood.
  zrn::Transform3x4 driving = zrn::TranslationTransform(parked);
  for (int step = 0; step < 4; ++step) {
    driving.position.z += 1.0f;
    Step(driving);
  }
  EXPECT_FALSE(crates.carver->IsCarved());
  ASSERT_TRUE(StepUntilRebuilt([&driving](int) { return driving; }));
  EXPECT_TRUE(GroundUnder(parked));
}

// An agent waiting in the very tile that is rebuilt: its place on the mesh
// is a polygon of the tile's old data, so it must find itself on the new
// tile before it can take a path from there.
TEST_F(CarvingRebuildTest, AnAgentWaitingInTheRebuiltTileSearchesAgainAndArrives) {
  zrn::PathGraphCarveParams params;
  params.carve = true;
  params.timeToStationary = 0.5f;
  params.moveThreshold = 1.0f;
  for (const float z : {-2.0f, 0.0f, 2.0f}) params.cylinders.push_back(zrn::CarveCylinder{Vector3(0, 0, z), 1.0f, 2.0f});
  const Vector3 parked(75, 2, 25);
  // Still rocking: its first rebuild cuts nothing.
  crates.carver = world->CreateCarver(&params, zrn::TranslationTransform(parked));
  ASSERT_NE(crates.carver, nullptr);
  ASSERT_TRUE(StepUntilRebuilt([&parked](int step) {
    return zrn::TranslationTransform(parked + Vector3(0.01f * static_cast<float>(step % 2 + 1), 0, 0));
  }));

  // 15 m before the crate, in its tile.
  agent = static_cast<zrn::NMPathGraphAgent*>(world->CreateAgent());
  agent->Init(0.3f, 1.0f, 1.8f, Vector3(60, 2, 25));
  ASSERT_TRUE(agent->SetTargetPosition(Vector3(120, 2, 25)));
  agentWalks = false;
  Step(zrn::TranslationTransform(parked));
  ASSERT_NE(agent->CurrentPath(), nullptr);

  const auto standing = [&parked](int) { return zrn::TranslationTransform(parked); };
  ASSERT_TRUE(StepUntilRebuilt(standing));
  EXPECT_FALSE(GroundUnder(parked));

  agentWalks = true;
  for (int step = 0; step < 1500 && agent->MovementState() != zrn::PathGraphAgent::kStateArrived; ++step) {
    Step(zrn::TranslationTransform(parked));
  }
  EXPECT_EQ(agent->MovementState(), zrn::PathGraphAgent::kStateArrived)
      << "state " << agent->MovementState() << " at " << agent->Position().x << " " << agent->Position().z;
  EXPECT_GT(agent->Position().x, 115.0f);
}

}  // namespace
}  // namespace carving_rebuild_test
