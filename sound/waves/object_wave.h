#pragma once
// Waves of a sound object and its sound set: the 3D parameters, the volume
// curve, the processors and the panner come from the object and the set,
// which the wave keeps alive. Three variants: one stream of the first
// shader's sample; a mix of every shader's sample at its gain for the
// listener's distance; and a sound that repeats with a random pause,
// choosing its samples anew for each repetition.
//
// What only a file wave takes (a distance filter, an emitter, a panner or a
// chain) is refused with a line in the debug log.

#include <cstdint>

#include "core/ref_count.h"
#include "sound/definitions/sound_object.h"
#include "sound/panning/emitter_curve.h"
#include "sound/panning/wave_output_matrix.h"
#include "sound/waves/output_wave.h"

namespace Sound {

class ObjectWave : public OutputWave {
 public:
  ObjectWave(OutputSoundSystem& system, SoundObject* object, SoundParams* set);

  void AppendTo(AbstractWave* head, int32_t repeatCount) override;
  Vector3 GetPosition() const override { return object_->Position(); }
  void Initialize() override;

  void SetDistanceFilter(DistanceFilter* filter) override;
  void SetEmitter(MultiChannelEmitter* emitter) override;
  void SetPanner(MultiChannelPanner* panner) override;
  const DistanceFilter* GetDistanceFilter() const override;
  const MultiChannelEmitter* GetEmitter() const override;
  const MultiChannelPanner* GetPanner() const override;
  Vector3 GetVelocity() const override { return object_->Velocity(); }
  const EmitterCurve* GetDistanceCurve() const override { return curve_.Get(); }
  float GetInnerRadius() const override;
  float GetInnerRadiusAngle() const override;
  void GetOrientation(Vector3& front, Vector3& top) const override;
  bool GetAuxPair(int32_t& first, int32_t& second) const override { return false; }
  const SurroundPanner* GetSurroundPanner() const override;
  const SpeakerGainSource* GetExpressionEvaluator() const override { return &speakerGains_; }

  SoundObject& Object() const { return *object_; }
  const SoundParams* Set() const { return set_.Get(); }

 protected:
  // The first item's volume and frequency times the object's.
  void ApplyItemVolumeAndFrequency();
  // The first item's shader range.
  float FirstItemRange() const;
  bool HasSet() const { return !set_.IsNull(); }

 private:
  static float SpeakerGain(const void* context, const SurroundPanner& panner, int32_t index,
                           const Vector3& point);

  Ref<SoundObject> object_;
  Ref<SoundParams> set_;
  Ref<EmitterCurve> curve_;
  SpeakerGainSource speakerGains_;
};

class SingleStreamWave final : public ObjectWave {
 public:
  using ObjectWave::ObjectWave;
  void Initialize() override;
  void RefreshParameters() override { ApplyItemVolumeAndFrequency(); }
};

class MultiStreamWave final : public ObjectWave {
 public:
  // The candidates of shaders marked "limitation" held without allocating.
  static constexpr int32_t kLocalCandidates = 16;

  using ObjectWave::ObjectWave;
  void Initialize() override;
  void SetPosition(const Vector3& position, const Vector3& velocity, bool force) override;
  // Rebuilds the mix for the listener's distance.
  void RefreshParameters() override;
};

class LoopPauseWave final : public ObjectWave {
 public:
  LoopPauseWave(OutputSoundSystem& system, SoundObject* object, SoundParams* set);

  void Initialize() override;
  void Play() override;
  void Unload() override;
  bool Update() override;
  void RefreshParameters() override { ApplyItemVolumeAndFrequency(); }

  // The holder's builder, with its variables, chooses the repetitions'
  // samples; until one is given the wave uses one of its own.
  void UseBuilder(SoundObjectBuilder* builder) {
    if (builder != nullptr) builder_ = builder;
  }
  bool IsPausing() const { return waiting_; }
  uint32_t ResumeMs() const { return resumeMs_; }

 private:
  void NextRepetition();
  // The set's delay, moved by a random amount, in seconds.
  float RepeatDelay() const;
  uint32_t GameMs() const;

  Ref<SoundObjectBuilder> builder_;
  bool waiting_ = false;
  uint32_t resumeMs_ = 0;
};

}  // namespace Sound
