#pragma once
// How characters and tracked vehicles press the ground clutter around
// them: the reach the landscape asks each entity of the World's lists for
// (Entity::GetClutterInfluence) and the push a character gives one clutter
// instance within it (Entity::GetClutterBend). The human character and the
// tank answer those two operations with these.

#include "core/math/vector3.h"

// The program's clutter push settings, at their start values.
struct ClutterPushSettings {
  // How far from its aim point a character pushes clutter, in metres.
  float radius = 1.0f;
  // The push reaches less far sideways: the side offset counts this many times.
  float sideScale = 2.0f;
  // The push vector's length at full strength on land (the landscape cuts
  // a bend to 3 m).
  float strength = 5.0f;
};

// The character's body as a push reads it: the aim point of its current
// visual state, its horizontal frame, and how much its current moves stand
// on land (their blended on-land value: 0 in the air or the water).
struct CharacterClutterBody {
  Vector3 aimPoint;
  Vector3 forward{0, 0, 1};
  Vector3 side{1, 0, 0};
  float onLand = 1;
};

// A character's reach around the point it writes (its aim point): the push
// radius plus 2 m; 0, writing nothing, when the aim point is farther than
// range from centre. The character's own conditions (whether it presses at
// all) are its caller's to check.
float CharacterClutterReach(const Vector3& aimPoint, const Vector3& centre, float range, Vector3& point,
                            const ClutterPushSettings& settings = {});

// The push a character gives the instance at position (radius r): the
// horizontal push vector (x, z) away from the body, and the strength it
// returns (1 near the body, fading out to 0 at the push radius; a push
// ellipse half as wide sideways). Zeros outside the ellipse.
float CharacterClutterPush(float& x, float& z, const Vector3& position, float instanceRadius,
                           const CharacterClutterBody& body, const ClutterPushSettings& settings = {});

// A tank's reach around its position (written to point): half the
// horizontal diagonal of its geometry level's box (minimum, maximum) times
// its scale, plus 2 m; 0, writing nothing, when its position is farther
// than range from centre.
float HullClutterReach(const Vector3& position, const Vector3& boxMinimum, const Vector3& boxMaximum, float scale,
                       const Vector3& centre, float range, Vector3& point);
