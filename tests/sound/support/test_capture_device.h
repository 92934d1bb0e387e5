#pragma once
// A recording device for the capture tests: while started, a thread of its
// own fills each added buffer with one sample value and gives it back.
// A test waits on the buffers given back (`CaptureProgress`), not on time.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "sound/capture/capture_device.h"

namespace sound_test {

// The count of buffers a device has given back, shared with the test that
// waits for the next one.
class CaptureProgress {
 public:
  void OneServed() {
    std::lock_guard lock(lock_);
    ++served_;
    changed_.notify_all();
  }
  size_t Count() {
    std::lock_guard lock(lock_);
    return served_;
  }
  // Waits until more than `count` buffers were given back; false at `until`.
  bool WaitForMoreThan(size_t count, std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(lock_);
    return changed_.wait_until(lock, until, [&] { return served_ > count; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  size_t served_ = 0;
};

class TestCaptureDevice final : public Sound::CaptureDevice {
 public:
  explicit TestCaptureDevice(int16_t value = 1000,
                             std::shared_ptr<CaptureProgress> progress = nullptr)
      : value_(value), progress_(std::move(progress)) {}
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
      if (progress_ != nullptr) progress_->OneServed();
    }
  }

  const int16_t value_;
  const std::shared_ptr<CaptureProgress> progress_;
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
