/*
 * Checks the mixing of several sounds into one buffer, first the sample arithmetic alone and then
 * whole multi-streams over files. Sub-streams are added before Load, which settles a common
 * header, loads the audible ones and mixes them at their gains. The result is one whole buffer
 * that Lock hands out and Duplicate shares. A problem with any sub-stream's header fails the load
 * as a whole.
 */
#include "sound/streams/multi_audio_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/streams/audio_header_cache.h"
#include "sound/streams/audio_stream_cache.h"
#include "tests/sound/support/stream_files.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using Sound::AudioHeader;
using Sound::MultiAudioStream;
using Sound::Internal::StreamMixerJob;
using sound_test::Poll;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Lengths are counted in samples over all channels, not in frames. With `copy` the mix overwrites
// what `out` held; without it the input is added to it.
struct MixCase {
  const char* what;
  std::vector<int16_t> in;
  int32_t inChannels;
  std::vector<int16_t> out;  // before
  int32_t outChannels;
  float gain;
  bool copy;
  std::vector<int16_t> expected;
};

TEST(StreamMixer, MixesCopiesAndAddsWithSaturation) {
  // Thirteen samples make one block of eight and a remainder of five, so both paths are covered.
  // The largest 16-bit value must come through unity gain unchanged.
  const std::vector<int16_t> thirteen = {1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 32767};
  // Some rows worked out: 30000 + 30000 is 60000 and stops at 32767. At gain 0.5 a 3 becomes 1.5,
  // which rounds to 2 inside a block and is cut to 1 after it. Mono 200 into stereo counts half,
  // 100, and is added to the 1 and 2 already there.
  const MixCase cases[] = {
      {"13 samples at unity copy unchanged", thirteen, 1, std::vector<int16_t>(13, 0), 1, 1.0f,
       true, thirteen},
      {"adding saturates both ways",
       {30000, -30000},
       2,
       {30000, -30000},
       2,
       1.0f,
       false,
       {32767, -32768}},
      // Blocks of eight round to nearest; the ninth sample truncates.
      {"gain in blocks and remainder",
       std::vector<int16_t>(9, 3),
       1,
       std::vector<int16_t>(9, 0),
       1,
       0.5f,
       true,
       {2, 2, 2, 2, 2, 2, 2, 2, 1}},
      {"adding at a gain", {100, 100}, 1, {10, -10}, 1, 0.5f, false, {60, 40}},
      // Mono into stereo halves the gain: blocks of four, then the rest.
      {"mono into stereo",
       std::vector<int16_t>(5, 3),
       1,
       std::vector<int16_t>(10, 0),
       2,
       1.0f,
       true,
       {2, 2, 2, 2, 2, 2, 2, 2, 1, 1}},
      {"mono added into stereo", {200}, 1, {1, 2}, 2, 1.0f, false, {101, 102}},
      // More input than the mix holds is cut to the mix.
      {"input longer than the mix", {1, 2, 3, 4}, 1, {0, 0}, 1, 1.0f, true, {1, 2}},
  };
  for (const MixCase& c : cases) {
    // The mixer writes in place, so each row works on a copy of its starting buffer.
    std::vector<int16_t> out = c.out;
    ASSERT_TRUE(StreamMixerJob::MixSamples(
        c.in.data(), static_cast<int32_t>(c.in.size()), c.inChannels, out.data(),
        static_cast<int32_t>(out.size()), c.outChannels, c.gain, c.copy))
        << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(StreamMixer, StereoNeverMixesIntoMono) {
  const vorn::test::ReportLogOpen reportLog;
  RecordingFrameFunctions recorded;
  const int16_t in[2] = {1, 2};
  int16_t out[2] = {};
  // Two samples in two channels into a mono mix: the call reports the mode and gives false,
  // without folding the channels together.
  EXPECT_FALSE(StreamMixerJob::MixSamples(in, 2, 2, out, 2, 1, 1.0f, true));
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Unknown mix mode - invalid input channels."));
}

class MultiAudioStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    // These caches are shared by the whole process, so sounds and headers of earlier tests are
    // cleared before the sub-streams are loaded.
    Sound::GetAudioStreamCache().Empty();
    Sound::Internal::GetAudioHeaderCache().Empty();
  }
  void TearDown() override { Sound::GetAudioStreamCache().Empty(); }
  static Sound::AudioLoadResult LoadAll(MultiAudioStream& stream, bool headerOnly = false) {
    return Poll([&] { return stream.Load(headerOnly, false, 0); });
  }

  sound_test::StreamFiles files_;
};

