/*
 * Queues hand-built packets on a replayer, pulls samples out through Fill and compares what
 * arrived in a recording ring. The marker codec decodes a frame to samples of 100 times its
 * marker, so the played samples tell which packet they came from and where silence was put.
 * Results depend on the state that earlier calls left: the next sample to play, the queue, and
 * whether the output is playing or paused. Each test therefore starts with a new Replay, and the
 * order of its calls matters.
 */
#include "voice/von_replayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/voice/support/voice_test_doubles.h"

namespace von_replayer_test {

using voice_test::MarkerCodec;
using voice_test::PacketBuilder;
using voice_test::RecordingRing;

constexpr uint32_t kFrame = 160;

struct Replay {
  Ref<MarkerCodec> codec{new MarkerCodec(kFrame)};
  Ref<VoNReplayer> replayer{new VoNReplayer(9, codec)};
  Ref<RecordingRing> ring{new RecordingRing};

  // `wanted` is the demand and `space` the room in the ring; the result is the number of samples
  // written.
  uint32_t Fill(uint32_t wanted, uint32_t space) { return replayer->Fill(*ring, 0, wanted, space); }
  // The marker of each frame-long stretch played, 0 for silence.
  std::vector<int> Markers() const {
    std::vector<int> markers;
    // Looks only at the first sample of each stretch and leaves out a shorter rest at the end, so
    // it suits output that is aligned to whole frames.
    for (size_t i = 0; i + kFrame <= ring->played.size(); i += kFrame) markers.push_back(ring->played[i] / 100);
    return markers;
  }
};

std::vector<uint8_t> OneFrame(uint64_t start, uint8_t marker) {
  return PacketBuilder(start).Frame({marker}).Build();
}

// The packets start at 163, 3 and 323 and play as 3, 163, 323, which leaves the next sample at
// 483. A packet starting at 163 is then late, while one starting at exactly 483 is still taken.
TEST(VoNReplayer, PlaysPacketsInStartOrderAndDiscardsLateOnes) {
  Replay replay;
  ASSERT_TRUE(replay.replayer->AddPacket(OneFrame(3 + kFrame, 2)));
  ASSERT_TRUE(replay.replayer->AddPacket(OneFrame(3, 1)));
  ASSERT_TRUE(replay.replayer->AddPacket(OneFrame(3 + 2 * kFrame, 3)));
  // The gap before the first packet is jumped over, not played.
  EXPECT_EQ(replay.Fill(3 * kFrame, 3 * kFrame), 3 * kFrame);
  EXPECT_EQ(replay.Markers(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(replay.replayer->NextSample(), 3 + 3 * kFrame);
  EXPECT_EQ(replay.codec->resets, 4) << "reset once built and at each packet end";

  // Below the next sample: too late.
  EXPECT_FALSE(replay.replayer->AddPacket(OneFrame(3 + kFrame, 4)));
  EXPECT_TRUE(replay.replayer->AddPacket(OneFrame(3 + 3 * kFrame, 5)));
}

TEST(VoNReplayer, EmptyQueueGivesSilenceAndAFuturePacketNothingWithoutDemand) {
  Replay replay;
  // Silence covers the 200 samples wanted, not the 400 there is room for.
  EXPECT_EQ(replay.Fill(200, 400), 200u);
  EXPECT_EQ(replay.replayer->GetStatus(), von_replay_status::kSilenceForEmptyQueue);
  EXPECT_EQ(replay.ring->played, std::vector<int16_t>(200, 0));

  ASSERT_TRUE(replay.replayer->AddPacket(OneFrame(5000, 1)));
  EXPECT_EQ(replay.Fill(0, 400), 0u);
  // The one commit is that of the silence above: with nothing wanted, the call leaves the ring
  // untouched.
  EXPECT_EQ(replay.ring->commits.size(), 1u);
}

TEST(VoNReplayer, SilentRunsPlayAsZerosWithTheirStatus) {
  Replay replay;
  ASSERT_TRUE(replay.replayer->AddPacket(PacketBuilder(0).Silence(kFrame).Frame({7}).Build()));
  EXPECT_EQ(replay.Fill(kFrame, kFrame), kFrame);
  EXPECT_EQ(replay.replayer->GetStatus(), von_replay_status::kSilentRun);
  EXPECT_EQ(replay.Fill(kFrame, kFrame), kFrame);
  EXPECT_EQ(replay.Markers(), (std::vector<int>{0, 7}));
  // The packet was built without naming a mode, and the builder's default plays as 2D and direct.
  EXPECT_EQ(replay.ring->flags, von_output::k2D | von_output::kDirectMode);
}

TEST(VoNReplayer, PausedOrFailedOutputDiscardsEveryPacket) {
  for (const bool paused : {true, false}) {
    Replay replay;
    ASSERT_TRUE(replay.replayer->AddPacket(OneFrame(3, 1)));
    if (paused) {
      replay.replayer->SetPaused(true);
      EXPECT_EQ(replay.replayer->QueuedPackets(), 0u) << "pausing empties the queue";
    } else {
      replay.replayer->SetOutputFailed();
    }
    // Both states refuse new packets, but only pausing is seen to empty the queue at once and to
    // be undone afterwards.
    EXPECT_FALSE(replay.replayer->AddPacket(OneFrame(3 + kFrame, 2))) << paused;
    if (paused) {
      // Resumed, the speaker's timeline starts afresh.
      replay.replayer->SetPaused(false);
      EXPECT_TRUE(replay.replayer->AddPacket(OneFrame(3, 1)));
    }
  }
}

// At 8000 Hz an eighth of a second is 1000 samples, so the third call writes 1000 zeros and then
// the frame of 160. The first decoded sample is therefore the one at index 1000.
TEST(VoNReplayer, StoppedOutputWithholdsTwiceThenLeadsInWithAnEighthSecond) {
  Replay replay;
  replay.ring->playing = false;
  ASSERT_TRUE(replay.replayer->AddPacket(OneFrame(0, 1)));
  EXPECT_EQ(replay.Fill(1000 + kFrame, 2000), 0u);
  EXPECT_EQ(replay.Fill(1000 + kFrame, 2000), 0u);
  EXPECT_EQ(replay.Fill(1000 + kFrame, 2000), 1000u + kFrame);
  ASSERT_EQ(replay.ring->played.size(), 1000u + kFrame);
  EXPECT_EQ(replay.ring->played[999], 0);
  EXPECT_EQ(replay.ring->played[1000], 100);
}

// Each case queues `packets` one-frame packets of 160 samples (or one
// silent run each) and plays one frame: a backlog over one second shortens
// silent runs, over two seconds decoded frames.
struct BacklogCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  uint32_t packets;
  bool silent;
  uint32_t kept;
};

class VoNReplayerBacklog : public testing::TestWithParam<BacklogCase> {};

// The call asks for a whole frame and offers room for it, so a result below 160 can only come from
// the shortening. The backlog is the packet count times 160: 125 packets are 20000 samples.
TEST_P(VoNReplayerBacklog, KeepsPartOfTheFrameInProportion) {
  const BacklogCase& c = GetParam();
  Replay replay;
  for (uint32_t i = 0; i < c.packets; ++i) {
    // The packets follow each other without a gap, so that the queue's length in time equals the
    // samples it holds.
    PacketBuilder packet(3 + uint64_t{i} * kFrame);
    if (c.silent) {
      packet.Silence(kFrame);
    } else {
      packet.Frame({1});
    }
    ASSERT_TRUE(replay.replayer->AddPacket(packet.Build())) << i;
  }
  EXPECT_EQ(replay.Fill(kFrame, kFrame), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoNReplayerBacklog,
    testing::Values(
        // 2.5 s at 8000 Hz: 160 - min(20000 x 160 / 64000, 160).
        BacklogCase{"Frame2500ms", 125, false, 110},
        // 2 s exactly is not over two seconds.
        BacklogCase{"Frame2000ms", 100, false, 160},
        // 1.5 s of silent runs: 160 - 12000 x 160 / 32000.
        BacklogCase{"Silence1500ms", 75, true, 100},
        BacklogCase{"Silence1000ms", 50, true, 160}),
    [](const testing::TestParamInfo<BacklogCase>& info) { return info.param.name; });

// Two and a half seconds are 20000 samples. The accepted packet starts at 19840 and ends exactly
// at 20000; after that even a packet starting at 100, well inside the span, is refused.
TEST(VoNReplayer, RefusesPacketsThatWouldReachBeyondTwoAndAHalfSeconds) {
  Replay replay;
  // Far ahead of the next sample: a hostile start cannot size the queue.
  EXPECT_FALSE(replay.replayer->AddPacket(OneFrame(20001, 1)));
  EXPECT_TRUE(replay.replayer->AddPacket(OneFrame(20000 - kFrame, 1)));
  EXPECT_FALSE(replay.replayer->AddPacket(OneFrame(100, 1))) << "the queue covers 2.5 s already";
  EXPECT_EQ(replay.replayer->QueuedPackets(), 1u);
}

TEST(VoNReplayer, DropsMalformedPacketsAndFramesTheCodecCannotHold) {
  Replay replay;
  std::vector<uint8_t> longBody = OneFrame(3, 1);
  // Byte 15 is the low byte of the body length, which now claims more bytes than follow.
  longBody[15] = 200;
  EXPECT_FALSE(replay.replayer->AddPacket(longBody));
  std::vector<uint8_t> noSamples = OneFrame(3, 1);
  // Bytes 13 and 14 hold the sample count; a packet of zero samples is refused.
  noSamples[13] = noSamples[14] = 0;
  EXPECT_FALSE(replay.replayer->AddPacket(noSamples));
  // Sixteen bytes are one short of the 17-byte header.
  EXPECT_FALSE(replay.replayer->AddPacket(std::vector<uint8_t>(16, 0)));

  // A frame longer than the announced codec's largest is passed over; the
  // frames around it play.
  ASSERT_TRUE(replay.replayer->AddPacket(
      PacketBuilder(0).Frame({1}).Frame(std::vector<uint8_t>(40, 9)).Frame({3}).Build()));
  EXPECT_EQ(replay.Fill(2 * kFrame, 2 * kFrame), 2 * kFrame);
  // The 40-byte frame leaves no silence behind: marker 3 follows directly on marker 1.
  EXPECT_EQ(replay.Markers(), (std::vector<int>{1, 3}));
}

TEST(VoNReplayer, ReadsTheModeAndModeDataOfTheHeadPacket) {
  Replay replay;
  const float frequency = 45.5f;
  const float position[3] = {1.0f, 2.0f, 3.0f};
  // The mode data of kind 2 is the frequency in the first 4 bytes and the three position values in
  // the 12 after it.
  std::vector<uint8_t> data(16);
  std::memcpy(data.data(), &frequency, 4);
  std::memcpy(data.data() + 4, position, 12);
  // Mode kind 2 with the 3D output flag only.
  ASSERT_TRUE(replay.replayer->AddPacket(PacketBuilder(0, 0x42).ModeData(data).Frame({1}).Build()));
  EXPECT_EQ(replay.Fill(kFrame, kFrame), kFrame);
  // The mode and its data can still be read after the packet's only frame has been played.
  const VoNPacketMode mode = replay.replayer->HeadMode();
  EXPECT_EQ(mode.kind, 2);
  EXPECT_FALSE(mode.output2D);
  EXPECT_TRUE(mode.output3D);
  EXPECT_FLOAT_EQ(replay.replayer->ModeData().frequency, 45.5f);
  EXPECT_FLOAT_EQ(replay.replayer->ModeData().position[2], 3.0f);
  EXPECT_EQ(replay.ring->flags, von_output::k3D);
  EXPECT_FLOAT_EQ(replay.replayer->GetSpeakingLevel(), 1.0f);
}

}  // namespace von_replayer_test
