// Which objects of the object grid a moving entity's geometry, a segment
// or an oriented box meets, and which moving entities an entity may meet
// within a time step. Cells are pruned by their counts of moving objects
// and the box around their static ones before any object is touched.

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "core/math/grid_rect.h"
#include "core/profiler/profiler.h"
#include "entities/entity.h"
#include "landscape/cell_band.h"
#include "landscape/component_geometry.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "landscape/terrain_grid.h"
#include "models/lod_shape.h"
#include "objects/box_overlap.h"
#include "objects/collision_buffer.h"
#include "objects/object.h"
#include "objects/object_visual_state.h"

namespace {

// From this bounding radius on a line query walks a band of cells along
// the segment instead of the rectangle around it.
constexpr float kBandWalkRadius = 50.0f;

// One table serves both directions, name to level and level to name, so a new level needs one
// entry here.
struct LevelName {
  const char* name;
  IntersectionLevel level;
};
constexpr LevelName kLevelNames[] = {{"Fire", IntersectionLevel::Fire},
                                     {"View", IntersectionLevel::View},
                                     {"Geom", IntersectionLevel::Geom},
                                     {"IFire", IntersectionLevel::IFire},
                                     {"None", IntersectionLevel::None}};

bool Kind(const Object& object, ObjectKind kind) { return object.GetObjectKind() == kind; }

// Roads take part only with their wreck or geometry level in memory.
bool RoadLevelLoaded(const Object& object) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return false;
  // A wrecked road passes with either level loaded. For an intact one both tests ask for the
  // geometry level.
  return IsLevelLoaded(*shape, object.IsWreck() ? shape->wreckLevel : shape->geometryLevel) ||
         IsLevelLoaded(*shape, shape->geometryLevel);
}

// Whether the object kind takes part in line, pair and box tests at all.
bool KindTakesPart(const Object& object) {
  if (Kind(object, ObjectKind::Temporary) || Kind(object, ObjectKind::Effect) || Kind(object, ObjectKind::Decal)) {
    return false;
  }
  return !Kind(object, ObjectKind::Road) || RoadLevelLoaded(object);
}

// Adds up, axis by axis, the squared distance from the centre to the nearest point of the box. For
// a box from 0 to 10 and a centre at (13, 14, 5) that is 9 + 16 + 0 = 25, so a radius of 5 just
// touches. A box whose minimum x exceeds its maximum counts as empty and is never touched.
bool SphereTouchesBox(const Vector3& centre, float radius, const Vector3& boxMin, const Vector3& boxMax) {
  float distance = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float c = centre[axis];
    float outside = 0.0f;
    if (c < boxMin[axis]) {
      outside = boxMin[axis] - c;
    } else if (c > boxMax[axis]) {
      outside = c - boxMax[axis];
    }
    distance += outside * outside;
  }
  return boxMin.x <= boxMax.x && distance <= radius * radius;
}

}  // namespace

// Ignores case. A null or unknown name gives None, the same answer as the name "None" itself.
IntersectionLevel IntersectionLevelFromName(const char* name) {
  if (name == nullptr) return IntersectionLevel::None;
  for (const LevelName& entry : kLevelNames) {
    if (strcasecmp(entry.name, name) == 0) return entry.level;
  }
  return IntersectionLevel::None;
}

const char* IntersectionLevelName(IntersectionLevel level) {
  for (const LevelName& entry : kLevelNames) {
    if (entry.level == level) return entry.name;
  }
  return "None";
}

// Adds to the ignored object of the base filter every destroyed soldier; other destroyed objects
// are still accepted.
bool Landscape::FilterIgnoreOneAndDead::Accept(const Object& object) const {
  if (!FilterIgnoreOne::Accept(object)) return false;
  return !(object.IsSoldier() && object.IsDestroyed());
}

// Fire and IFire ask the same question of the object. None is never tested, so passing it as a
// query's second level means that there is no fallback.
bool ObjectTestsLevel(const Object& object, IntersectionLevel level) {
  switch (level) {
    case IntersectionLevel::View:
      return object.TestsView();
    case IntersectionLevel::Geom:
      return object.IsCollidable();
    case IntersectionLevel::Fire:
    case IntersectionLevel::IFire:
      return object.TestsFire();
    case IntersectionLevel::None:
      break;
  }
  return false;
}