TEST_F(MultiAudioStreamTest, MonoAndStereoMixIntoStereoOfTheLongestLength) {
  const InternedString mono =
      files_.WavSamples("mono.wav", std::vector<int16_t>(1000, 1000), 1, 44100);
  const InternedString stereo =
      files_.WavSamples("stereo.wav", std::vector<int16_t>(800, 200), 2, 44100);
  Ref<MultiAudioStream> multi = new MultiAudioStream();
  ASSERT_TRUE(multi->AddSubStream(stereo, 1.0f));
  ASSERT_TRUE(multi->AddSubStream(mono, 1.0f));
  ASSERT_EQ(LoadAll(*multi, true), Sound::HeaderReady);
  AudioHeader header;
  ASSERT_TRUE(multi->GetHeader(header));
  // The mono sound has 1000 frames and the stereo one 800 / 2 = 400. The longer length wins and
  // one stereo input makes the mix stereo: 1000 frames of 4 bytes.
  EXPECT_EQ(header, (AudioHeader{4000, 44100, 2, 4}));

  ASSERT_EQ(LoadAll(*multi), Sound::LoadDone);
  EXPECT_EQ(multi->GetState(), Sound::Ready);
  int32_t size = 0;
  const int16_t* mixed = reinterpret_cast<const int16_t*>(multi->Lock(size));
  ASSERT_NE(mixed, nullptr);
  ASSERT_EQ(size, 4000);
  // The longer mono sound is copied at half gain into both channels, the
  // stereo one added over its first 800 samples.
  EXPECT_EQ(mixed[0], 700);
  // Sample 799 is the last that the stereo sound reaches: 1000 * 0.5 + 200 = 700. From sample 800
  // on only the mono half, 500, is left.
  EXPECT_EQ(mixed[799], 700);
  EXPECT_EQ(mixed[800], 500);
  EXPECT_EQ(mixed[1999], 500);
  EXPECT_FALSE(multi->IsStreamed());
  // A mix is loaded whole, so there is no next part to ask for.
  EXPECT_EQ(multi->LoadNext(false), Sound::LoadFailed);
}

TEST_F(MultiAudioStreamTest, SubStreamsAtOrBelowMinus50DecibelsLoadNothing) {
  const InternedString name =
      files_.WavSamples("quiet.wav", std::vector<int16_t>(100, 1000), 1, 44100);
  Ref<MultiAudioStream> multi = new MultiAudioStream();
  // 20 * log10(0.003) is about -50.5 dB, just under the threshold. The zero gain below has no
  // finite level in decibels and must be treated as silent too.
  ASSERT_TRUE(multi->AddSubStream(name, 0.003f));
  ASSERT_TRUE(multi->AddSubStream(name, 0.0f));
  ASSERT_EQ(LoadAll(*multi), Sound::LoadDone);
  EXPECT_EQ(multi->GetState(), Sound::Ready);
  // Starts at -1 so that the zero below must have been written by Lock.
  int32_t size = -1;
  multi->Lock(size);
  EXPECT_EQ(size, 0);
  AudioHeader header;
  // The load succeeds, but no audible sub-stream supplied a format, so there is no header to give.
  EXPECT_FALSE(multi->GetHeader(header));
}

TEST_F(MultiAudioStreamTest, HeaderProblemsFailTheLoadWithTheirMessages) {
  const vorn::test::ReportLogOpen reportLog;
  RecordingFrameFunctions recorded;
  const InternedString fast = files_.WavSamples("fast.wav", std::vector<int16_t>(100, 1), 1, 44100);
  const InternedString slow = files_.WavSamples("slow.wav", std::vector<int16_t>(100, 1), 1, 22050);
  Ref<MultiAudioStream> rates = new MultiAudioStream();
  // The order matters: the first sub-stream sets the rate, and the message names the second as the
  // one that differs.
  rates->AddSubStream(fast, 1.0f);
  rates->AddSubStream(slow, 1.0f);
  EXPECT_EQ(LoadAll(*rates, true), Sound::LoadFailed);
  EXPECT_TRUE(recorded.Contains(
      Slot::LstF,
      std::string("Multi-stream: Sub-stream ") + slow.CStr() +
          " has invalid frequency: 22050, all streams must have same frequency 44100 !!!"));

  const InternedString missing = files_.Missing("gone.wav");
  Ref<MultiAudioStream> lost = new MultiAudioStream();
  lost->AddSubStream(fast, 1.0f);
  // One good sub-stream does not save the load: a single missing file puts the whole multi-stream
  // into the failed state.
  lost->AddSubStream(missing, 1.0f);
  EXPECT_EQ(LoadAll(*lost), Sound::LoadFailed);
  EXPECT_EQ(lost->GetState(), Sound::Failed);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, std::string("Multi-stream: Load failed, stream ") +
                                                missing.CStr() + " not found !!!"));

  // Having no sub-streams at all is a failure, unlike having only silent ones, which load as an
  // empty sound.
  EXPECT_EQ(Ref<MultiAudioStream>(new MultiAudioStream())->Load(false, false, 0),
            Sound::LoadFailed);
}

TEST_F(MultiAudioStreamTest, AtMostSixteenSubStreamsAndDuplicatesShareTheMix) {
  const InternedString name = files_.WavSamples("one.wav", std::vector<int16_t>(64, 10), 1, 44100);
  Ref<MultiAudioStream> multi = new MultiAudioStream();
  // The same name may be added again and again; each addition takes one of the sixteen places.
  for (int i = 0; i < MultiAudioStream::kMaxSubStreams; ++i)
    ASSERT_TRUE(multi->AddSubStream(name, 0.5f));
  EXPECT_FALSE(multi->AddSubStream(name, 0.5f));
  ASSERT_EQ(LoadAll(*multi), Sound::LoadDone);
  Ref<MultiAudioStream> copy = new MultiAudioStream();
  // The copy had no sub-streams of its own. It takes over the finished mix, by the same pointer,
  // together with the list of sub-streams.
  ASSERT_TRUE(copy->Duplicate(*multi));
  int32_t a = 0, b = 0;
  EXPECT_EQ(copy->Lock(a), multi->Lock(b));
  EXPECT_EQ(copy->SubStreamCount(), MultiAudioStream::kMaxSubStreams);
  // 16 sub-streams of 10 at half gain: 5 copied, then 15 times 5 added.
  EXPECT_EQ(reinterpret_cast<const int16_t*>(multi->Lock(a))[0], 80);
}

}  // namespace
