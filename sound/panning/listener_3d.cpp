/*
 * Turns the geometry between a listener and an emitter into per-channel gains and a frequency
 * ratio. For a source channel, CalculateMatrix takes the offset from the listener, derives a gain
 * from cone and distance, turns the direction into the listener's axes and lets PanChannels share
 * that gain over the speakers. An emitter that isn't spread needs one such pass, whose result is
 * copied to its other source channels. The Doppler ratio is worked out separately, and no state is
 * kept between calls.
 */
#include "sound/panning/listener_3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace Sound {

namespace {

constexpr float kSpeedOfSound = 343.21f;
constexpr float kSilentGain = 1e-4f;
constexpr float kAtListener = 0.001f;
constexpr float kPi = std::numbers::pi_v<float>;

// The "right" axis of a top and a front, with the middle component's sign
// as the panning was tuned with (not the cross product's).
Vector3 RightOf(const Vector3& top, const Vector3& front) {
  return {top.y * front.z - top.z * front.y, top.x * front.z - top.z * front.x,
          top.x * front.y - top.y * front.x};
}

void Zero(float* matrix, int32_t count) {
  std::fill(matrix, matrix + count, 0.0f);
}

bool IsSpread(const Emitter3D& emitter) {
  return emitter.channelCount >= 2 && emitter.channelAzimuths != nullptr &&
         emitter.channelRadius > 1e-4f;
}

Vector3 ChannelPosition(const Emitter3D& emitter, int32_t channel, bool spread) {
  if (!spread) return emitter.position;
  const Vector3 offset =
      RotateAroundAxis(emitter.top, emitter.channelAzimuths[channel], emitter.front);
  return emitter.position + offset * emitter.channelRadius;
}

// Maps a cosine to pi minus its angle: pi towards a speaker, about 1.57 at right angles, 0
// directly away. The cut-offs also keep acos from inputs that rounding has pushed past 1 or -1.
float PanValue(float x) {
  if (x > 0.9999f) return kPi;
  if (x < -0.9999f) return 0.0f;
  return kPi - std::acos(x);
}

// Pan values of the destination channels for a listener-space direction,
// raised to the third power, normalised and scaled by the gain. Channels
// the layout has no speaker for stay silent.
void PanChannels(const Vector3& local, float distance, float gain, const Emitter3D& emitter,
                 const Calc3DSettings& settings, std::span<const Vector3> speakers,
                 float (&pans)[kMaxSpeakers]) {
  const auto speakerCount = static_cast<int32_t>(speakers.size());
  const int32_t n = settings.destinationChannels;
  const int32_t center = (settings.flags & Calc3DSettings::kCenterSilent) != 0
                             ? CenterChannelIndex(settings.speakerLayout)
                             : -1;
  // Falls from 1 at the emitter to 0 at the inner radius. At half the radius each speaker's pan
  // value moves halfway towards pi, which evens the speakers out.
  const float inner = emitter.innerRadius > 0.0f && distance < emitter.innerRadius
                          ? 1.0f - distance / emitter.innerRadius
                          : 0.0f;
  float sum = 0.0f;
  for (int32_t j = 0; j < n; ++j) {
    float p = 0.0f;
    // A silenced centre is left out of the sum too, so normalising hands its share to the other
    // channels.
    if (j < speakerCount && j != center) {
      const Vector3& s = speakers[j];
      p = PanValue(local.x * s.x + local.y * s.y + local.z * s.z);
      if (inner > 0.0f) p = (1.0f - inner) * p + inner * kPi;
    }
    pans[j] = p * p * p;
    sum += pans[j] * pans[j];
  }
  // Makes the squares add up to 1 before the gain is applied: a sound straight ahead on stereo
  // gives both channels 0.707.
  const float norm = sum > 0.0f ? 1.0f / std::sqrt(sum) : 0.0f;
  for (int32_t j = 0; j < n; ++j) pans[j] = std::clamp(pans[j] * norm, 0.0f, 1.0f) * gain;
  // Comes after normalising, so the low-frequency curve leaves the other channels' gains alone.
  const int32_t lfe = LfeChannelIndex(settings.speakerLayout);
  if (emitter.lfeCurve != nullptr && lfe >= 0 && lfe < n)
    pans[lfe] *= EvaluateDistanceCurve(distance, emitter.curveDistanceScaler, *emitter.lfeCurve);
}

}  // namespace

Vector3 RotateAroundAxis(const Vector3& k, float angle, const Vector3& v) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const Vector3 w(k.y * v.z - k.z * v.y, k.x * v.z - k.z * v.x, k.x * v.y - k.y * v.x);
  // With the axis straight up, a quarter turn takes (0, 0, 1) to (1, 0, 0), so positive angles
  // turn towards the right.
  return v * c + w * s + k * (k.Dot(v) * (1.0f - c));
}

