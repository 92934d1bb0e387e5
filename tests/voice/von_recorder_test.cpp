/*
 * Drives the recorder with made-up samples and takes apart the packets it sends, then does the
 * same through the capture buffer that feeds it from a fake microphone. Samples go from a ring
 * through ProcessCapture and the marker codec into an open packet, which reaches the RecordingLink
 * when it is full, when the mode changes or when a call finds the ring paused. A test that expects
 * a part-filled packet has to pause the ring and call once more.
 */
#include "voice/von_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/voice/support/fake_voice_audio.h"
#include "tests/voice/support/voice_test_doubles.h"
#include "voice/von_capture_buffer_audio.h"
#include "voice/von_packet_layout.h"

namespace von_recorder_test {

using voice_test::CaptureRing;
using voice_test::MarkerCodec;

constexpr uint32_t kFrame = 160;

// Gives the recorder its settings from plain fields, which a test may change between calls, and
// keeps what is sent. The spans are only views, so their bytes are copied before the call returns.
class RecordingLink final : public VoNRecorderLink {
 public:
  uint32_t MaxMessageSize() const override { return 1438; }
  uint8_t ModeByte() const override { return mode; }
  bool Transmit() const override { return transmit; }
  bool VoiceActivation() const override { return activation; }
  void SendPacket(std::span<const uint8_t> packet) override { packets.emplace_back(packet.begin(), packet.end()); }
  void SendAnnouncement(std::span<const uint8_t> descriptor) override {
    announcements.emplace_back(descriptor.begin(), descriptor.end());
  }

  uint8_t mode = 0x80;
  bool transmit = true;
  bool activation = true;
  std::vector<std::vector<uint8_t>> packets;
  std::vector<std::vector<uint8_t>> announcements;
};

// A sent packet read back.
struct ReadPacket {
  uint64_t start = 0;
  uint16_t samples = 0;
  uint8_t mode = 0;
  int frames = 0;
  int silentRuns = 0;
};

// Walks a packet by its fixed offsets: mode at byte 4, start at 5, sample count at 13, body length
// at 15, and from 17 the mode data followed by the entries. Each entry opens with a two-byte
// length, and a length of 0 ends the list. The fields are copied out with memcpy because offsets
// such as 5 are not aligned for their types.
ReadPacket Read(const std::vector<uint8_t>& bytes) {
  ReadPacket packet;
  std::memcpy(&packet.start, bytes.data() + 5, 8);
  std::memcpy(&packet.samples, bytes.data() + 13, 2);
  packet.mode = bytes[4];
  uint16_t body = 0;
  std::memcpy(&body, bytes.data() + 15, 2);
  // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
  // void.
  EXPECT_EQ(bytes.size(), 17u + body);
  size_t at = 17 + von_packet::ModeDataBytes(packet.mode & von_packet::kModeKindMask);
  for (;;) {
    uint16_t entry = 0;
    std::memcpy(&entry, bytes.data() + at, 2);
    if (entry == 0) break;
    // A length of 2 marks a silent run, 4 bytes with the length itself. A coded frame may
    // therefore never be 2 bytes long; those of the marker codec are 3.
    if (entry == 2) {
      ++packet.silentRuns;
      at += 4;
    } else {
      ++packet.frames;
      at += 2 + entry;
    }
  }
  EXPECT_EQ(at + 2, bytes.size()) << "the terminator ends the packet";
  return packet;
}

// The recorder's initializer uses link and codec, so both must stay declared before it.
struct Recording {
  RecordingLink link;
  Ref<MarkerCodec> codec{new MarkerCodec(kFrame)};
  Ref<VoNRecorder> recorder{new VoNRecorder(link, 9, codec, 0.03f, 3, [] { return uint64_t{1}; })};
  Ref<CaptureRing> ring{new CaptureRing};

