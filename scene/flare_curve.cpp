/*
 * Smooths a value over a sliding time window held as samples in ascending time. Advance moves the
 * clock and passes the value to Add, which trims the samples to the window; Average then
 * integrates what is left.
 */
#include "scene/flare_curve.h"

#include <algorithm>

void FlareCurve::Add(float value, float x) {
  samples_.push_back({x, value});
  size_t first = 0;
  while (first < samples_.size() && x - samples_[first].time > window_) ++first;
  if (first == 0 || first >= samples_.size()) return;
  // The sample before the window moves to the window's start, its value
  // interpolated towards the first sample inside.
  Sample& before = samples_[first - 1];
  const Sample& inside = samples_[first];
  const float start = x - window_;
  const float span = inside.time - before.time;
  // With samples at 0, 0.1 and 0.3 and a window of 0.25, start is 0.05 and t is 0.5: the oldest
  // sample takes the value halfway to the second.
  const float t = span > 0.0f ? std::clamp((start - before.time) / span, 0.0f, 1.0f) : 1.0f;
  before.value = before.value + (inside.value - before.value) * t;
  before.time = start;
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(first - 1));
}

float FlareCurve::Average() const {
  if (samples_.size() < 2) return 0.0f;
  float integral = 0.0f;
  for (size_t i = 1; i < samples_.size(); ++i) {
    integral += (samples_[i].time - samples_[i - 1].time) *
                (samples_[i].value + samples_[i - 1].value) * 0.5f;
  }
  return integral / window_;
}

float FlareCurve::Advance(float value, float step) {
  clock_ += step;
  if (!samples_.empty() && samples_.back().time == clock_) return lastAverage_;
  // Add's trimming relies on ascending times, so older samples cannot stay.
  if (!samples_.empty() && clock_ < samples_.back().time) samples_.clear();
  Add(value, clock_);
  if (samples_.size() >= 2) {
    lastAverage_ = Average();
    return lastAverage_;
  }
  return value;
}

void FlareCurve::Reset() {
  samples_.clear();
  window_ = kWindow;
  lastAverage_ = 0.0f;
  clock_ = 0.0f;
}
