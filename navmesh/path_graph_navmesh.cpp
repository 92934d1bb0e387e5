/*
 * Keeps a Detour tile mesh, loads and saves it, and rebuilds single tiles on a job thread while
 * the world goes on stepping. A tile lives under one slot index in three places, the mesh,
 * tileExtras_ and storedTiles_, which AddStoredTile and RemoveTileAt change together. Rebuild
 * requests wait in pendingTiles_; RegenerateTile runs one job at a time and Update swaps the
 * finished tile in. Paths are registered under the slots their corridor crosses, so that a swapped
 * tile or a moved door reaches the paths concerned. Most methods do nothing until InitDetour has
 * set up the mesh.
 */
#include "navmesh/path_graph_navmesh.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/profiler/profiler.h"
#include "core/zrn/input_stream.h"
#include "navmesh/agents/nm_path_graph_agent.h"
#include "navmesh/navmesh_bytes.h"
#include "navmesh/navmesh_island_filter.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_agent.h"
#include "navmesh/path_result.h"
#include "src/script/compiler/script_utilities.h"
#include "src/base_world/entity.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/engine_log.h"
#include "src/system/streams.h"

namespace zrn {

namespace {

constexpr uint32_t kNavMeshLogChannel = 32;
constexpr const char* kNavMeshHeaderMessage = "Navmesh could not be loaded: Invalid header format.";
constexpr size_t kRegenerationStackBytes = 0x10000;
// Up to three users leave a link at its normal cost; the fourth is the first to raise it.
constexpr int32_t kLinkUsersBeforeCost = 3;
// Origins and tile sizes beyond any world (NaN fails the comparisons too).
constexpr float kNavMeshMaxCoordinate = 1.0e6f;


bool WriteAll(COutputStream& out, const void* data, size_t size) { return out.Write(data, size) == size; }

const std::vector<uint64_t>* CorridorOf(const PathResult& path) {
  const PathResultMeta* const meta = path.Meta();
  return meta != nullptr ? meta->Corridor() : nullptr;
}

// The link-type index of the off-mesh connection polygon, with its
// connection; false for any other polygon.
bool OffMeshConnectionOf(const dtNavMesh& mesh, dtPolyRef ref, const dtMeshTile*& tile,
                         const dtOffMeshConnection*& connection) {
  const dtPoly* poly = nullptr;
  if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly))) return false;
  if (poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION) return false;
  // The subtraction is unsigned on purpose of the next test: polygon 5 with an off-mesh base of 8
  // wraps to 4294967293, which is beyond any connection count, so one comparison rejects both ends
  // of the range.
  const uint32_t index = mesh.decodePolyIdPoly(ref) - static_cast<uint32_t>(tile->header->offMeshBase);
  if (index >= static_cast<uint32_t>(tile->header->offMeshConCount)) return false;
  connection = &tile->offMeshCons[index];
  return true;
}

}  // namespace

PathGraphEntityTarget::~PathGraphEntityTarget() {
  if (entity != nullptr) entity->Release();
}

// Each entry of agents was acquired through WeakPtrTracker::Acquire and is given back here, so
// removing a link from the map also drops the trackers still in it.
PathGraphOffMeshLink::~PathGraphOffMeshLink() {
  for (WeakPtrTracker* const tracker : agents) tracker->Release();
}

PathGraphNavMesh::PathGraphNavMesh(PathGraphWorld* world, const NavMeshTerrain* terrain)
    : PathGraph(world), terrain_(terrain), mesh_(dtAllocNavMesh()) {
  // The default query is made through CreateQuery so that it is listed in queries_ and set up
  // again with the others whenever the mesh is replaced.
  SetDefaultQuery(CreateQuery(kDefaultQueryNodes));
}

PathGraphNavMesh::~PathGraphNavMesh() {
  // The job goes first, because its thread works through a bare pointer into the job. The default
  // query is let go in this body, while the mesh it was made for still exists; members are
  // destroyed only afterwards.
  job_.reset();
  generator_.reset();
  SetDefaultQuery(nullptr);
}

// Drops every tile by putting a new, uninitialised mesh in place of the old one. A Detour query
// keeps a pointer to the mesh it was initialised with, so the queries are set up again last, once
// the new mesh is there. Registered paths and waiting rebuilds are not touched.
void PathGraphNavMesh::ReleaseData() {
  mesh_.reset(dtAllocNavMesh());
  tileExtras_.clear();
  storedTiles_.clear();
  for (NavmeshPathGraphQuery* const query : queries_) query->Init(query->MaxNodes());
}

bool PathGraphNavMesh::ReadConfiguration(const ParamEntry* entry) {
  if (entry == nullptr) return false;
  const ParamEntryPtr islands = entry->FindEntry("filterIsolatedIslandsOnLoad");
  // A class or an array of that name counts as absent, which leaves the filtering off.
  filterIslandsOnLoad_ = islands && !islands->IsClass() && !islands->IsArray() && islands->GetInt() != 0;
  visualiseOffset_ = 0.0f;
  if (const ParamEntryPtr offset = entry->FindEntry("visualiseOffset");
      offset && !offset->IsClass() && !offset->IsArray()) {
    const float value = offset->GetFloat();
    // std::clamp hands a NaN through unchanged, so it is turned into 0 first. Other values end up
    // between 0 and 5.
    visualiseOffset_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 5.0f);
  }
  return buildSource_.ReadGenParams(*entry, terrain_);
}

// Starts from an empty mesh whatever was loaded before. The two side tables get one entry for each
// slot of the mesh, which is what allows a slot decoded from a reference to index them directly. A
// false result can leave the mesh partly set up.
bool PathGraphNavMesh::InitDetour(const dtNavMeshParams& params, int32_t tilesX, int32_t tilesZ) {
  ReleaseData();
  tilesX_ = tilesX;
  tilesZ_ = tilesZ;
  if (dtStatusFailed(mesh_->init(&params))) return false;
  tileExtras_.resize(static_cast<size_t>(std::max(params.maxTiles, 0)));
  storedTiles_.resize(tileExtras_.size());
  bool queriesReady = true;
  // Init stands on the left of the && so that the remaining queries are still initialised after
  // one has failed.
  for (NavmeshPathGraphQuery* const query : queries_) queriesReady = query->Init(query->MaxNodes()) && queriesReady;
  return queriesReady;
}

bool PathGraphNavMesh::InitNavMesh(const NavmeshGenParams& params) {
  dtNavMeshParams detourParams{};
  detourParams.tileWidth = params.tileWidthX;
  detourParams.tileHeight = params.tileWidthZ;
  // The product is taken in 64 bits: a grid of 65536 by 65536 tiles would overflow 32 bits before
  // the clamp could bound it. The origin stays at 0, as detourParams starts out zeroed.
  const int64_t slots = int64_t{params.tilesX} * params.tilesZ;
  detourParams.maxTiles = static_cast<int>(std::clamp<int64_t>(slots, 0, kNavMeshMaxTileSlots));
  detourParams.maxPolys = kNavMeshMaxPolys;
  return InitDetour(detourParams, params.tilesX, params.tilesZ);
}

