#include "bindings/commands/handlers/near_queries.h"

#include <cmath>

#include <algorithm>
#include <limits>
#include <typeinfo>
#include <utility>

#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/object_placement.h"
#include "bindings/commands/handlers/side_commands.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_link.h"
#include "objects/object_type.h"
#include "src/base_world/landscape.h"
#include "world/entity_lists.h"
#include "world/vehicle_categories.h"
#include "world/world.h"
#include "world/world_object_queries.h"

namespace {

// nearestObject never looks farther than this.
constexpr float kNearestObjectRadius = 50.0f;
// What nearObjectsReady asks each cell's readiness with.
constexpr int32_t kReadyPreload = 10;
constexpr int kInlineTypes = 32;

// Made at the first use and taken while installedScan is null, so TheNearEntityScan has a scan to
// return at any time. Roads and buildings follow the same pattern.
NearEntityScan& StandInEntityScan() {
  static NearEntityScan scan;
  return scan;
}
// Not owned and never deleted here: whoever installs a scan must keep it alive until another one,
// or null, takes its place.
NearEntityScan* installedScan = nullptr;

ScriptRoadNetwork& StandInRoads() {
  static ScriptRoadNetwork roads;
  return roads;
}
ScriptRoadNetwork* installedRoads = nullptr;

ScriptBuildings& StandInBuildings() {
  static ScriptBuildings buildings;
  return buildings;
}
ScriptBuildings* installedBuildings = nullptr;

GameValue EmptyArray() { return GameValue(GameArrayType()); }
GameValue NullObject() { return GameValueFromWorldObject(nullptr); }

// Objects are added one by one, which can leave spare room; reallocating to the exact size drops
// it before a script keeps the array.
GameValue TrimmedArray(GameArrayType& objects) {
  objects.Realloc(objects.Size());
  return GameValue(objects);
}

Vector3 VisualPosition(const Object& object) { return object.GetVisualState().Position(); }

// Squared to save the root, so limits must be squared as well: 50 m is compared as 2500.
float Distance2(const Vector3& a, const Vector3& b) { return (a - b).SquaredSize(); }
// Leaves height out; nearestObjects sorts by this, though it selects by the full distance.
float DistanceXZ2(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// Equal to the radius still counts.
bool Within(const Vector3& point, const Vector3& centre, float radius) {
  return Distance2(point, centre) <= radius * radius;
}

// The entity lists of the World, four of a distributed list.
template <class Visit>
void VisitDistributed(EntitiesDistributed& lists, Visit&& visit) {
  for (int precision = 0; precision < 4; ++precision) {
    for (const Ref<Entity>& entity : lists[precision]) {
      if (entity != nullptr) visit(*entity);
    }
  }
}
template <class Visit>
void VisitList(const EntityList& list, Visit&& visit) {
  for (const Ref<Entity>& entity : list) {
    if (entity != nullptr) visit(*entity);
  }
}

// The position operand and the radius: false (the empty result) when the
// position cannot be read or either is not usable.
bool PlaceAndRadius(GameState& state, const GameValue& position, float radius, Vector3& place, float& used) {
  if (!GetWorldPosFromValue(state, place, position)) return false;
  // The second output is written only when the result is true, so callers must not read it after
  // false.
  return IsFinitePoint(place) && QueryRadius(radius, used);
}

// A type list from script names: each through the type bank, those
// without a type kept (they match nothing) or dropped as asked.
using TypeList = AutoArray<const EntityType*, MemAllocLocal<const EntityType*, kInlineTypes>>;

// Null entries are skipped, so a list of nothing but unknown names matches no object. An empty
// list gives false too, which is why callers that take it as "any type" test Empty() first.
bool DerivesFromAny(const ObjectType* type, const TypeList& types) {
  for (int i = 0; i < types.Size(); ++i) {
    if (types[i] != nullptr && TypeDerivesFrom(type, types[i])) return true;
  }
  return false;
}

// The nearest object (any kind) within 50 m whose type derives from the
// named class when a name is given; strictly nearer wins.
GameValue NearestOfType(const Vector3& place, const char* typeName) {
  Landscape* const landscape = ScriptLandscape();
  if (landscape == nullptr || !IsFinitePoint(place)) return NullObject();
  const bool anyType = typeName == nullptr || typeName[0] == '\0';
  // Starting from the squared limit lets one comparison serve as both range test and nearest test.
  // An object at exactly 50 m has 2500 and is refused, whereas Within would accept it.
  float best = kNearestObjectRadius * kNearestObjectRadius;
  Object* found = nullptr;
  ForEachObjectInCells(*landscape, landscape->ObjectGridRange(place, place, kNearestObjectRadius), [&](Object& object) {
    const float distance2 = Distance2(VisualPosition(object), place);
    // The cheap distance test goes first, so the type is looked up only for objects that would
    // become the nearest.
    if (distance2 >= best) return true;
    if (!anyType && !TypeDerivesFromName(object.GetType(), typeName)) return true;
    best = distance2;
    found = &object;
    return true;
  });
  return GameValueFromWorldObject(found);
}

bool IsBuildingModel(const Object& object) {
  const LODShape* const shape = object.GetShape();
  // The building service is asked last, and only about models that have the building level.
  return shape != nullptr && shape->LevelByResolution(kBuildingLevelResolution) >= 0 &&
         TheScriptBuildings().IsBuilding(object);
}

}  // namespace

Landscape* ScriptLandscape() {
  zrn::BaseWorld* const world = zrn::GetLandscape();
  // Must come before typeid, which throws when applied to a dereferenced null pointer.
  if (world == nullptr) return nullptr;
  // Every spatial command asks this once per call: the running world is a
  // Landscape itself, told by its exact class without walking the class
  // hierarchy; anything else takes the full cast.
  if (typeid(*world) == typeid(Landscape)) return static_cast<Landscape*>(world);
  return dynamic_cast<Landscape*>(world);
}

// Refuses NaN, infinite and negative radii and cuts larger ones to kMaxQueryRadius, which bounds
// the number of cells a script can make a query walk. Zero is valid. On false the output is left
// as it was.
bool QueryRadius(float radius, float& used) {
  if (!std::isfinite(radius) || radius < 0.0f) return false;
  used = std::min(radius, kMaxQueryRadius);
  return true;
}

// Keeps NaN and infinity out of the grid and distance calculations. A NaN distance makes every
// comparison false, so a test such as "distance2 >= best" would let each object through as a
// nearer one.
bool IsFinitePoint(const Vector3& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// Walks the cells column by column. The end indices are exclusive: xBeg 3 and xEnd 5 visit columns
// 3 and 4, and equal bounds visit none. A visitor returns true to go on; its first false ends the
// whole walk, not just the cell, and becomes the result.
bool ForEachObjectInCells(Landscape& landscape, const GridRect& cells, const std::function<bool(Object&)>& visit) {
  for (int x = cells.xBeg; x < cells.xEnd; ++x) {
    for (int z = cells.zBeg; z < cells.zEnd; ++z) {
      // The reference is held until the cell is done, so the list stays in use while its objects
      // are visited.
      ObjectListRef list = landscape.UseObjects(x, z, 0);
      if (list.IsNull()) continue;
      // By index: a visit may not add to the list, but the vector may be
      // read again after a reallocation elsewhere.
      const std::vector<Ref<Object>>& objects = list->Objects();
      for (size_t i = 0; i < objects.size(); ++i) {
        // A counted copy, so the object outlives its own visit even if the visitor causes the list
        // to let go of it.
        const Ref<Object> object = objects[i];
        if (object != nullptr && !visit(*object)) return false;
      }
    }
  }
  return true;
}

namespace {

// The entities of the cells covering the circle: the entries each cell
// gained at run time (the World's entities), those whose position lies
// within the radius.
class ScanNearEntitiesQuery final : public ObjectGridVisitor {
 public:
  explicit ScanNearEntitiesQuery(const std::function<void(Entity&)>& visit) : visit_(visit) {}
  bool Accept(Object& object) override { return AsWorldEntity(&object) != nullptr; }
  bool Visit(Object& object, float) override {
    // Needs no null test, because Accept lets through only objects for which the same conversion
    // succeeds.
    visit_(*AsWorldEntity(&object));
    return true;
  }

 private:
  // Only a reference: the caller's function must outlive the query. ForEachEntityAround meets this
  // by keeping the query on its own stack for a single call.
  const std::function<void(Entity&)>& visit_;
};

}  // namespace

void NearEntityScan::ForEachEntityAround(const Vector3& centre, float radius,
                                         const std::function<void(Entity&)>& visit) {
  Landscape* const landscape = ScriptLandscape();
  // Without a landscape nothing is visited, which callers see as a place with no entities.
  if (landscape == nullptr) return;
  ScanNearEntitiesQuery query(visit);
  ::ForEachObjectAround(*landscape, query, centre, radius,
                        object_grid_flags::kAdded | object_grid_flags::kPositionInside);
}

NearEntityScan& TheNearEntityScan() { return installedScan != nullptr ? *installedScan : StandInEntityScan(); }
NearEntityScan* InstallNearEntityScan(NearEntityScan* scan) { return std::exchange(installedScan, scan); }

bool ScriptRoadNetwork::IsOnRoad(const Vector3&, float, float) { return false; }
// This answer makes roadsConnectedTo log its warning and return an empty array while no road
// network is installed.
bool ScriptRoadNetwork::ConnectedRoads(const Object&, std::vector<Object*>&) { return false; }
ScriptRoadNetwork& TheScriptRoadNetwork() { return installedRoads != nullptr ? *installedRoads : StandInRoads(); }
ScriptRoadNetwork* InstallScriptRoadNetwork(ScriptRoadNetwork* network) {
  return std::exchange(installedRoads, network);
}

// Without an installed service, having paths is what makes an object a building.
bool ScriptBuildings::IsBuilding(const Object& object) { return object.GetPaths() != nullptr; }
ScriptBuildings& TheScriptBuildings() {
  return installedBuildings != nullptr ? *installedBuildings : StandInBuildings();
}
ScriptBuildings* InstallScriptBuildings(ScriptBuildings* buildings) {
  return std::exchange(installedBuildings, buildings);
}

GameValue NearObjects(GameState* state, const GameValue& position, const GameValue& range) {
  if (!CheckServerRole(*state, "nearObjects")) return GameValue();
  Vector3 place;
  if (!GetWorldPosFromValue(*state, place, position)) return EmptyArray();
  float radius = 0.0f;
  const EntityType* type = nullptr;
  if (range.GetType() == GameArray) {
    const GameArrayType& pair = range.GetArray();
    if (!CheckArraySize(*state, pair, 2) || !CheckType(*state, pair[0], GameString) ||
        !CheckType(*state, pair[1], GameScalar)) {
      return EmptyArray();
    }
    type = GVehicleTypeBank().New(pair[0].GetString().CStr());
    // An unknown class must end the query here: below, a null type means that no type was asked
    // for, and every typed object in range would be returned.
    if (type == nullptr) return EmptyArray();
    radius = pair[1].GetScalar();
  } else {
    radius = range.GetScalar();
  }
  Landscape* const landscape = ScriptLandscape();
  float used = 0.0f;
  if (landscape == nullptr || !IsFinitePoint(place) || !QueryRadius(radius, used)) return EmptyArray();
  GameArrayType found;
  ForEachObjectInCells(*landscape, landscape->ObjectGridRange(place, place, used), [&](Object& object) {
    if (!object.IsKindOf(NetworkObjectKind::ObjectTyped) || !Within(VisualPosition(object), place, used)) return true;
    // An object without a type can't match a named class, and is ruled out before the derivation
    // test.
    if (type != nullptr && (object.GetType() == nullptr || !TypeDerivesFrom(object.GetType(), type))) return true;
    found.Add(GameValueFromWorldObject(&object));
    return true;
  });
  return TrimmedArray(found);
}

GameValue NearEntities(GameState* state, const GameValue& position, const GameValue& range) {
  if (!CheckServerRole(*state, "nearEntities")) return GameValue();
  Vector3 place;
  if (!GetWorldPosFromValue(*state, place, position)) return EmptyArray();
  float radius = 0.0f;
  TypeList types;
  if (range.GetType() == GameArray) {
    const GameArrayType& pair = range.GetArray();
    if (!CheckArraySize(*state, pair, 2)) return EmptyArray();
    if (pair[0].GetType() == GameString) {
      if (const EntityType* const type = GVehicleTypeBank().New(pair[0].GetString().CStr())) types.Add(type);
    } else if (pair[0].GetType() == GameArray) {
      const GameArrayType& names = pair[0].GetArray();
      if (names.Size() > kMaxQueryTypeNames) {
        state->SetError(EvalDim, {names.Size(), kMaxQueryTypeNames});
        return EmptyArray();
      }
      for (int i = 0; i < names.Size(); ++i) {
        // Unknown names are dropped, so ["Car", "NoSuchClass"] searches for "Car" alone, provided
        // the bank knows that one.
        if (const EntityType* const type = GVehicleTypeBank().New(names[i].GetString().CStr())) types.Add(type);
      }
    } else {
      state->TypeError(GameArray, pair[0].GetType());
      return EmptyArray();
    }
    // No known type left, or an empty list from the script, gives no result. Going on would turn
    // the empty list into "any type", which is reserved for the form with a bare radius.
    if (types.Empty() || !CheckType(*state, pair[1], GameScalar)) return EmptyArray();
    radius = pair[1].GetScalar();
  } else {
    radius = range.GetScalar();
  }
  float used = 0.0f;
  if (!IsFinitePoint(place) || !QueryRadius(radius, used)) return EmptyArray();
  World* const world = GetWorld();
  // Entities of the static category are left out even when a requested type would match them.
  // Without a World the category is unknown and this filter is skipped.
  const EntityType* const staticType = world != nullptr ? world->Categories().Get(VehicleCategories::kStatic) : nullptr;
  GameArrayType found;
  TheNearEntityScan().ForEachEntityAround(place, used, [&](Entity& entity) {
    EntityAI* const ai = AsWorldEntityAI(&entity);
    if (ai == nullptr || ai->IsDestroyed()) return;
    if (staticType != nullptr && TypeDerivesFrom(ai->GetType(), staticType)) return;
    if (!types.Empty() && !DerivesFromAny(ai->GetType(), types)) return;
    found.Add(GameValueFromWorldObject(ai));
  });
  return TrimmedArray(found);
}

GameValue NearObjectsReady(GameState* state, const GameValue& position, const GameValue& radius) {
  Vector3 place;
  // Unusable input counts as ready, so a script that waits for true doesn't wait forever for a
  // place that can't be loaded.
  if (!GetWorldPosFromValue(*state, place, position)) return GameValue(true);
  Landscape* const landscape = ScriptLandscape();
  float used = 0.0f;
  if (landscape == nullptr || !IsFinitePoint(place) || !QueryRadius(radius.GetScalar(), used)) return GameValue(true);
  const GridRect cells = landscape->ObjectGridRange(place, place, used);
  bool ready = true;
  for (int x = cells.xBeg; x < cells.xEnd; ++x) {
    for (int z = cells.zBeg; z < cells.zEnd; ++z) {
      // Every cell is asked: each answer may start the cell's loading.
      if (!landscape->IsCellReady(x, z, kReadyPreload)) ready = false;
    }
  }
  return GameValue(ready);
}

GameValue NearRoads(GameState* state, const GameValue& position, const GameValue& radius) {
  Vector3 place;
  float used = 0.0f;
  if (!PlaceAndRadius(*state, position, radius.GetScalar(), place, used)) return EmptyArray();
  Landscape* const landscape = ScriptLandscape();
  if (landscape == nullptr) return EmptyArray();
  GameArrayType found;
  ForEachObjectInCells(*landscape, landscape->ObjectGridRange(place, place, used), [&](Object& object) {
    // The distance is taken to the position of the piece, so a long segment that reaches into the
    // circle is left out when its own position lies outside.
    if (object.GetObjectKind() == ObjectKind::Road && Within(VisualPosition(object), place, used)) {
      found.Add(GameValueFromWorldObject(&object));
    }
    return true;
  });
  return TrimmedArray(found);
}

GameValue NearestObjectOf(GameState* state, const GameValue& operand) {
  Vector3 place;
  // The whole operand is first tried as a position, which covers the form without a type. For a
  // pair such as [[100, 200, 0], "House"] this fails and leaves an error in the state, which the
  // path below has to clear.
  if (GetWorldPosFromValue(*state, place, operand)) return NearestOfType(place, "");
  if (operand.GetType() != GameArray) return NullObject();
  const GameArrayType& pair = operand.GetArray();
  // This overload takes no state and so reports nothing itself; when the pair is unusable too, the
  // error of the first attempt remains for the script.
  if (pair.Size() != 2 || pair[1].GetType() != GameString || !GetWorldPosFromValue(place, pair[0])) {
    return NullObject();
  }
  // The array was no position, but it is a position and a type name.
  state->SetError(EvalOK);
  return NearestOfType(place, pair[1].GetString().CStr());
}

GameValue NearestObjectOfType(GameState* state, const GameValue& position, const GameValue& typeName) {
  Vector3 place;
  if (!GetWorldPosFromValue(*state, place, position)) return NullObject();
  return NearestOfType(place, typeName.GetString().CStr());
}

GameValue NearestObjectWithId(GameState* state, const GameValue& position, const GameValue& id) {
  Vector3 place;
  if (!GetWorldPosFromValue(*state, place, position) || !IsFinitePoint(place)) return NullObject();
  Landscape* const landscape = ScriptLandscape();
  // The id is tested for being finite before it is rounded, since NaN and infinity have no integer
  // value.
  if (landscape == nullptr || !std::isfinite(id.GetScalar())) return NullObject();
  // The link stays in a local variable, so the object it found remains held until the script value
  // has been made.
  const ObjectLink found = landscape->FindStaticObjectNear(RoundToInt(id.GetScalar()), place);
  return GameValueFromWorldObject(found.Get());
}

GameValue NearestObjects(GameState* state, const GameValue& operand) {
  const GameArrayType& elements = operand.GetArray();
  if (!CheckArraySize(*state, elements, 3)) return EmptyArray();
  Vector3 place;
  if (!GetWorldPosFromValue(*state, place, elements[0])) return EmptyArray();
  if (!CheckType(*state, elements[1], GameArray)) return EmptyArray();
  const GameArrayType& names = elements[1].GetArray();
  if (names.Size() > kMaxQueryTypeNames) {
    state->SetError(EvalDim, {names.Size(), kMaxQueryTypeNames});
    return EmptyArray();
  }
  TypeList types;
  for (int i = 0; i < names.Size(); ++i) {
    if (!CheckType(*state, names[i], GameString)) return EmptyArray();
    // A name without a type stays: it matches nothing, but the list is
    // not empty.
    types.Add(GVehicleTypeBank().New(names[i].GetString().CStr()));
  }
  if (!CheckType(*state, elements[2], GameScalar)) return EmptyArray();
  Landscape* const landscape = ScriptLandscape();
  float used = 0.0f;
  if (landscape == nullptr || !IsFinitePoint(place) || !QueryRadius(elements[2].GetScalar(), used)) {
    return EmptyArray();
  }
  std::vector<std::pair<float, Object*>> found;
  ForEachObjectInCells(*landscape, landscape->ObjectGridRange(place, place, used), [&](Object& object) {
    const Vector3 at = VisualPosition(object);
    // Selection uses the distance in all three dimensions, the order below only the horizontal
    // one. With a radius of 50, an object 30 m up and 1 m aside is in range and sorts by 1, ahead
    // of one on the ground 10 m away, which sorts by 100.
    if (!Within(at, place, used)) return true;
    // An empty list from the script means any object here, unlike in nearEntities. With names
    // given, only AI entities can match, so plain map objects drop out.
    if (!types.Empty()) {
      const EntityAI* const ai = AsWorldEntityAI(&object);
      if (ai == nullptr || !DerivesFromAny(ai->GetType(), types)) return true;
    }
    found.emplace_back(DistanceXZ2(at, place), &object);
    return true;
  });
  // The sort isn't stable: objects at equal distances may come out in either order.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  GameArrayType objects;
  // Makes room for all results at once, so the additions below need no growth.
  objects.Realloc(static_cast<int>(found.size()));
  for (const auto& [distance, object] : found) objects.Add(GameValueFromWorldObject(object));
  return GameValue(objects);
}

GameValue NearestBuilding(GameState* state, const GameValue& operand) {
  Vector3 place;
  if (operand.GetType() == GameObject) {
    const Object* const object = GameValueToWorldObject(operand);
    // A null object ends the query quietly; it isn't tried as a position.
    if (object == nullptr) return NullObject();
    place = VisualPosition(*object);
  } else if (!GetWorldPosFromValue(*state, place, operand)) {
    return NullObject();
  }
  if (!IsFinitePoint(place)) return NullObject();
  // There is no radius: the first building found is accepted at any distance, and later ones have
  // to be strictly nearer.
  float best = std::numeric_limits<float>::max();
  // Held: a listed object's cell may go back to the cache once its link
  // lets go.
  Ref<Object> found;
  // Shared by the World's lists and the landscape's listing, so the best distance carries over
  // from one to the other and the result is the nearest of both.
  const auto consider = [&](Object& candidate) {
    if (!IsBuildingModel(candidate)) return;
    const float distance2 = Distance2(VisualPosition(candidate), place);
    if (distance2 < best) {
      best = distance2;
      found = &candidate;
    }
  };
  if (World* const world = GetWorld()) {
    VisitDistributed(world->SlowVehicles(), consider);
    VisitList(world->VerySlowVehicles(), consider);
  }
  if (Landscape* const landscape = ScriptLandscape()) {
    for (const Landscape::ListedObject& listed : landscape->ListedObjects()) {
      // The listing keeps a static object's id alone; a locked copy of the
      // link finds the object (reading its cell when needed) and keeps the
      // cell in use while the object is tested.
      const ObjectLink held(listed.object);
      Object* const object = held.Get();
      if (object != nullptr && AsWorldEntityAI(object) != nullptr) consider(*object);
    }
  }
  return GameValueFromWorldObject(found.Get());
}

GameValue EntitiesOfType(GameState* state, const GameValue& typeName) {
  if (!CheckServerRole(*state, "entities")) return GameValue();
  GameArrayType found;
  World* const world = GetWorld();
  if (world == nullptr) return EmptyArray();
  const RString name = typeName.GetString();
  // Only the World's Vehicles() lists are searched; entities in the slow lists don't appear, even
  // with an empty name.
  VisitDistributed(world->Vehicles(), [&](Entity& entity) {
    if (name.IsEmpty() || TypeDerivesFromName(entity.GetType(), name.CStr())) {
      found.Add(GameValueFromWorldObject(&entity));
    }
  });
  return TrimmedArray(found);
}

GameValue VehicleList(GameState*) {
  GameArrayType found;
  World* const world = GetWorld();
  if (world == nullptr) return EmptyArray();
  VisitDistributed(world->Vehicles(), [&](Entity& entity) {
    if (AsWorldEntityAI(&entity) != nullptr && !entity.IsKindOf(NetworkObjectKind::Person)) {
      found.Add(GameValueFromWorldObject(&entity));
    }
  });
  return TrimmedArray(found);
}

GameValue DeadList(GameState*) {
  GameArrayType found;
  World* const world = GetWorld();
  if (world == nullptr) return EmptyArray();
  const auto consider = [&](Entity& entity) {
    // The meaning of dead depends on the kind: a person counts when destroyed, a transport when it
    // is a wreck. Any other entity gives false whatever its state, so destroyed objects of other
    // kinds aren't listed.
    const bool dead = entity.IsKindOf(NetworkObjectKind::Person)
                          ? entity.IsDestroyed()
                          : entity.IsKindOf(NetworkObjectKind::Transport) && entity.IsWreck();
    if (dead) found.Add(GameValueFromWorldObject(&entity));
  };
  VisitDistributed(world->Vehicles(), consider);
  VisitDistributed(world->SlowVehicles(), consider);
  VisitList(world->VerySlowVehicles(), consider);
  for (const Ref<Entity>& entity : world->OutVehicles()) {
    if (entity != nullptr) consider(*entity);
  }
  return TrimmedArray(found);
}

GameValue CountSide(GameState* state, const GameValue& side, const GameValue& objects) {
  const GameArrayType& elements = objects.GetArray();
  int count = 0;
  for (int i = 0; i < elements.Size(); ++i) {
    // Elements that are no objects or no AI entities are passed over without an error, so a mixed
    // array still gives a count.
    if (elements[i].GetType() != GameObject || AsWorldEntityAI(GameValueToWorldObject(elements[i])) == nullptr) continue;
    // Compared through the script's own side equality, so the count agrees with what a script
    // would get by comparing each side itself.
    if (SideEqual(state, ObjectSide(state, elements[i]), side).GetBool()) ++count;
  }
  return GameValue(static_cast<float>(count));
}

GameValue CountType(GameState*, const GameValue& typeName, const GameValue& objects) {
  const EntityType* const type = GVehicleTypeBank().New(typeName.GetString().CStr());
  // Tested before the loop because a class the bank doesn't know can have no members; the count is
  // 0 and no error is raised.
  if (type == nullptr) return GameValue(0.0f);
  const GameArrayType& elements = objects.GetArray();
  int count = 0;
  for (int i = 0; i < elements.Size(); ++i) {
    if (elements[i].GetType() != GameObject) continue;
    const EntityAI* const ai = AsWorldEntityAI(GameValueToWorldObject(elements[i]));
    if (ai != nullptr && TypeDerivesFrom(ai->GetType(), type)) ++count;
  }
  return GameValue(static_cast<float>(count));
}

GameValue UnitsBelowHeight(GameState*, const GameValue& objects, const GameValue& height) {
  const GameArrayType& elements = objects.GetArray();
  const float limit = height.GetScalar();
  Landscape* const landscape = ScriptLandscape();
  GameArrayType found;
  for (int i = 0; i < elements.Size(); ++i) {
    if (elements[i].GetType() != GameObject) continue;
    Object* const object = GameValueToWorldObject(elements[i]);
    if (object == nullptr) continue;
    const Matrix4 world = ObjectWorldTransform(*object);
    // Height is measured from the point where the model touches the ground, not from its origin,
    // so the model's own offset doesn't count as altitude.
    const Vector3 contact = world.TransformPoint(object->GetLandContactOffset());
    // The terrain is read below the object's position. Without a landscape it is taken as 0, and
    // the limit then applies to the contact point's plain y.
    const float terrain = landscape != nullptr ? landscape->SurfaceY(world.position.x, world.position.z) : 0.0f;
    // Strictly below: contact at 105 over terrain at 100 is a height of 5, listed for a limit of 6
    // but not for 5.
    if (contact.y - terrain < limit) found.Add(elements[i]);
  }
  return TrimmedArray(found);
}

GameValue RoadsConnectedTo(GameState*, const GameValue& road) {
  const Object* const object = GameValueToWorldObject(road);
  if (object == nullptr) return EmptyArray();
  std::vector<Object*> connected;
  // False means the piece isn't known as a road and is logged. A known road without neighbours
  // gives true and an empty array, with no warning.
  if (!TheScriptRoadNetwork().ConnectedRoads(*object, connected)) {
    LstF("Warning: roadsConnectedTo did not found the input road segment");
    return EmptyArray();
  }
  GameArrayType found;
  for (Object* piece : connected) found.Add(GameValueFromWorldObject(piece));
  return TrimmedArray(found);
}

GameValue BuildingPosition(GameState*, const GameValue&, const GameValue&) { return ScriptPosition(Vector3{}); }

GameValue FindCover(GameState* state, const GameValue& unit, const GameValue& request) {
  const Object* const object = GameValueToWorldObject(unit);
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::EntityAIFull)) return NullObject();
  const GameArrayType& elements = request.GetArray();
  if (elements.Size() < 3) {
    state->SetError(EvalDim, {elements.Size(), 3});
    return NullObject();
  }
  Vector3 point;
  for (int i = 0; i < 2; ++i) {
    if (elements[i].GetType() != GameObject && !CheckType(*state, elements[i], GameArray)) return NullObject();
    // Both elements have to give a position; a null or unreadable one ends the command before the
    // later elements are checked.
    if (!GetWorldPosFromValue(*state, point, elements[i])) return NullObject();
  }
  if (elements.Size() > 4 && !CheckType(*state, elements[4], GameArray)) return NullObject();
  if (elements.Size() > 5 && !CheckType(*state, elements[5], GameObject)) return NullObject();
  if (!CheckType(*state, elements[2], GameScalar)) return NullObject();
  if (elements.Size() == 4 && !CheckType(*state, elements[3], GameScalar)) return NullObject();
  LstF("MicroAI: Command findCover not implemented (%s)", object->GetDebugName());
  return NullObject();
}

GameValue NearTargets(GameState*, const GameValue&, const GameValue&) { return EmptyArray(); }
