/*
 * Turns a distance ratio into a gain by interpolating between five fixed points.
 */
#include "voice/voice_distance_curve.h"

#include <array>
#include <cstddef>

float VoiceDistanceCurve(float ratio) {
  struct Point {
    float at;
    float gain;
  };
  static constexpr std::array<Point, 5> kPoints{{{0.0f, 1.0f}, {0.1f, 0.25f}, {0.5f, 0.01f}, {0.8f, 0.001f}, {1.0f, 0.0f}}};
  // Negated so that NaN, like a negative ratio, gives full gain.
  if (!(ratio >= 0.0f)) return 1.0f;
  if (ratio > 0.999f) return 0.0f;
  for (size_t i = 1; i < kPoints.size(); ++i) {
    if (ratio <= kPoints[i].at) {
      const Point& a = kPoints[i - 1];
      const Point& b = kPoints[i];
      // A ratio of 0.3 lies between 0.1 and 0.5: 0.25 - 0.24 * 0.2 / 0.4 = 0.13.
      return a.gain + (b.gain - a.gain) * (ratio - a.at) / (b.at - a.at);
    }
  }
  return 0.0f;
}
