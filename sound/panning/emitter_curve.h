#pragma once
// A sound curve as the 3D placement reads it: its points copied once into
// the emitter's curve form, the curve itself kept alive beside them.

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "sound/definitions/sound_curve.h"
#include "sound/panning/listener_3d.h"

namespace Sound {

class EmitterCurve final : public RefCount {
 public:
  explicit EmitterCurve(const SoundCurve* curve);

  const EmitterDistanceCurve& Distance() const { return distance_; }
  const SoundCurve* Curve() const { return curve_.Get(); }
  // The curve's value at the distance over the range; 1 without a curve.
  float Value(float distance, float range) const {
    return curve_.IsNull() ? 1.0f : curve_->GetValue(distance, range);
  }

 private:
  Ref<const SoundCurve> curve_;
  AutoArray<EmitterCurvePoint> points_;
  EmitterDistanceCurve distance_;
};

// The wrapper of built-in curve 0, 1 or 2, made once and shared.
EmitterCurve* SharedEmitterCurve(int32_t kind);
// A submix's volume curve: curve 1 for k = 1, curve 2 for k = 2, else 0.
const EmitterCurve& SubmixVolumeCurve(int32_t k);

}  // namespace Sound
