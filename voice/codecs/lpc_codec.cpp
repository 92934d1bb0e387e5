/*
 * Codes speech as short frames holding a pitch byte, a gain byte with two voicing bits, and ten
 * packed reflection coefficients. Encoding filters new samples into a sliding buffer, derives the
 * coefficients and the pitch from it and packs them; decoding unpacks them and drives a lattice
 * filter with pulses or noise, gliding from the previous frame's values. Both directions keep
 * state from frame to frame, so frames must be handled in order, and both restart through the same
 * pending reset.
 */
#include "voice/codecs/lpc_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kPi = 3.14159265358979f;
// Pitch codes cover a factor of 8 in period, from 25 up to just under 200 samples.
constexpr float kLogRange = 2.0794415416798357f;  // ln 8
// The pitch search looks at every fifth sample, so its longest lag of 40 stands for 200 samples.
constexpr int kPitchDecimation = 5;
constexpr int kMaxPitchLag = 40;

struct Allocation {
  int32_t totalBits;
  std::array<int32_t, OpenLPCCodec::kCoefficients> bits;
};

// Each row's bits must add up to its total, because the packing starts at the total and counts
// down to 0. Rows must stay in rising order for AllocationFor, and no entry may exceed 8, since a
// coefficient is rounded to one byte before it is shortened.
constexpr Allocation kAllocations[] = {
    {32, {5, 5, 5, 4, 3, 3, 2, 2, 2, 1}},
    {40, {6, 5, 5, 5, 4, 4, 3, 3, 3, 2}},
    {48, {7, 6, 6, 5, 5, 4, 4, 4, 4, 3}},
    {80, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
};

// Rounds a request up to the next row: 33 gets the 40-bit row, and anything above 80 gets the last
// one.
const Allocation& AllocationFor(int32_t requestedBits) {
  for (const Allocation& allocation : kAllocations) {
    if (requestedBits <= allocation.totalBits) return allocation;
  }
  return kAllocations[3];
}

// The low 8 bits of the nearest integer (ties to even). Degenerate values
// (a near-singular analysis) are kept within range rather than converted
// out of range.
uint32_t LowByteOfRounded(float value) {
  if (!std::isfinite(value)) return 0;
  const float limited = std::clamp(value, -1.0e9f, 1.0e9f);
  // Negative values keep their two's complement byte: -3 becomes 0xFD, which the decoder's int8_t
  // cast reads back as negative.
  return static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(limited))) & 0xFFu;
}

// The coefficient field: bytes of a little-endian bit register, coefficient
// 1 in its most significant used bits.
void SetRegisterBits(uint8_t* field, int position, int count, uint32_t value) {
  // Only sets ones and never clears, so the field must be zeroed beforehand. Bit 10 of the
  // register is bit 2 of byte 1, and a value may straddle two bytes.
  for (int i = 0; i < count; ++i) {
    const int bit = position + i;
    if ((value >> i) & 1u) field[bit / 8] = static_cast<uint8_t>(field[bit / 8] | 1u << (bit % 8));
  }
}

uint32_t GetRegisterBits(const uint8_t* field, int position, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const int bit = position + i;
    value |= static_cast<uint32_t>((field[bit / 8] >> (bit % 8)) & 1u) << i;
  }
  return value;
}

}  // namespace

uint8_t LpcPitchCode(float period) {
  // Written as a negation so that NaN also gives 0, the code for no pitch.
  if (!(period > 0.0f)) return 0;
  // The scale is logarithmic: a period of 50 is a third of the way from 25 to 200, giving code 85,
  // which LpcCodePeriod turns back into about 49.9.
  const float code = std::trunc(256.0f * std::log(period * 0.04f) / kLogRange);
  return static_cast<uint8_t>(std::clamp(code, 0.0f, 255.0f));
}

float LpcCodePeriod(uint8_t code) {
  return code == 0 ? 0.0f : std::exp(static_cast<float>(code) / 256.0f * kLogRange) * 25.0f;
}

OpenLPCCodec::OpenLPCCodec(int32_t bitsPerSample, int32_t frameSamples, int32_t coefficientBits)
    : bitsPerSample_(bitsPerSample), frameSamples_(std::clamp(frameSamples, 2, kMaxFrameSamples)) {
  const Allocation& allocation = AllocationFor(coefficientBits);
  coefficientBits_ = allocation.totalBits;
  bitAllocation_ = allocation.bits;
  // Coefficient bits rounded up to whole bytes, plus the pitch and gain bytes: 40 bits make 7
  // bytes. The largest row makes 12, the size of the frame copy in Decode.
  frameBytes_ = (coefficientBits_ + 7) / 8 + 2;
  // One and a half frames, so that half a frame of older samples stays in view: 250 samples give
  // 375.
  bufferLength_ = frameSamples_ * 3 / 2;
}

