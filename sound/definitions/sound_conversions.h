#pragma once
// The decibel and semitone conversions of sound values: gains are linear,
// decibels turn into gains as 10^(dB/20), semitones into frequency ratios
// as 2^(s/12).

#include <algorithm>
#include <cmath>

inline float DbToLinear(float db) {
  return std::pow(10.0f, db * 0.05f);
}
// Never below −100 dB, so silence has a finite level.
inline float LinearToDb(float gain) {
  return std::max(20.0f * std::log10(gain + 1e-25f), -100.0f);
}
inline float SemitonesToRatio(float semitones) {
  return std::pow(2.0f, semitones * 0.083333336f);
}
