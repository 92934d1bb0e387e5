#pragma once
// The terrain world of the older layer: the terrain data, the per-cell
// object and map-object grids, the weather and sea level, and the counter
// of object ids. One exists in the process, reached through GetLandscape;
// it is also the newer engine's current world.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/serialize_class.h"
#include "core/containers/quad_tree.h"
#include "core/links/llink.h"
#include "core/links/soft_link.h"
#include "core/math/color.h"
#include "core/math/grid_rect.h"
#include "core/math/vector3.h"
#include "core/random/random_generator.h"
#include "core/ref_count.h"
#include "core/strings/text_match.h"
#include "economy/area_flags/area_flag_map.h"
#include "landscape/array_2d.h"
#include "landscape/clouds_cache.h"
#include "landscape/clutter_cache.h"
#include "landscape/environment.h"
#include "landscape/ground_clutter.h"
#include "landscape/hit_info.h"
#include "landscape/land_cache.h"
#include "landscape/landscape_world.h"
#include "landscape/layer_mask_cache.h"
#include "landscape/lighting_result.h"
#include "landscape/line_collision.h"
#include "landscape/location_record.h"
#include "landscape/map_object.h"
#include "landscape/map_object_list_ref.h"
#include "landscape/object_cell_grid.h"
#include "landscape/object_list.h"
#include "landscape/object_list_cache.h"
#include "landscape/object_list_ref.h"
#include "landscape/preload.h"
#include "landscape/road_net.h"
#include "landscape/scenery.h"
#include "landscape/script_coefficients.h"
#include "landscape/static_entity_index.h"
#include "landscape/terrain_height_grid.h"
#include "landscape/visibility.h"
#include "landscape/weather.h"
#include "landscape/world_file/object_area.h"
#include "missions/records/location_quad_tree.h"
#include "objects/object_id_trackers.h"
#include "objects/object_landscape.h"
#include "objects/object_link.h"
#include "src/base_world/base_world.h"
#include "src/base_world/light.h"
#include "src/physics/physics_world.h"
#include "textures/surface_info.h"
#include "textures/tex_material.h"

class Engine;
class ParamEntry;
class QIStream;
class SerializeBinStream;
class LandscapeWorld;
class EntityType;
class TexMaterial;
class GroundContactBuffer;
class SkyScene;
class SkyEngine;
class GroundScene;
class GroundEngine;
class LandDrawTask;
using GroundLights = std::vector<int32_t>;

class RoadwayLevel;
class RoadPieceTree;
struct RoadPart;
class LODShape;
class ObjectVisualState;
struct DoDamageResult;

// The surface of the terrain cell last asked, for runs of queries over
// nearby points.
struct CellSurfaceCache {
  int x = 0;
  int z = 0;
  bool valid = false;
  const Texture* surface = nullptr;
};

// The terrain under a point as the roadway queries take it.
struct RoadwayTerrain {
  float height = 0.0f;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  const Texture* surface = nullptr;
};

// The best roadway face found so far: its height (found from -1000 up),
// slopes in the frame of the slope object (null: world slopes), the
// section's surface and the object whose face it is.
struct RoadwaySearch {
  static constexpr float kFoundHeight = -1000.0f;
  float best = -1e10f;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  const Texture* surface = nullptr;
  const Object* slopeObject = nullptr;
  const Object* object = nullptr;
  bool Found() const;
};

extern template class QuadTree<std::unique_ptr<MapObjectList>>;

// The engine's iteration over the Landscape's entities: it has none.
class LandscapeEntityIterator final : public zrn::EntityIterator {
 public:
  explicit LandscapeEntityIterator(const class Landscape& landscape) : landscape_(landscape) {}
  zrn::Entity* Next() override { return nullptr; }
  const Landscape& Owner() const { return landscape_; }

 private:
  const Landscape& landscape_;
};

class Landscape : public zrn::BaseWorld, public SerializeClass, public ObjectLandscape, public LandSegmentGenerator {
 public:
  // Land cells per side of a fresh Landscape, and their size in metres.
  static constexpr int kInitialRange = 32;
  static constexpr float kInitialLandGrid = 50.0f;

  Landscape(Engine* engine, const LandscapeWorld* world, uint8_t creationFlag);
  ~Landscape() override;

  const char* GetClassName() const override { return "Landscape"; }
  std::unique_ptr<zrn::EntityIterator> CreateEntityIterator() override;
  // The id counter ("lastObjectID") and, under "Objects", the archive
  // state of the loaded static objects that changed ("Item%d", "oid");
  // loading resolves each object by its id, which loads its cell.
  LSError Serialize(ParamArchive& archive) override;

  // The second half of construction: the World, the caches and a new weather.
  void Setup(Engine* engine, const LandscapeWorld* world);
  // Applies a world class of "CfgWorlds" (null: none) and empties the
  // Landscape for the world file that follows: the previous world's
  // records, indexes, road network and static objects go, the terrain is
  // flat at 0 with the one empty texture entry, and the object ids start
  // again.
  void InitWorld(const ParamEntry* worldClass);
  // The weather takes the world class's "Weather" class; a world without
  // one leaves the weather's configuration as it was.
  void LoadWeatherConfig(const ParamEntry& worldClass);
  // Lets the derived terrain data follow a change; without a default
  // texture entry yet, that of land cell (0, 0) becomes it.
  void RefreshLayout(bool force);
  // --- ground clutter types (clutter_types.cpp) ---
  // The world class's "Clutter" table (at most 127 types) and its rain drop.
  void InitClutter(const ParamEntry& worldClass);
  // The index of the type of that (interned) name; -1 when none.
  int FindClutterType(const InternedString& name) const;
  // Each named clutter entry of the surface takes the index of its type;
  // a name the table lacks leaves its entry as it was.
  void ResolveSurfaceClutter(SurfaceInfo& surface) const;
  // Every surface of the texture bank unresolved again, so that the next
  // world load resolves the names anew.
  void ResetClutterResolution();
  // The height of the clutter a point stands in (0: none), which lowers a
  // character standing in it; no clutter grows on the roadway surfaces of
  // the objects given.
  float ClutterHeightAt(float x, float z, std::span<Object* const> roadwayObjects);
  // Whether the type has no model or one lower than 10 cm.
  bool IsSmallClutter(int index) const;

  // --- clutter position maps and caches (clutter_pos_maps.cpp) ---
  // A new layer-mask cache and clutter cache, the old ones released.
  void CreateClutterCaches();
  // Resolves the surfaces' clutter names, then gives every layered terrain
  // material of the terrain's texture table without maps its layers' maps.
  void CreateClutterPosMaps();
  // The map of a layer of the material: null when its surface grows no
  // clutter with a model; with a density texture for clutter taller than
  // 0.1 m.
  Ref<GroundClutterPosMapWithTex> CreateClutterPosMap(TexMaterial& material, int layer);
  // The density texture of the layer's map; null without one.
  Texture* GetLayerClutterTexture(const TexMaterial& material, int layer) const;
  // The layer masks and the clutter cache emptied; the clutter cache only.
  void FlushClutter();
  void FlushClutterCache();
  // Every terrain cell the object's bounding circle touches loses its
  // clutter.
  void InvalidateClutterUnder(const Object& object);
  // The maps' data given back and every material's maps dropped.
  void ReleaseClutterPosMaps();
  GroundClutterCache* ClutterCache() const { return _clutterCache.Get(); }

