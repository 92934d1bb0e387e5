#include "sound/panning/emitter_curve.h"

namespace Sound {

EmitterCurve::EmitterCurve(const SoundCurve* curve) : curve_(curve) {
  if (curve == nullptr) return;
  const int32_t count = curve->GetPointCount();
  points_.Resize(count);
  for (int32_t i = 0; i < count; ++i) points_[i] = EmitterCurvePoint{curve->X(i), curve->Y(i)};
  distance_.pointCount = count;
  distance_.points = points_.Data();
}

}  // namespace Sound
