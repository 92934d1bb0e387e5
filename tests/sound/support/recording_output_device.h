#pragma once
// An output device for tests: every call on it and its voices is written to
// a shared call log and answers success; its microphone is the test capture
// device, which records one sample value.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/effects/effect_chain.h"
#include "sound/system/output_device.h"
#include "tests/sound/support/test_capture_device.h"

namespace sound_test {

// Shared by the device and its voices, so that it outlives whichever goes
// first.
class CallLog {
 public:
  void Add(std::string call);
  std::vector<std::string> Calls() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};

class RecordingOutputVoice final : public Sound::OutputVoice {
 public:
  RecordingOutputVoice(std::string name, std::shared_ptr<CallLog> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  bool SetVolume(float volume, uint32_t operationSet) override;
  // Keeps the effects, locked to the voice's channels and rate.
  bool SetEffectChain(std::span<const Sound::EffectDescriptor> effects) override;
  bool SetEffectParameters(uint32_t index, const void* block, uint32_t size,
                           uint32_t operationSet) override;
  bool EnableEffect(uint32_t index, uint32_t operationSet) override;
  bool DisableEffect(uint32_t index, uint32_t operationSet) override;
  bool SetFilterParameters(const Sound::OutputFilter& filter, uint32_t operationSet) override;
  // Answers `matrixError` (0: success).
  uint32_t SetOutputMatrix(Sound::OutputVoice* destination, uint32_t sourceChannels,
                           uint32_t destinationChannels, const float* matrix,
                           uint32_t operationSet) override;
  void DestroyVoice() override;
  uint32_t QueuedBuffers() const override { return queued_.load(); }
  uint32_t InputChannels() const override { return inputChannels; }
  // Each submitted buffer counts as queued until the test says otherwise.
  uint32_t SubmitSourceBuffer(const Sound::OutputBuffer& buffer) override;
  uint32_t Start(uint32_t operationSet) override;
  uint32_t Stop(uint32_t operationSet) override;
  uint32_t FlushSourceBuffers() override;
  bool SetFrequencyRatio(float ratio, uint32_t operationSet) override;
  bool SetOutputVoices(Sound::OutputVoice* destination, uint32_t sendFlags) override;
  bool SetOutputVoiceList(std::span<Sound::OutputVoice* const> destinations,
                          uint32_t sendFlags) override;
  void ExitLoop(uint32_t operationSet) override;
  uint64_t SamplesPlayed() const override { return samplesPlayed_.load(); }

  // Runs the voice's effects over the frames (interleaved, the voice's
  // channels) on a thread of the device's own, as its processing would.
  void ProcessEffects(std::vector<float>& samples,
                      Sound::EffectBufferFlags flags = Sound::EffectBufferFlags::kValid);
  // The device's processing thread: `count` buffers of the voice have
  // played, then (when set) its stream end.
  void PlayBuffers(uint32_t count, bool streamEnd = false);
  void SetSamplesPlayed(uint64_t samples) { samplesPlayed_.store(samples); }
  size_t EffectCount() const { return effects_.size(); }
  bool EffectEnabled(size_t index) const { return effects_.at(index).enabled; }
  Sound::EffectProcessorBase* Effect(size_t index) const {
    return effects_.at(index).processor.get();
  }

  // The buffers the test says are still queued.
  void SetQueued(uint32_t count) { queued_.store(count); }
  uint32_t matrixError = 0;
  uint32_t inputChannels = 2;
  uint32_t sampleRate = 44100;
  Sound::OutputVoiceCallback* callback = nullptr;
  // The last buffer submitted.
  Sound::OutputBuffer lastBuffer;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::shared_ptr<CallLog> log_;
  struct HeldEffect {
    std::shared_ptr<Sound::EffectProcessorBase> processor;
    bool enabled = false;
  };

  std::atomic<uint32_t> queued_{0};
  std::atomic<uint64_t> samplesPlayed_{0};
  std::vector<HeldEffect> effects_;
};

class RecordingOutputDevice final : public Sound::OutputDevice {
 public:
  explicit RecordingOutputDevice(int16_t captureValue = 1000)
      : log_(std::make_shared<CallLog>()),
        captureValue_(captureValue),
        capture_(std::make_shared<CaptureProgress>()) {}

  void Release() override;
  // Source voices named "source1", "source2", ...; refused with error 0x88960001
  // while `refuse` is set.
  std::unique_ptr<Sound::OutputVoice> CreateSourceVoice(const Sound::SourceVoiceRequest& request,
                                                        uint32_t& error) override;
  // Submix voices named "submix1", "submix2", ...; refused with error
  // 0x88960001 while `refuseSubmix` is set.
  std::unique_ptr<Sound::OutputVoice> CreateSubmixVoice(const Sound::SubmixVoiceRequest& request,
                                                        uint32_t& error) override;
  std::unique_ptr<Sound::CaptureDevice> CreateCaptureDevice() override;
  bool refuse = false;
  bool refuseSubmix = false;
  // The source voice made last (null before the first).
  RecordingOutputVoice* lastSource = nullptr;

  // A voice of this device, logging as `name`.
  std::unique_ptr<Sound::OutputVoice> MakeVoice(const std::string& name) const {
    return std::make_unique<RecordingOutputVoice>(name, log_);
  }
  std::shared_ptr<CallLog> Log() const { return log_; }
  // The buffers its microphones have given back.
  std::shared_ptr<CaptureProgress> Capture() const { return capture_; }

 private:
  std::shared_ptr<CallLog> log_;
  int16_t captureValue_;
  std::shared_ptr<CaptureProgress> capture_;
  int sourceVoices_ = 0;
  int submixVoices_ = 0;
};

}  // namespace sound_test
