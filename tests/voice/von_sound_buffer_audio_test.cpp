/*
 * Checks the playing side of voice: a sound buffer that pulls blocks from a replayer and submits
 * them to a source, and the voices that set volume, filter and effects on their submixes. A fake
 * device records what it is told, and a fake clock moves only when a test adds to it. The tests
 * call OnCallback themselves, one call per pass, so the state after each pass can be checked.
 * Voice settings are mostly stored first and reach the submix with Update, which is why many tests
 * call it before looking.
 */
#include "voice/von_sound_buffer_audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/voice/support/fake_voice_audio.h"
#include "tests/voice/support/voice_test_doubles.h"
#include "voice/player_voices.h"

namespace von_sound_buffer_audio_test {

using voice_test::FakeDevice;
using voice_test::FakeVoiceAudio;
using voice_test::MarkerCodec;
using voice_test::PacketBuilder;

// `samples` is the ring size asked for; `blockSamples` and `blocks` are what the buffer makes of
// it.
struct BlockCase {
  int32_t rate;
  uint32_t frame;
  uint32_t samples;
  uint32_t blockSamples;
  uint32_t blocks;
};

class VoNSoundBufferBlocks : public testing::TestWithParam<BlockCase> {};

// A quarter of the ring is rounded up to whole frames. With 250-sample frames, 6400 / 4 = 1600 is
// 6.4 frames, so a block has 7 frames or 1750 samples; with 160-sample frames, 6000 / 4 = 1500
// becomes 10 frames or 1600. There are still four blocks, so the ring can come out larger than
// asked for.
TEST_P(VoNSoundBufferBlocks, AQuarterOfTheRingInWholeDecoderFrames) {
  const BlockCase& c = GetParam();
  FakeVoiceAudio audio;
  VoNCallbackLoop loop;
  Ref<VoNReplayer> replayer(new VoNReplayer(9, Ref<VoNCodec>(new MarkerCodec(c.frame))));
  Ref<VoNSoundBufferAudio> buffer(new VoNSoundBufferAudio(loop, *replayer, audio));
  buffer->SetFormat({16, c.rate, 1, static_cast<int32_t>(c.frame)});
  ASSERT_TRUE(buffer->Create(c.samples));
  EXPECT_EQ(buffer->BlockSamples(), c.blockSamples);
  EXPECT_EQ(buffer->BlockCount(), c.blocks);
  EXPECT_EQ(buffer->FreeBlocks(), c.blocks);
  EXPECT_TRUE(buffer->IsStopped());
}

INSTANTIATE_TEST_SUITE_P(Cases, VoNSoundBufferBlocks,
                         testing::Values(BlockCase{8000, 160, 6400, 1600, 4},  // 0.2 s each
                                         BlockCase{8000, 250, 6400, 1750, 4},
                                         BlockCase{8000, 160, 6000, 1600, 4},
                                         BlockCase{16000, 320, 12800, 3200, 4}));

// A speaker's buffer on the fake device, made as the voice system makes it
// (the ring of 4 x 0.2 s), with its direct voice routed.
struct Playback {
  FakeDevice device;
  FakeVoiceAudio audio{&device};
  VoNCallbackLoop loop;
  Ref<MarkerCodec> codec{new MarkerCodec(160)};
  Ref<VoNReplayer> replayer{new VoNReplayer(9, codec)};
  Ref<VoNSoundBufferAudio> buffer{new VoNSoundBufferAudio(loop, *replayer, audio)};

