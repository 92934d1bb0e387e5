// The decoder wave without a device and over the recording device, whose
// processing thread gives its buffers back.

#include "sound/waves/output_decoder_wave.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sound/waves/video_sound_track.h"
#include "tests/sound/support/recording_output_device.h"
#include "tests/sound/waves/wave_fixture.h"

namespace {

using Sound::OutputDecoderWave;
using sound_test::RecordingOutputDevice;

// Adds to the wave fixture a way to make decoder waves and to attach a device late, so that a test
// can look at both states.
class DecoderWaveTest : public sound_test::WaveTest {
 protected:
  Ref<OutputDecoderWave> Make() {
    return static_cast<OutputDecoderWave*>(system_->CreateDecoderWave());
  }
  RecordingOutputDevice* Attach() {
    auto device = std::make_unique<RecordingOutputDevice>();
    // The system owns the device after the move. The raw pointer is good only as long as the
    // system keeps it.
    RecordingOutputDevice* const raw = device.get();
    system_->AttachDevice(std::move(device));
    return raw;
  }

  // 256 bytes are 128 frames of 16-bit mono.
  const std::vector<uint8_t> block_ = std::vector<uint8_t>(256, 7);
};

TEST_F(DecoderWaveTest, WithoutADeviceItNeverOpensAndAnswersAsFinished) {
  const Ref<OutputDecoderWave> wave = Make();
  ASSERT_FALSE(wave.IsNull());
  // Open is what needs the device: the wave itself is made without one, and the calls after a
  // failed Open still have to answer.
  EXPECT_FALSE(wave->Open(2, 44100, 16, 1));
  EXPECT_FALSE(wave->SubmitBuffer(block_.data(), block_.size(), false));
  EXPECT_EQ(wave->GetSamplesPlayed(), 0u);
  EXPECT_TRUE(wave->IsFinished());
  wave->SetPaused(true);  // nothing to pause
}

TEST_F(DecoderWaveTest, OpensOneVoiceOfTheStreamsFormatWithItselfAsTheCallback) {
  RecordingOutputDevice* const device = Attach();
  const Ref<OutputDecoderWave> wave = Make();
  ASSERT_TRUE(wave->Open(2, 22050, 16, 1));
  EXPECT_FALSE(wave->Open(2, 22050, 16, 1)) << "already open";
  // The whole log is compared, so the refused second Open must not have made a voice. The 4 is the
  // bytes of a frame: 2 channels of 16 bits.
  EXPECT_EQ(device->Log()->Calls(),
            std::vector<std::string>{"device.CreateSourceVoice 1 2 22050 4 16 1.0 0 none"});
  EXPECT_EQ(device->lastSource->callback, wave.Get());
  // Nothing is queued yet, but an open wave is finished only after its stream has ended.
  EXPECT_FALSE(wave->IsFinished());
  EXPECT_FALSE(wave->SubmitBuffer(nullptr, 16, false));
  EXPECT_FALSE(wave->SubmitBuffer(block_.data(), 0, false));
}

TEST_F(DecoderWaveTest, ThirtyTwoBlocksInFlightFillTheRingUntilTheDeviceGivesOneBack) {
  RecordingOutputDevice* const device = Attach();
  const Ref<OutputDecoderWave> wave = Make();
  ASSERT_TRUE(wave->Open(1, 22050, 16, 1));
  // Submissions take the slots 0 to 31 in turn, and the block after slot 31 would go to slot 0
  // again.
  for (uint32_t i = 0; i < OutputDecoderWave::kBuffers; ++i)
    ASSERT_TRUE(wave->SubmitBuffer(block_.data(), block_.size(), false)) << i;
  EXPECT_FALSE(wave->HasFreeBuffer());
  EXPECT_FALSE(wave->SubmitBuffer(block_.data(), block_.size(), false));
  // Slot 0 is next but still with the device. The index alone cannot tell a full ring from an
  // empty one, so HasFreeBuffer has to look at what is in flight.
  EXPECT_EQ(wave->NextBuffer(), 0u) << "the index wrapped from 31";

  // Giving back the oldest block frees slot 0, which the closing block then takes, moving the
  // index to 1.
  device->lastSource->PlayBuffers(1);
  EXPECT_TRUE(wave->HasFreeBuffer());
  const std::vector<uint8_t> last(100, 9);
  ASSERT_TRUE(wave->SubmitBuffer(last.data(), last.size(), true));
  EXPECT_EQ(wave->NextBuffer(), 1u);
  EXPECT_EQ(device->lastSource->lastBuffer.flags, Sound::OutputBuffer::kEndOfStream);
  EXPECT_EQ(device->lastSource->lastBuffer.audioBytes, 100u);
  EXPECT_EQ(device->lastSource->lastBuffer.data[99], 9);
  // Submitting the last block does not finish the wave: 31 older blocks and this one, 32 in all,
  // still have to be played.
  EXPECT_FALSE(wave->IsFinished());
  device->lastSource->PlayBuffers(32, true);
  EXPECT_TRUE(wave->IsFinished());
}

TEST_F(DecoderWaveTest, ThePlayedCountNeverGoesBackAndPauseStopsTheVoice) {
  RecordingOutputDevice* const device = Attach();
  const Ref<OutputDecoderWave> wave = Make();
  ASSERT_TRUE(wave->Open(1, 22050, 16, 1));
  device->lastSource->SetSamplesPlayed(5000);
  EXPECT_EQ(wave->GetSamplesPlayed(), 5000u);
  // The wave answers with the highest count seen: 5000, then 100 gives 5000 again, then 6000. A
  // clock built on it cannot jump back when the voice starts counting anew.
  device->lastSource->SetSamplesPlayed(100);  // the voice restarted
  EXPECT_EQ(wave->GetSamplesPlayed(), 5000u);
  device->lastSource->SetSamplesPlayed(6000);
  EXPECT_EQ(wave->GetSamplesPlayed(), 6000u);
  wave->SetPaused(true);
  wave->SetPaused(false);
  const std::vector<std::string> calls = device->Log()->Calls();
  // Only the last two calls matter here, since opening the voice was logged before them.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"source1.Stop 0", "source1.Start 0"}));
}

TEST_F(DecoderWaveTest, TheSoundSystemGoingDestroysItsVoice) {
  RecordingOutputDevice* const device = Attach();
  // The log is shared and outlives the device. Once system_ is cleared, the device pointer must
  // not be used.
  const std::shared_ptr<sound_test::CallLog> log = device->Log();
  const Ref<OutputDecoderWave> wave = Make();
  ASSERT_TRUE(wave->Open(1, 22050, 16, 1));
  system_ = nullptr;
  EXPECT_TRUE(wave->IsFinished());
  // The wave outlives its system and cannot be opened again.
  EXPECT_FALSE(wave->Open(1, 22050, 16, 1));
  const std::vector<std::string> calls = log->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "source1.DestroyVoice"), calls.end());
}

}  // namespace

