/*
 * Feeds codec announcements, voice packets and leaves into the set of replayers and checks which
 * speakers get a replayer, what the output callbacks report and how many packets count as dropped.
 * Each test builds its own Heard, whose two lists keep the callbacks in call order. Comparing a
 * whole list or its size therefore also shows that no further callback was made.
 */
#include "voice/von_client_replayers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/voice/support/voice_test_doubles.h"

namespace von_client_replayers_test {

using voice_test::PacketBuilder;

const std::vector<uint8_t> kSpeex{4, 0x40, 0x1F};
const std::vector<uint8_t> kPcm{1, 0x40, 0x1F, 100, 0};

// Both callbacks capture this, so a Heard has to stay where it was built: a copy or a moved one
// would leave them writing to the old object.
struct Heard {
  VoNClientReplayers replayers;
  std::vector<std::pair<int32_t, bool>> outputs;
  std::vector<std::pair<int32_t, bool>> restarts;

  Heard() {
    replayers.SetOutputs({[this](int32_t speaker, bool present) { outputs.emplace_back(speaker, present); },
                          [this](int32_t speaker, bool pause) { restarts.emplace_back(speaker, pause); }});
  }
};

TEST(VoNClientReplayers, AnAnnouncementBuildsOneReplayerPerSpeakerAndAnotherResumesIt) {
  Heard heard;
  heard.replayers.OnCodecAnnounce(12, kSpeex);
  // Holding this Ref keeps the first replayer alive, so the pointer comparison below cannot be
  // fooled by a new replayer built at the same address.
  const Ref<VoNReplayer> replayer = heard.replayers.Get(12);
  ASSERT_TRUE(replayer);
  EXPECT_EQ(replayer->SampleRate(), 8000);
  EXPECT_EQ(heard.outputs, (std::vector<std::pair<int32_t, bool>>{{12, true}}));

  replayer->SetPaused(true);
  // Another codec announced: the replayer is kept, and resumed.
  heard.replayers.OnCodecAnnounce(12, kPcm);
  EXPECT_EQ(heard.replayers.Get(12).Get(), replayer.Get());
  // Pausing the replayer directly reported nothing; the single entry comes from the second
  // announcement.
  EXPECT_EQ(heard.restarts, (std::vector<std::pair<int32_t, bool>>{{12, false}}));
  EXPECT_TRUE(heard.replayers.Get(12)->AddPacket(PacketBuilder(3, 0x80, 12).Frame({1, 2, 3}).Build()));
}

TEST(VoNClientReplayers, UnknownCodecsAndSpeakersBeyondSixtyFourBuildNothing) {
  Heard heard;
  heard.replayers.OnCodecAnnounce(12, std::vector<uint8_t>{2, 0x80, 0x3E, 250, 0, 40});
  EXPECT_FALSE(heard.replayers.Get(12));
  heard.replayers.OnCodecAnnounce(13, {});
  EXPECT_FALSE(heard.replayers.Get(13));
  for (uint32_t speaker = 100; speaker < 100 + VoNClientReplayers::kMaxReplayers; ++speaker)
    heard.replayers.OnCodecAnnounce(speaker, kSpeex);
  EXPECT_EQ(heard.replayers.Speakers().size(), VoNClientReplayers::kMaxReplayers);
  heard.replayers.OnCodecAnnounce(500, kSpeex);
  EXPECT_FALSE(heard.replayers.Get(500));
  // The refused announcements for 12, 13 and 500 raised no callback: the 64 entries belong to
  // speakers 100 to 163.
  EXPECT_EQ(heard.outputs.size(), VoNClientReplayers::kMaxReplayers);
}

TEST(VoNClientReplayers, PacketsGoToTheirSpeakersReplayerAndALeaveDropsIt) {
  Heard heard;
  heard.replayers.OnCodecAnnounce(12, kSpeex);
  heard.replayers.OnVoicePacket(2, PacketBuilder(3, 0x80, 12).Frame({1, 2, 3}).Build());
  EXPECT_EQ(heard.replayers.Get(12)->QueuedPackets(), 1u);
  // No replayer for speaker 13, and a header cut short.
  heard.replayers.OnVoicePacket(2, PacketBuilder(3, 0x80, 13).Frame({1, 2, 3}).Build());
  heard.replayers.OnVoicePacket(2, std::vector<uint8_t>(10, 0));
  EXPECT_EQ(heard.replayers.DroppedPackets(), 2u);

  heard.replayers.OnLeave(12);
  EXPECT_FALSE(heard.replayers.Get(12));
  EXPECT_EQ(heard.outputs.back(), (std::pair<int32_t, bool>{12, false}));
  heard.replayers.OnLeave(12);
  EXPECT_EQ(heard.outputs.size(), 2u) << "a second leave finds nothing";
}

}  // namespace von_client_replayers_test
