/*
 * Picks a codec class from an info record or a descriptor. Encoder creation always yields a codec,
 * because PCM takes whatever matched nothing else, while decoder creation returns null unless the
 * type byte and length fit.
 */
#include "voice/codecs/codec_factory.h"

#include <cstring>
#include <string_view>

#include "voice/codecs/lpc_codec.h"
#include "voice/codecs/pcm_codec.h"
#include "voice/codecs/speex_codec.h"

namespace {

// Low byte first: 0x40, 0x1F reads as 0x1F40, which is 8000.
uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

}  // namespace

Ref<VoNCodec> CreateEncoder(const VoNCodecInfo& info, int32_t bitsPerSample) {
  // The length is bounded because a name that fills the whole array has no terminating zero.
  const std::string_view name(info.name, strnlen(info.name, sizeof info.name));
  if (info.family == kVoNFamilyVocoder && name.starts_with("Speex")) {
    return Ref<VoNCodec>(new SpeexCodec(info.sampleRate != 0 ? info.sampleRate : 8000));
  }
  if (info.family == kVoNFamilyVocoder && name.find("LPC") != std::string_view::npos) {
    const int32_t frameSamples = info.frameSamples != 0 ? info.frameSamples : 250;
    return Ref<VoNCodec>(new OpenLPCCodec(bitsPerSample, frameSamples, 40));
  }
  return Ref<VoNCodec>(new PCMCodec(8000, bitsPerSample, 500));
}

Ref<VoNCodec> CreateDecoder(size_t length, const uint8_t* descriptor, int32_t bitsPerSample) {
  if (descriptor == nullptr || length == 0) return {};
  const uint8_t type = descriptor[0];
  if (type == kVoNDescriptorPcm && length >= 5) {
    const int32_t rate = ReadU16(descriptor + 1);
    const int32_t frameSamples = ReadU16(descriptor + 3);
    return Ref<VoNCodec>(new PCMCodec(rate, bitsPerSample, frameSamples));
  }
  if (type == kVoNDescriptorSpeex && length >= 3) {
    return Ref<VoNCodec>(new SpeexCodec(ReadU16(descriptor + 1)));
  }
  if (type == kVoNDescriptorLpc && length >= 6) {
    const int32_t rate = ReadU16(descriptor + 1);
    const int32_t frameSamples = ReadU16(descriptor + 3);
    // The codec's constructor would silently clamp a bad frame size and then decode frames of
    // another length than the speaker sent, so it is refused here.
    if (rate == 8000 && frameSamples >= 2 && frameSamples <= OpenLPCCodec::kMaxFrameSamples) {
      return Ref<VoNCodec>(new OpenLPCCodec(bitsPerSample, frameSamples, descriptor[5]));
    }
  }
  return {};
}

// Ten steps per rate: 10 gives 8000 Hz at quality 10, 11 gives 16000 Hz at 1, and 25 gives 32000
// Hz at 5.
SpeexSettings SpeexSettingsForCodecQuality(int32_t codecQuality) {
  if (codecQuality <= 10) return {8000, codecQuality};
  if (codecQuality <= 20) return {16000, codecQuality - 10};
  return {32000, codecQuality - 20};
}