  // --- clutter generation (clutter_generation.cpp) ---
  // The objects with a roadway level and a radius above 0.2 m of the 3 x 3
  // land cells around (x, z).
  void CollectRoadwayObjects(int x, int z, std::vector<Ref<Object>>& out);
  // How much of the clutter a camera keeps: none beyond 75 m/s of
  // horizontal speed or 1.2 times the radius above the ground.
  float ClutterFadeFactor(const Vector3& cameraPosition, const Vector3& cameraVelocity, float radius) const;
  // The clutter radius for the camera: the clutter distance at a 12.5 m
  // terrain detail grid, none from 49 m, faded; 0 for none.
  float ClutterRadiusFor(const Vector3& cameraPosition, const Vector3& cameraVelocity) const;
  // The radius of the last clutter window; the far distance without one.
  float GetClutterRadius() const;
  // --- sky objects (sky_objects.cpp) ---
  // The sky's models of the world class, prepared once for sky drawing.
  void CreateSkyObjects(const ParamEntry& worldClass);
  // Whether every texture of the sky's and the clouds' models is loaded;
  // all are asked, so that every request goes out.
  bool SkyTexturesReady() const;
  // --- sky and clouds (sky_drawing.cpp) ---
  // The World's mark at the start of a frame: the next CloudCover computes.
  void MarkCloudCoverStale();
  // How much the clouds cover the light seen from the point along the
  // direction towards it (y > 0 above the horizon), 0 to 1; computed once
  // per marked frame, the cached value otherwise.
  float CloudCover(const Vector3& point, const Vector3& towardsLight);
  float ComputeCloudCover(const Vector3& point, const Vector3& towardsLight) const;
  // The sky of one view: dome, stars, sun, moon, rainbow and the clouds
  // between the sky's clip planes, then the horizon unless a secondary
  // pass.
  void DrawSkyBox(const SkyScene& scene, SkyEngine& engine, bool secondaryPass);
  void DrawSkyObjects(const SkyScene& scene, SkyEngine& engine, bool skipRainbow);
  void DrawHorizon(const SkyScene& scene, SkyEngine& engine);
  // Nothing while the clouds' alpha is below 0.001.
  void DrawClouds(const SkyScene& scene, SkyEngine& engine);
  // The sun's area in pixels for the lens flares; 0 without a sun or while
  // it is down.
  float SunPixelArea(const SkyScene& scene) const;
  // --- the ground of a view (ground_drawing.cpp, shadow_drawing.cpp,
  // water_drawing.cpp); never on the server ---
  // The scene's visible land cells out to the distance, aligned outward
  // to the segments.
  GridRect VisibleSegmentRect(const GroundScene& scene, float distance) const;
  // The terrain segments of the outer rectangle nearest first; the inner
  // one is what a depth pass drew already.
  void DrawGround(const GridRect& outer, const GridRect& inner, const GroundScene& scene, GroundEngine& engine,
                  bool shadowPass, bool depthPass);
  void DrawSegmentLevel(LandDrawTask& task);
  void PrepareGroundTextures(LandSegment& segment, float distance, const Vector3& camera, int level,
                             const GroundScene& scene);
  void PrepareRoadTextures(LandSegment& segment, float distance, const Vector3& camera, int level,
                           const GroundScene& scene);
  // Each listed texture asked for the nearest of the segment's cells that
  // use it.
  void PrepareSegmentTextures(const LandSegment& segment, SegmentTextureList& list, const Vector3& camera,
                              float distance, float projectionScale);
  // A very flat bowl 20 m under the sea around the camera, as wide as its
  // far distance.
  void DrawDeepWaterFloor(const GroundScene& scene, GroundEngine& engine);
  void BuildDeepWaterFloor();
  void DrawRectShadowBuffer(const GroundScene& scene, GroundEngine& engine);
  // The depth-only pass of the terrain within max(shadow distance, 100 m);
  // its rectangle.
  GridRect PrimeDepthBuffer(const GroundScene& scene, GroundEngine& engine, int32_t pass, bool flag, bool clutterFlag,
                            bool first);
  void DrawHeatHazeEffect(const GroundScene& scene, GroundEngine& engine);
  void DrawPoint(GroundEngine& engine, int32_t pass, const Vector3& position, float size, const Color& colour,
                 float value);
  Ref<WaterSegment> GenerateWaterSegment(const GridRect& rect, const WaterCoordinates& coordinates) override;
  // The level's shared water mesh, built for the scene's face budget.
  void GenerateWaterMesh(int level, const GroundScene& scene, GroundEngine& engine);
  void DrawWaterSegment(const WaterSegment& segment, int level, float distance, const GroundLights& lights,
                        const GroundScene& scene, GroundEngine& engine, int32_t context);
  // The lowest ground under the water segment at (x0, z0); no ground
  // (the lowest float) beyond the grid without outside terrain.
  float LowestGroundOfWaterSegment(int x0, int z0) const;
  void DrawOceanWater(const GridRect& rect, const GroundScene& scene, GroundEngine& engine);
  // The shore faces of pass 2, 3 or 4 of the terrain segments.
  void DrawShore(const GridRect& rect, const GroundScene& scene, GroundEngine& engine, int pass);
  // The frame's clutter (clutter_drawing.cpp): radius, quality and the
  // window's clutter, then the window's land cells from the far side, each
  // a job drawing its visible instances by type and level, within the
  // distance; and the rain's splashes around the camera.
  void PrepareGroundClutter(const GroundScene& scene);
  // One view: nothing when the engine declines it and its lists are
  // empty; else the cache capacities for the visible land and water
  // rectangles, then DrawAll.
  void Draw(GroundScene& scene, GroundEngine& engine, const SkyScene& skyScene, SkyEngine& skyEngine,
            const GridRect& inner, int32_t pass);
  // The fixed order: clutter (unless the engine declines it), ground,
  // the network's update, sky, deep-water floor (not under water), on a
  // primary pass the shore (4 then 2), ocean, rain.
  void DrawAll(GroundScene& scene, GroundEngine& engine, const SkyScene& skyScene, SkyEngine& skyEngine,
               const GridRect& outer, const GridRect& inner, const GridRect& water, int32_t pass);
  // The World's draw preparation: the scene's, the clutter's, the scene's
  // second step, then the frame values to the engine.
  void PrepareDraw(GroundScene& scene, GroundEngine& engine);
  // The clutter flag goes with every batch drawn.
  void DrawGroundClutter(const GroundScene& scene, GroundEngine& engine, float maxDistance, bool clutterFlag = false);
  void DrawRainClutter(const GroundScene& scene, GroundEngine& engine);
  CloudsCache& Clouds() { return *_cloudsCache; }
  // --- outside terrain (outside_terrain.cpp) ---
  // The material of the world class's "OutsideTerrain" over the base
  // material (the texture entry of land cell (0, 0)); null without the
  // class. The flag takes its "enableTerrainSynth" (false without).
  Ref<TexMaterial> CreateOutsideTerrainMaterial(const ParamEntry& worldClass, TexMaterial* baseMaterial,
                                                bool& enableTerrainSynth) const;
  // The outside-terrain material as the default texture entry, and the
  // synthesiser's switch; the world-file reader's step once the land
  // cells' textures are read.
  void ApplyOutsideTerrain(const ParamEntry* worldClass);
  // Steps the weather by dt seconds and takes the sea level from it; a
  // step of 0 only refreshes the sea level.
  void SimulateWeather(float dt);
  // One sound source per entry of the class's "sounds" (null: none), at the
  // road surface under its position, handed to the World.
  void CreateWorldSoundSources(const ParamEntry* soundsClass);
  // Every entity of the World's fast and vehicle lists filed again in the
  // object grid, which a new world emptied.
  void RefileWorldEntities();
  // Every location's distance to the nearest location of its draw style
  // that ranks above it (the first of a style: to the corners of a
  // triangle well around the style's locations).
  void ComputeLocationIsolation();
  // Adds a "Mount" location at every terrain maximum that stands out from
  // the ground around it, then computes the isolation distances.
  void FindMountainTops();

  // --- environment values and cell flags (a world in source form) ---
  // Once the objects are loaded: a new road network, every cell's flags,
  // the world's object replacements, the environment values and the
  // mountain tops; nothing when the world has "Mount" locations already.
  void ComputeEnvironment();
  // The 16 cell flags of a land cell from its terrain and the objects of
  // the cells around it.
  uint16_t ComputeCellFlags(int x, int z);
  // _envValues from the cells' objects and cell flags.
  void ComputeEnvValues();
  // Raises the level of the kind in the cells of the square of the radius
  // around (x, z) to the intensity.
  void SpreadEnvValue(int x, int z, int radius, EnvType type, float intensity);
  // The value of the kind at the position, in [0, 1], blended between the
  // four nearest cell centres.
  float EnvValue(const Vector3& position, EnvType type) const;
  // The byte of land cell (x, z); beyond the map the nearest edge cell's
  // sea and meadow levels only.
  uint8_t GetEnvSample(int x, int z) const;
  // The cell's flags; outside the map those of the nearest edge cell with
  // only its water classes.
  uint16_t GetCellFlagsSample(int x, int z) const;
  // The road network made again from the road objects of the grid; the
  // connection points of pieces the old network knew are kept.
  void RebuildRoadNetFromObjects();
  // Joins the road network's pieces (their models loaded first): with
  // allPasses the near and one-sided joins of a network built from the
  // road objects, else only the exact joins of one read from the file.
  void ConnectRoadNet(bool allPasses);
  // The road piece holding the point within the tolerances; null for none.
  const RoadPart* IsOnRoad(const Vector3& point, float horizontal, float vertical) const;
  // The pieces joined to the road object's piece in end order; false when
  // the network has no piece of it.
  bool ConnectedRoads(const Object& road, std::vector<const RoadPart*>& connected) const;
  const RoadNet* Roads() const { return _roadNet.get(); }