// Falls back to an empty mesh when there is no file name or the file cannot be read, so the result
// is true either way. The empty mesh takes its grid from the terrain and can be filled by
// rebuilding tiles.
bool PathGraphNavMesh::Load(const char* fileName) {
  bool loaded = false;
  if (fileName != nullptr && fileName[0] != '\0') {
    CFileInputStream in(fileName);
    loaded = in.IsOpen() && ReadNavMeshFile(in);
  }
  if (!loaded) {
    int32_t cells = 0;
    float cellSize = 0.0f;
    if (terrain_ == nullptr || !terrain_->GridSize(cells, cellSize)) cells = 0, cellSize = 0.0f;
    NavmeshGenParams params;
    const float tileWidth = buildSource_.TileWidth();
    // Only whole tiles count: 1000 cells of size 10 with tiles 300 wide give 33.33, hence 33 tiles
    // a side.
    const double tiles = std::trunc(static_cast<double>(cells) * cellSize / tileWidth);
    // A zero tile width makes the quotient infinite or NaN. Both fail this test, as does a count
    // above 1024, and the grid then gets 0 tiles a side.
    const int32_t count = tiles > 0.0 && tiles <= 1024.0 ? static_cast<int32_t>(tiles) : 0;
    buildSource_.PrepareTileParams(params, tileWidth, tileWidth, count, count);
    InitNavMesh(params);
  }
  if (ResidentVisualizer() == nullptr) {
    SetVisualizers(std::make_unique<NavMeshVisualizer>(NoDebugShapeMaker()),
                   std::make_unique<NavMeshVisualizer>(NoDebugShapeMaker()));
  }
  return true;
}

bool PathGraphNavMesh::Save(const char* fileName) {
  if (fileName == nullptr) return false;
  CFileOutputStream out(fileName);
  if (!out.IsOpen()) return false;
  return WriteNavMeshFile(out);
}

// Reads the header, passes over the slot table and then takes the tile records one after the
// other. A bad header returns before the mesh is touched, while a failure after InitDetour leaves
// it released. A tile that cannot be used is counted in tilesSkippedOnRead_ and does not fail the
// load.
bool PathGraphNavMesh::ReadNavMeshFile(CInputStream& in) {
  tilesSkippedOnRead_ = 0;
  unsigned char header[kNavMeshFileHeaderSize];
  if (in.Read(header, sizeof(header)) != sizeof(header) || ReadNavMeshField<uint32_t>(header, 0) != kNavMeshFileMagic) {
    EngineLog(kLogWarning, kNavMeshLogChannel, "%s", kNavMeshHeaderMessage);
    return false;
  }
  const int32_t version = ReadNavMeshField<int32_t>(header, 4);
  if (version != kNavMeshFileVersion) {
    EngineLog(kLogWarning, kNavMeshLogChannel,
              "Navmesh could not be loaded: Invalid version. (Navmesh version: %d, Desired version: %d)", version,
              kNavMeshFileVersion);
    return false;
  }
  const int32_t tileCount = ReadNavMeshField<int32_t>(header, 8);
  const int32_t tilesX = ReadNavMeshField<int32_t>(header, 12);
  const int32_t tilesZ = ReadNavMeshField<int32_t>(header, 16);
  dtNavMeshParams params{};
  std::memcpy(&params, header + 20, sizeof(params));
  static_assert(sizeof(dtNavMeshParams) == 28, "the file holds Detour's mesh parameters as they are");
  // Outside input: the counts bound every allocation and every read below.
  const int64_t gridSlots = int64_t{tilesX} * tilesZ;
  // Detour divides by the tile sizes to find the tile of a point, hence they must be above 0. The
  // slots may not outnumber the grid cells, nor the tiles the slots: a 4 by 4 grid allows at most
  // 16 of either.
  const bool sound = tilesX >= 0 && tilesZ >= 0 && params.maxTiles >= 0 && params.maxTiles <= kNavMeshMaxTileSlots &&
                     params.maxTiles <= gridSlots && tileCount >= 0 && tileCount <= params.maxTiles &&
                     params.maxPolys > 0 && params.maxPolys <= kNavMeshMaxPolys &&
                     std::fabs(params.orig[0]) <= kNavMeshMaxCoordinate && std::fabs(params.orig[1]) <= kNavMeshMaxCoordinate &&
                     std::fabs(params.orig[2]) <= kNavMeshMaxCoordinate && params.tileWidth > 0.0f &&
                     params.tileWidth <= kNavMeshMaxCoordinate && params.tileHeight > 0.0f &&
                     params.tileHeight <= kNavMeshMaxCoordinate &&
                     in.Remaining() <= kNavMeshFileMaxBytes - kNavMeshFileHeaderSize;
  if (!sound) {
    EngineLog(kLogWarning, kNavMeshLogChannel, "%s", kNavMeshHeaderMessage);
    return false;
  }
  if (!InitDetour(params, tilesX, tilesZ)) {
    ReleaseData();
    return false;
  }
  // The table has one 4-byte offset for each slot. It is skipped, because the records follow one
  // another and are read in that order.
  const uint64_t tableBytes = uint64_t{4} * static_cast<uint64_t>(params.maxTiles);
  if (in.Remaining() < tableBytes || in.Skip(tableBytes) != tableBytes) {
    EngineLog(kLogWarning, kNavMeshLogChannel, "Navmesh could not be loaded: the tile table is cut short.");
    ReleaseData();
    return false;
  }
  for (int32_t t = 0; t < tileCount; ++t) {
    unsigned char record[kNavMeshTileRecordSize];
    const bool recordRead = in.Read(record, sizeof(record)) == sizeof(record);
    // A short record leaves both fields at 0, so the next test covers it along with a bad
    // reference or size. Such a record ends the load: without a usable size there is no telling
    // where the next one begins.
    const uint64_t ref = recordRead ? ReadNavMeshField<uint64_t>(record, 0) : 0;
    const int32_t size = recordRead ? ReadNavMeshField<int32_t>(record, 8) : 0;
    if (ref == 0 || size <= 0 || static_cast<uint64_t>(size) > in.Remaining()) {
      EngineLog(kLogWarning, kNavMeshLogChannel,
                "Navmesh could not be loaded: tile record %d is cut short or names no tile.", t);
      ReleaseData();
      return false;
    }
    std::vector<unsigned char> data(static_cast<size_t>(size), 0);
    if (in.Read(data.data(), data.size()) != data.size()) {
      EngineLog(kLogWarning, kNavMeshLogChannel, "Navmesh tile in slot %u is cut short; it is skipped.",
                TileSlotOfRef(ref));
      ++tilesSkippedOnRead_;
      continue;
    }
    std::string error;
    // The saved reference is passed on so that Detour puts the tile back into the slot and under
    // the salt it had when saved. If the tile is refused, the stream already stands at the next
    // record and the loop can go on.
    if (AddStoredTile(data.data(), data.size(), ref, error) == 0) {
      EngineLog(kLogWarning, kNavMeshLogChannel, "Navmesh tile in slot %u is refused (%s); it is skipped.",
                TileSlotOfRef(ref), error.c_str());
      ++tilesSkippedOnRead_;
    }
  }
  // This has to wait until the last tile is in, since whether a polygon can be reached depends on
  // the links between tiles.
  if (filterIslandsOnLoad_) FilterIsolatedIslands();
  return true;
}

// Looks for the mesh polygon nearest to the configured seed position and lets the island filter
// work from there with kIsolatedIslandFlag.
void PathGraphNavMesh::FilterIsolatedIslands() {
  if (!Ready()) return;
  PathGraphFilter filter;
  filter.includeFlags = 0xFFFF;
  // Excludes both bit 0x8000 and bit 2, the one NotifyDoorChanged flips, so the seed is not a
  // polygon disabled by a door.
  filter.excludeFlags = 0x8002;
  const PathGraphPosition seed = Query().NearestPathPoint(buildSource_.SeedPosition(), filter);
  NavMeshIslandFilter islands(*mesh_);
  if (islands.Init(seed.polygon, kIsolatedIslandFlag)) islands.Run();
}

