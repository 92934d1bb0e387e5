#pragma once
// What a path agent avoids in one step: the nearest circles (other agents,
// cylindric obstacles, the graph's static obstacles) and wall segments, at
// most eight of each, and the sampling that picks a velocity passing them.
// Everything is on the ground plane (x and z); heights only decide who
// counts.

#include <array>
#include <cstdint>

#include "core/math/vector3.h"

namespace zrn {

// One circle to avoid; also the record of a neighbour and of a static
// obstacle. dp and np are filled by Prepare.
struct AvoidanceCircle {
  Vector3 position;
  Vector3 velocity;
  float height = 0.0f;
  float radius = 0.0f;
  Vector3 dp;
  Vector3 np;
  float distanceSq = 0.0f;
};

struct AvoidanceSegment {
  Vector3 p;
  Vector3 q;
  float distanceSq = 0.0f;
  bool touching = false;
};

// One row of the avoidance presets; a disabled preset never samples.
struct AvoidanceParams {
  bool enabled = false;
  float weightDesVel = 2.0f;
  float weightCurVel = 0.75f;
  float weightSide = 0.75f;
  float weightToi = 2.5f;
  float horizTime = 2.5f;
  uint8_t divisions = 5;
  uint8_t rings = 2;
  uint8_t depth = 1;
};

inline constexpr int32_t kAvoidancePresetCount = 3;
// The preset of an avoidance quality (clamped into the table).
const AvoidanceParams& AvoidancePreset(int32_t quality);

// The squared x-z distance from the point to the segment p-q.
float SegmentDistanceSq(const Vector3& point, const Vector3& p, const Vector3& q);

struct SweepHit {
  bool hit = false;
  float tmin = 0.0f;
  float tmax = 0.0f;
};
// A circle at a with radius ra moving with v against the circle at b with
// radius rb: the times of first and last contact.
SweepHit SweepCircles(const Vector3& a, float ra, const Vector3& v, const Vector3& b, float rb);
// The ray origin + u t against the segment p-q; t in units of u, a hit
// within [0, 1] on both.
bool IntersectRaySegment(const Vector3& origin, const Vector3& u, const Vector3& p, const Vector3& q, float& t);

class AvoidanceSet {
 public:
  static constexpr int32_t kMaxCircles = 8;
  static constexpr int32_t kMaxSegments = 8;
  // 1 + 8 rings x 32 divisions.
  static constexpr int32_t kMaxPatternPoints = 1 + 8 * 32;

  void SetAgent(const Vector3& position, const Vector3& velocity) { position_ = position, velocity_ = velocity; }
  // Sorted by ascending distanceSq; a record farther than eight present is
  // dropped, a nearer one pushes the farthest out.
  void AddCircle(const Vector3& position, const Vector3& velocity, float height, float radius, float distanceSq);
  void AddSegment(const Vector3& p, const Vector3& q, float distanceSq);
  void ClearCircles() { circleCount_ = 0; }
  void ClearSegments() { segmentCount_ = 0; }

  int32_t CircleCount() const { return circleCount_; }
  int32_t SegmentCount() const { return segmentCount_; }
  const AvoidanceCircle& Circle(int32_t i) const { return circles_[static_cast<size_t>(i)]; }
  const AvoidanceSegment& Segment(int32_t i) const { return segments_[static_cast<size_t>(i)]; }
  const Vector3& Position() const { return position_; }

  void Prepare(const Vector3& position, const Vector3& desired);
  // True when the desired velocity hits nothing within the time horizon.
  bool ProcessDesiredSample(const Vector3& desired, float ownRadius, const AvoidanceParams& params) const;
  float ProcessSample(const Vector3& candidate, float ownRadius, float invVmax, const Vector3& current,
                      const Vector3& desired, float best, const AvoidanceParams& params) const;
  // The velocity to take: the desired one when it is free (or nothing but
  // walls is around), else the best sample around half of it.
  Vector3 SampleBestVelocity(float vmax, const Vector3& current, const Vector3& desired, float ownRadius,
                             const AvoidanceParams& params);

 private:
  Vector3 position_;
  Vector3 velocity_;
  std::array<AvoidanceCircle, kMaxCircles> circles_{};
  std::array<AvoidanceSegment, kMaxSegments> segments_{};
  int32_t circleCount_ = 0;
  int32_t segmentCount_ = 0;
};

}  // namespace zrn
