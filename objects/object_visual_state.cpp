#include "objects/object_visual_state.h"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/math/quaternion.h"

namespace {

constexpr float kUnitScaleTolerance = 0.001f;
// How closely a scaled orientation's axes must keep the directions of the
// orthonormal one rebuilt from them for the two to be blended by rotation.
constexpr float kAxisAgreement = 0.999f;

bool HasUnitScale(const ObjectVisualState& state) {
  return std::fabs(state.Scale() - 1.0f) <= kUnitScaleTolerance;
}

Vector3 Unit(Vector3 v) {
  v.Normalize();
  return v;
}

// The orthonormal orientation made from the direction and up axes, when
// both of them keep their directions in it.
bool RebuildOrthonormal(const Matrix3& orientation, Matrix3& rebuilt) {
  rebuilt.SetDirectionAndUp(orientation.Direction(), orientation.Up());
  return Unit(orientation.Direction()).Dot(rebuilt.Direction()) >= kAxisAgreement &&
         Unit(orientation.Up()).Dot(rebuilt.Up()) >= kAxisAgreement;
}

// Two rotations blended without the scale bookkeeping of scaled ones.
Matrix3 SlerpRotation(const Matrix3& a, const Matrix3& b, float t) {
  const Quaternion q = QuaternionSlerp(QuaternionFromMatrix(a), QuaternionFromMatrix(b), t).Normalize();
  // The matrix to quaternion conversion gives the conjugate of the
  // quaternion whose matrix is the source.
  return Quaternion{-q.x, -q.y, -q.z, q.w}.ToMatrix();
}

Vector3 AxisLengths(const Matrix3& orientation) {
  return {orientation.Aside().Size(), orientation.Up().Size(), orientation.Direction().Size()};
}

}  // namespace

void ObjectVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  result.SetPosition(Position() + (later.Position() - Position()) * t);
  if (Orientation() == later.Orientation()) {
    result.SetState(Orientation(), Scale(), MaxScale());
    return;
  }
  if (HasUnitScale(*this) && HasUnitScale(later)) {
    result.SetState(SlerpRotation(Orientation(), later.Orientation(), t), 1.0f, -1.0f);
    return;
  }
  Matrix3 earlierRebuilt;
  Matrix3 laterRebuilt;
  if (RebuildOrthonormal(Orientation(), earlierRebuilt) && RebuildOrthonormal(later.Orientation(), laterRebuilt)) {
    Matrix3 blended = SlerpRotation(earlierRebuilt, laterRebuilt, t);
    const Vector3 from = AxisLengths(Orientation());
    const Vector3 lengths = from + (AxisLengths(later.Orientation()) - from) * t;
    blended.SetColumn(0, blended.Aside() * lengths.x);
    blended.SetColumn(1, blended.Up() * lengths.y);
    blended.SetColumn(2, blended.Direction() * lengths.z);
    const float largest = std::max({lengths.x, lengths.y, lengths.z});
    result.SetState(blended, largest, largest);
    return;
  }
  // Skewed orientations do not blend: the nearer one is taken whole.
  const ObjectVisualState& nearer = t > 0.5f ? later : *this;
  result.SetState(nearer.Orientation(), nearer.Scale(), nearer.MaxScale());
}

void ObjectVisualState::CopyFrom(const ObjectVisualState& other) {
  SetPosition(other.Position());
  SetState(other.Orientation(), other.Scale(), other.MaxScale());
}

Ref<ObjectVisualState> ObjectVisualState::Clone() const { return Ref<ObjectVisualState>(new ObjectVisualState(*this)); }

void ObjectVisualState::CallWithCopy(const CopyCall& call, float value) const {
  if (!call) {
    ErrF("Visual state copy called without a function");
    return;
  }
  // A copy of this state's own class: a character's or entity's state
  // handed over as a bare frame would lose what the call reads.
  const Ref<ObjectVisualState> copy = Clone();
  call(*copy, value);
}
