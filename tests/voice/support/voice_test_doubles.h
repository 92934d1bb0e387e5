/*
 * Lets a test follow a value through playback and recording by simple arithmetic. A PacketBuilder
 * frame holding the byte 5 decodes in MarkerCodec to samples of 500, which a RecordingRing appends
 * to `played`; the other way, CaptureRing lends out the test's samples and Encode keeps the top
 * byte of the first one. The rings and the codec have private destructors, so they are created
 * with new and cannot be locals or plain members.
 */
#pragma once
// Test doubles of the voice tests: a ring that keeps what is committed to
// it, a codec whose frames are one marker byte, and a packet builder.

#include <cstdint>
#include <cstring>
#include <vector>

#include "voice/codecs/voice_codec.h"
#include "voice/von_sound_buffer.h"

namespace voice_test {

// A playback ring that appends every commit to `played`.
class RecordingRing final : public VoNSoundBuffer {
 public:
  RecordingRing() : VoNSoundBuffer(false) {}
  bool Create(uint32_t) override { return true; }
  void Pause() override {}
  void Resume() override {}
  void Close() override {}
  // Ignores the position and lends out a scratch buffer, which is valid until the next Lock.
  // Commit reads that buffer and not the region it is passed, so a Lock has to come first.
  VoNSampleRegion Lock(uint32_t, uint32_t count) override {
    // Marks samples the writer left untouched. 0x5555 is 21845, no multiple of 100, so it cannot
    // be mistaken for MarkerCodec output.
    scratch_.assign(count, 0x5555);
    VoNSampleRegion region;
    region.first = {reinterpret_cast<uint8_t*>(scratch_.data()), count};
    return region;
  }
  void Commit(uint32_t count, const VoNSampleRegion&) override {
    // `count` may be less than was locked, in which case the rest is dropped, but never more.
    played.insert(played.end(), scratch_.begin(), scratch_.begin() + count);
    commits.push_back(count);
  }
  void SetOutputFlags(uint32_t value) override { flags = value; }
  bool IsPlaying() const override { return playing; }
  void Attach() override {}
  void Detach() override {}
  void Suspend() override {}
  void Unsuspend() override {}

  bool playing = true;
  uint32_t flags = 0;
  std::vector<int16_t> played;
  std::vector<uint32_t> commits;

 private:
  ~RecordingRing() override = default;
  std::vector<int16_t> scratch_;
};

// A capture ring over samples the test puts in.
class CaptureRing final : public VoNSoundBuffer {
 public:
  CaptureRing() : VoNSoundBuffer(true) { SetStopped(false); }
  bool Create(uint32_t) override { return true; }
  void Pause() override { SetStopped(true); }
  void Resume() override { SetStopped(false); }
  void Close() override {}
  VoNSampleRegion Lock(uint32_t position, uint32_t count) override {
    VoNSampleRegion region;
    // The position is a plain index that does not wrap, so position + count must lie within
    // `samples`. The region points into the vector, so the test must not resize it while a region
    // is in use.
    region.first = {reinterpret_cast<uint8_t*>(samples.data() + position), count};
    return region;
  }
  bool IsPlaying() const override { return true; }
  void Attach() override {}
  void Detach() override {}
  void Suspend() override {}
  void Unsuspend() override {}

  std::vector<int16_t> samples;

 private:
  ~CaptureRing() override = default;
};

// Frames of `frameSamples` samples at 8000 Hz whose samples are all the
// frame's first byte times 100; frames are at most 8 bytes.
class MarkerCodec final : public VoNCodec {
 public:
  static constexpr uint32_t kMaxFrameBytes = 8;
  explicit MarkerCodec(uint32_t frameSamples = 160) : frameSamples_(frameSamples) {}

