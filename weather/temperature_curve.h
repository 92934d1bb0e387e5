#pragma once
// One yearly temperature curve: n values, value k for the middle of the
// k-th of n equal parts of the year, blended cyclically.

#include <vector>

class ParamEntry;

class TemperatureCurve {
 public:
  TemperatureCurve() = default;
  explicit TemperatureCurve(std::vector<float> values) : values_(std::move(values)) {}

  // The array member of the class; a count other than 12 is reported and
  // kept, and so is every item that does not read as a number.
  void Load(const ParamEntry& owner, const char* arrayName);
  // x the fraction of the year, in [0, 1); 0 for an empty curve.
  float Evaluate(float x) const;
  const std::vector<float>& Values() const { return values_; }

 private:
  std::vector<float> values_;
};
