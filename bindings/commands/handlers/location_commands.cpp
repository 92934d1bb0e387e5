/*
 * Carries out the location commands on script values: a handler unwraps its operands, works on the
 * Location behind them and wraps the outcome again. Locations come from two places, the World's
 * list that CreateLocation adds to and the quad tree of static ones, and the nearest searches
 * merge both. Most setters go through DynamicOf, so on a static or null location they do nothing
 * and raise no error, while the side and variable setters take a static one too. Getters answer a
 * null location with a neutral value such as zero, an empty text or an unknown side.
 */
#include "bindings/commands/handlers/location_commands.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/location_value.h"
#include "bindings/commands/values/script_surface_heights.h"
#include "exprscript/game_var_space.h"
#include "missions/locations/dynamic_location.h"
#include "missions/locations/world_locations.h"
#include "missions/records/location_quad_tree.h"
#include "objects/object.h"
#include "world/world.h"

namespace location_commands {

// Scripts give and read directions in degrees, while Location keeps its angle in radians: setting
// 90 stores about 1.5708, and reading multiplies it back to about 90.
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kDegreesToRadians = 0.017453292f;
// The answer of LocationDistance when an operand gives no point; being huge, it fails a script's
// "nearer than" test instead of passing it as 0 would.
constexpr float kNoDistance = 1e10f;
// The starting bound of NearestOf, compared with squared distances, so it stands for 1e15 in plain
// units.
constexpr float kFarAway = 1e30f;

// Leaves out height and the square root: points 60 and 80 apart on x and z give 3600 + 6400 =
// 10000. Whatever it is compared with must be squared as well.
float SquaredDistanceXZ(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// [x, z, height above the surface].
GameValue ScriptPositionAboveSurface(const Vector3& point) {
  // Only the height changes: a point at y 105 over a surface at 100 is given to the script as
  // height 5. The surface is taken at the point's own x and z.
  Vector3 script = point;
  script.y -= TheScriptSurfaceHeights().SurfaceYAboveWater(point.x, point.z);
  return ScriptPosition(script);
}

// The location a script may change; null for a static or null location.
Location* DynamicOf(const GameValue& value) {
  // Null covers both refusals, so a setter needs one test and cannot tell a static location from a
  // null one.
  Location* const location = GetLocationFromValue(value);
  return location != nullptr && location->IsDynamic() ? location : nullptr;
}

// Variable names are stored and looked up through this, so "MyVar" and "myvar" are one variable; a
// new access path must fold names the same way or it will miss them. The cast to unsigned char is
// needed because std::tolower is undefined for negative values other than EOF.
RString LowerCase(const RString& name) {
  std::string lower = name.CStr();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return RString(lower.c_str());
}

// The nearest location of the World's list passing the filter (strictly
// nearer replaces), then a static one strictly nearer than it.
template <class Filter, class StaticSearch>
Location* NearestOf(const Vector3& center, const Filter& filter, const StaticSearch& staticSearch) {
  // Stays null when nothing in the list passes the filter; the static search then starts from the
  // full kFarAway bound.
  Location* best = nullptr;
  float bestDistance = kFarAway;
  for (const Ref<Location>& location : TheWorldLocations().Items()) {
    if (!filter(*location)) continue;
    const float d = SquaredDistanceXZ(location->GetPosition(), center);
    // Of two equally near locations the earlier in the list wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = location.Get();
    }
  }
  // The bound handed over is a squared distance. Any non-null result replaces the best without
  // another comparison, so the search itself must return only locations strictly nearer than the
  // bound.
  Location* const nearerStatic = staticSearch(bestDistance);
  return nearerStatic != nullptr ? nearerStatic : best;
}

// A location's position or a position operand; false when neither can be
// had (a null location, a position that cannot be read).
bool DistancePoint(GameState& state, const GameValue& operand, Vector3& point) {
  // The type is tested first because a location value has to be read through its Location; every
  // other type is treated as a position.
  if (operand.GetType() == GameLocation) {
    const Location* const location = GetLocationFromValue(operand);
    if (location == nullptr) return false;
    point = location->GetPosition();
    return true;
  }
  return GetWorldPosFromValue(state, point, operand);
}

// Called back with an object's id once InstallLocationObjectFinder has registered it. The World is
// fetched on each call, so registering may come before a World exists; until then the answer is
// null.
Object* FindEntityById(int64_t objectId) {
  World* const world = GetWorld();
  if (world == nullptr) return nullptr;
  Object* const object = world->FindObjectById(objectId).Get();
  // Only an AI entity can be attached.
  return AsWorldEntityAI(object) != nullptr ? object : nullptr;
}

}  // namespace location_commands


GameValue LocationNull(GameState*) {
  return CreateLocationValue(nullptr);
}

