/*
 * Drives the path-graph navigation through the same world-wide slots the game uses, and checks
 * what each stage makes available. A test installs a navigation, calls CreatePathGraphWorld and
 * then InstallNavMesh, and fills the mesh either through LoadNavMesh, tiled after the terrain, or
 * by hand with one small test tile. The checks before each stage pin down that lookups answer
 * empty or null rather than fail. Creating a second path-graph world discards the first, so agent
 * and obstacle handles made earlier must cope with having nothing behind them. The installed
 * navigation and the current object landscape are shared by the whole process, so tests put the
 * earlier ones back.
 */
#include "navmesh/world_link/world_navigation_impl.h"

#include "navmesh/agents/path_graph_agent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "navmesh/agents/path_graph_agent.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_carver.h"
#include "navmesh/world_link/world_navmesh_obstacles.h"
#include "objects/object_landscape.h"
#include "objects/object_variants.h"
#include "tests/objects/inert_object_landscape.h"
#include "platform/socket.h"
#include "tests/navmesh/support/test_mesh.h"
#include "world/world_ai.h"

namespace {

// Installs its own navigation for the length of a scope. The destructor body runs before the
// members are destroyed, so the world is already pointed back at the earlier navigation when this
// one goes.
class InstalledNavigation {
 public:
  InstalledNavigation() : previous_(InstallWorldNavigation(&navigation)) {}
  ~InstalledNavigation() { InstallWorldNavigation(previous_); }
  PathGraphWorldNavigation navigation;

 private:
  // Must stay declared after navigation: members are initialised in declaration order, and the
  // initialiser of this one hands out the address of a navigation that has to be constructed by
  // then.
  WorldNavigation* previous_;
};

TEST(PathGraphWorldNavigationTest, TheWorldsFramesStepThePathGraphWorldOnceItExists) {
  InstalledNavigation installed;
  WorldAI& ai = TheWorldAI();
  EXPECT_FALSE(ai.HasPathGraph());
  // A frame step before any path-graph world exists has to be accepted, since the world's frames
  // run whether or not one was created.
  ai.SimulatePathGraph(0.1f);

  // Two filter classes, one with a flag list and one left empty. The empty one still counts as a
  // filter, hence the count of 2 below, and "walk" on its own comes out as the flag value 1.
  const std::string text =
      "class PathGraphFilters { class Infected { class Flags { include[] = {\"walk\"}; }; };"
      " class Animal {}; };";
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ParamFile file;
  ASSERT_EQ(file.ParseStream(in), LSOK);
  const ParamEntryPtr filters = file.FindEntry("PathGraphFilters");
  ASSERT_TRUE(filters);
  installed.navigation.CreatePathGraphWorld(filters.operator->());

  EXPECT_TRUE(ai.HasPathGraph());
  ai.SimulatePathGraph(0.1f);
  const zrn::PathGraphWorld* const world = installed.navigation.PathGraphWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->Filters().Count(), 2u);
  ASSERT_NE(world->GetFilter("Infected"), nullptr);
  EXPECT_EQ(world->GetFilter("Infected")->includeFlags, 1);
  // No graph until the navigation mesh is set.
  EXPECT_EQ(world->Graph(), nullptr);

  // This replaces the world, so the filters are read through PathGraphWorld() again; the world
  // pointer taken earlier belongs to the old one. Without a config entry the new world starts with
  // no filters instead of inheriting the previous two.
  installed.navigation.CreatePathGraphWorld(nullptr);
  EXPECT_EQ(installed.navigation.PathGraphWorld()->Filters().Count(), 0u);
}

// A terrain of 160 cells of 5 m, flat at 2 m.
class FlatTerrain final : public zrn::NavMeshTerrain {
 public:
  // The side of the landscape is cells times cell size, 160 * 5 = 800 m. The seed position and the
  // tile counts expected in the tests follow from it.
  bool GridSize(int32_t& cells, float& cellSize) const override {
    cells = 160, cellSize = 5.0f;
    return true;
  }
  float SurfaceHeight(float, float) const override { return 2.0f; }
};

