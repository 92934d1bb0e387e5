/*
 * Tests a single place against up to seven script conditions, and ranks sampled places by a
 * script's expression. The single test reads its arguments first, then asks about water, shore and
 * gradient, and leaves the walk over nearby objects for last; the first refusal ends it with an
 * empty array. The ranking leaves sampling and scoring to the World, then trims the list and wraps
 * it for the script. Nothing is kept here between calls.
 */
#include "bindings/commands/handlers/place_search.h"

#include <cmath>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "bindings/commands/handlers/near_queries.h"
#include "bindings/commands/handlers/object_placement.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/simple_expression.h"
#include "landscape/land_cell_interpolation.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "world/vehicle_categories.h"
#include "world/world.h"

namespace {

// How far the shore test looks for water, each way.
constexpr float kShoreReach = 25.0f;
// The square root of two: a corner offset by d on both axes lies d * 1.41421 from the centre.
constexpr float kDiagonal = 1.41421f;
// A typeless obstacle smaller than this never blocks a place.
constexpr float kSmallestObstacle = 0.5f;

GameValue NoPlace() { return GameValue(GameArrayType()); }

// The conditions of isFlatEmpty with their defaults.
struct FlatConditions {
  // Zero or less switches the obstacle test off.
  float minDistance = -1.0f;
  float precizePos = -1.0f;
  // Zero or less switches the gradient test off.
  float maxGradient = -1.0f;
  int gradientRadius = 1;
  // Compared exactly: 0 wants land, 2 wants water, and any other value accepts both.
  float onWater = 0.0f;
  bool onShore = false;
  // Compared by address only and never owned; null skips nothing.
  const Object* skip = nullptr;
};

// Checks each type before writing any condition, so a false return leaves the defaults whole. A
// shorter array keeps the defaults of its tail: [5, -1, 0.3, 4] sets minDistance, precizePos,
// maxGradient and gradientRadius, and leaves onWater, onShore and skip alone.
bool ReadFlatConditions(GameState& state, const GameArrayType& elements, FlatConditions& conditions) {
  const int count = elements.Size();
  // Any other length leaves every default.
  if (count < 1 || count > 7) return true;
  for (int i = 0; i < count; ++i) {
    const GameType& type = i < 5 ? GameScalar : i == 5 ? GameBool : GameObject;
    if (!CheckType(state, elements[i], type)) return false;
  }
  float* const numbers[] = {&conditions.minDistance, &conditions.precizePos, &conditions.maxGradient};
  for (int i = 0; i < std::min(count, 3); ++i) *numbers[i] = elements[i].GetScalar();
  if (count > 3) {
    // Converting NaN, infinity or a huge float to an integer has no defined result, so these
    // become 0, which makes IsFlatEmpty pass over the gradient test.
    const float radius = elements[3].GetScalar();
    // A radius no integer holds is taken as none.
    conditions.gradientRadius = std::isfinite(radius) && std::fabs(radius) < 1e6f ? RoundToInt(radius) : 0;
  }
  if (count > 4) conditions.onWater = elements[4].GetScalar();
  if (count > 5) conditions.onShore = elements[5].GetBool();
  if (count > 6) conditions.skip = GameValueToWorldObject(elements[6]);
  return true;
}

bool PlacesWater(const Landscape& landscape, const Vector3& place, float onWater) {
  // Ground exactly at sea level counts as land.
  const bool land = landscape.SurfaceY(place.x, place.z) >= landscape.GetSeaLevel();
  if (onWater == 0.0f) return land;
  if (onWater == 2.0f) return !land;
  return true;
}

bool NearShore(const Landscape& landscape, const Vector3& place) {
  const float sea = landscape.GetSeaLevel();
  // Only the four corners at 25 along both axes are sampled, each about 35.4 from the place, and
  // one strictly below the sea is enough.
  for (const float dx : {kShoreReach, -kShoreReach}) {
    for (const float dz : {kShoreReach, -kShoreReach}) {
      if (landscape.SurfaceY(place.x + dx, place.z + dz) < sea) return true;
    }
  }
  return false;
}

// The steepest of the four diagonals from the place and the four edges of
// the square of corners d away.
float Steepness(const Landscape& landscape, const Vector3& place, float d) {
  const float h0 = landscape.SurfaceY(place.x, place.z);
  // The corners go round the square in order, so k and (k + 1) % 4 are always neighbours;
  // reordering them would compare across the square. The caller must pass d above zero, as it
  // divides below.
  const std::array<float, 4> corners = {
      landscape.SurfaceY(place.x + d, place.z + d), landscape.SurfaceY(place.x + d, place.z - d),
      landscape.SurfaceY(place.x - d, place.z - d), landscape.SurfaceY(place.x - d, place.z + d)};
  float steepest = -1.0f;
  for (int k = 0; k < 4; ++k) {
    // With d = 2, a corner 1 higher than the place gives 1 / 2.828, about 0.354.
    steepest = std::max(steepest, std::fabs(h0 - corners[k]) / (d * kDiagonal));
    steepest = std::max(steepest, std::fabs(corners[k] - corners[(k + 1) % 4]) / d);
  }
  return steepest;
}

bool IsObstacleKind(ObjectKind kind) {
  return kind != ObjectKind::Road && kind != ObjectKind::Temporary && kind != ObjectKind::Effect &&
         kind != ObjectKind::Decal;
}

// Whether an object near the place blocks it.
bool Blocks(const Object& object, const Vector3& place, float minDistance) {
  const LODShape* const shape = object.GetShape();
  const float reach = shape != nullptr ? shape->boundingSphere * object.GetVisualState().Scale() : 0.0f;
  const Vector3 at = object.GetVisualState().Position();
  const float dx = at.x - place.x;
  const float dz = at.z - place.z;
  const float apart = reach + minDistance;
  // Heights are ignored. With a reach of 3 and a minDistance of 5, an object blocks when closer
  // than 8 and is free at exactly 8. Comparing squares holds because IsFlatEmpty asks only with a
  // positive minDistance.
  if (dx * dx + dz * dz >= apart * apart) return false;
  // For an object with a type the class alone decides, so one that is no Building never blocks,
  // whatever its size. The tests below reach only typeless objects.
  if (object.GetType() != nullptr) return TypeDerivesFromName(object.GetType(), "Building");
  return IsObstacleKind(object.GetObjectKind()) && shape != nullptr && shape->geometryLevel >= 0 &&
         reach >= kSmallestObstacle;
}

bool HasObstacle(Landscape& landscape, const Vector3& place, const FlatConditions& conditions) {
  bool blocked = false;
  // The walk has to stop at the first false, or the next object would overwrite blocked. The range
  // comes from the fixed radius, so a larger minDistance does not widen the search.
  ForEachObjectInCells(landscape, landscape.ObjectGridRange(place, place, kFlatEmptyObstacleRadius), [&](Object& object) {
    if (&object == conditions.skip) return true;
    blocked = Blocks(object, place, conditions.minDistance);
    return !blocked;
  });
  return blocked;
}

}  // namespace