// Works in two passes, because the header and the slot table come before the tiles they describe:
// the first counts tiles and lays out offsets, the second writes the records. It writes the bytes
// kept in storedTiles_, not Detour's working copy, so door flags, island flags and cost factors
// changed at run time do not reach the file.
bool PathGraphNavMesh::WriteNavMeshFile(COutputStream& out) const {
  const dtNavMesh& mesh = *mesh_;
  const dtNavMeshParams* const params = mesh.getParams();
  const int32_t maxTiles = Ready() ? params->maxTiles : 0;
  std::vector<int32_t> table(static_cast<size_t>(maxTiles), -1);
  int32_t tileCount = 0;
  int64_t offset = 0;
  for (int32_t slot = 0; slot < maxTiles; ++slot) {
    const dtMeshTile* const tile = mesh.getTile(slot);
    const std::vector<unsigned char>& stored = storedTiles_[static_cast<size_t>(slot)];
    if (tile == nullptr || tile->header == nullptr || stored.empty()) continue;
    // Offsets count from the first record, and each tile takes its record plus its data. With a
    // first tile of 100 bytes, the second starts at 100 plus kNavMeshTileRecordSize. Slots without
    // a tile keep -1, which the second pass uses to leave them out.
    table[static_cast<size_t>(slot)] = static_cast<int32_t>(offset);
    offset += static_cast<int64_t>(stored.size()) + static_cast<int64_t>(kNavMeshTileRecordSize);
    ++tileCount;
  }
  unsigned char header[kNavMeshFileHeaderSize] = {};
  WriteNavMeshField(header, 0, kNavMeshFileMagic);
  WriteNavMeshField(header, 4, kNavMeshFileVersion);
  WriteNavMeshField(header, 8, tileCount);
  WriteNavMeshField(header, 12, tilesX_);
  WriteNavMeshField(header, 16, tilesZ_);
  dtNavMeshParams written{};
  if (Ready()) written = *params;
  written.maxTiles = maxTiles;
  std::memcpy(header + 20, &written, sizeof(written));
  if (!WriteAll(out, header, sizeof(header)) || !WriteAll(out, table.data(), table.size() * sizeof(int32_t))) {
    return false;
  }
  for (int32_t slot = 0; slot < maxTiles; ++slot) {
    if (table[static_cast<size_t>(slot)] < 0) continue;
    const std::vector<unsigned char>& stored = storedTiles_[static_cast<size_t>(slot)];
    unsigned char record[kNavMeshTileRecordSize] = {};
    // The reference carries slot and salt, which the reader gives back to Detour to restore the
    // same references.
    WriteNavMeshField<uint64_t>(record, 0, mesh.getTileRef(mesh.getTile(slot)));
    WriteNavMeshField<int32_t>(record, 8, static_cast<int32_t>(stored.size()));
    if (!WriteAll(out, record, sizeof(record)) || !WriteAll(out, stored.data(), stored.size())) return false;
  }
  return true;
}

// Converts a stored tile, checks its place and hands it to Detour. The result is the new tile's
// reference, or 0 with the reason in error. The side tables are written only after Detour has
// accepted the tile, so a refusal leaves them as they were. A lastRef of 0 lets Detour choose the
// slot.
uint64_t PathGraphNavMesh::AddStoredTile(const unsigned char* stored, size_t size, uint64_t lastRef,
                                         std::string& error) {
  if (!Ready()) {
    error = "the mesh is not initialised";
    return 0;
  }
  DetourTileData tile;
  if (!StoredTileToDetour(stored, size, tile, error)) return 0;
  // A tile covers its own cell of the grid, so tiles never overlap.
  dtMeshHeader header;
  std::memcpy(&header, tile.data.get(), sizeof(header));
  const dtNavMeshParams& params = *static_cast<const dtNavMesh&>(*mesh_).getParams();
  const float cellX = params.orig[0] + static_cast<float>(header.x) * params.tileWidth;
  const float cellZ = params.orig[2] + static_cast<float>(header.y) * params.tileHeight;
  // The tolerance grows with the tile: for tiles 50 wide it is 0.01 + 0.05 = 0.06.
  const float slack = 0.01f + 1e-3f * std::max(params.tileWidth, params.tileHeight);
  // Layer 0 is required because the lookups by tile coordinates in this class ask for that layer
  // alone; a tile on another layer could not be found or removed again.
  if (header.layer != 0 || std::fabs(header.bmin[0] - cellX) > slack || std::fabs(header.bmin[2] - cellZ) > slack ||
      std::fabs(header.bmax[0] - (cellX + params.tileWidth)) > slack ||
      std::fabs(header.bmax[2] - (cellZ + params.tileHeight)) > slack) {
    error = "its bounds are not those of its place in the grid";
    return 0;
  }
  dtTileRef ref = 0;
  // With DT_TILE_FREE_DATA Detour owns the buffer only when it takes the tile. After a failure the
  // buffer still belongs to tile, which is why it is released further down and not before the
  // call.
  const dtStatus status = mesh_->addTile(tile.data.get(), tile.size, DT_TILE_FREE_DATA, lastRef, &ref);
  if (dtStatusFailed(status)) {
    error = "Detour refused it";
    return 0;
  }
  // Detour frees the data with the tile from now on.
  static_cast<void>(tile.data.release());
  const uint32_t slot = mesh_->decodePolyIdTile(ref);
  tileExtras_[slot] = std::make_unique<TileExtras>(std::move(tile.extras));
  // The caller keeps its buffer; these bytes are copied for WriteNavMeshFile.
  storedTiles_[slot].assign(stored, stored + size);
  return ref;
}

void PathGraphNavMesh::RemoveTileAt(int32_t tileX, int32_t tileZ, uint32_t& removedSlot) {
  removedSlot = 0;
  if (!Ready()) return;
  const dtTileRef ref = mesh_->getTileRefAt(tileX, tileZ, 0);
  if (ref == 0) return;
  removedSlot = mesh_->decodePolyIdTile(ref);
  // Detour frees the tile's data itself and changes the salt of the slot, which makes old
  // references into the tile invalid. If it refuses, the side tables stay in step with the tile
  // that is still there.
  if (dtStatusFailed(mesh_->removeTile(ref, nullptr, nullptr))) return;
  tileExtras_[removedSlot].reset();
  storedTiles_[removedSlot].clear();
}

// The old tile must go first, since Detour refuses a second tile at the same place. Empty data, as
// left by a failed build, means the place stays without a tile. Paths are told last, so that one
// that searches again at once already meets the new mesh.
void PathGraphNavMesh::ReplaceTile(int32_t tileX, int32_t tileZ, const std::vector<unsigned char>& stored,
                                   bool filterIslands) {
  uint32_t removedSlot = 0;
  RemoveTileAt(tileX, tileZ, removedSlot);
  if (!stored.empty()) {
    std::string error;
    const uint64_t ref = AddStoredTile(stored.data(), stored.size(), 0, error);
    if (ref == 0) {
      EngineLog(kLogWarning, kNavMeshLogChannel, "Rebuilt navmesh tile %d, %d is refused (%s).", tileX, tileZ,
                error.c_str());
    } else if (filterIslands) {
      NavMeshTileIslandFilter islands(*mesh_);
      if (islands.Init(ref, kIsolatedIslandFlag)) islands.Run();
    }
  }
  TellInvalidated(removedSlot);
}