TEST(PathGraphWorldNavigationTest, TheMeshIsTheWorldsGraphAndWithoutAFileIsEmptyInTheLandscapesTiling) {
  InstalledNavigation installed;
  FlatTerrain terrain;
  installed.navigation.SetTerrain(&terrain);
  EXPECT_FALSE(installed.navigation.HasNavMesh());
  installed.navigation.CreatePathGraphWorld(nullptr);
  installed.navigation.InstallNavMesh();
  ASSERT_TRUE(installed.navigation.HasNavMesh());
  zrn::PathGraphNavMesh* const mesh = installed.navigation.NavMesh();
  EXPECT_EQ(installed.navigation.PathGraphWorld()->Graph(), mesh);
  EXPECT_NE(installed.navigation.PathGraphWorld()->QueryQueue(), nullptr);

  // The offset is deliberately out of range: 9 is configured and 5 is read back, so the mesh
  // limits the value instead of taking it as written.
  const std::string text = "class Navmesh { visualiseOffset = 9; class GenParams { tileWidth = 50; }; };";
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ParamFile file;
  ASSERT_EQ(file.ParseStream(in), LSOK);
  const ParamEntryPtr navmesh = file.FindEntry("Navmesh");
  installed.navigation.ConfigureNavMesh(*navmesh);
  EXPECT_FLOAT_EQ(mesh->VisualiseOffset(), 5.0f);
  // The seed is the landscape's centre on its surface.
  EXPECT_FLOAT_EQ(mesh->BuildSource().SeedPosition().x, 400.0f);
  EXPECT_FLOAT_EQ(mesh->BuildSource().SeedPosition().y, 2.0f);

  installed.navigation.LoadNavMesh("");
  // 800 m of landscape in tiles 50 m wide gives 16 tiles a side, and the Detour mesh is sized for
  // all of them: 16 * 16 = 256.
  EXPECT_EQ(mesh->TilesX(), 16);
  EXPECT_EQ(mesh->TilesZ(), 16);
  EXPECT_EQ(mesh->DetourMesh()->getMaxTiles(), 256);
  installed.navigation.ApplyIslandFilter(navmesh.operator->());
  // Nothing on the empty mesh: nearest points answer none.
  EXPECT_EQ(mesh->Query().NearestPathPoint(Vector3(400, 2, 400), zrn::PathGraphFilter::AgentDefault()).polygon, 0u);
  installed.navigation.SimulatePathGraphWorld(0.1f);
}

}  // namespace

