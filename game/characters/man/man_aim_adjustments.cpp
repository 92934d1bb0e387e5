#include "game/characters/man/man_aim_adjustments.h"

#include <cmath>

namespace {

// The spine's share of a gun angle: 10 degrees at 15 degrees and beyond,
// proportionally below.
constexpr float kSpineShareLimit = 0.17453292f;
constexpr float kSpineShareFull = 0.2617994f;
constexpr float kSpineShareSlope = 3.8197186f;

float SpineShareOf(float angle) {
  const float magnitude = std::fabs(angle);
  const float share = magnitude >= kSpineShareFull ? kSpineShareLimit : magnitude * kSpineShareSlope * kSpineShareLimit;
  return angle < 0.0f ? -share : share;
}

// The rotation about y by yaw after the one about x by pitch (Ry x Rx),
// written out.
Matrix3 YawPitchRotation(float yaw, float pitch) {
  const float sinYaw = std::sin(yaw), cosYaw = std::cos(yaw);
  const float sinPitch = std::sin(pitch), cosPitch = std::cos(pitch);
  Matrix3 rotation;
  rotation(0, 0) = cosYaw;
  rotation(0, 1) = -sinYaw * sinPitch;
  rotation(0, 2) = -sinYaw * cosPitch;
  rotation(1, 0) = 0.0f;
  rotation(1, 1) = cosPitch;
  rotation(1, 2) = -sinPitch;
  rotation(2, 0) = sinYaw;
  rotation(2, 1) = cosYaw * sinPitch;
  rotation(2, 2) = cosYaw * cosPitch;
  return rotation;
}

// The rotation about the axis point of a point first moved by -shift:
// translate(axis) x rotation x translate(-(axis + shift)).
Matrix4 TurnAbout(const Vector3& axis, const Matrix3& rotation, const Vector3& shift) {
  return Matrix4{rotation, axis - rotation * (axis + shift)};
}

}  // namespace

void ManAimAdjustments::Build() const {
  pending_ = false;
  const Angles& a = angles_;
  Matrix3 undoBody = kIdentityMatrix3;
  if (a.Aimed()) {
    const Matrix3 spine = YawPitchRotation(SpineShareOf(a.gunY), -SpineShareOf(a.gunX));
    aim_ = TurnAbout(axes_.aim, spine, Vector3(0.0f, 0.0f, a.recoilZ));
    Matrix3 spineBack;
    spineBack.SetTransposed(spine);
    const Matrix3 rest = YawPitchRotation(a.gunY, -a.gunX) * spineBack;
    aimBody_ = TurnAbout(axes_.lean, rest, Vector3());
    // The head undoes the body's aim.
    undoBody.SetTransposed(rest);
  } else {
    aim_ = kIdentityMatrix4;
    aimBody_ = kIdentityMatrix4;
  }
  const bool headTurned = a.HeadTurned();
  // A head or look that is not turned of its own only undoes the body.
  const auto overBody = [&undoBody](float yaw, float pitch) {
    return yaw == 0.0f && pitch == 0.0f ? undoBody : YawPitchRotation(yaw, -pitch) * undoBody;
  };
  head_ = headTurned ? TurnAbout(axes_.head, overBody(a.headY, a.headX), Vector3()) : kIdentityMatrix4;
  if (!a.LookTurned()) {
    look_ = kIdentityMatrix4;
  } else if (headTurned && a.lookY == a.headY && a.lookX == a.headX) {
    // The look step leaves the head where the look is: the same turn.
    look_ = head_;
  } else {
    look_ = TurnAbout(axes_.head, overBody(a.lookY, a.lookX), Vector3());
  }
}

void ManAimAdjustments::SetAim(const Matrix4& transform) {
  Built();
  aim_ = transform;
}

void ManAimAdjustments::SetAimBody(const Matrix4& transform) {
  Built();
  aimBody_ = transform;
}

void ManAimAdjustments::SetHead(const Matrix4& transform) {
  Built();
  head_ = transform;
}

void ManAimAdjustments::SetLook(const Matrix4& transform) {
  Built();
  look_ = transform;
}