bool CollectBestPlaces(const Vector3& centre, float radius, const char* expression, float precision,
                       std::vector<ScoredPlace>& places) {
  // Cleared before any refusal, so a false return never leaves places of an earlier call.
  places.clear();
  if (ScriptLandscape() == nullptr) return false;
  std::vector<BestPlace> best;
  // Taking the vector first selects the World's overload, not this function again.
  if (!::CollectBestPlaces(best, centre, radius, expression, precision)) return false;
  places.reserve(best.size());
  for (const BestPlace& place : best) places.push_back({place.x, place.z, place.value});
  return true;
}

GameValue IsFlatEmpty(GameState* state, const GameValue& position, const GameValue& conditions) {
  Vector3 place;
  if (!GetWorldPosFromValue(*state, place, position) || !IsFinitePoint(place)) return NoPlace();
  FlatConditions flat;
  if (!ReadFlatConditions(*state, conditions.GetArray(), flat)) return NoPlace();
  Landscape* const landscape = ScriptLandscape();
  if (landscape == nullptr) return NoPlace();
  if (!PlacesWater(*landscape, place, flat.onWater)) return NoPlace();
  if (flat.precizePos > 0.0f && flat.minDistance > 0.0f) {
    const World* const world = GetWorld();
    if (world == nullptr || world->Categories().Get(VehicleCategories::kPaperCar) == nullptr) return NoPlace();
  }
  if (flat.onShore && !NearShore(*landscape, place)) return NoPlace();
  const float d = static_cast<float>(flat.gradientRadius);
  // Equality passes: a limit of 0.3 refuses a steepness of 0.35 but accepts 0.3 itself.
  if (flat.maxGradient > 0.0f && d > 0.0f && flat.maxGradient < Steepness(*landscape, place, d)) return NoPlace();
  if (flat.precizePos <= 0.0f && flat.minDistance > 0.0f && HasObstacle(*landscape, place, flat)) return NoPlace();
  return ScriptPosition(place);
}

// The operand holds centre, radius, expression, precision and count, in that order.
GameValue SelectBestPlaces(GameState* state, const GameValue& operand) {
  const GameArrayType& elements = operand.GetArray();
  if (!CheckArraySize(*state, elements, 5) || !CheckType(*state, elements[1], GameScalar) ||
      !CheckType(*state, elements[2], GameString) || !CheckType(*state, elements[3], GameScalar) ||
      !CheckType(*state, elements[4], GameScalar)) {
    return NoPlace();
  }
  Vector3 centre;
  if (!GetWorldPosFromValue(*state, centre, elements[0])) return NoPlace();
  const float count = elements[4].GetScalar();
  std::vector<ScoredPlace> places;
  // Negating the comparison refuses a NaN count along with those under 0.5.
  if (!CollectBestPlaces(centre, elements[1].GetScalar(), elements[2].GetString().CStr(), elements[3].GetScalar(),
                         places) ||
      !(count >= 0.5f)) {
    return NoPlace();
  }
  // Large counts, infinity included, take all places without being converted to an integer.
  // Otherwise the smaller number wins: 10 wanted of 3 found gives 3.
  const size_t wanted = count >= static_cast<float>(kMaxPlaceAttempts) ? places.size()
                                                                       : static_cast<size_t>(RoundToInt(count));
  const size_t kept = std::min(places.size(), wanted);
  GameArrayType result;
  result.Realloc(static_cast<int>(kept));
  for (size_t i = 0; i < kept; ++i) {
    GameArrayType where;
    where.Resize(2);
    where[0] = GameValue(places[i].x);
    where[1] = GameValue(places[i].z);
    // Each entry reads [[x, z], value], and the World's order is kept, so trimming drops the last
    // places.
    GameArrayType entry;
    entry.Resize(2);
    entry[0] = GameValue(where);
    entry[1] = GameValue(places[i].value);
    result.Add(GameValue(entry));
  }
  return GameValue(std::move(result));
}