namespace {

TEST(PathGraphAIWorldTest, SpawnersFindMeshPointsThroughTheNavigation) {
  InstalledNavigation installed;
  zrn::AIPathGraphWorld& paths = installed.navigation.AIPaths();
  // With no mesh installed the lookup answers an empty optional, so spawners need no separate
  // check for a mesh.
  EXPECT_FALSE(paths.NearestNavMeshPoint(Vector3(3, 0, 3), zrn::kSpawnNavMeshRadius, zrn::kSpawnNavMeshIncludeFlags,
                                         zrn::kSpawnNavMeshExcludeFlags));
  installed.navigation.CreatePathGraphWorld(nullptr);
  installed.navigation.InstallNavMesh();
  zrn::PathGraphNavMesh& mesh = *installed.navigation.NavMesh();
  zrn::NavmeshGenParams params;
  // A single tile of 16 by 16 replaces the landscape's tiling, which keeps the coordinates in the
  // test small. The parameters must be prepared and the mesh initialised with them before a tile
  // can be added.
  mesh.BuildSource().PrepareTileParams(params, 16.0f, 16.0f, 1, 1);
  mesh.InitNavMesh(params);
  navmesh_test::TestTileSpec layout;
  // The area spans x from 8 to 16 over the full depth of the tile, with area type 2 as water; what
  // is left, x below 8, stays land.
  layout.areas.push_back({8, 0, 16, 16, 2});
  ASSERT_NE(navmesh_test::AddTestTile(mesh, layout), 0u);

  const std::optional<Vector3> onLand = paths.NearestNavMeshPoint(
      Vector3(3, 1, 3), zrn::kSpawnNavMeshRadius, zrn::kSpawnNavMeshIncludeFlags, zrn::kSpawnNavMeshExcludeFlags);
  ASSERT_TRUE(onLand.has_value());
  // The point keeps its place on the ground plane and only drops: it is asked for at height 1 and
  // comes back on the mesh surface below that.
  EXPECT_NEAR(onLand->x, 3.0f, 1e-3f);
  EXPECT_LT(onLand->y, 1.0f);
  // Water polygons carry only the swim flag, which the spawn filter lacks.
  EXPECT_FALSE(paths.NearestNavMeshPoint(Vector3(12, 0.4f, 8), zrn::kSpawnNavMeshRadius,
                                         zrn::kSpawnNavMeshIncludeFlags, zrn::kSpawnNavMeshExcludeFlags));
  // The same spot on land, but asked for at height 5. The surface there lies below 1, more than 4
  // m down, which is beyond the reach of the vehicle search.
  EXPECT_FALSE(paths.NearestNavMeshPoint(Vector3(3, 5, 3), zrn::kVehicleNavMeshRadius,
                                         zrn::kVehicleNavMeshIncludeFlags, zrn::kVehicleNavMeshExcludeFlags));
}

// Land west of x = 8, water east of it: a walk the filter keeps to land
// stops at the shore, one within the land gets through.
TEST(PathGraphAIWorldTest, AWalkAlongTheMeshStopsWherePolygonsTheFilterRefusesBegin) {
  InstalledNavigation installed;
  zrn::AIPathGraphWorld& paths = installed.navigation.AIPaths();
  // An empty answer has two meanings for this call: there is no mesh to walk on, as here, or the
  // walk reached its end unhindered, as in the last check of this test. Callers can't tell the two
  // apart from the result.
  EXPECT_FALSE(paths.RaycastNavMesh(Vector3(3, 0, 3), Vector3(14, 0, 3), zrn::kSpawnNavMeshIncludeFlags,
                                    zrn::kSpawnNavMeshExcludeFlags));
  installed.navigation.CreatePathGraphWorld(nullptr);
  installed.navigation.InstallNavMesh();
  zrn::PathGraphNavMesh& mesh = *installed.navigation.NavMesh();
  zrn::NavmeshGenParams params;
  mesh.BuildSource().PrepareTileParams(params, 16.0f, 16.0f, 1, 1);
  mesh.InitNavMesh(params);
  navmesh_test::TestTileSpec layout;
  layout.areas.push_back({8, 0, 16, 16, 2});
  ASSERT_NE(navmesh_test::AddTestTile(mesh, layout), 0u);

  const std::optional<Vector3> shore = paths.RaycastNavMesh(
      Vector3(3, 0.5f, 3), Vector3(14, 0.5f, 3), zrn::kSpawnNavMeshIncludeFlags, zrn::kSpawnNavMeshExcludeFlags);
  ASSERT_TRUE(shore.has_value());
  // The walk runs along x from 3 towards 14 and is refused where the water begins, at x = 8. The
  // range leaves room for the mesh's shore not lying exactly on that line, while z stays at 3
  // because the walk has no sideways part.
  EXPECT_GT(shore->x, 6.5f);
  EXPECT_LT(shore->x, 8.5f);
  EXPECT_NEAR(shore->z, 3.0f, 0.05f);
  // This walk is diagonal but its x only goes from 2 to 6, so it never meets the water at 8 and
  // nothing is reported.
  EXPECT_FALSE(paths.RaycastNavMesh(Vector3(2, 0.5f, 2), Vector3(6, 0.5f, 12), zrn::kSpawnNavMeshIncludeFlags,
                                    zrn::kSpawnNavMeshExcludeFlags));
}

TEST(PathGraphAIWorldTest, AnAIAgentsPathAgentStandsOnTheMeshAndTakesItsLevelOfDetail) {
  InstalledNavigation installed;
  zrn::AIPathGraphWorld& paths = installed.navigation.AIPaths();
  // No path-graph world: no path agent.
  EXPECT_EQ(paths.CreateAgent(zrn::AIAgentPathParams{}, Vector3(3, 0, 3)), nullptr);
  installed.navigation.CreatePathGraphWorld(nullptr);
  installed.navigation.InstallNavMesh();
  zrn::PathGraphNavMesh& mesh = *installed.navigation.NavMesh();
  zrn::NavmeshGenParams params;
  mesh.BuildSource().PrepareTileParams(params, 16.0f, 16.0f, 1, 1);
  mesh.InitNavMesh(params);
  ASSERT_NE(navmesh_test::AddTestTile(mesh, navmesh_test::TestTileSpec{}), 0u);

  zrn::AIAgentPathParams size;
  size.radius = 0.5f;
  size.height = 1.2f;
  std::unique_ptr<zrn::AIPathAgent> handle = paths.CreateAgent(size, Vector3(3, 2, 3));
  ASSERT_NE(handle, nullptr);
  // The handle type is the navigation's own implementation of AIPathAgent, so the cast holds for
  // handles that came from CreateAgent. Agent() can still be null once the world has been
  // replaced, as the end of this test shows.
  zrn::PathGraphAgent* const agent = static_cast<AIPathAgentHandle&>(*handle).Agent();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(installed.navigation.PathGraphWorld()->AgentCount(), 1u);
  EXPECT_TRUE(mesh.IsPositionValid(agent->GraphPosition()));
  EXPECT_NEAR(agent->Position().x, 3.0f, 1e-3f);
  // The agent was asked for at height 2 and is placed on the mesh surface, not at the height
  // given.
  EXPECT_LT(agent->Position().y, 1.0f);
  EXPECT_FLOAT_EQ(agent->Radius(), 0.5f);
  EXPECT_FLOAT_EQ(agent->Height(), 1.2f);
  EXPECT_EQ(agent->Filter().excludeFlags, zrn::kAgentPathExcludeFlags);

  // Near a player the agent samples with the better avoidance preset.
  handle->SetLevelOfDetail(2);
  EXPECT_EQ(handle->LevelOfDetail(), 2);
  EXPECT_EQ(agent->AvoidanceQuality(), 2);
  handle->SetLevelOfDetail(1);
  EXPECT_EQ(agent->AvoidanceQuality(), 1);

  // Ownership of the handle moves into the call, and the agent leaves the path-graph world with
  // it: the count goes from 1 back to 0.
  paths.ReleaseAgent(std::move(handle));
  EXPECT_EQ(installed.navigation.PathGraphWorld()->AgentCount(), 0u);

  // A new path-graph world takes its agents along: the handle reads none.
  std::unique_ptr<zrn::AIPathAgent> orphan = paths.CreateAgent(size, Vector3(3, 2, 3));
  ASSERT_NE(orphan, nullptr);
  installed.navigation.CreatePathGraphWorld(nullptr);
  EXPECT_EQ(static_cast<AIPathAgentHandle&>(*orphan).Agent(), nullptr);
  // The handle remembers the level itself, so setting and reading it work with no agent behind it.
  // Releasing such a handle must work as well, without reaching for the agent of the old world.
  orphan->SetLevelOfDetail(2);
  EXPECT_EQ(orphan->LevelOfDetail(), 2);
  paths.ReleaseAgent(std::move(orphan));
}

}  // namespace

