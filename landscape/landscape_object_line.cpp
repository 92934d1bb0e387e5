// What an entity placing itself asks of the Landscape through its object
// seam: the walkable surface below a point and the first object a short
// vertical line meets.

#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "objects/collision_buffer.h"

float Landscape::RoadSurfaceYBelow(const Vector3& position, float* slopeX, float* slopeZ, bool aboveWater,
                                   const Object* ignore) {
  return aboveWater ? RoadSurfaceYAboveWater(position, slopeX, slopeZ, nullptr, 0, nullptr, ignore)
                    : RoadSurfaceY(position, slopeX, slopeZ, nullptr, 0, nullptr, ignore);
}

bool Landscape::FirstObjectHitOnLine(const Vector3& from, const Vector3& to, const Object* ignoreA,
                                     const Object* ignoreB, Vector3& hit) const {
  CollisionBuffer hits;
  const FilterIgnoreTwo filter(ignoreA, ignoreB);
  ObjectCollisionLine(0.0f, hits, filter, from, to, 0.0f, IntersectionLevel::Geom, IntersectionLevel::None,
                      line_collision_flags::kFirstHit);
  if (hits.Empty()) return false;
  hit = hits[0].position;
  return true;
}