// The operand is [type name, position, number, number]. The size test must stay first, since the
// elements are indexed right after it. Any bad element gives the null location before anything is
// made.
GameValue CreateLocation(GameState* state, const GameValue& operand) {
  const GameArrayType& elements = operand.GetArray();
  if (!CheckArraySize(*state, elements, 4) || !CheckType(*state, elements[0], GameString))
    return CreateLocationValue(nullptr);
  Vector3 position;
  if (!GetWorldPosFromValue(*state, position, elements[1])) return CreateLocationValue(nullptr);
  if (!CheckType(*state, elements[2], GameScalar) || !CheckType(*state, elements[3], GameScalar))
    return CreateLocationValue(nullptr);
  // The Ref owns the new location until the list takes it; when Add refuses, it is released on
  // return and the script gets the null location.
  Ref<Location> location(new DynamicLocation(elements[0].GetString().CStr(), position, elements[2].GetScalar(),
                                             elements[3].GetScalar()));
  if (!TheWorldLocations().Add(location)) return CreateLocationValue(nullptr);
  return CreateLocationValue(location.Get());
}

GameValue DeleteLocation(GameState*, const GameValue& value) {
  if (const Location* const location = location_commands::DynamicOf(value)) TheWorldLocations().Remove(location);
  return {};
}

// Filters by the distance from one point and sorts by the distance from another, which is the same
// point unless a fourth element is given. Each early return gives an empty array, so a script can
// count the result without testing it first.
GameValue NearestLocations(GameState* state, const GameValue& operand) {
  GameArrayType result;
  const GameArrayType& elements = operand.GetArray();
  // Checked by hand because two sizes are valid; the error names 3 as the expected one.
  if (elements.Size() != 3 && elements.Size() != 4) {
    state->SetError(EvalDim, {elements.Size(), 3});
    return GameValue(result);
  }
  Vector3 center;
  if (!GetWorldPosFromValue(*state, center, elements[0])) return GameValue(result);
  if (!CheckType(*state, elements[1], GameArray)) return GameValue(result);
  std::vector<Ref<LocationType>> types;
  for (const GameValue& name : elements[1].GetArray()) {
    const RString typeName = name.GetString();
    // Empty names are dropped, so they match nothing here, unlike in NearestLocation, where an
    // empty name means any type.
    if (!typeName.IsEmpty()) types.push_back(GLocationTypeBank().FindOrLoad(typeName.CStr()));
  }
  if (!CheckType(*state, elements[2], GameScalar)) return GameValue(result);
  const float distance = elements[2].GetScalar();
  // Without a fourth element the sort point stays the search centre.
  Vector3 origin = center;
  if (elements.Size() == 4 && !GetWorldPosFromValue(*state, origin, elements[3])) return GameValue(result);
  // Squared once so that both sources compare without square roots; the quad tree is given this
  // squared value, not the radius.
  const float limit = distance * distance;
  const auto typeListed = [&types](const Location& location) {
    return std::any_of(types.begin(), types.end(),
                       [&location](const Ref<LocationType>& type) { return type == location.type; });
  };
  std::vector<std::pair<float, Ref<Location>>> candidates;
  for (const Ref<Location>& location : TheWorldLocations().Items()) {
    // The limit is exclusive: with distance 100, a location 60 and 80 away has 10000, which is not
    // below 10000, and is left out.
    if (typeListed(*location) && location_commands::SquaredDistanceXZ(location->GetPosition(), center) < limit)
      candidates.emplace_back(0.0f, location);
  }
  // Without a current index only the World's list contributes.
  if (const LocationQuadTree* const index = CurrentLocationIndex()) {
    for (Location* const location : index->FindInRadius(center, types, limit)) candidates.emplace_back(0.0f, location);
  }
  // The zero keys put in above are placeholders; they must all be filled in before the sort, which
  // looks at nothing else. Equal keys come out in no fixed order, as std::sort is not stable.
  for (auto& [key, location] : candidates) key = location_commands::SquaredDistanceXZ(location->GetPosition(), origin);
  std::sort(candidates.begin(), candidates.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& candidate : candidates) result.Add(CreateLocationValue(candidate.second.Get()));
  return GameValue(result);
}

GameValue NearestLocation(GameState* state, const GameValue& operand) {
  const GameArrayType& elements = operand.GetArray();
  if (!CheckArraySize(*state, elements, 2)) return CreateLocationValue(nullptr);
  Vector3 center;
  if (!GetWorldPosFromValue(*state, center, elements[0]) || !CheckType(*state, elements[1], GameString))
    return CreateLocationValue(nullptr);
  const RString typeName = elements[1].GetString();
  // Holds the type for the whole search, because the filter and the quad tree use only the raw
  // pointer taken from it. It stays null for an empty name, and the filter then accepts every
  // type.
  Ref<LocationType> type;
  if (!typeName.IsEmpty()) type = GLocationTypeBank().FindOrLoad(typeName.CStr());
  const LocationType* const wanted = type.Get();
  Location* const found = location_commands::NearestOf(
      center, [wanted](const Location& location) { return wanted == nullptr || location.type.Get() == wanted; },
      [&](float best) -> Location* {
        const LocationQuadTree* const index = CurrentLocationIndex();
        return index != nullptr ? index->FindNearest(center, wanted, best) : nullptr;
      });
  return CreateLocationValue(found);
}

