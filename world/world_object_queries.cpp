/*
 * Walks the objects in the landscape's grid cells near a box or a point and hands the matching
 * ones to a visitor. Each walk takes a range of cells, holds a reference to one cell's list at a
 * time, and decides from the flags and the cell's bounds which parts to visit. VisitCell then
 * filters the objects, using a measuring function supplied by the walk. When the visitor's Visit
 * returns false, that result passes up through every loop, so a false answer means the visitor
 * ended the walk early.
 */
#include "world/world_object_queries.h"

#include <algorithm>

#include "core/math/grid_rect.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "landscape/object_list_ref.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "world/world.h"

namespace {
namespace grid_walk {

namespace flags_ = object_grid_flags;

// An object without a shape has radius 0 and is treated as a point at its position. Otherwise the
// scale counts: a bounding sphere of 4 at scale 0.5 reaches 2.
float BoundingRadius(const Object& object) {
  const LODShape* const shape = object.GetShape();
  return shape == nullptr ? 0.0f : shape->boundingSphere * object.GetVisualState().Scale();
}

// A shape alone is not enough; a negative geometryLevel counts as having none.
bool HasGeometry(const Object& object) {
  const LODShape* const shape = object.GetShape();
  return shape != nullptr && shape->geometryLevel >= 0;
}

bool CellHasGeometry(const ObjectListFull& list) {
  // Stops at the first object with geometry. The references are dereferenced untested, so the list
  // must hold no null ones.
  return std::any_of(list.Objects().begin(), list.Objects().end(),
                     [](const Ref<Object>& object) { return HasGeometry(*object); });
}

// The squared amount by which the point lies outside the box, summed over
// the axes.
float SquaredDistanceToBox(const Vector3& point, const Vector3& boxMin, const Vector3& boxMax) {
  float sum = 0.0f;
  const auto axis = [&sum](float value, float low, float high) {
    // With low <= high at most one of the two tests adds anything. A point at x 5 against 0 to 2
    // adds 9 and at y -1 against 0 to 3 adds 1, giving 10; a point inside or on a face gives 0.
    if (value < low) sum += (low - value) * (low - value);
    if (value > high) sum += (value - high) * (value - high);
  };
  axis(point.x, boxMin.x, boxMax.x);
  axis(point.y, boxMin.y, boxMax.y);
  axis(point.z, boxMin.z, boxMax.z);
  return sum;
}

bool BoxesOverlap(const Vector3& aMin, const Vector3& aMax, const Vector3& bMin, const Vector3& bMax) {
  // The comparisons include equality, so boxes that only share a face, edge or corner overlap.
  return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
         aMax.z >= bMin.z;
}

bool Inside(const Vector3& point, const Vector3& boxMin, const Vector3& boxMax) {
  return point.x >= boxMin.x && point.x <= boxMax.x && point.y >= boxMin.y && point.y <= boxMax.y &&
         point.z >= boxMin.z && point.z <= boxMax.z;
}

Vector3 PositionOf(const ObjectListFull& list, size_t index) {
  const ObjectListFull::Place& place = list.Places()[index];
  // Fixed entries use the position kept in the list; the others are read from the object's visual
  // state, so a moved object is measured where that state now puts it.
  return place.fixed ? place.position : list.At(index)->GetVisualState().Position();
}

// Which of a cell's two parts a walk visits.
struct CellParts {
  bool fixed = false;
  bool added = false;
};

// Whether the walk goes on: false when the visitor ended it.
template <class Measure>
bool VisitCell(const ObjectListFull& list, CellParts parts, uint32_t flags, ObjectGridVisitor& visitor,
               Measure&& measure) {
  // With neither part wanted the cell is passed over, which must count as going on, not as the
  // visitor ending the walk.
  if (!parts.fixed && !parts.added) return true;
  const bool geometryOnly = (flags & flags_::kWithGeometry) != 0;
  for (size_t index = 0; index < list.Size(); ++index) {
    Object& object = *list.At(index);
    const bool fixed = IsStaticInCell(object);
    // Each object belongs to exactly one part, and is dropped when its own part is not wanted.
    if (fixed ? !parts.fixed : !parts.added) continue;
    if (geometryOnly && !HasGeometry(object)) continue;
    // Accept runs before the distance is measured, so it can see objects that turn out to be too
    // far away; only Visit implies a match.
    if (!visitor.Accept(object)) continue;
    float distanceSquared = 0.0f;
    if (!measure(object, PositionOf(list, index), distanceSquared)) continue;
    if (!visitor.Visit(object, distanceSquared)) return false;
  }
  return true;
}

bool SkipsCell(const ObjectListFull* list, uint32_t flags) {
  if (list == nullptr || list->Empty()) return true;
  // Spares a cell with nothing to show a geometry-only walk. A mixed cell still passes, which is
  // why VisitCell tests each object again.
  return (flags & flags_::kWithGeometry) != 0 && !CellHasGeometry(*list);
}

// The box walk's parts and measure of one cell.
bool VisitBoxCell(const ObjectListFull& list, ObjectGridVisitor& visitor, const Vector3& boxMin,
                  const Vector3& boxMax, uint32_t flags) {
  CellParts parts;
  // The list's box rules out the fixed part only. Added objects are measured one by one even when
  // that box misses the query.
  parts.fixed = (flags & flags_::kFixed) != 0 && BoxesOverlap(list.BoxMin(), list.BoxMax(), boxMin, boxMax);
  parts.added = (flags & flags_::kAdded) != 0;
  const bool inside = (flags & flags_::kPositionInside) != 0;
  return VisitCell(list, parts, flags, visitor, [&](const Object& object, const Vector3& at, float& distanceSquared) {
    if (inside) {
      // In this mode the visitor gets distance 0 for every match, since the position itself lies
      // in the box.
      distanceSquared = 0.0f;
      return Inside(at, boxMin, boxMax);
    }
    distanceSquared = SquaredDistanceToBox(at, boxMin, boxMax);
    const float reach = BoundingRadius(object);
    // Compares squares to avoid a root: an object of radius 3 lying 2 outside the box matches, as
    // 4 <= 9.
    return distanceSquared <= reach * reach;
  });
}

}  // namespace grid_walk
}  // namespace

