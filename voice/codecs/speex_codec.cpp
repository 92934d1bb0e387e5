/*
 * Runs a speex encoder and decoder of one mode over whole frames of 16-bit samples. Encode and
 * EncodeTestTone both fill the shared frame buffer and pass it to EncodeFrame, then store the
 * resulting size in front of the bits; Decode uses that size to walk from frame to frame. Both
 * speex states carry signal history between calls, so frames must go through in stream order.
 */
#include "voice/codecs/speex_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <speex/speex.h>

namespace {

// The caller gets back the rate of the chosen mode, not the one it asked for: 11025 selects
// wideband and reports 16000.
const SpeexMode* ModeForRate(int32_t rate, int32_t& modeRate) {
  if (rate <= 8000) {
    modeRate = 8000;
    return &speex_nb_mode;
  }
  if (rate <= 16000) {
    modeRate = 16000;
    return &speex_wb_mode;
  }
  modeRate = 32000;
  return &speex_uwb_mode;
}

// Clipping comes before the cast because converting a float outside the integer's range is
// undefined. The cast itself drops the fraction, so Decode rounds first.
int16_t ClipToSample(float value) {
  return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

}  // namespace

SpeexCodec::SpeexCodec(int32_t sampleRate)
    : encoder_(nullptr, StateDeleter{speex_encoder_destroy}),
      decoder_(nullptr, StateDeleter{speex_decoder_destroy}) {
  const SpeexMode* mode = ModeForRate(sampleRate, sampleRate_);
  encoder_.reset(speex_encoder_init(mode));
  decoder_.reset(speex_decoder_init(mode));
  int quality = 3;
  int complexity = 2;
  speex_encoder_ctl(encoder_.get(), SPEEX_SET_QUALITY, &quality);
  speex_encoder_ctl(encoder_.get(), SPEEX_SET_COMPLEXITY, &complexity);
  int frameSize = 0;
  speex_encoder_ctl(encoder_.get(), SPEEX_GET_FRAME_SIZE, &frameSize);
  // The lower bound keeps the frame size usable as a divisor in Encode, the upper one keeps a
  // frame inside the two sample buffers.
  frameSize_ = static_cast<uint32_t>(std::clamp(frameSize, 1, static_cast<int>(kMaxFrameSamples)));
  int enhance = 1;
  speex_decoder_ctl(decoder_.get(), SPEEX_SET_ENH, &enhance);
}

void SpeexCodec::GetInfo(VoNCodecInfo& info) const {
  info = VoNCodecInfo{};
  std::snprintf(info.name, sizeof info.name, "%s", "Speex codec");
  info.family = kVoNFamilyVocoder;
  info.subFamily = 7;
  int bitRate = 0;
  // Asked from the encoder at each call, so the figure follows SetQuality.
  speex_encoder_ctl(encoder_.get(), SPEEX_GET_BITRATE, &bitRate);
  info.bitRate = bitRate;
  info.minBitRate = 3950;
  info.maxBitRate = 24600;
  info.bitsPerSample = info.minBitsPerSample = info.maxBitsPerSample = 16;
  info.sampleRate = sampleRate_;
  info.minSampleRate = 8000;
  info.maxSampleRate = 16000;
  info.frameSamples = info.minFrameSamples = info.maxFrameSamples = static_cast<int32_t>(frameSize_);
}

uint32_t SpeexCodec::EncodeFrame(int16_t* frame, uint8_t* output, uint32_t room) {
  // The packer is emptied first so that each frame's bits stand alone behind their own length
  // byte.
  speex_bits_reset(encoderBits_.get());
  speex_encode_int(encoder_.get(), frame, encoderBits_.get());
  // Decode reads the length as a signed byte: 128 would come back as -128 and end its loop.
  const auto limit = static_cast<int>(std::min(room, kMaxEncodedFrameBytes));
  return static_cast<uint32_t>(speex_bits_write(encoderBits_.get(), reinterpret_cast<char*>(output), limit));
}

int32_t SpeexCodec::Encode(const VoNSampleRegion& input, uint32_t& samples, uint8_t* output,
                           uint32_t& bytes, int32_t dcOffset, float gain) {
  // A partial frame counts as a whole one: with 160-sample frames, 200 samples become 2 frames,
  // and the input must hold 320.
  const uint32_t frames = (samples + frameSize_ - 1) / frameSize_;
  const uint32_t needed = frames * frameSize_;
  // Every frame needs its length byte and at least one byte of bits.
  if (input.Samples() < needed || bytes < frames * 2) {
    samples = 0;
    bytes = 0;
    return kVoNCodecNoRoom;
  }
  VoNSampleCursor reader(input, 16);
  uint32_t written = 0;
  for (uint32_t frame = 0; frame < frames; ++frame) {
    for (uint32_t i = 0; i < frameSize_; ++i) {
      frameSamples_[i] = ClipToSample(static_cast<float>(reader.Read() - dcOffset) * gain);
    }
    // The length byte is skipped now and filled in once the encoded size is known.
    uint8_t* lengthByte = output + written;
    const uint32_t frameBytes = EncodeFrame(frameSamples_, lengthByte + 1, bytes - written - 1);
    *lengthByte = static_cast<uint8_t>(frameBytes);
    written += frameBytes + 1;
    // Stops with success when another frame cannot fit; the two counts then tell the caller how
    // far the encoder got. This also keeps the room passed to EncodeFrame at 1 or more, so the
    // unsigned subtraction cannot wrap.
    if (bytes - written < 2) {
      samples = (frame + 1) * frameSize_;
      bytes = written;
      return kVoNCodecOk;
    }
  }
  samples = needed;
  bytes = written;
  return kVoNCodecOk;
}

uint32_t SpeexCodec::EncodeTestTone(float frequency, uint8_t* output, uint32_t room, uint32_t samples,
                                    uint32_t startIndex) {
  const uint32_t frames = (samples + frameSize_ - 1) / frameSize_;
  const float step = frequency * 6.2831855f / static_cast<float>(sampleRate_);
  uint32_t written = 0;
  for (uint32_t frame = 0; frame < frames; ++frame) {
    // A 16-bit entry length, the length byte and at least one byte of bits.
    if (room - written < 4) break;
    for (uint32_t j = 0; j < frameSize_; ++j) {
      // The index runs on across frames, so the sine has no phase jump between them. The first
      // frame starts one frame length after startIndex.
      const float index = static_cast<float>(startIndex + j + frameSize_ * (frame + 1));
      frameSamples_[j] = static_cast<int16_t>(std::sin(step * index) * 25000.0f);
    }
    uint8_t* entry = output + written;
    const uint32_t frameBytes = EncodeFrame(frameSamples_, entry + 3, room - written - 3);
    // The entry length covers the length byte and the bits but not its own two bytes: 20 bytes of
    // bits are stored as 21, 0, 20 and take 23 bytes in all.
    const uint32_t entryLength = frameBytes + 1;
    entry[0] = static_cast<uint8_t>(entryLength);
    entry[1] = static_cast<uint8_t>(entryLength >> 8);
    entry[2] = static_cast<uint8_t>(frameBytes);
    written += 3 + frameBytes;
  }
  return written;
}

int32_t SpeexCodec::Decode(const VoNSampleRegion& output, uint32_t& samples, const uint8_t* input,
                           uint32_t& bytes) {
  if (output.Samples() < frameSize_) {
    samples = 0;
    bytes = 0;
    return kVoNCodecNoRoom;
  }
  VoNSampleCursor writer(output, 16);
  const uint32_t asked = samples;
  uint32_t produced = 0;
  uint32_t consumed = 0;
  while (writer.Remaining() >= frameSize_ && consumed < bytes) {
    // A zero or negative length, or one running past the input, ends the loop with the frames
    // decoded so far and leaves that length byte unconsumed.
    const auto frameBytes = static_cast<int8_t>(input[consumed]);
    // A frame's length is checked against the bytes given before it is decoded.
    if (frameBytes <= 0 || static_cast<uint32_t>(frameBytes) > bytes - consumed - 1) break;
    speex_bits_read_from(decoderBits_.get(), reinterpret_cast<const char*>(input + consumed + 1), frameBytes);
    // A frame that fails to decode becomes silence but still counts in full, so later audio keeps
    // its place in time.
    if (speex_decode(decoder_.get(), decoderBits_.get(), decodedSamples_) != 0) {
      std::fill(decodedSamples_, decodedSamples_ + frameSize_, 0.0f);
    }
    for (uint32_t i = 0; i < frameSize_; ++i) {
      writer.Write(ClipToSample(std::nearbyint(decodedSamples_[i])));
    }
    consumed += 1 + static_cast<uint32_t>(frameBytes);
    produced += frameSize_;
    // Tested after the frame is written, so even a request for 0 samples decodes one frame if
    // there is input.
    if (produced >= asked) break;
  }
  samples = produced;
  bytes = consumed;
  return kVoNCodecOk;
}

size_t SpeexCodec::WriteDescriptor(uint8_t* output) const {
  if (output != nullptr) {
    // No frame length is sent, since the mode fixes it. The rate sent is the mode's own, which
    // ModeForRate maps back to the same mode.
    output[0] = kVoNDescriptorSpeex;
    output[1] = static_cast<uint8_t>(sampleRate_);
    output[2] = static_cast<uint8_t>(sampleRate_ >> 8);
  }
  return 3;
}

void SpeexCodec::SetQuality(int32_t quality) {
  int limited = std::clamp(quality, 0, 10);
  speex_encoder_ctl(encoder_.get(), SPEEX_SET_QUALITY, &limited);
}