#include "navmesh/generation/navmesh_tile_generator.h"

namespace {

// Builds each tile asked for over a flat floor at 2 m, noting the order.
class FlatFloorGenerator final : public zrn::NavMeshTileGenerator {
 public:
  // Keeps a reference to the caller's list, because the factory makes generators on demand and
  // they all have to note into the same one. The list must outlive the generators.
  explicit FlatFloorGenerator(std::vector<std::pair<int32_t, int32_t>>& built) : built_(built) {}
  bool Generate(zrn::NavMeshTileInGenerator& input, const zrn::NavmeshGenParams& params) override {
    built_.emplace_back(input.tileX, input.tileZ);
    zrn::NavMeshGeometryBucket floor;
    // The floor reaches 5 m past the tile's box on each side, so it doesn't end at the tile's
    // edge. A box from x = 150 to 200 gets a floor from 145 to 205.
    const float x0 = input.boxMin.x - 5, z0 = input.boxMin.z - 5, x1 = input.boxMax.x + 5, z1 = input.boxMax.z + 5;
    // Two triangles of three corners each, both wound the same way, make up the rectangle.
    floor.vertices = {Vector3(x0, 2, z0), Vector3(x1, 2, z0), Vector3(x0, 2, z1),
                      Vector3(x1, 2, z0), Vector3(x1, 2, z1), Vector3(x0, 2, z1)};
    input.areas.push_back(std::move(floor));
    // The real Recast generator builds the tile from this floor, so the result is a proper mesh
    // tile that can be queried afterwards.
    return generator_.Generate(input, params);
  }

