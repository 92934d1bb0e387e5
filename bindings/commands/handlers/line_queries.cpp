/*
 * Answers script queries about lines and places: which objects a line crosses, whether ground or
 * sea blocks it, and the height, slope and name of a surface. The object line commands read their
 * operand through ReadSegment, which shortens the line at the ground, then collect hits through
 * CollideLine and place them along the line with HitParameter. ObjectIntersect tests a single
 * object without that shortening and turns the components hit into bone names. The surface
 * commands ask the current Landscape and give a neutral result without one.
 */
#include "bindings/commands/handlers/line_queries.h"

#include <cmath>
#include <strings.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/strings/interned_string.h"
#include "bindings/commands/handlers/near_queries.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "objects/collision_buffer.h"
#include "objects/object.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "world/world.h"

namespace {

// The walkable-surface queries read the cells' objects as they are.
constexpr int kSurfaceLoadMode = 0;
// Probes of the walkable surface start this far above the point.
constexpr float kProbeRise = 0.5f;
// isOnRoad's tolerances without a model.
constexpr float kRoadVerticalTolerance = 0.5f;
// This one holds for objects as well; only the vertical tolerance is replaced by a value from the
// model.
constexpr float kRoadHorizontalTolerance = 0.01f;
// The ground test of terrainIntersect starts this far along the line.
constexpr float kTerrainTestStart = 0.5f;

GameValue NoHits() { return GameValue(GameArrayType()); }
// A direction as a script vector; a zero component never reads as -0.
GameValue DirectionValue(const Vector3& direction) {
  // Adding 0 turns -0 into +0 and leaves other numbers as they are. Flat ground needs this:
  // RoadWayNormalASL negates its slopes, and a slope of 0 becomes -0.
  return ScriptPosition({direction.x + 0.0f, direction.y + 0.0f, direction.z + 0.0f});
}
GameValue ZeroVector() { return ScriptPosition(Vector3{}); }

// A segment's two ends, above sea level, with the stretch beyond the first
// ground or sea contact within 1000 m cut off. False (nil for the caller)
// for a wrong operand, ends that are not finite and without a Landscape.
struct Segment {
  Landscape* landscape = nullptr;
  // Borrowed from the operand's array, so it may be used only while that operand lives.
  const GameArrayType* elements = nullptr;
  Vector3 begin;
  Vector3 end;
};

// Fills the segment for the commands that test objects; they may use its fields only after true.
// Without a Landscape, or with ends that are not finite, it returns false and sets no error
// itself.
bool ReadSegment(GameState& state, const GameValue& operand, Segment& segment) {
  if (!CheckType(state, operand, GameArray)) return false;
  const GameArrayType& elements = operand.GetArray();
  // More than two elements are fine here, since each command reads its optional ones from the same
  // array afterwards.
  if (elements.Size() < 2) {
    state.SetError(EvalDim, {elements.Size(), 2});
    return false;
  }
  Landscape* const landscape = ScriptLandscape();
  if (landscape == nullptr) return false;
  segment.landscape = landscape;
  if (!GetVector3FromValue(&state, segment.begin, elements[0]) || !GetVector3FromValue(&state, segment.end, elements[1])) {
    return false;
  }
  if (!IsFinitePoint(segment.begin) || !IsFinitePoint(segment.end)) return false;
  segment.elements = &elements;
  Vector3 direction = segment.end - segment.begin;
  const float length = direction.Normalize();
  // Only the first stretch is tested against the ground, but the line keeps its full length for
  // objects. A line of 1500 m with no contact in its first 1000 m stays 1500 m long; a contact at
  // 200 m cuts it to 200 m.
  const float tested = std::min(length, kMaxLineGroundTest);
  const float ground = landscape->IntersectWithGroundOrWater(nullptr, segment.begin, direction, 0.0f, tested);
  // A distance not below the tested length means no contact, so the end stays. Two equal ends give
  // a length of 0 and are left alone in the same way.
  if (ground < tested) segment.end = segment.begin + direction * ground;
  return true;
}

// An optional element of the type; false (with the error) when present and
// of another type.
bool OptionalOf(GameState& state, const GameArrayType& elements, int index, const GameType& type) {
  // An absent element passes, so true does not mean that it can be read: callers test the array's
  // size again before they use it.
  return index >= elements.Size() || CheckType(state, elements[index], type);
}

// The geometry named (any case); the default for a name not in the table.
IntersectionLevel LevelNamed(const RString& name, IntersectionLevel fallback) {
  // Tested apart because the lookup answers None for an unknown name as well; without this line
  // the name "None" would turn into the fallback.
  if (strcasecmp(name.CStr(), "None") == 0) return IntersectionLevel::None;
  const IntersectionLevel level = IntersectionLevelFromName(name.CStr());
  return level == IntersectionLevel::None ? fallback : level;
}

// Where on the segment a hit lies, 0 at its start and 1 at its end.
float HitParameter(const CollisionResult& hit, const Vector3& begin, const Vector3& end) {
  // Projects the hit onto the line. From (0,0,0) to (10,0,0), a hit at (4,1,0) gives 40 / 100 =
  // 0.4. A hit found with a radius may lie beside the line, so the result can fall a little
  // outside 0 to 1.
  const Vector3 along = end - begin;
  const float squared = along.SquaredSize();
  // A line without length has no direction to measure along; this avoids a division by zero.
  if (!(squared > 0.0f)) return 0.0f;
  return (hit.position - begin).Dot(along) / squared;
}

// The initial values are what a script gets when it leaves the optional elements out: nothing
// ignored, no sorting, view geometry. LineHit sets its own level instead.
struct LineRequest {
  Segment segment;
  const Object* ignored[2] = {nullptr, nullptr};
  bool sorted = false;
  IntersectionLevel level = IntersectionLevel::View;
};

// The optional elements of lineIntersects and lineIntersectsWith.
bool ReadLineRequest(GameState& state, const GameValue& operand, LineRequest& request) {
  if (!ReadSegment(state, operand, request.segment)) return false;
  const GameArrayType& elements = *request.segment.elements;
  // All types are checked before any optional element is read, so a wrong one stops the command
  // before a collision test runs.
  if (!OptionalOf(state, elements, 2, GameObject) || !OptionalOf(state, elements, 3, GameObject) ||
      !OptionalOf(state, elements, 4, GameBool) || !OptionalOf(state, elements, 5, GameString)) {
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (2 + i < elements.Size()) request.ignored[i] = GameValueToWorldObject(elements[2 + i]);
  }
  if (elements.Size() > 4) request.sorted = elements[4].GetBool();
  if (elements.Size() > 5) request.level = LevelNamed(elements[5].GetString(), IntersectionLevel::View);
  return true;
}

// Shared by the three commands that test a line against the world's objects. No order of the hits
// is relied on; callers that need one work it out with HitParameter.
void CollideLine(const Landscape& landscape, CollisionBuffer& hits, const LineRequest& request, float radius,
                 uint32_t flags) {
  const Landscape::FilterIgnoreTwo filter(request.ignored[0], request.ignored[1]);
  landscape.ObjectCollisionLine(0.0f, hits, filter, request.segment.begin, request.segment.end, radius, request.level,
                                IntersectionLevel::None, flags);
}

// The surface's name for scripts: "sea" for the Landscape's sea, else the
// surface's own name; empty for none.
const char* SurfaceName(const Landscape& landscape, const Texture* texture, bool sea) {
  // The texture is compared as well as the flag, because TerrainSurfaceType passes no flag and can
  // know the sea only by its texture.
  if (sea || (texture != nullptr && texture == landscape._seaTexture.Get())) return "sea";
  const SurfaceInfo* const surface = texture != nullptr ? texture->Surface() : nullptr;
  return surface != nullptr ? surface->name.CStr() : "";
}

// [x, y] or [x, y, h] with two numbers first: the horizontal place; DIM
// with the count and 2 for another size.
bool ReadGroundPlace(GameState& state, const GameValue& operand, float& x, float& z) {
  // The second script number goes to z, as the height is y in the engine. A third element is
  // neither checked nor used. A number that is not finite gives false without an error.
  const GameArrayType& elements = operand.GetArray();
  if (elements.Size() != 2 && elements.Size() != 3) {
    state.SetError(EvalDim, {elements.Size(), 2});
    return false;
  }
  if (!CheckType(state, elements[0], GameScalar) || !CheckType(state, elements[1], GameScalar)) return false;
  x = elements[0].GetScalar();
  z = elements[1].GetScalar();
  return std::isfinite(x) && std::isfinite(z);
}

// The walkable surface at a probe, the sea over low ground included; sea
// says the sea's surface was the one found.
float WalkableSurface(Landscape& landscape, const Vector3& probe, const Texture*& texture, bool& sea) {
  const Object* object = nullptr;
  texture = nullptr;
  const float surface =
      landscape.RoadSurfaceYAboveWater(probe, nullptr, nullptr, &texture, kSurfaceLoadMode, &object, nullptr);
  // Sea needs three things: no object was met, the surface lies above the terrain, and its texture
  // is missing or the sea's own. With the terrain at -3 and the surface at 0 this is sea; a pier
  // at the same spot is an object and is not.
  sea = object == nullptr && surface > landscape.SurfaceY(probe.x, probe.z) &&
        (texture == nullptr || texture == landscape._seaTexture.Get());
  return surface;
}

// The level of the model that intersect's level name selects, with the
// query type; false for a name not in the table.
bool IntersectLevelOf(const char* name, const LODShape& shape, int32_t& level, IntersectionLevel& kind) {
  struct Named {
    const char* name;
    IntersectionLevel kind;
  };
  static constexpr Named kLevels[] = {{"FIRE", IntersectionLevel::Fire},
                                      {"VIEW", IntersectionLevel::View},
                                      {"GEOM", IntersectionLevel::Geom},
                                      {"IFIRE", IntersectionLevel::IFire}};
  for (const Named& named : kLevels) {
    if (strcasecmp(name, named.name) != 0) continue;
    kind = named.kind;
    switch (named.kind) {
      case IntersectionLevel::View: level = shape.viewGeometryLevel; break;
      case IntersectionLevel::Geom: level = shape.geometryLevel; break;
      // IFIRE lands here and shares the level of FIRE, but keeps its own kind for the intersection
      // query.
      default: level = shape.fireGeometryLevel; break;
    }
    return true;
  }
  return false;
}

// The bones the component's points are bound to: the level's selections
// named after a bone of the model's skeleton that hold any of its points.
void ComponentBones(const LODShape& shape, const Shape& level, const ConvexComponent& component,
                    std::vector<std::string>& names) {
  for (int s = 0; s < level.namedSelections.Size(); ++s) {
    const NamedSelection& selection = level.namedSelections[s];
    // A skeleton knows its bones by their interned names only.
    const RString name(selection.GetName().CStr());
    // Selections that name no bone are skipped, so only bone names reach the script.
    if (shape.FindSkeletonBone(InternedString(name.CStr()).GetRString()) < 0) continue;
    const IndexSelection& points = selection.Points().Indices();
    bool holds = false;
    // One shared point is enough and ends the search. A component whose points lie in several bone
    // selections gives several names, in the order of the selections.
    for (int p = 0; p < component.vertices.Size() && !holds; ++p) holds = points.Find(component.vertices[p]) >= 0;
    if (holds) names.emplace_back(name.CStr());
  }
}

}  // namespace