  void GetInfo(VoNCodecInfo& info) const override {
    std::strcpy(info.name, "marker");
    info.sampleRate = 8000;
    info.bitsPerSample = 16;
    info.frameSamples = info.minFrameSamples = info.maxFrameSamples = static_cast<int32_t>(frameSamples_);
  }
  void Reset() override { ++resets; }
  // A frame of `frameSamples` becomes three bytes: the frame's first
  // sample's top byte, then 0xEE twice.
  int32_t Encode(const VoNSampleRegion& input, uint32_t& samples, uint8_t* output, uint32_t& bytes, int32_t,
                 float gain) override {
    // Both counts are limits on entry and amounts used on return. Less than a whole frame of
    // input, or room for fewer than 3 bytes, sets both to 0.
    if (input.Samples() < frameSamples_ || bytes < 3) {
      samples = bytes = 0;
      return kVoNCodecNoRoom;
    }
    VoNSampleCursor cursor(input, 16);
    // A first sample of 0x1234 gives 0x12. Decoding that gives 18 * 100 = 1800, so the codec does
    // not return what was put in.
    output[0] = static_cast<uint8_t>(cursor.Read() >> 8);
    output[1] = output[2] = 0xEE;
    lastGain = gain;
    samples = frameSamples_;
    bytes = 3;
    return kVoNCodecOk;
  }
  uint32_t GetMaxFrameBytes() const override { return kMaxFrameBytes; }
  uint32_t GetFrameSamples() const override { return frameSamples_; }
  int32_t Decode(const VoNSampleRegion& output, uint32_t& samples, const uint8_t* input,
                 uint32_t& bytes) override {
    if (output.Samples() < frameSamples_ || bytes == 0) {
      samples = bytes = 0;
      return kVoNCodecNoRoom;
    }
    VoNSampleCursor cursor(output, 16);
    // The largest byte gives 255 * 100 = 25500, which still fits a 16-bit sample. Bytes after the
    // first, such as the 0xEE pair, are not read.
    for (uint32_t i = 0; i < frameSamples_; ++i) cursor.Write(input[0] * 100);
    samples = frameSamples_;
    bytes = 1;
    return kVoNCodecOk;
  }
  size_t WriteDescriptor(uint8_t* output) const override {
    // A null output asks for the size alone.
    if (output != nullptr) output[0] = 0x7A;
    return 1;
  }

  int resets = 0;
  float lastGain = 0.0f;

 private:
  ~MarkerCodec() override = default;
  const uint32_t frameSamples_;
};

// A voice packet as a recorder writes it.
class PacketBuilder {
 public:
  PacketBuilder(uint64_t start, uint8_t mode = 0x80, int32_t speaker = 9) : start_(start) {
    // The header: speaker at 0, mode at 4, start at 5, sample count at 13 and body length at 15.
    // The last two stay zero until Build.
    bytes_.resize(17);
    std::memcpy(bytes_.data(), &speaker, 4);
    bytes_[4] = mode;
    std::memcpy(bytes_.data() + 5, &start, 8);
  }
  // Goes in at the current end, so the order of calls decides its place. It adds to the body
  // length but not to the sample count.
  PacketBuilder& ModeData(const std::vector<uint8_t>& data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  // `samples` only raises the total in the header; it is not checked against the frame.
  PacketBuilder& Frame(std::vector<uint8_t> frame, uint16_t samples = 160) {
    Put16(static_cast<uint16_t>(frame.size()));
    bytes_.insert(bytes_.end(), frame.begin(), frame.end());
    samples_ += samples;
    return *this;
  }
  PacketBuilder& Silence(uint16_t samples) {
    // A length of 2 introduces a silence, whose two bytes are its sample count. Frame({160, 0})
    // would write the same bytes as Silence(160).
    Put16(2);
    Put16(samples);
    samples_ += samples;
    return *this;
  }
  std::vector<uint8_t> Build() const {
    // Works on a copy, so the builder can be extended and built again. One 1-byte frame gives 17 +
    // 3 + 2 = 22 bytes, with a body length of 5 and a count of 160.
    std::vector<uint8_t> out = bytes_;
    const uint16_t end = 0;
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&end), reinterpret_cast<const uint8_t*>(&end) + 2);
    // The header has 16 bits for the count, so the samples of a packet must total less than 65536.
    const auto count = static_cast<uint16_t>(samples_);
    const auto body = static_cast<uint16_t>(out.size() - 17);
    std::memcpy(out.data() + 13, &count, 2);
    std::memcpy(out.data() + 15, &body, 2);
    return out;
  }

 private:
  void Put16(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
  }
  uint64_t start_;
  uint32_t samples_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace voice_test
