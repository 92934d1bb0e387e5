/*
 * Averages the world's wind over a sliding window of engine time, and evaluates local wind sources
 * together with a global wind record at four points at once. Setting the wind stores it and feeds
 * strength, cosine and sine to the history, which returns the average. For a query, a box is first
 * turned into a bit mask of sources, and the mask then goes with the points into the evaluation.
 * Bit i means position i in the table, so a mask is valid only for the table it was made from. The
 * class methods forward to the free functions, so a copied table is evaluated by the same code.
 */
#include "src/base_world/wind.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace zrn {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// Four lanes in one register.
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));

inline F4 Splat(float v) { return F4{v, v, v, v}; }
// Copied with memcpy because the component arrays of Float4x3 need not be aligned to 16 bytes.
inline F4 Load(const float* v) {
  F4 out;
  std::memcpy(&out, v, sizeof out);
  return out;
}
inline void Store(float* out, F4 v) { std::memcpy(out, &v, sizeof v); }
inline F4 Sqrt(F4 v) {
#if defined(__SSE2__)
  return reinterpret_cast<F4>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#else
  return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
inline F4 Max(F4 a, F4 b) { return a > b ? a : b; }
// Each lane brought into [-pi, pi].
inline F4 ReduceToPeriod(F4 a) {
  // Subtracts the nearest whole number of turns: 7 radians is 1.114 turns, the nearest whole is 1,
  // and 7 - 6.283 leaves 0.717.
  const F4 turns = a * Splat(1.0f / kTwoPi);
#if defined(__SSE2__)
  // The turn count passes through 32-bit integers here, so it has to fit in one.
  const F4 nearest = reinterpret_cast<F4>(
      _mm_cvtepi32_ps(_mm_cvtps_epi32(reinterpret_cast<__m128>(turns))));
#else
  const F4 nearest{std::nearbyint(turns[0]), std::nearbyint(turns[1]), std::nearbyint(turns[2]),
                   std::nearbyint(turns[3])};
#endif
  return a - Splat(kTwoPi) * nearest;
}
// The series of WindSin and WindCos over four lanes.
inline void SinCos(F4 a, F4& sine, F4& cosine) {
  const F4 x = ReduceToPeriod(a);
  const F4 x2 = x * x;
  F4 s = Splat(1), c = Splat(1);
  // Evaluated from the innermost term outwards, so each pass wraps the previous result: the last
  // one gives 1 - x2/(3*2) * s, and the factor x left out of the series is multiplied in
  // afterwards. The cosine ends with 1 - x2/(2*1) * c and needs no such factor.
  for (int n = 23; n > 1; n -= 2) s = Splat(1) - x2 * Splat(1.0f / static_cast<float>(n * (n - 1))) * s;
  for (int n = 22; n > 0; n -= 2) c = Splat(1) - x2 * Splat(1.0f / static_cast<float>(n * (n - 1))) * c;
  sine = x * s;
  cosine = c;
}

}  // namespace

float WindSin(float a) {
  F4 sine, cosine;
  SinCos(Splat(a), sine, cosine);
  return sine[0];
}

float WindCos(float a) {
  F4 sine, cosine;
  SinCos(Splat(a), sine, cosine);
  return cosine[0];
}

