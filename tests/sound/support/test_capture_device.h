#pragma once
// A recording device for the capture tests: while started, a thread of its
// own fills each added buffer with one sample value and gives it back.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "sound/capture/capture_device.h"

namespace sound_test {

class TestCaptureDevice final : public Sound::CaptureDevice {
 public:
  explicit TestCaptureDevice(int16_t value = 1000) : value_(value) {}
  ~TestCaptureDevice() override { Close(); }

  bool Open(const WaveFormat&, Sound::CaptureSink& sink) override {
    std::lock_guard lock(lock_);
    sink_ = &sink;
    quit_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
  }
  bool Prepare(Sound::CaptureBuffer&) override { return true; }
  bool Add(Sound::CaptureBuffer& buffer) override {
    std::lock_guard lock(lock_);
    queued_.push_back(&buffer);
    wake_.notify_all();
    return true;
  }
  void Start() override { SetRunning(true); }
  void Stop() override { SetRunning(false); }
  void Reset() override {
    std::lock_guard lock(lock_);
    running_ = false;
    queued_.clear();
  }
  void Unprepare(Sound::CaptureBuffer&) override {}
  // Buffers added and not yet given back; buffers given back so far.
  size_t Queued() {
    std::lock_guard lock(lock_);
    return queued_.size();
  }
  size_t Served() {
    std::lock_guard lock(lock_);
    return served_;
  }
  void Close() override {
    {
      std::lock_guard lock(lock_);
      quit_ = true;
      wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void SetRunning(bool on) {
    std::lock_guard lock(lock_);
    running_ = on;
    wake_.notify_all();
  }
  void Serve() {
    std::unique_lock lock(lock_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || (running_ && !queued_.empty()); });
      if (quit_) return;
      Sound::CaptureBuffer* buffer = queued_.front();
      queued_.pop_front();
      for (int32_t i = 0; i < buffer->lengthBytes / 2; ++i) buffer->data[i] = value_;
      buffer->recordedBytes = buffer->lengthBytes;
      sink_->OnBufferDone(*buffer);
      ++served_;
    }
  }

  const int16_t value_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Sound::CaptureBuffer*> queued_;
  Sound::CaptureSink* sink_ = nullptr;
  size_t served_ = 0;
  bool running_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace sound_test