// Tests one object against the segment and appends its hits. Two sphere tests come first, then the
// filter, the kind and the level, and only what passes them all reaches the geometry.
void LineCollisionQuery::TestObject(Object& object, CollisionBuffer& result) const {
  if (&object == skip[0] || &object == skip[1]) return;
  // Distance first: most objects a query meets are far from its segment,
  // and the filter, kind and level tests answer the same either way.
  const ObjectVisualState& state = object.GetVisualStateAt(time);
  const float objectRadius = object.CollisionRadius(state);
  const float reach = objectRadius + boundingRadius;
  const Vector3& at = state.Position();
  if ((at - middle).SquaredSize() > reach * reach) return;
  // Geometry lies within the object's radius of its position: one farther
  // from the segment than that and the segment's radius meets nothing, so
  // long segments ask only the objects near them.
  const Vector3 along = end - start;
  const float lengthSquared = along.SquaredSize();
  // The object's nearest point on the segment, as a share of its length; a segment of zero length
  // is treated as its start point. For a segment from x = 0 to 100 and an object at x = 30, 8
  // units aside, t is 0.3 and the distance 8. With an object radius of 5 and a query radius of 1
  // it is dropped here, though it passed the coarser test above.
  const float t = lengthSquared > 0.0f ? std::clamp((at - start).Dot(along) / lengthSquared, 0.0f, 1.0f) : 0.0f;
  const float near = objectRadius + std::max(radius, 0.0f);
  if ((start + along * t - at).SquaredSize() > near * near) return;
  if (filter != nullptr && !filter->Accept(object)) return;
  if (!KindTakesPart(object)) return;
  IntersectionLevel level = first;
  bool throughSecond = false;
  // The second level is a fallback, used only for an object that does not take part in the first.
  if (!ObjectTestsLevel(object, level)) {
    if (!ObjectTestsLevel(object, second)) return;
    level = second;
    throughSecond = true;
  }
  // Marks where this object's hits begin, so that hits of earlier objects are left as they are.
  const int32_t before = result.Size();
  object.IntersectLine(state, result, start, end, radius, level, flags, nullptr);
  if (!throughSecond) return;
  // A hit found through the second level stays in the result but no longer says which object,
  // surface, component or proxy was met.
  for (int32_t i = before; i < result.Size(); ++i) {
    result[i].surface = nullptr;
    result[i].object = nullptr;
    result[i].component = -1;
    result[i].proxy = -1;
  }
}

// Tests the entity at its new state against the cells around its way there. Each cell is either
// tested whole, reduced to its moving objects, or skipped. Without a shape or a loaded collision
// level nothing is tested and the result is unchanged.
void Landscape::ObjectCollision(CollisionBuffer& result, const Object& entity, const ObjectVisualState& newState,
                                bool movableOnly, bool passThrough) const {
  const LODShape* const shape = entity.GetShape();
  if (shape == nullptr) return;
  // A wreck uses its own level if the shape has one, otherwise the normal geometry.
  const int32_t level = entity.IsWreck() && shape->wreckLevel >= 0 ? shape->wreckLevel : shape->geometryLevel;
  if (!IsLevelLoaded(*shape, level)) return;
  ProfilerScope scope("cLOb1", "Landscape::ObjectCollision");
  const ObjectVisualState& current = entity.GetVisualState();
  const float radius = newState.Scale() * shape->boundingSphere;
  // Spans both the current and the new position, so cells passed on the way are included.
  const GridRect rect = ObjectGridRange(current.Position(), newState.Position(), radius);
  const auto [ownX, ownZ] = ObjectCellOf(current.Position());
  // The other objects are looked at as of this time, so that both sides of a pair are compared at
  // the same moment.
  const float time = entity.GetVisualStateTime(newState);
  const Vector3& centre = newState.Position();
  const float sphere = entity.CollisionRadius(newState);
  const Object::CollisionProbe probe = entity.MakeCollisionProbe(newState);
  // Nearly every candidate of the cells around is beyond the two spheres:
  // that reject is made here, before the pair's scope and call (the pair
  // test repeats it for the few that pass).
  const Vector3& probeAt = probe.state != nullptr ? probe.state->Position() : centre;
  const auto test = [&](Object& object) {
    // Without a probe state there is no sphere to compare, and the pair test decides alone.
    if (probe.state != nullptr) {
      const ObjectVisualState& state = object.GetVisualStateAt(time);
      const float reach = probe.radius + object.ClippingRadiusBound(state);
      if ((state.Position() - probeAt).SquaredSize() > reach * reach) return;
    }
    ProfilerScope pairScope("cLO12", "Landscape::ObjectCollision pair");
    TestObjectCollision(result, object, probe, time, movableOnly, passThrough);
  };
  for (int x = rect.xBeg; x < rect.xEnd; ++x) {
    for (int z = rect.zBeg; z < rect.zEnd; ++z) {
      const ObjectListFull* const list = _objectGrid.Get(x, z);
      if (list == nullptr || list->Empty()) continue;
      const int c = list->NonStaticCount();
      const bool touches = SphereTouchesBox(centre, sphere, list->BoxMin(), list->BoxMax());
      // The box covers the static objects, so touching it puts the whole cell to the test, moving
      // objects included. With movableOnly the static ones would be refused anyway, and the
      // shorter walk below is enough.
      if (touches && !movableOnly) {
        for (size_t i = list->Size(); i > 0; --i) test(*list->At(i - 1));
        continue;
      }
      // Only the moving objects can be near: a cell without any, or only
      // the entity itself in its own cell, has nothing to test.
      if (c == 0 || (x == ownX && z == ownZ && c == 1)) continue;
      int remaining = c;
      // Going back from the end, the walk stops once the counted number of moving objects has been
      // met, which spares the static ones before them.
      for (size_t i = list->Size(); i > 0; --i) {
        Object& object = *list->At(i - 1);
        if (IsStaticInCell(object)) continue;
        test(object);
        if (--remaining == 0) break;
      }
    }
  }
}

