/*
 * Links the World to the path graph: makes the path-graph world and its mesh, fills the mesh from
 * the banks, the profile folder's cache or a full build, and answers agents, doors and obstacles
 * from it. The path-graph world owns the mesh and the agents; the navigation keeps a plain pointer
 * to the mesh, and agent handles hold weak references. The usual order is world, mesh,
 * configuration, load, though installing and loading make whatever is still missing. Terrain and
 * objects are read when a tile is collected, not when the mesh is made.
 */
#include "navmesh/world_link/world_navigation_impl.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "ai/ai_world.h"
#include "app/app_flags.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "banks/bank_registry.h"
#include "config/param_file.h"
#include "core/name_hash_crc.h"
#include "landscape/landscape.h"
#include "navmesh/generation/navmesh_tile_generator.h"
#include "navmesh/agents/path_graph_agent.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_result.h"
#include "navmesh/path_graph_carver.h"
#include "navmesh/world_link/navmesh_cache.h"
#include "navmesh/world_link/world_navmesh_obstacles.h"
#include "objects/object.h"
#include "objects/object_landscape.h"
#include "src/system/byte_buffer.h"
#include "src/system/engine_log.h"
#include "src/system/streams.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace {

// The slots run up to the mesh's capacity, and a slot in use is known by its header. With 100
// slots of which 3 have headers the count is 3. A mesh that is not ready counts as 0, which also
// keeps the Detour mesh from being dereferenced too early.
int32_t TilesWithData(const zrn::PathGraphNavMesh& mesh) {
  if (!mesh.Ready()) return 0;
  const dtNavMesh& detour = *mesh.DetourMesh();
  int32_t tiles = 0;
  for (int32_t slot = 0; slot < detour.getMaxTiles(); ++slot) {
    const dtMeshTile* const tile = detour.getTile(slot);
    if (tile != nullptr && tile->header != nullptr) ++tiles;
  }
  return tiles;
}

struct CacheFileRead {
  std::optional<std::vector<unsigned char>> bytes;
  bool tooLarge = false;
};