  // --- map objects ---
  // The cell's map-object list, read from the world file when the file
  // stores them and the list is not loaded.
  MapObjectList* LoadMapObjects(int x, int z);
  // A use of the cell's map-object list (read and cached when stored in the
  // world file and not loaded).
  MapObjectListRef GetMapObjects(int x, int z);
  // The last use of a stored list ended: emptied and taken from the grid.
  void DropMapObjectList(int x, int z, MapObjectList& list);
  // Every cell's map-object list from its objects (worlds in source form).
  void BuildMapObjectsFromObjects();
  // Forest squares of one cell for the objects whose map type passes the
  // counting test, and a map object of its own for each object of the cell
  // passing the grouping test that lies outside them; the squares made.
  int CreateForestSquares(int x, int z, const std::vector<Ref<Object>>& cellObjects,
                          std::vector<std::unique_ptr<MapObject>>& output, bool (*counts)(int32_t),
                          bool (*groups)(int32_t), int32_t mapType, int32_t threshold);
  // Applies the "ReplaceObjects" rules of the world class.
  void ReplaceObjects(const std::string& worldName);
  // The index of the static locations: the configured ones, then the
  // mountain tops, each a location of its own.
  const LocationQuadTree& LocationIndex() const { return _locationIndex; }
  // Fills the index anew from the named locations, making the mountain
  // tops' locations ("Mount", no area, their height as importance).
  void RebuildLocationIndex();
  // Reads (a loading stream) or writes the world file; the stream's error
  // says how it went (see WorldFileSerializer). Reading applies the world
  // class first.
  void SerializeWorldFile(SerializeBinStream& stream, const ParamEntry* worldClass);
  // Sizes every grid. Sizes that are not square powers of two are reported
  // through the fatal funnel and change nothing; false then.
  bool SetDimensions(int landRangeX, int landRangeZ, int terrainRangeX, int terrainRangeZ, float landGrid);
  void ApplyLandGrid(float landGrid);
  // Whether the terrain detail bias changed.
  bool UpdateTerrainLod();
  // The world class's haze coefficients, which scripts may change.
  // The world's environment texture ("envTexture"); null without one.
  Texture* EnvTexture() const { return _envTexture.Get(); }
  float HazeDistCoef() const { return _hazeDistCoef; }
  float HazeFogCoef() const { return _hazeFogCoef; }
  void SetHazeDistCoef(float coef) { _hazeDistCoef = coef; }
  void SetHazeFogCoef(float coef) { _hazeFogCoef = coef; }
  // What scripts set of the terrain's drawing.
  LandscapeScriptCoefficients& ScriptCoefficients() { return _scriptCoefficients; }
  // --- the physics world ---
  // A new physics world when the newer engine exists: the layer table,
  // the broadphase bounds and the terrain body.
  void InitPhysicsWorld();
  void ReleasePhysicsWorld();
  // Makes the world the Landscape's (null: none), set up as InitPhysicsWorld
  // sets up its own.
  void InstallPhysicsWorld(std::unique_ptr<zrn::PhysicsWorld> world);
  zrn::PhysicsWorld* GetPhysicsWorld() const { return _physicsWorld.get(); }
  zrn::PhysicsWorld* Physics() const override { return _physicsWorld.get(); }
  // Removes the bodies of the entities that came to rest (cars and
  // helicopters keep theirs), telling the economy of each, then advances
  // the world; nothing without a world.
  void SimulatePhysics(float dt);
  // The height grid the terrain body reads.
  const zrn::LandscapeHeightGrid& HeightGrid() const { return _heightGrid; }
  // Empties the Landscape when the World goes: heights, textures, the
  // world file's objects and every object list. It takes the place of the
  // engine world's own clean-up, which would drop the engine entities too.
  void Clear() override;
  // The clutter flags of the terrain points, all 0 at the terrain's size,
  // and their working copy; ReleaseClutterMask empties both.
  void ResetClutterMask();
  void ReleaseClutterMask();
  // Zeroes the working copy over rows (z) and columns (x) of terrain
  // points, both ends included; whether any was set.
  bool ClearClutterRect(int firstRow, int lastRow, int firstColumn, int lastColumn);
  // Clears the clutter under land cell (x, z)'s road (whole cell, older
  // files loaded on demand only) or under its walkable objects of 4 m and
  // more that the world file did not place (a tenth of that for effects).
  void RefreshClutterExclusion(int x, int z);
  // The working copy made again from the flags and every cell's objects.
  void RebuildClutterExclusion();
  // Drops derived world data before a world switch and at destruction.
  void ReleaseWorldData();
  void FlushCaches();
  // Frees what the caches hold and nothing uses: the unused object and map
  // object lists (a list with a changed object stays), the segment and
  // clutter caches. Unlike FlushCaches it keeps the static entity records
  // and the preload state, which only a world load makes again, so it may
  // run while the game goes on.
  void FlushUnusedCaches();
  void ResetCaches();
  void FlushSegmentCache();
  // New empty object-list caches (the terrain changed), and the release of
  // every cached list with the static entity records.
  void ResetObjectListCaches();
  void ReleaseObjectRecords();
  // One more use of the cell's list; a cached list leaves the cache.
  void TouchObjectList(int x, int z);
  // Ends one use of the cell's list. The last use of a cell with records in
  // the world file hands the list to the cache; of any other cell, it
  // unloads the list's static objects and frees a list left empty.
  void ReleaseObjectList(int x, int z);
  // A use of cell (x, z)'s list. Mode 0 reads the cell's records from the
  // world file when its list is not loaded; mode 1 only when the file data
  // and the models are there already; mode 2 never reads, never locks and
  // never hands the list back. A reference that could not load is unlocked.
  ObjectListRef UseObjects(int x, int z, int mode);
  // Reads the cell's records and creates its objects unless its list is
  // loaded; with wait, only when the data is ready. Whether the list is
  // loaded, holding one more use for the caller then.
  bool LoadObjects(int x, int z, bool wait);
  // 1 ready (no records, no lists on demand, or in use), 2 loaded now (into
  // the cache), 0 not ready: the frame's budget for landscape objects is
  // spent or the data is not there yet. (IsCellReady asks this.)
  int CellReadiness(int priority, int x, int z);
  // Asks for the file range and the models it names; whether all are there.
  bool DoPreloadObjects(int priority, int x, int z, int32_t start, int32_t end);
  // Where the cell's records lie in the world file: start and end (both -1
  // without an index).
  std::pair<int32_t, int32_t> CellObjectDataRange(int x, int z) const;
  // Drops the cell's list when it is empty and not in use.
  void FreeObjectList(int x, int z);
  // Ends a use as the last reference's release would: the last one hands
  // the list back, others only count down.
  void ReleaseObjectListIfUnused(int x, int z);
  // The same, for a cell holding a static-id object only (the World's hold
  // on a cell, see TouchCellIfStatic).
  void DropObjectListUse(int x, int z);
  // One more use of a loaded list while objects load on demand (a static
  // object's use of its cell).
  void TouchObjectCell(int x, int z);
  // Takes the cell (reading it when needed) and keeps one use when it holds
  // a static-id object.
  void TouchCellIfStatic(int x, int z);
  // True without lists on demand, else while the cell's list has a use.
  bool IsCellLoaded(int x, int z) const;
  // Every loaded cell's objects refresh what they derive from their state.
  void RefreshLoadedObjects();
  bool HasObjectIndex() const { return _objectIndex != nullptr; }
  bool ObjectsOnDemand() const { return _objectsOnDemand; }
  // Resets every static object of the grid as the world file placed it
  // and removes every other object from its cell (the world switch and a
  // mission's reset); the ids start again after the world file's.
  void UnloadObjects();
  // Non-static objects of the grid lose their file ids; the next id
  // follows the world file's highest.
  void ResetDynamicIds();

  // --- loading a world ---
  // Opens the file through the banks (then the data root) and reads it:
  // 0, or 12 after the fatal "Cannot load world '%s'" when it does not open
  // or is no world file. A file refused after its header leaves the
  // Landscape as the reader left it (its lines say why).
  int LoadWorld(const char* fileName, const ParamEntry* worldClass);
  // Reads the world from the stream, which the Landscape keeps for the
  // cells read on first use; false when it is no "OPRW" file.
  bool ReadWorldFile(std::unique_ptr<QIStream> stream, const ParamEntry* worldClass);
  // Reads a world of the older family (versions 2 to 8) whole from the
  // stream's start: 0, or 12 for another magic, sizes beyond the limits or
  // data that ends before the objects. Objects of versions 6 to 8 use a
  // binarized copy of their model below binarizedPath (none: null) when it
  // is at least as new.
  int LoadWorldObjects(QIStream& in, const ParamEntry* worldClass, const char* binarizedPath);
  // The object records of an older-family world until the end of the
  // data, a read error or an empty name.
  void ReadOlderWorldObjects(SerializeBinStream& stream, int version, const char* binarizedPath);
  // Starts the file server's reading of a file the world needs soon;
  // whether it is there now (a name without a dot: at once).
  bool PreloadFile(const char* fileName);
  // The terrain texture entry of the index from a file name: a ".qwmat"
  // name (any case) gives its material, no extension an empty entry,
  // another extension is reported and left empty. Index 0 stays empty.
  void SetTerrainTexture(int index, const std::string& fileName);
  // Whether the cell's records name a model whose type must exist for the
  // life of the world.
  bool CellHasPermanentObjects(int x, int z);
  // Calls the callback for every object of every loaded cell (x outer, z
  // inner) until it answers true; whether one did.
  bool ForEachLoadedObject(const std::function<bool(Object&)>& callback);
  // The houses' states from the economy's storage file: the houses
  // applied, -1 without a readable stream.
  int LoadHousesFromStorage(SerializeBinStream& stream);
  // Writes every loaded building's house record and the end marker; the
  // records written.
  int SaveHousesToStorage(SerializeBinStream& stream);
  // The world's area map of the economy's flags; false when the file does
  // not open or holds no valid map (then the map is empty).
  bool LoadAreaMap(const char* fileName);
  WRLoot_AreaFlagMap& AreaMap() { return _areaMap; }
  const WRLoot_AreaFlagMap& AreaMap() const { return _areaMap; }
  const std::vector<StaticEntityRecord>& StaticEntityRecords() const { return _staticEntityRecords; }
  // The record of the static entity with that object id; null when none.
  StaticEntityRecord* FindStaticTarget(int64_t objectId);
  const StaticEntityIndex& StaticEntities() const { return _staticEntityIndex; }
  // The world file kept open for the cells read on first use; null before
  // a load.
  QIStream* WorldFile() const { return _worldFile.get(); }
  // The name of the world file last asked for; empty before a load.
  const std::string& WorldFileName() const { return _worldName; }
  // What the cache calls when its use of a list ends.
  void CachedObjectListLeft(ObjectListFull& list, int x, int z, bool unloaded);
  void CachedMapObjectListLeft(int x, int z, bool unloaded);
  ObjectListCache* ObjectListsCached() const { return _objectListCache.get(); }
  MapObjectListCache* MapObjectListsCached() const { return _mapObjectListCache.get(); }
  LandCache* SegmentCache() const { return _segCache.get(); }
  // With an engine, takes the terrain quality level when it differs;
  // whether it did.
  bool SetTerrainQuality(int level);
  int TerrainQuality() const { return _terrainQuality; }