void Landscape::TestObjectCollision(CollisionBuffer& result, const Object& object, const Object::CollisionProbe& probe,
                                    float time, bool movableOnly, bool passThrough) const {
  // In this mode static objects, entities with active physics and soldiers other than player
  // characters are left out. Moving objects that are not entities go on to the tests below.
  if (movableOnly) {
    if (IsStaticInCell(object)) return;
    if (object.IsKindOf(NetworkObjectKind::Entity)) {
      const auto& other = static_cast<const Entity&>(object);
      if (other.HasActivePhysics()) return;
      if (other.IsSoldier() && !other.IsPlayerCharacter()) return;
    }
  }
  // Most objects of the cells around are beyond the two spheres: they are
  // dropped before the kind, collidable and clipping calls.
  const ObjectVisualState& state = object.GetVisualStateAt(time);
  if (probe.state != nullptr) {
    const float reach = probe.radius + object.ClippingRadiusBound(state);
    if ((state.Position() - probe.state->Position()).SquaredSize() > reach * reach) return;
  }
  if (!KindTakesPart(object)) return;
  // The cell walk can hand the entity to itself, as it is in the grid too; this comparison keeps
  // it from colliding with its own geometry.
  if (!object.IsCollidable() || &object == probe.entity) return;
  object.CollideWithProbe(result, probe, state, passThrough);
}

void Landscape::ObjectCollisionLine(float time, CollisionBuffer& result, const IntersectionFilter& filter,
                                    const Vector3& start, const Vector3& end, float radius, IntersectionLevel first,
                                    IntersectionLevel second, uint32_t flags) const {
  // Cell indices are computed from these values, so anything not finite ends the query with no
  // hits.
  if (!start.IsFinite() || !end.IsFinite() || !std::isfinite(radius)) return;
  ProfilerScope scope("ObjCollLine", "Landscape::ObjectCollisionLine");
  LineCollisionQuery query;
  query.start = start;
  query.end = end;
  query.radius = radius;
  query.first = first;
  query.second = second;
  // Middle and radius describe a sphere around the whole segment. A length of 80 with radius 1
  // gives 41, below the band limit, so the rectangle is walked; a length of 100 gives 51 and takes
  // the band.
  query.middle = (start + end) * 0.5f;
  query.boundingRadius = (end - start).Size() * 0.5f + radius;
  query.time = time;
  query.flags = flags;
  query.filter = &filter;
  const int last = _scenery->_landRangeMask;
  if (last < 0) return;

  if (query.boundingRadius < kBandWalkRadius) {
    const GridRect rect = ObjectGridRange(start, end, radius);
    for (int x = rect.xBeg; x < rect.xEnd; ++x) {
      for (int z = rect.zBeg; z < rect.zEnd; ++z) {
        ObjectCollisionLineCell(x, z, query, result);
        if (query.Stops(result)) return;
      }
    }
    return;
  }

  // The band: u cells either side of the line, m cells beyond each end.
  const float k = _scenery->_invLandGrid;
  // For cells of 40 units k is 0.025, so u is 2.25 and m is 2.
  const float u = kBandWalkRadius * k + 1.0f;
  const int m = static_cast<int>(std::rint(u - 0.5f));
  // The callback returns true to end the walk early. It repeats the stop test of the rectangle
  // walk, so both ways end at the same condition.
  WalkCellBand(CellOf(start.x, k).index, CellOf(start.z, k).index, CellOf(end.x, k).index, CellOf(end.z, k).index, m,
               u, last, [&](int x, int z) {
                 ObjectCollisionLineCell(x, z, query, result);
                 return query.Stops(result);
               });
}

