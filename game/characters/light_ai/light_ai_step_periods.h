#pragma once
// How often a light AI character steps and thinks by its squared distance
// to the nearest observer cluster: less often the farther it is; beyond
// 1,000 m it sleeps, and its periods are set back to the nearest ones for
// when it wakes.

#include <cstddef>

struct LightAIStepPeriods {
  // Seconds.
  float simulation = 0.1f;
  float ai = 0.2f;
  bool awake = true;
};

// The period pairs of the distance bands, nearest first.
inline constexpr size_t kLightAIStepBands = 4;
inline constexpr LightAIStepPeriods kLightAIStepBandPeriods[kLightAIStepBands] = {
    {0.1f, 0.2f, true}, {0.2f, 0.5f, true}, {0.5f, 1.0f, true}, {1.0f, 2.0f, true}};

inline LightAIStepPeriods LightAIStepPeriodsAt(float distance2) {
  LightAIStepPeriods periods = kLightAIStepBandPeriods[0];
  if (distance2 >= 5625.0f && distance2 < 40000.0f) {
    periods = kLightAIStepBandPeriods[1];
  } else if (distance2 >= 40000.0f && distance2 < 360000.0f) {
    periods = kLightAIStepBandPeriods[2];
  } else if (distance2 >= 360000.0f && distance2 < 1000000.0f) {
    periods = kLightAIStepBandPeriods[3];
  }
  // Not a number compares false everywhere: the nearest periods, asleep.
  periods.awake = distance2 <= 1000000.0f;
  return periods;
}

// A value eased towards its target by (target - value) x deltaT, never more
// than 0.07 in one step.
inline float LightAISmoothedStep(float value, float target, float deltaT) {
  float change = (target - value) * deltaT;
  if (change > 0.07f) change = 0.07f;
  if (change < -0.07f) change = -0.07f;
  // A change that is no number leaves the value.
  return change == change ? value + change : value;
}
