#pragma once
// A set of lights packed for lighting many points: their centres and
// squared reaches side by side, so that a point tests every light's reach
// in one tight loop and asks only the lights that reach it. Most lights of
// a scene are far from most points, and the test is what the per-point
// query spends its time on. The set is taken as the lights are when
// packed: pack again after they move or change their radius.

#include <cstddef>
#include <vector>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "entities/lights/light_positioned_colored.h"

class PackedLights {
 public:
  // The lights must outlive the packing (the scene packs its lists per
  // frame).
  void Pack(const std::vector<LightPositionedColored*>& lights);
  size_t Size() const { return lights_.size(); }

  // The sum of every light's LightAtPrepared at the point.
  Color LightAtPrepared(const Vector3& point, const Vector3& normal) const;

 private:
  std::vector<float> x_;
  std::vector<float> y_;
  std::vector<float> z_;
  std::vector<float> reach2_;
  std::vector<LightPositionedColored*> lights_;
};