float ConeGain(const Vector3& direction, const Vector3& emitterFront, const EmitterCone& cone) {
  const float angle = std::fabs(std::acos(std::clamp(direction.Dot(emitterFront), -1.0f, 1.0f)));
  const float innerHalf = cone.innerAngle * 0.5f;
  const float outerHalf = cone.outerAngle * 0.5f;
  if (angle < innerHalf) return cone.innerVolume;
  if (angle > outerHalf) return cone.outerVolume;
  if (outerHalf <= innerHalf) return cone.innerVolume;
  // Half angles of 0.5 and 1.0 with an angle of 0.75 give a share of 0.5, midway between the two
  // volumes.
  const float share = (angle - innerHalf) / (outerHalf - innerHalf);
  return cone.innerVolume + (cone.outerVolume - cone.innerVolume) * share;
}

float EvaluateDistanceCurve(float distance, float scaler, const EmitterDistanceCurve& curve) {
  // The negated comparison refuses NaN as well. For a distance of zero or more, passing it means
  // that the scaler is positive and c lies from 0 to just below 1.
  if (!(distance < scaler) || curve.points == nullptr || curve.pointCount < 2) return 0.0f;
  const float c = distance / scaler;
  const EmitterCurvePoint* const p = curve.points;
  if (curve.pointCount == 2) {
    if (c < p[0].x) return p[0].y;
    if (c > p[1].x) return p[1].y;
    const float span = p[1].x - p[0].x;
    return span > 0.0f ? p[0].y + (p[1].y - p[0].y) * (c - p[0].x) / span : p[0].y;
  }
  for (int32_t k = 1; k < curve.pointCount; ++k) {
    // The strict upper bound skips segments of zero width, so the division is never by zero.
    if (c >= p[k - 1].x && c < p[k].x)
      return p[k - 1].y + (p[k].y - p[k - 1].y) * (c - p[k - 1].x) / (p[k].x - p[k - 1].x);
  }
  return 0.0f;
}

void Listener3D::Calculate(const Emitter3D& emitter, const Calc3DSettings& settings,
                           Calc3DOutput& output) const {
  if ((settings.flags & Calc3DSettings::kMatrix) != 0 && output.matrix != nullptr)
    CalculateMatrix(emitter, settings, output.matrix);
  if ((settings.flags & Calc3DSettings::kDoppler) != 0)
    output.dopplerRatio = CalculateDoppler(emitter);
}

void Listener3D::CalculateMatrix(const Emitter3D& emitter, const Calc3DSettings& settings,
                                 float* matrix) const {
  const int32_t n = settings.destinationChannels;
  const int32_t m = emitter.channelCount;
  if (n < 1 || n > kMaxSpeakers || m < 1 || m > kMaxSpeakers) return;
  const bool spread = IsSpread(emitter);
  const Vector3 right = RightOf(top, front);
  const std::span<const Vector3> speakers = SpeakerLayoutDirections(settings.speakerLayout);
  float pans[kMaxSpeakers];
  for (int32_t i = 0; i < m; ++i) {
    const Vector3 d = ChannelPosition(emitter, i, spread) - position;
    const float t = d.Size();
    // There is no usable direction this close, so cone, curve and panning are skipped; stereo gets
    // about 0.354 per channel.
    if (t < kAtListener) {
      for (int32_t j = 0; j < n; ++j) matrix[j * m + i] = 0.70710677f / static_cast<float>(n);
      continue;
    }
    const Vector3 u = d * (1.0f / t);
    float gain = 1.0f;
    if (m == 1 && emitter.cone != nullptr) {
      gain = ConeGain(u, emitter.front, *emitter.cone);
      if (gain < kSilentGain) return Zero(matrix, n * m);
    }
    if (emitter.volumeCurve != nullptr) {
      gain *= EvaluateDistanceCurve(t, emitter.curveDistanceScaler, *emitter.volumeCurve);
    } else {
      gain /= t + 1.0f;
    }
    if (gain < kSilentGain) return Zero(matrix, n * m);
    const Vector3 local(u.Dot(right), u.Dot(top), u.Dot(front));
    PanChannels(local, t, gain, emitter, settings, speakers, pans);
    if (!spread) {
      // The pans came from the emitter's own position, so every source column takes them and the
      // loop ends on its first pass.
      for (int32_t j = 0; j < n; ++j) std::fill(matrix + j * m, matrix + (j + 1) * m, pans[j]);
      return;
    }
    for (int32_t j = 0; j < n; ++j) matrix[j * m + i] = pans[j];
  }
}

float Listener3D::CalculateDoppler(const Emitter3D& emitter) const {
  const Vector3 d = emitter.position - position;
  const float t = d.Size();
  if (!(t >= kAtListener)) return 1.0f;
  const Vector3 u = d * (1.0f / t);
  const float s = emitter.dopplerScaler;
  // A listener moving at 34.321 straight towards a still emitter gets 1.1 with a scaler of 1. An
  // emitter moving away raises the divisor and so lowers the ratio.
  const float ratio =
      (kSpeedOfSound + s * u.Dot(velocity)) / (kSpeedOfSound + s * u.Dot(emitter.velocity));
  return std::isfinite(ratio) ? ratio : 1.0f;
}

}  // namespace Sound