  // Frames of a constant level: loud or quiet.
  void Put(int frames, int16_t level) {
    ring->samples.assign(size_t{kFrame} * static_cast<size_t>(frames), 0);
    // Alternating the sign gives each frame a mean of zero and the full power of its level.
    for (size_t i = 0; i < ring->samples.size(); ++i) ring->samples[i] = static_cast<int16_t>(i % 2 ? level : -level);
  }
  uint32_t Process(int frames, int16_t level) {
    Put(frames, level);
    return recorder->ProcessCapture(*ring, 0, 0, static_cast<uint32_t>(ring->samples.size()));
  }
};

TEST(VoNRecorder, SilenceAloneSendsNothingAndTheFirstLoudFrameStartsAtTheStandingCount) {
  Recording recording;
  EXPECT_EQ(recording.Process(20, 0), 20 * kFrame);
  EXPECT_TRUE(recording.link.packets.empty());
  EXPECT_EQ(recording.link.announcements.size(), 1u) << "the first call announces the codec";
  // The 3200 silent samples were consumed but not counted, so the next packet starts where the
  // count stood.
  EXPECT_EQ(recording.recorder->RunningSamples(), 3u);

  EXPECT_EQ(recording.Process(1, 16000), kFrame);
  // Capture paused with a packet open: it goes out.
  recording.ring->Pause();
  EXPECT_EQ(recording.recorder->ProcessCapture(*recording.ring, 0, 0, 0), 0u);
  ASSERT_EQ(recording.link.packets.size(), 1u);
  const ReadPacket packet = Read(recording.link.packets[0]);
  EXPECT_EQ(packet.start, 3u);
  EXPECT_EQ(packet.samples, kFrame);
  EXPECT_EQ(packet.frames, 1);
}

// Traced: the loud frame and 31 after it are speech, 32 in all. Two packets take 26 of them, the
// third takes the last 6 and then 7 silent frames to reach 13. The remaining 21 of the 60 frames
// are consumed without being packed or counted.
TEST(VoNRecorder, KeepsSpeakingThirtyOneFramesAfterTheLastLoudOneThenFlushesItsSilentRuns) {
  Recording recording;
  recording.Process(1, 16000);
  recording.Process(59, 0);
  // Packets last 2000 samples: each holds 13 frames of 160.
  ASSERT_EQ(recording.link.packets.size(), 3u);
  int frames = 0;
  int silentRuns = 0;
  for (size_t i = 0; i < recording.link.packets.size(); ++i) {
    const ReadPacket packet = Read(recording.link.packets[i]);
    // A packet closes with the frame that reaches 2000 samples: 12 frames give 1920, the 13th
    // makes 2080. The starts are 3, 2083 and 4163.
    EXPECT_EQ(packet.start, 3 + i * 13 * kFrame) << i;
    EXPECT_EQ(packet.samples, 13 * kFrame) << i;
    frames += packet.frames;
    silentRuns += packet.silentRuns;
  }
  EXPECT_EQ(frames, 32) << "the loud frame and its hangover";
  EXPECT_EQ(silentRuns, 7) << "silence fills the open packet until it is flushed";
  EXPECT_EQ(recording.recorder->RunningSamples(), 3 + 39 * kFrame) << "nothing after the flush";
}

TEST(VoNRecorder, WithoutTransmitEverythingIsSilenceAndWithoutActivationEverythingSpeech) {
  struct Case {
    bool transmit;
    bool activation;
    int16_t level;
    bool sends;
  };
  for (const Case c : {Case{false, false, 16000, false}, Case{false, true, 16000, false},
                       Case{true, false, 0, true}, Case{true, true, 0, false}}) {
    Recording recording;
    recording.link.transmit = c.transmit;
    recording.link.activation = c.activation;
    // Twenty frames are more than the 13 that fill a packet, so speech shows up as a sent packet
    // without pausing the ring.
    recording.Process(20, c.level);
    EXPECT_EQ(!recording.link.packets.empty(), c.sends) << c.transmit << c.activation << c.level;
  }
}

TEST(VoNRecorder, AModeChangeFlushesThePacket) {
  Recording recording;
  recording.Process(3, 16000);
  recording.link.mode = 0x42;
  recording.Process(1, 16000);
  ASSERT_EQ(recording.link.packets.size(), 1u);
  const ReadPacket first = Read(recording.link.packets[0]);
  EXPECT_EQ(first.mode, 0x80);
  EXPECT_EQ(first.frames, 4) << "the frame that saw the change ends the old packet";
  recording.Process(1, 16000);
  recording.ring->Pause();
  recording.recorder->ProcessCapture(*recording.ring, 0, 0, 0);
  ASSERT_EQ(recording.link.packets.size(), 2u);
  const ReadPacket second = Read(recording.link.packets[1]);
  EXPECT_EQ(second.mode, 0x42);
  // The four frames of the first packet cover samples 3 to 642, so the second one continues at 643
  // without a gap.
  EXPECT_EQ(second.start, 3 + 4 * kFrame);
  EXPECT_EQ(recording.link.packets[1].size(), 17u + 16 + 5 + 2) << "kind 2 carries 16 bytes of mode data";
}

// The gain the codec is given levels the signal to a mean power of 0.02,
// within 0.1 to 10.
TEST(VoNRecorder, LevelsTheSignalTowardsItsTargetPower) {
  struct Case {
    double amplitude;
    float gain;
  };
  // A sine of amplitude A has a mean power of (A / 32768)² / 2. For 16384 that is 0.125, and the
  // square root of 0.02 / 0.125 is 0.4. For 100 the same sum gives about 65.5, which is limited to
  // 10.
  for (const Case c : {Case{16384.0, 0.4f}, Case{1000.0, 6.554f}, Case{100.0, 10.0f}}) {
    Recording recording;
    // With activation off, even the faintest case counts as speech and reaches the codec.
    recording.link.activation = false;
    recording.ring->samples.resize(kFrame);
    for (uint32_t i = 0; i < kFrame; ++i)
      recording.ring->samples[i] = static_cast<int16_t>(std::lround(c.amplitude * std::sin(2 * M_PI * i / 20.0)));
    recording.recorder->ProcessCapture(*recording.ring, 0, 0, kFrame);
    EXPECT_NEAR(recording.codec->lastGain, c.gain, c.gain * 0.02f) << c.amplitude;
  }
}

}  // namespace von_recorder_test

