#pragma once
// The height of the road or the ground (above water) under a point. Until
// the landscape exists the stand-in keeps the point's own height.

#include "core/math/vector3.h"

class ISurfaceHeight {
 public:
  virtual ~ISurfaceHeight() = default;
  virtual float RoadSurfaceYAboveWater(const Vector3& position) = 0;
};

ISurfaceHeight& StandInSurfaceHeight();
