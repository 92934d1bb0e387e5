#pragma once
// What lies around a place and which entities of the world are of a kind:
// the objects of the Landscape's object grid within a radius (typed
// objects, roads, anything), the AI entities near a place, the nearest
// object by type or by id, the nearest building, the World's entity lists
// (vehicles, the dead), counts over arrays of objects, connected roads and
// the commands whose answer is constant. None of them changes the world.
//
// Positions, radii and segments from scripts that are not finite numbers
// give the command's empty result without a cell being walked; a radius
// above kMaxQueryRadius is taken as that radius.

#include <functional>
#include <vector>

#include "core/math/grid_rect.h"
#include "core/math/vector3.h"
#include "exprscript/game_state.h"

class Entity;
class Landscape;
class Object;

// The widest radius one query walks: beyond it lies no world.
inline constexpr float kMaxQueryRadius = 100000.0f;
// The most type names a type list of nearEntities or nearestObjects holds.
inline constexpr int kMaxQueryTypeNames = 256;

// The running Landscape; null without one.
Landscape* ScriptLandscape();
// The radius a query uses: false for a negative radius or one that is not a
// number; else the radius, at most kMaxQueryRadius.
bool QueryRadius(float radius, float& used);
bool IsFinitePoint(const Vector3& point);
// Visits the objects of the rectangle's cells, x outermost and z innermost,
// each cell used (mode 0) while its objects are visited and released after,
// also when visit ends the walk by answering false. Whether the walk ran to
// its end.
bool ForEachObjectInCells(Landscape& landscape, const GridRect& cells, const std::function<bool(Object&)>& visit);

// The scan of the entities whose position lies within the radius of the
// centre, in the order of the cells covering the circle: the World's walk
// around a point over the entries each cell gained at run time, where the
// World files its entities.
class NearEntityScan {
 public:
  virtual ~NearEntityScan() = default;
  virtual void ForEachEntityAround(const Vector3& centre, float radius, const std::function<void(Entity&)>& visit);
};
NearEntityScan& TheNearEntityScan();
// Installing null puts the stand-in back; returns the previous one.
NearEntityScan* InstallNearEntityScan(NearEntityScan* scan);

// The road network as the road commands ask it. Until the road network of
// the static world objects exists there are no roads: no place lies on one
// and no road piece is found.
class ScriptRoadNetwork {
 public:
  virtual ~ScriptRoadNetwork() = default;
  // Whether a road lies at the point within the tolerances.
  virtual bool IsOnRoad(const Vector3& point, float horizontal, float vertical);
  // The road pieces connected to the road object, in connection order;
  // false when the network holds no record of it.
  virtual bool ConnectedRoads(const Object& road, std::vector<Object*>& connected);
};
ScriptRoadNetwork& TheScriptRoadNetwork();
ScriptRoadNetwork* InstallScriptRoadNetwork(ScriptRoadNetwork* network);

// Whether an object offers the building interface (its positions and
// exits): by default, whether it has the paths interface of a house.
class ScriptBuildings {
 public:
  virtual ~ScriptBuildings() = default;
  virtual bool IsBuilding(const Object& object);
};
ScriptBuildings& TheScriptBuildings();
ScriptBuildings* InstallScriptBuildings(ScriptBuildings* buildings);

// The resolution of the model level that marks a building model.
inline constexpr float kBuildingLevelResolution = 4e15f;

GameValue NearObjects(GameState* state, const GameValue& position, const GameValue& range);
GameValue NearEntities(GameState* state, const GameValue& position, const GameValue& range);
GameValue NearObjectsReady(GameState* state, const GameValue& position, const GameValue& radius);
GameValue NearRoads(GameState* state, const GameValue& position, const GameValue& radius);
GameValue NearestObjectOf(GameState* state, const GameValue& operand);
GameValue NearestObjectOfType(GameState* state, const GameValue& position, const GameValue& typeName);
GameValue NearestObjectWithId(GameState* state, const GameValue& position, const GameValue& id);
GameValue NearestObjects(GameState* state, const GameValue& operand);
GameValue NearestBuilding(GameState* state, const GameValue& operand);
GameValue EntitiesOfType(GameState* state, const GameValue& typeName);
GameValue VehicleList(GameState* state);
GameValue DeadList(GameState* state);
GameValue CountSide(GameState* state, const GameValue& side, const GameValue& objects);
GameValue CountType(GameState* state, const GameValue& typeName, const GameValue& objects);
GameValue UnitsBelowHeight(GameState* state, const GameValue& objects, const GameValue& height);
GameValue RoadsConnectedTo(GameState* state, const GameValue& road);
GameValue BuildingPosition(GameState* state, const GameValue& building, const GameValue& index);
GameValue FindCover(GameState* state, const GameValue& unit, const GameValue& request);
GameValue NearTargets(GameState* state, const GameValue& unit, const GameValue& radius);
