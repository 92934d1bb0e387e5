#pragma once
// The voice codec clients capture with: a thin wrapper over the speex
// library. Narrowband runs at 8000 Hz, wideband at 16000 Hz and
// ultra-wideband at 32000 Hz; a rate between two is served by the higher.
// Each encoded frame is stored behind one length byte.

#include <cstdint>
#include <memory>

#include <speex/speex_bits.h>

#include "voice/codecs/voice_codec.h"

class SpeexCodec final : public VoNCodec {
 public:
  // The largest frame any speex mode has.
  static constexpr uint32_t kMaxFrameSamples = 1024;
  // The length byte is signed.
  static constexpr uint32_t kMaxEncodedFrameBytes = 127;

  explicit SpeexCodec(int32_t sampleRate);

  void GetInfo(VoNCodecInfo& info) const override;
  int32_t Encode(const VoNSampleRegion& input, uint32_t& samples, uint8_t* output, uint32_t& bytes,
                 int32_t dcOffset, float gain) override;
  uint32_t EncodeTestTone(float frequency, uint8_t* output, uint32_t room, uint32_t samples,
                          uint32_t startIndex) override;
  uint32_t GetMaxFrameBytes() const override { return 200; }
  uint32_t GetFrameSamples() const override { return frameSize_; }
  int32_t Decode(const VoNSampleRegion& output, uint32_t& samples, const uint8_t* input,
                 uint32_t& bytes) override;
  size_t WriteDescriptor(uint8_t* output) const override;
  // Limited to 0 ... 10.
  void SetQuality(int32_t quality) override;

  int32_t SampleRate() const { return sampleRate_; }

 private:
  struct StateDeleter {
    void (*destroy)(void*);
    void operator()(void* state) const { destroy(state); }
  };
  using State = std::unique_ptr<void, StateDeleter>;
  // A speex bit packer, initialised and destroyed with its owner.
  class Bits {
   public:
    Bits() { speex_bits_init(&bits_); }
    ~Bits() { speex_bits_destroy(&bits_); }
    Bits(const Bits&) = delete;
    Bits& operator=(const Bits&) = delete;
    SpeexBits* get() { return &bits_; }

   private:
    SpeexBits bits_;
  };

  ~SpeexCodec() override = default;
  // Encodes one frame of `frame` into `output` (at most `room` bytes);
  // returns the bytes written.
  uint32_t EncodeFrame(int16_t* frame, uint8_t* output, uint32_t room);

  int32_t sampleRate_ = 8000;
  uint32_t frameSize_ = 0;
  Bits encoderBits_;
  Bits decoderBits_;
  State encoder_;
  State decoder_;
  int16_t frameSamples_[kMaxFrameSamples] = {};
  float decodedSamples_[kMaxFrameSamples] = {};
};