  // Writes the object records of the cells (a stream), or without one
  // learns where each cell's records will start, the cell flag bytes and
  // the highest file id, which becomes _maxWorldObjectId.
  void WriteObjectRecords(SerializeBinStream* stream, const ObjectCells& cells, ObjectAreaLayout& layout);

  // The terrain under horizontal positions (x, z) in metres. Every query
  // finds its cell by CellOf, splits it along the diagonal from (x+1, z)
  // to (x, z+1) and reads beyond the grid through Scenery::GridSample. A
  // slope out-argument takes dHeight/dx and dHeight/dz of the triangle under
  // the point; null out-arguments are not written.
  float SurfaceY(float x, float z) const override { return TerrainHeightUnder(*_scenery, x, z); }
  bool LandSquareAt(float x, float z, LandSquare& square) const override;
  float SurfaceYWithSlope(float x, float z, float* slopeX, float* slopeZ, const Texture** surface) const override;
  // The same, the cell's surface left in the cache (looked up only for a
  // cell other than the cached one).
  float SurfaceYWithSlopeCached(float x, float z, float* slopeX, float* slopeZ, CellSurfaceCache& cache) const {
    const float k = _scenery->_invTerrainGrid;
    const GridCell cx = CellOf(x, k);
    const GridCell cz = CellOf(z, k);
    const TerrainCellSample sample(*_scenery, cx, cz);
    sample.Slopes(k, slopeX, slopeZ);
    if (!cache.valid || cx.index != cache.x || cz.index != cache.z) {
      cache.x = cx.index;
      cache.z = cz.index;
      cache.surface = GetCellSurface(cx.index, cz.index);
      cache.valid = true;
    }
    return sample.Height();
  }
  // As SurfaceYWithSlope, with the roughness offset of the cell's surface
  // (not added to the height).
  float SurfaceYWithRoughness(float x, float z, float* slopeX, float* slopeZ, const Texture** surface,
                              float roughness, float* roughnessOffset) const;
  // The terrain, or the sea surface where the sea covers ground below
  // 1.75 m: then flat, with the sea's surface texture.
  float SurfaceYAboveWater(float x, float z, float* slopeX, float* slopeZ, const Texture** surface) const;
  // SurfaceYAboveWater for a terrain height already read at (x, z), so
  // that a caller needing both reads the terrain once.
  float AboveWater(float height, float x, float z, float* slopeX, float* slopeZ,
                   const Texture** surface) const;
  // The terrain, raised to the sea level over ground below 1.75 m.
  float SurfaceYOrSeaLevel(float x, float z) const;
  // The terrain interpolated on the coarser height-data grid.
  float SurfaceYDataGrid(float x, float z) const;
  Vector3 SurfaceNormal(float x, float z) const;
  float HeightAboveSurface(const Vector3& position) const { return position.y - SurfaceY(position.x, position.z); }
  Vector3 PointAboveSurface(float x, float offset, float z) const {
    return Vector3(x, SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) + offset, z);
  }
  // --- the sea and water ---
  // Whether the engine animates the sea (never without an engine).
  bool IsWaterAnimated() const;
  // The weather's wave height.
  float GetWaveHeight() const;
  // The sea level, raised by the wave height while the sea is animated.
  float GetSeaLevel() const;
  // The sea surface at a position: the sea level, or with an animated sea
  // the waves of the game time over it.
  float SeaSurfaceY(float x, float z) const;
  // The highest water at the position: the sea, or a water face of an
  // object there, whatever its height relative to the position.
  float WaterSurfaceY(const Vector3& position);
  // The wave-map coordinates of a scaled position: polar around the
  // world's centre when the engine's wave map is polar, else the position.
  void WaveMapCoords(float& u, float& v, float x, float z, int waterSegmentSize) const;
  void PolarWaveCoords(float& u, float& v, float x, float z) const;
  // The wave map's two scales and the amplitude (also returned).
  float GetWaveParameters(float& firstScale, float& secondScale, float& amplitude) const;
  // Moves the sea's texture-coordinate transforms with the game time.
  void GetWaveAnimation(Matrix4& base, Matrix4& layer1, Matrix4& layer2, Matrix4& layer3) const;

  // --- the walkable surface ---
  // The highest roadway face at or below the position's height among the
  // objects there (ignoring one), or the terrain when none is higher. The
  // object is the one whose face was met, null for the terrain.
  float RoadSurfaceY(const Vector3& position, float* slopeX, float* slopeZ, const Texture** surface, int loadMode,
                     const Object** object, const Object* ignore);
  // The highest roadway face at x, z whatever its height, or the terrain.
  float RoadSurfaceY(float x, float z, float* slopeX, float* slopeZ, const Texture** surface, int loadMode,
                     const Object* ignore) override;
  // The same two with the sea over ground below 1.75 m.
  float RoadSurfaceYAboveWater(const Vector3& position, float* slopeX, float* slopeZ, const Texture** surface,
                               int loadMode, const Object** object, const Object* ignore);
  float RoadSurfaceYAboveWater(float x, float z, float* slopeX, float* slopeZ, const Texture** surface, int loadMode,
                               const Object* ignore) override;
  // As RoadSurfaceY, water sections left out.
  float SurfaceYwRoadwoutWater(const Vector3& position, float* slopeX, float* slopeZ, const Texture** surface,
                               int loadMode, const Object** object);
  // The highest roadway face that is not water at or below the position,
  // terrain-following faces at the height given; -3.4028235e38 for none.
  float RoadSurfaceYwoutWater(const Vector3& position, float terrainFollowingHeight, int loadMode);
  // SurfaceYwRoadwoutWater's height, with the roughness offset of the
  // surface found returned apart.
  float RoadSurfaceYWithRoughness(const Vector3& position, float* slopeX, float* slopeZ, const Texture** surface,
                                  float amplitude, float* roughnessOffset);
  // The material of the section of the first roadway face under the point
  // (at most 1.5 m above it) among the objects, in order; null for none.
  // With sectionTexture, also the texture of that section (its surface).
  const TexMaterial* CheckRoadway(std::span<Object* const> objects, const Vector3& point,
                                  const Texture** sectionTexture = nullptr) const;
  // Tests one object's roadway faces at or below the point against the
  // best so far (water sections left out when asked).
  void TestObjectRoadway(const Object& object, const Vector3& point, const RoadwayTerrain& terrain,
                         RoadwaySearch& search, bool noWater) const;
  void TestObjectRoadwayNoWater(const Object& object, const Vector3& point, const RoadwayTerrain& terrain,
                                RoadwaySearch& search) const {
    TestObjectRoadway(object, point, terrain, search, true);
  }
  // Calls visit for every object of the range's cells that may hold a
  // roadway (z outer, x inner), each cell used with the load mode while its
  // objects are visited; cells that cannot hold one are not loaded.
  void ForEachRoadwayObject(const GridRect& rect, int loadMode, const std::function<void(Object&)>& visit);
  // The surface texture of terrain cell (x, z): the default entry's beyond
  // the grid, else the cell layer's surface of its land cell's entry; null
  // for a cell without a layer.
  const Texture* GetCellSurface(int x, int z) const;
  // The texture entry of land cell (x, z), z first; the default entry
  // beyond the grid.
  const TerrainTextureEntry* GetCellTexture(int z, int x) const;
  // The layer of terrain cell (x, z) that most of its land cell
  // material's mask samples over it choose; -1 when the material has no
  // layer mask or the mask no pixels.
  int DominantLayer(int x, int z);
  // Sizes the cell layers to the height grid and fills them with each
  // cell's dominant layer, or without compute with layer 0.
  void InitCellLayers(bool compute);
  // The end of world loading: a world file older than 22 carries no cell
  // layers, so they are computed from the layer masks when these give
  // pixels; on the server they give none and every cell keeps layer 0.
  void CompleteCellLayers();
  LayerMaskCache& LayerMasks() const { return *_layerMaskCache; }
  float GetGridSample(int x, int z, const TerrainOverlay* overlay = nullptr) const {
    return _scenery->GridSample(x, z, overlay);
  }
  // A smooth pseudo-random offset in [-amplitude/2, amplitude/2] over
  // cells of 1 m.
  static float RoughnessOffset(float x, float z, float amplitude);
  static float RandomValue(int a, int b, int c);
  // A value in [0, 1] for an object, by its 32-bit id.
  static float ObjectRandomValue(const zrn::Entity& object, int a);
  // The box over land cells [x0, x1] by [z0, z1] (one segment) with the
  // height range of that segment, 2 m deeper; an empty height range where
  // nothing is known.
  TerrainBox GetSegmentMinMaxBox(int x0, int z0, int x1, int z1) const;
  // Whether the n by n segment at (x, z) is beyond the view distance of the
  // camera, outside the scene's view or hidden (by its height range); a
  // world without segment ranges keeps every segment.
  bool SegmentOutOfView(const GroundScene& scene, const Vector3& camera, float view, int x, int z, int n) const;
  // The segment-aligned land-cell rectangle around a point.
  GridRect SegmentRangeAround(const Vector3& position, float radius) const;
  // The lowest and highest terrain height and the coarse minimum heights;
  // with reset, only emptied.
  void InitHeightRange(bool reset);
  void BuildCoarseMinHeights(bool reset);

  // Where a ray from start first meets the terrain, in units of the
  // direction's length; hit takes the point. Without a hit within the
  // maximum (unlimited or not a number: the view distance) 1.1 times the
  // maximum in metres, hit the end point; without a direction the maximum,
  // hit the start.
  float IntersectWithGround(Vector3* hit, const Vector3& start, const Vector3& direction, float maxLength) const;
  bool GroundHit(const Vector3& start, const Vector3& direction, float maxLength,
                 Vector3& hit) const override;
  // The same with the sea: a start under it, or the sea nearer than the
  // minimum length, gives the minimum; ground under the sea gives the sea.
  float IntersectWithGroundOrWaterEx(Vector3* hit, bool* water, const Vector3& start, const Vector3& direction,
                                     float minLength, float maxLength) const;
  float IntersectWithGroundOrWater(Vector3* hit, const Vector3& start, const Vector3& direction, float minLength,
                                   float maxLength) const;
  Vector3 IntersectWithGroundOrWaterPoint(const Vector3& start, const Vector3& direction, float minLength,
                                          float maxLength) const;
  // The greatest height by which the terrain rises above the ray bent by
  // s * s * (horizontal length) * curvature at parameter s (the outside
  // curvature beyond the grid); -10 when it nowhere rises 10 m above it.
  float IntersectUnder(const Vector3& start, const Vector3& direction, float maxLength, float curvatureInside,
                       float curvatureOutside, const TerrainOverlay* overlay) const;
  // Whether the segment meets the two triangles of terrain cell (x, z)
  // from above (a start under them: at once), at which fraction, and with a
  // triangle the corners of the one met (x and z in grid units).
  bool IntersectCellTriangles(const Vector3& from, const Vector3& to, int x, int z, float h00, float h01, float h10,
                              float h11, float& fraction, Vector3* triangle = nullptr) const;
  // How far cell (x, z) rises above the chord of the bent ray between
  // parameters entry and exit; -10 when nowhere by 10 m.
  float UnderCell(const Vector3& start, const Vector3& direction, float curvature, float entry, float exit, int x,
                  int z, const TerrainOverlay* overlay) const;
  // The most cells a terrain walk visits: 15 view distances of cells.
  int TerrainWalkBound() const;

  // The scene's view distance: the World's, 2000 m without one.
  float SceneViewDistance() const;

  // The terrain segment lattice, as the segment cache chose it.
  int GetSegmentSize() const { return _segCache->SegmentSize(); }
  float GetInvSegmentSize() const { return _segCache->InvSegmentSize(); }
  int GetSegmentOffsetZ() const { return _segCache->SegmentOffsetZ(); }
  int GetWaterSegmentSize() const { return _segCache->WaterSegmentSize(); }
  int GetMaxSegmentLod() const { return _segCache->LodCount() - 1; }
  // The cache's capacities of land and water segments.
  std::pair<int, int> GetSegmentCacheLimits() const {
    return {_segCache->MaxLandSegments(), _segCache->MaxWaterSegments()};
  }

  // --- terrain segments (terrain_segments.cpp, segment_generation.cpp,
  // road_segments.cpp) ---
  // A dedicated server draws nothing, so its preloads make no terrain
  // meshes; the composition root sets it.
  void SetDedicatedServer(bool dedicated) { _dedicatedServer = dedicated; }
  bool IsDedicatedServer() const { return _dedicatedServer; }
  // The cache's lattice and capacities chosen again, then the under-water
  // answers forgotten.
  void ConfigureSegmentCache(bool force);
  // The size (land cells along z) and z offset of the repeating terrain
  // texture tile; (1, 0) without a layered terrain material at (0, 0).
  std::pair<int, int> TextureTileSize() const;
  // How many land cells along z from (x, z) have materials of the same
  // first-stage texture as (x, z).
  int TextureRunLength(int x, int z) const;
  // Per segment of the lattice, the lowest and highest terrain height.
  void BuildSegmentMinMax();
  // Whether every terrain point of the segment lies 20 m or more below
  // the base water level; answered once until the grid is reset.
  bool IsSegmentDeepUnderWater(int x0, int z0);
  void ResetUnderWaterGrid();
  // The distance within which road meshes are built: the view distance
  // cut as the World cuts its detail distance.
  float DetailDistance() const;
  // The World's loading progress display kept alive.
  void RefreshProgress() const { WorldOrStandIn().RefreshProgress(); }
  // The load display over the world file being read: the position of the
  // open file.
  void AdvanceLoadProgress(uint64_t position) const { WorldOrStandIn().SetLoadProgress(position); }
  // Meshes the level of the segment (a new one when null): a vertex per
  // terrain point at the level's step with skirts 2 m down the border,
  // one face section per land cell, the copies with merged terrain
  // materials, the shore sections and, with the first level, the
  // segment's texture list. A level is at most 97 by 97 vertices.
  Ref<LandSegment> GenerateSegment(const GridRect& rect, LandSegment* segment, int level) override;
  // Points into the ground: central differences over the terrain points.
  Vector3 TerrainNormalAt(int x, int z) const;
  // The height of terrain point (x, z) at the level and every coarser one
  // up to 6 (values[level..6]; finer entries repeat values[level]).
  void LevelHeights(float values[8], int x, int z, int level) const;
  static void LevelHeightsFromPatch(float values[8], const OutsideHeightPatch& patch, int x, int z, int level);
  // Range-0 sections of terrain materials take the model-space variant.
  void ApplyModelSpaceMaterials(LandSegment& segment, Shape& mesh, int level);
  void BuildSegmentTextureList(LandSegment& segment);
  // The clutter bytes of the terrain cell at (x, z) in metres times 0.01,
  // interpolated over its two triangles.
  float ClutterValueAt(float x, float z) const;
  // The terrain at the coarser level's cell corners, interpolated.
  float LevelHeightAt(float x, float z, int level) const;
  // Builds the level's road mesh when within the detail distance and not
  // built yet.
  void EnsureRoadLevel(LandSegment& segment, int level, float distance);
  void GenerateRoadSegment(const GridRect& rect, LandSegment& segment, int level);
  // A road model's first level into the road mesh under the transform;
  // false for a model with collision faces or without a first level
  // ("Road %s has no LODs").
  bool AddRoadModel(Shape& mesh, LODShape& model, const Matrix4& transform, RoadPieceTree& tree);
  void AppendRoadLevel(Shape& mesh, const Shape& level, const Matrix4& transform, RoadPieceTree& tree);
  // The model of a road-network piece.
  Ref<LODShape> RoadPieceModel(const RoadPart& piece) const;

  // --- preload around a position (preload.cpp) ---
  // One step of the preload of what a camera or player at the position
  // needs within the radius; true once everything is ready (or nothing is
  // to preload). Each call works within the budget in seconds; a lifetime
  // of at least the largest float uses the lasting default request.
  bool PreloadData(const Vector3& position, float radius, float budget, bool flag, float distanceParameter,
                   bool refreshNow, float lifetimeSeconds, bool clutterFlag, const Vector3* direction, float zoom);
  // Every caller's entry; the same arguments.
  bool PreloadDataAt(const Vector3& position, float radius, float budget, bool flag, float distanceParameter,
                     bool refreshNow, float lifetimeSeconds, bool clutterFlag, const Vector3* direction, float zoom);
  void PreloadEntity(PreloadContext& context, Object& entity);
  bool PreloadLandCell(int x, int z, PreloadContext& context);
  // The terrain segments within the view distance, from a row that turns
  // with every call; false when the budget ran out.
  bool PreloadTerrain(PreloadContext& context);
  // Whether the sea texture and the sea and shore materials are ready for
  // the squared distance.
  bool SeaTexturesReady(float distance2, float area);
  // The ground clutter around the position (ready: no clutter is made).
  bool PreloadClutter(const Vector3& position, float radius, bool flag);
  PreloadDataState* PreloadState() const { return _preloadState.Get(); }
  void ResetPreloadState();
  // The clock the preload budget is measured on (null: the performance
  // counter).
  void SetPreloadClock(const PreloadClock* clock) { _preloadClock = clock != nullptr ? clock : &PerformanceClock(); }
  int32_t PreloadGameTimeMs() const;
  float PreloadShadowDistance() const;
  // The terrain level bias of the shadows.
  float GetShadowLodBias() const { return _scenery->_terrainLodBias + _shadowLodOffset; }

  // --- the object grid ---
  // The land cell of a position; both coordinates are clamped into the
  // grid when either lies outside it.
  std::pair<int, int> ObjectCellOf(const Vector3& position) const;
  // The cell an object is filed in: its id's for a static map object, else
  // its position's.
  std::pair<int, int> GetObjectCell(const Object& object) const;
  // The cell's list, created empty when it has none.
  ObjectListFull& CellObjects(int x, int z);
  // Files the object in the cell of its position (reported when asked).
  void AddObject(Object& object, int* cellX, int* cellZ, bool bulk);
  void AddObjectToCell(Object& object, int x, int z, bool bulk);
  // Takes the object out of the grid; a cell left empty and unused loses
  // its list.
  void RemoveObject(Object& object);
  // The nearest object the predicate accepts within the distance (0 or not
  // a number: anywhere), horizontally only when asked; null for none.
  using ObjectPredicate = bool (*)(const Object& object, float distanceSquared, void* context);
  Ref<Object> NearestObject(const Vector3& point, float maxDistance, ObjectPredicate predicate, void* context,
                            bool horizontal);
  // The same; with loadMode cells that are not ready are skipped and
  // complete then says false.
  Ref<Object> NearestObjectEx(const Vector3& point, float maxDistance, ObjectPredicate predicate, void* context,
                              bool horizontal, bool* complete, bool loadMode);

  // --- creating objects ---
  // The 64-bit id of a new static object of cell (x, z): the file id's low
  // 23 bits, stepped by 211 while the cell holds that id already. A cell
  // beyond the id range, or one without a free index, goes through the
  // fatal funnel and gives the file id + 1.
  int64_t MakeStaticObjectId(int32_t fileId, int x, int z);
  // A static object of the world file: the model's class object with its
  // static id, of a world-file kind, at the transform and filed in (x, z).
  Ref<Object> ObjectCreate(int32_t fileId, const char* modelName, int32_t loadFlags, const Matrix4& transform, int x,
                           int z, bool bulk);
  // The same in the cell of the transform's position, with the load flags
  // the model's class words ask for.
  Ref<Object> CreateWorldObject(int32_t fileId, const char* modelName, const Matrix4& transform, bool bulk);
  // An object with the next id at the position, turned by the heading in
  // degrees about the vertical axis.
  Ref<Object> CreateObjectFromShape(const Vector3& position, float heading, LODShape* shape);
  Ref<Object> CreateObjectAt(float x, float y, float z, float heading, const char* modelName);

  // --- finding static objects ---
  // Whether the object is the one the key names.
  using ObjectMatch = bool (*)(const Object& object, int64_t key);
  // The static object with the file id, looked for in cell (x, z) and then
  // in rings around it as far as the grid reaches; searches of ten rings
  // and more are reported as performance warnings. A null link for none.
  ObjectLink FindStaticObjectByFileId(int32_t fileId, int x, int z);
  // The same from the cell of the position (clamped into the grid).
  ObjectLink FindStaticObjectNear(int32_t fileId, const Vector3& position);
  // After a world is read: objects sharing a file id get new ones (the
  // next object ids), a forest object before any other of its id.
  void CheckDoubleIds();

  // --- static entities ---
  // Hands the placed objects whose model names a class of a simulated
  // entity type to the World's slow lists (x outer, z inner).
  void RegisterStaticEntities();
  // Rebuilds the listed objects: the placed objects whose model names a
  // class whose type has a positive listing value.
  void CollectListedObjects();
  struct ListedObject {
    ObjectLink object;
    Vector3 position;
    LLink<EntityType> type;
  };
  const std::vector<ListedObject>& ListedObjects() const { return _listedObjects; }
  // The cells of the box around the two points widened by the radius and
  // 25 m, clamped into the grid.
  GridRect ObjectGridRange(const Vector3& p, const Vector3& q, float radius) const;
  // The cells from the centre less the radius to the centre plus it, and
  // of the box between the corners (not reordered) widened by the radius;
  // no margin, clamped into the grid.
  GridRect ObjectGridRangeAround(const Vector3& centre, float radius) const;
  GridRect ObjectGridRangeBox(const Vector3& lower, const Vector3& upper, float radius) const;
  // The lowest and highest point of the objects fixed in object-grid cell
  // (x, z), as its list bounds them now. It loads nothing and takes no use,
  // so steps that run every frame may ask it: a cell outside the grid, with
  // no list loaded or with no fixed object answers none.
  struct CellObjectHeights {
    float bottom = 0.0f;
    float top = 0.0f;
  };
  std::optional<CellObjectHeights> CellObjectHeightsAt(int x, int z) const;
  // The highest of those tops over the cells of the rectangle, read the
  // same way; none when no cell of it holds a fixed object.
  std::optional<float> HighestObjectTopIn(const GridRect& cells) const;

  // --- object and line collision (object_collision.cpp) ---
  // The filters of line queries: everything, all but one (a null one
  // rejects nothing), all but two, all but one and dead persons.
  class FilterNone final : public IntersectionFilter {
   public:
    bool Accept(const Object&) const override { return true; }
  };

  // Rejects one object (none when null).
  class FilterIgnoreOne : public IntersectionFilter {
   public:
    explicit FilterIgnoreOne(const Object* ignored) : ignored_(ignored) {}
    bool Accept(const Object& object) const override { return ignored_ == nullptr || &object != ignored_; }

   private:
    const Object* ignored_;
  };

  class FilterIgnoreTwo final : public IntersectionFilter {
   public:
    FilterIgnoreTwo(const Object* first, const Object* second) : first_(first), second_(second) {}
    bool Accept(const Object& object) const override { return &object != first_ && &object != second_; }

   private:
    const Object* first_;
    const Object* second_;
  };

  // Rejects the one object and persons that are dead.
  class FilterIgnoreOneAndDead final : public FilterIgnoreOne {
   public:
    using FilterIgnoreOne::FilterIgnoreOne;
    bool Accept(const Object& object) const override;
  };

  // Appends the collisions of the entity's geometry (its wreck level when
  // it is a wreck), placed at the new visual state, with the objects
  // around it; with movableOnly, static objects, physics-driven entities
  // and persons that are not players are left out. Nothing when that
  // level is not loaded.
  void ObjectCollision(CollisionBuffer& result, const Object& entity, const ObjectVisualState& newState,
                       bool movableOnly, bool passThrough) const override;
  // The one pair: the object (in its visual state for the time) against
  // the probe's entity at the probe's visual state.
  void TestObjectCollision(CollisionBuffer& result, const Object& object, const Object::CollisionProbe& probe,
                           float time, bool movableOnly, bool passThrough) const;
  // Appends what the segment widened by the radius meets: the objects'
  // geometry of the first kind (the second where an object lacks the
  // first), in their visual states for the time. A segment of bounding
  // radius below 50 m tests the rectangle of cells around it, a longer one
  // a band of cells along it; with only the first hit wanted the walk ends
  // after the cell or object that gave one. Ends that are not finite give
  // nothing.
  void ObjectCollisionLine(float time, CollisionBuffer& result, const IntersectionFilter& filter, const Vector3& start,
                           const Vector3& end, float radius, IntersectionLevel first, IntersectionLevel second,
                           uint32_t flags) const;
  void ObjectCollisionLineCell(int x, int z, const LineCollisionQuery& query, CollisionBuffer& result) const;
  // The entities of kind 8 the entity may meet within the time step, by
  // closest approach of the straight motions; the margin grows with the
  // closing speed.
  void PredictCollision(PredictedCollisionList& result, const Object& entity, float timeStep, float margin,
                        float minimumRadius) const;
  // Whether an object's geometry meets the oriented box (frame and half
  // extents); with mode 0 and a negative radius the radius is the half
  // extents' length. Objects in the exclusion list (sorted by address) are
  // left out; without an output list the first suffices, with one every
  // object met is appended.
  bool ObjectsInBox(int32_t mode, const Matrix4& frame, const Vector3& halfExtents, float radius,
                    const std::vector<const Object*>& excludedSorted, std::vector<Ref<Object>>* out) const;

  // --- visibility (visibility.cpp) ---
  // How well a target of the size at to is seen from from, 0 (hidden) to
  // 1: the terrain rising above the line to the target's foot (with
  // ground clutter for eyes when the view settings' terrain grid is below
  // 49 m), the objects near the line by their kind's geometry (viewer and
  // target left out) and, for eyes with smoke, the World's cloudlets.
  float Visible(float time, const Vector3& from, const Vector3& to, float size, const Object* viewer,
                const Object* target, IntersectionLevel kind, bool smoke) const;
  // The terrain pass in one terrain cell: how far the cell rises above the
  // ray between the parameters; the clutter over it lowers the ray's
  // clutter factor.
  float VisibleTerrainCell(float entry, float exit, int x, int z, VisibilityRay& ray) const;
  // The product of the factors of the objects of one object-grid cell.
  float VisibleObjectCell(int x, int z, const VisibilityQuery& query, IntersectionLevel kind) const;
  // The clutter densities at the corners of terrain cell (x, z): (x, z),
  // (x, z + 1), (x + 1, z), (x + 1, z + 1); 0 outside the grid.
  std::array<float, 4> ClutterCornerDensities(int x, int z) const;

  // --- explosions and hits (explosion_damage.cpp) ---
  // The forest flag of the land cells (bit 3 of their flags) blended
  // between the centres of the four cells nearest the position.
  float InterpolateGridValue(const Vector3& position) const;
  // Applies a hit on the server (any other process forwards it there):
  // the direct damage of the object hit, the indirect damage of the
  // objects within four times the indirect range plus their radius, less
  // by what stands between (blinding up to the larger of that and the
  // blinding range), HitPart events, pushes of at most 15 m/s away, then
  // the hit's effects and, while playing, the effects message to clients.
  void ExplosionDamage(Object* shooter, const Vector3& hitVector, Object* directHit,
                       const Vector3& directHitComponentPosition, const HitInfo& hit, Object* hitEntity,
                       int32_t component, float damageFactor, float effectsFactor, float extra);
  // The explosion, the sound, the World's impact record, and the impact
  // (explosive below 0.5) or the crater of an explosion near the surface.
  void CreateHitEffects(Object* shooter, Object* hitEntity, const HitInfo& hit, int32_t component, float damageFactor,
                        float effectsFactor);
  // The item of the ammunition's decal class at the hit (a magazine of
  // one cartridge, or an item of quantity 1, as loot on the ground);
  // whether one was left.
  bool SpawnHitDecalItem(const HitInfo& hit);
  // A projectile's decal on the entity's component (index 0 or more), at
  // the hit point of greatest weight covering it.
  void CreateProjectileDecalOnVehicle(Object& entity, int32_t component, const Cartridge& cartridge, float value,
                                      const Vector3& position, const Vector3& direction,
                                      const Vector3& secondDirection);
  // The draws of the hits' effects and pushes (tests seed it).
  RandomGenerator& HitRandom() { return _hitRandom; }

  // --- ground contacts ---
  // The level whose points touch the ground: the geometry level, or with
  // choose the land-contact level when the shape has one and the transform's
  // up axis is within acos 0.86 of the ground's normal (straight up over
  // the sea).
  int ChooseContactLevel(const LODShape& shape, const Matrix4& transform, bool choose) const;
  // Appends the contacts of the object's contact level placed at the
  // visual state with the terrain, the sea and the roadways of the objects
  // around (a roadway contact replaces the terrain's when the terrain's is
  // not more than half the roughness scale deeper); the level's point
  // count, 0 when the object has no usable level ("!withShape" for a level
  // the shape lacks).
  int GroundCollision(GroundContactBuffer& result, const Object& object, const ObjectVisualState& state, float above,
                      float roughness, bool chooseLevel, bool landContact);
  // The same for objects: the contact level chosen, no roughness.
  void GroundCollision(std::vector<GroundTouch>& out, const Object& object, const ObjectVisualState& state,
                       float above) override;
  void CharacterGroundCollision(std::vector<GroundTouch>& out, const Object& object, const ObjectVisualState& state,
                                float above) override;
  static void AppendGroundTouches(std::vector<GroundTouch>& out, const GroundContactBuffer& contacts);
  // How deep a point of the object's model space lies under its roadway
  // (negative: above it); -100 when no roadway surface lies under it.
  float RoadwayDepth(const Object& object, const Vector3& point, const Vector3& reference, float roughness,
                     float* slopeX, float* slopeZ, const Texture** surface) const;

  // Takes (and so loads) and lets go of the lists of the cells within the
  // World's object preload distance of the position, giving the caches a
  // chance to free memory every few cells.
  void PreloadObjectsAround(const Vector3& position);

  // --- what objects ask of the landscape ---
  void MoveObject(Object& object, const Matrix4& transform) override;
  void MoveObjectTo(Object& object, const Vector3& position) override;
  void RefileObject(Object& object, const Vector3& previousPosition) override;
  float ObjectRandom(const Object& object, int32_t salt) const override { return ObjectRandomValue(object, salt); }
  Object* GetObject(int64_t objectId) override;
  void LinkStaticObject(Object& object) override;
  void AddCellRef(int32_t x, int32_t z) override { TouchObjectList(x, z); }
  void ReleaseCellRef(int32_t x, int32_t z) override { ReleaseObjectList(x, z); }
  bool IsCellInUse(int32_t x, int32_t z) const override { return IsCellLoaded(x, z); }
  // Every object of the cells the square of the radius around the
  // position touches (clamped into the grid), each cell used while its
  // objects are visited.
  void ForEachObjectNear(const Vector3& position, float radius, const std::function<void(Object&)>& visit) override;
  float RoadSurfaceYBelow(const Vector3& position, float* slopeX, float* slopeZ, bool aboveWater,
                          const Object* ignore) override;
  bool FirstObjectHitOnLine(const Vector3& from, const Vector3& to, const Object* ignoreA, const Object* ignoreB,
                            Vector3& hit) const override;
  bool IsCellReady(int32_t x, int32_t z, int32_t priority) override { return CellReadiness(priority, x, z) != 0; }

  // Hands out the next object id.
  int64_t NewObjectId() { return ++_lastObjectId; }

  // The soft links that still point at static objects.
  SoftLinkList& SoftLinks() { return _softLinks; }
  // Every link tracker that knows an object id while this Landscape is the
  // installed one; those still listed when the world's data goes are
  // reported and keep no id.
  ObjectIdTrackers& IdTrackers() { return _idTrackers; }

  Scenery& GetScenery() { return *_scenery; }
  const Scenery& GetScenery() const { return *_scenery; }
  Weather& GetWeather() const { return *_weather; }
  const LandscapeWorld* World() const { return _world; }
  // The World this Landscape reads (null: the installed one); the World
  // lets go of it before it is destroyed.
  void SetWorld(const LandscapeWorld* world) { _world = world; }
  Engine* GetEngine() const { return _engine; }
  // The drawing engine asked whether the sea is animated (null: none).
  void SetEngine(Engine* engine) { _engine = engine; }
  // A new weather from the installed factory in place of the previous.
  void CreateWeather();
  // Replaces the weather the sea's waves follow.
  void InstallWeather(Ref<Weather> weather) { _weather = std::move(weather); }

  // The weather's lighting tables at the sine of the sun's elevation and
  // the cloud factor. The new table answers when the weather's
  // configuration had one; false from GetLightingNew when it is empty.
  bool UseLightingNew() const;
  bool GetLightingNew(LightingResult& result, float height, float sunSin, float cloud) const;
  // The other queries read the new table at the camera's height above the
  // sea (0 without a camera or one at or below -1e30). Returns sunOrMoon.
  float GetMainLightColors(Color& ambient, Color& diffuse, Color& sunColor, float sunSin, float cloud,
                           const std::optional<Vector3>& camera) const;
  void GetSkyColors(Color& sky, Color& skyAroundSun, float sunSin, const std::optional<Vector3>& camera) const;
  void GetLightingLuminance(float sunSin, float cloud, float& desiredLuminanceCoef, float& luminanceRectCoef,
                            const std::optional<Vector3>& camera) const;

  ObjectCellGrid _objectGrid;
  QuadTree<std::unique_ptr<MapObjectList>> _mapObjectGrid;
  QuadTree<uint8_t> _envValues;
  Array2D<int8_t> _cellLayer;
  Array2D<std::pair<float, float>> _segMinMax;
  // Per segment of the lattice: -1 not yet known, 0 no, 1 deep under water.
  Array2D<int8_t> _underWater;
  Array2D<uint8_t> _terrainCellFlags;
  Array2D<uint8_t> _clutterMask;
  // Per square of (water segment size * 50) m, the lowest terrain height
  // in 5 cm units, clamped to a signed byte.
  Array2D<int8_t> _coarseMinHeights;
  // The sea's surface texture; null until the world names one.
  Ref<Texture> _seaTexture;
  // The texture the terrain materials blend in at mid distance; null until
  // the world names one.
  Ref<Texture> _midDetailTexture;
  // The drawing settings' offset of the shadows' terrain level.
  float _shadowLodOffset = -11;
  float _seaLevelBase = 0;
  float _seaLevel = 0;
  float _seaLevelFrequency = 0.08f;
  double _gameTime = 0;
  int64_t _lastObjectId = -1;
  int64_t _maxWorldObjectId = -1;
  bool _worldObjectsRead = false;
  // The version of the world file last read; 0 before.
  int32_t _worldVersion = 0;
  // The world file's road block was refused: the network is built from
  // the road objects when the world is complete.
  bool _roadNetFromObjects = false;
  // The named map locations; the world file keeps the "Mount" ones.
  std::vector<LocationRecord> _locations;
  LocationQuadTree _locationIndex;
  // The world file's object model names and typed placements.
  std::vector<std::string> _modelNames;
  std::vector<TypedObjectPlacement> _typedPlacements;
  // Where each cell's object and map-object records lie in the world file;
  // null when the objects are not loaded on demand.
  Ref<ObjectRectIndex> _objectIndex;
  Ref<MapObjectRectIndex> _mapObjectIndex;
  bool _objectsOnDemand = false;
  // Per land cell, which kinds of object the cell holds (the world file's
  // flags for preloading).
  Array2D<uint8_t> _objectCellFlags;
  // Where the world file's terrain-sized grid that is never read starts.
  int32_t _skippedGridPosition = -1;
  std::unique_ptr<RoadNet> _roadNet;
  float _hazeDistCoef = -1.0f;
  float _hazeFogCoef = -1.0f;
  LandscapeScriptCoefficients _scriptCoefficients;
  // The world file's name, for its messages.
  std::string _worldName;
  // What the cloud drawing keeps between frames.
  std::unique_ptr<CloudsCache> _cloudsCache;
  // --- the world class's values (world_parameters.cpp) ---
  Ref<Texture> _rainTexture;
  Ref<Texture> _terrainNormalTexture;
  Ref<Texture> _envTexture;
  // Made once and kept across worlds.
  Ref<Texture> _perlinTexture;
  Ref<TexMaterial> _seaMaterial;
  Ref<TexMaterial> _shoreMaterial;
  Ref<TexMaterial> _shoreFoamMaterial;
  Ref<TexMaterial> _shoreWetMaterial;
  // The four cloud models, prepared for the cloud drawing.
  std::array<Ref<Object>, CloudsCache::kModels> _clouds;
  float _clutterGrid = 0;
  float _clutterDist = 0;
  float _noDetailDist = 0;
  float _fullDetailDist = 0;
  float _satelliteNormalBlendStart = 0;
  float _satelliteNormalBlendEnd = 0;
  // The surface of "CfgSurfaces" >> "Water".
  SurfaceInfo _waterSurface;
  int32_t _minTreesInForestSquare = 0;
  int32_t _minRocksInRockSquare = 0;
  // How many times the locations' isolation distances were computed.
  int _isolationPasses = 0;
  // --- ground clutter ---
  std::vector<GroundClutterType> _clutterTypes;
  float _clutterNearDist = 100;
  float _clutterFarDist = 200;
  Ref<LODShape> _rainClutterShape;
  Ref<GroundClutter> _rainClutter;
  // --- the sky ---
  Ref<Object> _skyObject;
  Ref<Object> _starsObject;
  Ref<Object> _pointObject;
  Ref<Object> _horizonObject;
  Ref<Object> _sunHaloObject;
  Ref<Object> _sunObject;
  Ref<Object> _moonObject;
  Ref<Object> _rainbowObject;
  // The deep-water floor's mesh, made on its first draw.
  Ref<Shape> _deepWaterFloor;
  Ref<TexMaterial> _skyMaterial;
  Ref<TexMaterial> _horizonMaterial;
  // Set by the World once a frame; the cover last computed.
  bool _cloudCoverStale = true;
  float _cloudCover = 0;
  // The open world file; replaced by each load.
  std::unique_ptr<QIStream> _worldFile;
  // How the last read of a world file ended.
  LSError _worldFileError = LSOK;
  // Per model name of the file, whether it was refused (a path outside the
  // data root): its records create nothing.
  std::vector<bool> _refusedModels;
  std::vector<StaticEntityRecord> _staticEntityRecords;
  StaticEntityIndex _staticEntityIndex;
  WRLoot_AreaFlagMap _areaMap;

 private:
  // The steps of InitWorld that read the world class, before and after the
  // terrain is emptied.
  void ApplyWorldClass(const ParamEntry& worldClass);
  void ApplyWorldClassAfterTerrain(const ParamEntry& worldClass);
  // The sun with the halo copy it is merged into, and the moon with its
  // own halo copy merged into it.
  void CreateSunAndHalo(const ParamEntry& worldClass, LODShape& halo, Shape& haloFirst);
  void CreateMoon(const ParamEntry& worldClass, const LODShape& halo);
  // The four cloud models of "clouds", prepared for the cloud drawing.
  void CreateClouds(const ParamEntry& worldClass);
  // The terrain flat at 0 with the one empty texture entry, no outside data,
  // and empty object and map-object grids.
  void EmptyTerrain();
  void ReadWaterSurface();
  // The world's "Names" into _locations, then their isolation distances.
  void ReadLocations(const ParamEntry& worldClass);
  // An empty index of the land range: every cell -1.
  void CreateObjectIndex();
  // Releases the previous world's records, caches and indexes and removes
  // the world file's objects from every cell (ending the cells' uses too).
  void ReleaseWorldObjects(bool endUses);
  // Drops the road network and both record indexes.
  void ReleaseObjectIndexes();
  void SizeSegmentTable();
  RoadwayTerrain TerrainUnder(float x, float z) const;
  void ApplyBroadphaseBounds();
  // The terrain body over the grid, the previous one removed first; a
  // world that cannot make it is reported once for each reason.
  void AddTerrainBody();
  // A filed object's body in its model's layer; its removal.
  void GiveObjectBody(Object& object);
  void RemoveObjectBody(zrn::Entity& entity);
  // The found face as a result, or the terrain when none was found or the
  // terrain is higher.
  float FinishRoadwaySearch(const RoadwaySearch& search, const RoadwayTerrain& terrain, float* slopeX, float* slopeZ,
                            const Texture** surface, const Object** object) const;
  // RoadwayDepth on the object's roadway level with the world's up axis
  // in its model space, faces met from reachAbove (negative) along it.
  float RoadwayDepthWithin(const RoadwayLevel& roadway, const Vector3& up, const Vector3& point,
                           const Vector3& reference, float reachAbove, float* slopeX, float* slopeZ,
                           const Texture** surface) const;
  const LandscapeWorld& WorldOrStandIn() const;

  void CreateObjectListCaches();
  bool InGrid(int x, int z) const { return ((x | z) & ~_scenery->_landRangeMask) == 0; }
  // Removes the object from the cell's list when there; whether it was.
  bool RemoveFromCell(const Object& object, int x, int z);
  // The cell around (x, z) in the 3 by 3 neighbourhood, then the whole
  // grid, whose list holds the object; (-1, -1) when none does.
  std::pair<int, int> FindObjectAround(const Object& object, int x, int z) const;
  // Sets a static map object's transform and recomputes its cell's bounds;
  // false for any other object.
  bool MoveStaticMapObject(Object& object, const Matrix4& transform);
  // Drops the cell's list when it is empty and not in use.
  void DropListIfUnused(int x, int z);
  // The first object the match accepts in the cells of the ring at
  // Chebyshev distance ring around (x, z), row by row (the top and bottom
  // rows whole, the others at their ends), inside the grid; each cell is
  // used in mode 0. A found object's cell is given back.
  Object* FindInRing(int x, int z, int ring, ObjectMatch match, int64_t key, std::pair<int, int>* cell);
  // The static object with the id in the cell, or null.
  Object* FindInCell(int64_t objectId, int x, int z) const;
  // Removes the list's world-file objects, forgetting their cells.
  void UnloadWorldObjects(ObjectListFull& list);
  // The last use of the cell's list ends: a cell with records hands it to
  // the cache, any other unloads it.
  void HandBackObjectList(int x, int z, ObjectListFull& list);
  // Resets the cell's static objects and removes the others, scanning the
  // cell again (within a budget) when a removal did not shrink the list.
  void ResetCellObjects(ObjectListFull& list, int x, int z);
  // Reads the records of the cell into its list (one use taken already).
  void ReadCellObjects(int x, int z, ObjectListFull& list, int32_t start, int32_t end);
  // What follows the world file's reading: texture preloads, the records of
  // the typed placements, the permanent objects, the derived data.
  void CompleteWorldLoad();
  void BuildStaticEntityRecords();
  // Whether records may create objects of the model index.
  bool IsUsableModel(int32_t index) const;
  void CreatePermanentObjects();
  // The road pieces of a version 15 file take their model and placement
  // from their road objects.
  void ResolveRoadObjects();

  // The cell each filed object was filed in, so that an object that is not
  // where its position says is found without a walk over the grid.
  std::unordered_map<const Object*, std::pair<int, int>> _objectCells;

  // One object of an explosion's area pass.
  void ExplosionDamageObject(Object& object, Object* shooter, Object* directHit, const HitInfo& hit,
                             const AmmoValues* ammo, DoDamageResult& direct, float f, float range, float reach);
  // The push of an entity by the blast at the position (g the damage that
  // reached it, k its lever scale).
  void PushEntityAway(Object& entity, const Vector3& position, float g, float range, float k);

  std::vector<ListedObject> _listedObjects;
  RandomGenerator _hitRandom{1u, 0u};
  std::unique_ptr<zrn::AerialFog> _aerialFog;
  TerrainHeightGrid _heightGrid{*this};
  std::unique_ptr<zrn::PhysicsWorld> _physicsWorld;
  // The reason last reported for a missing terrain body; cleared once a
  // body is made, so a later failure is reported again.
  std::string _terrainBodyRefusalReported;
  std::unique_ptr<ObjectListCache> _objectListCache;
  std::unique_ptr<MapObjectListCache> _mapObjectListCache;
  std::unique_ptr<LandCache> _segCache;
  Ref<LayerMaskCache> _layerMaskCache;
  Ref<GroundClutterCache> _clutterCache;
  // The world class the clutter grid came from, for its messages.
  std::string _clutterWorldClass;
  std::unique_ptr<Scenery> _scenery;
  Ref<Weather> _weather;
  SoftLinkList _softLinks;
  ObjectIdTrackers _idTrackers;
  Engine* _engine = nullptr;
  const LandscapeWorld* _world = nullptr;
  uint8_t _creationFlag = 0;
  int _terrainQuality = 0;
  bool _dedicatedServer = false;
  Ref<PreloadDataState> _preloadState;
  const PreloadClock* _preloadClock = &PerformanceClock();
  // Turns the terrain preload's first row.
  uint32_t _preloadFrame = 0;
};

