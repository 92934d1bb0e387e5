#pragma once
// A decoder wave over the sound system's output device: one source voice,
// a ring of 32 buffers the pushed blocks are copied into, and the voice's
// callbacks counting the buffers that come back.
//
// Blocks are pushed from the decoding thread; the callbacks arrive on the
// device's processing thread, so the two counts they touch are atomic; the
// voice itself is guarded, since the sound system may take it away from
// the main thread while a video's thread pushes. A buffer is reused only
// after the device gave it back: at most 32 are in flight.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "sound/definitions/abstract_decoder_wave.h"
#include "sound/definitions/audio_buffer.h"
#include "sound/system/output_device.h"

class OutputSoundSystem;

namespace Sound {

class OutputDecoderWave final : public AbstractDecoderWave, public OutputVoiceCallback {
 public:
  static constexpr uint32_t kBuffers = 32;
  // A larger block is refused.
  static constexpr size_t kMaxBlockBytes = size_t{4} << 20;

  explicit OutputDecoderWave(OutputSoundSystem& system);
  ~OutputDecoderWave() override;

  bool Open(int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
            int32_t formatTag) override;
  bool HasFreeBuffer() const override { return freeBuffers_.load() > 0; }
  bool SubmitBuffer(const void* data, size_t size, bool endOfStream) override;
  uint64_t GetSamplesPlayed() override;
  bool IsFinished() const override;
  void SetPaused(bool paused) override;
  void Resume() override;
  void Pause() override;
  void ForgetSoundSystem() override;

  void OnBufferEnd() override { freeBuffers_.fetch_add(1); }
  void OnStreamEnd() override { streamEnds_.fetch_add(1); }

  uint32_t NextBuffer() const { return next_; }
  // Every buffer is back: nothing left to play.
  bool IsDrained() const { return freeBuffers_.load() == static_cast<int32_t>(kBuffers); }

 private:
  void DestroyVoice();

  // Null once the sound system has gone.
  OutputSoundSystem* system_;
  mutable std::mutex voiceLock_;
  std::unique_ptr<OutputVoice> voice_;
  uint32_t next_ = 0;
  uint64_t mostPlayed_ = 0;
  std::atomic<int32_t> freeBuffers_{0};
  std::atomic<int32_t> streamEnds_{0};
  std::array<Ref<AudioBuffer>, kBuffers> buffers_;
};

}  // namespace Sound
