#pragma once
// The World's walks over the landscape's object grid: the objects near a
// box or around a point for the navigation and AI code, and the same box
// walk over cells loaded for it first when the landscape loads its object
// lists on demand.
//
// A cell's list holds the objects fixed in it (the world file's) and those
// added at run time (moving ones). The flags choose which of the two are
// visited and how near an object must be.

#include <cstdint>

#include "core/math/vector3.h"

class Landscape;
class Object;

class ObjectGridVisitor {
 public:
  virtual ~ObjectGridVisitor() = default;
  // Objects not accepted are not measured.
  virtual bool Accept(Object& object) = 0;
  // False ends the walk.
  virtual bool Visit(Object& object, float distanceSquared) = 0;
};

namespace object_grid_flags {
// The objects fixed in a cell, when the cell's bounds reach the query.
inline constexpr uint32_t kFixed = 1;
// The objects added at run time.
inline constexpr uint32_t kAdded = 2;
// The object's position must lie inside the box (or circle); without it
// the object's bounding sphere need only reach it.
inline constexpr uint32_t kPositionInside = 4;
// Only cells and objects with a collision geometry.
inline constexpr uint32_t kWithGeometry = 8;
}  // namespace object_grid_flags

// The cells covering the box widened by the radius, row by row. Whether
// every cell was walked (false: the visitor ended it).
bool ForEachObjectInBox(Landscape& landscape, ObjectGridVisitor& visitor, const Vector3& boxMin,
                        const Vector3& boxMax, float radius, uint32_t flags);
// The cells covering the box, each taken with a counted use (loaded first
// when lists are loaded on demand) and released right after its visit,
// also the one in which the visitor ended the walk.
bool ForEachObjectInBoxOnDemand(Landscape& landscape, ObjectGridVisitor& visitor, const Vector3& boxMin,
                                const Vector3& boxMax, uint32_t flags);
// The cells covering the circle; the visitor gets the squared distance
// from the centre.
bool ForEachObjectAround(Landscape& landscape, ObjectGridVisitor& visitor, const Vector3& centre, float radius,
                         uint32_t flags);
