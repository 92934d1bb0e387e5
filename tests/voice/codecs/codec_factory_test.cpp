/*
 * Checks how voice codecs are chosen on both sides of a connection. An encoder is picked from a
 * wished name, family, rate and frame length, and a wish that matches nothing still yields the PCM
 * codec. A decoder is picked from the descriptor bytes alone and is refused when they are too
 * short, of an unknown type or out of range. A round trip then feeds each encoder's own descriptor
 * to the decoder factory and compares the two, and the last cases map a single quality number to a
 * Speex rate and quality.
 */
#include "voice/codecs/codec_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A rate or frame length of 0 means no wish, and the codec fills in its own. The name is cut to
// fit its array.
VoNCodecInfo InfoFor(const char* name, int32_t family, int32_t rate, int32_t frameSamples) {
  VoNCodecInfo info;
  std::strncpy(info.name, name, sizeof info.name - 1);
  info.family = family;
  info.sampleRate = rate;
  info.frameSamples = frameSamples;
  return info;
}

// The wish in asked, followed by what the codec made from it must report about itself.
struct EncoderCase {
  const char* what;
  VoNCodecInfo asked;
  const char* name;
  int32_t rate;
  int32_t frameSamples;
};

class Encoders : public testing::TestWithParam<EncoderCase> {};

// GetInfo is asked of the finished codec, so the test sees the settings in effect, not the wish.
TEST_P(Encoders, TheNameAndFamilyChooseTheCodec) {
  const EncoderCase& c = GetParam();
  const Ref<VoNCodec> codec = CreateEncoder(c.asked);
  ASSERT_TRUE(codec) << c.what;
  VoNCodecInfo info;
  codec->GetInfo(info);
  EXPECT_STREQ(info.name, c.name) << c.what;
  EXPECT_EQ(info.sampleRate, c.rate) << c.what;
  EXPECT_EQ(info.frameSamples, c.frameSamples) << c.what;
}

// Part of a name is enough, as "Speex" and "my LPC" show, but the family must fit too: Speex with
// family 1 ends up as PCM. Speex frames last 20 ms, 320 samples at 16000 Hz and 160 at 8000. The
// PCM fallback ignores the wished 48000 Hz and 960 samples and keeps 8000 and 500.
INSTANTIATE_TEST_SUITE_P(
    Cases, Encoders,
    testing::Values(EncoderCase{"speex at its rate", InfoFor("Speex codec", 3, 16000, 0), "Speex codec", 16000, 320},
                    EncoderCase{"speex without a rate", InfoFor("Speex", 3, 0, 0), "Speex codec", 8000, 160},
                    EncoderCase{"speex of another family", InfoFor("Speex codec", 1, 8000, 0), "PCM codec (48kbit)",
                                8000, 500},
                    EncoderCase{"LPC of its frame", InfoFor("OpenLPC codec", 3, 8000, 200), "OpenLPC codec", 8000, 200},
                    EncoderCase{"LPC without a frame", InfoFor("my LPC", 3, 0, 0), "OpenLPC codec", 8000, 250},
                    EncoderCase{"anything else", InfoFor("Opus", 3, 48000, 960), "PCM codec (48kbit)", 8000, 500}));

struct DecoderCase {
  const char* what;
  std::vector<uint8_t> descriptor;
  const char* name;  // null: no decoder
  int32_t rate;
  int32_t frameSamples;
};

class Decoders : public testing::TestWithParam<DecoderCase> {};

// The empty descriptor may pass a null pointer with length 0, so the factory has to look at the
// length before the first byte.
TEST_P(Decoders, TheDescriptorChoosesTheCodecOrNone) {
  const DecoderCase& c = GetParam();
  const Ref<VoNCodec> codec = CreateDecoder(c.descriptor.size(), c.descriptor.data());
  if (c.name == nullptr) {
    EXPECT_FALSE(codec) << c.what;
    return;
  }
  ASSERT_TRUE(codec) << c.what;
  VoNCodecInfo info;
  codec->GetInfo(info);
  EXPECT_STREQ(info.name, c.name) << c.what;
  EXPECT_EQ(info.sampleRate, c.rate) << c.what;
  EXPECT_EQ(info.frameSamples, c.frameSamples) << c.what;
}

