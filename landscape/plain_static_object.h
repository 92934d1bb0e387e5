#pragma once
// The plain object a model without a configuration class becomes when the
// landscape places it: a static map object of that model. Its segment and
// box tests meet the convex components of its model's levels.

#include "landscape/component_geometry.h"
#include "objects/object_variants.h"

class PlainStaticObject : public ObjectPlain {
 public:
  PlainStaticObject(LODShape* shape, const CreationRecord& record) : ObjectPlain(shape, record) {}
  size_t MemorySize() const override { return sizeof(PlainStaticObject); }

  void IntersectLine(const ObjectVisualState& state, CollisionBuffer& result, const Vector3& start, const Vector3& end,
                     float radius, IntersectionLevel level, uint32_t flags,
                     IntersectionCallback* callback) const override {
    IntersectComponents(*this, state, result, start, end, radius, level, callback);
  }
  bool IntersectsVolume(const ObjectVisualState& state, const Matrix4& frame, const Vector3& halfExtents, float radius,
                        int32_t mode) const override {
    return ComponentsIntersectBox(*this, state, frame, halfExtents);
  }
};
