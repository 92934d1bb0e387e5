// The video decoder on Ogg files the test encodes with libtheora and
// libvorbis, read through an in-memory video source: pacing by the game
// clock and by the sound's clock, repeated frames, loops, pause and stop,
// and the colour conversion.

#include "textures/video/ogg_decoder.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/textures/support/ogg_video_writer.h"
#include "textures/texture_source.h"

namespace {

using vorn::test::EncodeVideo;
using vorn::test::VideoFrame;
constexpr int kSide = vorn::test::kVideoSide;

// One file in memory, handed out in chunks of 4,096 bytes.
class MemoryVideoSource final : public VideoBufferSource {
 public:
  explicit MemoryVideoSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<VideoInput> Open(const std::string&, VideoDecoderControl&) override {
    if (opened_++ != 0 && !reopen) return nullptr;
    // The input keeps a reference to this source, so the source must outlive every decoder that
    // has opened it.
    return std::make_unique<Input>(*this);
  }

  // Atomic because the decoder's thread may change the counts while the test reads them.
  std::atomic<int> rewinds{0};
  std::atomic<int> closes{0};
  bool reopen = true;

 private:
  class Input final : public VideoInput {
   public:
    explicit Input(MemoryVideoSource& source) : source_(source) {}
    // Counted on destruction, so a count of 1 means that the decoder has let go of its input and
    // not merely stopped reading.
    ~Input() override { ++source_.closes; }
    void ReadAhead() override {}
    // The destination needs room for 4,096 bytes. The last chunk is shorter, and at the end 0
    // bytes are copied: a file of 5,000 bytes comes as 4,096, then 904, then 0.
    uint32_t Copy(void* destination) override {
      const size_t run = std::min<size_t>(4096, source_.bytes_.size() - position_);
      std::memcpy(destination, source_.bytes_.data() + position_, run);
      position_ += run;
      return static_cast<uint32_t>(run);
    }
    bool IsDone() override { return position_ == source_.bytes_.size(); }
    bool Rewind() override {
      position_ = 0;
      ++source_.rewinds;
      return true;
    }

   private:
    MemoryVideoSource& source_;
    size_t position_ = 0;
  };

  std::vector<uint8_t> bytes_;
  int opened_ = 0;
};

// What the test says of the sound track's wave, which the decoder owns and
// may destroy while the test still speaks.
struct AudioState {
  // Written by the test and read by the decoder, or the other way round for `written`, so each
  // field is atomic.
  std::atomic<uint64_t> played{0};
  std::atomic<bool> drained{false};
  std::atomic<size_t> written{0};
};

// The sound track's wave: takes every block; the test says what played.
class TestAudio final : public VideoAudioOutput {
 public:
  explicit TestAudio(std::shared_ptr<AudioState> state) : state_(std::move(state)) {}
  // Never refuses a block, so the decoder is held back by the played count alone and not by a full
  // buffer.
  bool Write(const void*, size_t bytes) override {
    state_->written.fetch_add(bytes);
    return true;
  }
  uint64_t PlayedFrames() override { return state_->played.load(); }
  bool Drained() override { return state_->drained.load(); }
  void Pause(bool) override {}
  void Stop() override {}

 private:
  std::shared_ptr<AudioState> state_;
};

class TestAudioFactory final : public VideoAudioFactory {
 public:
  std::unique_ptr<VideoAudioOutput> Create(int32_t, int32_t sampleRate) override {
    // The rate is stored before `made`, so a thread that sees `made` set also sees the rate.
    rate = sampleRate;
    made = true;
    return std::make_unique<TestAudio>(state);
  }
  // Each wave shares this state and the factory keeps its own reference, so the test may read it
  // after the decoder has destroyed the wave.
  const std::shared_ptr<AudioState> state = std::make_shared<AudioState>();
  std::atomic<bool> made{false};
  std::atomic<int32_t> rate{0};
};

// Looks again after each step of the decoder's thread, for at most 20 s
// of its steps.
template <class Condition>
bool WaitForVideoOf(const OggDecoder& decoder, Condition condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    // Read before the condition is tested. A step made between the test and the wait then differs
    // from `seen`; read afterwards, that step could be missed and the wait last with nothing left
    // to wake it.
    const uint32_t seen = decoder.Steps();
    if (condition()) return true;
    // A closed decoder makes no further steps, so waiting for one would not end. The condition is
    // tested once more because it may have come true since the check above.
    if (std::chrono::steady_clock::now() > until || decoder.IsClosed()) return condition();
    decoder.WaitForStep(seen);
  }
}