namespace von_capture_buffer_test {

using voice_test::MarkerCodec;
using voice_test::CaptureRecord;
using voice_test::FakeDevice;
using voice_test::FakeVoiceAudio;

TEST(VoNCaptureBufferAudio, ReadsWholeCaptureBuffersAndKeepsWhatTheRecorderLeaves) {
  FakeDevice device;
  CaptureRecord microphone;
  device.microphone = &microphone;
  FakeVoiceAudio audio(&device);
  VoNCallbackLoop loop;
  von_recorder_test::RecordingLink link;
  // Every frame then counts as speech, so the packed samples depend on the amount read and not on
  // the level.
  link.activation = false;
  Ref<MarkerCodec> codec(new MarkerCodec(160));
  Ref<VoNRecorder> recorder(new VoNRecorder(link, 9, codec, 0.03f, 3, [] { return uint64_t{1}; }));
  Ref<VoNCaptureBufferAudio> capture(new VoNCaptureBufferAudio(loop, *recorder, audio));
  capture->SetFormat({16, 8000, 1, 1});
  ASSERT_TRUE(capture->Create(4000));
  EXPECT_EQ(capture->RingSize(), 4000u);
  capture->Attach();
  capture->Resume();
  EXPECT_TRUE(microphone.recording);

  // Less than one capture buffer: nothing is read yet.
  microphone.samples.assign(150, 1000);
  capture->OnCallback();
  EXPECT_EQ(capture->Captured(), 0u);
  // 350 read: two frames packed, 30 kept for the next call.
  microphone.samples.resize(350, 1000);
  capture->OnCallback();
  EXPECT_EQ(capture->Captured(), 30u);
  EXPECT_EQ(recorder->RunningSamples(), 3u + 320u);

  // Paused, the rest is read whatever its size and the open packet goes out.
  capture->Pause();
  EXPECT_FALSE(microphone.recording);
  microphone.samples.assign(20, 1000);
  capture->OnCallback();
  // The 30 samples kept and the 20 just read make 50, less than a frame of 160, so they stay
  // behind while the packet with the two earlier frames is sent.
  EXPECT_EQ(capture->Captured(), 50u);
  ASSERT_EQ(link.packets.size(), 1u);
}

TEST(VoNCaptureBufferAudio, WithoutAMicrophoneStaysEmpty) {
  FakeDevice device;
  FakeVoiceAudio audio(&device);
  VoNCallbackLoop loop;
  von_recorder_test::RecordingLink link;
  Ref<VoNRecorder> recorder(new VoNRecorder(link, 9, Ref<VoNCodec>(new MarkerCodec(160)), 0.03f));
  Ref<VoNCaptureBufferAudio> capture(new VoNCaptureBufferAudio(loop, *recorder, audio));
  EXPECT_FALSE(capture->Create(4000));
  EXPECT_FALSE(capture->IsOpen());
  capture->Attach();
  capture->Resume();
  capture->OnCallback();
  EXPECT_EQ(capture->Captured(), 0u);
  // The first ProcessCapture call announces the codec, so an empty list shows that no such call
  // was made.
  EXPECT_TRUE(link.announcements.empty()) << "the recorder was never called";
}

}  // namespace von_capture_buffer_test
