#pragma once
// One-dimensional value noise, used by the flicker of lights and flares.

#include <cstdint>

// A pseudo-random value in (-1, 1] for an integer.
float IntegerNoise(int32_t i);
// Integer noise blended smoothly between neighbouring integers.
float SmoothNoise(float t);
// The sum of octaves of smooth noise, each at twice the frequency and
// `persistence` times the weight of the one before.
float FractalNoise(float t, int octaves, float persistence);

struct FlickerNoise {
  float offset = 0.0f;  // seconds added to the time
  int octaves = 1;
  float persistence = 0.5f;
  float amplitude = 0.0f;
};

// The intensity factor of a flickering light at a time in seconds:
// 1 - (fractal noise + 1) / 2 * amplitude.
float FlickerFactor(const FlickerNoise& flicker, float timeSeconds);
