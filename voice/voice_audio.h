#pragma once
// The audio output and capture the client's voice system plays and records
// through: the sound system's lock and gains, and a device that makes
// source voices, submix voices and the microphone capture. This program
// creates no audio device, so the voice system runs on NoVoiceAudio and
// every voice it builds stays silent and inert; the sound engine installs a
// real one on clients.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/math/vector3.h"
#include "platform/sync.h"
#include "voice/von_sound_buffer.h"

enum class VoiceFilterType { kLowPass, kBandPass };

struct VoiceFilter {
  VoiceFilterType type = VoiceFilterType::kLowPass;
  float frequency = 1.0f;
  float oneOverQ = 1.0f;
};

// A mixing voice the speaker's source is sent to.
class VoiceSubmix {
 public:
  virtual ~VoiceSubmix() = default;
  virtual bool SetVolume(float volume) = 0;
  virtual bool SetOutputMatrix(std::span<const float> coefficients) = 0;
  virtual bool SetFilter(const VoiceFilter& filter) = 0;
  // The effect chain of a transmitter's submix: 0 quantises, 1 adds noise.
  virtual bool SetEffectParameter(uint32_t effect, float value) = 0;
  virtual bool EnableEffect(uint32_t effect) = 0;
  virtual uint32_t InputChannels() const = 0;
};

// The voice the decoded blocks of one speaker are queued on.
class VoiceSourceVoice {
 public:
  virtual ~VoiceSourceVoice() = default;
  virtual bool Submit(std::span<const uint8_t> block) = 0;
  virtual bool Start() = 0;
  // 0, or the device's error code.
  virtual uint32_t Stop() = 0;
  // The device's name for the voice, for messages.
  virtual uint32_t Id() const = 0;
  virtual void FlushBuffers() = 0;
  virtual uint32_t QueuedBuffers() const = 0;
  virtual uint64_t SamplesPlayed() const = 0;
  virtual bool SetOutputVoices(std::span<VoiceSubmix* const> voices) = 0;
};

enum class VoiceSubmixKind {
  kPlain,
  // With a filter stage: 3D and megaphone voices.
  kFiltered,
  // With the quantising and noise effects ("AudioCustomEffect").
  kTransmitter,
};

// The microphone: samples it has captured, read out by the capture buffer.
class VoiceCaptureDevice {
 public:
  virtual ~VoiceCaptureDevice() = default;
  virtual uint32_t Available() const = 0;
  // Reads at most `out.size()` samples; returns how many.
  virtual uint32_t Read(std::span<int16_t> out) = 0;
  // One capture buffer's worth of samples.
  virtual uint32_t BufferSamples() const = 0;
  virtual void StartRecording() = 0;
  virtual void StopRecording() = 0;
};

class VoiceAudioDevice {
 public:
  virtual ~VoiceAudioDevice() = default;
  // Null when the device refuses; `error` then holds its code.
  virtual std::unique_ptr<VoiceSourceVoice> CreateSourceVoice(const VoNSampleFormat& format,
                                                              uint32_t& error) = 0;
  virtual std::unique_ptr<VoiceSubmix> CreateSubmix(uint32_t channels, int32_t sampleRate,
                                                    VoiceSubmixKind kind) = 0;
  // The coefficients that place a mono emitter for the listener, one per
  // output channel; false when they cannot be had.
  virtual bool Calculate3D(const Vector3& position, const Vector3& velocity, std::span<float> coefficients) = 0;
  virtual uint32_t OutputChannels() const = 0;
  virtual std::unique_ptr<VoiceCaptureDevice> OpenCapture(int32_t sampleRate, uint32_t samples) = 0;
};

// The sound system as the voice system sees it.
class VoiceAudio {
 public:
  virtual ~VoiceAudio() = default;
  // Around every device call and every change of blocks and counters.
  virtual platform::CriticalSection& Lock() = 0;
  // Null: no audio engine, every device call is skipped.
  virtual VoiceAudioDevice* Device() = 0;
  virtual float VoiceGain() const = 0;
  // The level the recorder's speech detection starts at.
  virtual float RecordThreshold() const = 0;
  // Milliseconds since process start.
  virtual uint32_t NowMs() const = 0;
};

// No device: the voice system of a process without sound.
class NoVoiceAudio : public VoiceAudio {
 public:
  platform::CriticalSection& Lock() override { return lock_; }
  VoiceAudioDevice* Device() override { return nullptr; }
  float VoiceGain() const override { return 1.0f; }
  float RecordThreshold() const override { return 0.03f; }
  uint32_t NowMs() const override;

 private:
  platform::CriticalSection lock_;
};
