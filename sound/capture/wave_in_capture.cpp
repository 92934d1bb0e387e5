/*
 * Moves recorded samples from the device's buffers to a reader. Open sizes and queues the buffers,
 * OnBufferDone enters each filled one in the ring, and Read copies the oldest out and queues it
 * again. Close takes everything down and does nothing when not open, so the destructor and a
 * repeated Open can call it freely.
 */
#include "sound/capture/wave_in_capture.h"

#include <algorithm>

namespace Sound {

WaveInCapture::WaveInCapture(std::unique_ptr<CaptureDevice> device)
    : device_(device != nullptr ? std::move(device) : std::make_unique<NullCaptureDevice>()) {}

WaveInCapture::~WaveInCapture() {
  Close();
}

bool WaveInCapture::Open(const WaveFormat& format, int32_t totalSamples) {
  if (opened_) Close();
  format_ = format;
  samplesAvailable_ = 0;
  // Rounds up so that four buffers hold at least the total: 1001 samples give 251 per buffer.
  samplesPerBuffer_ = std::max((totalSamples + 3) / 4, 0);
  if (!device_->Open(format_, *this)) return false;
  // Set before the buffers are prepared, because Close returns at once while this is false and
  // could not undo a failed preparation.
  opened_ = true;
  if (PrepareBuffers()) {
    recording_ = false;
    return true;
  }
  Close();
  return false;
}

bool WaveInCapture::PrepareBuffers() {
  headers_ = {};
  const int32_t bytesPerSample = std::max<int32_t>(format_.bitsPerSample / 8, 1);
  for (int i = 0; i < kBuffers; ++i) {
    samples_[i].assign(static_cast<size_t>(samplesPerBuffer_), 0);
    CaptureBuffer& header = headers_[i];
    header.data = samples_[i].data();
    header.lengthBytes = bytesPerSample * samplesPerBuffer_;
    header.index = i;
    ready_[i] = &header;
    if (!device_->Prepare(header) || !device_->Add(header)) {
      device_->Reset();
      return false;
    }
  }
  writeIndex_ = 0;
  readIndex_ = 0;
  driverHeld_.store(kBuffers, std::memory_order_release);
  return true;
}

void WaveInCapture::OnBufferDone(CaptureBuffer& buffer) {
  if (!opened_) return;
  samplesAvailable_.fetch_add(buffer.recordedBytes / 2, std::memory_order_relaxed);
  ready_[writeIndex_] = &buffer;
  writeIndex_ = (writeIndex_ + 1) % kBuffers;
  driverHeld_.fetch_sub(1, std::memory_order_release);
}

int32_t WaveInCapture::Read(int16_t* destination, int32_t capacity) {
  if (!opened_ || driverHeld_.load(std::memory_order_acquire) >= kBuffers) return 0;
  CaptureBuffer& header = *ready_[readIndex_];
  int32_t n = header.recordedBytes / 2;
  // A destination too small for the whole buffer takes nothing; the buffer stays next in line for
  // a larger one.
  if (capacity < n) return 0;
  n = std::min({n, samplesPerBuffer_, capacity});
  if (fadeInPending_) {
    fadeInPending_ = false;
    for (int32_t i = 0; i < n; ++i) {
      // The gain is the square of the position: for n = 4 the factors are 0, 1/16, 1/4 and 9/16.
      const double ramp = static_cast<double>(i) / n;
      destination[i] = static_cast<int16_t>(header.data[i] * ramp * ramp);
    }
  } else {
    std::copy_n(header.data, n, destination);
  }
  readIndex_ = (readIndex_ + 1) % kBuffers;
  driverHeld_.fetch_add(1, std::memory_order_acq_rel);
  // Cleared before the buffer is queued again, since the driver writes this field once it has it.
  header.recordedBytes = 0;
  device_->Add(header);
  samplesAvailable_.fetch_sub(n, std::memory_order_relaxed);
  return n;
}

uint32_t WaveInCapture::Read(std::span<int16_t> out) {
  return static_cast<uint32_t>(
      Read(out.data(), static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX))));
}

void WaveInCapture::Start() {
  if (!opened_ || recording_) return;
  recording_ = true;
  fadeInPending_ = true;
  device_->Start();
}

void WaveInCapture::Stop() {
  if (!opened_ || !recording_) return;
  recording_ = false;
  device_->Stop();
}

void WaveInCapture::ResetDevice() {
  device_->Stop();
  device_->Reset();
  // Runs after Reset, when the driver has given the buffers back.
  for (CaptureBuffer& header : headers_) device_->Unprepare(header);
}

void WaveInCapture::Close() {
  if (!opened_) return;
  Stop();
  ResetDevice();
  ready_ = {};
  opened_ = false;
  device_->Close();
  // Swapping with an empty vector frees the memory, which clear() would not; it comes after the
  // device is closed because the driver writes into these buffers.
  for (std::vector<int16_t>& buffer : samples_) std::vector<int16_t>().swap(buffer);
  headers_ = {};
  recording_ = false;
}

}  // namespace Sound
