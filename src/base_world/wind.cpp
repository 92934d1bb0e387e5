#include "src/base_world/wind.h"

#include <algorithm>
#include <cmath>

namespace zrn {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// a brought into [-pi, pi].
float ReduceToPeriod(float a) {
  return a - kTwoPi * std::nearbyint(a * (1.0f / kTwoPi));
}

// Four lanes; plain loops the compiler turns into vector instructions.
struct Lanes {
  float v[4];
};

}  // namespace

float WindSin(float a) {
  const float x = ReduceToPeriod(a);
  const float x2 = x * x;
  // Horner over x, x^3/3!, ..., x^23/23!.
  float term = 1.0f;
  for (int n = 23; n > 1; n -= 2) term = 1.0f - x2 / static_cast<float>(n * (n - 1)) * term;
  return x * term;
}

float WindCos(float a) {
  const float x = ReduceToPeriod(a);
  const float x2 = x * x;
  float term = 1.0f;
  for (int n = 22; n > 0; n -= 2) term = 1.0f - x2 / static_cast<float>(n * (n - 1)) * term;
  return term;
}

Vector3 WindHistory::Add(double time, const Vector3& wind) {
  if (!samples_.empty()) {
    if (time == samples_.back().time) return integral_;
    if (time < samples_.back().time) {
      samples_.clear();
      integral_ = {};
    }
  }
  samples_.push_back({time, wind});
  const double start = time - kWindow;
  const auto first = std::find_if(samples_.begin(), samples_.end(),
                                  [&](const Sample& sample) { return sample.time >= start; });
  const size_t i = static_cast<size_t>(first - samples_.begin());
  if (i > 0) {
    Sample& before = samples_[i - 1];
    const Sample& after = samples_[i];
    const double span = after.time - before.time;
    const float fraction =
        span > 0 ? std::clamp(static_cast<float>((start - before.time) / span), 0.0f, 1.0f) : 1.0f;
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

uint32_t WorldWind::SourcesInBox(const Bounds& box) const {
  uint32_t mask = 0;
  for (uint32_t i = 0; i < sourceCount_; ++i) {
    const WindSource& source = sources_[i];
    float distanceSq = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const float c = source.position[axis];
      const float outside = c < box.mins[axis] ? box.mins[axis] - c
                            : c > box.maxs[axis] ? c - box.maxs[axis]
                                                 : 0.0f;
      distanceSq += outside * outside;
    }
    if (distanceSq <= source.radiusSq) mask |= 1u << i;
  }
  return mask;
}

void WorldWind::At(float strengths[4], uint32_t mask, const Float4x3& points,
                   const WindRecord& wind, float time, Float4x3& directions,
                   uint32_t queryFlags) const {
  Lanes sx{}, sy{}, sz{};
  Lanes keepVertical{};
  if (sourceCount_ < 32) mask &= (1u << sourceCount_) - 1;
  for (uint32_t bits = mask; bits != 0; bits &= bits - 1) {
    const WindSource& source = sources_[static_cast<uint32_t>(__builtin_ctz(bits))];
    const uint32_t combined = source.sourceFlags | queryFlags;
    const bool cubic = (combined & WindFlags::kLinearFalloff) == 0;
    const float strength = (combined & WindFlags::kUse3D) != 0 ? source.strength3D : source.strengthFlat;
    const float keep = (combined & WindFlags::kKeepVertical) != 0 ? 1.0f : 0.0f;
    for (int l = 0; l < 4; ++l) {
      const float dx = points.x[l] - source.position[0];
      const float dy = points.y[l] - source.position[1];
      const float dz = points.z[l] - source.position[2];
      const float lengthSq = dx * dx + dy * dy + dz * dz;
      const float inside = lengthSq * source.invRadiusSq <= 1.0f ? 1.0f : 0.0f;
      const float length = std::sqrt(lengthSq);
      const float inverse = length > 0 ? 1.0f / length : 0.0f;
      float f = std::max(1.0f - source.invRadius * length, 0.0f);
      if (cubic) f = f * f * f;
      float e = f * strength * inside;
      const float ux = dx * inverse, uy = dy * inverse, uz = dz * inverse;
      float vx = ux, vy = uy, vz = uz;
      if (source.type == kWindCone) {
        const float c = ux * source.axis[0] + uy * source.axis[1] + uz * source.axis[2];
        e *= std::max((2.0f - c) * c * source.coneScale + source.coneBias, 0.0f);
      } else if (source.type == kWindDirectional) {
        vx = source.axis[0];
        vy = source.axis[1];
        vz = source.axis[2];
      } else if (source.type != kWindRadial) {
        e = 0;
      }
      sx.v[l] += vx * e;
      sy.v[l] += vy * e;
      sz.v[l] += vz * e;
      keepVertical.v[l] = std::max(keepVertical.v[l], keep * inside);
    }
  }
  for (int l = 0; l < 4; ++l) {
    sx.v[l] += wind.strength * wind.cos;
    sy.v[l] += wind.strength * wind.sin;
  }
  if ((queryFlags & WindFlags::kUse3D) != 0) {
    for (int l = 0; l < 4; ++l) {
      const float z = sz.v[l] * keepVertical.v[l];
      const float s = std::sqrt(sx.v[l] * sx.v[l] + sy.v[l] * sy.v[l] + z * z);
      const float inverse = s > 0 ? 1.0f / s : 0.0f;
      strengths[l] = s;
      directions.x[l] = sx.v[l] * inverse;
      directions.y[l] = sy.v[l] * inverse;
      directions.z[l] = z * inverse;
    }
    return;
  }
  const bool positionPhase = (queryFlags & WindFlags::kNoPositionPhase) == 0;
  for (int l = 0; l < 4; ++l) {
    const float s = std::sqrt(sx.v[l] * sx.v[l] + sy.v[l] * sy.v[l]);
    const float inverse = s > 0.001f ? 1.0f / s : 0.0f;
    const float d1 = sx.v[l] * inverse;
    const float d2 = sy.v[l] * inverse;
    const float p = positionPhase ? 0.01f * (points.x[l] + points.z[l]) : 0.0f;
    const float a = kTwoPi * (time * wind.frequency + p);
    const float c = WindCos(a);
    const float n = WindSin(a);
    strengths[l] = s;
    directions.x[l] = d1 * wind.amplitude * c + d2 * n;
    directions.y[l] = d2 * wind.amplitude * c - d1 * n;
    directions.z[l] = 0;
  }
}

}  // namespace zrn
