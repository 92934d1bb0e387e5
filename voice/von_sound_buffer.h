#pragma once
// The audio ring the voice callback loop works on: the capture buffer the
// recorder reads and the playback buffers the replayers fill. The recorder
// and the replayer see only this interface.

#include <atomic>
#include <cstdint>

#include "core/ref_count.h"
#include "voice/codecs/sample_region.h"
#include "voice/von_callback_loop.h"

// The output flags a replayer sets for the samples it commits.
namespace von_output {
inline constexpr uint32_t k2D = 0x80;
inline constexpr uint32_t k3D = 0x40;
// The speaker's mode kind is 0 (the game's direct channel).
inline constexpr uint32_t kDirectMode = 0x08;
}  // namespace von_output

struct VoNSampleFormat {
  int32_t bitsPerSample = 16;
  int32_t sampleRate = 8000;
  int32_t channels = 1;
  // A playback buffer's decoder frame; 1 for capture.
  int32_t frameSamples = 1;
};

class VoNSoundBuffer : public RefCountSafe {
 public:
  static constexpr int32_t kCallbackPeriodMs = 25;

  virtual bool Create(uint32_t samples) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Close() = 0;
  // Drops `count` consumed samples from the front.
  virtual void ReleaseSamples(uint32_t count) {}
  // A region of `count` samples to read or write at `position`.
  virtual VoNSampleRegion Lock(uint32_t position, uint32_t count) = 0;
  virtual void Commit(uint32_t count, const VoNSampleRegion& region) {}
  virtual void SetOutputFlags(uint32_t flags) {}
  // Whether a 2D, or another, voice receives what is committed.
  virtual void GetOutputState(bool& out2D, bool& out3D) const {
    out2D = false;
    out3D = false;
  }
  virtual uint32_t GetQueuedBuffers() const { return 0; }
  virtual bool IsPlaying() const = 0;
  // Registers with the callback loop, and unregisters.
  virtual void Attach() = 0;
  virtual void Detach() = 0;
  virtual void Suspend() = 0;
  virtual void Unsuspend() = 0;

  bool IsCapture() const { return capture_; }
  // Set at construction; the recorder sends its last packet once capture
  // was paused.
  bool IsStopped() const { return stopped_.load(std::memory_order_acquire); }
  const VoNSampleFormat& Format() const { return format_; }
  void SetFormat(const VoNSampleFormat& format) { format_ = format; }
  uint32_t RingSize() const { return ringSize_; }

 protected:
  explicit VoNSoundBuffer(bool capture) : capture_(capture) {}
  ~VoNSoundBuffer() override = default;

  void SetStopped(bool stopped) { stopped_.store(stopped, std::memory_order_release); }

  const bool capture_;
  std::atomic<bool> stopped_{true};
  VoNSampleFormat format_;
  uint32_t ringSize_ = 0;
  VoNCallback callback_;
  bool registered_ = false;
  bool suspended_ = false;
};
