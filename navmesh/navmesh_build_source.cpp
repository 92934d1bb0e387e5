/*
 * Reads the settings of navigation-mesh generation from a config class and turns them into the
 * parameters handed to the tile generator. ReadGenParams fills the members, with a fallback for
 * each absent or unusable value, and takes the agent before the links because link types default
 * to the agent's measures. The PrepareTileParams methods then combine those members with a tile
 * layout and change only the params passed in, so the settings should be read first. The geometry
 * buckets, one per category, are set up at construction, apart from the settings.
 */
#include "navmesh/navmesh_build_source.h"

#include <cmath>
#include <cstdio>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/name_hash_crc.h"
#include "navmesh/navmesh_names.h"
#include "src/system/engine_log.h"

namespace zrn {

namespace {

constexpr uint32_t kBuildSourceLogChannel = 32;
constexpr size_t kGeometryBucketReserve = 16384;

// The named value when it is a number, else the fallback.
float ReadGenFloat(const ParamEntry& entry, const char* name, float fallback) {
  const ParamEntryPtr value = entry.FindEntry(name);
  // A class or array under this name counts as absent and falls back silently; only a number that
  // is not finite is logged.
  if (!value || value->IsClass() || value->IsArray()) return fallback;
  const float read = value->GetFloat();
  if (!std::isfinite(read)) {
    EngineLog(kLogWarning, kBuildSourceLogChannel, "%s is not a number; %g is used", value->GetContext().CStr(),
              static_cast<double>(fallback));
    return fallback;
  }
  return read;
}

int32_t ReadGenInt(const ParamEntry& entry, const char* name, int32_t fallback) {
  const ParamEntryPtr value = entry.FindEntry(name);
  if (!value || value->IsClass() || value->IsArray()) return fallback;
  return value->GetInt();
}

// A positive finite setting, else the fallback with a line naming it.
float ReadGenSize(const ParamEntry& entry, const char* name, float fallback) {
  // The fallback must itself be above 0, as it is returned unchecked. Tile width and cell sizes
  // come through here because they are later used as divisors.
  const float read = ReadGenFloat(entry, name, fallback);
  if (read > 0.0f) return read;
  EngineLog(kLogWarning, kBuildSourceLogChannel, "%s.%s must be above 0; %g is used", entry.GetContext().CStr(),
            name, static_cast<double>(fallback));
  return fallback;
}

// Rounds up so that the cells cover the whole width: 50 at a cell size of 0.3 is 166.7, giving
// 167. The range of 1 to 1000000 is applied before the cast, which keeps huge quotients out of the
// integer conversion.
int32_t CellsOf(float width, float cellSize) {
  const double cells = std::ceil(static_cast<double>(width) / static_cast<double>(cellSize));
  return cells < 1.0 ? 1 : (cells > 1e6 ? 1000000 : static_cast<int32_t>(cells));
}

}  // namespace

// Bucket i starts out with category i, and each has vertex storage reserved ahead of the geometry.
NavMeshBuildSource::NavMeshBuildSource() {
  for (int32_t category = 0; category < kNavMeshCategoryCount; ++category) {
    categoryArea_[static_cast<size_t>(category)] = NavMeshCategoryAreaId(category);
  }
  buckets_.resize(kNavMeshCategoryCount);
  for (int32_t category = 0; category < kNavMeshCategoryCount; ++category) {
    buckets_[static_cast<size_t>(category)].category = category;
    buckets_[static_cast<size_t>(category)].vertices.reserve(kGeometryBucketReserve);
  }
}

// False means there is no GenParams class, and then no member has been changed. Without an Agent
// class the agent's members keep their values, while an absent tileWidth is set to 50.
bool NavMeshBuildSource::ReadGenParams(const ParamEntry& navmeshClass, const NavMeshTerrain* terrain) {
  const ParamEntryPtr genParams = navmeshClass.FindEntry("GenParams");
  if (!genParams || !genParams->IsClass()) return false;
  if (const ParamEntryPtr agent = genParams->FindEntry("Agent"); agent && agent->IsClass()) ReadAgent(*agent);
  tileWidth_ = ReadGenSize(*genParams, "tileWidth", 50.0f);
  filterIsolatedIslands_ = ReadGenInt(*genParams, "filterIsolatedIslands", 1) != 0;
  ReadSeed(*genParams, terrain);
  for (int32_t level = 0; level < kNavMeshCellLevels; ++level) {
    char name[24];
    // The keys count from 1, so level 0 reads cellSize1.
    std::snprintf(name, sizeof(name), "cellSize%d", level + 1);
    float& cellSize = cellSize_[static_cast<size_t>(level)];
    // The level's present size is its own fallback, so an absent or rejected key leaves it as it
    // was.
    cellSize = ReadGenSize(*genParams, name, cellSize);
  }
  if (const ParamEntryPtr links = genParams->FindEntry("Links"); links && links->IsClass()) ReadLinks(*links);
  return true;
}

void NavMeshBuildSource::ReadAgent(const ParamEntry& agent) {
  standHeight_ = ReadGenFloat(agent, "standHeight", 1.5f);
  crouchHeight_ = ReadGenFloat(agent, "crouchHeight", 1.0f);
  proneHeight_ = ReadGenFloat(agent, "proneHeight", 0.5f);
  diameter_ = ReadGenFloat(agent, "diameter", 0.6f);
  // An "Agent" class without the key gets 1.0, not the built-in 0.4.
  maxStepHeight_ = ReadGenFloat(agent, "maxStepHeight", 1.0f);
  maxSlope_ = ReadGenFloat(agent, "maxSlope", 70.0f);
}

// A configured array takes precedence; otherwise the seed is the middle of the terrain. With
// neither, the position stays unchanged.
void NavMeshBuildSource::ReadSeed(const ParamEntry& genParams, const NavMeshTerrain* terrain) {
  const ParamEntryPtr seed = genParams.FindEntry("seedPosition");
  if (seed && seed->IsArray()) {
    float* const coordinates[3] = {&seedPosition_.x, &seedPosition_.y, &seedPosition_.z};
    const int size = seed->GetSize();
    // Items are taken as x, y, z. Those past the third are ignored, and a missing, nested or
    // non-finite item leaves its coordinate as it was.
    for (int i = 0; i < size && i < 3; ++i) {
      const IParamArrayValue& item = seed->GetItem(i);
      if (item.IsArrayValue()) continue;
      const float value = item.GetFloat();
      if (std::isfinite(value)) *coordinates[i] = value;
    }
    // With a terrain the configured y is replaced by the surface height at x and z; it counts only
    // when there is no terrain.
    if (terrain != nullptr) seedPosition_.y = terrain->SurfaceHeight(seedPosition_.x, seedPosition_.z);
    return;
  }
  int32_t cells = 0;
  float cellSize = 0.0f;
  if (terrain == nullptr || !terrain->GridSize(cells, cellSize)) return;
  // Half the grid's extent on both axes: 2048 cells of 7.5 give 2048 * 0.5 * 7.5 = 7680.
  seedPosition_.x = seedPosition_.z = static_cast<float>(cells) * 0.5f * cellSize;
  seedPosition_.y = terrain->SurfaceHeight(seedPosition_.x, seedPosition_.z);
}

void NavMeshBuildSource::ReadLinks(const ParamEntry& links) {
  const int count = links.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr link = links.GetEntryByIndex(i);
    if (!link || !link->IsClass()) continue;
    // Tested after the class check, so stray values behind the last permitted type cause no
    // warning.
    if (linkTypes_.size() >= kMaxNavMeshLinkTypes) {
      EngineLog(kLogWarning, kBuildSourceLogChannel, "%s: more than %zu link types; the rest are ignored",
                link->GetContext().CStr(), kMaxNavMeshLinkTypes);
      return;
    }
    NavMeshLinkType type;
    // The index is the type's place in the list, not in the config: with a plain value between two
    // classes, an empty list gives them 0 and 1.
    type.index = static_cast<int32_t>(linkTypes_.size());
    type.nameHash = CalcNameHash(link->GetName().CStr());
    type.agentHeight = ReadGenFloat(*link, "agentHeight", standHeight_);
    type.maxStepHeight = ReadGenFloat(*link, "maxStepHeight", maxStepHeight_);
    // The config gives a diameter and the type stores a radius, so an agent diameter of 0.6
    // becomes 0.3 by default.
    type.agentRadius = ReadGenFloat(*link, "agentDiameter", diameter_) * 0.5f;
    type.jumpLength = ReadGenFloat(*link, "jumpLength", 1.5f);
    type.jumpHeight = ReadGenFloat(*link, "jumpHeight", 1.2f);
    type.minCenterHeight = ReadGenFloat(*link, "minCenterHeight", 0.0f);
    type.jumpDropdownMin = ReadGenFloat(*link, "jumpDropdownMin", 0.0f);
    type.jumpDropdownMax = ReadGenFloat(*link, "jumpDropdownMax", 0.0f);
    const ParamEntryPtr area = link->FindEntry("areaType");
    type.areaType = static_cast<uint8_t>(
        NavmeshAreaFromName(area && !area->IsClass() && !area->IsArray() ? area->GetValueText().CStr() : ""));
    type.color = ReadGenInt(*link, "color", 0);
    type.typeId = ReadGenInt(*link, "typeId", -1);
    if (const ParamEntryPtr flags = link->FindEntry("flags"); flags && flags->IsArray()) {
      const int size = flags->GetSize();
      for (int k = 0; k < size; ++k) {
        const IParamArrayValue& item = flags->GetItem(k);
        // Flags of all named items are combined, so their order and repeats do not matter; nested
        // arrays are skipped.
        if (!item.IsArrayValue()) type.flags |= NavmeshFlagsFromName(item.GetValue().CStr());
      }
    }
    linkTypes_.push_back(type);
  }
}

