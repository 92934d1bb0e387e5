#pragma once
// A submix over the sound system's output device: an input voice the
// attached waves send to, feeding a main voice that is placed by the
// engine's own 3D calculation (at most once per 50 ms), filtered by
// distance and given the stereo balance effect, once for all its waves.
//
// Without a device no voice is made and no wave is attached. Everything
// runs on the thread that drives the sound scene.

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/definitions/abstract_submix.h"
#include "sound/definitions/abstract_wave.h"
#include "sound/definitions/sound_enums.h"
#include "sound/effects/effect_chain.h"
#include "sound/panning/listener_3d.h"
#include "sound/submix/matrix_fade.h"
#include "sound/waves/output_wave.h"

class OutputSoundSystem;

namespace Sound {

// The voice of each submix output kind: 1 custom filter, 2 weapons,
// 3 weapons without attenuation, any other the attenuated 3D voice.
VoiceKind OutputKindToVoiceKind(int32_t kind);

class OutputSubmix final : public AbstractSubmix, public AbstractEffectVoice {
 public:
  static constexpr uint32_t kApplyDistanceFilter = 1;
  static constexpr float kTwoPi = 6.2831855f;
  static constexpr float kFadeSeconds = 1.0f;

  OutputSubmix(OutputSoundSystem& system, int32_t channels, int32_t sampleRate);
  ~OutputSubmix() override;

  void ReleaseVoices() override;
  bool AddWave(AbstractWave* wave, bool keepRouting) override;
  bool RemoveWave(AbstractWave* wave, bool keepRouting) override;
  float Calculate3D(const SubmixPlacement& placement) override;
  void SetFrequency(float frequency) override;
  int32_t AddEffect(const char* name) override;
  int32_t SetEffectParameters(int32_t effect, const float* values) override;
  bool EnableEffect(int32_t effect, bool on) override;
  void SetFlags(bool set, uint32_t bits) override;
  void SetOrientation(const Vector3& top, const Vector3& front) override;
  void SetConeEnabled(bool on) override { coneEnabled_ = on; }
  void SetCone(float innerAngle, float outerAngle, float innerVolume, float outerVolume) override;
  void SetOutputKind(int32_t kind) override { outputKind_ = kind; }
  int32_t GetWaveCount() const override { return waveCount_; }
  void SetVolume(float volume) override;
  void ForgetSoundSystem() override;

  OutputVoice* GetSourceVoice() const override { return inputVoice_.get(); }
  int32_t GetChannelCount() override { return channels_; }
  void SetEffectFrequency(float frequency) override { SetFrequency(frequency); }
  const EffectChain* GetEffectChain() const override { return &chain_; }

  const EmitterCone& Cone() const { return cone_; }
  const std::vector<float>& OutputMatrix() const { return matrix_; }
  OutputVoice* MainVoice() const { return mainVoice_.get(); }
  VoiceKind CurrentOutputKind() const { return currentOutput_; }
  EffectChain& Chain() { return chain_; }

 private:
  bool CreateVoices();
  void InitVoiceState();
  float Calculate3DPath(const SubmixPlacement& placement);
  float Calculate2DPath(const SubmixPlacement& placement);
  // Sends the main voice to the output of `kind` when it changed.
  OutputVoice* RouteTo(VoiceKind kind);
  void SetMatrixTowards(OutputVoice* output);
  uint32_t OperationSet() const;

  // Null once the sound system has gone.
  OutputSoundSystem* system_;
  // The voice attached waves send to (null without voices).
  OutputVoice* send_ = nullptr;
  int32_t channels_;
  int32_t sampleRate_;
  uint32_t destinationChannels_ = 0;
  std::unique_ptr<OutputVoice> inputVoice_;
  std::unique_ptr<OutputVoice> mainVoice_;
  int32_t waveCount_ = 0;
  std::vector<Ref<AbstractWave>> waves_;
  int32_t outputKind_ = 0;
  VoiceKind currentOutput_ = VoiceNotSet;
  Emitter3D emitter_;
  EmitterCone cone_;
  Calc3DSettings settings_;
  MatrixFade fade_;
  EffectChain chain_;
  Ref<Stereo3DEffect> stereo3D_;
  bool initialised_ = false;
  bool coneEnabled_ = false;
  std::vector<float> matrix_;
  float azimuths_[2] = {0.0f, 0.0f};
  bool was3D_ = false;
  uint32_t lastCalculationMs_ = 0;
  uint32_t flags_ = kApplyDistanceFilter;
};

}  // namespace Sound