  Playback() {
    buffer->SetFormat({16, 8000, 1, 160});
    buffer->Create(6400);
    buffer->Attach();
    buffer->Resume();
  }
  // One frame's routing: begin a new set, add the direct voice, publish. Publishing an empty set
  // is what takes the source away again.
  void Route2D() {
    buffer->BeginOutputs({});
    buffer->AddOutput(buffer->Voice2D());
    buffer->PublishOutputs();
  }
};

// The packet holds 1600 silent samples and ten frames of 160, which is exactly one silent block
// and one speech block, so each pass handles one kind.
TEST(VoNSoundBufferAudio, SilentBlocksCountAsSubmittedAndPlayedWithoutReachingTheSource) {
  Playback playback;
  playback.Route2D();
  PacketBuilder packet(0);
  packet.Silence(1600);
  for (int i = 0; i < 10; ++i) packet.Frame({1});
  ASSERT_TRUE(playback.replayer->AddPacket(packet.Build()));

  playback.buffer->OnCallback();
  ASSERT_TRUE(playback.buffer->HasSource());
  ASSERT_EQ(playback.device.sources.size(), 1u);
  EXPECT_EQ(playback.replayer->GetStatus(), von_replay_status::kSilentRun);
  EXPECT_TRUE(playback.device.sources[0]->submittedBytes.empty());
  EXPECT_EQ(playback.buffer->SubmittedBlocks(), 1u);
  EXPECT_EQ(playback.buffer->FreeBlocks(), 3u);

  // The silent block is played at once (nothing queued on the source); the
  // speech block goes to the source.
  playback.buffer->OnCallback();
  EXPECT_EQ(playback.device.sources[0]->submittedBytes, std::vector<size_t>{1600 * 2});
  // Still three: the silent block was freed and the speech block took one in the same pass.
  EXPECT_EQ(playback.buffer->FreeBlocks(), 3u);
}

TEST(VoNSoundBufferAudio, WithoutAnyOutputTheSourceGoesAndBlocksPlayOutByTime) {
  Playback playback;
  playback.Route2D();
  PacketBuilder packet(0);
  // Sixty frames are 9600 samples or six blocks, enough to fill all four blocks after the source
  // is gone and to refill the one freed later.
  for (int i = 0; i < 60; ++i) packet.Frame({1});
  ASSERT_TRUE(playback.replayer->AddPacket(packet.Build()));
  playback.buffer->OnCallback();
  ASSERT_TRUE(playback.buffer->HasSource());

  // Nothing routed this frame: the source is stopped and its blocks freed.
  playback.buffer->BeginOutputs({});
  playback.buffer->PublishOutputs();
  playback.buffer->OnCallback();
  EXPECT_FALSE(playback.buffer->HasSource());
  EXPECT_EQ(playback.device.sources[0]->stops, 1);
  // The replayer keeps being drained: the output is not playing, so it
  // holds back twice, then delivers a block per call while one is free.
  playback.buffer->OnCallback();
  for (int call = 0; call < 4; ++call) playback.buffer->OnCallback();
  ASSERT_EQ(playback.buffer->FreeBlocks(), 0u);
  // The replayer's next sample shows how far it has been drained, so an unchanged value means that
  // the pass pulled nothing.
  const uint64_t drained = playback.replayer->NextSample();
  playback.buffer->OnCallback();
  EXPECT_EQ(playback.replayer->NextSample(), drained) << "no block was free";
  // Once the oldest block's 200 ms have passed it is free again.
  playback.audio.now += 200;
  playback.buffer->OnCallback();
  EXPECT_GT(playback.replayer->NextSample(), drained);
  // The pass that freed the oldest block filled it again, so none is left free.
  EXPECT_EQ(playback.buffer->FreeBlocks(), 0u);
}

// The outputs are routed as usual, so the refusal is the only reason for the missing source. The
// pass has to return normally and leave the buffer not playing.
TEST(VoNSoundBufferAudio, ASourceTheDeviceRefusesIsLoggedAndLeftUnstarted) {
  Playback playback;
  playback.device.refuseSources = true;
  playback.Route2D();
  playback.buffer->OnCallback();
  EXPECT_FALSE(playback.buffer->HasSource());
  EXPECT_FALSE(playback.buffer->IsPlaying());
}

TEST(PlayerVoice3D, ANeverPlacedVoicePlaysAtTheSilentVolume) {
  FakeDevice device;
  FakeVoiceAudio audio(&device);
  audio.gain = 0.8f;
  Ref<PlayerVoice3D> voice(new PlayerVoice3D(audio, {}));
  ASSERT_EQ(device.submixes.size(), 1u);
  // A reference into the fake submix, so that volumes set later show up in it without fetching it
  // again.
  const std::vector<float>& volumes = device.submixes[0]->volumes;
  voice->ApplyVolume(von_output::k3D);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_FLOAT_EQ(volumes.back(), 0.001f);
  // Zero stands for a placement that was never calculated; setting the volume alone does not
  // change that.
  EXPECT_EQ(voice->CalculatedAt(), 0u);

  voice->Move({3, 0, 4}, {});
  voice->Update(von_output::k3D);
  EXPECT_NE(voice->CalculatedAt(), 0u);
  // Once placed, the voice plays at the gain the audio reports, here 0.8.
  EXPECT_FLOAT_EQ(volumes.back(), 0.8f);
  EXPECT_EQ(device.submixes[0]->matrices.size(), 1u) << "placed once for the move";
  // Blocks without a 3D output keep it at the silent volume.
  voice->ApplyVolume(von_output::k2D);
  EXPECT_FLOAT_EQ(volumes.back(), 0.001f);
}

// Each call passes a time step of 0.1 s, so the value may move by 1.5 x 0.1 = 0.15. It starts at 1
// and reaches 0.25 after five calls; the sixth stops at the target of 0.2 and does not overshoot
// to 0.10.
TEST(PlayerVoice3D, ObstructionMovesAtMostOnePointFivePerSecond) {
  FakeVoiceAudio audio;
  Ref<PlayerVoice3D> voice(new PlayerVoice3D(audio, {}));
  const float expected[] = {0.85f, 0.70f, 0.55f, 0.40f, 0.25f, 0.20f, 0.20f};
  for (const float step : expected) {
    voice->SetObstruction(0.2f, 1.0f, 0.1f);
    EXPECT_NEAR(voice->Obstruction(), step, 1e-5f);
    // Occlusion is already at its target of 1, so it stays there while obstruction moves.
    EXPECT_FLOAT_EQ(voice->Occlusion(), 1.0f);
  }
  // Without a time step both jump.
  voice->SetObstruction(1.0f, 0.5f, 0.0f);
  // A value of 1 means nothing is in the way: the volume below is reduced by one less the value, 0
  // for obstruction and 0.5 for occlusion.
  EXPECT_FLOAT_EQ(voice->Obstruction(), 1.0f);
  EXPECT_FLOAT_EQ(voice->Occlusion(), 0.5f);
  // The volume follows: min(1 - 0 x 0.7, 1 - 0.5 x 0.9).
  voice->Update(von_output::k3D);
  EXPECT_NEAR(voice->Volume(), 0.55f, 1e-6f);
}

TEST(PlayerVoice3D, LowPassSwitchedOnTwiceSendsOneFilterChange) {
  FakeDevice device;
  FakeVoiceAudio audio(&device);
  Ref<PlayerVoice3D> voice(new PlayerVoice3D(audio, {}));
  voice->SetLowPass(true);
  voice->SetLowPass(true);
  const std::vector<VoiceFilter>& filters = device.submixes[0]->filters;
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_NEAR(filters[0].frequency, 0.0392681f, 1e-6f);
  voice->SetLowPass(false);
  // Switching off is sent as a filter change as well, with the frequency at 1, so the count goes
  // to two.
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_FLOAT_EQ(filters[1].frequency, 1.0f);
}

TEST(MegaphoneVoice, IsBandPassedAndScalesItsVolume) {
  FakeDevice device;
  FakeVoiceAudio audio(&device);
  Ref<MegaphoneVoice> voice(new MegaphoneVoice(audio, {}));
  // The filter is there before any other call on the voice: the constructor sets it.
  ASSERT_EQ(device.submixes[0]->filters.size(), 1u);
  EXPECT_EQ(device.submixes[0]->filters[0].type, VoiceFilterType::kBandPass);
  voice->SetVolumeFactor(0.5f);
  voice->Update(0);
  EXPECT_FLOAT_EQ(voice->Volume(), 0.5f);
}

struct SignalLossCase {
  float loss;
  float parameter;
};

class TransmitterEffects : public testing::TestWithParam<SignalLossCase> {};

// The expected values are 1 - 1.5 = -0.5 raised to 0, 1 - 0.25 = 0.75, and 1 + 0.5 = 1.5 lowered
// to 1. Parameters 0 and 1 both receive the result.
TEST_P(TransmitterEffects, AreOneLessTheSignalLossLimitedToZeroAndOne) {
  FakeDevice device;
  FakeVoiceAudio audio(&device);
  Ref<TransmitterVoice> voice(new TransmitterVoice(audio, {}));
  ASSERT_EQ(device.submixes[0]->kind, VoiceSubmixKind::kTransmitter);
  std::vector<std::pair<uint32_t, float>>& parameters = device.submixes[0]->effectParameters;
  // Drops whatever construction may have sent, so that the count below covers this one Update.
  parameters.clear();
  voice->SetSignalLoss(GetParam().loss);
  voice->Update(0);
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0].first, 0u);
  EXPECT_FLOAT_EQ(parameters[0].second, GetParam().parameter);
  EXPECT_EQ(parameters[1].first, 1u);
  EXPECT_FLOAT_EQ(parameters[1].second, GetParam().parameter);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransmitterEffects,
                         testing::Values(SignalLossCase{1.5f, 0.0f}, SignalLossCase{0.25f, 0.75f},
                                         SignalLossCase{-0.5f, 1.0f}));

// The first Update sends the effects and starts the interval. At 999 ms the new loss is held back,
// and at 1000 ms it is sent, so a change made in between is delayed and not lost.
TEST(TransmitterVoice, SetsItsEffectsAtMostOncePerSecond) {
  FakeDevice device;
  FakeVoiceAudio audio(&device);
  Ref<TransmitterVoice> voice(new TransmitterVoice(audio, {}));
  std::vector<std::pair<uint32_t, float>>& parameters = device.submixes[0]->effectParameters;
  voice->Update(0);
  parameters.clear();
  voice->SetSignalLoss(0.5f);
  audio.now += 999;
  voice->Update(0);
  EXPECT_TRUE(parameters.empty());
  audio.now += 1;
  voice->Update(0);
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_FLOAT_EQ(parameters[0].second, 0.5f);
}

}  // namespace von_sound_buffer_audio_test
