#pragma once
// The audio output device the sound system would play through, and its
// voices (source, submix and mastering), with only the calls the sound code
// makes. This program creates no device: the sound system runs without one
// and skips every call that needs it; tests install a recording device.

#include <cstdint>
#include <memory>

#include "sound/capture/capture_device.h"
#include "voice/streams/wave_format.h"

namespace Sound {

class EffectChain;

enum class OutputFilterType : uint8_t { kLowPass, kBandPass, kHighPass, kNotch };

// A voice's filter: the frequency as 2 sin(pi f / rate), 1 for none.
struct OutputFilter {
  OutputFilterType type = OutputFilterType::kLowPass;
  float frequency = 1.0f;
  float oneOverQ = 1.0f;
};

class OutputVoice {
 public:
  virtual ~OutputVoice() = default;
  // Changes made with one operation set number apply together.
  virtual bool SetVolume(float volume, uint32_t operationSet) = 0;
  // Null: no effects.
  virtual bool SetEffectChain(const EffectChain* chain) = 0;
  virtual bool SetFilterParameters(const OutputFilter& filter, uint32_t operationSet) = 0;
  // Gains from each source channel to each channel of the destination
  // voice (destination-major); 0, or the device's error code.
  virtual uint32_t SetOutputMatrix(OutputVoice* destination, uint32_t sourceChannels,
                                   uint32_t destinationChannels, const float* matrix,
                                   uint32_t operationSet) = 0;
  // The device lets go of the voice; nothing is called on it afterwards.
  virtual void DestroyVoice() = 0;
  // A source voice's buffers not yet played.
  virtual uint32_t QueuedBuffers() const { return 0; }
};

// How a source voice is made.
struct SourceVoiceRequest {
  static constexpr uint32_t kUseFilter = 8;
  static constexpr uint32_t kSendUseFilter = 0x80;

  WaveFormat format;
  uint32_t flags = 0;
  float maxFrequencyRatio = 1.0f;
  // The one voice it sends to (null: none), with the send's flags.
  OutputVoice* send = nullptr;
  uint32_t sendFlags = 0;
};

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  // The device lets go of its engine; nothing is called on it afterwards.
  virtual void Release() = 0;
  // Null, with the device's error code in `error`, when it cannot.
  virtual std::unique_ptr<OutputVoice> CreateSourceVoice(const SourceVoiceRequest& request,
                                                         uint32_t& error) = 0;
  // The microphone the voice-recording calibration reads.
  virtual std::unique_ptr<CaptureDevice> CreateCaptureDevice() = 0;
};

}  // namespace Sound
