/*
 * Computes what a point light gives to a surface point, to an intensity query and to the shader.
 * The two lit queries share one formula and differ in their colours: one takes those stored by
 * PrepareLitColors, the other the raw ones. Both measure from the world position, so
 * SetWorldTransform must have run since the frame last moved.
 */
#include "entities/lights/light_point.h"

inline Color LightPoint::Lit(const Vector3& point, const Vector3& normal, const Color& diffuse, const Color& ambient) const {
  using light_color::Scaled;
  const Vector3 v = point - WorldPosition();
  float invDistance = 0;
  // With radius 50, a point 25 away gets (1 - 0.5)^4 = 0.0625.
  const float attenuation = Attenuation(v.SquaredSize(), Radius(), InvRadius(), invDistance);
  if (attenuation <= 0) return light_color::kNone;
  const float a = attenuation * Strength();
  // The vector v runs from light to point, so diffuse is added where the normal points along the
  // light's travel. At distance zero c is 0 and only ambient remains.
  const float c = v.Dot(normal) * invDistance;
  if (c > 0) return Scaled(light_color::Sum(Scaled(diffuse, c), ambient), a);
  return Scaled(ambient, a);
}

Color LightPoint::LightAtPrepared(const Vector3& point, const Vector3& normal) const {
  return Lit(point, normal, PreparedDiffuse(), PreparedAmbient());
}

Color LightPoint::LightAt(const Vector3& point, const Vector3& normal) const {
  if (!IsOn() || point == Frame().Position()) return light_color::kNone;
  return Lit(point, normal, Diffuse(), Ambient());
}

float LightPoint::GetIntensityAt(const Vector3& point, const Vector3& direction) const {
  const Vector3 v = point - IntensitySource();
  float invDistance = 0;
  // The reach is doubled here and the inverse halved to match: with radius 50, a point 50 away
  // still gets 0.0625.
  const float attenuation = Attenuation(v.SquaredSize(), 2 * Radius(), 0.5f * InvRadius(), invDistance);
  if (attenuation <= 0) return 0;
  // The sign makes the result positive when the direction points back toward the source.
  return -(v * invDistance).Dot(direction) * attenuation;
}

bool LightPoint::ContainsCamera(const Vector3& camera, float margin) const {
  return (camera - Frame().Position()).SquaredSize() < Radius() * Radius();
}

void LightPoint::FillShaderLight(LightShaderParams& params, float colorScale) const {
  const float s = colorScale * Strength();
  params.kind = LightKind::kPoint;
  params.position = Frame().Position();
  params.direction = Frame().Orientation().Direction();
  params.diffuse = light_color::Scaled(Diffuse(), s);
  params.ambient = light_color::Scaled(Ambient(), s);
  params.invRadius = InvRadius();
  params.coneScale = 0;
  params.coneBias = 0;
}

bool LightPoint::IsOutOfRange(const Vector3& point, float margin) const {
  const float reach = Radius() + margin;
  return (point - Frame().Position()).SquaredSize() > reach * reach;
}