// The same search as NearestLocation with another filter: only locations with a non-empty speech
// list count, in both sources.
GameValue NearestLocationWithDubbing(GameState* state, const GameValue& operand) {
  Vector3 center;
  if (!GetWorldPosFromValue(*state, center, operand)) return CreateLocationValue(nullptr);
  Location* const found = location_commands::NearestOf(
      center, [](const Location& location) { return !location.speech.empty(); },
      [&](float best) -> Location* {
        const LocationQuadTree* const index = CurrentLocationIndex();
        return index != nullptr ? index->FindNearestWithSpeech(center, best) : nullptr;
      });
  return CreateLocationValue(found);
}

// Reads the position field itself, where LocationPosition asks GetPosition(), the position that
// the searches and the distance use.
GameValue LocationStoredPosition(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  if (location == nullptr) return ScriptPosition(Vector3(0, 0, 0));
  return location_commands::ScriptPositionAboveSurface(location->position);
}

GameValue LocationPosition(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  if (location == nullptr) return ScriptPosition(Vector3(0, 0, 0));
  return location_commands::ScriptPositionAboveSurface(location->GetPosition());
}

GameValue LocationDirection(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  // The angle is not wrapped: a direction set as 450 reads back as about 450, not 90.
  return GameValue(location != nullptr ? location->angle * location_commands::kRadiansToDegrees : 0.0f);
}

GameValue LocationSize(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  GameArrayType size;
  size.Add(GameValue(location != nullptr ? location->a : 0.0f));
  size.Add(GameValue(location != nullptr ? location->b : 0.0f));
  return GameValue(size);
}

GameValue LocationTypeName(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  // An empty text means either a null location or one without a type; LocationIsNull tells them
  // apart.
  if (location == nullptr || location->type.IsNull()) return GameValue(RString());
  return GameValue(location->type->name);
}

GameValue LocationImportance(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  return GameValue(location != nullptr ? location->importance : 0.0f);
}

GameValue LocationVariableName(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  return GameValue(location != nullptr ? location->varName : RString());
}

GameValue LocationClassName(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  return GameValue(location != nullptr ? location->className : RString());
}

GameValue LocationText(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  return GameValue(location != nullptr ? location->text : RString());
}

GameValue LocationRectangular(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  return GameValue(location != nullptr && location->rectangular);
}

GameValue LocationAttachedObject(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  return GameValueFromWorldObject(location != nullptr ? location->attached.Get() : nullptr);
}

GameValue LocationSide(GameState*, const GameValue& value) {
  const Location* const location = GetLocationFromValue(value);
  return GameValueExt(static_cast<TargetSide>(location != nullptr ? location->side : TSideUnknown));
}

GameValue LocationIsNull(GameState*, const GameValue& value) {
  return GameValue(GetLocationFromValue(value) == nullptr);
}

GameValue LocationSetPosition(GameState* state, const GameValue& value, const GameValue& position) {
  Location* const location = location_commands::DynamicOf(value);
  if (location == nullptr) return {};
  Vector3 point;
  // The point is read into a local first, so an unreadable position leaves both the location and
  // the list order as they were.
  if (!GetWorldPosFromValue(*state, point, position)) return {};
  location->position = point;
  // List order matters to NearestOf, where the first of equally near locations wins, so moving a
  // location can change which one is found.
  TheWorldLocations().MoveToEnd(location);
  return {};
}

GameValue LocationSetDirection(GameState*, const GameValue& value, const GameValue& degrees) {
  if (Location* const location = location_commands::DynamicOf(value)) location->angle = degrees.GetScalar() * location_commands::kDegreesToRadians;
  return {};
}

GameValue LocationSetSize(GameState* state, const GameValue& value, const GameValue& size) {
  Location* const location = location_commands::DynamicOf(value);
  if (location == nullptr) return {};
  const GameArrayType& elements = size.GetArray();
  // Both elements are checked before either is stored, so a bad second one does not leave a
  // half-changed size.
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameScalar) ||
      !CheckType(*state, elements[1], GameScalar))
    return {};
  location->a = elements[0].GetScalar();
  location->b = elements[1].GetScalar();
  return {};
}

