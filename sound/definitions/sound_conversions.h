#pragma once
// The decibel and semitone conversions of sound values: gains are linear,
// decibels turn into gains as 10^(dB/20), semitones into frequency ratios
// as 2^(s/12). Both run per sound instance, so they go through exp2, which
// is several times cheaper than a general power and as exact in floats.

#include <algorithm>
#include <cmath>

// 10^(x × 0.05) as 2^(x × log2(10) / 20).
inline float DbToLinear(float db) {
  return std::exp2(db * 0.16609640f);
}
// Never below −100 dB, so silence has a finite level.
inline float LinearToDb(float gain) {
  return std::max(20.0f * std::log10(gain + 1e-25f), -100.0f);
}
inline float SemitonesToRatio(float semitones) {
  return std::exp2(semitones * 0.083333336f);
}