void OpenLPCCodec::GetInfo(VoNCodecInfo& info) const {
  info = VoNCodecInfo{};
  std::snprintf(info.name, sizeof info.name, "%s", "OpenLPC codec");
  info.family = kVoNFamilyVocoder;
  info.subFamily = 7;
  // With 7-byte frames of 250 samples, 32 frames a second make 1792 bits.
  info.bitRate = frameBytes_ * (8000 / frameSamples_) * 8;
  info.minBitRate = 960;
  info.maxBitRate = 4800;
  info.bitsPerSample = bitsPerSample_;
  info.minBitsPerSample = 8;
  info.maxBitsPerSample = 16;
  info.sampleRate = info.minSampleRate = info.maxSampleRate = 8000;
  info.frameSamples = frameSamples_;
  info.minFrameSamples = 160;
  info.maxFrameSamples = 400;
}

void OpenLPCCodec::StartAfterReset() {
  resetPending_ = false;
  const int length = bufferLength_;
  for (int i = 0; i < length; ++i) {
    // A scaled Hamming window, which tapers the buffer's ends before the autocorrelation. The
    // constructor's minimum of 2 frame samples makes the length at least 3, so the divisor is
    // never 0.
    window_[i] = (0.54f - 0.46f * std::cos(2.0f * kPi * static_cast<float>(i) / static_cast<float>(length - 1))) *
                 1.5863f;
  }
  analysis_.fill(0.0f);
  lowPassed_.fill(0.0f);
  history_ = InputHistory{};
  previousPeriod_ = 0.0f;
  previousGain_ = 0.0f;
  previousReflection_.fill(0.0f);
  latticeState_.fill(0.0f);
  excitation_ = 0.0f;
  pitchCounter_ = 0;
  // A fixed seed, so the noise sequence is the same after each reset.
  noiseState_ = 1;
}

int32_t OpenLPCCodec::Encode(const VoNSampleRegion& input, uint32_t& samples, uint8_t* output,
                             uint32_t& bytes, int32_t dcOffset, float gain) {
  const auto frame = static_cast<uint32_t>(frameSamples_);
  // Rounds up to whole frames: 600 samples at 250 a frame are 3 frames, so the input region must
  // hold 750, and 750 is what the caller gets back in samples.
  const uint32_t frames = (samples + frame - 1) / frame;
  const uint32_t produced = frames * static_cast<uint32_t>(frameBytes_);
  if (input.Samples() < frames * frame || bytes < produced) {
    samples = 0;
    bytes = 0;
    return kVoNCodecNoRoom;
  }
  if (resetPending_) StartAfterReset();
  reflection_.fill(0.0f);
  VoNSampleCursor reader(input, bitsPerSample_);
  for (uint32_t i = 0; i < frames; ++i) {
    EncodeFrame(reader, dcOffset, gain, output + i * static_cast<uint32_t>(frameBytes_));
  }
  samples = frames * frame;
  bytes = produced;
  return kVoNCodecOk;
}

