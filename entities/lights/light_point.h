#pragma once
// A point light: it lights every point within its radius, the attenuation
// (1 - d / radius)^4 of the distance d from it.

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "entities/lights/light_positioned_colored.h"

class LightPoint : public LightPositionedColored {
 public:
  LightPoint() = default;
  LightPoint(const Color& diffuse, const Color& ambient) : LightPositionedColored(diffuse, ambient) {}

  LightKind GetKind() const override { return LightKind::kPoint; }
  float GetIntensityAt(const Vector3& point, const Vector3& direction) const override;
  // Measured from the world position.
  Color LightAtPrepared(const Vector3& point, const Vector3& normal) const override;
  Vector3 LitFrom() const override { return WorldPosition(); }
  // Black unless on and the point is not the frame's position.
  Color LightAt(const Vector3& point, const Vector3& normal) const override;
  // Five times the brightness: a point light outweighs a reflector.
  float Importance() const override { return 5 * Brightness(); }
  // Strictly within the radius of the frame's position.
  bool ContainsCamera(const Vector3& camera, float margin) const override;
  void FillShaderLight(LightShaderParams& params, float colorScale) const override;
  bool IsOutOfRange(const Vector3& point, float margin) const override;

 private:
  // Inlined into both queries: the per-point path of every lit point.
  [[gnu::always_inline]] inline Color Lit(const Vector3& point, const Vector3& normal, const Color& diffuse,
                                          const Color& ambient) const;
};
