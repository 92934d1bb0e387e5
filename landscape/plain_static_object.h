#pragma once
// The plain object a model without a configuration class becomes when the
// landscape places it: a static map object of that model.

#include "objects/object_variants.h"

class PlainStaticObject : public ObjectPlain {
 public:
  PlainStaticObject(LODShape* shape, const CreationRecord& record) : ObjectPlain(shape, record) {}
  size_t MemorySize() const override { return sizeof(PlainStaticObject); }
};
