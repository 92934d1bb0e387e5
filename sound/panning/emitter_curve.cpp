/*
 * Copies a sound curve's points into the flat form that the distance evaluation walks, and keeps
 * one shared wrapper for each of the three built-in curves.
 */
#include "sound/panning/emitter_curve.h"

namespace Sound {

EmitterCurve::EmitterCurve(const SoundCurve* curve) : curve_(curve) {
  if (curve == nullptr) return;
  const int32_t count = curve->GetPointCount();
  points_.Resize(count);
  for (int32_t i = 0; i < count; ++i) points_[i] = EmitterCurvePoint{curve->X(i), curve->Y(i)};
  distance_.pointCount = count;
  // Points into points_, so that array must not be resized after this.
  distance_.points = points_.Data();
}

EmitterCurve* SharedEmitterCurve(int32_t kind) {
  static const Ref<EmitterCurve> curves[3] = {new EmitterCurve(DefaultSoundCurve(0)),
                                              new EmitterCurve(DefaultSoundCurve(1)),
                                              new EmitterCurve(DefaultSoundCurve(2))};
  // A kind other than 1 or 2, such as 7, picks curve 0.
  return curves[kind == 1 || kind == 2 ? kind : 0].Get();
}

const EmitterCurve& SubmixVolumeCurve(int32_t k) {
  return *SharedEmitterCurve(k);
}

}  // namespace Sound
