/*
 * Builds, resizes, empties and tears down the terrain world, and keeps its caches in step with the
 * grids they are filled from. Construction sizes the grids, lets Setup make the caches and the
 * weather, then applies the default world class. A change of size goes through SetDimensions,
 * which drops record indexes and cached data before it touches a grid and derives the cell sizes
 * last. The release helpers are shared by resizing, world switches and destruction, so they run in
 * varied states and in part before the object-list caches exist.
 */
#include "landscape/landscape.h"

#include <cinttypes>
#include <cmath>
#include <typeinfo>

#include "banks/streams/input_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "landscape/landscape_world.h"
#include "landscape/world_file/world_file.h"
#include "src/base_world/landscape.h"

// Emits the map-object tree's code here once, which the extern template declaration in the header
// relies on.
template class QuadTree<std::unique_ptr<ObjectListFull>>;
template class QuadTree<std::unique_ptr<MapObjectList>>;

namespace {

// "CfgWorlds" >> "DefaultWorld" of the loaded configuration; null when the
// configuration has none.
const ParamEntry* DefaultWorldClass() {
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  if (!worlds) return nullptr;
  const ParamEntryPtr world = worlds->FindEntry("DefaultWorld");
  return world ? &*world : nullptr;
}

}  // namespace

// The segment cache and the scenery are made in the initialiser list because SetDimensions already
// reads both: the segment table is sized from the cache's lattice. Setup later replaces that first
// cache with one made for the real terrain grid.
Landscape::Landscape(Engine* engine, const LandscapeWorld* world, uint8_t creationFlag)
    : _aerialFog(std::make_unique<zrn::AerialFog>()),
      _segCache(std::make_unique<LandCache>(kInitialLandGrid)),
      _scenery(std::make_unique<Scenery>()),
      _creationFlag(creationFlag) {
  SetFog(_aerialFog.get());
  _aerialFog->Init(this);
  _envValues.Dim(kInitialRange, kInitialRange);
  _envValues.Init(0);
  _objectGrid.Dim(kInitialRange, kInitialRange);
  _mapObjectGrid.Dim(kInitialRange, kInitialRange);
  _cellLayer.Dim(kInitialRange, kInitialRange);
  _terrainCellFlags.Dim(kInitialRange, kInitialRange);
  _clutterMask.Dim(kInitialRange, kInitialRange);
  SetDimensions(kInitialRange, kInitialRange, kInitialRange, kInitialRange, kInitialLandGrid);
  Setup(engine, world);
  _cloudsCache = std::make_unique<CloudsCache>();
  InitWorld(DefaultWorldClass());
  ResetClutterMask();
  InitCellLayers(false);
  CreateObjectIndex();
}

// The order matters: the object seams are withdrawn first, and only when they still point here, so
// destroying this Landscape cannot unhook another one. The scenery goes after the caches and
// grids, since the flushes before it may still need it.
Landscape::~Landscape() {
  if (&CurrentObjectLandscape() == this) InstallLandscapeObjectSeams(nullptr);
  ReleasePhysicsWorld();
  SetFog(nullptr);
  // Freed only after SetFog(nullptr), so the base world never holds a pointer to a destroyed fog.
  _aerialFog.reset();
  ReleaseWorldData();
  ReleaseObjectIndexes();
  // The caches point into the grids: they go first.
  ReleaseObjectRecords();
  _objectListCache.reset();
  _mapObjectListCache.reset();
  _objectGrid.Clear();
  _objectCells.clear();
  _mapObjectGrid.Clear();
  ResetCaches();
  _scenery.reset();
  _weather.Free();
}

std::unique_ptr<zrn::EntityIterator> Landscape::CreateEntityIterator() {
  return std::make_unique<LandscapeEntityIterator>(*this);
}

void Landscape::SerializeWorldFile(SerializeBinStream& stream, const ParamEntry* worldClass) {
  WorldFileSerializer serializer(*this, _worldName);
  serializer.SetWorldClass(worldClass);
  // A written world holds the grid's static objects, with the typed
  // placements of the configuration's vehicle classes.
  serializer.UseLandscapeObjects();
  const ParamEntryPtr vehicleClasses = GlobalConfig().FindEntry("CfgVehicles");
  // A "CfgVehicles" that is absent or is not a class gives the serializer null.
  serializer.SetTypedPlacementClasses(vehicleClasses && vehicleClasses->IsClass() ? vehicleClasses.GetPointer() : nullptr);
  serializer.Serialize(stream);
}

// Needs SetDimensions to have run, because the new segment cache is made from the terrain grid
// size computed there.
void Landscape::Setup(Engine* engine, const LandscapeWorld* world) {
  InitPhysicsWorld();
  _engine = engine;
  _world = world;
  _scenery->_textures.clear();
  CreateObjectListCaches();
  _segCache = std::make_unique<LandCache>(_scenery->_terrainGrid);
  CreateClutterCaches();
  RegisterFreeOnDemand(_segCache.get());
  ResetCaches();
  CreateWeather();
  _seaLevelBase = _seaLevel = 0;
  _seaLevelFrequency = 0.08f;
  _gameTime = WorldOrStandIn().GameTime();
}