class OggDecoderTest : public testing::Test {
 protected:
  ~OggDecoderTest() override {
    // The decoder goes first, while the source and the audio factory that its thread uses are
    // still installed.
    decoder_ = nullptr;
    InstallVideoBufferSource(nullptr);
    InstallVideoAudioFactory(nullptr);
  }
  void Use(std::vector<uint8_t> bytes) {
    source_ = std::make_unique<MemoryVideoSource>(std::move(bytes));
    InstallVideoBufferSource(source_.get());
  }
  bool Open(int32_t loops = 1) {
    // The decoder calls this clock from its own thread, which is why the clock is atomic and why
    // the fixture must outlive the decoder.
    decoder_ = new OggDecoder([this] { return clockMs_.load(); });
    return decoder_->Open("video.ogv", width_, height_, loops);
  }
  template <class Condition>
  bool WaitForVideo(Condition condition) {
    return WaitForVideoOf(*decoder_, condition);
  }
  // The frame count once the thread has seen the state the test set: it
  // has waited for the clock twice since, or waits for a signal.
  bool StaysAt(uint32_t frames) {
    // One step would not be enough: it may have begun before the test's change and looked at the
    // old state, while the second begins after it. The difference is unsigned, so it stays right
    // if the counter wraps.
    const uint32_t from = decoder_->Steps();
    const bool looked =
        WaitForVideo([&] { return decoder_->WaitingForSignal() || decoder_->Steps() - from >= 2; });
    // False as well when the decoder was not seen to look in time, so a stuck thread does not pass
    // for one that holds its frame.
    return looked && decoder_->FramesShown() == frames;
  }
  // Needs a successful Open first, as the buffer is sized from the width and height Open fills in.
  uint32_t FrontPixel() {
    std::vector<uint8_t> rgba(static_cast<size_t>(width_ * height_ * 4));
    decoder_->CopyFrame(rgba.data());
    uint32_t pixel = 0;
    std::memcpy(&pixel, rgba.data(), 4);
    return pixel;
  }

  std::atomic<uint32_t> clockMs_{1000};
  std::unique_ptr<MemoryVideoSource> source_;
  Ref<OggDecoder> decoder_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

TEST_F(OggDecoderTest, AVideoWithoutSoundShowsAFrameEachTenthOfASecondOfTheGameClock) {
  Use(EncodeVideo({{60, 128, 128}, {80, 128, 128}, {100, 128, 128}}, 10));
  ASSERT_TRUE(Open());
  EXPECT_EQ(width_, kSide);
  EXPECT_EQ(height_, kSide);
  EXPECT_FALSE(decoder_->HasAudio());
  // Start has not been called, so the thread waits for a signal and this is the branch of StaysAt
  // that ends the wait.
  EXPECT_TRUE(StaysAt(0)) << "nothing plays before Start";
  decoder_->Start();
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->FramesShown() == 1; }));
  EXPECT_TRUE(StaysAt(1)) << "the game clock has not moved";
  // At 10 frames a second a frame lasts 100 ms. The clock goes from 1000 to 1099, one short, and
  // the next millisecond releases the second frame.
  clockMs_ += 99;
  EXPECT_TRUE(StaysAt(1));
  clockMs_ += 1;
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->FramesShown() == 2; }));
  clockMs_ += 100;
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->FramesShown() == 3; }));
  // The end of the pictures is found where a fourth would be read.
  clockMs_ += 100;
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->IsClosed(); })) << "one pass, then it closes";
  EXPECT_EQ(source_->closes.load(), 1);
}

TEST_F(OggDecoderTest, WithSoundTheFramesWaitForTheSoundsClock) {
  TestAudioFactory audio;
  InstallVideoAudioFactory(&audio);
  Use(EncodeVideo({{60, 128, 128}, {80, 128, 128}, {100, 128, 128}}, 10, 1.0));
  ASSERT_TRUE(Open());
  ASSERT_TRUE(decoder_->HasAudio());
  decoder_->Start();
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->FramesShown() == 1; }));
  // Enough for ten frames if the game clock still counted.
  clockMs_ += 1000;
  EXPECT_TRUE(StaysAt(1)) << "the game clock does not pace it";
  ASSERT_TRUE(audio.made.load());
  // The factory's own reference keeps the state alive after the decoder has dropped the wave.
  AudioState* const wave = audio.state.get();
  EXPECT_GT(wave->written.load(), 0u);
  // The first frame ends at 0.1 s of sound.
  wave->played = static_cast<uint64_t>(0.1 * audio.rate) - 1;
  EXPECT_TRUE(StaysAt(1));
  // One sample frame to either side of the boundary keeps the check clear of rounding. At a rate
  // of 44,100, for instance, the boundary is 4,410: 4,409 holds the first frame and 4,411 releases
  // it.
  wave->played = static_cast<uint64_t>(0.1 * audio.rate) + 1;
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->FramesShown() == 2; }));
  // Two seconds of sound lie well beyond the 0.3 s the three frames take, so the last one is due
  // at once.
  wave->played = static_cast<uint64_t>(2 * audio.rate);
  wave->drained = true;
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->FramesShown() == 3; }));
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->IsClosed(); }));
}