// Takes the type from the same bank as the nearest searches, which match types by pointer and not
// by name.
GameValue LocationSetType(GameState*, const GameValue& value, const GameValue& typeName) {
  if (Location* const location = location_commands::DynamicOf(value))
    location->type = GLocationTypeBank().FindOrLoad(typeName.GetString().CStr());
  return {};
}

GameValue LocationSetImportance(GameState*, const GameValue& value, const GameValue& importance) {
  if (Location* const location = location_commands::DynamicOf(value)) location->importance = importance.GetScalar();
  return {};
}

GameValue LocationSetName(GameState*, const GameValue& value, const GameValue& name) {
  if (Location* const location = location_commands::DynamicOf(value)) location->varName = name.GetString();
  return {};
}

GameValue LocationSetText(GameState*, const GameValue& value, const GameValue& text) {
  if (Location* const location = location_commands::DynamicOf(value)) location->text = text.GetString();
  return {};
}

GameValue LocationSetRectangular(GameState*, const GameValue& value, const GameValue& rectangular) {
  if (Location* const location = location_commands::DynamicOf(value)) location->rectangular = rectangular.GetBool();
  return {};
}

GameValue LocationAttachObject(GameState*, const GameValue& value, const GameValue& object) {
  Location* const location = location_commands::DynamicOf(value);
  if (location == nullptr) return {};
  Object* const attached = GameValueToWorldObject(object);
  // An object that is null or not an AI entity clears the attachment instead of keeping the old
  // one, which gives scripts a way to detach.
  location->attached.Set(AsWorldEntityAI(attached) != nullptr ? attached : nullptr);
  return {};
}

// Uses GetLocationFromValue and not DynamicOf, so static locations can be given a side as well.
GameValue LocationSetSide(GameState*, const GameValue& value, const GameValue& side) {
  Location* const location = GetLocationFromValue(value);
  if (location == nullptr) return {};
  // The type test guards the cast to GameDataSide. A value of another type is not ignored: it
  // resets the side to unknown.
  location->side = side.GetType() == GameSide ? static_cast<const GameDataSide*>(side.GetData())->GetSide()
                                               : int32_t{TSideUnknown};
  return {};
}

// The pair is [name, value], and the value may be of any type. Static locations are accepted here
// too.
GameValue LocationSetVariable(GameState* state, const GameValue& value, const GameValue& pair) {
  Location* const location = GetLocationFromValue(value);
  if (location == nullptr) return {};
  const GameArrayType& elements = pair.GetArray();
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameString)) return {};
  if (GameVarSpace* const variables = location->GetVars())
    variables->VarSet(location_commands::LowerCase(elements[0].GetString()).CStr(), elements[1], false);
  return {};
}

GameValue LocationGetVariable(GameState*, const GameValue& value, const GameValue& name) {
  const Location* const location = GetLocationFromValue(value);
  const GameVarSpace* const variables = location != nullptr ? location->GetVars() : nullptr;
  GameValue found;
  // A null location, one without variables and an unknown name all end in the same empty value.
  if (variables == nullptr || !variables->VarGet(location_commands::LowerCase(name.GetString()).CStr(), found)) return {};
  return found;
}

GameValue PositionInLocation(GameState* state, const GameValue& position, const GameValue& value) {
  Vector3 point;
  // An unreadable position and a null location both count as outside.
  if (!GetWorldPosFromValue(*state, point, position)) return GameValue(false);
  const Location* const location = GetLocationFromValue(value);
  return GameValue(location != nullptr && location->IsInside(point));
}

GameValue LocationDistance(GameState* state, const GameValue& left, const GameValue& right) {
  Vector3 from;
  Vector3 to;
  // The right operand is not read once the left one has failed.
  if (!location_commands::DistancePoint(*state, left, from) || !location_commands::DistancePoint(*state, right, to)) return GameValue(location_commands::kNoDistance);
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float dz = to.z - from.z;
  // Height counts here, unlike in the nearest searches: offsets of 2, 3 and 6 give 4 + 9 + 36 =
  // 49, so the distance is 7.
  const float squared = dx * dx + dy * dy + dz * dz;
  return GameValue(squared > FLT_MIN ? std::sqrt(squared) : 0.0f);
}

GameValue LocationEqual(GameState*, const GameValue& left, const GameValue& right) {
  const Location* const a = GetLocationFromValue(left);
  // Compares identity, not contents. A null location equals nothing, not even another null one.
  return GameValue(a != nullptr && a == GetLocationFromValue(right));
}

GameValue LocationNotEqual(GameState* state, const GameValue& left, const GameValue& right) {
  // As the plain negation of LocationEqual, this is true for two null locations.
  return GameValue(!LocationEqual(state, left, right).GetBool());
}

void InstallLocationObjectFinder() {
  SetLocationEntityFinder(&location_commands::FindEntityById);
}
