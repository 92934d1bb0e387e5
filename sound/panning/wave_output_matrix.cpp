/*
 * Picks a way to fill one wave's matrix and carries it out. Calculate checks the counts, then
 * branches on 2D or 3D and on which panner is set; the 3D paths meet in Run3D, which hands the
 * context's emitter to a listener and keeps the Doppler ratio. The context is shared, not copied:
 * its emitter's azimuths, radius and sometimes front are overwritten, and both it and the listener
 * must outlive this object. The matrix starts at zero and Calculate doesn't clear it.
 */
#include "sound/panning/wave_output_matrix.h"

#include "sound/definitions/sound_curve.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_processors.h"
#include "sound/definitions/surround_panner.h"
#include "sound/panning/layout_matrix.h"

namespace Sound {

namespace {

Vector3 HorizontalUnit(const Vector3& v) {
  const Vector3 flat(v.x, 0.0f, v.z);
  // (3, 5, 4) becomes (0.6, 0, 0.8). A vertical or zero vector has no heading, so it falls back to
  // +z instead of being normalised.
  return flat.SquaredSize() > 1e-12f ? flat.Normalized() : Vector3(0.0f, 0.0f, 1.0f);
}

}  // namespace

WaveOutputMatrix::WaveOutputMatrix(WaveMatrixContext& context, const Listener3D& listener,
                                   uint32_t speakerLayout)
    : context_(context), listener_(listener), layout_(speakerLayout) {}

bool WaveOutputMatrix::CountsFit() const {
  return Sources() >= 1 && Sources() <= kMaxSpeakers && Destinations() >= 1 &&
         Destinations() <= kMaxSpeakers;
}

void WaveOutputMatrix::Calculate() {
  if (!CountsFit()) return;
  if (!context_.is3D) {
    Calculate2D();
    return;
  }
  azimuths_ = {0.0f, 0.0f};
  context_.emitter.channelAzimuths = azimuths_.data();
  // Drops a radius left in the context by an earlier run, so the channels stay together unless
  // Calculate3D sets one.
  context_.emitter.channelRadius = 0.0f;
  if (context_.panner != nullptr) {
    Calculate3DWithRange();
  } else {
    Calculate3D();
  }
}

void WaveOutputMatrix::Calculate2D() {
  if (context_.surroundPanner != nullptr) {
    CalculatePanner();
    return;
  }
  DefaultMatrix(MatrixView{matrix_.data(), Sources(), Destinations()});
}

void WaveOutputMatrix::CalculatePanner() {
  const SurroundPanner& panner = *context_.surroundPanner;
  std::array<float, kSurroundSpeakerCount> gains{};
  if (IsConstant(panner)) {
    for (int32_t k = 0; k < kSurroundSpeakerCount; ++k) gains[k] = panner.ConstantGain(k);
  } else {
    if (context_.panning.gain == nullptr) return;
    const Vector3 front = HorizontalUnit(context_.emitter.front);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 right = up.Cross(front);
    const bool aligned = IsWorldAligned(panner);
    for (int32_t k = 0; k < kSurroundSpeakerCount; ++k) {
      const Vector3 offset = SpeakerOffset(panner, k);
      // An offset that isn't world aligned turns with the emitter's heading: with front (1, 0, 0),
      // an offset of (0, 0, 2) becomes (2, 0, 0).
      const Vector3 turned = aligned ? offset : right * offset.x + up * offset.y + front * offset.z;
      gains[k] =
          context_.panning.gain(context_.panning.context, panner, k, listener_.position + turned);
    }
  }
  // Speaker 0 is the centre, which CornerGains holds last; 1 to 4 are the corners in its order.
  const CornerGains corners{gains[1], gains[2], gains[3], gains[4], gains[0]};
  const MatrixView view{matrix_.data(), Sources(), Destinations()};
  if (Sources() == 1) {
    LayoutMatrixMono(corners, layout_, view);
  } else {
    LayoutMatrixStereo(corners, layout_, view);
  }
}

void WaveOutputMatrix::Run3D(const Listener3D& listener, float* matrix) {
  Calc3DSettings settings;
  settings.sourceChannels = static_cast<uint32_t>(Sources());
  settings.destinationChannels = Destinations();
  settings.speakerLayout = layout_;
  settings.unused = 1.0f;
  settings.flags = context_.flags3D;
  Calc3DOutput output{matrix, 1.0f};
  listener.Calculate(context_.emitter, settings, output);
  if ((context_.flags3D & Calc3DSettings::kDoppler) != 0) doppler_ = output.dopplerRatio;
}

void WaveOutputMatrix::Calculate3D() {
  Emitter3D& emitter = context_.emitter;
  if (Sources() > 1 && context_.multiEmitter != nullptr && context_.variables != nullptr) {
    // The heading runs from listener to emitter, so the channel azimuths are counted from that
    // line and follow the emitter as it moves round.
    emitter.front = HorizontalUnit(emitter.position - listener_.position);
    azimuths_[0] = context_.multiEmitter->GetChannelAzimuth(0, *context_.variables);
    azimuths_[1] = context_.multiEmitter->GetChannelAzimuth(1, *context_.variables);
    emitter.channelRadius = context_.multiEmitter->GetChannelRadius(*context_.variables);
  }
  Run3D(listener_, matrix_.data());
}

float WaveOutputMatrix::CurveAt(float distance) const {
  if (context_.volumeCurve == nullptr) return 1.0f;
  return context_.volumeCurve->GetValue(distance, context_.emitter.curveDistanceScaler);
}

void WaveOutputMatrix::Calculate3DWithRange() {
  const MultiChannelPanner& panner = *context_.panner;
  const float distance =
      context_.variables != nullptr ? context_.variables->Get(DistanceVariableName()) : 0.0f;
  const float range = panner.Range();
  const float inner = panner.InnerRange();
  if (distance >= range) {
    Run3D(listener_, matrix_.data());
    return;
  }
  const int32_t entries = Sources() * Destinations();
  std::array<float, kMaxEntries> spread{};
  SpreadMatrix(1.0f, layout_, MatrixView{spread.data(), Sources(), Destinations()});
  const float near = CurveAt(distance);
  for (int32_t i = 0; i < entries; ++i) matrix_[i] = near * spread[i];
  // Up to the inner range the spread sound is the result, and the Doppler ratio keeps its value
  // because Run3D isn't reached.
  if (!(distance > inner)) return;
  const float f = context_.variables != nullptr ? panner.GetPanFactor(*context_.variables) : 0.0f;
  // The 3D matrix as heard from the edge of the range.
  Listener3D edge = listener_;
  const Vector3 toListener = listener_.position - context_.emitter.position;
  const float length = toListener.Size();
  const Vector3 unit = length > 1e-6f ? toListener * (1.0f / length) : Vector3(0.0f, 0.0f, 0.0f);
  // Pushes the listener out along its own line: an emitter at the origin, a listener at (3, 0, 0)
  // and a range of 10 give (10, 0, 0). The direction stays the same, while the distance gain
  // becomes that of the edge.
  edge.position = context_.emitter.position + unit * range;
  Run3D(edge, matrix_.data());
  const float h = CurveAt(inner);
  // With f 0.25, h 0.8, a spread entry of 1 and a 3D entry of 0.4 this gives 0.2 + 0.3 = 0.5. At f
  // = 1 it equals the spread sound at the inner range.
  for (int32_t i = 0; i < entries; ++i) matrix_[i] = f * h * spread[i] + (1.0f - f) * matrix_[i];
}

}  // namespace Sound