 private:
  std::vector<std::pair<int32_t, int32_t>>& built_;
  zrn::RecastNavMeshTileGenerator generator_;
};

// An object that walkers steer around: a circle of 4 m about its own
// position, for walkers within the asked distance of it.
class SteeredAround final : public ObjectPlain {
 public:
  explicit SteeredAround(const Vector3& at) : ObjectPlain(nullptr, CreationRecord{}) { SetFramePosition(at); }
  // Compares squared distances, with the limit itself still counting as near. Asked from (3, 2, 3)
  // with a distance of 7, an object at x = 8 answers, as 25 is within 49, and one at x = 60 does
  // not, as 3249 is beyond it. The centre and radius are written only when the answer is true.
  bool GetAvoidanceCircle(const Vector3& point, float distance, Vector3& centre, float& radius) const override {
    const Vector3 at = StoredVisualState().Position();
    if ((point - at).SquaredSize() > distance * distance) return false;
    centre = at;
    radius = 4.0f;
    return true;
  }
};

// The objects it holds are near every point.
class ListedObjects final : public vorn::test::InertObjectLandscape {
 public:
  // Point and range are ignored, so the far object is visited too and can only be turned down by
  // its own GetAvoidanceCircle.
  void ForEachObjectNear(const Vector3&, float, const std::function<void(Object&)>& visit) override {
    for (const Ref<Object>& object : objects) visit(*object);
  }
  std::vector<Ref<Object>> objects;
};

TEST(PathGraphAIWorldTest, AnAgentSteersAroundTheObjectsNearItThatAnswerACircle) {
  ListedObjects landscape;
  landscape.objects = {Ref<Object>(new SteeredAround(Vector3(8, 2, 3))), Ref<Object>(new ObjectPlain(nullptr, {})),
                       Ref<Object>(new SteeredAround(Vector3(60, 2, 3)))};
  std::vector<zrn::PathGraphObstacleCircle> circles;
  AddObjectAvoidanceCircles(landscape, Vector3(3, 2, 3), 7.0f, circles);
  ASSERT_EQ(circles.size(), 1u) << "a plain object and a far one add none";
  EXPECT_FLOAT_EQ(circles[0].centre.x, 8.0f);
  EXPECT_FLOAT_EQ(circles[0].radius, 4.0f);
  // Measured from the asked point to the circle's centre, not to its edge: 8 - 3 = 5, squared 25.
  EXPECT_FLOAT_EQ(circles[0].distanceSq, 25.0f);

  // The agent AI's walkers gather them with their fixed obstacles.
  InstalledNavigation installed;
  // Remembered before the test's landscape goes in, so that it can be put back at the end; the
  // test's landscape is a local and the installed pointer must not outlive it.
  ObjectLandscape* const previous = &CurrentObjectLandscape();
  InstallObjectLandscape(&landscape);
  installed.navigation.CreatePathGraphWorld(nullptr);
  installed.navigation.InstallNavMesh();
  zrn::PathGraphNavMesh& mesh = *installed.navigation.NavMesh();
  zrn::NavmeshGenParams params;
  mesh.BuildSource().PrepareTileParams(params, 16.0f, 16.0f, 1, 1);
  mesh.InitNavMesh(params);
  ASSERT_NE(navmesh_test::AddTestTile(mesh, navmesh_test::TestTileSpec{}), 0u);
  zrn::AIAgentPathParams size;
  size.radius = 0.5f;
  size.height = 1.2f;
  std::unique_ptr<zrn::AIPathAgent> handle = installed.navigation.AIPaths().CreateAgent(size, Vector3(3, 2, 3));
  ASSERT_NE(handle, nullptr);
  zrn::PathGraphAgent* const agent = static_cast<AIPathAgentHandle&>(*handle).Agent();
  ASSERT_NE(agent, nullptr);
  // The obstacles are gathered in this call, so the landscape has to be installed and the agent
  // standing on the mesh before it.
  agent->UpdateNeighbourhood();
  int steered = 0;
  for (const zrn::PathGraphObstacleCircle& obstacle : agent->StaticObstacles()) {
    // Picks the near object out by its exact centre and radius, since the list may hold obstacles
    // from other sources as well.
    if (obstacle.radius == 4.0f && obstacle.centre.x == 8.0f) ++steered;
  }
  EXPECT_EQ(steered, 1);
  installed.navigation.AIPaths().ReleaseAgent(std::move(handle));
  InstallObjectLandscape(previous);
}

TEST(PathGraphWorldNavigationTest, AnObstacleBoxQueuesItsTilesAndTheQueueIsRebuiltInOrder) {
  InstalledNavigation installed;
  FlatTerrain terrain;
  installed.navigation.SetTerrain(&terrain);
  installed.navigation.CreatePathGraphWorld(nullptr);
  installed.navigation.InstallNavMesh();
  zrn::PathGraphNavMesh* const mesh = installed.navigation.NavMesh();
  installed.navigation.LoadNavMesh("");
  std::vector<std::pair<int32_t, int32_t>> built;
  // The factory captures the list by reference, so the order is recorded across generators however
  // many are made.
  mesh->SetGeneratorFactory([&built] { return std::make_unique<FlatFloorGenerator>(built); });

  // With tiles of 50 m, x from 160 to 210 covers tiles 3 and 4 (160 / 50 = 3.2, 210 / 50 = 4.2),
  // and z from 110 to 120 stays in tile 2. The second box lies wholly in tile (0, 0) and is queued
  // after them.
  installed.navigation.UpdateObstacle(Vector3(160, 0, 110), Vector3(210, 5, 120));
  installed.navigation.UpdateObstacle(Vector3(10, 0, 10), Vector3(20, 5, 20));
  installed.navigation.RegenerateQueuedTiles();
  const std::vector<std::pair<int32_t, int32_t>> expected = {{3, 2}, {4, 2}, {0, 0}};
  EXPECT_EQ(built, expected);
  for (const auto& [x, z] : expected) EXPECT_NE(mesh->DetourMesh()->getTileAt(x, z, 0), nullptr) << x << "," << z;
  // Rebuilt tiles without neighbours are islands away from the seed.
  zrn::PathGraphFilter anyPolygon = zrn::PathGraphFilter::AgentDefault();
  // Clearing the exclusions lets the lookup return a polygon whatever flags it was given for being
  // on an island.
  anyPolygon.excludeFlags = 0;
  // The point falls in tile (3, 2), one of those just rebuilt: 185 / 50 = 3.7 and 115 / 50 = 2.3.
  const zrn::PathGraphPosition onFloor = mesh->Query().NearestPathPoint(Vector3(185, 2, 115), anyPolygon);
  EXPECT_NE(onFloor.polygon, 0u);
  // Nothing queued: nothing more is built.
  installed.navigation.RegenerateQueuedTiles();
  EXPECT_EQ(built.size(), expected.size());
}

}  // namespace

