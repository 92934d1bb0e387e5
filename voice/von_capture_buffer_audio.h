#pragma once
// The microphone side: every callback period the captured samples are read
// from the capture device into a ring and handed to the recorder, which
// consumes what it packs. A capture device that does not open leaves an
// empty buffer that never reads.

#include <cstdint>
#include <memory>
#include <vector>

#include "voice/voice_audio.h"
#include "voice/von_callback_loop.h"
#include "voice/von_recorder.h"
#include "voice/von_sound_buffer.h"

class VoNCaptureBufferAudio final : public VoNSoundBuffer {
 public:
  VoNCaptureBufferAudio(VoNCallbackLoop& loop, VoNRecorder& recorder, VoiceAudio& audio);

  bool Create(uint32_t samples) override;
  void Pause() override;
  void Resume() override;
  void Close() override;
  void ReleaseSamples(uint32_t count) override;
  VoNSampleRegion Lock(uint32_t position, uint32_t count) override;
  bool IsPlaying() const override { return true; }
  void Attach() override;
  void Detach() override;
  void Suspend() override;
  void Unsuspend() override;

  // The capture callback: reads the device, then lets the recorder consume.
  void OnCallback();
  bool IsOpen() const { return device_ != nullptr; }
  uint32_t Captured() const { return writePosition_; }

 private:
  ~VoNCaptureBufferAudio() override;
  // The device's recording switch, under the sound system's lock.
  void StartRecording();
  void StopRecording();

  VoNCallbackLoop& loop_;
  VoNRecorder& recorder_;
  VoiceAudio& audio_;
  std::unique_ptr<VoiceCaptureDevice> device_;
  std::vector<int16_t> samples_;
  uint32_t writePosition_ = 0;
  uint32_t lowThreshold_ = 0;
  uint32_t highThreshold_ = 0;
};
