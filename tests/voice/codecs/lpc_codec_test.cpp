/*
 * Checks the LPC voice codec from its settings down to the bits of a frame. Encode and Decode work
 * on whole frames and use their count and byte arguments both ways: room or wish on the way in,
 * the amount done on the way out, so the tests set them anew before a call. A frame is a pitch
 * byte, a byte with gain and voicing, and a field of packed coefficients. Some tests read or
 * hand-build these bytes, while the round trips judge only loudness and pitch, since the waveform
 * is not kept. The codec carries history from frame to frame, so tests that compare outputs start
 * from a new or reset one.
 */
#include "voice/codecs/lpc_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/voice/support/speech_signal.h"

namespace {

using voice_test::RegionOver;

// The defaults give the 7-byte frame most tests count on. The constructor takes its arguments in
// another order than this helper.
Ref<OpenLPCCodec> MakeLpc(int32_t frameSamples = 250, int32_t coefficientBits = 40, int32_t bitsPerSample = 16) {
  return Ref<OpenLPCCodec>(new OpenLPCCodec(bitsPerSample, frameSamples, coefficientBits));
}

struct LpcAllocationCase {
  int32_t asked;
  int32_t bits;
  uint32_t frameBytes;
};

class LpcAllocations : public testing::TestWithParam<LpcAllocationCase> {};

// A frame is 2 bytes of pitch, gain and voicing plus the coefficient bits, so 40 bits give 2 + 5 =
// 7 bytes. The descriptor must carry the bits chosen, not those asked for, or a decoder would
// expect another frame size.
TEST_P(LpcAllocations, CoefficientBitsPickTheFrameSize) {
  const LpcAllocationCase& c = GetParam();
  const Ref<OpenLPCCodec> codec = MakeLpc(250, c.asked);
  EXPECT_EQ(codec->CoefficientBits(), c.bits);
  EXPECT_EQ(codec->GetMaxFrameBytes(), c.frameBytes);
  uint8_t descriptor[kVoNMaxDescriptorBytes] = {};
  ASSERT_EQ(codec->WriteDescriptor(descriptor), 6u);
  const uint8_t expected[6] = {2, 0x40, 0x1F, 250, 0, static_cast<uint8_t>(c.bits)};
  EXPECT_TRUE(std::equal(expected, expected + 6, descriptor));
}

// The wish is raised to the next of 32, 40, 48 and 80, and anything larger gets 80. The pairs sit
// on both sides of each step.
INSTANTIATE_TEST_SUITE_P(Bits, LpcAllocations,
                         testing::Values(LpcAllocationCase{0, 32, 6}, LpcAllocationCase{32, 32, 6},
                                         LpcAllocationCase{33, 40, 7}, LpcAllocationCase{40, 40, 7},
                                         LpcAllocationCase{41, 48, 8}, LpcAllocationCase{48, 48, 8},
                                         LpcAllocationCase{49, 80, 12}, LpcAllocationCase{200, 80, 12}));

TEST(LpcCodec, DescribesItsRateFromFrameBytesAndFrameSamples) {
  VoNCodecInfo info;
  MakeLpc()->GetInfo(info);
  EXPECT_STREQ(info.name, "OpenLPC codec");
  EXPECT_EQ(info.family, 3);
  EXPECT_EQ(info.subFamily, 7);
  // 8000 samples a second in frames of 250 make 32 frames, each of 7 bytes.
  EXPECT_EQ(info.bitRate, 7 * 32 * 8);  // 1792 bit/s
  EXPECT_EQ(info.sampleRate, 8000);
  EXPECT_EQ(info.frameSamples, 250);
}

TEST(LpcCodec, EncodesWholeFramesAndDecodesIntoRoomForThem) {
  const Ref<OpenLPCCodec> codec = MakeLpc();
  std::vector<int16_t> input = voice_test::SpeechLikeSignal(8000, 250);
  uint8_t encoded[16] = {};
  // 160 samples are less than a frame, so the count is rounded up to one whole frame of 250, which
  // the input can supply.
  uint32_t count = 160;
  uint32_t bytes = sizeof encoded;
  ASSERT_EQ(codec->Encode(RegionOver(input, 100), count, encoded, bytes, 0, 1.0f), kVoNCodecOk);
  EXPECT_EQ(count, 250u);
  EXPECT_EQ(bytes, 7u);

  // 251 rounds up to two frames. Their 14 bytes would fit in the 16, but the input has only 250
  // samples and not 500. On failure both counts come back as 0.
  count = 251;
  bytes = sizeof encoded;
  EXPECT_EQ(codec->Encode(RegionOver(input), count, encoded, bytes, 0, 1.0f), kVoNCodecNoRoom);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(bytes, 0u);
  count = 250;
  // One byte short of a frame, this time with enough samples.
  bytes = 6;
  EXPECT_EQ(codec->Encode(RegionOver(input), count, encoded, bytes, 0, 1.0f), kVoNCodecNoRoom);

  const Ref<OpenLPCCodec> decoder = MakeLpc();
  std::vector<int16_t> tooSmall(249);
  // The count passed in does not limit decoding: the 7 bytes stand for one frame, and what matters
  // is whether its 250 samples fit in the region.
  count = 1;
  bytes = 7;
  EXPECT_EQ(decoder->Decode(RegionOver(tooSmall), count, encoded, bytes), kVoNCodecNoRoom);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(bytes, 0u);
  std::vector<int16_t> room(250);
  count = 1;
  bytes = 7;
  ASSERT_EQ(decoder->Decode(RegionOver(room, 7), count, encoded, bytes), kVoNCodecOk);
  EXPECT_EQ(count, 250u);
  EXPECT_EQ(bytes, 7u);
}

TEST(LpcCodec, ASilentFirstWindowCodesNoGainAndNoCoefficients) {
  const Ref<OpenLPCCodec> codec = MakeLpc();
  std::vector<int16_t> silence(250, 0);
  uint8_t encoded[7];
  // Filled with another value first, so zeros afterwards prove that all seven bytes were written.
  std::fill(encoded, encoded + 7, uint8_t{0xAA});
  uint32_t count = 250;
  uint32_t bytes = 7;
  ASSERT_EQ(codec->Encode(RegionOver(silence), count, encoded, bytes, 0, 1.0f), kVoNCodecOk);
  for (const uint8_t byte : encoded) EXPECT_EQ(byte, 0);
}

struct PitchCodeCase {
  float period;
  uint8_t code;
};

class LpcPitchCodes : public testing::TestWithParam<PitchCodeCase> {};

// The table fits 256 steps over the three octaves from 25 to 200 samples, cut to a whole number.
// 50 is one octave up, 256 / 3 = 85.3, so code 85; 25.3 gives about 1.5, so 1. Shorter periods are
// held at 0 and longer ones at 255.
TEST_P(LpcPitchCodes, PeriodsMapLogarithmicallyBetweenTheLimits) {
  EXPECT_EQ(LpcPitchCode(GetParam().period), GetParam().code) << GetParam().period;
}

INSTANTIATE_TEST_SUITE_P(Periods, LpcPitchCodes,
                         testing::Values(PitchCodeCase{0.0f, 0}, PitchCodeCase{10.0f, 0}, PitchCodeCase{25.19f, 0},
                                         PitchCodeCase{25.3f, 1}, PitchCodeCase{50.0f, 85},
                                         PitchCodeCase{190.0f, 249}, PitchCodeCase{200.0f, 255},
                                         PitchCodeCase{400.0f, 255}));

// The top code lies one step below 200: 25 times 8 to the power 255/256 is about 198.4. Code 0
// does not decode to 25 but to 0, as it stands for no pitch.
TEST(LpcCodec, TheHighestPitchCodeDecodesToAbout198Samples) {
  EXPECT_NEAR(LpcCodePeriod(255), 198.4f, 0.1f);
  EXPECT_EQ(LpcCodePeriod(0), 0.0f);
}

// One frame of the given pitch and gain bytes with all coefficients 0, so
// that the synthesis filter passes the excitation through.
std::vector<int16_t> DecodeBareFrame(uint8_t pitch, uint8_t gainAndVoicing) {
  // A new decoder for each call, so two results can be compared without history from an earlier
  // frame.
  const Ref<OpenLPCCodec> decoder = MakeLpc();
  uint8_t frame[7] = {pitch, gainAndVoicing, 0, 0, 0, 0, 0};
  std::vector<int16_t> output(250);
  uint32_t count = 250;
  uint32_t bytes = 7;
  EXPECT_EQ(decoder->Decode(RegionOver(output), count, frame, bytes), kVoNCodecOk);
  return output;
}

TEST(LpcCodec, AVoicedFramePulsesAtItsPeriod) {
  // Code 255 is the longest period. The second byte has its upper bits set for gain and its low
  // two bits, the voicing, at 3.
  const std::vector<int16_t> output = DecodeBareFrame(255, 0xF0 | 3);
  // Each pulse is a jump up from the falling ramp before it.
  std::vector<size_t> pulses;
  for (size_t i = 1; i < output.size(); ++i) {
    if (output[i] > output[i - 1] + 100) pulses.push_back(i);
  }
  ASSERT_GE(pulses.size(), 1u);
  EXPECT_EQ(pulses[0], 199u);  // the counter runs from the truncated period 198 down to 0
  EXPECT_GT(voice_test::Rms(output, 0, output.size()), 100.0);
}

TEST(LpcCodec, PitchCodeZeroIsUnvoicedWhateverTheVoicingBits) {
  // Equal outputs also need the unvoiced excitation to repeat exactly from one new decoder to the
  // next. With a real pitch code, the line below, the voicing bits do change the sound.
  EXPECT_EQ(DecodeBareFrame(0, 0xF0 | 3), DecodeBareFrame(0, 0xF0));
  EXPECT_NE(DecodeBareFrame(100, 0xF0 | 3), DecodeBareFrame(100, 0xF0));
}

TEST(LpcCodec, AShortLastFrameIsReadAsIfZerosFollowed) {
  const Ref<OpenLPCCodec> decoder = MakeLpc();
  const uint8_t frames[10] = {100, 0xF3, 1, 2, 3, 4, 5, 100, 0xF3};
  std::vector<int16_t> output(500);
  uint32_t count = 500;
  // One frame of 7 bytes and 2 bytes of a second one. The rest counts as a full frame, so 500
  // samples come out, while the byte count stays at the 9 really given.
  uint32_t bytes = 9;
  ASSERT_EQ(decoder->Decode(RegionOver(output), count, frames, bytes), kVoNCodecOk);
  EXPECT_EQ(count, 500u);
  EXPECT_EQ(bytes, 9u);
}

TEST(LpcCodec, TheFirstCoefficientFillsTheTopBitsOfTheField) {
  // A smooth signal correlates each sample with the next: its first
  // reflection coefficient is strongly negative, a code with the sign bit.
  const Ref<OpenLPCCodec> codec = MakeLpc();
  // Two frames are encoded and the second is examined, because the first is still shaped by the
  // silence the codec starts from.
  std::vector<int16_t> input = voice_test::SpeechLikeSignal(8000, 500, 100.0f, 100.0f);
  uint8_t encoded[14];
  uint32_t count = 500;
  uint32_t bytes = sizeof encoded;
  ASSERT_EQ(codec->Encode(RegionOver(input), count, encoded, bytes, 0, 1.0f), kVoNCodecOk);
  const uint8_t* second = encoded + 7;
  // The 40-bit field fills bytes 2 to 6, lowest bits first, so byte 6 holds bits 32 to 39, and the
  // shift leaves the top six. In a six-bit code the sign bit is worth 32, so 32 or more means
  // negative.
  const uint32_t firstCoefficient = second[6] >> 2;  // bits 34 to 39 of the register
  EXPECT_GE(firstCoefficient, 32u);
  EXPECT_NE(second[1] & 0xFC, 0);
}

struct LpcRoundTripCase {
  const char* what;
  int32_t bitsPerSample;
  int32_t coefficientBits;
};

class LpcRoundTrips : public testing::TestWithParam<LpcRoundTripCase> {};

// Encodes 32 frames of a speech-like signal in one call, checks the pitch bytes on the way,
// decodes into a region of two pieces and compares loudness frame by frame.
TEST_P(LpcRoundTrips, SpeechKeepsItsLoudnessAndItsPitch) {
  const LpcRoundTripCase& c = GetParam();
  constexpr int kFrame = 250;
  constexpr int kFrames = 32;
  const std::vector<int16_t> original = voice_test::SpeechLikeSignal(8000, kFrame * kFrames, 100.0f, 140.0f, 30000.0f);
  const bool wide = c.bitsPerSample > 8;
  const int bytesPerSample = wide ? 2 : 1;
  std::vector<uint8_t> input(original.size() * static_cast<size_t>(bytesPerSample));
  for (size_t i = 0; i < original.size(); ++i) {
    if (wide) {
      std::memcpy(&input[i * 2], &original[i], 2);
    } else {
      // An 8-bit sample is the signed high byte. Decoding multiplies by 256 again, so 1000 becomes
      // 3 and then 768.
      input[i] = static_cast<uint8_t>(static_cast<int8_t>(original[i] >> 8));
    }
  }
  VoNSampleRegion inputRegion{{input.data(), static_cast<uint32_t>(original.size())}, {}};
  const Ref<OpenLPCCodec> encoder = MakeLpc(kFrame, c.coefficientBits, c.bitsPerSample);
  const Ref<OpenLPCCodec> decoder = MakeLpc(kFrame, c.coefficientBits, c.bitsPerSample);
  // Exactly the room 32 frames need, so the size check afterwards also shows that no frame was
  // left out.
  std::vector<uint8_t> encoded(kFrames * encoder->GetMaxFrameBytes());
  uint32_t count = static_cast<uint32_t>(original.size());
  uint32_t bytes = static_cast<uint32_t>(encoded.size());
  ASSERT_EQ(encoder->Encode(inputRegion, count, encoded.data(), bytes, 0, 1.0f), kVoNCodecOk) << c.what;
  ASSERT_EQ(bytes, encoded.size());
  int voicedFrames = 0;
  for (int f = 0; f < kFrames; ++f) {
    const uint8_t* frame = &encoded[static_cast<size_t>(f) * encoder->GetMaxFrameBytes()];
    // A pitch byte of 0 marks an unvoiced frame, which has no period to check. Up to three of the
    // 32 may be unvoiced.
    if (frame[0] != 0) {
      ++voicedFrames;
      // 100 to 140 Hz is a period of 57 to 80 samples.
      EXPECT_GT(LpcCodePeriod(frame[0]), 50.0f) << c.what << " frame " << f;
      EXPECT_LT(LpcCodePeriod(frame[0]), 90.0f) << c.what << " frame " << f;
    }
  }
  EXPECT_GE(voicedFrames, kFrames - 3) << c.what;

  std::vector<uint8_t> output(input.size());
  // Two pieces of 4000 samples, so decoding must go on from the first into the second. Lengths
  // count samples but the pointers are to bytes, hence the factor in the offset.
  VoNSampleRegion outputRegion{{output.data(), static_cast<uint32_t>(original.size() / 2)},
                               {output.data() + original.size() / 2 * bytesPerSample,
                                static_cast<uint32_t>(original.size() - original.size() / 2)}};
  count = 0;
  ASSERT_EQ(decoder->Decode(outputRegion, count, encoded.data(), bytes), kVoNCodecOk) << c.what;
  ASSERT_EQ(count, original.size());
  std::vector<int16_t> decoded(original.size());
  for (size_t i = 0; i < decoded.size(); ++i) {
    if (wide) {
      std::memcpy(&decoded[i], &output[i * 2], 2);
    } else {
      decoded[i] = static_cast<int16_t>(static_cast<int8_t>(output[i]) * 256);
    }
  }
  // A vocoder keeps no waveform: the floor is on the loudness envelope,
  // frame by frame in dB, after the first frames' warm-up.
  double envelopeError = 0.0;
  double envelope = 0.0;
  for (int f = 4; f < kFrames; ++f) {
    const size_t begin = static_cast<size_t>(f) * kFrame;
    // Adding 1 keeps the logarithm finite for a silent frame, which then counts as 0 dB.
    const double want = 20.0 * std::log10(voice_test::Rms(original, begin, begin + kFrame) + 1.0);
    const double got = 20.0 * std::log10(voice_test::Rms(decoded, begin, begin + kFrame) + 1.0);
    envelope += want * want;
    envelopeError += (got - want) * (got - want);
  }
  // The error's energy must stay below a tenth of the envelope's, so the typical error in dB is
  // under about 32 percent of the typical level.
  EXPECT_GT(10.0 * std::log10(envelope / envelopeError), 10.0) << c.what;
}

// Covers both sample widths and three of the four coefficient sizes, with frames of 7, 12 and 6
// bytes.
INSTANTIATE_TEST_SUITE_P(Settings, LpcRoundTrips,
                         testing::Values(LpcRoundTripCase{"16-bit samples, 40 bits", 16, 40},
                                         LpcRoundTripCase{"16-bit samples, 80 bits", 16, 80},
                                         LpcRoundTripCase{"8-bit samples, 32 bits", 8, 32}));

// The same input is encoded three times. The second result differs because of the history the
// first left behind; after Reset the bytes must match the first exactly.
TEST(LpcCodec, AResetPacketStartsFromSilenceAgain) {
  const Ref<OpenLPCCodec> codec = MakeLpc();
  std::vector<int16_t> input = voice_test::SpeechLikeSignal(8000, 250);
  uint8_t first[7];
  uint8_t second[7];
  uint8_t afterReset[7];
  uint32_t count = 250;
  uint32_t bytes = 7;
  codec->Encode(RegionOver(input), count, first, bytes, 0, 1.0f);
  count = 250;
  bytes = 7;
  codec->Encode(RegionOver(input), count, second, bytes, 0, 1.0f);
  codec->Reset();
  count = 250;
  bytes = 7;
  codec->Encode(RegionOver(input), count, afterReset, bytes, 0, 1.0f);
  EXPECT_TRUE(std::equal(first, first + 7, afterReset));
  EXPECT_FALSE(std::equal(first, first + 7, second));
}

}  // namespace
