/*
 * Turns sound settings into calls on an output voice. A distance filter's kind and cutoff become
 * the device's filter type, frequency coefficient and inverse Q; an output matrix goes to the
 * voice as it is, and a nonzero result is logged and reported as false. The caller's operation set
 * is passed through with both kinds of call. No state is kept between calls.
 */
#include "sound/system/voice_operations.h"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_variables.h"

namespace Sound {

void ResetVoiceFilter(OutputVoice* voice, uint32_t operationSet) {
  if (voice != nullptr) voice->SetFilterParameters(OutputFilter{}, operationSet);
}

void ApplyDistanceFilter(OutputVoice* voice, const DistanceFilter& filter,
                         const SoundVariables& variables, uint32_t operationSet) {
  if (voice == nullptr) return;
  OutputFilter set;
  switch (filter.Kind()) {
    case kLowPassFilter:
      set.type = OutputFilterType::kLowPass;
      break;
    case kBandPassFilter:
      set.type = OutputFilterType::kBandPass;
      break;
    case kHighPassFilter:
      set.type = OutputFilterType::kHighPass;
      break;
    case kNotchFilter:
      set.type = OutputFilterType::kNotch;
      break;
    default:
      return;
  }
  const float cutoff = filter.GetCutoff(variables);
  const float rate = variables.Get(SampleRateVariableName());
  // A cutoff at or above a sixth of the rate filters nothing worth hearing.
  const float sixth = 6.0f * cutoff;
  const bool audible = rate > 0.0f && std::isfinite(sixth) && std::trunc(sixth) < rate;
  // The coefficient is 2 * sin(pi * cutoff / rate): at 44100 Hz a cutoff of 7000 Hz gives about
  // 0.96. It reaches 1 at a sixth of the rate, so the fallback of 1 continues from there without a
  // jump. The fallback also covers a rate of zero and a cutoff that is not finite.
  set.frequency = audible ? 2.0f * std::sin(cutoff * 3.1415927f / rate) : 1.0f;
  set.oneOverQ = filter.QFactor();
  voice->SetFilterParameters(set, operationSet);
}

bool SetVoiceOutputMatrix(OutputVoice* voice, OutputVoice* destination, uint32_t sourceChannels,
                          uint32_t destinationChannels, const float* matrix,
                          uint32_t operationSet) {
  if (voice == nullptr) return false;
  const uint32_t error = voice->SetOutputMatrix(destination, sourceChannels, destinationChannels,
                                                matrix, operationSet);
  if (error == 0) return true;
  LstF("Error: SetOutputMatrix failed %x, srcChannels: %d, destChannels: %d", error,
       static_cast<int>(sourceChannels), static_cast<int>(destinationChannels));
  return false;
}

float ClampFrequencyRatio(float ratio) {
  return std::clamp(ratio, 0.5f, 2.0f);
}

}  // namespace Sound