namespace {

TEST(PathGraphWorldNavigationTest, TheDebugLinkExistsOnlyWhenSwitchedOnAndIsPolledAsTheWorldsRemoteLink) {
  FlatTerrain terrain;
  {
    // The inner scope takes this navigation away again before the second one is installed, so the
    // link found later can only belong to the second.
    InstalledNavigation installed;
    installed.navigation.SetTerrain(&terrain);
    installed.navigation.SetDebugLinkSettings(zrn::NavMeshDebugLinkSettings{});
    installed.navigation.CreatePathGraphWorld(nullptr);
    EXPECT_FALSE(TheWorldAI().HasRemoteLink());
  }
  InstalledNavigation installed;
  installed.navigation.SetTerrain(&terrain);
  zrn::NavMeshDebugLinkSettings on;
  on.enabled = true;
  // Port 0 lets the system choose a free port, so the test can't clash with one in use; the chosen
  // port is read back through ListeningPort().
  on.port = 0;
  // The settings go in before the world is created, because the link is expected to be up as soon
  // as CreatePathGraphWorld returns.
  installed.navigation.SetDebugLinkSettings(on);
  installed.navigation.CreatePathGraphWorld(nullptr);
  ASSERT_TRUE(TheWorldAI().HasRemoteLink());
  zrn::NavMeshDebugLink& link = *installed.navigation.DebugLink();
  EXPECT_TRUE(link.IsListening());

  platform::Socket client;
  ASSERT_TRUE(client.CreateTcp());
  ASSERT_TRUE(client.Connect("127.0.0.1", link.ListeningPort(), 1000));
  // Two 32-bit words with the message code in the second; the reply carries its code at the same
  // place, byte 4.
  const int32_t request[2] = {0, zrn::kDebugLinkDescribeTiling};
  size_t sent = 0;
  ASSERT_TRUE(client.Send(request, sizeof request, sent));
  // The world's steps take the client and answer with the landscape's tiling:
  // 800 m in tiles of 50 m.
  std::vector<unsigned char> reply;
  // The link is served from this same thread, so polling and reading have to take turns: waiting
  // for the reply without polling would never see one. TCP may deliver it in pieces, so the chunks
  // are collected until 36 bytes are there, and the step limit ends the test if they don't come.
  for (int step = 0; step < 500 && reply.size() < 36; ++step) {
    TheWorldAI().PollRemoteLink();
    if (!client.WaitReadable(2)) continue;
    unsigned char chunk[256];
    size_t received = 0;
    // A failed receive only leaves the loop; the size check after it then reports the reply as too
    // short.
    if (!client.Receive(chunk, sizeof chunk, received)) break;
    reply.insert(reply.end(), chunk, chunk + received);
  }
  ASSERT_GE(reply.size(), 36u);
  int32_t code = 0, tilesX = 0;
  // Copied out rather than read through a cast pointer, as the byte buffer promises no alignment
  // for 32-bit values.
  std::memcpy(&code, reply.data() + 4, 4);
  std::memcpy(&tilesX, reply.data() + 28, 4);
  EXPECT_EQ(code, zrn::kDebugLinkTilingReply);
  EXPECT_EQ(tilesX, 16);
}

}  // namespace

