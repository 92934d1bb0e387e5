#pragma once
// Records 16-bit PCM from a recording device through four buffers that
// rotate between the driver and the reader.
//
// The driver's thread puts a full buffer into the ready ring before it
// lowers the driver's count; the reader takes one only while that count is
// below four and raises it after. Each Start makes the next buffer read
// fade in from silence. Read never blocks.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sound/capture/capture_device.h"
#include "voice/voice_audio.h"

namespace Sound {

class WaveInCapture final : public CaptureSink, public VoiceCaptureDevice {
 public:
  static constexpr int kBuffers = 4;

  explicit WaveInCapture(std::unique_ptr<CaptureDevice> device);
  ~WaveInCapture() override;
  WaveInCapture(const WaveInCapture&) = delete;
  WaveInCapture& operator=(const WaveInCapture&) = delete;

  // False when the device does not open or its buffers cannot be prepared.
  bool Open(const WaveFormat& format, int32_t totalSamples);
  void Close();
  void Start();
  void Stop();
  // The next recorded buffer, or 0 when none is ready or it does not fit.
  int32_t Read(int16_t* destination, int32_t capacity);

  void OnBufferDone(CaptureBuffer& buffer) override;

  int32_t SamplesPerBuffer() const { return samplesPerBuffer_; }
  int32_t SamplesAvailable() const { return samplesAvailable_.load(std::memory_order_relaxed); }
  bool IsOpen() const { return opened_.load(std::memory_order_acquire); }
  bool IsRecording() const { return recording_; }

  uint32_t Available() const override {
    return static_cast<uint32_t>(std::max(SamplesAvailable(), 0));
  }
  uint32_t Read(std::span<int16_t> out) override;
  uint32_t BufferSamples() const override { return static_cast<uint32_t>(samplesPerBuffer_); }
  void StartRecording() override { Start(); }
  void StopRecording() override { Stop(); }

 private:
  bool PrepareBuffers();
  void ResetDevice();

  std::unique_ptr<CaptureDevice> device_;
  WaveFormat format_;
  std::array<std::vector<int16_t>, kBuffers> samples_;
  std::array<CaptureBuffer, kBuffers> headers_;
  std::array<CaptureBuffer*, kBuffers> ready_{};
  int32_t samplesPerBuffer_ = 0;
  std::atomic<int32_t> samplesAvailable_{0};
  int32_t writeIndex_ = 0;
  int32_t readIndex_ = 0;
  std::atomic<int32_t> driverHeld_{0};
  // Read by the driver's thread.
  std::atomic<bool> opened_{false};
  bool fadeInPending_ = false;
  bool recording_ = false;
};

}  // namespace Sound
