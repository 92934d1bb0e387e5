#pragma once
// A move of an output matrix from where it is to the plain 2D matrix over
// a span of game time, applied once a calculation until it has arrived.

#include <cstdint>
#include <vector>

#include "core/time.h"

namespace Sound {

class MatrixFade {
 public:
  // Towards the 2D matrix of `sources` x `destinations`; a negative
  // duration sets `current` to it at once.
  void Start(std::vector<float>& current, int32_t destinations, int32_t sources, float seconds,
             Time now);
  // The matrix at `now`; once past the end the target, copied once.
  void Apply(std::vector<float>& current, Time now);
  bool IsApplied() const { return applied_; }

 private:
  Time end_;
  float reciprocal_ = 1.0f;
  std::vector<float> start_;
  std::vector<float> target_;
  bool applied_ = true;
};

}  // namespace Sound