void PathGraphNavMesh::TellInvalidated(uint32_t slot) {
  const std::vector<PathResult*>* const registered = registry_.Find(slot);
  if (registered == nullptr) return;
  // References are taken before anyone is told: a notified path may leave the registry or be let
  // go, which would change the list under the loop.
  std::vector<Ref<PathResult>> held(registered->begin(), registered->end());
  for (const Ref<PathResult>& path : held) path->NotifyInvalidated();
}

// One step of the graph: swap in a finished tile, start the next waiting one, then follow the
// entity targets. The mesh is changed here on the calling thread and not by the job, so queries
// made between steps do not meet a half-swapped tile.
void PathGraphNavMesh::Update(float) {
  // The acquire load pairs with the release store at the end of the job, which makes the tile data
  // it wrote visible here.
  if (job_ != nullptr && job_->finished.load(std::memory_order_acquire)) {
    ++regeneratedTiles_;
    if (job_->thread.Joinable()) job_->thread.Join();
    const int32_t tileX = job_->input->tileX, tileZ = job_->input->tileZ;
    ReplaceTile(tileX, tileZ, job_->input->tileData, filterTileIslands_);
    // The job is cleared before the listeners run, so a listener that asks for a tile starts it
    // right away instead of queueing it.
    job_.reset();
    if (IsVisualising() && RebuildVisualizer() != nullptr) {
      RebuildVisualizer()->Clear();
      const auto* const resident = static_cast<const NavMeshVisualizer*>(ResidentVisualizer());
      if (pendingTiles_.empty() && resident->Mode() == VisualisationType::kNone) ResidentVisualizer()->Clear();
    }
    // From the last listener to the first; one may remove itself.
    for (size_t i = tileListeners_.size(); i-- > 0;) {
      // The index is tested again because a listener may have removed more entries than its own.
      if (i < tileListeners_.size()) tileListeners_[i].second(tileListeners_[i].first, tileX, tileZ);
    }
  }
  if (job_ == nullptr && !pendingTiles_.empty()) {
    const std::pair<int32_t, int32_t> next = pendingTiles_.front();
    // The tile leaves the queue before the call, because RegenerateTile puts it back at the front
    // when no thread could start.
    pendingTiles_.erase(pendingTiles_.begin());
    RegenerateTile(next.first, next.second);
  }
  for (const std::unique_ptr<PathGraphEntityTarget>& target : pathTargets_) UpdatePathTarget(*target);
}

std::unique_ptr<PathGraphAgent> PathGraphNavMesh::CreateAgent() { return std::make_unique<NMPathGraphAgent>(*this); }

// Callers following the same entity share one target, counted in refCount; each call needs a
// matching ReleaseEntityTarget. The target is a heap object of its own, so the pointer returned
// stays good when the list grows or is reordered.
PathGraphEntityTarget* PathGraphNavMesh::AcquireEntityTarget(Entity& entity) {
  WeakPtrBase* const object = &entity;
  for (const std::unique_ptr<PathGraphEntityTarget>& target : pathTargets_) {
    if (target->entity != nullptr && target->entity->Target() == object) {
      ++target->refCount;
      return target.get();
    }
  }
  auto target = std::make_unique<PathGraphEntityTarget>();
  // The last position is set one unit off in z, so the first UpdatePathTarget sees a move and does
  // search for the entity's place; with the true position it would return early.
  target->lastPosition = entity.GetTransform().position + Vector3(0, 0, 1);
  target->refCount = 1;
  WeakPtrTracker::Acquire(target->entity, object);
  UpdatePathTarget(*target);
  pathTargets_.push_back(std::move(target));
  return pathTargets_.back().get();
}

void PathGraphNavMesh::ReleaseEntityTarget(PathGraphEntityTarget& target) {
  const auto held = std::find_if(pathTargets_.begin(), pathTargets_.end(),
                                 [&target](const auto& candidate) { return candidate.get() == &target; });
  // A target not in the list is ignored, and one that still has other holders just loses a count.
  if (held == pathTargets_.end() || --target.refCount > 0) return;
  // The last moves into its place; the order is not kept.
  std::swap(*held, pathTargets_.back());
  pathTargets_.pop_back();
}

// Follows an entity with a point on the mesh. While the entity stays on the mesh, the point slides
// along the surface from its last polygon, which is cheaper than a new search. Once the entity has
// left it, or the polygon is no longer valid, the nearest point is searched for on each move.
void PathGraphNavMesh::UpdatePathTarget(PathGraphEntityTarget& target) {
  ProfilerScope scope("nmUpdatePathTarget", "zrn::PathGraphNavMesh::UpdatePathTarget");
  WeakPtrBase* const object = target.entity != nullptr ? target.entity->Target() : nullptr;
  if (object == nullptr || !Ready()) return;
  // Only entities are followed here.
  const Vector3 position = static_cast<Entity*>(object)->GetTransform().position;
  if ((position - target.lastPosition).SquaredSize() == 0.0f) return;
  const PathGraphFilter filter = PathGraphFilter::AgentDefault();
  // The polygon may have gone with a replaced tile since the last step, in which case the search
  // below takes over.
  if (target.onMesh && mesh_->isValidPolyRef(target.targetPolygon)) {
    constexpr int kMaxVisited = 16;
    const NavmeshQueryFilter detourFilter(filter, this);
    const float from[3] = {target.lastPosition.x, target.lastPosition.y, target.lastPosition.z};
    const float to[3] = {position.x, position.y, position.z};
    float result[3];
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    Query().Detour().moveAlongSurface(target.targetPolygon, from, to, &detourFilter, result, visited, &visitedCount,
                                      kMaxVisited);
    // lastPosition is left alone here, so the same move is tried again in the next step.
    if (visitedCount <= 0) return;
    target.targetPoint = Vector3(result[0], result[1], result[2]);
    target.targetPolygon = visited[visitedCount - 1];
    // Detour copies the end position into the result when no wall stops the move, so exact
    // equality is a sound test: any difference in x or z means that the entity is off the surface.
    // The height is not compared.
    target.onMesh = result[0] == position.x && result[2] == position.z;
  } else {
    const PathGraphPosition nearest = Query().NearestPathPoint(position, filter);
    if (nearest.polygon != 0 && nearest.point.x == position.x && nearest.point.z == position.z) {
      target.targetPoint = nearest.point;
      target.targetPolygon = nearest.polygon;
      target.onMesh = true;
    } else {
      // Off the mesh, the point moves only for a clear gain: with the current point 10 away, a new
      // one must be nearer than 7. This keeps it from hopping between places about equally far
      // from the entity.
      if (nearest.polygon != 0 &&
          (nearest.point - position).Size() < 0.7f * (target.targetPoint - position).Size()) {
        target.targetPoint = nearest.point;
        target.targetPolygon = nearest.polygon;
      }
      target.onMesh = false;
    }
  }
  target.lastPosition = position;
}

