#pragma once
// The angle arithmetic of turret aiming: a turret's angles are an
// elevation (positive up) and a turn (positive towards -x) in its frame,
// and these convert between them and directions, keep a turn on the side
// of the circle its limits allow and clamp the pair to the limits.

#include "core/math/matrix3.h"
#include "core/math/vector3.h"

class TurretType;

namespace turret_aim {

// A full circle in the limits' single precision: limits this wide or wider
// never clamp the turn.
inline constexpr float kFullCircle = 6.2831855f;
// The most a gunner's input turns a stabilised turret in one call (81°).
inline constexpr float kMostTurnPerInput = 1.4137167f;
// Changes summing up to this are no movement.
inline constexpr float kLeastMovement = 1e-6f;

struct AimAngles {
  float elevation = 0.0f;
  float turn = 0.0f;
};

// The direction of an elevation and turn: RotY(turn) x RotX(-elevation)
// applied to (0, 0, 1).
Vector3 DirectionOf(float elevation, float turn);
// The angles of a direction (its horizontal length taken as 0 when its
// square is not above the smallest normal float).
AimAngles AnglesOf(const Vector3& direction);
// RotY(turn) x RotX(-elevation).
Matrix3 OrientationOf(float elevation, float turn);

// The turn brought onto the type's side of the circle: into [-pi, pi] for
// a full circle of limits, otherwise within pi of the limits' centre.
float WrapTurn(const TurretType& type, float turn);
// Each angle at or beyond a limit becomes that limit, the lower one first.
AimAngles ClampToLimits(const TurretType& type, AimAngles angles);

}  // namespace turret_aim