const LandscapeWorld& Landscape::WorldOrStandIn() const {
  return _world != nullptr ? *_world : TheLandscapeWorld();
}

// All four checks come before the first release, so a refused size leaves the old world intact. A
// range of 48 has a floor logarithm of 5, and 1 << 5 is 32, not 48, so it is refused; 32 passes.
bool Landscape::SetDimensions(int landRangeX, int landRangeZ, int terrainRangeX, int terrainRangeZ,
                              float landGrid) {
  const int landLog = FloorLog2(landRangeX);
  const int terrainLog = FloorLog2(terrainRangeX);
  if (landRangeX != landRangeZ) {
    ErrorMessageF("Landscape dimensions %dx%d not rectangular", landRangeX, landRangeZ);
    return false;
  }
  if (landRangeX != (1 << landLog)) {
    ErrorMessageF("Landscape dimensions %dx%d not power of 2", landRangeX, landRangeZ);
    return false;
  }
  if (terrainRangeZ != terrainRangeX) {
    ErrorMessageF("Terrain dimensions %dx%d not rectangular", terrainRangeX, terrainRangeZ);
    return false;
  }
  if (terrainRangeX != (1 << terrainLog)) {
    ErrorMessageF("Terrain dimensions %dx%d not power of 2", terrainRangeX, terrainRangeZ);
    return false;
  }
  ReleaseObjectIndexes();
  ResetCaches();
  _scenery->SetDimensions(landRangeX, terrainRangeX);
  _scenery->_texIndex.Dim(landRangeX, landRangeX);
  _envValues.Dim(landRangeX, landRangeX);
  _objectGrid.Dim(landRangeX, landRangeX);
  _objectCells.clear();
  _mapObjectGrid.Dim(landRangeX, landRangeX);
  _cellLayer.Dim(terrainRangeX, terrainRangeX);
  _terrainCellFlags.Dim(terrainRangeX, terrainRangeX);
  _clutterMask.Dim(terrainRangeX, terrainRangeX);
  _objectCellFlags.Dim(landRangeX, landRangeX);
  SizeSegmentTable();
  // Comes last because it derives the terrain cell size from the range logarithms the scenery has
  // just taken.
  ApplyLandGrid(landGrid);
  return true;
}

// Both counts round up, so a partly covered segment gets an entry. With 512 land cells and
// segments of 24, there are (512 + 23) / 24 = 22 columns. Rows start at the aligned origin: if
// that were -20, (512 + 20 + 23) / 24 gives 23.
void Landscape::SizeSegmentTable() {
  const int size = GetSegmentSize();
  const int rows = (_scenery->_landRange - AlignToGrid(0, size, GetSegmentOffsetZ()) + size - 1) / size;
  const int columns = (_scenery->_landRange + size - 1) / size;
  _segMinMax.Dim(std::max(columns, 1), std::max(rows, 1));
}

// With 512 land cells and 2048 terrain cells per side the logarithms differ by 2, so a land cell
// of 50 m gives terrain cells of 50 / 4 = 12.5 m.
void Landscape::ApplyLandGrid(float landGrid) {
  Scenery& scenery = *_scenery;
  scenery._landGrid = landGrid;
  scenery._invLandGrid = 1.0f / landGrid;
  const int finer = scenery._terrainRangeLog - scenery._landRangeLog;
  scenery._terrainGrid = landGrid * (1.0f / static_cast<float>(1 << std::max(finer, 0)));
  // Terrain coarser than the land grid: a difference of -1 doubles the cell, 50 m to 100 m.
  if (finer < 0) scenery._terrainGrid = landGrid * static_cast<float>(1 << -finer);
  scenery._invTerrainGrid = 1.0f / scenery._terrainGrid;
  UpdateTerrainLod();
  ApplyBroadphaseBounds();
}

// With a view distance of 1500 m, a terrain view distance of at least 25 m and a 10 m terrain
// grid, detail is 25 and the bias log2(25 / 10 * 0.8) = 1.
bool Landscape::UpdateTerrainLod() {
  const LandscapeWorld& world = WorldOrStandIn();
  if (!world.Exists()) return false;
  const float view = world.ViewDistance();
  const float detail = std::min(world.TerrainViewDistance(), view / 60.0f);
  const float bias = std::log2(detail / _scenery->_terrainGrid * 0.8f);
  // Unchanged inputs give exactly the same float, so repeated calls do not throw the cached
  // segments away.
  if (bias == _scenery->_terrainLodBias) return false;
  _scenery->_terrainLodBias = bias;
  FlushSegmentCache();
  return true;
}

