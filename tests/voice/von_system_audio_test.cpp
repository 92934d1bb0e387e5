/*
 * Exercises VoNSystemAudio against fake audio, a fake client and a clock that stands still, so
 * that scoring and routing happen when a test calls UpdatePlayback. Voices ties the parts
 * together: its Speaker registers a replayer with the client, has the system make an output for
 * it, places the player and feeds it a packet. The tests then move the fake audio's time or the
 * listener and read back scores, playing states and published outputs. The setters of the system
 * report failure by returning true, so success is checked with EXPECT_FALSE.
 */
#include "voice/von_system_audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/thread.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/voice/support/fake_voice_audio.h"
#include "tests/voice/support/voice_test_doubles.h"
#include "voice/codecs/codec_factory.h"

namespace von_system_audio_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using voice_test::FakeDevice;
using voice_test::FakeVoiceAudio;
using voice_test::MarkerCodec;
using voice_test::PacketBuilder;
using voice_test::RecordingRing;

// A clock that never reaches a callback's due time: the loop runs but calls
// nothing, so the test thread alone drives the buffers.
class FrozenTicks final : public VoNTickSource {
 public:
  uint32_t Now() const override { return 0; }
  int64_t Frequency() const override { return 10'000'000; }
};

// Stands in for the connection to the server: sending is permitted, voice packets are dropped, and
// codec announcements are kept for the capture test to read.
class Link final : public VoNRecorderLink {
 public:
  uint32_t MaxMessageSize() const override { return 1438; }
  uint8_t ModeByte() const override { return 0; }
  bool Transmit() const override { return true; }
  bool VoiceActivation() const override { return true; }
  void SendPacket(std::span<const uint8_t>) override {}
  void SendAnnouncement(std::span<const uint8_t> descriptor) override {
    // The span does not own its bytes, so they are copied for a look after the call has returned.
    announcements.emplace_back(descriptor.begin(), descriptor.end());
  }
  std::vector<std::vector<uint8_t>> announcements;
};

class Client final : public VoNAudioClient {
 public:
  Ref<VoNReplayer> GetReplayer(int32_t speakerId) override {
    const auto found = replayers.find(speakerId);
    // An unknown speaker gives an empty Ref, which is the case SetReplayerOutput(40, true) runs
    // into below.
    return found != replayers.end() ? found->second : Ref<VoNReplayer>();
  }
  Ref<VoNRecorder> GetRecorder() override { return recorder; }
  void SetRecorder(const Ref<VoNRecorder>& value) override { recorder = value; }
  VoNRecorderLink& RecorderLink() override { return link; }
  int32_t OwnPlayerId() const override { return 77; }

  std::map<int32_t, Ref<VoNReplayer>> replayers;
  // Empty until the system hands over a recorder through SetRecorder, so a test can tell from it
  // whether a capture was set up.
  Ref<VoNRecorder> recorder;
  Link link;
};

// The members are built in the order of their declaration. The system comes last because its
// constructor takes audio, client and ticks, and by the same rule it is destroyed first, while
// they still exist. For the same reason device stands before audio.
struct Voices {
  explicit Voices(bool dedicated = false) : system(audio, client, dedicated, ticks) {}

  // A speaker heard in 3D on the game's direct channel (mode kind 0), with
  // a packet queued and read, so that it is speaking.
  Ref<VoNReplayer> Speaker(int32_t id, const Vector3& position, uint8_t mode = 0x40) {
    Ref<VoNReplayer> replayer(new VoNReplayer(id, Ref<VoNCodec>(new MarkerCodec(160))));
    // The replayer has to be known to the client before the output is asked for: without it
    // SetReplayerOutput returns true and no buffer is made.
    client.replayers[id] = replayer;
    EXPECT_FALSE(system.SetReplayerOutput(id, true));
    system.SetPlayerPosition(id, position, {});
    PacketBuilder packet(3, mode);
    for (int i = 0; i < 20; ++i) packet.Frame({1});
    EXPECT_TRUE(replayer->AddPacket(packet.Build()));
    // Reading from the queue is what makes the replayer speak; a packet that is merely queued
    // would not do for the scores below.
    replayer->Fill(*ring, 0, 0, 0);
    return replayer;
  }
  // Searches the choices of the last UpdatePlayback. A speaker can have a 2D and a 3D choice, so
  // the id alone does not identify one. The -1 for a missing choice differs from the score 0 of a
  // choice that was considered and lost.
  float ScoreOf(int32_t id, bool is2D) const {
    for (const VoNOutputChoice& choice : system.LastChoices()) {
      if (choice.speakerId == id && choice.voice->Is2D() == is2D) return choice.score;
    }
    return -1.0f;
  }

