#pragma once
// Waves of one named sound file that keep their own 3D parameters, and the
// queue waves the sound system makes of them: each can be chained to play
// after the one before it, and the silent placeholder only waits out its
// duration.
//
// Of a chain only the head (the unchained wave) is driven: it hands over to
// its next wave when it ends, and fires its on-done callback once every
// wave of the chain has terminated.

#include <cstdint>

#include "core/ref_count.h"
#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_processors.h"
#include "sound/panning/emitter_curve.h"
#include "sound/waves/output_wave.h"

namespace Sound {

class FileWave : public OutputWave {
 public:
  FileWave(OutputSoundSystem& system, RString name);

  // Keeps the last finite velocity.
  void SetPosition(const Vector3& position, const Vector3& velocity, bool force) override;
  Vector3 GetPosition() const override { return position_; }
  void SetDistanceCurve(const SoundCurve* curve) override;

  void SetDistanceFilter(DistanceFilter* filter) override;
  void SetEmitter(MultiChannelEmitter* emitter) override;
  void SetPanner(MultiChannelPanner* panner) override;
  const DistanceFilter* GetDistanceFilter() const override { return filter_.Get(); }
  const MultiChannelEmitter* GetEmitter() const override { return emitter_.Get(); }
  const MultiChannelPanner* GetPanner() const override { return panner_.Get(); }
  Vector3 GetVelocity() const override { return velocity_; }
  const EmitterCurve* GetDistanceCurve() const override { return curve_.Get(); }
  float GetInnerRadius() const override { return 0.5f; }
  float GetInnerRadiusAngle() const override { return 0.7853f; }
  void GetOrientation(Vector3& front, Vector3& top) const override;
  bool GetAuxPair(int32_t& first, int32_t& second) const override;
  const SurroundPanner* GetSurroundPanner() const override { return nullptr; }
  const SpeakerGainSource* GetExpressionEvaluator() const override { return nullptr; }

 private:
  Vector3 position_{0.0f, 0.0f, 0.0f};
  Vector3 velocity_{0.0f, 0.0f, 0.0f};
  Ref<DistanceFilter> filter_;
  Ref<MultiChannelEmitter> emitter_;
  Ref<MultiChannelPanner> panner_;
  Ref<EmitterCurve> curve_;
};

class QueueWave final : public FileWave {
 public:
  // A chain holds at most this many waves; a longer one is not appended.
  static constexpr int32_t kMaxChain = 64;

  // A wave of the file; it loops until SetRepeatCount says otherwise.
  QueueWave(OutputSoundSystem& system, RString name, bool threeD);
  // The silent placeholder: it waits out the seconds, then terminates,
  // never loading data or taking a voice.
  QueueWave(OutputSoundSystem& system, float seconds);
  ~QueueWave() override;

  void Initialize() override;
  void PreloadQueued() override;
  void AppendTo(AbstractWave* head, int32_t repeatCount) override;
  bool IsQueueDone() const override;
  void Play() override;
  void Skip(float seconds) override;
  void Advance(float deltaT) override;
  bool Update() override;
  // The scene's step updates the wave once: playing or advancing it after
  // the offer does not update it again.
  bool OfferToScene(float deltaT, float minLoudness, float& loudness, int32_t& priority) override;
  void PlayForScene() override;
  void SilenceForScene(float deltaT) override;

  QueueWave* Next() const { return next_.Get(); }
  bool IsChained() const { return chained_; }

 private:
  void ChainStep();
  // Play, Skip and Advance after an Update of this frame.
  void PlayUpdated();
  void SkipUpdated(float seconds);
  bool RunsOnWithoutVoice() const;

  Ref<QueueWave> next_;
  bool chained_ = false;
};

}  // namespace Sound
