#pragma once
// A path-graph world on a mesh of 16 m test tiles for the agent tests: the
// agents it spawns walk by Update, then Move by the velocity they chose,
// then the world steps its query queue.

#include <cmath>
#include <memory>
#include <vector>

#include "core/math/matrix4.h"
#include "navmesh/agents/nm_path_graph_agent.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_world.h"
#include "navmesh/path_query_queue.h"
#include "src/base_world/entity.h"
#include "tests/navmesh/support/test_tiles.h"

namespace agent_test {

class AgentTestWorld {
 public:
  // The terrain (null: none) answers the mesh's height queries.
  AgentTestWorld(int32_t tilesX, int32_t tilesZ, const std::vector<navmesh_test::TestTileSpec>& tiles,
                 const zrn::NavMeshTerrain* terrain = nullptr) {
    world.Init();
    auto owned = std::make_unique<zrn::PathGraphNavMesh>(&world, terrain);
    zrn::NavmeshGenParams params;
    owned->BuildSource().PrepareTileParams(params, 16.0f, 16.0f, tilesX, tilesZ);
    owned->InitNavMesh(params);
    for (const navmesh_test::TestTileSpec& tile : tiles) {
      const std::vector<unsigned char> stored = navmesh_test::BuildStoredTile(tile);
      std::string error;
      owned->AddStoredTile(stored.data(), stored.size(), 0, error);
    }
    mesh = owned.get();
    world.SetPathGraph(std::move(owned));
  }

  zrn::NMPathGraphAgent& Spawn(const Vector3& at, float radius = 0.3f) {
    auto* const agent = static_cast<zrn::NMPathGraphAgent*>(world.CreateAgent());
    agent->Init(radius, 1.0f, 1.8f, at);
    agents.push_back(agent);
    return *agent;
  }

  // One step of every agent, then the queue.
  void Step(float deltaT = 0.05f) {
    for (zrn::NMPathGraphAgent* const agent : agents) {
      agent->Update(deltaT);
      agent->Move(agent->Velocity() * deltaT, agent->Heading(), 0.0f, deltaT);
    }
    world.Simulate(deltaT);
  }

  // Fills the queue's frame budget so that the next search waits.
  void ExhaustSearchBudget() {
    zrn::PathQueryQueue& queue = *world.QueryQueue();
    while (queue.ExecutedThisFrame() < zrn::PathQueryQueue::kFrameBudget) {
      Ref<zrn::FindPathJob> job(new zrn::FindPathJob(zrn::PathGraphPosition{Vector3(1, 0, 1), 0},
                                                     zrn::PathGraphPosition{Vector3(2, 0, 2), 0},
                                                     zrn::PathGraphFilter::AgentDefault()));
      queue.Submit(*job);
    }
  }

  zrn::PathGraphWorld world;
  zrn::PathGraphNavMesh* mesh = nullptr;
  std::vector<zrn::NMPathGraphAgent*> agents;
};

// An entity standing where the test puts it.
class AgentTargetEntity final : public zrn::Entity {
 public:
  Matrix4 GetTransform() const override {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = position;
    return transform;
  }
  Vector3 position;
};

inline float DistanceXZ(const Vector3& a, const Vector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// An open 16 m tile.
inline navmesh_test::TestTileSpec OpenTile(int32_t x = 0, int32_t z = 0) {
  navmesh_test::TestTileSpec tile;
  tile.tileX = x;
  tile.tileZ = z;
  return tile;
}

// A tile with a wall across x = 7..9 and a 4 m doorway at z = 6..10.
inline navmesh_test::TestTileSpec WallAndDoorTile() {
  navmesh_test::TestTileSpec tile;
  tile.areas.push_back({7, -1, 9, 6, 0});
  tile.areas.push_back({7, 10, 9, 17, 0});
  return tile;
}

}  // namespace agent_test
