#pragma once
// The light of a thunderbolt's flash: a point light at the bolt, in both of
// the scene's light lists while it lives. The scene's lights are installed
// from above; until they are, the stand-in makes a light that only keeps
// its colours, and says once in the report log that the scene has none.

#include <memory>

#include "core/math/color.h"
#include "core/math/vector3.h"

// One flash's light; destroying it takes it out of the scene.
class ThunderboltLightPoint {
 public:
  virtual ~ThunderboltLightPoint() = default;
  virtual void SetColors(const Color& diffuse, const Color& ambient) = 0;
  virtual Color Diffuse() const = 0;
  virtual Color Ambient() const = 0;
};

class ThunderboltLight {
 public:
  virtual ~ThunderboltLight() = default;
  virtual std::unique_ptr<ThunderboltLightPoint> Make(const Vector3& position, const Color& diffuse,
                                                       const Color& ambient, float brightness);
};

// The installed one; never null.
ThunderboltLight& TheThunderboltLight();
// Installs one (null: the stand-in) and returns the previous.
ThunderboltLight* InstallThunderboltLight(ThunderboltLight* light);
