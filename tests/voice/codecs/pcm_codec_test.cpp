/*
 * Checks a codec that keeps the top six bits of a sample and packs four samples into three bytes.
 * Encode and Decode take count and bytes by reference: they go in as the samples asked for and the
 * bytes at hand, and come back as what was really used, so tests set them again where the old
 * value no longer serves. Hand-computed bytes pin the bit order, a table covers rounding and
 * refusals, and a speech-like signal covers a long run.
 */
#include "voice/codecs/pcm_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/voice/support/speech_signal.h"

namespace {

using voice_test::RegionOver;

Ref<PCMCodec> MakePcm(int32_t bitsPerSample = 16, int32_t frameSamples = 500) {
  return Ref<PCMCodec>(new PCMCodec(8000, bitsPerSample, frameSamples));
}

TEST(PcmCodec, PacksTheTopSixBitsOfFourSamplesIntoThreeBytes) {
  // The top six bits are 011111, 000001, 111111 and 000000. Joined with the first sample in the
  // highest bits they read 01111100 00011111 11000000, which is 7C 1F C0.
  std::vector<int16_t> samples = {0x7C00, 0x0400, -1024, 0};
  const Ref<PCMCodec> codec = MakePcm();
  uint8_t encoded[3] = {};
  uint32_t count = 4;
  uint32_t bytes = sizeof encoded;
  ASSERT_EQ(codec->Encode(RegionOver(samples, 1), count, encoded, bytes, 0, 1.0f), kVoNCodecOk);
  EXPECT_EQ(count, 4u);
  ASSERT_EQ(bytes, 3u);
  EXPECT_EQ(encoded[0], 0x7C);
  EXPECT_EQ(encoded[1], 0x1F);
  EXPECT_EQ(encoded[2], 0xC0);

  // The fill is none of the expected values, so a sample left unwritten would show. Decoded
  // samples have their low ten bits zero.
  std::vector<int16_t> decoded(4, 0x55);
  count = 4;
  bytes = 3;
  ASSERT_EQ(codec->Decode(RegionOver(decoded, 3), count, encoded, bytes), kVoNCodecOk);
  EXPECT_EQ(decoded, (std::vector<int16_t>{0x7C00, 0x0400, static_cast<int16_t>(0xFC00), 0}));
}

TEST(PcmCodec, TakesEachSampleLessTheOffsetTimesTheGain) {
  // The third sample is -412; less 100 it is -512, and doubled it is -1024, so the bytes match
  // those of the plain packing test.
  std::vector<int16_t> samples = {0x3E00 + 100, 0x0200 + 100, -512 + 100, 100};
  const Ref<PCMCodec> codec = MakePcm();
  uint8_t encoded[3] = {};
  uint32_t count = 4;
  uint32_t bytes = sizeof encoded;
  ASSERT_EQ(codec->Encode(RegionOver(samples), count, encoded, bytes, 100, 2.0f), kVoNCodecOk);
  EXPECT_EQ(encoded[0], 0x7C);
  EXPECT_EQ(encoded[1], 0x1F);
  EXPECT_EQ(encoded[2], 0xC0);
}

TEST(PcmCodec, EightBitSamplesKeepTheirTopSixBits) {
  // Six of eight bits means dropping two: 124 becomes 31, 4 becomes 1 and -4 becomes -1, the same
  // codes as the 16-bit samples give.
  const int8_t input[4] = {124, 4, -4, 0};
  int8_t buffer[4];
  std::copy(input, input + 4, buffer);
  VoNSampleRegion region{{reinterpret_cast<uint8_t*>(buffer), 4}, {}};
  const Ref<PCMCodec> codec = MakePcm(8);
  uint8_t encoded[3] = {};
  uint32_t count = 4;
  uint32_t bytes = 3;
  ASSERT_EQ(codec->Encode(region, count, encoded, bytes, 0, 1.0f), kVoNCodecOk);
  EXPECT_EQ(encoded[0], 0x7C);
  EXPECT_EQ(encoded[1], 0x1F);
  EXPECT_EQ(encoded[2], 0xC0);
  std::fill(buffer, buffer + 4, int8_t{9});
  count = 4;
  ASSERT_EQ(codec->Decode(region, count, encoded, bytes), kVoNCodecOk);
  EXPECT_EQ(buffer[0], 124);
  EXPECT_EQ(buffer[1], 4);
  EXPECT_EQ(buffer[2], -4);
  EXPECT_EQ(buffer[3], 0);
}

struct PcmCountCase {
  const char* what;
  uint32_t asked;
  uint32_t inputSamples;
  uint32_t room;
  int32_t result;
  uint32_t taken;
  uint32_t written;
};

class PcmCounts : public testing::TestWithParam<PcmCountCase> {};

TEST_P(PcmCounts, RoundsToFourSamplesAndRefusesShortBuffers) {
  const PcmCountCase& c = GetParam();
  std::vector<int16_t> samples(c.inputSamples, 1000);
  // One byte past the room holds a marker, which must survive both a good call and a refused one.
  std::vector<uint8_t> output(c.room + 1, 0xEE);
  const Ref<PCMCodec> codec = MakePcm();
  uint32_t count = c.asked;
  uint32_t bytes = c.room;
  EXPECT_EQ(codec->Encode(RegionOver(samples), count, output.data(), bytes, 0, 1.0f), c.result) << c.what;
  EXPECT_EQ(count, c.taken) << c.what;
  EXPECT_EQ(bytes, c.written) << c.what;
  EXPECT_EQ(output[c.room], 0xEE) << c.what;

  std::vector<int16_t> decoded(c.inputSamples);
  count = c.asked;
  bytes = c.room;
  EXPECT_EQ(codec->Decode(RegionOver(decoded), count, output.data(), bytes), c.result) << c.what;
  EXPECT_EQ(count, c.taken) << c.what;
  EXPECT_EQ(bytes, c.written) << c.what;
}

// Five rounds up to eight samples, or 8 * 6 / 8 = 6 bytes. Seven samples or five bytes are then
// too few, and a refusal sets both counts to zero.
INSTANTIATE_TEST_SUITE_P(Cases, PcmCounts,
                         testing::Values(PcmCountCase{"five asked take eight", 5, 8, 6, kVoNCodecOk, 8, 6},
                                         PcmCountCase{"a whole frame", 500, 500, 375, kVoNCodecOk, 500, 375},
                                         PcmCountCase{"too few samples", 5, 7, 6, kVoNCodecNoRoom, 0, 0},
                                         PcmCountCase{"too little room", 8, 8, 5, kVoNCodecNoRoom, 0, 0}));

TEST(PcmCodec, DescribesItselfAndRoundsItsFrameToFourSamples) {
  const Ref<PCMCodec> codec = MakePcm(16, 501);
  VoNCodecInfo info;
  codec->GetInfo(info);
  EXPECT_STREQ(info.name, "PCM codec (48kbit)");
  EXPECT_EQ(info.family, 1);
  EXPECT_EQ(info.bitRate, 48000);
  EXPECT_EQ(info.frameSamples, 504);
  EXPECT_EQ(codec->GetMaxFrameBytes(), 504u * 6 / 8);
  uint8_t descriptor[kVoNMaxDescriptorBytes] = {};
  ASSERT_EQ(codec->WriteDescriptor(descriptor), 5u);
  // A null target still returns the length, so a caller can ask for the size first.
  EXPECT_EQ(codec->WriteDescriptor(nullptr), 5u);
  // Behind the leading 1 stand two little-endian numbers: 0x1F40 is the rate 8000 and 0x01F8 the
  // rounded frame of 504.
  const uint8_t expected[5] = {1, 0x40, 0x1F, 0xF8, 0x01};
  EXPECT_TRUE(std::equal(expected, expected + 5, descriptor));
}

TEST(PcmCodec, SpeechSurvivesARoundTripAcrossTheRingsEnd) {
  std::vector<int16_t> original = voice_test::SpeechLikeSignal(8000, 4000);
  std::vector<int16_t> input = original;
  const Ref<PCMCodec> codec = MakePcm();
  std::vector<uint8_t> encoded(3000);
  uint32_t count = 4000;
  uint32_t bytes = static_cast<uint32_t>(encoded.size());
  ASSERT_EQ(codec->Encode(RegionOver(input, 1234), count, encoded.data(), bytes, 0, 1.0f), kVoNCodecOk);
  ASSERT_EQ(bytes, 3000u);
  std::vector<int16_t> decoded(4000);
  count = 4000;
  ASSERT_EQ(codec->Decode(RegionOver(decoded, 2001), count, encoded.data(), bytes), kVoNCodecOk);
  // Six bits keep about 14 dB of this signal; a slipped bit keeps far less.
  EXPECT_GT(voice_test::BestSnrDb(original, decoded, 0, 0), 10.0);
}

}  // namespace
