// The sample's cargo crate set down across the sample island's road: its
// type (from the sample configuration) carves, so once it has stood still
// the tile under it is rebuilt on the job thread from the island's own
// terrain and objects with the crate's model in it, a path agent walking
// the road goes round it, and the tile heals once the crate is carried off.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "navmesh/path_graph_filter.h"

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "landscape/landscape.h"
#include "navmesh/agents/nm_path_graph_agent.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_carver.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_world.h"
#include "navmesh/path_result.h"
#include "navmesh/world_link/world_navigation_impl.h"
#include "navmesh/world_link/world_navmesh_objects.h"
#include "navmesh/world_link/world_navmesh_obstacles.h"
#include "src/base_world/base_world.h"
#include "static_objects/thing.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/support/source_tree.h"
#include "tests/support/time_scale.h"
#include "tools/world_builder/world_description.h"

namespace sample_road_carving_test {
namespace {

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

// The spur of the road loop runs north from (380, 424) to (380, 444).
constexpr float kRoadX = 380.0f;
constexpr float kCrateZ = 434.0f;

class SampleRoadCarvingTest : public entities_test::TypeModelTest {
 protected:
  SampleRoadCarvingTest()
      : landscape_(CreateLandscape(nullptr, nullptr)),
        terrain_(landscape_.get()),
        objects_(landscape_.get()),
        previous_(InstallWorldNavigation(&navigation_)) {
    std::string error;
    EXPECT_TRUE(world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                                          "sampleisland.json", *landscape_, built_, error))
        << error;
    world_builder::LoadObjectModels(*landscape_, "structures", VORN_SAMPLE_MODEL_FOLDER);

    InstallEntityAITypeServices(&services_);
    navigation_.SetTerrain(&terrain_);
    navigation_.SetObjectSource(&objects_);
    navigation_.SetDebugLinkSettings(zrn::NavMeshDebugLinkSettings{});
    navigation_.CreatePathGraphWorld(nullptr);
    navigation_.InstallNavMesh();
    navigation_.LoadNavMesh("");
    mesh_ = navigation_.NavMesh();
    world_ = navigation_.PathGraphWorld();
    // A few tiles of the island, with no seed among them: none is cut off.
    mesh_->SetTileIslandFiltering(false);

    // The crate as the sample configures it, its model as the sample builds it.
    EnterModel("structures\\cargo_crate", vorn::test::ReadSourceFile("data/sample/models/cargo_crate.json").c_str());
    RegisterThingTypes();
    EXPECT_EQ(config_.Parse((vorn::test::SourceTree() / "data/sample/models/config.cpp").string().c_str()), LSOK);
    bank_.SetConfig(&config_);
    crateType_ = dynamic_cast<EntityAIType*>(BoundType("CargoCrate_Sample"));
  }
  ~SampleRoadCarvingTest() override {
    if (agent_ != nullptr) world_->DestroyAgent(agent_);
    if (crate_ != nullptr) landscape_->RemoveObject(*crate_);
    crate_ = nullptr;
    entities_.clear();
    types_.clear();
    bank_.ReleaseCache();
    InstallEntityAITypeServices(nullptr);
    InstallWorldNavigation(previous_);
    zrn::ForgetWorld(landscape_.get());
    built_.objects.reset();
    landscape_.reset();
  }

  Vector3 Ground(float x, float z) const { return Vector3(x, landscape_->SurfaceY(x, z), z); }

  // One world step: the crate where it is put, the agent, then the world.
  void Step(const Vector3& crateAt, float deltaT = 0.1f) {
    if (crate_ != nullptr) {
      Matrix4 at;
      at.SetIdentity();
      at.position = crateAt;
      if (crate_->GetTransform().position != crateAt) landscape_->MoveObject(*crate_, at);
      crate_->Simulate(deltaT, 0);
    }
    if (agent_ != nullptr && agentWalks_) {
      agent_->Update(deltaT);
      agent_->Move(agent_->Velocity() * deltaT, agent_->Heading(), 0.0f, deltaT);
    }
    world_->Simulate(deltaT);
  }

  // Steps until the crate's carver has cut it out (false when it does not
  // within a minute of its steps).
  bool StepUntilCarved(const Vector3& crateAt) {
    for (int step = 0; step < 600; ++step) {
      Step(crateAt);
      if (crate_->Obstacle() != nullptr && crate_->Obstacle()->IsCarved()) return true;
    }
    return false;
  }

