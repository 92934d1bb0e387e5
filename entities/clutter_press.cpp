#include "entities/clutter_press.h"

#include <cmath>

namespace clutter_press {

// Reaches are padded so that instances just outside the pressed area are
// still looked at (and their bend renewed).
constexpr float kReachMargin = 2.0f;

bool WithinRange(const Vector3& position, const Vector3& centre, float range) {
  // A NaN distance or range is out of reach.
  return (position - centre).SquaredSize() <= range * range && range >= 0.0f;
}

}  // namespace clutter_press

float CharacterClutterReach(const Vector3& aimPoint, const Vector3& centre, float range, Vector3& point,
                            const ClutterPushSettings& settings) {
  if (!clutter_press::WithinRange(aimPoint, centre, range)) return 0.0f;
  point = aimPoint;
  return settings.radius + clutter_press::kReachMargin;
}

float CharacterClutterPush(float& x, float& z, const Vector3& position, float instanceRadius,
                           const CharacterClutterBody& body, const ClutterPushSettings& settings) {
  x = 0.0f;
  z = 0.0f;
  const float reach = settings.radius;
  Vector3 rel = position - body.aimPoint;
  const float distance = rel.Size();
  if (distance > instanceRadius) {
    if (distance > reach + instanceRadius) return 0.0f;
    // Measured from the instance's near edge.
    rel = rel * ((distance - instanceRadius) / distance);
  } else {
    rel = Vector3();
  }
  const float ahead = rel.Dot(body.forward);
  const float aside = settings.sideScale * rel.Dot(body.side);
  const float g2 = ahead * ahead + aside * aside;
  if (!(g2 <= reach * reach)) return 0.0f;
  const Vector3 away = Vector3(rel.x, 0.0f, rel.z).Normalized();
  const float length = body.onLand * settings.strength;
  const float g = std::sqrt(g2);
  float weight = 1.0f;
  float factor = 1.0f;
  if (g < 0.25f * reach) {
    // Right at the body the push has no direction to speak of: it grows
    // from nothing over the first quarter.
    factor = g / (0.25f * reach);
  } else if (g >= 0.5f * reach) {
    weight = 1.0f - (g - 0.5f * reach) / (reach - 0.5f * reach);
    factor = weight;
  }
  x = away.x * length * factor;
  z = away.z * length * factor;
  return weight;
}

float HullClutterReach(const Vector3& position, const Vector3& boxMinimum, const Vector3& boxMaximum, float scale,
                       const Vector3& centre, float range, Vector3& point) {
  if (!clutter_press::WithinRange(position, centre, range)) return 0.0f;
  point = position;
  const float dx = boxMaximum.x - boxMinimum.x;
  const float dz = boxMaximum.z - boxMinimum.z;
  return 0.5f * std::sqrt(dx * dx + dz * dz) * scale + clutter_press::kReachMargin;
}