namespace {

TEST_F(DecoderWaveTest, AVideosSoundTrackPlaysThroughADecoderWaveOnlyWithADevice) {
  // The tracks are tied to the system and not to a device, so the one attached further down is
  // found by the next Create.
  Sound::VideoSoundTracks tracks(*system_);
  EXPECT_EQ(tracks.Create(2, 22050), nullptr) << "no device: the sound track is dropped";
  RecordingOutputDevice* const device = Attach();
  const std::unique_ptr<VideoAudioOutput> track = tracks.Create(2, 22050);
  ASSERT_NE(track, nullptr);
  // Create both opens and starts the voice, before any sample is written.
  EXPECT_EQ(device->Log()->Calls(),
            (std::vector<std::string>{"device.CreateSourceVoice 1 2 22050 4 16 1.0 0 none",
                                      "source1.Start 0"}));
  // A track that was never written to has nothing left to play.
  EXPECT_TRUE(track->Drained());
  // 512 samples in two channels are 256 frames, or 1024 bytes, the unit Write takes.
  const std::vector<int16_t> samples(512, 100);
  EXPECT_TRUE(track->Write(samples.data(), samples.size() * 2));
  EXPECT_FALSE(track->Drained());
  device->lastSource->SetSamplesPlayed(256);
  EXPECT_EQ(track->PlayedFrames(), 256u);
  // Drained depends on the device giving the block back, which the played count set above does not
  // do.
  device->lastSource->PlayBuffers(1);
  EXPECT_TRUE(track->Drained());
  track->Pause(true);
  EXPECT_EQ(device->Log()->Calls().back(), "source1.Stop 0");
}

}  // namespace
