#pragma once
// The turns aiming and looking add to a character's skeleton: the spine
// and the rest of the upper body follow the gun, the head and the look
// turn over what the body already turned. Every aiming character asks for
// them each step and few steps read them, so a request keeps its angles
// and axis points and the four transforms are built on their first read
// (the same arithmetic either way). Whether aim and head are turned at
// all is known at once.

#include <cmath>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class ManAimAdjustments {
 public:
  // The smallest turn, in radians, that is not the identity.
  static constexpr float kTiny = 1e-6f;

  // The angles one request turns by, in radians, and the recoil's push
  // back along the aim.
  struct Angles {
    float gunX = 0.0f;
    float gunY = 0.0f;
    float recoilZ = 0.0f;
    float headX = 0.0f;
    float headY = 0.0f;
    float lookX = 0.0f;
    float lookY = 0.0f;

    // Every aim step asks these of every character: kept inline.
    bool Aimed() const { return std::fabs(gunX) + std::fabs(gunY) + std::fabs(recoilZ) > kTiny; }
    bool HeadTurned() const { return Aimed() || std::fabs(headY) + std::fabs(headX) > kTiny; }
    bool LookTurned() const { return Aimed() || std::fabs(lookY) + std::fabs(lookX) > kTiny; }
  };
  // Where the moves place the axis points the turns go about; only those
  // the angles turn about are read.
  struct Axes {
    Vector3 aim;
    Vector3 lean;
    Vector3 head;
  };

  // Replaces every transform by the turns of these angles.
  void Request(const Angles& angles, const Axes& axes) {
    angles_ = angles;
    axes_ = axes;
    aimIdentity_ = !angles.Aimed();
    headIdentity_ = !angles.HeadTurned();
    pending_ = true;
  }

  const Matrix4& Aim() const { return Built().aim_; }
  const Matrix4& AimBody() const { return Built().aimBody_; }
  const Matrix4& Head() const { return Built().head_; }
  const Matrix4& Look() const { return Built().look_; }
  bool AimIdentity() const { return aimIdentity_; }
  bool HeadIdentity() const { return headIdentity_; }

  // Direct writes (another adjustment taking the head, an interpolated
  // state, a test's fixture) replace one value of what is built.
  void SetAim(const Matrix4& transform);
  void SetAimBody(const Matrix4& transform);
  void SetHead(const Matrix4& transform);
  void SetLook(const Matrix4& transform);
  void SetAimIdentity(bool identity) { aimIdentity_ = identity; }
  void SetHeadIdentity(bool identity) { headIdentity_ = identity; }

 private:
  const ManAimAdjustments& Built() const {
    if (pending_) Build();
    return *this;
  }
  void Build() const;

  Angles angles_;
  Axes axes_;
  mutable bool pending_ = false;
  bool aimIdentity_ = true;
  bool headIdentity_ = true;
  mutable Matrix4 aim_ = kIdentityMatrix4;
  mutable Matrix4 aimBody_ = kIdentityMatrix4;
  mutable Matrix4 head_ = kIdentityMatrix4;
  mutable Matrix4 look_ = kIdentityMatrix4;
};