TEST_F(OggDecoderTest, ARepeatedFrameKeepsThePictureAndTwoLoopsRewindOnce) {
  // The fourth value of the first frame asks for one repeat. At 100 frames a second each packet is
  // due 10 ms after the one before, which is the amount the ticking thread adds.
  Use(EncodeVideo({{235, 128, 128, 1}, {16, 128, 128}}, 100));
  ASSERT_TRUE(Open(2));
  decoder_->Start();
  // The main thread is blocked in the wait below, so a second thread has to move the clock or no
  // further frame would fall due.
  const auto ticking = std::thread([&] {
    while (!decoder_->IsClosed()) {
      // Taken before the clock moves, so a step caused by this very tick still ends the wait.
      const uint32_t seen = decoder_->Steps();
      clockMs_ += 10;
      if (!decoder_->IsClosed()) decoder_->WaitForStep(seen);
    }
  });
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->IsClosed(); }));
  const_cast<std::thread&>(ticking).join();
  EXPECT_EQ(decoder_->Passes(), 2u);
  // Only the second pass needs a rewind; the end of the last pass closes the video.
  EXPECT_EQ(source_->rewinds.load(), 1);
  // Three packets a pass, two pictures: the repeat shows nothing new.
  EXPECT_EQ(decoder_->PacketsDecoded(), 6u);
  // Two passes of two pictures; the repeated packet raises the packet count to six but not this
  // one.
  EXPECT_EQ(decoder_->FramesShown(), 4u);
}

TEST_F(OggDecoderTest, TheFrontPictureIsTheLastFrameDecoded) {
  Use(EncodeVideo({{235, 128, 128}}, 10));
  ASSERT_TRUE(Open());
  decoder_->Start();
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->FramesShown() == 1; }));
  const uint32_t pixel = FrontPixel();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&pixel);
  // Luma 235 converts to 254. The tolerance is for the encoder, which does not keep values
  // exactly.
  EXPECT_NEAR(bytes[0], 254, 3);
  EXPECT_NEAR(bytes[1], 254, 3);
  EXPECT_NEAR(bytes[2], 254, 3);
  EXPECT_EQ(bytes[3], 255);
}

TEST_F(OggDecoderTest, AStopRequestedWhilePausedEndsTheThread) {
  Use(EncodeVideo({{60, 128, 128}, {80, 128, 128}}, 10));
  ASSERT_TRUE(Open());
  decoder_->Start();
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->FramesShown() == 1; }));
  decoder_->SetPaused(true);
  // Ten frames' worth of time, so the pause alone can be what holds the second frame back.
  clockMs_ += 1000;
  EXPECT_TRUE(StaysAt(1)) << "paused";
  // The thread is waiting in its pause, so the request has to wake it as well as be noticed;
  // otherwise the video would not close.
  decoder_->RequestStop();
  ASSERT_TRUE(WaitForVideo([&] { return decoder_->IsClosed(); }));
  // Stopping shows no further frame, although one was long due.
  EXPECT_EQ(decoder_->FramesShown(), 1u);
}

TEST_F(OggDecoderTest, AFileWithoutAPictureOrWithoutASourceDoesNotOpen) {
  EXPECT_FALSE(Open()) << "no video source installed";
  // Bytes of a single value hold no Ogg page. There are more than one chunk of them, so the
  // decoder has to read on to the end of the file before it gives up.
  Use(std::vector<uint8_t>(5000, 0x4F));
  EXPECT_FALSE(Open());
  // A failed Open leaves the decoder closed, so a caller waiting for its end is not kept waiting.
  EXPECT_TRUE(decoder_->IsClosed());
}

