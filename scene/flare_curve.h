#pragma once
// A short time average of a flare's visibility: samples of the last window
// (0.25 s) plus one interpolated at the window's start, so that a sun going
// behind an obstacle fades out over the window instead of at once.

#include <vector>

class FlareCurve {
 public:
  static constexpr float kWindow = 0.25f;

  struct Sample {
    float time;
    float value;
  };

  // Appends the value at time x and drops what lies before the window.
  void Add(float value, float x);
  // 0 with one sample; else the trapezoid integral over the window.
  float Average() const;
  // The time-averaged value after the clock advanced by step: the last
  // average when the last sample is at the clock's time, a fresh curve
  // when the clock went back.
  float Advance(float value, float step);
  void Reset();

  const std::vector<Sample>& Samples() const { return samples_; }
  float Clock() const { return clock_; }

 private:
  std::vector<Sample> samples_;
  float window_ = kWindow;
  float lastAverage_ = 0.0f;
  float clock_ = 0.0f;
};
