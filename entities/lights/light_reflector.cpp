/*
 * Lights points inside a cone, fading both with distance and with the angle off the beam. The
 * cone's angles are turned once into cosines, scales and biases, so the per-point code needs no
 * trigonometry. Surface lighting and the shader use the inner set of these values, while the
 * intensity query uses the outer set and twice the radius. After any change of the cone's angles
 * the derived values must be updated before the next query.
 */
#include "entities/lights/light_reflector.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/math/scalar.h"

namespace light_reflector {
namespace {

constexpr float kSmallestAngle = 0.01f;
constexpr float kLargestAngle = 179.9f;
// Keeps the inner cone narrower than the full one, so that the fade between them has some width.
constexpr float kLargestInner = 0.999f;
constexpr float kNoOuterExtra = 1e-4f;
constexpr float kDegrees = kPi / 180.0f;

}  // namespace
}  // namespace light_reflector

// Derives linear fades over the cosine x of the angle off the beam, as scale * x + bias. With
// angle 60 and inner fraction 0.5, the cosines are 0.866 at the edge and 0.966 at the inner cone,
// so scale is about 10.01 and bias about -8.67: 0 at the edge, 1 at the inner cone.
void ReflectorCone::Update() {
  using namespace light_reflector;
  if (angle >= kSmallestAngle) {
    angle = std::clamp(angle, 0.0f, kLargestAngle);
    const float half = angle * 0.5f * kDegrees;
    invSinHalf = 1 / std::sin(half);
    cosHalf = std::cos(half);
    const float cosInner = std::cos(std::min(innerFraction, kLargestInner) * half);
    // Very narrow cones can round both cosines to the same float; at 0.01 degrees both are 1.
    // Zeros then replace a division by zero.
    if (cosInner != cosHalf) {
      scale = 1 / (cosInner - cosHalf);
      bias = -scale * cosHalf;
    } else {
      scale = bias = 0;
    }
  } else {
    invSinHalf = cosHalf = scale = bias = 0;
  }
  // Without a noticeable extra angle the outer fade is the same as the inner one.
  if (std::fabs(outerExtraAngle) <= kNoOuterExtra) {
    outerScale = scale;
    outerBias = bias;
    return;
  }
  // The extra angle may be negative, so the sum is checked against the smallest angle again.
  float outer = angle + outerExtraAngle;
  if (outer < kSmallestAngle) {
    outerScale = outerBias = 0;
    return;
  }
  outer = std::clamp(outer, 0.0f, kLargestAngle);
  const float c = std::cos(outer * 0.5f * kDegrees);
  if (c != 1) {
    // This fade reaches 1 only on the axis itself. Angle 60 plus 30 gives c = 0.707, scale 3.41
    // and bias -2.41: 0 at 45 degrees off the beam and 1 along it.
    outerScale = 1 / (1 - c);
    outerBias = -outerScale * c;
  } else {
    outerScale = outerBias = 0;
  }
}

LightReflector::LightReflector(Ref<LODShape> shape, const Color& diffuse, const Color& ambient, float coneAngle,
                               float innerFraction, const Vector3& coneObjectParams, bool drawCone)
    : LightPositionedColored(diffuse, ambient),
      shape_(std::move(shape)),
      drawCone_(drawCone),
      coneObjectParams_(coneObjectParams) {
  cone_.angle = coneAngle;
  cone_.innerFraction = innerFraction;
  // The derived cone values depend on both fields just set, so this has to come last.
  UpdateCone();
}

LightReflector::LightReflector(Ref<LODShape> shape, const Color& diffuse, const Color& ambient, float coneAngle,
                               float innerFraction, uint8_t flag, float size)
    : LightPositionedColored(diffuse, ambient), shape_(std::move(shape)), size_(size), flag_(flag) {
  cone_.angle = coneAngle;
  cone_.innerFraction = innerFraction;
  UpdateCone();
}

void LightReflector::PrepareDraw(LightDrawing& drawing, bool skip) {
  if (skip || !drawCone_ || !ShowsNow()) return;
  drawing.DrawCone(shape_.Get(), Frame().Position(), Frame().Orientation().Direction(), GetDiffuse(),
                   coneObjectParams_);
}