TEST(VideoColours, LumaAndBothChromaPlanesMakeTheBytesAsTheirCoefficientsSay) {
  struct Case {
    uint8_t y, c1, c2;
    uint8_t out[4];
  };
  // The coefficients count in 256ths and chroma is measured from 128. Luma 128 alone gives 130.
  // With plane 1 at 255, green loses 127 * 208 / 256 = 103 and becomes 27, while red passes 255
  // and is held there. With plane 2 at 255, green loses 127 * 100 / 256 = 49 and becomes 81, and
  // it is blue that is held.
  const Case cases[] = {
      {235, 128, 128, {254, 254, 254, 255}},
      {16, 128, 128, {0, 0, 0, 255}},
      // Plane 1 takes 409 and 208, plane 2 takes 516 and 100.
      {128, 255, 128, {255, 27, 130, 255}},
      {128, 128, 255, {130, 81, 255, 255}},
  };
  for (const Case& c : cases) {
    // Three pixels: the third shares nothing with the first pair's chroma.
    const uint8_t luma[3] = {c.y, c.y, 16};
    const uint8_t c1[2] = {c.c1, 128};
    const uint8_t c2[2] = {c.c2, 128};
    // Chroma has half the width of luma, rounded up: three pixels need two samples, the second
    // used by the last pixel alone.
    const VideoPlane planes[3] = {{3, 1, 3, luma}, {2, 1, 2, c1}, {2, 1, 2, c2}};
    uint8_t rgba[12] = {};
    YCbCrToRgba(planes, 3, 1, rgba);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(rgba[i], c.out[i]) << int(c.y) << " " << int(c.c1) << " " << int(c.c2) << " " << i;
      EXPECT_EQ(rgba[4 + i], c.out[i]);
    }
    // Luma 16 with neutral chroma is black. Any colour here would mean that the first chroma
    // sample had been used for the third pixel.
    EXPECT_EQ(rgba[8], 0);
  }
}

TEST(VideoSound, SamplesOfPlusAndMinusOneBecome32767AndMinus32767) {
  struct Case {
    float in;
    int16_t out;
  };
  // The scale is 32767 in both directions, so -1 gives -32767. The lowest value, -32768, is
  // reached only by clipping: -2 would give -65534.
  const Case cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {0.0f, 0}, {2.0f, 32767}, {-2.0f, -32768}};
  for (const Case& c : cases) EXPECT_EQ(VorbisSampleToPcm(c.in), c.out) << c.in;
}

}  // namespace

namespace {

TEST_F(OggDecoderTest, AVideoTextureShowsTheDecodersFrameAndItsFactoryServesOggNames) {
  Use(EncodeVideo({{235, 128, 128}}, 10));
  ITextureSourceFactory* const factory = GetTextureType("data\\intro.ogv");
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory, &BuiltInTextureSourceFactory(TextureSourceKind::Video));
  EXPECT_EQ(GetTextureType("data\\intro.OGV"), nullptr) << "the video names compare exactly";
  PacLevelMem levels[8];
  // The source makes and starts a decoder of its own; neither the fixture's decoder_ nor its clock
  // takes part here.
  const std::unique_ptr<ITextureSource> source = factory->Create("data\\intro.ogv", levels, 8);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetFormat(), PacFormat::ARGB8888);
  // 16, 8, 4, 2 and the first one below 2.
  EXPECT_EQ(source->GetMipmapCount(), 5);
  EXPECT_EQ(levels[4].width, 1);
  // The entry after the last level has width 0, which marks the end of the list.
  EXPECT_EQ(levels[5].width, 0);
  // Not dynamic straight after Create; it becomes so by the time a decoded frame has been copied
  // out below.
  EXPECT_FALSE(source->IsDynamic());
  OggDecoder* const decoder = source->GetVideoDecoder();
  ASSERT_NE(decoder, nullptr);
  // The first frame does not wait for any clock, so it appears without anything being moved on.
  ASSERT_TRUE(WaitForVideoOf(*decoder, [&] { return decoder->FramesShown() == 1; }));
  // Room for level 0 in full, at four bytes a pixel.
  std::vector<uint8_t> dst(kSide * kSide * 4);
  EXPECT_TRUE(source->GetMipmapData(dst, levels[0], 0));
  EXPECT_TRUE(source->IsDynamic());
  EXPECT_NEAR(dst[0], 254, 3);
  EXPECT_EQ(dst[3], 255);
  InstallVideoBufferSource(nullptr);
  // With nothing to read from, Create answers null and not a source without a picture, so callers
  // must test the result.
  EXPECT_EQ(factory->Create("data\\other.ogv", levels, 8), nullptr) << "no video source";
  InstallVideoBufferSource(source_.get());
}

}  // namespace
