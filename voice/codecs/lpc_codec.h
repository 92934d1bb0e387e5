#pragma once
// The very low rate voice codec: a linear-prediction vocoder at 8000 Hz.
// Per frame of N samples it sends a pitch code, a gain code with two voicing
// bits and ten quantized reflection coefficients, and it resynthesizes
// speech from a pulse or noise excitation through a lattice filter.
// One object serves either as encoder or as decoder; its state never spans
// packets, as its owner resets it at each one.

#include <array>
#include <cstdint>

#include "voice/codecs/voice_codec.h"

// The pitch byte of a period in samples: 0 (unvoiced) below 25.2 samples,
// 255 from 200 on, logarithmic between.
uint8_t LpcPitchCode(float period);
// The period a pitch byte stands for; 0 for code 0.
float LpcCodePeriod(uint8_t code);

class OpenLPCCodec final : public VoNCodec {
 public:
  static constexpr int32_t kMaxFrameSamples = 666;
  static constexpr int32_t kCoefficients = 10;

  // `frameSamples` is limited to 2 ... kMaxFrameSamples; `coefficientBits`
  // picks the nearest allocation of 32, 40, 48 or 80 bits not below it.
  OpenLPCCodec(int32_t bitsPerSample, int32_t frameSamples, int32_t coefficientBits);

  void GetInfo(VoNCodecInfo& info) const override;
  void Reset() override { resetPending_ = true; }
  int32_t Encode(const VoNSampleRegion& input, uint32_t& samples, uint8_t* output, uint32_t& bytes,
                 int32_t dcOffset, float gain) override;
  uint32_t GetMaxFrameBytes() const override { return static_cast<uint32_t>(frameBytes_); }
  uint32_t GetFrameSamples() const override { return static_cast<uint32_t>(frameSamples_); }
  int32_t Decode(const VoNSampleRegion& output, uint32_t& samples, const uint8_t* input,
                 uint32_t& bytes) override;
  size_t WriteDescriptor(uint8_t* output) const override;

  int32_t CoefficientBits() const { return coefficientBits_; }

 private:
  static constexpr int kBufferCapacity = 1000;
  using Buffer = std::array<float, kBufferCapacity>;
  using Coefficients = std::array<float, kCoefficients + 1>;

  // Second-order filter histories of the input stage and the first
  // pre-emphasis stage.
  struct InputHistory {
    float x1 = 0, x2 = 0;
    float h1 = 0, h2 = 0;
    float y1 = 0, y2 = 0;
    float emphasisIn = 0, emphasisOut = 0;
  };

  ~OpenLPCCodec() override = default;
  void StartAfterReset();
  void EncodeFrame(VoNSampleCursor& reader, int32_t dcOffset, float gain, uint8_t* frame);
  // The period of the segment of N low-passed samples at `start`, 0 when unvoiced.
  float SegmentPeriod(int start) const;
  void DecodeFrame(const uint8_t* frame, VoNSampleCursor& writer);
  int32_t NextNoise();

  const int32_t bitsPerSample_;
  const int32_t frameSamples_;
  int32_t coefficientBits_ = 40;
  std::array<int32_t, kCoefficients> bitAllocation_{};
  int32_t frameBytes_ = 7;
  int32_t bufferLength_ = 0;

  Buffer analysis_{};
  Buffer lowPassed_{};
  Buffer window_{};
  Buffer windowed_{};
  InputHistory history_;
  std::array<float, kCoefficients + 1> autocorrelation_{};
  Coefficients reflection_{};

  float previousPeriod_ = 0;
  float previousGain_ = 0;
  Coefficients previousReflection_{};
  Coefficients latticeState_{};
  float excitation_ = 0;
  int32_t pitchCounter_ = 0;
  uint32_t noiseState_ = 1;
  bool resetPending_ = true;
};
