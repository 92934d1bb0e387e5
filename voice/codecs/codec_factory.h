#pragma once
// Building codecs: the speaker's encoder from the info record it asks for,
// and a listener's decoder from the descriptor a speaker announced.

#include <cstddef>
#include <cstdint>

#include "core/ref_count.h"
#include "voice/codecs/voice_codec.h"

// The bits per sample the voice system hands to the PCM and LPC codecs.
constexpr int32_t kVoNDefaultBitsPerSample = 16;

// A name beginning with "Speex" of family 3 gives speex at the record's rate
// (8000 Hz when 0); a name containing "LPC" of family 3 the LPC codec with
// the record's frame samples (250 when 0); anything else PCM at 8000 Hz.
Ref<VoNCodec> CreateEncoder(const VoNCodecInfo& info,
                            int32_t bitsPerSample = kVoNDefaultBitsPerSample);
// Null for a descriptor no codec understands.
Ref<VoNCodec> CreateDecoder(size_t length, const uint8_t* descriptor,
                            int32_t bitsPerSample = kVoNDefaultBitsPerSample);

// The speex rate and quality the capture side derives from the server's
// voice codec quality.
struct SpeexSettings {
  int32_t sampleRate = 8000;
  int32_t quality = 3;
};
SpeexSettings SpeexSettingsForCodecQuality(int32_t codecQuality);
