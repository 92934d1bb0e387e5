#pragma once
// The decibel and semitone conversions of sound values: gains are linear,
// decibels turn into gains as 10^(dB/20), semitones into frequency ratios
// as 2^(s/12). Both run for every sound instance prepared, so they go
// through an inline 2^x: the whole part of x goes straight into the
// exponent and the fraction through a polynomial, within 2e-7 of the exact
// value and the same on every machine.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// 2^x; outside the normal range of floats (and for NaN) the library's.
inline float SoundExp2(float x) {
  if (!(x >= -126.0f && x <= 127.0f)) return std::exp2(x);
  // Rounded through a positive sum, without a branch on the sign: sounds
  // draw their sign at random.
  const int32_t whole = static_cast<int32_t>(x + 126.5f) - 126;
  const float f = x - static_cast<float>(whole);
  // 2^f for |f| <= 0.5, a minimax polynomial of degree 6, evaluated in
  // pairs of terms so that its steps do not wait on each other.
  const float f2 = f * f;
  const float low = 1.0f + 6.931472028550421e-1f * f;
  const float mid = 2.402264791363012e-1f + 5.550332471162809e-2f * f;
  const float high =
      (9.618437357674640e-3f + 1.339887440266574e-3f * f) + 1.535336188319500e-4f * f2;
  const float p = low + f2 * (mid + f2 * high);
  return p * std::bit_cast<float>(static_cast<uint32_t>(whole + 127) << 23);
}

// 10^(x × 0.05) as 2^(x × log2(10) / 20).
inline float DbToLinear(float db) {
  return SoundExp2(db * 0.16609640f);
}
// Never below −100 dB, so silence has a finite level.
inline float LinearToDb(float gain) {
  return std::max(20.0f * std::log10(gain + 1e-25f), -100.0f);
}
inline float SemitonesToRatio(float semitones) {
  return SoundExp2(semitones * 0.083333336f);
}
