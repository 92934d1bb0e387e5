#pragma once
// The interface every voice codec shares: the recorder encodes captured
// samples into frames with it, the replayer decodes received frames back.
// A speaker describes its codec to listeners with a small descriptor, from
// which each listener builds its decoder (codec_factory.h).

#include <cstddef>
#include <cstdint>

#include "core/ref_count.h"
#include "voice/codecs/sample_region.h"

// Results of Encode and Decode.
enum VoNCodecResult : int32_t {
  kVoNCodecOk = 0,
  // Too few input samples, or too little room for what the call produces;
  // both counts are then 0 and nothing is consumed.
  kVoNCodecNoRoom = 5,
};

// Codec families as the info record names them.
enum VoNCodecFamily : int32_t {
  kVoNFamilyPcm = 1,
  kVoNFamilyVocoder = 3,
};

// The first byte of a codec descriptor.
enum VoNDescriptorType : uint8_t {
  kVoNDescriptorPcm = 1,
  kVoNDescriptorLpc = 2,
  kVoNDescriptorSpeex = 4,
};

// The largest descriptor any codec writes.
constexpr size_t kVoNMaxDescriptorBytes = 6;

struct VoNCodecInfo {
  char name[64] = {};
  int32_t family = 0;
  int32_t subFamily = 0;
  int32_t bitRate = 0;
  int32_t minBitRate = 0;
  int32_t maxBitRate = 0;
  int32_t bitsPerSample = 0;
  int32_t minBitsPerSample = 0;
  int32_t maxBitsPerSample = 0;
  int32_t sampleRate = 0;
  int32_t minSampleRate = 0;
  int32_t maxSampleRate = 0;
  int32_t frameSamples = 0;
  int32_t minFrameSamples = 0;
  int32_t maxFrameSamples = 0;
};

// The voice-mask values a client hands to its encoder.
struct VoNVoiceMask {
  float spectralWeight = -1.0f;
  float pitchScale = -1.0f;
  float whisper = -1.0f;
  float robotic = -1.0f;
};

class VoNCodec : public RefCountSafe {
 public:
  virtual void GetInfo(VoNCodecInfo& info) const = 0;
  // Forgets the signal history, so the next frame starts from silence.
  virtual void Reset() {}
  // Encodes from `input`: `samples` in is the count asked for, out the count
  // taken (rounded up as the codec needs); `bytes` in is the room at
  // `output`, out the bytes written. Each sample is first taken as
  // (sample - dcOffset) * gain.
  virtual int32_t Encode(const VoNSampleRegion& input, uint32_t& samples, uint8_t* output,
                         uint32_t& bytes, int32_t dcOffset, float gain) = 0;
  // Writes frames of a test tone as packet entries; returns the bytes written.
  virtual uint32_t EncodeTestTone(float frequency, uint8_t* output, uint32_t room, uint32_t samples,
                                  uint32_t startIndex) {
    return 0;
  }
  virtual uint32_t GetMaxFrameBytes() const = 0;
  virtual uint32_t GetFrameSamples() const = 0;
  // Decodes `bytes` at `input` into `output`: `samples` in is the count asked
  // for, out the count written; `bytes` out is the count consumed.
  virtual int32_t Decode(const VoNSampleRegion& output, uint32_t& samples, const uint8_t* input,
                         uint32_t& bytes) = 0;
  // Writes the descriptor to `output` (at least kVoNMaxDescriptorBytes) when
  // given; returns its length.
  virtual size_t WriteDescriptor(uint8_t* output) const = 0;
  virtual void SetVoiceMask(const VoNVoiceMask& mask) {}
  virtual void SetQuality(int32_t quality) {}
  virtual bool IsVoiceDetected() const { return false; }

 protected:
  ~VoNCodec() override = default;
};