// Starts the rebuild of one tile, or queues it while another job runs. The input is gathered here
// on the calling thread; the job then works on that copy alone, and its result waits in the job
// until Update takes it.
void PathGraphNavMesh::RegenerateTile(int32_t tileX, int32_t tileZ) {
  if (job_ != nullptr) {
    const std::pair<int32_t, int32_t> tile(tileX, tileZ);
    // A tile is queued once however often it is asked for. The tile being built now may be queued
    // too, since its input was collected when its job began and misses later changes.
    if (std::find(pendingTiles_.begin(), pendingTiles_.end(), tile) == pendingTiles_.end()) {
      pendingTiles_.push_back(tile);
    }
    return;
  }
  if (generator_ == nullptr && generatorFactory_) generator_ = generatorFactory_();
  // Without a generator there is nothing to build with: the tile stays.
  if (generator_ == nullptr || !Ready()) return;
  const dtNavMeshParams* const params = mesh_->getParams();
  auto job = std::make_unique<RegenerationJob>();
  job->input = std::make_unique<NavMeshTileInGenerator>();
  job->input->tileX = tileX;
  job->input->tileZ = tileZ;
  // With the origin at 0 and tiles 50 wide, tile 2, 3 runs from x 100, z 150 to x 150, z 200. Both
  // corners have the origin's height, so the box says nothing of the vertical extent.
  job->input->boxMin = Vector3(params->orig[0] + static_cast<float>(tileX) * params->tileWidth, params->orig[1],
                               params->orig[2] + static_cast<float>(tileZ) * params->tileHeight);
  job->input->boxMax = job->input->boxMin + Vector3(params->tileWidth, 0.0f, params->tileHeight);
  // The collector runs before the thread starts, which keeps the job away from its sources.
  if (tileCollector_) tileCollector_(buildSource_, *job->input);
  job->params = std::make_unique<NavmeshGenParams>();
  buildSource_.PrepareTileParams(*job->params, params->tileWidth, params->tileHeight, tilesX_, tilesZ_);
  // The thread gets a bare pointer to the job. It stays good when the owning pointer moves to
  // job_, because the object itself does not move. The lambda shares ownership of the generator.
  RegenerationJob* const running = job.get();
  std::shared_ptr<NavMeshTileGenerator> generator = generator_;
  const std::pair<int32_t, int32_t> tile(tileX, tileZ);
  try {
    running->thread = startJobThread_(
        "Navmesh Regeneration Job",
        [running, generator] {
          // A failed build is handed over as empty data, which ReplaceTile takes as no tile at
          // this place.
          if (!generator->Generate(*running->input, *running->params)) running->input->tileData.clear();
          // This must be the last access to the job: once it is seen, Update may take the result
          // and destroy the job.
          running->finished.store(true, std::memory_order_release);
        },
        kRegenerationStackBytes);
  } catch (const std::system_error&) {
    // The old tile stays in the mesh: the tile is tried once more next
    // frame, then given up with a line.
    if (startRetryTile_ == tile) {
      startRetryTile_.reset();
      EngineLog(kLogWarning, kNavMeshLogChannel, "Navmesh tile %d, %d is not rebuilt: no job thread could start.",
                tileX, tileZ);
    } else {
      startRetryTile_ = tile;
      // At the front, so that the next Update tries this tile again before the others.
      pendingTiles_.insert(pendingTiles_.begin(), tile);
    }
    return;
  }
  // A start that worked forgets the earlier failure, so a later one gets its own second try.
  if (startRetryTile_ == tile) startRetryTile_.reset();
  job_ = std::move(job);
  // The tile being rebuilt is shown red until its rebuild is swapped in.
  if (IsVisualising() && RebuildVisualizer() != nullptr) {
    auto& rebuilding = static_cast<NavMeshVisualizer&>(*RebuildVisualizer());
    rebuilding.SetMode(VisualisationType::kNavmeshRebuilding);
    DrawTile(tileX, tileZ, rebuilding);
  }
}

// Waits for the job's thread without swapping the tile in; that is left to the next Update, which
// for this reason joins only a thread that is still joinable.
void PathGraphNavMesh::WaitForRegenerationJob() {
  if (job_ != nullptr && job_->thread.Joinable()) job_->thread.Join();
}

void PathGraphNavMesh::RegenerateTileAt(const Vector3& point) {
  int32_t tileX = 0, tileZ = 0;
  if (TileOf(point, tileX, tileZ)) RegenerateTile(tileX, tileZ);
}

// Writes the tile coordinates even when it returns false for a point outside the grid. Detour
// rounds down, so a point just below the origin lies in tile -1 and not 0.
bool PathGraphNavMesh::TileOf(const Vector3& point, int32_t& tileX, int32_t& tileZ) const {
  if (!Ready()) return false;
  const float position[3] = {point.x, point.y, point.z};
  mesh_->calcTileLoc(position, &tileX, &tileZ);
  return tileX >= 0 && tileX < tilesX_ && tileZ >= 0 && tileZ < tilesZ_;
}

void PathGraphNavMesh::ClampedTileRange(const Vector3& boxMin, const Vector3& boxMax, int32_t& minX, int32_t& minZ,
                                        int32_t& maxX, int32_t& maxZ) const {
  // An unready mesh or empty grid gives a maximum below the minimum, so a loop over the range does
  // not run at all.
  minX = minZ = 0, maxX = maxZ = -1;
  if (!Ready() || tilesX_ <= 0 || tilesZ_ <= 0) return;
  const float low[3] = {boxMin.x, boxMin.y, boxMin.z}, high[3] = {boxMax.x, boxMax.y, boxMax.z};
  mesh_->calcTileLoc(low, &minX, &minZ);
  mesh_->calcTileLoc(high, &maxX, &maxZ);
  // A box wholly outside the grid ends up on the nearest edge: tiles -3 to -1 become 0 to 0.
  // Callers that need precision must still test positions themselves.
  minX = std::clamp(minX, 0, tilesX_ - 1), maxX = std::clamp(maxX, 0, tilesX_ - 1);
  minZ = std::clamp(minZ, 0, tilesZ_ - 1), maxZ = std::clamp(maxZ, 0, tilesZ_ - 1);
}

void PathGraphNavMesh::QueueTiles(const Vector3& boxMin, const Vector3& boxMax,
                                  std::vector<std::pair<int32_t, int32_t>>& list) const {
  if (!Ready()) return;
  int32_t x0 = 0, z0 = 0, x1 = 0, z1 = 0;
  const float low[3] = {boxMin.x, boxMin.y, boxMin.z}, high[3] = {boxMax.x, boxMax.y, boxMax.z};
  mesh_->calcTileLoc(low, &x0, &z0);
  mesh_->calcTileLoc(high, &x1, &z1);
  // Unclamped, but a box never asks for more tiles than the grid holds.
  if (int64_t{x1} - x0 + 1 > std::max(tilesX_, 1) || int64_t{z1} - z0 + 1 > std::max(tilesZ_, 1)) {
    ClampedTileRange(boxMin, boxMax, x0, z0, x1, z1);
  }
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t z = z0; z <= z1; ++z) {
      const std::pair<int32_t, int32_t> tile(x, z);
      // Tiles keep the order in which they were first asked for, and one already waiting is not
      // added twice.
      if (std::find(list.begin(), list.end(), tile) == list.end()) list.push_back(tile);
    }
  }
}

// Just queues the tiles; the following calls of Update start them one at a time.
void PathGraphNavMesh::RebuildArea(const Vector3& boxMin, const Vector3& boxMax) {
  QueueTiles(boxMin, boxMax, pendingTiles_);
}

// Blocks until nothing is running or waiting. Joining first means that the job has finished when
// Update looks, so each round swaps one tile in and starts the next. A tile that cannot be started
// is dropped, after a second try if the thread was the cause, so it does not hold up the loop.
void PathGraphNavMesh::RegenerateQueuedTiles() {
  while (job_ != nullptr || !pendingTiles_.empty()) {
    if (job_ != nullptr && job_->thread.Joinable()) job_->thread.Join();
    Update(0.0f);
  }
}

