#pragma once
// The audio output device the sound system would play through, and its
// voices (source, submix and mastering), with only the calls the sound code
// makes. This program creates no device: the sound system runs without one
// and skips every call that needs it; tests install a recording device.

#include <cstdint>
#include <memory>
#include <span>

#include "sound/capture/capture_device.h"
#include "voice/streams/wave_format.h"

namespace Sound {

struct EffectDescriptor;

enum class OutputFilterType : uint8_t { kLowPass, kBandPass, kHighPass, kNotch };

// A voice's filter: the frequency as 2 sin(pi f / rate), 1 for none.
struct OutputFilter {
  OutputFilterType type = OutputFilterType::kLowPass;
  float frequency = 1.0f;
  float oneOverQ = 1.0f;
};

// One block of sound data handed to a source voice: the bytes, and the
// frames of it to play and to loop (a loop count of 255 loops for ever).
struct OutputBuffer {
  static constexpr uint32_t kEndOfStream = 64;
  static constexpr uint32_t kLoopForever = 255;

  uint32_t flags = 0;
  uint32_t audioBytes = 0;
  const uint8_t* data = nullptr;
  uint32_t playBegin = 0;
  uint32_t playLength = 0;
  uint32_t loopBegin = 0;
  uint32_t loopLength = 0;
  uint32_t loopCount = 0;
};

// What a voice answers for a call it does not take (a mastering or submix
// voice asked to play data).
inline constexpr uint32_t kOutputCallFailed = 0x80004005u;

class OutputVoice {
 public:
  virtual ~OutputVoice() = default;
  // Changes made with one operation set number apply together.
  virtual bool SetVolume(float volume, uint32_t operationSet) = 0;
  // Replaces the voice's effects (none: empty).
  virtual bool SetEffectChain(std::span<const EffectDescriptor> effects) = 0;
  // The effect at the chain's index: a block of its parameters' size, and
  // its enable state.
  virtual bool SetEffectParameters(uint32_t index, const void* block, uint32_t size,
                                   uint32_t operationSet) {
    return false;
  }
  virtual bool EnableEffect(uint32_t index, uint32_t operationSet) { return false; }
  virtual bool DisableEffect(uint32_t index, uint32_t operationSet) { return false; }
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
  // The channels a mastering or submix voice takes in.
  virtual uint32_t InputChannels() const { return 0; }

  // A source voice's calls; each answers 0 or the device's error code.
  virtual uint32_t SubmitSourceBuffer(const OutputBuffer& buffer) { return kOutputCallFailed; }
  virtual uint32_t Start(uint32_t operationSet) { return kOutputCallFailed; }
  // Stops at once; the queued buffers stay until flushed.
  virtual uint32_t Stop(uint32_t operationSet) { return kOutputCallFailed; }
  virtual uint32_t FlushSourceBuffers() { return kOutputCallFailed; }
  virtual bool SetFrequencyRatio(float ratio, uint32_t operationSet) { return false; }
  // Sends the voice to `destination` alone, with the send's flags.
  virtual bool SetOutputVoices(OutputVoice* destination, uint32_t sendFlags) { return false; }
  // Sends the voice to each of them (none: nowhere).
  virtual bool SetOutputVoiceList(std::span<OutputVoice* const> destinations, uint32_t sendFlags) {
    if (destinations.size() > 1) return false;
    return SetOutputVoices(destinations.empty() ? nullptr : destinations[0], sendFlags);
  }
  virtual void ExitLoop(uint32_t operationSet) {}
  // The samples a source voice has played since it started.
  virtual uint64_t SamplesPlayed() const { return 0; }
};

// What a source voice tells its owner, on the device's processing thread.
class OutputVoiceCallback {
 public:
  virtual void OnBufferEnd() = 0;
  virtual void OnStreamEnd() = 0;

 protected:
  ~OutputVoiceCallback() = default;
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
  // Null: none.
  OutputVoiceCallback* callback = nullptr;
};

// How a submix voice is made: its input channels and rate, the stage it
// mixes at (a lower stage feeds a higher one) and its one send.
struct SubmixVoiceRequest {
  uint32_t channels = 2;
  uint32_t sampleRate = 44100;
  uint32_t flags = 0;
  uint32_t processingStage = 0;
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
  virtual std::unique_ptr<OutputVoice> CreateSubmixVoice(const SubmixVoiceRequest& request,
                                                         uint32_t& error) {
    error = kOutputCallFailed;
    return nullptr;
  }
  // The microphone the voice-recording calibration reads.
  virtual std::unique_ptr<CaptureDevice> CreateCaptureDevice() = 0;
};

}  // namespace Sound
