#pragma once
// The engine's own 3D placement of a voice: from the listener and an
// emitter, one gain per destination and source channel, and the Doppler
// frequency ratio. Plain arithmetic on floats; nothing is allocated.
//
// Matrix layout: destination channel d and source channel s at
// d * sourceChannels + s. At most kMaxSpeakers channels each way.

#include <cstdint>

#include "core/math/vector3.h"
#include "sound/panning/speaker_layout.h"

namespace Sound {

struct EmitterCone {
  // Full apertures, radians.
  float innerAngle = 0.0f;
  float outerAngle = 0.0f;
  float innerVolume = 1.0f;
  float outerVolume = 1.0f;
};

struct EmitterCurvePoint {
  // Distance over the curve's scaler, ascending.
  float x = 0.0f;
  float y = 0.0f;
};

struct EmitterDistanceCurve {
  int32_t pointCount = 0;
  const EmitterCurvePoint* points = nullptr;
};

struct Emitter3D {
  // Null: heard alike in every direction.
  const EmitterCone* cone = nullptr;
  Vector3 front{0.0f, 0.0f, 1.0f};
  Vector3 top{0.0f, 1.0f, 0.0f};
  Vector3 position;
  Vector3 velocity;
  // Null: the gain falls as 1 / (distance + 1).
  const EmitterDistanceCurve* volumeCurve = nullptr;
  // Scales the low-frequency channel by its value at the distance.
  const EmitterDistanceCurve* lfeCurve = nullptr;
  int32_t channelCount = 1;
  // How far each source channel stands from the position, at its azimuth
  // (radians) about the emitter's top.
  float channelRadius = 0.0f;
  const float* channelAzimuths = nullptr;
  // The distance that maps to 1 on the curves.
  float curveDistanceScaler = 1.0f;
  // Inside it the sound comes from everywhere alike.
  float innerRadius = 0.0f;
  float dopplerScaler = 1.0f;
};

struct Calc3DSettings {
  static constexpr uint32_t kMatrix = 1;
  static constexpr uint32_t kDoppler = 2;
  static constexpr uint32_t kCenterSilent = 4;

  uint32_t sourceChannels = 1;
  int32_t destinationChannels = 2;
  uint32_t speakerLayout = kSpeakersStereo;
  float unused = 1.0f;
  uint32_t flags = kMatrix;
};

struct Calc3DOutput {
  // At least destination x source channels, owned by the caller.
  float* matrix = nullptr;
  float dopplerRatio = 1.0f;
};

struct Listener3D {
  Vector3 front{0.0f, 0.0f, 1.0f};
  Vector3 top{0.0f, 1.0f, 0.0f};
  Vector3 position;
  Vector3 velocity;

  // The matrix and the Doppler ratio as the settings' flags ask. A channel
  // count outside 1 .. kMaxSpeakers leaves the matrix as it is.
  void Calculate(const Emitter3D& emitter, const Calc3DSettings& settings,
                 Calc3DOutput& output) const;
  void CalculateMatrix(const Emitter3D& emitter, const Calc3DSettings& settings,
                       float* matrix) const;
  // 1 for an emitter at the listener or a ratio that is no number.
  float CalculateDoppler(const Emitter3D& emitter) const;
};

// The cone's gain for the direction from the listener to the emitter.
float ConeGain(const Vector3& direction, const Vector3& emitterFront, const EmitterCone& cone);
// The curve's value at distance / scaler: 0 at or beyond the scaler; a
// two-point curve holds its end values, a longer one is 0 outside its
// points.
float EvaluateDistanceCurve(float distance, float scaler, const EmitterDistanceCurve& curve);
// The vector turned about the unit axis by the angle (radians).
Vector3 RotateAroundAxis(const Vector3& axis, float angle, const Vector3& vector);

}  // namespace Sound