  FakeDevice device;
  FakeVoiceAudio audio{&device};
  FrozenTicks ticks;
  Client client;
  Ref<RecordingRing> ring{new RecordingRing};
  VoNSystemAudio system;
};

TEST(VoNSystemAudio, TheDedicatedServerRefusesCaptureAndReplayerOutputsAndRunsNoLoop) {
  RecordingFrameFunctions log;
  Voices voices(true);
  // With a replayer registered for speaker 12, the refusal below comes from the dedicated flag and
  // not from an unknown speaker.
  voices.client.replayers[12] = new VoNReplayer(12, Ref<VoNCodec>(new MarkerCodec(160)));
  EXPECT_TRUE(voices.system.SetCapture(true, 3));
  EXPECT_TRUE(voices.system.SetReplayerOutput(12, true));
  EXPECT_TRUE(log.Contains(Slot::ErrF, "VoNSystemAudio: cannot create capture-object on dedicated server!"));
  EXPECT_TRUE(log.Contains(Slot::ErrF, "VoNSystemAudio: cannot create replayer-object on dedicated server!"));
  EXPECT_FALSE(voices.system.Capture());
  EXPECT_FALSE(voices.system.getSoundBuffer(12));
  EXPECT_FALSE(voices.client.recorder);
  EXPECT_FALSE(voices.system.Loop().Running());
  // The thread is looked up by name as well, so a loop thread started without Running() reporting
  // it would be noticed.
  EXPECT_FALSE(platform::FindThreadByName(VoNCallbackLoop::kThreadName).has_value());
}

TEST(VoNSystemAudio, ReplayerOutputsAreMadeOncePerSpeakerAndUnknownOnesReported) {
  RecordingFrameFunctions log;
  Voices voices;
  EXPECT_TRUE(voices.system.Loop().Running()) << "a client's loop runs";
  EXPECT_TRUE(voices.system.SetReplayerOutput(40, true)) << "no replayer for the speaker";
  voices.Speaker(41, {});
  // This Ref keeps the first buffer alive, so its state can still be read after the system has let
  // go of it.
  const Ref<VoNSoundBufferAudio> buffer = voices.system.getSoundBuffer(41);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->BlockSamples(), 1600u);
  EXPECT_EQ(buffer->BlockCount(), 4u);
  EXPECT_FALSE(buffer->IsStopped());
  // A second request for the same speaker fails and is logged; the existing buffer is not replaced
  // by it.
  EXPECT_TRUE(voices.system.SetReplayerOutput(41, true));
  EXPECT_TRUE(log.Contains(Slot::ErrF, "VoNSystemAudio: Existing replayer buffer (41)!"));
  // Restarting stops the buffer held here, yet the speaker still has an output afterwards: the
  // first removal below succeeds and the second one fails.
  EXPECT_FALSE(voices.system.RestartReplayerOutput(41, true));
  EXPECT_TRUE(buffer->IsStopped());
  EXPECT_FALSE(voices.system.SetReplayerOutput(41, false));
  EXPECT_TRUE(voices.system.SetReplayerOutput(41, false));
  EXPECT_TRUE(log.Contains(Slot::ErrF, "VoNSystemAudio: Unknown replayer buffer (41)!"));
  // With the output gone there is nothing to restart, which counts as a failure too.
  EXPECT_TRUE(voices.system.RestartReplayerOutput(41, false));
}