void OpenLPCCodec::EncodeFrame(VoNSampleCursor& reader, int32_t dcOffset, float gain, uint8_t* frame) {
  const int n = frameSamples_;
  const int length = bufferLength_;
  const int first = length - n;
  const bool wide = bitsPerSample_ > 8;
  const float scale = gain * (wide ? 1.0f / 32768.0f : 1.0f / 128.0f) * 0.9459783f;

  // High-pass into the analysis buffer, low-pass of that for the pitch.
  InputHistory& h = history_;
  // Only the newest frame is filtered; the samples before it were filtered last time and moved to
  // the front at the end of that call.
  for (int i = first; i < length; ++i) {
    const int32_t difference = reader.Read() - dcOffset;
    const int32_t wrapped = wide ? static_cast<int16_t>(difference) : static_cast<int8_t>(difference);
    const float x = static_cast<float>(wrapped) * scale;
    // The terms x - 2 * x1 + x2 cancel for a constant input, so an offset left after dcOffset dies
    // away.
    const float high = x - 2.0f * h.x1 + h.x2 + 1.889039f * h.h1 - 0.8948743f * h.h2;
    h.x2 = h.x1;
    h.x1 = x;
    h.h2 = h.h1;
    h.h1 = high;
    analysis_[i] = high;
    const float low = 0.04699658f * high + 1.6696186f * h.y1 - 0.71661526f * h.y2;
    h.y2 = h.y1;
    h.y1 = low;
    lowPassed_[i] = low;
  }

  // Two equal pre-emphasis stages; only the first one's history carries over.
  float secondIn = 0.0f;
  float secondOut = 0.0f;
  for (int i = first; i < length; ++i) {
    const float d1 = 1.584f * analysis_[i];
    const float o1 = 0.7222222f * d1 + 0.6944444f * h.emphasisOut - 0.6944444f * h.emphasisIn;
    h.emphasisIn = d1;
    h.emphasisOut = o1;
    const float d2 = 1.584f * o1;
    const float o2 = 0.7222222f * d2 + 0.6944444f * secondOut - 0.6944444f * secondIn;
    secondIn = d2;
    secondOut = o2;
    analysis_[i] = o2;
  }

  // Windowed into a separate array, because the tail of analysis_ is needed unwindowed for the
  // next frame.
  for (int i = 0; i < length; ++i) windowed_[i] = analysis_[i] * window_[i];
  for (int k = 0; k <= kCoefficients; ++k) {
    float sum = 0.0f;
    for (int i = 0; i + k < length; ++i) sum += windowed_[i] * windowed_[i + k];
    autocorrelation_[k] = sum;
  }

  // Levinson-Durbin recursion for the reflection coefficients.
  const Coefficients& r = autocorrelation_;
  Coefficients predictor{};
  float error = r[0];
  for (int i = 1; i <= kCoefficients; ++i) {
    float t = r[i];
    for (int j = 1; j < i; ++j) t += predictor[j] * r[i - j];
    t = -t;
    // Silence has no energy to divide by; the recursion stops here instead of producing NaN.
    if (error == 0.0f) {
      reflection_[i] = t;
      break;
    }
    const float k = t / error;
    reflection_[i] = k;
    // The update pairs entry j with entry i - j, so it needs the old values; done in place it
    // would mix old and new ones.
    Coefficients previous = predictor;
    predictor[i] = k;
    for (int j = 1; j < i; ++j) predictor[j] = previous[j] + k * previous[i - j];
    // What the predictor cannot explain yet: a coefficient of 0.5 leaves 75 percent of the energy.
    error *= 1.0f - k * k;
  }
  // Rounding can push the remainder slightly below 0, where the square root would be NaN.
  const float frameGain = std::sqrt(std::max(error, 0.0f));

  // Two segments of a full frame each that overlap by about half: with 250 samples they cover 0 to
  // 249 and 125 to 374.
  const float olderPeriod = SegmentPeriod(0);
  const float newerPeriod = SegmentPeriod(first);
  float period = 0.0f;
  if (olderPeriod > 0.0f && newerPeriod > 0.0f) {
    // One period is sent for both halves: 60 and 70 give 65. If only one segment has a pitch its
    // value is used alone, and the voicing bits below tell which.
    period = (olderPeriod + newerPeriod) / 2.0f;
  } else {
    period = olderPeriod > 0.0f ? olderPeriod : newerPeriod;
  }

  std::fill(frame, frame + frameBytes_, uint8_t{0});
  frame[0] = LpcPitchCode(period);
  const float gainLog = std::trunc(256.0f * std::log(1.0f + 0.1718f * frameGain));
  const auto gainStep = static_cast<uint32_t>(std::clamp(gainLog, 0.0f, 255.0f));
  // Rounds to a multiple of 4 to free the two low bits for voicing; the limit stops 255 from
  // rounding up to 256. A gain of 5 gives step 158 and code 160, decoded as about 5.05.
  const uint32_t gainCode = std::min((gainStep + 2u) & ~3u, 0xFCu);
  frame[1] = static_cast<uint8_t>(gainCode | (olderPeriod > 0.0f ? 1u : 0u) | (newerPeriod > 0.0f ? 2u : 0u));

  uint8_t* field = frame + 2;
  // Fills from the top bits down, so the tenth coefficient ends at bit 0, where DecodeFrame starts
  // reading.
  int position = coefficientBits_;
  for (int j = 1; j <= kCoefficients; ++j) {
    const int bits = bitAllocation_[j - 1];
    position -= bits;
    float v = reflection_[j];
    // The arcsine, scaled to -1..1, gives the first two coefficients finer steps near the ends,
    // and the decoder's sine undoes it. With 6 bits, 0.5 becomes 0.333, then code 11, and comes
    // back as about 0.514.
    if (j <= 2) v = std::asin(std::clamp(v, -1.0f, 1.0f)) * 2.0f * 0.3183098861837907f;
    v *= 127.0f;
    const auto step = static_cast<float>(1 << (8 - bits));
    v += v >= 0.0f ? 0.4f * step : 0.6f * step;
    SetRegisterBits(field, position, bits, LowByteOfRounded(v) >> (8 - bits));
  }

  // Keeps the newest half frame as the older part of the next buffer; it must come after the pitch
  // search, which reads the whole of lowPassed_.
  std::copy(analysis_.begin() + n, analysis_.begin() + length, analysis_.begin());
  std::copy(lowPassed_.begin() + n, lowPassed_.begin() + length, lowPassed_.begin());
}