Vector3 WindHistory::Add(double time, const Vector3& wind) {
  if (!samples_.empty()) {
    // The same time again, even with another wind, adds no sample, so no interval of zero length
    // enters the sum.
    if (time == samples_.back().time) return integral_;
    if (time < samples_.back().time) {
      samples_.clear();
      integral_ = {};
    }
  }
  samples_.push_back({time, wind});
  const double start = time - kWindow;
  // The newest sample is never older than start, so the search always finds one and samples_[i]
  // exists.
  const auto first = std::find_if(samples_.begin(), samples_.end(),
                                  [&](const Sample& sample) { return sample.time >= start; });
  const size_t i = static_cast<size_t>(first - samples_.begin());
  if (i > 0) {
    Sample& before = samples_[i - 1];
    const Sample& after = samples_[i];
    const double span = after.time - before.time;
    const float fraction =
        span > 0 ? std::clamp(static_cast<float>((start - before.time) / span), 0.0f, 1.0f) : 1.0f;
    // The last sample before the window is moved onto its edge by interpolation, and those before
    // it are dropped. With samples at 900 and 1100 and a new one at 2000, start is 1000, the
    // fraction is 0.5, and the sample of 900 becomes the midpoint wind at 1000.
    before.wind = before.wind + (after.wind - before.wind) * fraction;
    before.time = start;
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(i - 1));
  }
  if (samples_.size() < 2) {
    // Kept as the average, so that a second sample at this time returns it.
    integral_ = wind;
    return integral_;
  }
  Vector3 sum;
  for (size_t j = 1; j < samples_.size(); ++j) {
    const float step = static_cast<float>(samples_[j].time - samples_[j - 1].time);
    // Trapezoid rule: the mean of two neighbouring samples, weighted by the share of the window
    // between them. A step of 100 ms weighs 0.1.
    sum += (samples_[j].wind + samples_[j - 1].wind) * (0.5f * step / kWindow);
  }
  integral_ = sum;
  return integral_;
}

Vector3 WorldWind::Set(float strength, float extra, float angle, double engineTime) {
  strength_ = strength;
  extra_ = extra;
  angle_ = angle;
  cos_ = std::cos(angle);
  sin_ = std::sin(angle);
  return history_.Add(engineTime, Vector3{strength, cos_, sin_});
}

bool WorldWind::AddSource(const WindSource& source) {
  if (sourceCount_ == kMaxSources) return false;
  sources_[sourceCount_++] = source;
  return true;
}

uint32_t WorldWind::SourcesInBox(const Bounds& box) const { return WindSourcesInBox(Sources(), box); }

void WorldWind::At(float strengths[4], uint32_t mask, const Float4x3& points,
                   const WindRecord& wind, float time, Float4x3& directions,
                   uint32_t queryFlags) const {
  WindAtPoints(Sources(), strengths, mask, points, wind, time, directions, queryFlags);
}

uint32_t WindSourcesInBox(std::span<const WindSource> sources, const Bounds& box) {
  uint32_t mask = 0;
  const size_t count = std::min<size_t>(sources.size(), WorldWind::kMaxSources);
  for (uint32_t i = 0; i < count; ++i) {
    const WindSource& source = sources[i];
    float distanceSq = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const float c = source.position[axis];
      // Distance from the centre to the box along this axis, zero when the centre lies between the
      // two faces. A sphere that just touches the box counts.
      const float outside = c < box.mins[axis] ? box.mins[axis] - c
                            : c > box.maxs[axis] ? c - box.maxs[axis]
                                                 : 0.0f;
      distanceSq += outside * outside;
    }
    if (distanceSq <= source.radiusSq) mask |= 1u << i;
  }
  return mask;
}