GameValue LineIntersects(GameState* state, const GameValue& operand) {
  LineRequest request;
  if (!ReadLineRequest(*state, operand, request)) return GameValue();
  CollisionBuffer hits;
  // One hit settles the answer, so the search may stop there. Ground or sea only shortens the line
  // and is no hit itself: a hill with nothing in front of it gives false.
  CollideLine(*request.segment.landscape, hits, request, 0.0f, line_collision_flags::kFirstHit);
  return GameValue(!hits.Empty());
}

GameValue LineIntersectsWith(GameState* state, const GameValue& operand) {
  LineRequest request;
  if (!ReadLineRequest(*state, operand, request)) return GameValue();
  CollisionBuffer hits;
  // Without the first-hit flag the hits are all collected, as each object is to be listed.
  CollideLine(*request.segment.landscape, hits, request, 0.0f, 0);
  std::vector<std::pair<float, Object*>> order;
  order.reserve(static_cast<size_t>(hits.Size()));
  for (const CollisionResult& hit : hits) {
    order.emplace_back(HitParameter(hit, request.segment.begin, request.segment.end), hit.object);
  }
  if (request.sorted) {
    // The farthest comes first: of hits at 0.2 and 0.7 the one at 0.7 leads. Hits at the same
    // place have no fixed order between them.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  }
  GameArrayType objects;
  std::vector<const Object*> listed;
  for (const auto& [t, object] : order) {
    // An object can be hit in several components but is listed once, at its first place in the
    // order. Sorted, with A hit at 0.9 and 0.1 and B at 0.5, the list is A, B.
    if (object == nullptr || std::find(listed.begin(), listed.end(), object) != listed.end()) continue;
    listed.push_back(object);
    objects.Add(GameValueFromWorldObject(object));
  }
  return GameValue(objects);
}

GameValue LineHit(GameState* state, const GameValue& operand) {
  Segment segment;
  if (!ReadSegment(*state, operand, segment)) return GameValue();
  const GameArrayType& elements = *segment.elements;
  if (!OptionalOf(*state, elements, 2, GameString) || !OptionalOf(*state, elements, 3, GameObject) ||
      !OptionalOf(*state, elements, 4, GameObject) || !OptionalOf(*state, elements, 5, GameScalar)) {
    return GameValue();
  }
  // Filled by hand, not by ReadLineRequest, because the optional elements stand in another order
  // here: level, two ignored objects, radius.
  LineRequest request;
  request.segment = segment;
  // Fire geometry serves both for a missing element and for a name that is not known.
  request.level = elements.Size() > 2 ? LevelNamed(elements[2].GetString(), IntersectionLevel::Fire)
                                      : IntersectionLevel::Fire;
  for (int i = 0; i < 2; ++i) {
    if (3 + i < elements.Size()) request.ignored[i] = GameValueToWorldObject(elements[3 + i]);
  }
  const float radius = elements.Size() > 5 ? elements[5].GetScalar() : 0.0f;
  // An empty list, not nil: the operand had the right types, so the script gets the same answer as
  // for a line that hits nothing.
  if (!std::isfinite(radius)) return NoHits();
  CollisionBuffer hits;
  // A negative radius is taken as 0, a plain line.
  CollideLine(*segment.landscape, hits, request, std::max(radius, 0.0f), 0);
  // The hit nearest the start.
  const CollisionResult* first = nullptr;
  float nearest = 0.0f;
  for (const CollisionResult& hit : hits) {
    const float t = HitParameter(hit, segment.begin, segment.end);
    // The strict comparison keeps the earlier of two hits at the same place. Hits without an
    // object are passed over, so the winner's object can be used below without another test.
    if (hit.object != nullptr && (first == nullptr || t < nearest)) {
      first = &hit;
      nearest = t;
    }
  }
  if (first == nullptr) return NoHits();
  int32_t component = first->component;
  if (const LODShape* const shape = first->object->GetShape()) {
    // This must pick the geometry that the line was tested against, since the component's index
    // counts within that level. Levels other than view and geom use the fire geometry.
    const int32_t level = request.level == IntersectionLevel::View   ? shape->viewGeometryLevel
                          : request.level == IntersectionLevel::Geom ? shape->geometryLevel
                                                                     : shape->fireGeometryLevel;
    const ConvexComponents* const components = level >= 0 ? shape->GetConvexComponents(level) : nullptr;
    if (components != nullptr && component >= 0 && component < components->Size()) {
      // The hit carries an index into the level's components, while the script gets the
      // component's own id. If the index fits no component, it is passed on as it is.
      component = (*components)[component]->id;
    }
  }
  GameArrayType result;
  result.Resize(3);
  result[0] = GameValueFromWorldObject(first->object);
  result[1] = GameValue(static_cast<float>(component));
  result[2] = ScriptPosition(first->position);
  return GameValue(std::move(result));
}

// The left operand is the object and a level name, the right one the two ends. Failures give an
// empty list, not nil, so a script can always loop over the result.
GameValue ObjectIntersect(GameState* state, const GameValue& objectAndLevel, const GameValue& segment) {
  const GameArrayType& left = objectAndLevel.GetArray();
  const GameArrayType& right = segment.GetArray();
  if (!CheckArraySize(*state, left, 2) || !CheckType(*state, left[0], GameObject) ||
      !CheckType(*state, left[1], GameString) || !CheckArraySize(*state, right, 2) ||
      !CheckType(*state, right[0], GameArray) || !CheckType(*state, right[1], GameArray)) {
    return NoHits();
  }
  Vector3 begin;
  Vector3 end;
  if (!GetWorldPosFromValue(*state, begin, right[0]) || !GetWorldPosFromValue(*state, end, right[1])) {
    return NoHits();
  }
  Object* const object = GameValueToWorldObject(left[0]);
  if (object == nullptr || !IsFinitePoint(begin) || !IsFinitePoint(end)) return NoHits();
  const LODShape* const shape = object->GetShape();
  int32_t level = -1;
  IntersectionLevel kind = IntersectionLevel::Fire;
  const RString levelName = left[1].GetString();
  // Must come before the level lookup, which takes the model by reference.
  if (shape == nullptr) return NoHits();
  if (!IntersectLevelOf(levelName.CStr(), *shape, level, kind)) {
    LstF("Unknown geometry LOD");
    return NoHits();
  }
  // The range is tested first because a model without this geometry has no level to fetch.
  const Shape* const found = level >= 0 && level < shape->LevelCount() ? shape->LevelShape(level) : nullptr;
  const ConvexComponents* const components = level >= 0 ? shape->GetConvexComponents(level) : nullptr;
  if (found == nullptr || !found->HasData() || components == nullptr) return NoHits();
  // The bones are named by the model's skeleton, which the level's points
  // are bound to.
  if (shape->GetSkeletonName().IsEmpty() || found->subSkeletonToSkeleton.Empty()) {
    LstF("Cannot intersect with %s - missing skeleton", shape->name.CStr());
    return NoHits();
  }
  CollisionBuffer hits;
  // Tests this object alone, in its current visual state; neither the ground nor other objects
  // shorten the line.
  object->IntersectLine(object->GetVisualState(), hits, begin, end, 0.0f, kind, 0, nullptr);
  std::vector<std::pair<float, int32_t>> order;
  for (const CollisionResult& hit : hits) {
    // Keeps hits on the object itself with a valid component, because the index is used further
    // down to read the component without another test.
    if (hit.object == object && hit.component >= 0 && hit.component < components->Size()) {
      order.emplace_back(HitParameter(hit, begin, end), hit.component);
    }
  }
  // Nearest first. The removal of repeated bones below relies on this order.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const float length = (end - begin).Size();
  GameArrayType result;
  std::vector<std::string> collected;
  for (const auto& [t, index] : order) {
    std::vector<std::string> bones;
    // The bones of one component share its hit's distance, since the hit is known per component
    // and not per bone.
    ComponentBones(*shape, *found, *(*components)[index], bones);
    for (const std::string& bone : bones) {
      // A bone met again farther along is dropped, so each bone keeps its nearest distance. If
      // components at 2 m and 5 m both belong to one bone, it is listed once with 2.
      if (std::find(collected.begin(), collected.end(), bone) != collected.end()) continue;
      collected.push_back(bone);
      GameArrayType entry;
      entry.Resize(2);
      entry[0] = GameValue(RString(bone.c_str()));
      // The place from 0 to 1 becomes a distance from the start: 0.25 on a line of 8 m gives 2.
      entry[1] = GameValue(t * length);
      result.Add(GameValue(entry));
    }
  }
  return GameValue(std::move(result));
}

namespace {

// The search starts half a metre along: nothing nearer is a contact, so a
// line shorter than that never meets the ground.
GameValue TerrainContact(const Landscape& landscape, const Vector3& begin, const Vector3& end) {
  if (!IsFinitePoint(begin) || !IsFinitePoint(end)) return GameValue(false);
  Vector3 direction = end - begin;
  const float length = direction.Normalize();
  // The negated test also turns away a length that is NaN.
  if (!(length > kTerrainTestStart)) return GameValue(false);
  const float contact = landscape.IntersectWithGroundOrWater(nullptr, begin, direction, kTerrainTestStart, length);
  // A search without contact gives at least the full length, which is not below it. On a line of
  // 10 m a contact at 4 m gives true and a result of 10 gives false. A smaller result is raised to
  // 0.5, so on a line of 0.6 m even 0.2 counts as a contact at 0.5.
  return GameValue(std::max(contact, kTerrainTestStart) < length);
}

// Exactly two elements are required. Without a Landscape it returns false with no error set here,
// and the command answers nil.
bool ReadTerrainPair(GameState& state, const GameValue& operand, const Landscape*& landscape) {
  if (!CheckType(state, operand, GameArray) || !CheckArraySize(state, operand.GetArray(), 2)) return false;
  landscape = ScriptLandscape();
  return landscape != nullptr;
}

}  // namespace

GameValue TerrainIntersect(GameState* state, const GameValue& operand) {
  const Landscape* landscape = nullptr;
  if (!ReadTerrainPair(*state, operand, landscape)) return GameValue();
  Vector3 begin;
  Vector3 end;
  const GameArrayType& ends = operand.GetArray();
  // The ends pass through the world position conversion here, while TerrainIntersectASL takes its
  // numbers as they stand. The test after that is the same for both.
  if (!GetWorldPosFromValue(begin, ends[0]) || !GetWorldPosFromValue(end, ends[1])) return GameValue();
  return TerrainContact(*landscape, begin, end);
}

GameValue TerrainIntersectASL(GameState* state, const GameValue& operand) {
  const Landscape* landscape = nullptr;
  if (!ReadTerrainPair(*state, operand, landscape)) return GameValue();
  Vector3 begin;
  Vector3 end;
  const GameArrayType& ends = operand.GetArray();
  // Read as plain vectors, whose heights already count from sea level.
  if (!GetVector3FromValue(state, begin, ends[0]) || !GetVector3FromValue(state, end, ends[1])) return GameValue();
  return TerrainContact(*landscape, begin, end);
}

GameValue TerrainHeightASL(GameState* state, const GameValue& operand) {
  const GameArrayType& elements = operand.GetArray();
  const Landscape* const landscape = ScriptLandscape();
  // At least two elements are needed and further ones are ignored, so a full position works as
  // well as a pair.
  if (elements.Size() <= 1 || !CheckType(*state, elements[0], GameScalar) ||
      !CheckType(*state, elements[1], GameScalar) || landscape == nullptr) {
    return GameValue(0.0f);
  }
  const float x = elements[0].GetScalar();
  const float z = elements[1].GetScalar();
  if (!std::isfinite(x) || !std::isfinite(z)) return GameValue(0.0f);
  // The terrain alone: roads, objects and the sea's surface do not count, so the height can be
  // negative under water.
  return GameValue(landscape->SurfaceY(x, z));
}

GameValue TerrainSurfaceNormal(GameState* state, const GameValue& operand) {
  float x = 0.0f;
  float z = 0.0f;
  const Landscape* const landscape = ScriptLandscape();
  // The operand is read before the Landscape is tested, so a wrong one is reported even without a
  // world.
  if (!ReadGroundPlace(*state, operand, x, z) || landscape == nullptr) return ZeroVector();
  return DirectionValue(landscape->SurfaceNormal(x, z));
}

GameValue TerrainSurfaceType(GameState* state, const GameValue& operand) {
  float x = 0.0f;
  float z = 0.0f;
  Landscape* const landscape = ScriptLandscape();
  if (!ReadGroundPlace(*state, operand, x, z) || landscape == nullptr) return GameValue(RString());
  const Texture* texture = nullptr;
  // The texture stays null when no surface gives one, and SurfaceName then answers with an empty
  // name.
  landscape->RoadSurfaceY(x, z, nullptr, nullptr, &texture, kSurfaceLoadMode, nullptr);
  return GameValue(RString(SurfaceName(*landscape, texture, false)));
}

GameValue SurfaceIsWater(GameState* state, const GameValue& operand) {
  float x = 0.0f;
  float z = 0.0f;
  const Landscape* const landscape = ScriptLandscape();
  if (!ReadGroundPlace(*state, operand, x, z) || landscape == nullptr) return GameValue(false);
  // Compares heights only, so a bridge over the sea still counts as water. Ground exactly at sea
  // level is land.
  return GameValue(landscape->GetSeaLevel() > landscape->SurfaceY(x, z));
}

GameValue SurfaceHeightASL(GameState* state, const GameValue& operand) {
  Vector3 point;
  Landscape* const landscape = ScriptLandscape();
  if (!GetPosFromValue(state, point, operand) || landscape == nullptr || !IsFinitePoint(point)) {
    return GameValue(0.0f);
  }
  const Texture* texture = nullptr;
  bool sea = false;
  // The raised start lets a point that lies slightly under its surface still find it.
  const float surface = WalkableSurface(*landscape, {point.x, point.y + kProbeRise, point.z}, texture, sea);
  // How far the point is above the surface: a point at 12 over a surface at 10 gives 2, and one
  // below the surface gives a negative number.
  return GameValue(point.y - surface);
}

// Steps down from 1.5 m above the point through the surfaces stacked there and names the last one
// accepted. For a point at 10 with surfaces at 11.2 and 10.1, the first probe starts at 11.5 and
// meets 11.2, a gap of 1.15. The next starts at 11.15, meets 10.1 and leaves a gap of 0.05, which
// ends the search with the surface at 10.1.
GameValue SurfaceTypeASL(GameState* state, const GameValue& operand) {
  Vector3 point;
  Landscape* const landscape = ScriptLandscape();
  if (!GetPosFromValue(state, point, operand) || landscape == nullptr || !IsFinitePoint(point)) {
    return GameValue(RString());
  }
  float offset = 1.5f;
  const Texture* found = nullptr;
  bool foundAny = false;
  bool foundSea = false;
  int probes = 0;
  for (;;) {
    // A second stop beside the shrinking offset: it bounds the work when many surfaces lie close
    // together, and the last one found is still named.
    if (probes == kMaxSurfaceProbes) {
      LstF("error:breaking infinite loop");
      break;
    }
    ++probes;
    const Texture* texture = nullptr;
    bool sea = false;
    const float surface = WalkableSurface(*landscape, {point.x, point.y + offset, point.z}, texture, sea);
    // Taking off 5 cm puts the next probe just below this surface, so it does not find the same
    // one again.
    const float gap = surface - point.y - 0.05f;
    // The offset must shrink with each step. A surface that would not lower it is not accepted,
    // and the one before it stays the answer.
    if (gap >= offset) break;
    offset = gap;
    found = texture;
    foundAny = true;
    foundSea = sea;
    if (sea) return GameValue(RString("sea"));
    const SurfaceInfo* const info = texture != nullptr ? texture->Surface() : nullptr;
    // Water ends the search, so the ground beneath it is not named instead.
    if (info != nullptr && info->isWater) break;
    // Within half a metre of the point, or below it, the surface counts as the one stood on.
    // Written negated so that a NaN ends the loop too.
    if (!(gap > 0.5f)) break;
  }
  if (!foundAny) return GameValue(RString());
  return GameValue(RString(SurfaceName(*landscape, found, foundSea)));
}

GameValue RoadWayNormalASL(GameState* state, const GameValue& operand) {
  const GameArrayType& elements = operand.GetArray();
  // A position with a height is needed, as the probe starts from that height and not from the top
  // of the world.
  if (!CheckArraySize(*state, elements, 3) || !CheckType(*state, elements[2], GameScalar)) return ZeroVector();
  Vector3 point;
  Landscape* const landscape = ScriptLandscape();
  if (!GetPosFromValue(state, point, operand) || landscape == nullptr || !IsFinitePoint(point)) return ZeroVector();
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  const Vector3 probe{point.x, point.y + kProbeRise, point.z};
  landscape->RoadSurfaceY(probe, &slopeX, &slopeZ, nullptr, kSurfaceLoadMode, nullptr, nullptr);
  // A surface rising by slopeX and slopeZ has the normal (-slopeX, 1, -slopeZ) before scaling. A
  // slope of 0.75 along x gives (-0.75, 1, 0), of length 1.25, and so (-0.6, 0.8, 0). Slopes left
  // at 0 give a normal straight up.
  return DirectionValue(Vector3{-slopeX, 1.0f, -slopeZ}.Normalized());
}

GameValue IsOnRoad(GameState* state, const GameValue& operand) {
  Vector3 point;
  if (!GetWorldPosFromValue(*state, point, operand) || !IsFinitePoint(point)) return GameValue(false);
  float vertical = kRoadVerticalTolerance;
  if (operand.GetType() == GameObject) {
    const Object* const object = GameValueToWorldObject(operand);
    // An object with a model is measured with that model's own geometrySphere, so the tolerance
    // follows its size; a plain position or an object without a model keeps 0.5.
    if (object != nullptr && object->GetShape() != nullptr) vertical = object->GetShape()->geometrySphere;
  }
  return GameValue(TheScriptRoadNetwork().IsOnRoad(point, kRoadHorizontalTolerance, vertical));
}

GameValue ElevationOffset(GameState*) {
  const World* const world = GetWorld();
  // The offset belongs to the world, yet without a Landscape the answer is 0 as well.
  if (world == nullptr || ScriptLandscape() == nullptr) return GameValue(0.0f);
  return GameValue(world->Geography().elevationOffset);
}