TEST(VoNSystemAudio, OfTwentySpeakersOnlyTheSixteenBestPlayAndAreRouted) {
  Voices voices;
  voices.system.SetListenerPosition({0, 0, 0});
  // The speakers stand at x = 1, 3, 5 and so on up to 39, so their scores fall with the index. The
  // last one to play is i = 15 at 31, and the first one left out is i = 16 at 33.
  for (int32_t i = 0; i < 20; ++i) voices.Speaker(100 + i, {1.0f + 2.0f * static_cast<float>(i), 0, 0});
  voices.system.UpdatePlayback();
  for (int32_t i = 0; i < 20; ++i) {
    const Ref<VoNSoundBufferAudio> buffer = voices.system.getSoundBuffer(100 + i);
    const bool best = i < 16;
    EXPECT_EQ(buffer->Voice3D()->IsPlaying(), best) << i;
    const std::vector<Ref<PlayerVoice>> routed = buffer->PublishedOutputs();
    // A voice that lost must also vanish from the published outputs, not just stop playing.
    EXPECT_EQ(routed.size(), best ? 1u : 0u) << i;
    if (best && !routed.empty()) {
      EXPECT_EQ(routed[0].Get(), buffer->Voice3D().Get());
    }
  }
}

TEST(VoNSystemAudio, ScoresAVoiceAtSevenAndAHalfMetresAndFadesItWhenSilent) {
  Voices voices;
  // Taken before the speaker reads its packet; the fade steps below are counted from this moment.
  const uint32_t start = voices.audio.now;
  voices.system.SetListenerPosition({0, 0, 0});
  const Ref<VoNReplayer> replayer = voices.Speaker(7, {7.5f, 0, 0});
  voices.system.UpdatePlayback();
  // Channel 5 (mode kind 0), not playing: curve 0.25 plus priority 0.3.
  EXPECT_NEAR(voices.ScoreOf(7, false), 0.55f, 1e-4f);

  // Silent from here on (pausing drops its level to 0).
  replayer->SetPaused(true);
  // Resumed at once, so what the steps measure is the silence that follows and not a paused state.
  replayer->SetPaused(false);
  // The fade runs linearly over 2000 ms, 1 - afterMs / 2000: 1500 ms of silence leaves 0.25, which
  // turns the full score 0.8 into 0.2.
  struct Step {
    uint32_t afterMs;
    float fade;
  };
  for (const Step step : {Step{1000, 0.5f}, Step{1500, 0.25f}, Step{2000, 0.0f}}) {
    voices.audio.now = start + step.afterMs;
    // Refreshing the listener at each step keeps its own two-second limit out of the result.
    voices.system.SetListenerPosition({0, 0, 0});
    voices.system.UpdatePlayback();
    // Playing now, the voice scores its 0.25 bonus as well.
    EXPECT_NEAR(voices.ScoreOf(7, false), (0.25f + 0.3f + 0.25f) * step.fade, 1e-3f) << step.afterMs;
  }
  // A score faded to 0 stops the voice and withdraws its routing as well.
  EXPECT_FALSE(voices.system.getSoundBuffer(7)->Voice3D()->IsPlaying());
  EXPECT_TRUE(voices.system.getSoundBuffer(7)->PublishedOutputs().empty());
}

TEST(VoNSystemAudio, AListenerNotRefreshedForTwoSecondsMovesFarAway) {
  Voices voices;
  voices.system.SetListenerPosition({0, 0, 0});
  voices.Speaker(7, {7.5f, 0, 0});
  voices.audio.now += 2000;
  // This update also starts the voice, which is why the next one adds the playing bonus to the
  // score.
  voices.system.UpdatePlayback();
  EXPECT_EQ(voices.system.Listener(), Vector3(0, 0, 0)) << "2000 ms is not older than 2000 ms";
  // One more millisecond makes the position 2001 ms old, just past the limit. At the far position
  // the distance curve contributes nothing.
  voices.audio.now += 1;
  voices.system.UpdatePlayback();
  EXPECT_EQ(voices.system.Listener(), Vector3(-100000, -100000, -100000));
  // Only the channel's priority and the playing bonus are left of the score.
  EXPECT_NEAR(voices.ScoreOf(7, false), 0.3f + 0.25f, 1e-4f);
}