// Tests all the cell's objects if the segment crosses the box around the static ones, otherwise
// just the moving ones. The two flags narrow this: one skips the box test, the other leaves out
// moving objects.
void Landscape::ObjectCollisionLineCell(int x, int z, const LineCollisionQuery& query, CollisionBuffer& result) const {
  using namespace line_collision_flags;
  if (!InGrid(x, z)) return;
  const ObjectListFull* const list = _objectGrid.Get(x, z);
  if (list == nullptr || list->Empty()) return;
  bool all = false;
  if ((query.flags & kOnlyNonStatic) == 0) {
    Vector3 boxMin = list->BoxMin();
    Vector3 boxMax = list->BoxMax();
    // Widening the box by the radius lets the thin segment stand for the thick one in the crossing
    // test.
    if (query.radius > 0.0f) {
      const Vector3 widen(query.radius, query.radius, query.radius);
      boxMin = boxMin - widen;
      boxMax = boxMax + widen;
    }
    all = boxMin.x <= boxMax.x && SegmentCrossesBox(query.start, query.end, boxMin, boxMax);
  }
  const bool withMoving = (query.flags & kSkipNonStatic) == 0;
  if (all) {
    for (size_t i = 0; i < list->Size(); ++i) {
      Object& object = *list->At(i);
      if (!withMoving && !IsStaticInCell(object)) continue;
      query.TestObject(object, result);
      if (query.Stops(result)) return;
    }
    return;
  }
  if (!withMoving) return;
  // The moving objects only, in list order.
  const int count = list->NonStaticCount();
  int seen = 0;
  size_t first = list->Size();
  // Searches back for the earliest moving object, so that the loop after it can go forward in list
  // order. With six objects of which 3 and 5 move, the search stops at first = 3 and the loop
  // tests 3, then 5.
  while (first > 0 && seen < count) {
    if (!IsStaticInCell(*list->At(first - 1))) ++seen;
    --first;
  }
  for (size_t i = first; i < list->Size(); ++i) {
    Object& object = *list->At(i);
    if (IsStaticInCell(object)) continue;
    query.TestObject(object, result);
    if (query.Stops(result)) return;
  }
}