// Gives up the one reference a Landscape is created with.
struct LandscapeRelease {
  void operator()(Landscape* landscape) const { landscape->Release(); }
};
using LandscapeHandle = std::unique_ptr<Landscape, LandscapeRelease>;

// Constructs the process's Landscape (flag 0) and stores it as the
// landscape global; the caller makes it the current world, and forgets it
// (zrn::ForgetWorld) before the handle goes. The Landscape is what objects
// ask to file them and what static ids resolve through until it goes.
LandscapeHandle CreateLandscape(Engine* engine, const LandscapeWorld* world);
// The landscape global when it is a Landscape (null: none yet, or gone).
Landscape* CurrentLandscape();

// Whether the object's first level has no texture left to load (true
// without an object, a model or levels).
bool ObjectTexturesReady(const Object* object);
// The textures of the level's sections not yet ready for the squared
// distance; asking requests them.
int TexturesLeftToLoad(Shape& level, float distance2);
// Whether cell (cx, cz) of the layer holds a cloud of the model, and the
// four pseudo-random values of that cell (presence, x and z offsets in
// half cells, turn in half turns; the last three only for a cloud);
// drawing and cover share it.
struct CloudCell {
  bool present = false;
  float random[4] = {0, 0, 0, 0};
};
CloudCell CloudAt(int cx, int cz, int layer, int model);
// Draws with the model's first texture and the material's stage-1 texture
// standing in for each other while one of them is not loaded.
void SkyTextureFallback(const Object& object, const TexMaterial* material, const std::function<void()>& draw);
// A texture name of the world configuration as it is loaded: lower-cased,
// ".tga" and ".png" read as ".paa".
std::string WorldTextureName(const char* name);
// Makes the landscape (null: none) the one objects are filed in and the
// finder of static map objects.
void InstallLandscapeObjectSeams(Landscape* landscape);