using namespace grid_walk;

bool ForEachObjectInBox(Landscape& landscape, ObjectGridVisitor& visitor, const Vector3& boxMin,
                        const Vector3& boxMax, float radius, uint32_t flags) {
  // The radius goes into the choice of cells only; the objects are still tested against the box as
  // given.
  const GridRect cells = landscape.ObjectGridRangeBox(boxMin, boxMax, radius);
  for (int z = cells.zBeg; z < cells.zEnd; ++z) {
    for (int x = cells.xBeg; x < cells.xEnd; ++x) {
      const ObjectListRef list = landscape.UseObjects(x, z, 2);
      if (SkipsCell(list.Get(), flags)) continue;
      if (!VisitBoxCell(*list.Get(), visitor, boxMin, boxMax, flags)) return false;
    }
  }
  return true;
}

bool ForEachObjectInBoxOnDemand(Landscape& landscape, ObjectGridVisitor& visitor, const Vector3& boxMin,
                                const Vector3& boxMax, uint32_t flags) {
  const GridRect cells = landscape.ObjectGridRangeBox(boxMin, boxMax, 0.0f);
  for (int z = cells.zBeg; z < cells.zEnd; ++z) {
    for (int x = cells.xBeg; x < cells.xEnd; ++x) {
      // The use ends with the reference, on every way out of the cell.
      const ObjectListRef list = landscape.UseObjects(x, z, 0);
      if (SkipsCell(list.Get(), flags)) continue;
      if (!VisitBoxCell(*list.Get(), visitor, boxMin, boxMax, flags)) return false;
    }
  }
  return true;
}

bool ForEachObjectAround(Landscape& landscape, ObjectGridVisitor& visitor, const Vector3& centre, float radius,
                         uint32_t flags) {
  const GridRect cells = landscape.ObjectGridRangeAround(centre, radius);
  const float radiusSquared = radius * radius;
  const bool inside = (flags & flags_::kPositionInside) != 0;
  // Here x is the outer loop, while the box walks have z outside, so the cells come in a different
  // order.
  for (int x = cells.xBeg; x < cells.xEnd; ++x) {
    for (int z = cells.zBeg; z < cells.zEnd; ++z) {
      const ObjectListRef list = landscape.UseObjects(x, z, 2);
      if (SkipsCell(list.Get(), flags)) continue;
      const ObjectListFull& cell = *list.Get();
      CellParts parts;
      // Two tests must both pass for the fixed part: the cell's sphere must meet the query sphere,
      // and its box must come within the radius of the centre.
      parts.fixed = (flags & flags_::kFixed) != 0 && (cell.Centre() - centre).Size() <= radius + cell.Radius() &&
                    SquaredDistanceToBox(centre, cell.BoxMin(), cell.BoxMax()) <= radiusSquared;
      parts.added = (flags & flags_::kAdded) != 0;
      const bool goesOn =
          VisitCell(cell, parts, flags, visitor, [&](const Object& object, const Vector3& at, float& distanceSquared) {
            distanceSquared = (at - centre).SquaredSize();
            // With radius 10, an object of radius 3 at distance 12 matches, as 144 <= 169; when
            // positions must lie inside, the limit stays 10 and it fails, as 144 > 100.
            const float limit = inside ? radius : radius + BoundingRadius(object);
            return distanceSquared <= limit * limit;
          });
      if (!goesOn) return false;
    }
  }
  return true;
}

bool World::ForEachObjectInBox(ObjectGridVisitor& visitor, const Vector3& boxMin, const Vector3& boxMax,
                               float radius, uint32_t flags) const {
  // Without a landscape nothing is visited and the answer is true, the same as for a finished
  // walk. The leading :: is needed, because inside the class the plain name finds this member and
  // hides the free function.
  return landscape_ == nullptr || ::ForEachObjectInBox(*landscape_, visitor, boxMin, boxMax, radius, flags);
}

bool World::ForEachObjectInBoxOnDemand(ObjectGridVisitor& visitor, const Vector3& boxMin, const Vector3& boxMax,
                                       uint32_t flags) const {
  return landscape_ == nullptr || ::ForEachObjectInBoxOnDemand(*landscape_, visitor, boxMin, boxMax, flags);
}

bool World::ForEachObjectAround(ObjectGridVisitor& visitor, const Vector3& centre, float radius,
                                uint32_t flags) const {
  return landscape_ == nullptr || ::ForEachObjectAround(*landscape_, visitor, centre, radius, flags);
}