// The first byte is the type: 1 PCM, 2 LPC, 4 Speex. A little-endian rate follows, 0x40 0x1F being
// 0x1F40 = 8000, and for PCM and LPC a frame length, 0x9A 0x02 being 0x029A = 666. LPC takes 2 to
// 666 samples inclusive, so both ends are tried with their neighbours 1 and 667. Bytes beyond what
// Speex needs are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decoders,
    testing::Values(DecoderCase{"PCM", {1, 0x40, 0x1F, 0xF4, 0x01}, "PCM codec (48kbit)", 8000, 500},
                    DecoderCase{"PCM cut short", {1, 0x40, 0x1F, 0xF4}, nullptr, 0, 0},
                    DecoderCase{"speex", {4, 0x80, 0x3E}, "Speex codec", 16000, 320},
                    DecoderCase{"speex with more bytes", {4, 0x40, 0x1F, 9, 9}, "Speex codec", 8000, 160},
                    DecoderCase{"speex cut short", {4, 0x40}, nullptr, 0, 0},
                    DecoderCase{"LPC", {2, 0x40, 0x1F, 250, 0, 40}, "OpenLPC codec", 8000, 250},
                    DecoderCase{"LPC at 16000 Hz", {2, 0x80, 0x3E, 250, 0, 40}, nullptr, 0, 0},
                    DecoderCase{"LPC of 2 samples", {2, 0x40, 0x1F, 2, 0, 40}, "OpenLPC codec", 8000, 2},
                    DecoderCase{"LPC of 666 samples", {2, 0x40, 0x1F, 0x9A, 0x02, 40}, "OpenLPC codec", 8000, 666},
                    DecoderCase{"LPC of 1 sample", {2, 0x40, 0x1F, 1, 0, 40}, nullptr, 0, 0},
                    DecoderCase{"LPC of 667 samples", {2, 0x40, 0x1F, 0x9B, 0x02, 40}, nullptr, 0, 0},
                    DecoderCase{"LPC cut short", {2, 0x40, 0x1F, 250, 0}, nullptr, 0, 0},
                    DecoderCase{"an unknown type", {3, 0x40, 0x1F, 250, 0, 40}, nullptr, 0, 0},
                    DecoderCase{"nothing", {}, nullptr, 0, 0}));

// The descriptor is all the decoder factory is given here, so whatever shapes the frames has to be
// in it.
TEST(CodecFactory, EveryEncodersDescriptorBuildsAMatchingDecoder) {
  for (const VoNCodecInfo& asked : {InfoFor("Speex codec", 3, 32000, 0), InfoFor("OpenLPC codec", 3, 0, 320),
                                    InfoFor("PCM", 1, 0, 0)}) {
    const Ref<VoNCodec> encoder = CreateEncoder(asked);
    uint8_t descriptor[kVoNMaxDescriptorBytes] = {};
    const size_t length = encoder->WriteDescriptor(descriptor);
    const Ref<VoNCodec> decoder = CreateDecoder(length, descriptor);
    ASSERT_TRUE(decoder) << asked.name;
    VoNCodecInfo encoderInfo;
    VoNCodecInfo decoderInfo;
    encoder->GetInfo(encoderInfo);
    decoder->GetInfo(decoderInfo);
    EXPECT_STREQ(decoderInfo.name, encoderInfo.name);
    EXPECT_EQ(decoderInfo.sampleRate, encoderInfo.sampleRate);
    EXPECT_EQ(decoderInfo.frameSamples, encoderInfo.frameSamples);
    // For LPC this size depends on the coefficient bits. If they were lost on the way, the decoder
    // would cut the stream into frames at the wrong places.
    EXPECT_EQ(decoder->GetMaxFrameBytes(), encoder->GetMaxFrameBytes());
  }
}

struct QualityCase {
  int32_t codecQuality;
  int32_t rate;
  int32_t quality;
};

class SpeexQualities : public testing::TestWithParam<QualityCase> {};

// Qualities 1 to 10 stay at 8000 Hz, 11 to 20 use 16000 and 21 to 30 use 32000, each band counting
// from 1 to 10 again. So 11 gives quality 1, while 20 gives 10 and not the 0 of a plain remainder.
TEST_P(SpeexQualities, EachTenStepsOfQualityDoubleTheRate) {
  const SpeexSettings settings = SpeexSettingsForCodecQuality(GetParam().codecQuality);
  EXPECT_EQ(settings.sampleRate, GetParam().rate);
  EXPECT_EQ(settings.quality, GetParam().quality);
}

INSTANTIATE_TEST_SUITE_P(Qualities, SpeexQualities,
                         testing::Values(QualityCase{3, 8000, 3}, QualityCase{10, 8000, 10}, QualityCase{11, 16000, 1},
                                         QualityCase{20, 16000, 10}, QualityCase{21, 32000, 1},
                                         QualityCase{30, 32000, 10}));

}  // namespace