// A cache file's bytes; none when it cannot be read, and none (tooLarge)
// unread when it is larger than the cap.
CacheFileRead ReadCacheFile(const std::string& path, uint64_t maxBytes) {
  CacheFileRead read;
  std::error_code error;
  // The error-code overload makes a missing file an ordinary "none" instead of an exception.
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return read;
  if (size > maxBytes) {
    read.tooLarge = true;
    return read;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return read;
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  // An empty file skips the read and still returns bytes, an empty vector, so it differs from a
  // file that could not be read. A file that shrank after its size was taken fails the read and
  // gives none.
  if (size > 0 &&
      !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return read;
  read.bytes = std::move(bytes);
  return read;
}

// Written beside the target and renamed over it, so that a reader never
// sees half a file; a write that fails takes its partial file away.
bool WriteCacheFile(const std::string& path, const void* data, size_t size) {
  const std::string temporary = path + ".part";
  bool written = false;
  {
    // The inner block closes the stream before the rename, since Windows refuses to rename a file
    // that is still open this way. The flush is part of the test, so bytes stuck in the buffer
    // count as a failed write.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    written = out &&
              out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)) &&
              out.flush();
  }
  std::error_code error;
  if (written) std::filesystem::rename(temporary, path, error);
  // Covers a failed write and a failed rename alike. The removal reuses the error variable, and
  // its outcome is ignored because the answer is already false.
  if (!written || error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

// The world file's content as one CRC; 0 when it cannot be read.
uint32_t WorldFileHash(const std::string& fileName) {
  // Reads through the engine's stream rather than the file system, and carries one running CRC
  // from chunk to chunk, complemented at the end. A file of 150000 bytes, if each read fills the
  // chunk, goes in as 65536, 65536 and 18928 bytes and hashes the same as in one piece.
  if (fileName.empty()) return 0;
  QIFStreamB in;
  in.AutoOpen(fileName.c_str());
  if (in.IsFail()) return 0;
  uint32_t value = kNameHashStart;
  unsigned char chunk[65536];
  for (uint64_t read = 0; (read = in.Read(chunk, sizeof(chunk))) > 0;) value = NameHashUpdate(value, chunk, read);
  return ~value;
}

// The cache holds one world's mesh: no larger than the mesh reader takes.
constexpr uint64_t kMaxCachedMeshBytes = zrn::kNavMeshFileMaxBytes;
constexpr uint64_t kMaxCacheSumBytes = 256;

}  // namespace

// Looked up on each call, so without a given landscape the terrain follows a change of world.
const Landscape* LandscapeNavMeshTerrain::LandscapeOf() const {
  if (landscape_ != nullptr) return landscape_;
  World* const world = GetWorld();
  return world != nullptr ? world->ObjectLandscape() : nullptr;
}

bool LandscapeNavMeshTerrain::GridSize(int32_t& cells, float& cellSize) const {
  const Landscape* const landscape = LandscapeOf();
  if (landscape == nullptr) return false;
  const Scenery& scenery = landscape->GetScenery();
  // The grid size is tested as "not greater than zero" so that a NaN is refused too. On false
  // neither output has been written.
  if (scenery._terrainRange <= 0 || !(scenery._terrainGrid > 0.0f)) return false;
  cells = scenery._terrainRange;
  cellSize = scenery._terrainGrid;
  return true;
}

float LandscapeNavMeshTerrain::SurfaceHeight(float x, float z) const {
  const Landscape* const landscape = LandscapeOf();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

// Takes a reference on the agent's weak tracker, not on the agent, so the handle never keeps an
// agent alive.
AIPathAgentHandle::AIPathAgentHandle(zrn::PathGraphWorld& world, zrn::PathGraphAgent& agent) : world_(&world) {
  zrn::WeakPtrTracker::Acquire(agent_, &agent);
}

// Gives back the tracker alone. The agent itself is destroyed through
// PathGraphAIWorld::ReleaseAgent, so dropping a handle any other way leaves the agent in its
// world.
AIPathAgentHandle::~AIPathAgentHandle() {
  if (agent_ != nullptr) agent_->Release();
}

zrn::PathGraphAgent* AIPathAgentHandle::Agent() const {
  // Only path agents are tracked here.
  return agent_ != nullptr ? static_cast<zrn::PathGraphAgent*>(agent_->Target()) : nullptr;
}

// The level is remembered here as well as passed on, so that LevelOfDetail still has an answer
// after the agent is gone: the last level set through this handle, or 1 when none was.
void AIPathAgentHandle::SetLevelOfDetail(int32_t level) {
  levelOfDetail_ = level;
  if (zrn::PathGraphAgent* const agent = Agent()) agent->SetLevelOfDetail(level);
}

int32_t AIPathAgentHandle::LevelOfDetail() const {
  const zrn::PathGraphAgent* const agent = Agent();
  return agent != nullptr ? agent->LevelOfDetail() : levelOfDetail_;
}

// Appends to the list without clearing it, so circles the caller already gathered stay. An object
// that answers no circle for this point and range is skipped.
void AddObjectAvoidanceCircles(ObjectLandscape& landscape, const Vector3& point, float range,
                               std::vector<zrn::PathGraphObstacleCircle>& obstacles) {
  landscape.ForEachObjectNear(point, range, [&](Object& object) {
    Vector3 centre;
    float radius = 0.0f;
    if (!object.GetAvoidanceCircle(point, range, centre, radius)) return;
    zrn::PathGraphObstacleCircle circle;
    circle.centre = centre;
    circle.radius = radius;
    const float dx = centre.x - point.x;
    const float dz = centre.z - point.z;
    // The distance is measured on the ground plane and left squared. From a point at the origin, a
    // centre at (3, 5, 4) gives 9 + 16 = 25; the height of 5 does not count.
    circle.distanceSq = dx * dx + dz * dz;
    obstacles.push_back(circle);
  });
}

namespace {

// An agent's walker steers around the vehicles near it too, refreshed with
// its other fixed obstacles.
void AddAgentsObjectAvoidance(void* agent, std::vector<zrn::PathGraphObstacleCircle>& obstacles) {
  AddObjectAvoidanceCircles(CurrentObjectLandscape(), static_cast<const zrn::PathGraphAgent*>(agent)->Position(),
                            zrn::PathGraphAgent::kNeighbourRange, obstacles);
}

}  // namespace

// Yields null when there is no path-graph world or when that world makes no agent. The world owns
// the agent; the caller gets a handle, to be given back through ReleaseAgent.
std::unique_ptr<zrn::AIPathAgent> PathGraphAIWorld::CreateAgent(const zrn::AIAgentPathParams& params,
                                                                const Vector3& position) {
  zrn::PathGraphWorld* const world = navigation_.PathGraphWorld();
  if (world == nullptr) return nullptr;
  zrn::PathGraphAgent* const agent = world->CreateAgent();
  if (agent == nullptr) return nullptr;
  // Starts from the default agent filter and replaces its two flag masks, so whatever else the
  // default sets is kept.
  zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
  filter.includeFlags = zrn::kAgentPathIncludeFlags;
  filter.excludeFlags = zrn::kAgentPathExcludeFlags;
  agent->SetFilter(filter);
  // The length ratio is raised to at least 1: 0.5 becomes 1, while 2.5 passes unchanged.
  agent->Init(params.radius, std::max(params.lengthRatio, 1.0f), params.height, position);
  // The agent is its own callback context. The callback casts the untyped pointer straight back to
  // a PathGraphAgent, so nothing else may be registered with it.
  agent->SetStaticObstacleCallback(agent, &AddAgentsObjectAvoidance);
  return std::make_unique<AIPathAgentHandle>(*world, *agent);
}

void PathGraphAIWorld::ReleaseAgent(std::unique_ptr<zrn::AIPathAgent> agent) {
  // Only handles are made here.
  auto* const handle = static_cast<AIPathAgentHandle*>(agent.get());
  if (handle == nullptr) return;
  zrn::PathGraphWorld* const world = navigation_.PathGraphWorld();
  // The handle's world pointer is compared and never followed, since that world may have been
  // replaced and have taken its agents along. In that case just the handle is freed, when the
  // parameter goes out of scope.
  if (world != nullptr && world == handle->World()) world->DestroyAgent(handle->Agent());
}

// None means either no mesh or no free point found within the query; the caller cannot tell the
// two apart. The filter is built afresh from the caller's masks and does not use the agents'
// default.
std::optional<Vector3> PathGraphAIWorld::NearestNavMeshPoint(const Vector3& point, float radius,
                                                             uint16_t includeFlags, uint16_t excludeFlags) const {
  zrn::PathGraphNavMesh* const mesh = navigation_.Mesh();
  if (mesh == nullptr) return std::nullopt;
  zrn::PathGraphFilter filter;
  filter.includeFlags = includeFlags;
  filter.excludeFlags = excludeFlags;
  zrn::NavmeshFreePoint free;
  if (!mesh->Query().FindNearestFreePoint(point, radius, filter, free)) return std::nullopt;
  return free.position;
}

std::optional<Vector3> PathGraphAIWorld::RaycastNavMesh(const Vector3& from, const Vector3& to, uint16_t includeFlags,
                                                        uint16_t excludeFlags) const {
  zrn::PathGraphNavMesh* const mesh = navigation_.Mesh();
  if (mesh == nullptr) return std::nullopt;
  zrn::PathGraphFilter filter;
  filter.includeFlags = includeFlags;
  filter.excludeFlags = excludeFlags;
  zrn::NavmeshRaycastHit hit;
  // None means that the query failed, not that the way is clear; a successful query gives the
  // position it reports.
  if (!mesh->Query().RaycastFromPosition(from, to, filter, hit)) return std::nullopt;
  return hit.position;
}

// Refuses a path that stops short, because its length would pass for the distance to a target that
// was never reached. FindPath below keeps such paths and leaves the choice to the caller.
std::optional<float> PathGraphAIWorld::CompletePathLength(const Vector3& from, const Vector3& to,
                                                          uint16_t includeFlags, uint16_t excludeFlags) const {
  zrn::PathGraphNavMesh* const mesh = navigation_.Mesh();
  if (mesh == nullptr) return std::nullopt;
  zrn::PathGraphFilter filter;
  filter.includeFlags = includeFlags;
  filter.excludeFlags = excludeFlags;
  const Ref<zrn::PathResult> path = mesh->Query().FindPath(from, to, filter);
  // Status 0 is a path that reaches its end; 1 stops short of it.
  if (path == nullptr || path->Status() != 0) return std::nullopt;
  return zrn::Polyline::Length(*path);
}

zrn::AIPathAnswer PathGraphAIWorld::FindPath(const Vector3& from, const Vector3& to, uint16_t includeFlags,
                                             uint16_t excludeFlags) const {
  zrn::AIPathAnswer answer;
  zrn::PathGraphNavMesh* const mesh = navigation_.Mesh();
  if (mesh == nullptr) return answer;
  zrn::PathGraphFilter filter;
  filter.includeFlags = includeFlags;
  filter.excludeFlags = excludeFlags;
  const Ref<zrn::PathResult> path = mesh->Query().FindPath(from, to, filter);
  if (path == nullptr) return answer;
  // The status is handed on with the points, so a caller must check it before taking the last
  // point for the destination. Without a mesh or a path the answer keeps its default values.
  answer.status = path->Status();
  answer.points.reserve(path->Points().size());
  for (const zrn::PathPoint& point : path->Points()) answer.points.push_back(point.point);
  return answer;
}

std::vector<zrn::AIMeshEdge> PathGraphAIWorld::WaterEdges(const Vector3& centre, float radius, uint16_t includeFlags,
                                                          uint16_t excludeFlags, size_t most) const {
  // The navigation's area of water.
  constexpr uint8_t kWaterArea = 2;
  std::vector<zrn::AIMeshEdge> edges;
  zrn::PathGraphNavMesh* const mesh = navigation_.Mesh();
  if (mesh == nullptr || most == 0) return edges;
  zrn::PathGraphFilter filter;
  filter.includeFlags = includeFlags;
  filter.excludeFlags = excludeFlags;
  const zrn::PathGraphPosition start = mesh->Query().NearestPathPoint(centre, filter);
  // Polygon 0 is Detour's null reference: no mesh was found near the centre, so there is nowhere
  // to start the search.
  if (start.polygon == 0) return edges;
  std::vector<zrn::NavmeshSegment> segments(most);
  const size_t found = mesh->Query().FindAreaSegments(start, filter, radius, kWaterArea, segments.data(), most);
  // Bounded by the buffer as well as by the reported count: with room for 8 segments and 11
  // reported, 8 edges are returned.
  for (size_t i = 0; i < found && i < most; ++i) edges.push_back({segments[i].from, segments[i].to});
  return edges;
}

// The pointer leads into the path-graph world and dies with it, so it must not be kept across
// CreatePathGraphWorld.
const zrn::PathGraphFilters* PathGraphAIWorld::Filters() const {
  const zrn::PathGraphWorld* const world = navigation_.PathGraphWorld();
  return world != nullptr ? &world->Filters() : nullptr;
}

void PathGraphWorldNavigation::CreatePathGraphWorld(const ParamEntry* filters) {
  // The assignment below destroys the earlier world together with the mesh it owns, so the plain
  // pointer is cleared first. A new mesh has to be installed afterwards.
  mesh_ = nullptr;
  world_ = std::make_unique<zrn::PathGraphWorld>();
  ++worldSerial_;
  world_->Init();
  world_->LoadFilters(filters);
  zrn::EngineLog(zrn::kLogInformation, zrn::kLogChannelEngine, "Path graph world: %u path filters",
                 world_->Filters().Count());
  // The link outlives a change of path-graph world. When it is switched off or failed to start the
  // pointer is still null, and the next world tries again.
  if (debugLink_ == nullptr) StartDebugLink();
}

zrn::NavMeshDebugLinkSettings ServerConfigDebugLinkSettings() {
  const std::string& fileName = TheLaunchSettings().serverConfigFile;
  if (fileName.empty()) return {};
  ParamFile config;
  std::string syntaxError;
  config.ReturnSyntaxErrorsTo(&syntaxError);
  // An unreadable file stops the start-up elsewhere; the link stays off.
  if (config.Parse(fileName.c_str()) != LSOK) return {};
  return zrn::ReadNavMeshDebugLinkSettings(config);
}

// Settings set by SetDebugLinkSettings win over the server configuration, which is then not read
// at all. The terrain pointer is passed as it stands now, while the collecting callback reads the
// terrain and objects at each request.
void PathGraphWorldNavigation::StartDebugLink() {
  const zrn::NavMeshDebugLinkSettings settings =
      debugLinkSettings_.has_value() ? *debugLinkSettings_ : ServerConfigDebugLinkSettings();
  if (!settings.enabled) return;
  auto link = std::make_unique<zrn::NavMeshDebugLink>(
      settings, terrain_,
      [this](zrn::NavMeshBuildSource& source, zrn::NavMeshTileInGenerator& input, int32_t tilesX, int32_t tilesZ) {
        zrn::NavMeshTileCollector(terrain_, objects_).CollectRequestedTile(source, input, tilesX, tilesZ);
      },
      [] {
        // A quit request raises the application's flags and returns; the shutdown itself is left
        // to the code that watches them.
        AppExitRequested = true;
        AppQuit = true;
      });
  // A link that cannot start is dropped here, so debugLink_ holds a started link or nothing.
  if (!link->Start()) return;
  zrn::EngineLog(zrn::kLogInformation, zrn::kLogChannelEngine,
                 "Navmesh debug link: listening on %s:%u; the tool's quit request is %s", zrn::kNavMeshDebugLinkAddress,
                 static_cast<unsigned>(link->ListeningPort()), settings.allowQuit ? "honoured" : "refused");
  debugLink_ = std::move(link);
}

std::shared_ptr<const EntityObstacleDescription> PathGraphWorldNavigation::CreateObstacleDescription(
    const ParamEntry& generator) {
  return std::make_shared<CarverObstacleDescription>(zrn::ReadCarveParams(generator));
}

// Null for a description that is not a carver's, without a path-graph world, or when that world
// makes no carver. The carver is given a pointer to the description's own parameters, not to a
// copy made here.
std::unique_ptr<EntityObstacle> PathGraphWorldNavigation::CreateObstacle(const EntityObstacleDescription& description,
                                                                         const Matrix4& transform) {
  const auto* const carving = dynamic_cast<const CarverObstacleDescription*>(&description);
  if (carving == nullptr || world_ == nullptr) return nullptr;
  zrn::PathGraphCarver* const carver = world_->CreateCarver(&carving->Params(), PathGraphTransformOf(transform));
  if (carver == nullptr) return nullptr;
  return std::make_unique<CarverObstacle>(*this, *carver);
}

void PathGraphWorldNavigation::PollDebugLink() {
  if (debugLink_ != nullptr) debugLink_->Poll();
}

void PathGraphWorldNavigation::SimulatePathGraphWorld(float deltaT) {
  if (world_ != nullptr) world_->Simulate(deltaT);
}

// The world must exist first because the mesh is built with a pointer to it. A world made here has
// no path filters loaded from a configuration, since null is passed for them.
void PathGraphWorldNavigation::InstallNavMesh() {
  if (world_ == nullptr) CreatePathGraphWorld(nullptr);
  auto mesh = std::make_unique<zrn::PathGraphNavMesh>(world_.get(), terrain_);
  // The address is taken before ownership moves to the path-graph world; after SetPathGraph the
  // local pointer is empty.
  mesh_ = mesh.get();
  mesh->SetDebugInput(&debugKeys_);
  mesh->SetGeneratorFactory([] { return std::make_unique<zrn::RecastNavMeshTileGenerator>(); });
  // The terrain and objects are read when a tile is collected: tests may
  // replace them after the mesh is made.
  mesh->SetTileCollector([this](zrn::NavMeshBuildSource& source, zrn::NavMeshTileInGenerator& input) {
    zrn::NavMeshTileCollector(terrain_, objects_).CollectTile(source, input);
  });
  world_->SetPathGraph(std::move(mesh));
  TheAiWorld().SetPathGraphWorld(&aiPaths_);
}

void PathGraphWorldNavigation::ConfigureNavMesh(const ParamEntry& navmeshClass) {
  // Does nothing for the mesh before InstallNavMesh, so settings given earlier are not remembered
  // for it.
  if (mesh_ != nullptr) mesh_->Configure(navmeshClass);
  if (debugLink_ != nullptr) debugLink_->ReadSettings(&navmeshClass);
}

void PathGraphWorldNavigation::LoadNavMesh(const char* fileName) {
  if (mesh_ == nullptr) InstallNavMesh();
  mesh_->Load(fileName);
  // A world that names a mesh the banks do not hold gets one built.
  if (fileName != nullptr && fileName[0] != '\0' && mesh_->Ready() && TilesWithData(*mesh_) == 0) {
    LoadCachedOrBuild();
  }
  // The AI world may have been made after the mesh.
  TheAiWorld().SetPathGraphWorld(&aiPaths_);
  zrn::EngineLog(zrn::kLogInformation, zrn::kLogChannelEngine, "Navigation mesh: %d x %d tiles, %d with data",
                 mesh_->TilesX(), mesh_->TilesZ(), TilesWithData(*mesh_));
}

PathGraphWorldNavigation::CacheContext PathGraphWorldNavigation::CurrentCacheContext() const {
  // A context that was set replaces all three parts together; none of them is filled in from the
  // current world.
  if (cacheContext_.has_value()) return *cacheContext_;
  CacheContext context;
  context.profileFolder = UserDataFolder();
  context.worldClassName = TheGameGlobals().worldName.CStr();
  World* const world = GetWorld();
  const Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  context.worldHash = landscape != nullptr ? WorldFileHash(landscape->WorldFileName()) : 0;
  return context;
}

int32_t BuildEveryNavMeshTile(zrn::PathGraphNavMesh& mesh) {
  const auto start = std::chrono::steady_clock::now();
  // Island filtering is off while single tiles are built, and is switched on at the end whatever
  // it was before. The caller runs the whole-mesh filter itself, once all tiles stand.
  mesh.SetTileIslandFiltering(false);
  for (int32_t x = 0; x < mesh.TilesX(); ++x) {
    for (int32_t z = 0; z < mesh.TilesZ(); ++z) mesh.RegenerateTile(x, z);
  }
  // Works off the tiles still queued before the clock is read, so the reported time covers them.
  mesh.RegenerateQueuedTiles();
  mesh.SetTileIslandFiltering(true);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Counts the tiling, not the tiles that hold data: a 64 x 64 mesh gives 4096 even where tiles
  // came out empty.
  const int32_t tiles = mesh.TilesX() * mesh.TilesZ();
  zrn::EngineLog(zrn::kLogInformation, zrn::kLogChannelEngine, "Navigation mesh: built %d tiles in %.1f s", tiles,
                 seconds);
  return tiles;
}

void InstallNavMeshGeneration(zrn::PathGraphNavMesh& mesh, const zrn::NavMeshTerrain* terrain,
                              zrn::NavMeshObjectSource* objects) {
  mesh.SetGeneratorFactory([] { return std::make_unique<zrn::RecastNavMeshTileGenerator>(); });
  // The two pointers are captured by value, so both objects must outlive the mesh's use of them
  // and a later replacement goes unseen. InstallNavMesh captures the navigation instead, for the
  // opposite effect.
  mesh.SetTileCollector([terrain, objects](zrn::NavMeshBuildSource& source, zrn::NavMeshTileInGenerator& input) {
    zrn::NavMeshTileCollector(terrain, objects).CollectTile(source, input);
  });
}

void PathGraphWorldNavigation::BuildAllTiles() { BuildEveryNavMeshTile(*mesh_); }

// Tries the cache first and returns as soon as it loads whole; every other outcome falls through
// to a full build, which is then cached if the world has cache paths. The mesh must already be
// installed, as LoadNavMesh sees to.
void PathGraphWorldNavigation::LoadCachedOrBuild() {
  const CacheContext context = CurrentCacheContext();
  const std::optional<NavMeshCacheFiles> files = NavMeshCachePaths(context.profileFolder, context.worldClassName);
  if (files.has_value()) {
    const CacheFileRead cached = ReadCacheFile(files->mesh, kMaxCachedMeshBytes);
    const CacheFileRead sumFile = ReadCacheFile(files->sum, kMaxCacheSumBytes);
    // A sidecar too long to be one is no checksum of this mesh.
    const std::optional<std::string> sum =
        sumFile.bytes.has_value()
            ? std::optional<std::string>(std::string(sumFile.bytes->begin(), sumFile.bytes->end()))
        : sumFile.tooLarge ? std::optional<std::string>(std::string())
                           : std::nullopt;
    // The size verdict is given here because an oversized file arrives without bytes, just like a
    // missing one, and CheckNavMeshCache could not tell them apart.
    const NavMeshCacheVerdict verdict =
        cached.tooLarge ? NavMeshCacheVerdict::kTooLarge
                        : CheckNavMeshCache(cached.bytes, sum, context.worldHash);
    if (verdict == NavMeshCacheVerdict::kUsable) {
      zrn::CBufferInputStream in(cached.bytes->data(), cached.bytes->size());
      const bool read = mesh_->ReadNavMeshFile(in);
      // A file can be read and still have single tiles refused. Such a mesh would have holes, so
      // it is thrown away and built again.
      if (read && mesh_->TilesSkippedOnRead() == 0) {
        zrn::EngineLog(zrn::kLogInformation, zrn::kLogChannelEngine, "Navigation mesh: loaded the cached mesh %s",
                       files->mesh.c_str());
        return;
      }
      if (read) {
        zrn::EngineLog(
            zrn::kLogWarning, zrn::kLogChannelEngine,
            "Navigation mesh: %d tiles of the cached mesh %s were refused; building it again",
            mesh_->TilesSkippedOnRead(), files->mesh.c_str());
      } else {
        zrn::EngineLog(zrn::kLogWarning, zrn::kLogChannelEngine,
                       "Navigation mesh: the cached mesh %s was refused; building it again",
                       files->mesh.c_str());
      }
      // Back to the world's tiling, empty, for a whole build.
      mesh_->Load("");
    } else if (verdict != NavMeshCacheVerdict::kMissing) {
      // A missing cache is the normal first run and is passed over in silence; any other verdict
      // is worth a warning because a file was there and went unused.
      zrn::EngineLog(zrn::kLogWarning, zrn::kLogChannelEngine, "Navigation mesh: %s (%s); building it again",
                     NavMeshCacheVerdictText(verdict), files->mesh.c_str());
    }
  } else {
    zrn::EngineLog(zrn::kLogWarning, zrn::kLogChannelEngine,
                   "Navigation mesh: the world \"%s\" names no cache file in the profile folder; built, not cached",
                   context.worldClassName.c_str());
  }
  BuildAllTiles();
  // Without cache paths there is nothing to write, but the island filter still has to run on the
  // new mesh.
  if (!files.has_value()) {
    if (mesh_->FilterIslandsOnLoad()) mesh_->FilterIsolatedIslands();
    return;
  }
  // The mesh is serialised into memory first, so that the checksum and the file are made from the
  // same bytes.
  zrn::ByteBuffer bytes;
  zrn::CMemoryOutputStream out(&bytes);
  std::error_code error;
  // A failure here is not tested: the write into the missing folder fails next and is reported
  // below.
  std::filesystem::create_directories(std::filesystem::path(files->mesh).parent_path(), error);
  bool written = mesh_->WriteNavMeshFile(out);
  if (written) {
    const size_t size = static_cast<size_t>(bytes.Length());
    const std::string sum = NavMeshCacheSumText({NavMeshCacheCrc(bytes.Data(), size), context.worldHash});
    // The mesh goes first and the sidecar follows only if that succeeded. Should the second write
    // fail, the new mesh lies beside an old sidecar or none, and the next start builds again
    // instead of loading a mismatched pair.
    written = WriteCacheFile(files->mesh, bytes.Data(), size) && WriteCacheFile(files->sum, sum.data(), sum.size());
  }
  if (written) {
    zrn::EngineLog(zrn::kLogInformation, zrn::kLogChannelEngine, "Navigation mesh: cached in %s",
                   files->mesh.c_str());
  } else {
    zrn::EngineLog(zrn::kLogWarning, zrn::kLogChannelEngine, "Navigation mesh: could not write the cache %s",
                   files->mesh.c_str());
  }
  // Runs after the file is written, so the cache holds the mesh as built, before any islands are
  // removed.
  if (mesh_->FilterIslandsOnLoad()) mesh_->FilterIsolatedIslands();
}

void PathGraphWorldNavigation::ApplyIslandFilter(const ParamEntry*) {
  // Skipped when filtering on load is set, since loading or building has dealt with the islands by
  // then, and when the generation settings do not ask for it.
  if (mesh_ == nullptr || mesh_->FilterIslandsOnLoad() || !mesh_->BuildSource().FilterIsolatedIslands()) return;
  mesh_->FilterIsolatedIslands();
}

// Marks the tiles under the box for rebuilding; the work is done by RegenerateQueuedTiles, so
// several changes can be gathered before one pass.
void PathGraphWorldNavigation::UpdateObstacle(const Vector3& boxMin, const Vector3& boxMax) {
  if (mesh_ != nullptr) mesh_->RebuildArea(boxMin, boxMax);
}

void PathGraphWorldNavigation::RegenerateQueuedTiles() {
  if (mesh_ != nullptr) mesh_->RegenerateQueuedTiles();
}

void MeshDoorNavigation::OnDoorChanged(const Vector3& position, int32_t doorIndex, Building& building) {
  zrn::PathGraphNavMesh* const mesh = navigation_.Mesh();
  bool anyTile = false;
  if (mesh != nullptr && mesh->Ready()) {
    const dtNavMesh& detour = *mesh->DetourMesh();
    // Stops at the first tile with a header, as one is enough; a full count would walk every slot
    // at each door movement.
    for (int32_t slot = 0; !anyTile && slot < detour.getMaxTiles(); ++slot) {
      const dtMeshTile* const tile = detour.getTile(slot);
      anyTile = tile != nullptr && tile->header != nullptr;
    }
  }
  // A mesh without tiles has no doors to open: the null object says so.
  if (!anyTile) {
    absent_.OnDoorChanged(position, doorIndex, building);
    return;
  }
  // The mesh cannot be null here, because a tile was found in it. The building's address and the
  // door index together identify the door.
  mesh->OnDoorChanged(&building, doorIndex, position);
}
