/*
 * Builds axis-aligned world boxes from an object's placement and compares them. ObjectReachBox
 * starts from ObjectWorldBox, and ObjectBoxesMeet tests any two boxes.
 */
#include "objects/object_world_box.h"

#include <algorithm>
#include <cfloat>

ObjectBox ObjectWorldBox(const Object& object) {
  ObjectBox local;
  const Vector3 at = object.GetVisualState().Position();
  if (!object.GetCollisionBox(local)) {
    const float radius = object.GetRadius();
    return {Vector3(at.x - radius, at.y - radius, at.z - radius), Vector3(at.x + radius, at.y + radius, at.z + radius)};
  }
  // Starts inside out, so the first corner replaces both bounds.
  ObjectBox box{Vector3(FLT_MAX, FLT_MAX, FLT_MAX), Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX)};
  // The bits of corner choose min or max for x, y and z: corner 5 takes max x, min y, max z.
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 placed = object.PositionModelToWorld(
        Vector3(local[corner & 1].x, local[(corner >> 1) & 1].y, local[(corner >> 2) & 1].z));
    box[0] = Vector3(std::min(box[0].x, placed.x), std::min(box[0].y, placed.y), std::min(box[0].z, placed.z));
    box[1] = Vector3(std::max(box[1].x, placed.x), std::max(box[1].y, placed.y), std::max(box[1].z, placed.z));
  }
  return box;
}

ObjectBox ObjectReachBox(const Object& object, float margin) {
  ObjectBox box = ObjectWorldBox(object);
  const Vector3 at = object.GetVisualState().Position();
  // The margin is measured from the position, not added to the box: at x = 10 with margin 2, a
  // span of 5 to 11 becomes 5 to 12.
  box[0] = Vector3(std::min(box[0].x, at.x - margin), std::min(box[0].y, at.y - margin),
                   std::min(box[0].z, at.z - margin));
  box[1] = Vector3(std::max(box[1].x, at.x + margin), std::max(box[1].y, at.y + margin),
                   std::max(box[1].z, at.z + margin));
  return box;
}

bool ObjectBoxesMeet(const ObjectBox& a, const ObjectBox& b) {
  return a[0].x <= b[1].x && b[0].x <= a[1].x && a[0].y <= b[1].y && b[0].y <= a[1].y && a[0].z <= b[1].z &&
         b[0].z <= a[1].z;
}
