#pragma once
// The voice system's device over the sound system's output device: its
// speakers' source voices, the submixes they are sent to (a radio's with
// the quantiser and noise effects), their 3D coefficients from the
// listener, and the microphone through wave input capture.
//
// Every call is made under the sound system's lock, which the voice system
// takes around them.

#include <cstdint>
#include <memory>
#include <span>

#include "voice/voice_audio.h"

class OutputSoundSystem;

namespace Sound {

class OutputVoice;

class OutputVoiceAudioDevice final : public VoiceAudioDevice {
 public:
  class Registry;

  explicit OutputVoiceAudioDevice(OutputSoundSystem& system);
  ~OutputVoiceAudioDevice() override;

  std::unique_ptr<VoiceSourceVoice> CreateSourceVoice(const VoNSampleFormat& format,
                                                      uint32_t& error) override;
  std::unique_ptr<VoiceSubmix> CreateSubmix(uint32_t channels, int32_t sampleRate,
                                            VoiceSubmixKind kind) override;
  // One channel at the position over the voice distance curve (75 m).
  bool Calculate3D(const Vector3& position, const Vector3& velocity,
                   std::span<float> coefficients) override;
  uint32_t OutputChannels() const override;
  std::unique_ptr<VoiceCaptureDevice> OpenCapture(int32_t sampleRate, uint32_t samples) override;

  // The device's voice behind a submix this device made.
  static OutputVoice* VoiceOf(VoiceSubmix* submix);
  // The output device goes: every voice handed out is destroyed now, and
  // its holder keeps one that does nothing.
  void DetachVoices();

 private:
  OutputSoundSystem& system_;
  // Shared with the voices handed out, which may outlive this.
  std::shared_ptr<Registry> registry_;
  uint32_t nextSourceId_ = 1;
};

}  // namespace Sound
