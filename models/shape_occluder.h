#pragma once
// Occluders of a model: pieces of a geometry-type level marked by selections
// named "occluder..." or "proxyoccluder..." that hide what lies behind
// them, each with the axis box of its vertices. Six faces make a box
// occluder; fewer a polygon occluder keeping its faces; more make none.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"

class ShapeOccluder : public RefCount {
 public:
  ~ShapeOccluder() override = default;
  // 1 for a box, 2 for a polygon set.
  virtual int32_t Type() const = 0;

  Vector3 min;
  Vector3 max;
};

class ShapeBoxOccluder final : public ShapeOccluder {
 public:
  int32_t Type() const override { return 1; }
};

class ShapePolyOccluder final : public ShapeOccluder {
 public:
  int32_t Type() const override { return 2; }

  // The byte offsets of its faces in the level's face data, in selection
  // order.
  AutoArray<int32_t> faceOffsets;
};

// An edge of the view geometry's occluding outline: two vertex indices,
// the smaller first.
struct OccluderEdge {
  int32_t first = 0;
  int32_t second = 0;
  constexpr bool operator==(const OccluderEdge&) const = default;
};
