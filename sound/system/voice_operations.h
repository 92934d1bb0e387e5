#pragma once
// What waves, submixes and the wave matrices do to a voice alike: its
// filter cleared or set from a distance filter, its output matrix set, the
// frequency ratio kept within what a voice plays, and how often a moving
// voice's matrix is worth recomputing. A null voice is left alone.

#include <cstdint>

#include "sound/system/output_device.h"

class SoundVariables;

namespace Sound {

class DistanceFilter;

inline constexpr uint32_t kMatrixUpdateMs = 50;

// A low-pass filter at frequency 1: no filtering.
void ResetVoiceFilter(OutputVoice* voice, uint32_t operationSet);
// The filter's kind and its cutoff for the variables ("sampleRate" among
// them); a "no filter" kind leaves the voice as it is.
void ApplyDistanceFilter(OutputVoice* voice, const DistanceFilter& filter,
                         const SoundVariables& variables, uint32_t operationSet);
// False, with "Error: SetOutputMatrix failed %x, srcChannels: %d,
// destChannels: %d" in the report log, when the device refuses.
bool SetVoiceOutputMatrix(OutputVoice* voice, OutputVoice* destination, uint32_t sourceChannels,
                          uint32_t destinationChannels, const float* matrix, uint32_t operationSet);
// Within 0.5 .. 2.
float ClampFrequencyRatio(float ratio);
inline bool IsMatrixUpdateDue(uint32_t elapsedMs) {
  return elapsedMs >= kMatrixUpdateMs;
}

}  // namespace Sound
