// A video with a sound track played over the recording device: the decoder
// thread pushes the track into the sound system's decoder wave, and the
// pictures keep the clock of what the device says has played.

#include "sound/waves/video_sound_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/sound/support/recording_output_device.h"
#include "tests/sound/waves/wave_fixture.h"
#include "tests/textures/support/ogg_video_writer.h"
#include "textures/video/ogg_decoder.h"

namespace {

using sound_test::RecordingOutputDevice;

// One file in memory, handed out in chunks of 4,096 bytes.
class MemoryInput final : public VideoInput {
 public:
  explicit MemoryInput(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void ReadAhead() override {}
  uint32_t Copy(void* destination) override {
    const size_t run = std::min<size_t>(4096, bytes_.size() - position_);
    std::memcpy(destination, bytes_.data() + position_, run);
    position_ += run;
    return static_cast<uint32_t>(run);
  }
  bool IsDone() override { return position_ == bytes_.size(); }
  bool Rewind() override {
    position_ = 0;
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t position_ = 0;
};

class MemorySource final : public VideoBufferSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<VideoInput> Open(const std::string&, VideoDecoderControl&) override {
    return std::make_unique<MemoryInput>(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
};

// The sound system's tracks, kept after the decoder lets them go, so that
// the test may still speak to their voices as the device would.
class KeptTracks final : public VideoAudioFactory {
 public:
  explicit KeptTracks(OutputSoundSystem& system) : tracks_(system) {}
  std::unique_ptr<VideoAudioOutput> Create(int32_t channels, int32_t sampleRate) override {
    std::shared_ptr<VideoAudioOutput> track = tracks_.Create(channels, sampleRate);
    if (track == nullptr) return nullptr;
    kept_.push_back(track);
    return std::make_unique<Forward>(std::move(track));
  }

 private:
  class Forward final : public VideoAudioOutput {
   public:
    explicit Forward(std::shared_ptr<VideoAudioOutput> track) : track_(std::move(track)) {}
    bool Write(const void* samples, size_t bytes) override { return track_->Write(samples, bytes); }
    uint64_t PlayedFrames() override { return track_->PlayedFrames(); }
    bool Drained() override { return track_->Drained(); }
    void Pause(bool paused) override { track_->Pause(paused); }
    void Stop() override { track_->Stop(); }

   private:
    std::shared_ptr<VideoAudioOutput> track_;
  };

  Sound::VideoSoundTracks tracks_;
  std::vector<std::shared_ptr<VideoAudioOutput>> kept_;
};

class VideoSoundTrackTest : public sound_test::WaveTest {
 protected:
  ~VideoSoundTrackTest() override {
    decoder_ = nullptr;
    InstallVideoBufferSource(nullptr);
    InstallVideoAudioFactory(nullptr);
  }
  // Looks again after each step of the decoder's thread, for at most 20 s.
  template <class Condition>
  bool WaitFor(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const uint32_t seen = decoder_->Steps();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > until || decoder_->IsClosed()) return condition();
      decoder_->WaitForStep(seen);
    }
  }
  // The frame count once the thread has waited for the clock twice since
  // the test set what it sees.
  bool StaysAt(uint32_t frames) {
    const uint32_t from = decoder_->Steps();
    return WaitFor([&] { return decoder_->Steps() - from >= 2; }) &&
           decoder_->FramesShown() == frames;
  }

  KeptTracks tracks_{*system_};
  std::atomic<uint32_t> clockMs_{1000};
  Ref<OggDecoder> decoder_;
};

TEST_F(VideoSoundTrackTest, ThePicturesWaitForTheSoundTheDeviceHasPlayed) {
  constexpr int kRate = 8000;
  auto device = std::make_unique<RecordingOutputDevice>();
  RecordingOutputDevice* const output = device.get();
  system_->AttachDevice(std::move(device));
  MemorySource source(
      vorn::test::EncodeVideo({{60, 128, 128}, {80, 128, 128}, {100, 128, 128}}, 10, 1.0, kRate));
  InstallVideoBufferSource(&source);
  InstallVideoAudioFactory(&tracks_);

  decoder_ = new OggDecoder([this] { return clockMs_.load(); });
  int32_t width = 0;
  int32_t height = 0;
  ASSERT_TRUE(decoder_->Open("track.ogv", width, height, 1));
  ASSERT_TRUE(decoder_->HasAudio()) << "the device made the sound track's voice";
  sound_test::RecordingOutputVoice* const voice = output->lastSource;
  ASSERT_NE(voice, nullptr);
  decoder_->Start();
  ASSERT_TRUE(WaitFor([&] { return decoder_->FramesShown() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return voice->QueuedBuffers() > 0; }))
      << "the track reached the device";
  clockMs_ += 1000;
  EXPECT_TRUE(StaysAt(1)) << "the game clock does not pace it";
  // The first picture lasts 0.1 s of sound.
  voice->SetSamplesPlayed(kRate / 10 - 1);
  EXPECT_TRUE(StaysAt(1));
  voice->SetSamplesPlayed(kRate / 10 + 1);
  ASSERT_TRUE(WaitFor([&] { return decoder_->FramesShown() == 2; }));
  // All of it played: the device hands every block back and the video ends.
  voice->SetSamplesPlayed(2 * kRate);
  ASSERT_TRUE(WaitFor([&] {
    voice->PlayBuffers(voice->QueuedBuffers());
    return decoder_->IsClosed();
  }));
  EXPECT_EQ(decoder_->FramesShown(), 3u);
}

}  // namespace