// These tiles wait in a list that Update does not look at, until FlushDeferredRegeneration passes
// them on.
void PathGraphNavMesh::DeferRebuildArea(const Vector3& boxMin, const Vector3& boxMax) {
  QueueTiles(boxMin, boxMax, deferredTiles_);
}

void PathGraphNavMesh::FlushDeferredRegeneration() {
  // The list is taken over before the first tile starts. The first may start at once if no job
  // runs; the rest then join pendingTiles_. The clear is needed because a moved-from vector has no
  // specified content.
  const std::vector<std::pair<int32_t, int32_t>> deferred = std::move(deferredTiles_);
  deferredTiles_.clear();
  for (const auto& [tileX, tileZ] : deferred) RegenerateTile(tileX, tileZ);
}

// References carry the salt of their tile, so one into a tile replaced since then is invalid even
// though the slot is in use again.
bool PathGraphNavMesh::IsPositionValid(const PathGraphPosition& position) const {
  return Ready() && mesh_->isValidPolyRef(position.polygon);
}

uint32_t PathGraphNavMesh::GetPointArea(const PathGraphPosition& position) const {
  unsigned char area = 0;
  if (!Ready() || dtStatusFailed(mesh_->getPolyArea(position.polygon, &area))) return 0;
  return area;
}

uint16_t PathGraphNavMesh::GetPointFlags(const PathGraphPosition& position) const {
  unsigned short flags = 0;
  if (!Ready() || dtStatusFailed(mesh_->getPolyFlags(position.polygon, &flags))) return 0;
  return flags;
}

// Gives the distinct tile slots of the polygons in ascending order: polygons in slots 5, 5, 2, 5
// yield 2, 5. Neighbours in a corridor often share a tile, so a repeat of the last slot skips the
// search.
std::vector<uint32_t> PathGraphNavMesh::TileSlotsOf(const std::vector<uint64_t>& polygons) const {
  std::vector<uint32_t> slots;
  slots.reserve(4);
  bool first = true;
  uint32_t previous = 0;
  for (const uint64_t polygon : polygons) {
    const uint32_t slot = TileSlotOfRef(polygon);
    // Slot 0 is a real slot and also the starting value of previous; without first, a leading
    // polygon in slot 0 would be lost.
    if (!first && slot == previous) continue;
    first = false;
    previous = slot;
    uint32_t position = 0;
    if (!SortedArrayFindIndex(slots.data(), static_cast<uint32_t>(slots.size()), slot, position)) {
      slots.insert(slots.begin() + position, slot);
    }
  }
  return slots;
}

// The slots must be distinct, as TileSlotsOf returns them, or a path would be entered twice under
// one slot. The registry holds bare pointers, so a path has to be released before it is destroyed.
void PathGraphNavMesh::AddToRegistry(PathResult& path, const std::vector<uint32_t>& slots) {
  for (const uint32_t slot : slots) {
    if (std::vector<PathResult*>* const registered = registry_.Find(slot)) {
      registered->push_back(&path);
    } else {
      registry_.Insert(slot, std::vector<PathResult*>{&path});
    }
  }
}

void PathGraphNavMesh::RemoveFromRegistry(PathResult& path, const std::vector<uint32_t>& slots) {
  for (const uint32_t slot : slots) {
    std::vector<PathResult*>* const registered = registry_.Find(slot);
    if (registered == nullptr) continue;
    // The last entry fills the gap, and i stays put after a removal so that the entry moved in is
    // looked at too. The order is not kept.
    for (size_t i = 0; i < registered->size();) {
      if ((*registered)[i] == &path) {
        (*registered)[i] = registered->back();
        registered->pop_back();
      } else {
        ++i;
      }
    }
    // Slots without paths leave the map, so it does not grow with tiles that nobody crosses any
    // more.
    if (registered->empty()) registry_.Remove(slot);
  }
}

void PathGraphNavMesh::RegisterPath(PathResult& path) {
  ProfilerScope scope("nmRegisterPath", "zrn::PathGraphNavMesh::RegisterPath");
  if (const std::vector<uint64_t>* const corridor = CorridorOf(path)) AddToRegistry(path, TileSlotsOf(*corridor));
}

// The slots are worked out again from the corridor the path holds now, which must therefore be the
// one it was registered with.
void PathGraphNavMesh::ReleasePath(PathResult& path) {
  ProfilerScope scope("nmReleasePath", "zrn::PathGraphNavMesh::ReleasePath");
  if (const std::vector<uint64_t>* const corridor = CorridorOf(path)) {
    RemoveFromRegistry(path, TileSlotsOf(*corridor));
  }
}

// Moves a registration to a new corridor and touches only the slots that differ. It compares
// against the corridor the path still holds, so it must be called before the path takes the new
// polygons. A path without a corridor is left unregistered.
void PathGraphNavMesh::ChangePath(PathResult& path, const uint64_t* polygons, size_t count) {
  ProfilerScope scope("nmChangePath", "zrn::PathGraphNavMesh::ChangePath");
  const std::vector<uint64_t>* const corridor = CorridorOf(path);
  if (corridor == nullptr) return;
  IntHashMap<uint32_t, int32_t> marks;
  marks.Rehash(8);
  // Marks tell where a slot occurs: -1 in the old corridor alone, 0 in both, 1 in the new one
  // alone. Old slots 2, 5 and new slots 5, 7 give 2 as lost and 7 as gained, while 5 keeps its
  // entry.
  for (const uint32_t slot : TileSlotsOf(*corridor)) marks.Insert(slot, -1);
  for (const uint32_t slot : TileSlotsOf(std::vector<uint64_t>(polygons, polygons + count))) {
    if (int32_t* const mark = marks.Find(slot)) {
      if (*mark == -1) *mark = 0;
    } else {
      marks.Insert(slot, 1);
    }
  }
  std::vector<uint32_t> gained, lost;
  marks.ForEach([&](uint32_t slot, int32_t mark) {
    if (mark == 1) gained.push_back(slot);
    if (mark == -1) lost.push_back(slot);
  });
  AddToRegistry(path, gained);
  RemoveFromRegistry(path, lost);
}

size_t PathGraphNavMesh::RegisteredOn(uint32_t slot) const {
  const std::vector<PathResult*>* const registered = registry_.Find(slot);
  return registered != nullptr ? registered->size() : 0;
}

// A path is valid when its whole corridor still exists and contains the starting polygon; a start
// of 0 skips the second condition. Finding the start does not end the loop, because the polygons
// after it must be checked as well.
bool PathGraphNavMesh::IsPathValidFrom(const PathResult& path, const PathGraphPosition& from) const {
  bool valid = from.polygon == 0;
  const std::vector<uint64_t>* const corridor = CorridorOf(path);
  if (corridor == nullptr) return valid;
  for (const uint64_t polygon : *corridor) {
    if (!Ready() || !mesh_->isValidPolyRef(polygon)) return false;
    if (polygon == from.polygon) valid = true;
  }
  return valid;
}

std::unique_ptr<PathGraphQuery> PathGraphNavMesh::CreateQuery(uint32_t maxSearchNodes) {
  // Detour numbers search nodes with 16 bits, hence the cap.
  auto query = std::make_unique<NavmeshPathGraphQuery>(*this, static_cast<int32_t>(std::min<uint32_t>(maxSearchNodes, 65535)));
  // The caller owns the query while queries_ keeps a bare pointer for setting it up again, so it
  // must come back through DeleteQuery rather than just be destroyed.
  queries_.push_back(query.get());
  return query;
}