namespace {

TEST(PathGraphWorldNavigationTest, AnEntitysObstacleIsACarverOfItsTypesParametersWhileItsPathGraphWorldLives) {
  InstalledNavigation installed;
  FlatTerrain terrain;
  installed.navigation.SetTerrain(&terrain);
  installed.navigation.SetDebugLinkSettings(zrn::NavMeshDebugLinkSettings{});
  const std::string text =
      "class ObstacleGenerator { carve = 1; timeToStationary = 0.5;"
      " class Shapes { class Cylindric { class Middle { radius = 1; height = 2; }; }; }; };";
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ParamFile file;
  ASSERT_EQ(file.ParseStream(in), LSOK);
  // The description depends only on the config entry, so it can be made before any path-graph
  // world exists and is used here for obstacles in two successive worlds.
  const std::shared_ptr<const EntityObstacleDescription> description =
      installed.navigation.CreateObstacleDescription(*file.FindEntry("ObstacleGenerator"));
  ASSERT_NE(description, nullptr);
  Matrix4 at;
  at.SetIdentity();
  at.position = Vector3(100, 2, 100);
  // No path-graph world, or one without a graph: no obstacle.
  EXPECT_EQ(installed.navigation.CreateObstacle(*description, at), nullptr);
  // A world alone is not enough: until InstallNavMesh gives it a graph, CreateObstacle still
  // answers null.
  installed.navigation.CreatePathGraphWorld(nullptr);
  EXPECT_EQ(installed.navigation.CreateObstacle(*description, at), nullptr);

  installed.navigation.InstallNavMesh();
  std::unique_ptr<EntityObstacle> obstacle = installed.navigation.CreateObstacle(*description, at);
  ASSERT_NE(obstacle, nullptr);
  zrn::PathGraphWorld* const world = installed.navigation.PathGraphWorld();
  EXPECT_EQ(world->CarverCount(), 1u);
  // The obstacle hasn't moved and the 0.5 s step reaches its timeToStationary of 0.5, so this
  // single update is enough to carve.
  obstacle->Update(at, 0.5f);
  EXPECT_TRUE(obstacle->IsCarved());
  // Reports the position at which the obstacle went into the mesh's geometry, which the carver
  // keeps as its last carved position.
  obstacle->Collected(at.position);
  EXPECT_EQ(static_cast<CarverObstacle&>(*obstacle).Carver()->LastCarvedPosition(), at.position);
  // Destroying the obstacle takes its carver out of the world that is still alive, so the count
  // drops from 1 to 0.
  obstacle.reset();
  EXPECT_EQ(world->CarverCount(), 0u);

  // A new path-graph world took the old one's carvers: the obstacle is inert.
  obstacle = installed.navigation.CreateObstacle(*description, at);
  ASSERT_NE(obstacle, nullptr);
  installed.navigation.CreatePathGraphWorld(nullptr);
  EXPECT_EQ(static_cast<CarverObstacle&>(*obstacle).Carver(), nullptr);
  // A full second is well past the 0.5 s that carved the first obstacle, so staying uncarved shows
  // that no carver is left, not that too little time has passed.
  obstacle->Update(at, 1.0f);
  EXPECT_FALSE(obstacle->IsCarved());
  // Here the carver is already gone with its world, so destruction must not try to remove it a
  // second time.
  obstacle.reset();
}

}  // namespace
