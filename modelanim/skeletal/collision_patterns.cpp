/*
 * Copies two config arrays into the skeleton's public pattern lists, the vertex names interned and
 * the component values as integers.
 */
#include "modelanim/skeletal/collision_patterns.h"

#include "config/param_array.h"
#include "config/param_entry_ptr.h"

void LoadCollisionPatterns(Skeleton& skeleton, const ParamEntry& movesClass) {
  // One filled list is not enough to skip: the read then runs again, so each list is cleared
  // before it is refilled.
  if (!skeleton.collisionVertexPattern.Empty() && !skeleton.collisionGeomCompPattern.Empty()) return;
  const ParamEntryPtr vertices = movesClass.FindEntry("collisionVertexPattern");
  if (!vertices) return;
  if (vertices->IsArray()) {
    skeleton.collisionVertexPattern.Clear();
    const int count = vertices->GetSize();
    skeleton.collisionVertexPattern.Reserve(count, count);
    for (int i = 0; i < count; ++i) {
      skeleton.collisionVertexPattern.Add(InternedString(vertices->GetItem(i).GetValue().CStr()));
    }
  }
  // Reached even when the vertex entry is not an array, but not when that entry is missing.
  const ParamEntryPtr components = movesClass.GetEntry("collisionGeomCompPattern");
  if (components && components->IsArray()) {
    skeleton.collisionGeomCompPattern.Clear();
    const int count = components->GetSize();
    skeleton.collisionGeomCompPattern.Reserve(count, count);
    for (int i = 0; i < count; ++i) skeleton.collisionGeomCompPattern.Add(components->GetItem(i).GetInt());
  }
}