void PathGraphNavMesh::DeleteQuery(std::unique_ptr<PathGraphQuery> query) {
  if (query == nullptr) return;
  // The entry is erased while the query is alive; the query itself is destroyed with the parameter
  // when the function ends.
  queries_.erase(std::remove(queries_.begin(), queries_.end(), query.get()), queries_.end());
}

NavmeshPathGraphQuery& PathGraphNavMesh::Query() const {
  // The default query is made by this graph, always of the mesh's kind.
  return static_cast<NavmeshPathGraphQuery&>(*DefaultQuery());
}

const TileExtras* PathGraphNavMesh::ExtrasOfSlot(uint32_t slot) const {
  return slot < tileExtras_.size() ? tileExtras_[slot].get() : nullptr;
}

const TileExtras* PathGraphNavMesh::ExtrasAt(int32_t tileX, int32_t tileZ) const {
  if (!Ready()) return nullptr;
  const dtTileRef ref = mesh_->getTileRefAt(tileX, tileZ, 0);
  return ref != 0 ? ExtrasOfSlot(mesh_->decodePolyIdTile(ref)) : nullptr;
}

// Gives the factor set for an off-mesh connection and 1, which changes nothing, whenever the
// polygon is not one or its tile has no entry for it. As in OffMeshConnectionOf, a polygon below
// the base wraps around and fails the range test.
float PathGraphNavMesh::OffMeshCostFactor(uint64_t ref, const dtMeshTile* tile, const dtPoly*) const {
  const TileExtras* const extras = ExtrasOfSlot(TileSlotOfRef(ref));
  if (extras == nullptr || tile == nullptr || tile->header == nullptr) return 1.0f;
  const uint32_t index = PolygonOfRef(ref) - static_cast<uint32_t>(tile->header->offMeshBase);
  if (index >= static_cast<uint32_t>(tile->header->offMeshConCount)) return 1.0f;
  const uint32_t userId = tile->offMeshCons[index].userId;
  return userId < extras->offMesh.size() ? extras->offMesh[userId].costFactor : 1.0f;
}

// Writes to the tile's extras, where OffMeshCostFactor reads it. The factor therefore lasts as
// long as the tile: a rebuild brings new extras made from the stored data.
void PathGraphNavMesh::SetCostFactor(uint64_t connectionRef, float factor) {
  const dtMeshTile* tile = nullptr;
  const dtOffMeshConnection* connection = nullptr;
  if (!Ready() || !OffMeshConnectionOf(*mesh_, connectionRef, tile, connection)) return;
  const uint32_t slot = TileSlotOfRef(connectionRef);
  if (slot >= tileExtras_.size() || tileExtras_[slot] == nullptr) return;
  std::vector<TileOffMeshExtra>& extras = tileExtras_[slot]->offMesh;
  if (connection->userId < extras.size()) extras[connection->userId].costFactor = factor;
}

// Agents interested in the same polygon share one link record. It is filled from the mesh on the
// first call and counted up on later ones. Null means that the polygon no longer exists; a record
// already held is returned without that check.
PathGraphOffMeshLink* PathGraphNavMesh::AcquireOffMeshLink(const PathGraphPosition& position, PathGraphAgent& agent) {
  std::unique_ptr<PathGraphOffMeshLink>* found = links_.Find(position.polygon);
  if (found == nullptr) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!Ready() || dtStatusFailed(mesh_->getTileAndPolyByRef(position.polygon, &tile, &poly))) return nullptr;
    auto link = std::make_unique<PathGraphOffMeshLink>();
    link->queryPosition = position.point;
    link->polygon = position.polygon;
    link->area = poly->getArea();
    link->flags = poly->flags;
    const dtOffMeshConnection* connection = nullptr;
    if (OffMeshConnectionOf(*mesh_, position.polygon, tile, connection)) {
      link->radius = connection->rad;
      link->ends[0].position = Vector3(connection->pos[0], connection->pos[1], connection->pos[2]);
      link->ends[1].position = Vector3(connection->pos[3], connection->pos[4], connection->pos[5]);
      const TileExtras* const extras = ExtrasOfSlot(TileSlotOfRef(position.polygon));
      if (extras != nullptr && connection->userId < extras->offMesh.size()) {
        const TileOffMeshExtra& extra = extras->offMesh[connection->userId];
        link->arcHeight = extra.arcHeight;
        const std::vector<NavMeshLinkType>& types = buildSource_.LinkTypes();
        // An index beyond the configured link types leaves the type fields at their defaults.
        if (extra.linkTypeIndex < types.size()) {
          link->typeNameHash = types[extra.linkTypeIndex].nameHash;
          link->typeId = types[extra.linkTypeIndex].typeId;
        }
      }
    }
    int end = 0;
    // The first two links of the polygon supply the neighbours at the ends. With fewer links, an
    // end keeps its default polygon.
    for (unsigned int l = poly->firstLink; l != DT_NULL_LINK && end < 2; l = TileLinkAt(*tile, l).next) {
      link->ends[end++].polygon = TileLinkAt(*tile, l).ref;
    }
    link->refCount = 1;
    links_.Insert(position.polygon, std::move(link));
    // The record was moved into the map, so it is looked up again to get at its final place.
    found = links_.Find(position.polygon);
  } else {
    ++(*found)->refCount;
  }
  PathGraphOffMeshLink& link = **found;
  // Each call raises refCount, but an agent gets a tracker only if it has none here yet.
  const bool held = std::any_of(link.agents.begin(), link.agents.end(),
                                [&agent](const WeakPtrTracker* tracker) { return tracker->Target() == &agent; });
  if (!held) {
    WeakPtrTracker* tracker = nullptr;
    WeakPtrTracker::Acquire(tracker, &agent);
    const auto at = std::lower_bound(link.agents.begin(), link.agents.end(), tracker,
                                     [](const WeakPtrTracker* a, const WeakPtrTracker* b) {
                                       return std::less<const void*>()(a->Target(), b->Target());
                                     });
    link.agents.insert(at, tracker);
  }
  return &link;
}

void PathGraphNavMesh::ReleaseOffMeshLink(PathGraphOffMeshLink& link, PathGraphAgent& agent) {
  const auto held = std::find_if(link.agents.begin(), link.agents.end(),
                                 [&agent](const WeakPtrTracker* tracker) { return tracker->Target() == &agent; });
  if (held != link.agents.end()) {
    WeakPtrTracker* const tracker = *held;
    link.agents.erase(held);
    tracker->Release();
  }
  // The last release destroys the record, so the caller must not use link afterwards.
  if (--link.refCount <= 0) links_.Remove(link.polygon);
}

