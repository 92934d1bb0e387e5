// How far a character's head may lean (or its gun pitch) before it meets
// something: a line test from the upright eye to the fully leaned one.

#include <cmath>

#include "core/math/scalar.h"
#include "game/characters/man/man.h"
#include "objects/object_landscape.h"

namespace man_lean_collision {
namespace {

// The lean of the step is limited with the head 0.35 m to the side.
constexpr float kLeanSideOffset = 0.35f;

}  // namespace
}  // namespace man_lean_collision

float Man::LimitLeanByCollision(float wanted, float offsetX, float offsetZ, bool gunPitch) {
  float& input = gunPitch ? gunXRot : leanZRot;
  auto rebuild = [this, gunPitch]() {
    if (gunPitch) {
      UpdateAimAdjustments();
    } else {
      UpdateLeanAdjustment();
    }
  };
  const Matrix4& frame = ManState().Transform();
  input = 0.0f;
  rebuild();
  Vector3 upright = EyePoint(frame);
  const float sign = Sign(wanted);
  input = sign;
  rebuild();
  Vector3 leaned = EyePoint(frame);
  if (gunPitch) {
    offsetZ = -sign * offsetZ;
  } else {
    offsetX = sign * offsetX;
  }
  const Vector3 offset = frame.orientation * Vector3(offsetX, 0.0f, offsetZ);
  upright += offset;
  leaned += offset;
  Vector3 hit;
  if (!CurrentObjectLandscape().FirstObjectHitOnLine(upright, leaned, this, nullptr, hit)) return wanted;
  const float length = (leaned - upright).Size();
  if (!(length > 0.0f)) return wanted;
  const float fraction = (hit - upright).Size() / length;
  return fraction < std::fabs(wanted) ? sign * fraction : wanted;
}

void Man::LimitLeanByCollision() {
  leanZRot = LimitLeanByCollision(leanZRot, man_lean_collision::kLeanSideOffset, 0.0f, false);
}