float OpenLPCCodec::SegmentPeriod(int start) const {
  const int n = frameSamples_;
  std::array<float, kBufferCapacity / kPitchDecimation + 1> decimated{};
  int count = 0;
  for (int i = 0; i < n; i += kPitchDecimation) decimated[count++] = lowPassed_[start + i];
  // When the frame size is no multiple of 5, one more sample is collected than compared: 252
  // samples give 51 and use 50.
  const int used = n / kPitchDecimation;
  // Lag 40 is compared with a right-hand neighbour of 0.
  std::array<float, kMaxPitchLag + 2> r{};
  for (int lag = 0; lag <= kMaxPitchLag; ++lag) {
    float sum = 0.0f;
    for (int i = 0; i + lag < used; ++i) sum += decimated[i] * decimated[i + lag];
    r[lag] = sum;
  }
  int best = 0;
  float bestSum = 0.0f;
  for (int lag = 6; lag <= kMaxPitchLag; ++lag) {
    // Only a strict local peak counts, and peaks are ranked by the sum with both neighbours, so a
    // broad peak can beat a narrow higher one.
    if (!(r[lag] > r[lag - 1] && r[lag] > r[lag + 1])) continue;
    const float sum = r[lag - 1] + r[lag] + r[lag + 1];
    if (sum > bestSum) {
      bestSum = sum;
      best = lag;
    }
  }
  float centre = 1.0f;
  float energyRatio = 0.0f;
  if (best != 0) {
    const float a = static_cast<float>(best);
    // The weighted mean places the peak between lags: values 0.5, 1 and 0.8 at lags 9, 10 and 11
    // give 10.13, a period of about 50.7 samples.
    centre = ((a - 1.0f) * r[best - 1] + a * r[best] + (a + 1.0f) * r[best + 1]) /
             (r[best - 1] + r[best] + r[best + 1]);
    if (r[0] != 0.0f) energyRatio = r[best] / r[0];
  }
  // A quiet segment must repeat itself much more clearly before it counts as voiced.
  const float threshold = r[0] > 0.002f ? 0.25f : 0.6f;
  if (centre > 5.0f && centre < 41.0f && energyRatio > threshold) return 5.0f * centre;
  return 0.0f;
}

int32_t OpenLPCCodec::Decode(const VoNSampleRegion& output, uint32_t& samples, const uint8_t* input,
                             uint32_t& bytes) {
  const auto frameBytes = static_cast<uint32_t>(frameBytes_);
  const auto frame = static_cast<uint32_t>(frameSamples_);
  const uint32_t frames = (bytes + frameBytes - 1) / frameBytes;
  // Empty input is refused here, whereas Encode accepts 0 samples and produces 0 bytes.
  if (frames == 0 || output.Samples() < frames * frame) {
    samples = 0;
    bytes = 0;
    return kVoNCodecNoRoom;
  }
  if (resetPending_) StartAfterReset();
  VoNSampleCursor writer(output, bitsPerSample_);
  uint32_t consumed = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    // A short last frame is read as if zeros followed it, never past the input.
    std::array<uint8_t, 12> frameData{};
    const uint32_t available = std::min(frameBytes, bytes - consumed);
    std::copy(input + consumed, input + consumed + available, frameData.begin());
    consumed += available;
    DecodeFrame(frameData.data(), writer);
  }
  samples = frames * frame;
  bytes = consumed;
  return kVoNCodecOk;
}

int32_t OpenLPCCodec::NextNoise() {
  // A linear congruential generator that relies on unsigned wraparound; its result is between 0
  // and 32767.
  noiseState_ = noiseState_ * 1103515245u + 12345u;
  return static_cast<int32_t>((noiseState_ >> 16) & 0x7FFFu);
}