// Tile widths are arguments rather than the configured width, so tiles need not be square or of
// the configured size. The world's extent is derived from them and always spans whole tiles.
void NavMeshBuildSource::PrepareTileParams(NavmeshGenParams& params, float tileWidthX, float tileWidthZ,
                                           int32_t tilesX, int32_t tilesZ) const {
  params.worldWidthX = static_cast<float>(tilesX) * tileWidthX;
  params.worldWidthZ = static_cast<float>(tilesZ) * tileWidthZ;
  params.tileWidthX = tileWidthX;
  params.tileWidthZ = tileWidthZ;
  params.tilesX = tilesX;
  params.tilesZ = tilesZ;
  // These four values are fixed here and not read from the config.
  params.seaMarkHeight = 1.5f;
  params.deepWaterDepth = 1.3f;
  params.maxSimplificationError = 0.3f;
  params.objectParts = true;
  params.filterIsolatedIslands = filterIsolatedIslands_;
  params.seedPosition = seedPosition_;
  params.standHeight = standHeight_;
  params.crouchHeight = crouchHeight_;
  params.proneHeight = proneHeight_;
  params.diameter = diameter_;
  params.maxStepHeight = maxStepHeight_;
  params.maxSlope = maxSlope_;
  for (size_t level = 0; level < params.cellLevels.size(); ++level) {
    NavmeshCellLevel& cells = params.cellLevels[level];
    // Counts are rounded up for each axis, so cells times cell size can reach slightly past the
    // tile's edge.
    cells.cellsX = CellsOf(tileWidthX, cellSize_[level]);
    cells.cellsZ = CellsOf(tileWidthZ, cellSize_[level]);
    cells.tileWidthX = tileWidthX;
    cells.tileWidthZ = tileWidthZ;
  }
  params.linkTypes = linkTypes_;
}

// Only whole tiles count: a world of 15360 at scale 1 with tiles of 50 gives 307.2, so 307 tiles a
// side, and the params then describe a world 15350 wide.
void NavMeshBuildSource::PrepareTileParamsSquare(NavmeshGenParams& params, float worldSize, float scale) const {
  const double tiles = std::trunc(static_cast<double>(worldSize) * scale / tileWidth_);
  // A count of 65536 or more becomes 0 rather than the nearest limit, as does NaN, which fails
  // both comparisons. The params then have no tiles and a world width of 0.
  const int32_t count = tiles > 0.0 && tiles < 65536.0 ? static_cast<int32_t>(tiles) : 0;
  PrepareTileParams(params, tileWidth_, tileWidth_, count, count);
}

// Goes through the bucket's own category rather than its position. An unknown bucket and a
// category out of range both give 0.
uint32_t NavMeshBuildSource::CategoryArea(size_t bucket) const {
  if (bucket >= buckets_.size()) return 0;
  const int32_t category = buckets_[bucket].category;
  return category >= 0 && category < kNavMeshCategoryCount ? categoryArea_[static_cast<size_t>(category)] : 0;
}

}  // namespace zrn