// Assumes that both sides keep their present velocity, finds when they come closest within
// timeStep and records those that then pass near enough. The entity itself and anything that is
// not a collidable AI vehicle with loaded geometry are left out.
void Landscape::PredictCollision(PredictedCollisionList& result, const Object& entity, float timeStep, float margin,
                                 float minimumRadius) const {
  ProfilerScope scope("cLPre", "Landscape::PredictCollision");
  const ObjectVisualState& own = entity.GetVisualState();
  const float r = entity.CollisionRadius(own);
  const Vector3 velocity = entity.ScriptGetSpeed();
  // A squared range: the distance covered in the time step, or minimumRadius if that is larger.
  // The root is taken for the cell range only, while distances are compared squared.
  const float h = std::max(velocity.SquaredSize() * timeStep * timeStep, minimumRadius * minimumRadius);
  if (!std::isfinite(h) || !own.Position().IsFinite()) return;
  const GridRect rect = ObjectGridRangeAround(own.Position(), std::sqrt(h));
  const float minimumSquared = minimumRadius * minimumRadius;
  for (int x = rect.xBeg; x < rect.xEnd; ++x) {
    for (int z = rect.zBeg; z < rect.zEnd; ++z) {
      const ObjectListFull* const list = _objectGrid.Get(x, z);
      if (list == nullptr || list->NonStaticCount() == 0) continue;
      for (const Ref<Object>& held : list->Objects()) {
        Object& other = *held;
        if (!Kind(other, ObjectKind::Vehicle) || &other == &entity) continue;
        const ObjectVisualState& state = other.GetVisualState();
        if ((state.Position() - own.Position()).SquaredSize() > h) continue;
        if (!other.IsKindOf(NetworkObjectKind::EntityAI) || !other.IsCollidable()) continue;
        const LODShape* const shape = other.GetShape();
        if (shape == nullptr || !IsLevelLoaded(*shape, shape->geometryLevel)) continue;
        const Vector3 otherVelocity = other.ScriptGetSpeed();
        const Vector3 dv = velocity - otherVelocity;
        const Vector3 dp = own.Position() - state.Position();
        const float dv2 = dv.SquaredSize();
        // Time of closest approach. With the entity at x = 0 moving at 10 and the other standing
        // at x = 15, dp is -15 and dv 10, so t is 150 / 100 = 1.5. At nearly equal velocities the
        // gap hardly changes, so the present moment is used instead of dividing by almost nothing.
        float t = dv2 > 0.00001f ? -dp.Dot(dv) / dv2 : 0.0f;
        // A negative time means that the two are already moving apart, so the closest moment is
        // now.
        t = std::clamp(t, 0.0f, timeStep);
        const Vector3 ownAt = own.Position() + velocity * t;
        const Vector3 otherAt = state.Position() + otherVelocity * t;
        const float y = (otherAt - ownAt).SquaredSize();
        if (!(y < minimumSquared)) continue;
        Vector3 towards = otherAt - ownAt;
        const float length = towards.Size();
        // If both centres coincide there is no direction; the zero vector stays and gives a
        // closing speed of 0.
        if (length > 0.0f) towards = towards * (1.0f / length);
        // Positive while the gap is still shrinking. At a closest approach inside the step the
        // direction is square to dv and this is about 0, so it matters mainly when timeStep cuts
        // the approach short.
        const float closing = towards.Dot(dv);
        const float grow = std::clamp(closing / 10.0f, 0.0f, 1.0f);
        // A fifth of the margin applies at a closing speed of 0 or less, 0.6 of it at 5, and all
        // of it from 10 on.
        const float m = margin * (0.2f + 0.8f * grow);
        const float otherRadius = other.CollisionRadius(state);
        const float distance = std::sqrt(y);
        if (!(distance < otherRadius + 0.8f * r + m)) continue;
        PredictedCollision record;
        record.other = &other;
        record.position = otherAt;
        record.time = t;
        // The gap between the two spheres, the entity's own taken at 0.8 of its radius. With r =
        // 5, otherRadius = 4 and centres 10 apart it is 2; it is negative when they overlap.
        record.distance = distance - 0.8f * r - otherRadius;
        // Signed offset of the other along the entity's sideways axis, which tells on which side
        // it will be.
        record.lateral = (otherAt - ownAt).Dot(own.Orientation().Aside());
        result.Add(record);
      }
    }
  }
}

// Answers yes or no when out is null, stopping at the first object met. Otherwise it appends every
// object met to out, which is not cleared first.
bool Landscape::ObjectsInBox(int32_t mode, const Matrix4& frame, const Vector3& halfExtents, float radius,
                             const std::vector<const Object*>& excludedSorted, std::vector<Ref<Object>>* out) const {
  // In mode 0 a negative radius asks for the sphere around the box: half extents of (3, 4, 12)
  // give 13. Other modes use the radius as it is given.
  if (mode == 0 && radius < 0.0f) radius = halfExtents.Size();
  if (!frame.IsFinite() || !std::isfinite(radius)) return false;
  const GridRect rect = ObjectGridRange(frame.position, frame.position, radius);
  for (int x = rect.xBeg; x < rect.xEnd; ++x) {
    for (int z = rect.zBeg; z < rect.zEnd; ++z) {
      const ObjectListFull* const list = _objectGrid.Get(x, z);
      if (list == nullptr) continue;
      for (size_t i = list->Size(); i > 0; --i) {
        Object& object = *list->At(i - 1);
        // A binary search by address, so the caller must pass the excluded pointers sorted, or
        // some may not be found.
        if (std::binary_search(excludedSorted.begin(), excludedSorted.end(), &object)) continue;
        if (!KindTakesPart(object) || !object.IsCollidable()) continue;
        if (!object.IntersectsVolume(object.GetVisualState(), frame, halfExtents, radius, mode)) continue;
        if (out == nullptr) return true;
        out->emplace_back(&object);
      }
    }
  }
  return out != nullptr && !out->empty();
}