void WindAtPoints(std::span<const WindSource> sources, float strengths[4], uint32_t mask,
                  const Float4x3& points, const WindRecord& wind, float time, Float4x3& directions,
                  uint32_t queryFlags) {
  const F4 px = Load(points.x), py = Load(points.y), pz = Load(points.z);
  const F4 zero = Splat(0), one = Splat(1);
  F4 sx = zero, sy = zero, sz = zero;
  F4 keepVertical = zero;
  // Drops bits beyond the end of the table. With 32 sources each bit is valid, and a shift by 32
  // would be undefined.
  if (sources.size() < 32) mask &= (1u << sources.size()) - 1;
  for (uint32_t bits = mask; bits != 0; bits &= bits - 1) {
    const WindSource& source = sources[static_cast<uint32_t>(__builtin_ctz(bits))];
    const uint32_t combined = source.sourceFlags | queryFlags;
    const float strength = (combined & WindFlags::kUse3D) != 0 ? source.strength3D : source.strengthFlat;
    const F4 dx = px - Splat(source.position[0]);
    const F4 dy = py - Splat(source.position[1]);
    const F4 dz = pz - Splat(source.position[2]);
    const F4 lengthSq = dx * dx + dy * dy + dz * dz;
    const I4 inside = lengthSq * Splat(source.invRadiusSq) <= one;
    const F4 length = Sqrt(lengthSq);
    // Both sides of the choice are computed in each lane, so the divisor is kept above zero. A
    // point exactly on the source gets a zero direction instead of a NaN.
    const F4 inverse = length > zero ? one / Max(length, Splat(1e-30f)) : zero;
    F4 f = Max(one - Splat(source.invRadius) * length, zero);
    // Halfway to the radius the linear falloff gives 0.5 and the cubed one 0.125.
    if ((combined & WindFlags::kLinearFalloff) == 0) f = f * f * f;
    F4 e = inside ? f * Splat(strength) : zero;
    const F4 ux = dx * inverse, uy = dy * inverse, uz = dz * inverse;
    if (source.type == kWindRadial || source.type == kWindCone) {
      if (source.type == kWindCone) {
        const F4 c = ux * Splat(source.axis[0]) + uy * Splat(source.axis[1]) + uz * Splat(source.axis[2]);
        // For a unit axis c is the cosine of the angle to it, and (2 - c) * c rises from 0 at c =
        // 0 to 1 at c = 1, so the factor on the axis is scale plus bias. Negative factors are cut
        // to zero so that the cone never pulls.
        e *= Max((Splat(2) - c) * c * Splat(source.coneScale) + Splat(source.coneBias), zero);
      }
      sx += ux * e;
      sy += uy * e;
      sz += uz * e;
    } else if (source.type == kWindDirectional) {
      sx += Splat(source.axis[0]) * e;
      sy += Splat(source.axis[1]) * e;
      sz += Splat(source.axis[2]) * e;
    }
    if ((combined & WindFlags::kKeepVertical) != 0) keepVertical = inside ? one : keepVertical;
  }
  sx += Splat(wind.strength * wind.cos);
  sy += Splat(wind.strength * wind.sin);
  if ((queryFlags & WindFlags::kUse3D) != 0) {
    // The vertical part survives only in lanes that lie inside at least one source evaluated with
    // kKeepVertical.
    const F4 z = sz * keepVertical;
    const F4 s = Sqrt(sx * sx + sy * sy + z * z);
    const F4 inverse = s > zero ? one / Max(s, Splat(1e-30f)) : zero;
    Store(strengths, s);
    Store(directions.x, sx * inverse);
    Store(directions.y, sy * inverse);
    Store(directions.z, z * inverse);
    return;
  }
  const F4 s = Sqrt(sx * sx + sy * sy);
  // Below this strength the direction is left at zero, though the small strength itself is still
  // stored.
  const F4 inverse = s > Splat(0.001f) ? one / Max(s, Splat(0.001f)) : zero;
  const F4 d1 = sx * inverse;
  const F4 d2 = sy * inverse;
  const F4 p = (queryFlags & WindFlags::kNoPositionPhase) == 0 ? Splat(0.01f) * (px + pz) : zero;
  const F4 a = Splat(kTwoPi) * (Splat(time * wind.frequency) + p);
  F4 c, n;
  SinCos(a, n, c);
  const F4 amplitude = Splat(wind.amplitude);
  Store(strengths, s);
  // Swings between the wind direction scaled by amplitude and the horizontal perpendicular (d2,
  // -d1). For direction (1, 0) and amplitude 0.5, angle 0 gives (0.5, 0) and a quarter turn gives
  // (0, -1).
  Store(directions.x, d1 * amplitude * c + d2 * n);
  Store(directions.y, d2 * amplitude * c - d1 * n);
  Store(directions.z, zero);
}

}  // namespace zrn
