/*
 * Picks a ground-plane velocity for an agent among nearby moving circles and wall segments. The
 * set keeps the nearest records in sorted tables; SampleBestVelocity tries the desired velocity
 * first, then scores a ring pattern of candidates and narrows the search around the winner.
 * Prepare has to run before the scoring, because ProcessSample reads the directions and touching
 * flags it fills. SweepCircles and IntersectRaySegment tell both checks how soon a velocity meets
 * something.
 */
#include "navmesh/agents/agent_avoidance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/math/scalar.h"
#include "core/profiler/profiler.h"

namespace zrn {

namespace {

// With the centre point added, the rows sample 5 x 2 + 1 = 11, 15 and 19 velocities a pass, and
// the last row makes two passes.
constexpr AvoidanceParams kAvoidancePresets[kAvoidancePresetCount] = {
    {false, 2.0f, 0.75f, 0.75f, 2.5f, 2.5f, 5, 2, 1},
    {true, 2.0f, 0.75f, 0.75f, 2.5f, 2.5f, 7, 2, 1},
    {true, 2.0f, 0.75f, 0.75f, 2.5f, 2.5f, 9, 2, 2},
};

// Sorted insertion into a table of at most N records.
template <class Record, size_t N>
void AvoidanceInsertNearest(std::array<Record, N>& records, int32_t& count, const Record& record) {
  const int32_t capacity = static_cast<int32_t>(N);
  if (count == 0) {
    records[0] = record;
    count = 1;
    return;
  }
  // A record no nearer than the last one goes behind it, or is dropped when the table is full.
  if (record.distanceSq >= records[static_cast<size_t>(count - 1)].distanceSq) {
    if (count < capacity) records[static_cast<size_t>(count++)] = record;
    return;
  }
  int32_t at = 0;
  while (at < count && records[static_cast<size_t>(at)].distanceSq < record.distanceSq) ++at;
  // In a full table the shift starts at the last slot and overwrites the farthest record.
  // Distances 1, 4, 9 with a new 4 become 1, new 4, 4, 9, since the search stops at the first
  // record that is not nearer.
  const int32_t last = std::min(count, capacity - 1);
  for (int32_t i = last; i > at; --i) records[static_cast<size_t>(i)] = records[static_cast<size_t>(i - 1)];
  records[static_cast<size_t>(at)] = record;
  count = std::min(count + 1, capacity);
}

float AvoidanceLengthXZ(float x, float z) { return std::sqrt(x * x + z * z); }

}  // namespace

const AvoidanceParams& AvoidancePreset(int32_t quality) {
  return kAvoidancePresets[std::clamp(quality, 0, kAvoidancePresetCount - 1)];
}

// Projects the point onto the line and clamps the share t to the segment's ends. For p (0, 0), q
// (10, 0) and the point (12, 3), t is 1.2, clamped to 1, and the result is 4 + 9 = 13. A segment
// of zero length gives the distance to p.
float SegmentDistanceSq(const Vector3& point, const Vector3& p, const Vector3& q) {
  const double ex = static_cast<double>(q.x) - p.x, ez = static_cast<double>(q.z) - p.z;
  const double wx = static_cast<double>(point.x) - p.x, wz = static_cast<double>(point.z) - p.z;
  const double lengthSq = ex * ex + ez * ez;
  double t = lengthSq > 0.0 ? (ex * wx + ez * wz) / lengthSq : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = wx - ex * t, dz = wz - ez * t;
  return static_cast<float>(dx * dx + dz * dz);
}

SweepHit SweepCircles(const Vector3& a, float ra, const Vector3& v, const Vector3& b, float rb) {
  SweepHit result;
  const float av = v.x * v.x + v.z * v.z;
  if (av < 0.0001f) return result;
  const float sx = b.x - a.x, sz = b.z - a.z;
  const float b2 = v.x * sx + v.z * sz;
  const float r = ra + rb;
  const float c = sx * sx + sz * sz - r * r;
  const float disc = b2 * b2 - av * c;
  if (disc < 0.0f) return result;
  const float root = std::sqrt(disc);
  result.hit = true;
  result.tmin = (b2 - root) / av;
  result.tmax = (b2 + root) / av;
  return result;
}

// Solves origin + u t = p + (q - p) s with cross products. From (0, 0) with u (4, 0) against (2,
// -1)-(2, 1), d is 8 and both t and s are 0.5. Near-parallel lines return false with t untouched,
// while a miss may still have written t, so t counts only after true.
bool IntersectRaySegment(const Vector3& origin, const Vector3& u, const Vector3& p, const Vector3& q, float& t) {
  const float vx = q.x - p.x, vz = q.z - p.z;
  const float wx = origin.x - p.x, wz = origin.z - p.z;
  const float d = vz * u.x - vx * u.z;
  if (std::fabs(d) < 0.000001f) return false;
  t = (wz * vx - wx * vz) / d;
  const float s = (wz * u.x - wx * u.z) / d;
  return t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f;
}

void AvoidanceSet::AddCircle(const Vector3& position, const Vector3& velocity, float height, float radius,
                             float distanceSq) {
  AvoidanceCircle circle;
  circle.position = position;
  circle.velocity = velocity;
  circle.height = height;
  circle.radius = radius;
  circle.distanceSq = distanceSq;
  AvoidanceInsertNearest(circles_, circleCount_, circle);
}

void AvoidanceSet::AddSegment(const Vector3& p, const Vector3& q, float distanceSq) {
  AvoidanceSegment segment;
  segment.p = p;
  segment.q = q;
  segment.distanceSq = distanceSq;
  AvoidanceInsertNearest(segments_, segmentCount_, segment);
}

void AvoidanceSet::Prepare(const Vector3& position, const Vector3& desired) {
  for (int32_t i = 0; i < circleCount_; ++i) {
    AvoidanceCircle& circle = circles_[static_cast<size_t>(i)];
    circle.dp = (circle.position - position).Normalized();
    const Vector3 dv = circle.velocity - desired;
    const float s = circle.dp.z * dv.x - circle.dp.x * dv.z;
    // np points to the side towards which the circle drifts relative to the desired velocity, and
    // ProcessSample charges for motion that way. Near head-on, s is about 0 and the fixed second
    // choice applies: two agents facing each other get opposite np and so favour opposite sides.
    circle.np = s >= 0.01f ? Vector3(circle.dp.z, 0, -circle.dp.x) : Vector3(-circle.dp.z, 0, circle.dp.x);
  }
  for (int32_t i = 0; i < segmentCount_; ++i) {
    AvoidanceSegment& segment = segments_[static_cast<size_t>(i)];
    segment.touching = SegmentDistanceSq(position, segment.p, segment.q) < 0.0001f;
  }
}

bool AvoidanceSet::ProcessDesiredSample(const Vector3& desired, float ownRadius,
                                        const AvoidanceParams& params) const {
  ProfilerScope scope("paDesiredVelocitySample", "zrn::AvoidanceSet::ProcessDesiredSample");
  for (int32_t i = 0; i < circleCount_; ++i) {
    const AvoidanceCircle& circle = circles_[static_cast<size_t>(i)];
    // Twice the candidate minus both present velocities leaves half of the evasion to the other
    // circle. At velocity 3 against a circle coming at -3, keeping 3 gives a closing speed of 6,
    // and stopping gives 0.
    const Vector3 vab = desired * 2.0f - velocity_ - circle.velocity;
    const SweepHit sweep = SweepCircles(position_, ownRadius, vab, circle.position, circle.radius);
    if (!sweep.hit) continue;
    if ((sweep.tmin >= 0.0f && sweep.tmin < params.horizTime) || (sweep.tmin < 0.0f && sweep.tmax > 0.0f)) {
      return false;
    }
  }
  for (int32_t i = 0; i < segmentCount_; ++i) {
    const AvoidanceSegment& segment = segments_[static_cast<size_t>(i)];
    if (segment.touching) {
      // The sign tells on which side of p-q the velocity points. Zero means moving along the wall
      // or standing still, and it counts as blocked too.
      if (-(segment.q.z - segment.p.z) * desired.x + (segment.q.x - segment.p.x) * desired.z >= 0.0f) return false;
      continue;
    }
    float t = 0.0f;
    if (IntersectRaySegment(position_, desired, segment.p, segment.q, t) && t < params.horizTime) return false;
  }
  return true;
}

// Adds up the cost of leaving the desired and the current velocity, of the passing side and of an
// early contact. Returning best unchanged means the candidate lost, as the caller accepts strictly
// lower values.
float AvoidanceSet::ProcessSample(const Vector3& candidate, float ownRadius, float invVmax, const Vector3& current,
                                  const Vector3& desired, float best, const AvoidanceParams& params) const {
  const float vpen = params.weightDesVel * AvoidanceLengthXZ(candidate.x - desired.x, candidate.z - desired.z) * invVmax;
  const float vcpen = params.weightCurVel * AvoidanceLengthXZ(candidate.x - current.x, candidate.z - current.z) * invVmax;
  // Solves the contact term for the time at which the total would equal best. With best 10, vpen +
  // vcpen 5, weight 2.5 and horizon 2.5 it is (0.5 - 0.1) x 2.5 = 1, so a contact before 1 cannot
  // win and ends the loops early.
  const double threshold =
      (static_cast<double>(params.weightToi) / (static_cast<double>(best) - vpen - vcpen) - 0.1) * params.horizTime;
  // Even a candidate that meets nothing within the horizon would not beat best here.
  if (threshold - params.horizTime > -1.1920929e-7) return best;

  float tmin = params.horizTime;
  float side = 0.0f;
  int32_t nside = 0;
  for (int32_t i = 0; i < circleCount_; ++i) {
    const AvoidanceCircle& circle = circles_[static_cast<size_t>(i)];
    const Vector3 vab = candidate * 2.0f - velocity_ - circle.velocity;
    const float along = circle.dp.x * vab.x + circle.dp.z * vab.z;
    const float across = circle.np.x * vab.x + circle.np.z * vab.z;
    // Costs nothing unless the velocity has a part along np. An along of 1 and an across of 0.25
    // give min(1, 0.5) = 0.5.
    side += std::clamp(std::min(along * 0.5f + 0.5f, across * 2.0f), 0.0f, 1.0f);
    ++nside;
    const SweepHit sweep = SweepCircles(position_, ownRadius, vab, circle.position, circle.radius);
    // An overlap already under way (tmin < 0) does not count as a hit ahead.
    if (sweep.hit && sweep.tmin >= 0.0f && sweep.tmin < tmin) {
      tmin = sweep.tmin;
      if (tmin < threshold) return best;
    }
  }
  for (int32_t i = 0; i < segmentCount_; ++i) {
    const AvoidanceSegment& segment = segments_[static_cast<size_t>(i)];
    float h = 0.0f;
    if (segment.touching) {
      if (-(segment.q.z - segment.p.z) * candidate.x + (segment.q.x - segment.p.x) * candidate.z < 0.0f) continue;
      h = 0.0f;
    } else if (!IntersectRaySegment(position_, candidate, segment.p, segment.q, h)) {
      continue;
    }
    // Walls count as twice as far as they are, so they weigh less than circles; a touching wall
    // stays at 0.
    h *= 2.0f;
    if (h < tmin) {
      tmin = h;
      if (tmin < threshold) return best;
    }
  }
  const float sideShare = nside > 0 ? side / static_cast<float>(nside) : side;
  // With the preset weights the contact term runs from 2.5 / 0.1 = 25 at once to 2.5 / 1.1, about
  // 2.27, at the horizon.
  return vpen + vcpen + params.weightSide * sideShare + params.weightToi * (1.0f / (0.1f + tmin / params.horizTime));
}

Vector3 AvoidanceSet::SampleBestVelocity(float vmax, const Vector3& current, const Vector3& desired,
                                         float ownRadius, const AvoidanceParams& params) {
  ProfilerScope scope("paObstacleAvoidance", "zrn::AvoidanceSet::SampleBestVelocity");
  if (circleCount_ == 0) return desired;
  if (vmax <= 0.0f) return Vector3(0, 0, 0);
  if (ProcessDesiredSample(desired, ownRadius, params)) return desired;
  Prepare(position_, desired);

  std::array<float, kMaxPatternPoints * 2> pattern;
  int32_t points = 0;
  {
    ProfilerScope patternScope("paComputeSamples", "zrn::AvoidanceSet::SampleBestVelocity");
    // The clamps keep the pattern within its fixed array.
    const int32_t ndiv = std::clamp<int32_t>(params.divisions, 1, 32);
    const int32_t nring = std::clamp<int32_t>(params.rings, 1, 8);
    const float da = 2.0f * kPi / static_cast<float>(ndiv);
    const float ca = std::cos(da), sa = std::sin(da);
    const Vector3 u = desired.Normalized();
    const auto add = [&](float x, float z) {
      pattern[static_cast<size_t>(points * 2)] = x;
      pattern[static_cast<size_t>(points * 2 + 1)] = z;
      ++points;
    };
    add(0.0f, 0.0f);
    // Rings run from the outside in, each starting along the desired direction and then turning
    // both ways in pairs. Five divisions give 0, +-72 and +-144 degrees; an even count needs one
    // more point at 180 degrees, added after the loop.
    for (int32_t j = 0; j < nring; ++j) {
      const float r = static_cast<float>(nring - j) / static_cast<float>(nring);
      float last1x = u.x * r, last1z = u.z * r;
      float last2x = last1x, last2z = last1z;
      add(last1x, last1z);
      for (int32_t i = 1; i < ndiv - 1; i += 2) {
        const float n1x = last1x * ca + last1z * sa, n1z = last1z * ca - last1x * sa;
        const float n2x = last2x * ca - last2z * sa, n2z = last2z * ca + last2x * sa;
        add(n1x, n1z);
        add(n2x, n2z);
        last1x = n1x, last1z = n1z, last2x = n2x, last2z = n2z;
      }
      if ((ndiv & 1) == 0) add(last2x * ca - last2z * sa, last2z * ca + last2x * sa);
    }
  }

  ProfilerScope samplesScope("paProcessSamples", "zrn::AvoidanceSet::SampleBestVelocity");
  // The first disc reaches from half the desired velocity out by half of vmax. When the desired
  // speed equals vmax, the first point of the outer ring is the desired velocity itself.
  Vector3 centre(desired.x * 0.5f, 0.0f, desired.z * 0.5f);
  float cr = vmax * 0.5f;
  const float invVmax = 1.0f / vmax;
  const float limitSq = (vmax + 0.001f) * (vmax + 0.001f);
  for (int32_t pass = 0; pass < params.depth; ++pass) {
    float best = FLT_MAX;
    // Stays zero when the speed limit rejects every candidate. In a later pass the pattern's
    // centre point scores the previous winner again.
    Vector3 chosen(0, 0, 0);
    for (int32_t i = 0; i < points; ++i) {
      const Vector3 candidate(centre.x + pattern[static_cast<size_t>(i * 2)] * cr, 0.0f,
                              centre.z + pattern[static_cast<size_t>(i * 2 + 1)] * cr);
      if (candidate.x * candidate.x + candidate.z * candidate.z > limitSq) continue;
      const float penalty = ProcessSample(candidate, ownRadius, invVmax, current, desired, best, params);
      if (penalty < best) {
        best = penalty;
        chosen = candidate;
      }
    }
    centre = chosen;
    cr *= 0.5f;
  }
  return centre;
}

}  // namespace zrn