// Records that an agent is on the link and makes the link dearer once it is crowded. users is
// sorted by address and holds an agent once, which the binary searches here and in RemoveLinkUser
// rely on.
void PathGraphNavMesh::AddLinkUser(PathGraphOffMeshLink& link, PathGraphAgent& agent) {
  const auto at = std::lower_bound(link.users.begin(), link.users.end(), &agent, std::less<PathGraphAgent*>());
  if (at != link.users.end() && *at == &agent) return;
  link.users.insert(at, &agent);
  const int32_t users = static_cast<int32_t>(link.users.size());
  if (users <= kLinkUsersBeforeCost) return;
  // Each user beyond the third adds half the normal cost: four users give 1.5, five give 2.0.
  SetCostFactor(link.polygon, static_cast<float>(users - kLinkUsersBeforeCost) * 0.5f + 1.0f);
  std::vector<Ref<PathResult>> told;
  for (WeakPtrTracker* const tracker : link.agents) {
    WeakPtrBase* const target = tracker->Target();
    if (target == nullptr) continue;
    // Only agents hold trackers here.
    PathGraphAgent* const other = static_cast<PathGraphAgent*>(target);
    // Agents already on the link are left out; the others learn that the cost of a link they have
    // acquired went up and may choose another way.
    if (std::binary_search(link.users.begin(), link.users.end(), other, std::less<PathGraphAgent*>())) continue;
    if (PathResult* const path = other->CurrentPath()) told.emplace_back(path);
  }
  // The paths are told after the loop, since a notified agent may acquire or release links and so
  // change the list being walked.
  for (const Ref<PathResult>& path : told) path->NotifyChanged();
}

void PathGraphNavMesh::RemoveLinkUser(PathGraphOffMeshLink& link, PathGraphAgent& agent) {
  const auto at = std::lower_bound(link.users.begin(), link.users.end(), &agent, std::less<PathGraphAgent*>());
  if (at == link.users.end() || *at != &agent) return;
  const int32_t before = static_cast<int32_t>(link.users.size());
  link.users.erase(at);
  if (before > kLinkUsersBeforeCost) {
    // Uses the count after the removal: going from five users to four gives 1.5, and from four to
    // three gives 1.0, the normal cost. Paths are not told when a link gets cheaper.
    const float factor = static_cast<float>(static_cast<int32_t>(link.users.size()) - kLinkUsersBeforeCost) * 0.5f + 1.0f;
    SetCostFactor(link.polygon, std::max(1.0f, factor));
  }
}

// Adds to out without clearing it. A cylinder counts when its centre lies within the radius in x
// and z, the border included; its own radius and its height play no part.
void PathGraphNavMesh::GatherStaticObstacles(const Vector3& position, float radius,
                                             std::vector<PathGraphObstacleCircle>& out) const {
  int32_t minX = 0, minZ = 0, maxX = -1, maxZ = -1;
  ClampedTileRange(position - Vector3(radius, 0, radius), position + Vector3(radius, 0, radius), minX, minZ, maxX,
                   maxZ);
  const float radiusSq = radius * radius;
  for (int32_t z = minZ; z <= maxZ; ++z) {
    for (int32_t x = minX; x <= maxX; ++x) {
      const TileExtras* const extras = ExtrasAt(x, z);
      if (extras == nullptr) continue;
      for (const TileCylinder& cylinder : extras->cylinders) {
        const float dx = cylinder.position.x - position.x, dz = cylinder.position.z - position.z;
        const float distanceSq = dx * dx + dz * dz;
        // The range holds whole tiles, clamped to the grid, so it also brings in cylinders too far
        // away.
        if (distanceSq > radiusSq) continue;
        PathGraphObstacleCircle circle;
        circle.centre = cylinder.position;
        circle.radius = cylinder.radius;
        circle.height = 2.0f;
        circle.distanceSq = distanceSq;
        out.push_back(circle);
      }
    }
  }
}

void PathGraphNavMesh::OnDoorChanged(const void* owner, int32_t doorId, const Vector3& point) {
  // The owner's address serves as an identity to compare with the one in the tile and is not
  // followed.
  NotifyDoorChanged(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(owner)), doorId, point);
}

// Finds the polygons of a door in the tile under the point and its eight neighbours, flips their
// disabled flag and tells the paths that cross them. False means that no polygon of the door was
// found and nothing was changed.
bool PathGraphNavMesh::NotifyDoorChanged(uint64_t ownerIdentity, int32_t doorId, const Vector3& point) {
  if (!Ready()) return false;
  int32_t tileX = 0, tileZ = 0;
  const float position[3] = {point.x, point.y, point.z};
  mesh_->calcTileLoc(position, &tileX, &tileZ);
  static constexpr int32_t kAround[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  std::vector<uint64_t> doorPolygons;
  for (const auto& offset : kAround) {
    const dtMeshTile* const tile = mesh_->getTileAt(tileX + offset[0], tileZ + offset[1], 0);
    if (tile == nullptr || tile->header == nullptr) continue;
    const dtPolyRef base = mesh_->getPolyRefBase(tile);
    const TileExtras* const extras = ExtrasOfSlot(TileSlotOfRef(base));
    if (extras == nullptr) continue;
    for (const TileDoorLink& door : extras->doors) {
      if (door.owner != ownerIdentity || door.doorId != static_cast<uint32_t>(doorId)) continue;
      // A door has two lists of polygons, one for each state. Both are gathered, because the
      // change enables one and disables the other.
      for (const int32_t head : {door.closedHead, door.openHead}) {
        // The walk is bounded by the entries: a looped list ends too.
        size_t steps = 0;
        for (int32_t entry = head; entry >= 0 && steps < extras->doorPolygons.size(); ++steps) {
          const TileDoorPolygon& polygon = extras->doorPolygons[static_cast<size_t>(entry)];
          // The base reference has polygon index 0, so putting the index in with an or gives the
          // full reference.
          doorPolygons.push_back(base | static_cast<dtPolyRef>(polygon.polygon));
          entry = polygon.next;
        }
      }
      // The first matching entry in a tile is enough; the search goes on with the next tile, as a
      // door near a border can have polygons in both.
      break;
    }
  }
  if (doorPolygons.empty()) return false;
  // The door moved: its two states' polygons swap which one is disabled.
  constexpr uint16_t kDoorDisabledFlag = 2;
  for (const uint64_t polygon : doorPolygons) {
    uint16_t flags = 0;
    // The flag is flipped, not set from a known state: 5 becomes 7, and the next call makes it 5
    // again. So there must be exactly one call for each change of the door.
    if (dtStatusSucceed(mesh_->getPolyFlags(polygon, &flags))) mesh_->setPolyFlags(polygon, flags ^ kDoorDisabledFlag);
  }
  // The flags are changed before this call, so a path that searches again at once sees the door's
  // new state.
  TellChanged(doorPolygons);
  return true;
}

// The registry narrows the search to paths in the same tiles; a path is then told only if its
// corridor holds one of the polygons.
void PathGraphNavMesh::TellChanged(const std::vector<uint64_t>& polygons) {
  std::vector<Ref<PathResult>> told;
  for (const uint32_t slot : TileSlotsOf(polygons)) {
    const std::vector<PathResult*>* const registered = registry_.Find(slot);
    if (registered == nullptr) continue;
    for (PathResult* const path : *registered) {
      const std::vector<uint64_t>* const corridor = CorridorOf(*path);
      if (corridor == nullptr) continue;
      const bool crosses = std::any_of(corridor->begin(), corridor->end(), [&](uint64_t polygon) {
        return std::find(polygons.begin(), polygons.end(), polygon) != polygons.end();
      });
      // A path crossing several of these tiles is registered under each, so it is checked here to
      // be told once.
      const bool known = std::any_of(told.begin(), told.end(), [path](const Ref<PathResult>& held) {
        return held.Get() == path;
      });
      if (crosses && !known) told.emplace_back(path);
    }
  }
  // Told after the walk, because a path that reacts may change the registry; the references keep
  // the paths alive until then.
  for (const Ref<PathResult>& path : told) path->NotifyChanged();
}

}  // namespace zrn