  // Steps until the job thread has rebuilt one more tile and it is in.
  bool StepUntilRebuilt(const Vector3& crateAt) {
    const int32_t before = mesh_->RegeneratedTileCount();
    const auto end = std::chrono::steady_clock::now() + vorn::test::Scaled(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < end) {
      Step(crateAt);
      if (mesh_->RegeneratedTileCount() > before && !mesh_->JobRunning() && mesh_->PendingTiles().empty()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  // How far the way along the mesh from 10 m south of the crate's line to
  // 12 m north of it, at x, strays from x; a way not found strays without
  // bound.
  float WayStray(float x) {
    const Ref<zrn::PathResult> way = mesh_->Query().FindPath(Ground(x, kCrateZ - 10.0f), Ground(x, kCrateZ + 12.0f),
                                                             zrn::PathGraphFilter::AgentDefault());
    if (!way->HasPath() || way->Points().size() < 2) return 1e9f;
    float most = 0.0f;
    for (const zrn::PathPoint& point : way->Points()) most = std::max(most, std::fabs(point.point.x - x));
    return most;
  }

  // How far the agent's path strays from the road's line (null: none).
  float Stray() const {
    if (agent_->CurrentPath() == nullptr) return -1.0f;
    float most = 0.0f;
    for (const zrn::PathPoint& point : agent_->CurrentPath()->Points()) {
      most = std::max(most, std::fabs(point.point.x - kRoadX));
    }
    return most;
  }

  LandscapeHandle landscape_;
  world_builder::BuiltWorld built_;
  LandscapeNavMeshTerrain terrain_;
  WorldNavMeshObjects objects_;
  PathGraphWorldNavigation navigation_;
  NavigationTypeServices services_;
  zrn::PathGraphNavMesh* mesh_ = nullptr;
  zrn::PathGraphWorld* world_ = nullptr;
  EntityAIType* crateType_ = nullptr;
  Ref<EntityAI> crate_;
  zrn::NMPathGraphAgent* agent_ = nullptr;
  bool agentWalks_ = true;

 private:
  WorldNavigation* previous_;
};

TEST_F(SampleRoadCarvingTest, TheSampleCrateSetDownOnTheRoadIsWalkedRoundAndTheTileHealsWhenItIsCarriedOff) {
  ASSERT_NE(crateType_, nullptr);
  ASSERT_NE(crateType_->ObstacleDescription(), nullptr) << "the sample crate does not carve";
  const Vector3 parked = Ground(kRoadX, kCrateZ);
  // It is set down first 40 m west of the road, over the next tile.
  const Vector3 beside = Ground(kRoadX - 40.0f, kCrateZ);
  // The road's tile and its neighbours, built from the island as it is.
  const int32_t tileX = static_cast<int32_t>(kRoadX / 50.0f), tileZ = static_cast<int32_t>(kCrateZ / 50.0f);
  for (int32_t x = tileX - 1; x <= tileX + 1; ++x) {
    for (int32_t z = tileZ - 1; z <= tileZ + 1; ++z) mesh_->RegenerateTile(x, z);
  }
  mesh_->RegenerateQueuedTiles();
  // Both ways run straight up the slope.
  ASSERT_LT(WayStray(beside.x), 0.5f);
  ASSERT_LT(WayStray(parked.x), 0.5f);
  // The crate's own physics is not what is tested: a plain entity of the
  // type is put where the test says.
  crate_ = new EntityAI(crateType_->GetShape(), crateType_, CreationRecord{});
  Matrix4 at;
  at.SetIdentity();
  at.position = beside;
  crate_->SetTransform(at);
  landscape_->AddObject(*crate_, nullptr, nullptr, false);

  // Standing there it is cut out: the way there goes round it, the
  // road's does not.
  ASSERT_TRUE(StepUntilCarved(beside));
  ASSERT_TRUE(StepUntilRebuilt(beside));
  EXPECT_GT(WayStray(beside.x), 1.5f);
  EXPECT_LT(WayStray(parked.x), 0.5f);

  // Carried onto the road in one step, an agent from the tile south of
  // the road's walks up the spur across it.
  agent_ = static_cast<zrn::NMPathGraphAgent*>(world_->CreateAgent());
  agent_->Init(0.3f, 1.0f, 1.8f, Ground(kRoadX, 396.0f));
  ASSERT_TRUE(agent_->SetTargetPosition(Ground(kRoadX, kCrateZ + 12.0f)));
  Step(parked);
  ASSERT_NE(agent_->CurrentPath(), nullptr);
  EXPECT_LT(Stray(), 0.5f);
  // It waits while the crate is cut out, its path over the tile.
  agentWalks_ = false;

  // Standing past the type's time on the road, the tile is rebuilt with the
  // crate in it, and the cut it left over the other tile heals with it.
  ASSERT_TRUE(StepUntilCarved(parked));
  ASSERT_TRUE(StepUntilRebuilt(parked));
  EXPECT_GT(WayStray(parked.x), 1.5f);
  EXPECT_LT(WayStray(beside.x), 0.5f);

  // The agent searches again and walks round the 3 m crate to its target.
  agentWalks_ = true;
  for (int step = 0; step < 50 && Stray() < 1.5f; ++step) Step(parked);
  EXPECT_GT(Stray(), 1.5f);
  bool wentRound = false;
  for (int step = 0; step < 1500 && agent_->MovementState() != zrn::PathGraphAgent::kStateArrived; ++step) {
    Step(parked);
    const Vector3 walker = agent_->Position();
    if (std::fabs(walker.z - parked.z) < 0.7f) {
      EXPECT_GT(std::fabs(walker.x - parked.x), 1.5f) << "through the crate at step " << step;
      wentRound = true;
    }
  }
  EXPECT_TRUE(wentRound);
  EXPECT_EQ(agent_->MovementState(), zrn::PathGraphAgent::kStateArrived);

  // Carried off east, 4 m: the hole where it stood heals.
  Vector3 carried = parked;
  for (int step = 0; step < 4; ++step) {
    carried = Ground(carried.x + 1.0f, kCrateZ);
    Step(carried);
  }
  EXPECT_FALSE(crate_->Obstacle()->IsCarved());
  ASSERT_TRUE(StepUntilRebuilt(carried));
  EXPECT_LT(WayStray(parked.x), 0.5f);
}

}  // namespace
}  // namespace sample_road_carving_test
