#pragma once
// Interpolators turn a list of timed keys into a transform at any time:
// linear and natural-spline ones over 3x4 transforms and float seconds
// (the animated camera effects' flights), and a quaternion-and-position
// one over integer millisecond stamps (remote states received over the
// network). They keep no keys of their own: the owner keeps the key
// arrays alive for the interpolator's lifetime, with at least one key.
//
// Before the first key the result is the first key, after the last the
// last key, and at a key's own time that key, exactly. Times are expected
// to ascend; equal times make a segment of no length, which is never
// chosen (the later key answers), and the spline's row for such a key
// holds its second derivative at zero, so nothing divides by zero.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"

class M4Function {
 public:
  virtual ~M4Function() = default;
  virtual void Evaluate(Matrix4& result, float time) const = 0;
  virtual float StartTime() const = 0;
  virtual float EndTime() const = 0;
};

// The index of the first key whose time is not below t (the last of the
// keys at t when several share it): 0 before the first key and for a time
// that is no number, the count after the last.
size_t InterpolationSegment(std::span<const float> times, float t);

// Element by element over all twelve floats; the orientation is not made
// orthonormal again.
class InterpolatorLinear final : public M4Function {
 public:
  InterpolatorLinear(std::span<const Matrix4> keys, std::span<const float> times);
  void Evaluate(Matrix4& result, float time) const override;
  float StartTime() const override { return times_.front(); }
  float EndTime() const override { return times_.back(); }

 private:
  std::span<const Matrix4> keys_;
  std::span<const float> times_;
};

// The natural cubic spline through the keys, element by element, with the
// times as abscissae; its second derivatives are solved at construction.
class InterpolatorSpline final : public M4Function {
 public:
  InterpolatorSpline(std::span<const Matrix4> keys, std::span<const float> times);
  void Evaluate(Matrix4& result, float time) const override;
  float StartTime() const override { return times_.front(); }
  float EndTime() const override { return times_.back(); }
  const std::vector<Matrix4>& SecondDerivatives() const { return second_; }

 private:
  std::span<const Matrix4> keys_;
  std::span<const float> times_;
  std::vector<Matrix4> second_;
};

// An interpolator over time stamps of type Time (an integer count of
// milliseconds); its float-seconds operations convert.
template <class Time>
class GenericTimeInterpolator : public M4Function {
 public:
  using M4Function::Evaluate;
  virtual void EvaluateAt(Matrix4& result, Time time) const = 0;
  virtual Time StartStamp() const = 0;
  virtual Time EndStamp() const = 0;
};

// The orientation blended component by component between the two
// quaternions around the time (no sign alignment, no normalising: two
// opposite-signed quaternions of one rotation pass through a shrunk or
// degenerate matrix), the position by the same weights.
template <class Time>
class InterpolatorLinearQuat final : public GenericTimeInterpolator<Time> {
 public:
  InterpolatorLinearQuat(std::span<const Quaternion> orientations,
                         std::span<const Vector3> positions, std::span<const Time> times)
      : orientations_(orientations),
        positions_(positions),
        times_(times),
        ascending_(std::is_sorted(times.begin(), times.end())) {}

  void EvaluateAt(Matrix4& result, Time time) const override;
  Time StartStamp() const override { return times_.front(); }
  Time EndStamp() const override { return times_.back(); }
  void Evaluate(Matrix4& result, float seconds) const override {
    EvaluateAt(result, static_cast<Time>(std::lround(seconds * 1000.0f)));
  }
  float StartTime() const override { return static_cast<float>(times_.front()) * 0.001f; }
  float EndTime() const override { return static_cast<float>(times_.back()) * 0.001f; }

 private:
  std::span<const Quaternion> orientations_;
  std::span<const Vector3> positions_;
  std::span<const Time> times_;
  // Keys in order are searched by halves; others walked from the first.
  bool ascending_;
};

// The orientation of an unnormalised quaternion, its length squared
// scaling it.
Matrix3 UnnormalisedQuaternionMatrix(const Quaternion& q);

template <class Time>
void InterpolatorLinearQuat<Time>::EvaluateAt(Matrix4& result, Time time) const {
  size_t i = 0;
  if (ascending_) {
    i = static_cast<size_t>(std::lower_bound(times_.begin(), times_.end(), time) - times_.begin());
  } else {
    while (i < times_.size() && times_[i] < time) ++i;
  }
  if (i < times_.size() && times_[i] == time) {
    while (i + 1 < times_.size() && times_[i + 1] == time) ++i;
  }
  Quaternion q;
  Vector3 position;
  if (i == 0 || i == times_.size() || times_[i] == time) {
    const size_t key = i == times_.size() ? i - 1 : i;
    q = orientations_[key];
    position = positions_[key];
  } else {
    // The segment search never picks one of no length: times[i - 1] is
    // below the time, times[i] not.
    const float g =
        static_cast<float>(static_cast<double>(times_[i]) - static_cast<double>(time)) /
        static_cast<float>(static_cast<double>(times_[i]) - static_cast<double>(times_[i - 1]));
    q = orientations_[i - 1] * g + orientations_[i] * (1.0f - g);
    position = positions_[i - 1] * g + positions_[i] * (1.0f - g);
  }
  result.orientation = UnnormalisedQuaternionMatrix(q);
  result.position = position;
}
