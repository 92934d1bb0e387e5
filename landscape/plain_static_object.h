#pragma once
// The plain object a model without a configuration class becomes when the
// landscape places it: a static map object of that model, met by segments,
// boxes and other objects through its model's convex components.

#include "objects/object_variants.h"

class PlainStaticObject : public ObjectPlain {
 public:
  PlainStaticObject(LODShape* shape, const CreationRecord& record) : ObjectPlain(shape, record) {}
  size_t MemorySize() const override { return sizeof(PlainStaticObject); }
};
