/*
 * Replaces the sound hardware and the clock for voice code under test. FakeVoiceAudio is the entry
 * point: it gives out the lock, the gain, the time and the device, and FakeDevice then creates
 * voices, submixes and captures. These objects hold no state of their own but a reference to a
 * record, which takes down calls or supplies the answers. Source and submix records belong to the
 * device, so a test can read them after the voice is destroyed, but the device must outlive the
 * voices it made. The fakes take no lock themselves.
 */
#pragma once
// An audio device that records what the voice system asks of it, and a
// sound system around it with a clock the test moves.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "voice/voice_audio.h"

namespace voice_test {

struct SubmixRecord {
  VoiceSubmixKind kind = VoiceSubmixKind::kPlain;
  std::vector<float> volumes;
  std::vector<VoiceFilter> filters;
  std::vector<std::pair<uint32_t, float>> effectParameters;
  std::vector<std::vector<float>> matrices;
};

struct SourceRecord {
  std::vector<size_t> submittedBytes;
  int starts = 0;
  int stops = 0;
  // Written by the test alone: Submit, Stop and FlushBuffers leave it as it is, so a queue fills
  // or drains only when the test changes this number.
  uint32_t queued = 0;
  std::vector<size_t> outputCounts;
};

class FakeSubmix final : public VoiceSubmix {
 public:
  explicit FakeSubmix(SubmixRecord& record) : record_(record) {}
  bool SetVolume(float volume) override {
    record_.volumes.push_back(volume);
    return true;
  }
  bool SetOutputMatrix(std::span<const float> coefficients) override {
    // Copies the coefficients, because the span refers to memory of the caller that may be gone
    // when the test reads the record.
    record_.matrices.emplace_back(coefficients.begin(), coefficients.end());
    return true;
  }
  bool SetFilter(const VoiceFilter& filter) override {
    record_.filters.push_back(filter);
    return true;
  }
  bool SetEffectParameter(uint32_t effect, float value) override {
    record_.effectParameters.emplace_back(effect, value);
    return true;
  }
  bool EnableEffect(uint32_t) override { return true; }
  uint32_t InputChannels() const override { return 1; }

 private:
  SubmixRecord& record_;
};

class FakeSource final : public VoiceSourceVoice {
 public:
  explicit FakeSource(SourceRecord& record) : record_(record) {}
  bool Submit(std::span<const uint8_t> block) override {
    record_.submittedBytes.push_back(block.size());
    return true;
  }
  bool Start() override {
    ++record_.starts;
    return true;
  }
  uint32_t Stop() override {
    ++record_.stops;
    return 0;
  }
  uint32_t Id() const override { return 1; }
  void FlushBuffers() override {}
  uint32_t QueuedBuffers() const override { return record_.queued; }
  uint64_t SamplesPlayed() const override { return 0; }
  bool SetOutputVoices(std::span<VoiceSubmix* const> voices) override {
    record_.outputCounts.push_back(voices.size());
    return true;
  }

 private:
  SourceRecord& record_;
};

// A microphone that has captured whatever the test puts in `samples`.
struct CaptureRecord {
  std::vector<int16_t> samples;
  uint32_t bufferSamples = 200;
  bool recording = false;
};

class FakeCapture final : public VoiceCaptureDevice {
 public:
  explicit FakeCapture(CaptureRecord& record) : record_(record) {}
  // Does not look at `recording`: samples put into the record can be read before StartRecording
  // and after StopRecording.
  uint32_t Available() const override { return static_cast<uint32_t>(record_.samples.size()); }
  uint32_t Read(std::span<int16_t> out) override {
    // Takes the smaller of room and supply. With 500 samples captured and room for 200, it copies
    // 200, leaves 300 for the next call and returns 200; with none captured it returns 0.
    const size_t count = std::min(out.size(), record_.samples.size());
    std::copy(record_.samples.begin(), record_.samples.begin() + static_cast<std::ptrdiff_t>(count), out.begin());
    // Removing from the front keeps the oldest unread sample first and lowers Available() by the
    // same count.
    record_.samples.erase(record_.samples.begin(), record_.samples.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<uint32_t>(count);
  }
  uint32_t BufferSamples() const override { return record_.bufferSamples; }
  void StartRecording() override { record_.recording = true; }
  void StopRecording() override { record_.recording = false; }

 private:
  CaptureRecord& record_;
};

// Keeps every record for the test to read; records are never removed.
class FakeDevice final : public VoiceAudioDevice {
 public:
  std::unique_ptr<VoiceSourceVoice> CreateSourceVoice(const VoNSampleFormat&, uint32_t& error) override {
    // A refusal comes before the record is added, so `sources` counts created voices and not
    // attempts.
    if (refuseSources) {
      error = 0x88890004;
      return nullptr;
    }
    // The record lives on the heap, so the reference inside FakeSource stays valid when the vector
    // grows and moves its pointers.
    sources.push_back(std::make_unique<SourceRecord>());
    return std::make_unique<FakeSource>(*sources.back());
  }
  std::unique_ptr<VoiceSubmix> CreateSubmix(uint32_t, int32_t, VoiceSubmixKind kind) override {
    submixes.push_back(std::make_unique<SubmixRecord>());
    submixes.back()->kind = kind;
    return std::make_unique<FakeSubmix>(*submixes.back());
  }
  bool Calculate3D(const Vector3&, const Vector3&, std::span<float> coefficients) override {
    // The same value for any position, however many coefficients the caller asks for.
    for (float& coefficient : coefficients) coefficient = 0.5f;
    return true;
  }
  uint32_t OutputChannels() const override { return 2; }
  std::unique_ptr<VoiceCaptureDevice> OpenCapture(int32_t, uint32_t) override {
    if (!microphone) return nullptr;
    // Captures opened from one device share this record, so what one of them reads is gone for the
    // others. The device does not own it.
    return std::make_unique<FakeCapture>(*microphone);
  }

  bool refuseSources = false;
  // Null: no microphone opens.
  CaptureRecord* microphone = nullptr;
  std::vector<std::unique_ptr<SourceRecord>> sources;
  std::vector<std::unique_ptr<SubmixRecord>> submixes;
};

class FakeVoiceAudio final : public VoiceAudio {
 public:
  // The device is borrowed and must outlive this object. Left at null, Device() returns null,
  // which is the case of a machine without audio.
  explicit FakeVoiceAudio(VoiceAudioDevice* device = nullptr) : device_(device) {}
  platform::CriticalSection& Lock() override { return lock_; }
  VoiceAudioDevice* Device() override { return device_; }
  float VoiceGain() const override { return gain; }
  float RecordThreshold() const override { return 0.03f; }
  uint32_t NowMs() const override { return now.load(); }

  float gain = 1.0f;
  // Atomic, so a test can move the time while another thread calls NowMs().
  std::atomic<uint32_t> now{1000};

 private:
  platform::CriticalSection lock_;
  VoiceAudioDevice* device_;
};

}  // namespace voice_test
