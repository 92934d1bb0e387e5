/*
 * Runs the Speex codec through its rates, its frame layout and its refusals. Encoded data is a row
 * of frames, each behind one length byte, and the tests walk that layout by hand as well as
 * through Decode. Sample counts round up to whole frames, and both calls report through count and
 * bytes how far they came. Where sound has to be compared, one codec object encodes and another
 * decodes, so nothing passes between them but the bytes.
 */
#include "voice/codecs/speex_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/voice/support/speech_signal.h"

namespace {

using voice_test::RegionOver;

// The rate asked for, the rate the codec settles on, and the samples in one frame at that rate. A
// frame lasts 20 ms in the three modes: 160 / 8000 = 320 / 16000 = 640 / 32000.
struct SpeexModeCase {
  int32_t askedRate;
  int32_t rate;
  uint32_t frameSamples;
};

class SpeexModes : public testing::TestWithParam<SpeexModeCase> {};

TEST_P(SpeexModes, ARateRunsTheModeAtOrAboveIt) {
  const SpeexModeCase& c = GetParam();
  const Ref<SpeexCodec> codec(new SpeexCodec(c.askedRate));
  VoNCodecInfo info;
  codec->GetInfo(info);
  EXPECT_STREQ(info.name, "Speex codec");
  EXPECT_EQ(info.family, 3);
  EXPECT_EQ(info.sampleRate, c.rate);
  EXPECT_EQ(codec->GetFrameSamples(), c.frameSamples);
  EXPECT_EQ(info.frameSamples, static_cast<int32_t>(c.frameSamples));
  EXPECT_GT(info.bitRate, 0);
  uint8_t descriptor[kVoNMaxDescriptorBytes] = {};
  ASSERT_EQ(codec->WriteDescriptor(descriptor), 3u);
  // The descriptor starts with 4 while the info's family is 3: the two numbers are separate and
  // must not be swapped. The rate follows in two bytes, low byte first, and 32000 still fits them.
  EXPECT_EQ(descriptor[0], 4);
  EXPECT_EQ(descriptor[1] | descriptor[2] << 8, c.rate);
}

// The rows sit on both sides of a mode's edge: 8000 stays at 8000, 8001 already moves to 16000. A
// rate of 0 gives the lowest mode.
INSTANTIATE_TEST_SUITE_P(Rates, SpeexModes,
                         testing::Values(SpeexModeCase{0, 8000, 160}, SpeexModeCase{8000, 8000, 160},
                                         SpeexModeCase{8001, 16000, 320}, SpeexModeCase{12000, 16000, 320},
                                         SpeexModeCase{16000, 16000, 320}, SpeexModeCase{22050, 32000, 640},
                                         SpeexModeCase{32000, 32000, 640}));

// Encodes `signal` whole and decodes it again with a second codec, as a
// speaker and a listener would.
std::vector<int16_t> RoundTrip(int32_t rate, std::vector<int16_t> signal, std::vector<uint8_t>* frames = nullptr) {
  const Ref<SpeexCodec> encoder(new SpeexCodec(rate));
  const Ref<SpeexCodec> decoder(new SpeexCodec(rate));
  // One byte a sample is far more than the frames need, so the output never fills. The signal must
  // be a whole number of frames long, or the rounded count would differ from its size.
  std::vector<uint8_t> encoded(signal.size());
  uint32_t count = static_cast<uint32_t>(signal.size());
  uint32_t bytes = static_cast<uint32_t>(encoded.size());
  // EXPECT is used here because the ASSERT macros of GoogleTest only work in functions that return
  // void.
  EXPECT_EQ(encoder->Encode(RegionOver(signal, signal.size() / 3), count, encoded.data(), bytes, 0, 1.0f),
            kVoNCodecOk);
  EXPECT_EQ(count, signal.size());
  encoded.resize(bytes);
  std::vector<int16_t> decoded(signal.size());
  uint32_t decodedCount = count;
  uint32_t consumed = bytes;
  EXPECT_EQ(decoder->Decode(RegionOver(decoded, decoded.size() / 2), decodedCount, encoded.data(), consumed),
            kVoNCodecOk);
  EXPECT_EQ(decodedCount, signal.size());
  EXPECT_EQ(consumed, bytes);
  if (frames != nullptr) *frames = encoded;
  return decoded;
}

TEST(SpeexCodec, SpeechSurvivesARoundTripInEachMode) {
  for (const int32_t rate : {8000, 16000, 32000}) {
    const Ref<SpeexCodec> probe(new SpeexCodec(rate));
    // The frame size depends on the mode, so it is asked of a codec first. Fifty frames of 20 ms
    // make one second of signal at each rate.
    const auto frame = static_cast<int>(probe->GetFrameSamples());
    const std::vector<int16_t> original = voice_test::SpeechLikeSignal(rate, frame * 50);
    const std::vector<int16_t> decoded = RoundTrip(rate, original);
    // Speex keeps the spectrum, not the waveform of this signal. A fault
    // catcher: a lost frame, a slipped length byte or a wrong mode drops the
    // spectra's match far below this.
    EXPECT_GT(voice_test::SpectralSnrDb(original, decoded, frame, 4 * frame), 6.0) << rate;
  }
}

TEST(SpeexCodec, StoresEachFrameBehindItsLengthByte) {
  std::vector<uint8_t> frames;
  const std::vector<int16_t> signal = voice_test::SpeechLikeSignal(8000, 160 * 10);
  RoundTrip(8000, signal, &frames);
  size_t at = 0;
  int count = 0;
  // Each step skips the length byte and the frame behind it. A wrong length would make the walk
  // overshoot the end or find another number of frames than 1600 / 160 = 10.
  while (at < frames.size()) {
    const uint8_t length = frames[at];
    ASSERT_GT(length, 0);
    ASSERT_LE(length, SpeexCodec::kMaxEncodedFrameBytes);
    at += 1u + length;
    ++count;
  }
  EXPECT_EQ(at, frames.size());
  EXPECT_EQ(count, 10);
}

TEST(SpeexCodec, TakesWholeFramesAndRefusesTooFewSamples) {
  const Ref<SpeexCodec> codec(new SpeexCodec(8000));
  std::vector<int16_t> samples = voice_test::SpeechLikeSignal(8000, 320);
  uint8_t encoded[400];
  // 161 rounds up to two frames, 320 samples, which is just what the buffer holds. 321 rounds up
  // to 480, so the second call is refused as a whole and both counts return as zero.
  uint32_t count = 161;
  uint32_t bytes = sizeof encoded;
  ASSERT_EQ(codec->Encode(RegionOver(samples), count, encoded, bytes, 0, 1.0f), kVoNCodecOk);
  EXPECT_EQ(count, 320u);

  count = 321;
  bytes = sizeof encoded;
  EXPECT_EQ(codec->Encode(RegionOver(samples), count, encoded, bytes, 0, 1.0f), kVoNCodecNoRoom);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(bytes, 0u);
}

TEST(SpeexCodec, StopsEncodingWhenTheOutputIsFull) {
  const Ref<SpeexCodec> codec(new SpeexCodec(8000));
  std::vector<int16_t> samples = voice_test::SpeechLikeSignal(8000, 1600);
  uint8_t encoded[64];
  uint32_t count = 1600;
  // Ten frames do not fit in 30 bytes. Unlike a shortage of samples, this is no error: the call
  // returns Ok, and count tells how many samples the stored frames cover, so a caller can go on
  // from there.
  uint32_t bytes = 30;
  ASSERT_EQ(codec->Encode(RegionOver(samples), count, encoded, bytes, 0, 1.0f), kVoNCodecOk);
  EXPECT_LE(bytes, 30u);
  EXPECT_LT(count, 1600u);
  EXPECT_EQ(count % 160, 0u);
}

// Here room is the number of samples Decode may write, and consumed is the number of bytes it
// reports as used.
struct SpeexBadFrameCase {
  const char* what;
  std::vector<uint8_t> bytes;
  uint32_t room;
  int32_t result;
  uint32_t consumed;
};

class SpeexBadFrames : public testing::TestWithParam<SpeexBadFrameCase> {};

TEST_P(SpeexBadFrames, ChecksEachFrameLengthBeforeDecoding) {
  const SpeexBadFrameCase& c = GetParam();
  const Ref<SpeexCodec> codec(new SpeexCodec(8000));
  std::vector<int16_t> decoded(c.room);
  uint32_t count = c.room;
  uint32_t bytes = static_cast<uint32_t>(c.bytes.size());
  EXPECT_EQ(codec->Decode(RegionOver(decoded), count, c.bytes.data(), bytes), c.result) << c.what;
  EXPECT_EQ(bytes, c.consumed) << c.what;
}

// A bad length ends decoding with Ok and leaves its bytes unconsumed; only a lack of sample room
// is an error. 0x90 is -112 as a signed byte. In the last row the first frame uses 1 + 2 bytes,
// then the 9 has nothing behind it, so 3 are consumed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeexBadFrames,
    testing::Values(SpeexBadFrameCase{"a length beyond the bytes", {20, 1, 2, 3}, 160, kVoNCodecOk, 0},
                    SpeexBadFrameCase{"a zero length", {0, 1, 2}, 160, kVoNCodecOk, 0},
                    SpeexBadFrameCase{"a negative length", {0x90, 1, 2}, 160, kVoNCodecOk, 0},
                    SpeexBadFrameCase{"no room for a frame", {2, 1, 2}, 159, kVoNCodecNoRoom, 0},
                    SpeexBadFrameCase{"a short frame, then a bad one", {2, 0xAB, 0xCD, 9}, 320, kVoNCodecOk, 3}));

