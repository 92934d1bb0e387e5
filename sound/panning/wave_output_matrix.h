#pragma once
// One wave's output matrix and, in 3D, its Doppler ratio: the plain 2D
// matrix, the surround panner's speaker gains, the engine's own 3D
// placement, or, inside a panner's range, a blend from a spread sound to
// the 3D placement as heard from the range's edge.
//
// The matrix holds sources x destinations floats at destination * sources
// + source, both counts at most kMaxSpeakers. Nothing is allocated.

#include <array>
#include <cstdint>

#include "sound/definitions/sound_variables.h"
#include "sound/panning/listener_3d.h"
#include "sound/panning/speaker_layout.h"

namespace Sound {

class SoundCurve;
class MultiChannelPanner;
class MultiChannelEmitter;
class SurroundPanner;

// A surround panner's gain of speaker `index` heard at `point`.
struct SpeakerGainSource {
  float (*gain)(const void* context, const SurroundPanner& panner, int32_t index,
                const Vector3& point) = nullptr;
  const void* context = nullptr;
};

struct WaveMatrixContext {
  // Its channel count is the source count.
  Emitter3D emitter;
  int32_t destinationChannels = 2;
  bool is3D = false;
  // The Calc3DSettings flags.
  uint32_t flags3D = Calc3DSettings::kMatrix;
  const SoundCurve* volumeCurve = nullptr;
  const SoundVariables* variables = nullptr;
  const MultiChannelPanner* panner = nullptr;
  const MultiChannelEmitter* multiEmitter = nullptr;
  const SurroundPanner* surroundPanner = nullptr;
  SpeakerGainSource panning;
};

class WaveOutputMatrix {
 public:
  static constexpr int32_t kMaxEntries = kMaxSpeakers * kMaxSpeakers;

  // Counts outside 1 .. kMaxSpeakers leave the matrix zero.
  WaveOutputMatrix(WaveMatrixContext& context, const Listener3D& listener, uint32_t speakerLayout);

  void Calculate();

  int32_t Sources() const { return context_.emitter.channelCount; }
  int32_t Destinations() const { return context_.destinationChannels; }
  const float* Matrix() const { return matrix_.data(); }
  float At(int32_t destination, int32_t source) const {
    return matrix_[static_cast<size_t>(destination * Sources() + source)];
  }
  float DopplerRatio() const { return doppler_; }

 private:
  bool CountsFit() const;
  void Calculate2D();
  void CalculatePanner();
  void Calculate3D();
  void Calculate3DWithRange();
  void Run3D(const Listener3D& listener, float* matrix);
  float CurveAt(float distance) const;

  WaveMatrixContext& context_;
  const Listener3D& listener_;
  uint32_t layout_;
  std::array<float, kMaxEntries> matrix_{};
  float doppler_ = 1.0f;
  std::array<float, 2> azimuths_{};
};

}  // namespace Sound