TEST(VoNSystemAudio, BothOutputsAboveTheFloorLeaveTheBetterScoreToTheDirectVoice) {
  Voices voices;
  voices.system.SetListenerPosition({0, 0, 0});
  // Channel 1 (mode kind 1) heard both directly and placed.
  voices.Speaker(8, {10.0f, 0, 0}, 0xC1);
  voices.system.UpdatePlayback();
  // 2D: 0.6 + 2 / 10; 3D: curve(10 / 75) x 1 + 0.6 / 2.
  const float direct = 0.6f + 0.2f;
  EXPECT_NEAR(voices.ScoreOf(8, true), direct, 1e-3f);
  // ScoreOf would give -1 had the placed voice no choice at all, so 0 shows that it was considered
  // and then lost its score to the direct one.
  EXPECT_FLOAT_EQ(voices.ScoreOf(8, false), 0.0f);
}

// One codec quality set by the server, with the sample rate and the speex quality it must lead to.
struct QualityCase {
  int32_t quality;
  int32_t rate;
  int32_t speexQuality;
};

class VoNSystemAudioCapture : public testing::TestWithParam<QualityCase> {};

TEST_P(VoNSystemAudioCapture, ChoosesTheRateAndQualityOfTheServersCodecQuality) {
  const QualityCase& c = GetParam();
  Voices voices;
  EXPECT_FALSE(voices.system.SetCapture(true, c.quality));
  ASSERT_TRUE(voices.client.recorder);
  EXPECT_EQ(voices.client.recorder->SampleRate(), c.rate);
  // Its bit rate is that of a speex encoder at the chosen quality.
  VoNCodecInfo asked;
  std::strcpy(asked.name, "Speex");
  asked.family = kVoNFamilyVocoder;
  asked.sampleRate = c.rate;
  const Ref<VoNCodec> reference = CreateEncoder(asked);
  // The quality must be set before GetInfo, as the bit rate reported there depends on it.
  reference->SetQuality(c.speexQuality);
  VoNCodecInfo expected;
  reference->GetInfo(expected);
  VoNCodecInfo actual;
  voices.client.recorder->GetCodec()->GetInfo(actual);
  EXPECT_EQ(actual.bitRate, expected.bitRate);
  // Announced once as speex at that rate.
  ASSERT_EQ(voices.client.link.announcements.size(), 1u);
  const std::vector<uint8_t>& descriptor = voices.client.link.announcements[0];
  ASSERT_EQ(descriptor.size(), 3u);
  EXPECT_EQ(descriptor[0], 4);
  // The rate travels as two bytes, the low one first: 8000 is 0x1F40 and is sent as 0x40, 0x1F.
  EXPECT_EQ(descriptor[1] | descriptor[2] << 8, c.rate);
  // No microphone on the fake device: the capture exists and never reads.
  ASSERT_TRUE(voices.system.Capture());
  EXPECT_FALSE(voices.system.Capture()->IsOpen());
  EXPECT_FALSE(voices.system.SetCapture(false, c.quality));
  // Switching the capture off stops the object but leaves it in place, so Capture() can still be
  // followed here.
  EXPECT_TRUE(voices.system.Capture()->IsStopped());
}

// The three cases pick three different rates. The speex quality rises from 3 to 5 between the
// first two and then stays, so the last step changes the rate alone.
INSTANTIATE_TEST_SUITE_P(Cases, VoNSystemAudioCapture,
                         testing::Values(QualityCase{3, 8000, 3}, QualityCase{15, 16000, 5},
                                         QualityCase{25, 32000, 5}));

}  // namespace von_system_audio_test