void OpenLPCCodec::DecodeFrame(const uint8_t* frame, VoNSampleCursor& writer) {
  const int n = frameSamples_;
  const int half = n / 2;
  const float period = LpcCodePeriod(frame[0]);
  const float halfPeriods[2] = {(frame[1] & 1u) ? period : 0.0f, (frame[1] & 2u) ? period : 0.0f};
  const float frameGain = (std::exp(static_cast<float>(frame[1] & 0xFCu) / 256.0f) - 1.0f) * 5.820721769499418f;

  Coefficients k{};
  const uint8_t* field = frame + 2;
  int position = 0;
  for (int j = kCoefficients; j >= 1; --j) {
    const int bits = bitAllocation_[j - 1];
    const uint32_t code = GetRegisterBits(field, position, bits);
    position += bits;
    // Moves the code to the top of the byte so that its highest bit becomes the sign: the 6-bit
    // code 110000 becomes 0xC0, which is -64, or -0.5.
    const auto top = static_cast<int8_t>(static_cast<uint8_t>(code << (8 - bits)));
    k[j] = static_cast<float>(top) / 128.0f;
    if (j <= 2) k[j] = std::sin(k[j] * 1.5707963267948966f);
  }
  Coefficients inUse = previousReflection_;
  Coefficients step{};
  // The coefficients glide over the whole frame, avoiding a jump in the filter at the frame's
  // edge.
  for (int j = 1; j <= kCoefficients; ++j) step[j] = (k[j] - previousReflection_[j]) / static_cast<float>(n);

  const float fullScale = bitsPerSample_ > 8 ? 32767.0f : 127.0f;
  const auto bufferLength = static_cast<float>(bufferLength_);
  for (int h = 0; h < 2; ++h) {
    // An odd frame gives its second half the extra sample.
    const int halfSamples = h == 0 ? half : n - half;
    const float target = halfPeriods[h];
    const float steps = static_cast<float>(std::max(half, 1));
    float gainInUse = previousGain_;
    // The gain glide is finished in the first half: previousGain_ then equals the frame's gain,
    // and the second half's step is 0.
    const float gainStep = (frameGain - previousGain_) / steps;
    const float amplitude = std::sqrt((target != 0.0f ? target : 3.0f) / bufferLength);
    float periodInUse = target;
    float periodStep = 0.0f;
    // The period glides only between two voiced halves; after an unvoiced one it starts at the
    // target at once.
    if (previousPeriod_ != 0.0f && target != 0.0f) {
      periodInUse = previousPeriod_;
      periodStep = (target - previousPeriod_) / steps;
    }
    // Makes the next voiced half begin with a fresh pulse.
    if (periodInUse == 0.0f) pitchCounter_ = 0;
    for (int i = 0; i < halfSamples; ++i) {
      float u;
      if (periodInUse == 0.0f) {
        u = (static_cast<float>(NextNoise()) / 32768.0f - 0.5f) * gainInUse * amplitude;
      } else {
        if (pitchCounter_ == 0) {
          // Each pulse starts at a quarter of the scaled gain and falls in a straight line towards
          // minus a quarter, so it adds little offset.
          excitation_ = 0.25f * gainInUse * amplitude;
          pitchCounter_ = static_cast<int32_t>(periodInUse);
        } else {
          --pitchCounter_;
          excitation_ -= gainInUse / periodInUse * 0.5f * amplitude;
        }
        u = excitation_;
      }
      // Has to run from the last stage down: each stage reads the state below it before the next
      // step overwrites that state.
      for (int j = kCoefficients; j >= 1; --j) {
        u -= inUse[j] * latticeState_[j - 1];
        latticeState_[j] = latticeState_[j - 1] + inUse[j] * u;
      }
      latticeState_[0] = u;
      // Limits only the written sample; the filter state above keeps the full value.
      const float limited = std::clamp(u, -0.9999f, 0.9999f);
      writer.Write(static_cast<int32_t>(std::nearbyint(limited * fullScale)));
      periodInUse += periodStep;
      gainInUse += gainStep;
      for (int j = 1; j <= kCoefficients; ++j) inUse[j] += step[j];
    }
    previousPeriod_ = target;
    previousGain_ = frameGain;
  }
  // Stores the exact decoded values, not the stepped ones, so that rounding errors do not build up
  // over frames.
  previousReflection_ = k;
}

// With a null output it only reports the size. The bits written are the chosen row's total, not
// the requested number, so a decoder built from them picks the same row.
size_t OpenLPCCodec::WriteDescriptor(uint8_t* output) const {
  if (output != nullptr) {
    output[0] = kVoNDescriptorLpc;
    output[1] = static_cast<uint8_t>(8000 & 0xFF);
    output[2] = static_cast<uint8_t>(8000 >> 8);
    output[3] = static_cast<uint8_t>(frameSamples_);
    output[4] = static_cast<uint8_t>(frameSamples_ >> 8);
    output[5] = static_cast<uint8_t>(coefficientBits_);
  }
  return 6;
}