TEST(SpeexCodec, HigherQualityRaisesTheBitRate) {
  const Ref<SpeexCodec> codec(new SpeexCodec(8000));
  VoNCodecInfo before;
  codec->GetInfo(before);
  codec->SetQuality(10);
  VoNCodecInfo after;
  codec->GetInfo(after);
  EXPECT_GT(after.bitRate, before.bitRate);
  // A quality beyond the range is limited, not refused: 99 gives the same bit rate as 10.
  codec->SetQuality(99);
  VoNCodecInfo limited;
  codec->GetInfo(limited);
  EXPECT_EQ(limited.bitRate, after.bitRate);
}

TEST(SpeexCodec, WritesATestToneAsPacketEntries) {
  const Ref<SpeexCodec> encoder(new SpeexCodec(8000));
  std::vector<uint8_t> entries(2000);
  const uint32_t written = encoder->EncodeTestTone(440.0f, entries.data(), static_cast<uint32_t>(entries.size()), 800, 0);
  ASSERT_GT(written, 0u);
  const Ref<SpeexCodec> decoder(new SpeexCodec(8000));
  size_t at = 0;
  int frames = 0;
  std::vector<int16_t> decoded(160);
  double energy = 0.0;
  while (at < written) {
    // An entry is a two-byte length, low byte first, then a frame with its own length byte. The
    // outer length counts that inner byte, hence the + 1, and decoding starts at the inner one.
    const uint32_t entryLength = entries[at] | entries[at + 1] << 8;
    ASSERT_EQ(entryLength, entries[at + 2] + 1u);
    uint32_t count = 160;
    uint32_t bytes = entryLength;
    ASSERT_EQ(decoder->Decode(RegionOver(decoded), count, entries.data() + at + 2, bytes), kVoNCodecOk);
    EXPECT_EQ(bytes, entryLength);
    energy += voice_test::Rms(decoded, 0, decoded.size());
    at += 2 + entryLength;
    ++frames;
  }
  EXPECT_EQ(at, written);
  EXPECT_EQ(frames, 5);
  // The mean level over the five frames must be loud, so entries that are well formed but decode
  // to near silence fail too.
  EXPECT_GT(energy / frames, 3000.0);
}

}  // namespace