inline Color LightReflector::Lit(const Vector3& point, const Vector3& normal, const Color& diffuse,
                          const Color& ambient) const {
  using light_color::Scaled;
  const Vector3 v = point - Frame().Position();
  float invDistance = 0;
  const float attenuation = Attenuation(v.SquaredSize(), Radius(), InvRadius(), invDistance);
  if (attenuation <= 0) return light_color::kNone;
  // Distance along the beam. Points behind the light or level with it, including its own position,
  // stop here before the cone is evaluated.
  const float along = v.Dot(Frame().Orientation().Direction());
  if (along <= 0) return light_color::kNone;
  // Dividing by the distance turns the length along the beam into the cosine of the angle off it,
  // which is what the cone's fade takes.
  const float cone = cone_.Factor(along * invDistance);
  if (cone <= 0) return light_color::kNone;
  const float a = attenuation * Strength() * cone;
  const float c = v.Dot(normal) * invDistance;
  if (c > 0) return Scaled(light_color::Sum(Scaled(diffuse, c), ambient), a);
  return Scaled(ambient, a);
}

Color LightReflector::LightAtPrepared(const Vector3& point, const Vector3& normal) const {
  return Lit(point, normal, PreparedDiffuse(), PreparedAmbient());
}

Color LightReflector::LightAt(const Vector3& point, const Vector3& normal) const {
  // A light at exactly the origin counts as not placed, the same rule that SelectionFacts applies.
  if (!IsOn() || Frame().Position() == Vector3()) return light_color::kNone;
  return Lit(point, normal, Diffuse(), Ambient());
}

float LightReflector::GetIntensityAt(const Vector3& point, const Vector3& direction) const {
  const Vector3 v = point - IntensitySource();
  float invDistance = 0;
  // Twice the radius, so a flare can still have intensity at points the beam itself no longer
  // lights.
  const float attenuation = Attenuation(v.SquaredSize(), 2 * Radius(), 0.5f * InvRadius(), invDistance);
  if (attenuation <= 0) return 0;
  const Vector3 unit = v * invDistance;
  const float along = unit.Dot(Frame().Orientation().Direction());
  if (along <= 0) return 0;
  const float outer = cone_.OuterFactor(along);
  if (outer <= 0) return 0;
  // Positive when the direction points back toward the source, and weighted by both fades.
  return -unit.Dot(direction) * attenuation * outer;
}

void LightReflector::FillShaderLight(LightShaderParams& params, float colorScale) const {
  // Brightness and intensity are multiplied into the colours here, while the cone values go over
  // as they were derived.
  const float s = colorScale * Strength();
  params.kind = LightKind::kReflector;
  params.position = Frame().Position();
  params.direction = Frame().Orientation().Direction();
  params.diffuse = light_color::Scaled(Diffuse(), s);
  params.ambient = light_color::Scaled(Ambient(), s);
  params.invRadius = InvRadius();
  params.cosHalf = cone_.cosHalf;
  params.coneScale = cone_.scale;
  params.coneBias = cone_.bias;
}

bool LightReflector::IsOutOfRange(const Vector3& point, float margin) const {
  const Vector3& position = Frame().Position();
  const float reach = Radius() + margin;
  if ((point - position).SquaredSize() > reach * reach) return true;
  const Vector3 direction = Frame().Orientation().Direction();
  // Moving the apex back by margin / sin(half) pushes the cone's surface outward by exactly the
  // margin. With a half angle of 30 degrees and margin 1, the apex moves back 2, and 2 * sin(30
  // degrees) = 1.
  const Vector3 r = point - (position - direction * (margin * cone_.invSinHalf));
  const float along = r.Dot(direction);
  if (along <= 0) return true;
  // A smaller cosine means a wider angle, so the point lies outside the widened cone. The test
  // above ensures r is not zero here.
  return along * FastInvSqrt(r.SquaredSize()) < cone_.cosHalf;
}
