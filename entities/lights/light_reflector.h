#pragma once
// A reflector: a cone light along its frame's direction. The cone reaches
// full strength at the inner fraction of its half angle and fades to
// nothing at its edge; an outer cone, wider by an extra angle, bounds its
// flare.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/lights/light_positioned_colored.h"
#include "models/lod_shape.h"

// The cone's terms for an opening, derived once per change.
struct ReflectorCone {
  // Degrees, the full opening; at least 0.01 to light anything, at most
  // 179.9.
  float angle = 0;
  // At most 0.999.
  float innerFraction = 0;
  float outerExtraAngle = 0;
  float invSinHalf = 0;
  float cosHalf = 0;
  float scale = 0;
  float bias = 0;
  float outerScale = 0;
  float outerBias = 0;

  void Update();
  // min(1, cosine x scale + bias): at or below 0 outside.
  float Factor(float cosine) const { return cosine * scale + bias < 1 ? cosine * scale + bias : 1; }
  float OuterFactor(float cosine) const {
    return cosine * outerScale + outerBias < 1 ? cosine * outerScale + outerBias : 1;
  }
};

class LightReflector : public LightPositionedColored {
 public:
  // A free reflector: size 1, the cone drawn when asked.
  LightReflector(Ref<LODShape> shape, const Color& diffuse, const Color& ambient, float coneAngle,
                 float innerFraction, const Vector3& coneObjectParams, bool drawCone);
  // The base of the vehicle's reflector: its size and flag byte, no cone
  // drawn.
  LightReflector(Ref<LODShape> shape, const Color& diffuse, const Color& ambient, float coneAngle,
                 float innerFraction, uint8_t flag, float size);

  LightKind GetKind() const override { return LightKind::kReflector; }
  float GetIntensityAt(const Vector3& point, const Vector3& direction) const override;
  Color LightAtPrepared(const Vector3& point, const Vector3& normal) const override;
  // Black unless on and the frame is not at the origin.
  Color LightAt(const Vector3& point, const Vector3& normal) const override;
  float Importance() const override { return Brightness(); }
  // The cone object, when the reflector draws one and shows now.
  void PrepareDraw(LightDrawing& drawing, bool skip) override;
  bool ContainsCamera(const Vector3& camera, float margin) const override { return !IsOutOfRange(camera, margin); }
  void FillShaderLight(LightShaderParams& params, float colorScale) const override;
  // Beyond the radius, or outside the cone with its apex moved back so
  // that the cone widens by the margin.
  bool IsOutOfRange(const Vector3& point, float margin) const override;

  // The cone's terms again after its angles changed.
  void UpdateCone() { cone_.Update(); }
  ReflectorCone& Cone() { return cone_; }
  const ReflectorCone& Cone() const { return cone_; }
  float Size() const { return size_; }
  bool DrawsCone() const { return drawCone_; }
  uint8_t FlagByte() const { return flag_; }
  const Vector3& ConeObjectParams() const { return coneObjectParams_; }

 private:
  // Inlined into both queries: the per-point path of every lit point.
  [[gnu::always_inline]] inline Color Lit(const Vector3& point, const Vector3& normal, const Color& diffuse,
                                          const Color& ambient) const;

  ReflectorCone cone_;
  Ref<LODShape> shape_;
  float size_ = 1;
  uint8_t flag_ = 0;
  bool drawCone_ = false;
  Vector3 coneObjectParams_;
};