void Landscape::Clear() {
  ReleaseWorldObjects(true);
  if (_cloudsCache != nullptr) _cloudsCache->Reset();
  Scenery& scenery = *_scenery;
  scenery._textures.clear();
  scenery._textures.push_back(TerrainTextureEntry{});
  scenery._texIndex.Clear();
  scenery.ClearHeights();
  _objectGrid.Clear();
  _objectCells.clear();
  _mapObjectGrid.Clear();
  _locations.clear();
  _locationIndex.Clear();
  _typedPlacements.clear();
  // Added after the heights are cleared, so the body is made over the flat terrain.
  AddTerrainBody();
}

// Caches are emptied before the walk, so their own uses of the lists end before any count is
// forced to zero. The lists themselves stay in the grid; Clear drops them afterwards.
void Landscape::ReleaseWorldObjects(bool endUses) {
  ResetCaches();
  ReleaseObjectIndexes();
  _segMinMax.Fill({0.0f, 0.0f});
  _worldObjectsRead = false;
  for (int z = 0; z < _objectGrid.Height(); ++z) {
    for (int x = 0; x < _objectGrid.Width(); ++x) {
      ObjectListFull* list = _objectGrid.Get(x, z);
      if (list == nullptr) continue;
      if (endUses) list->SetUseCount(0);
      UnloadWorldObjects(*list);
    }
  }
}

void Landscape::CreateObjectIndex() {
  _objectIndex = new ObjectRectIndex;
  _objectIndex->Dim(_scenery->_landRange);
}

void Landscape::ReleaseObjectIndexes() {
  _roadNet.reset();
  _objectIndex = nullptr;
  _mapObjectIndex = nullptr;
  // On-demand loading depends on the index just dropped, so the flag falls with it.
  _objectsOnDemand = false;
}

void Landscape::ReleaseWorldData() {
  _roadNet.reset();
  // Removing the first link each time is what moves the loop on and ends it.
  while (SoftLink* link = _softLinks.First()) {
    LstF("Link to %" PRIx64 " (%s) not released", link->GetId().Value(), "");
    _softLinks.Remove(*link);
  }
  // The listed objects' links are the Landscape's own.
  _listedObjects.clear();
  _idTrackers.ReleaseAll();
  // The next world resolves the surfaces' clutter names against its own
  // table.
  ResetClutterResolution();
}

void Landscape::FlushCaches() {
  ResetObjectListCaches();
  FlushSegmentCache();
  FlushClutter();
}

void Landscape::FlushUnusedCaches() {
  if (_objectListCache != nullptr) _objectListCache->FreeAll();
  if (_mapObjectListCache != nullptr) _mapObjectListCache->FreeAll();
  FlushSegmentCache();
  FlushClutter();
}

void Landscape::ResetCaches() {
  ReleaseObjectRecords();
  FlushSegmentCache();
  FlushClutter();
}

// The clutter cache is emptied along with the segments, also when no segment cache exists.
void Landscape::FlushSegmentCache() {
  if (_segCache != nullptr) _segCache->Clear();
  FlushClutterCache();
}

void Landscape::CreateObjectListCaches() {
  // Must run while the old caches are still in place, since the assignments below destroy them.
  ReleaseObjectRecords();
  _objectListCache = std::make_unique<ObjectListCache>(*this);
  _mapObjectListCache = std::make_unique<MapObjectListCache>(*this);
  if (_preloadState == nullptr) {
    _preloadState = new PreloadDataState;
  } else {
    _preloadState->Clear();
  }
  RegisterFreeOnDemand(_objectListCache.get());
  RegisterFreeOnDemand(_mapObjectListCache.get());
}

void Landscape::ResetObjectListCaches() { CreateObjectListCaches(); }

// Tolerates missing caches: the constructor gets here through SetDimensions before they are made,
// and the destructor through ResetCaches after they are gone.
void Landscape::ReleaseObjectRecords() {
  _staticEntityRecords.clear();
  if (_objectListCache != nullptr) _objectListCache->FreeAll();
  if (_mapObjectListCache != nullptr) _mapObjectListCache->FreeAll();
  ResetPreloadState();
}

// The level starts at 0, so asking for 0 first reports no change.
bool Landscape::SetTerrainQuality(int level) {
  if (_engine == nullptr || level == _terrainQuality) return false;
  _terrainQuality = level;
  return true;
}

Landscape* CurrentLandscape() {
  zrn::BaseWorld* const world = zrn::GetLandscape();
  if (world == nullptr) return nullptr;
  // Asked on hot paths: the exact type first, the cast only for another.
  if (typeid(*world) == typeid(Landscape)) return static_cast<Landscape*>(world);
  // Handles classes derived from Landscape, and gives null for an unrelated world.
  return dynamic_cast<Landscape*>(world);
}

LandscapeHandle CreateLandscape(Engine* engine, const LandscapeWorld* world) {
  LandscapeHandle landscape(new Landscape(engine, world, 0));
  // The globals are set only once the constructor has returned, so nothing reaches a half-built
  // Landscape through them.
  zrn::SetLandscape(landscape.get());
  InstallLandscapeObjectSeams(landscape.get());
  return landscape;
}
