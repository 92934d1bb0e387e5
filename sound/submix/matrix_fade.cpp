/*
 * Blends a matrix linearly from its values at Start to the default matrix; Start fixes both ends
 * and the end time, and Apply writes the blend for the time it is given.
 */
#include "sound/submix/matrix_fade.h"

#include <algorithm>

#include "sound/panning/layout_matrix.h"

namespace Sound {

void MatrixFade::Start(std::vector<float>& current, int32_t destinations, int32_t sources,
                       float seconds, Time now) {
  target_.assign(static_cast<size_t>(std::max(destinations, 0) * std::max(sources, 0)), 0.0f);
  DefaultMatrix(MatrixView{target_.data(), sources, destinations});
  if (seconds < 0.0f) {
    current = target_;
    applied_ = true;
    return;
  }
  start_ = current;
  start_.resize(target_.size(), 0.0f);
  end_ = now.AddSeconds(seconds);
  reciprocal_ = 1.0f / std::max(seconds, 0.001f);
  applied_ = false;
}

void MatrixFade::Apply(std::vector<float>& current, Time now) {
  if (applied_) return;
  if (now < end_) {
    // The share of the fade still to go: from 1.0 to 0.5 over 2 s, with 0.5 s left, r is 0.25 and
    // the value 0.625.
    const float r = end_.DiffSeconds(now) * reciprocal_;
    current.resize(target_.size(), 0.0f);
    for (size_t i = 0; i < target_.size(); ++i)
      current[i] = target_[i] - r * (target_[i] - start_[i]);
    return;
  }
  current = target_;
  applied_ = true;
}

}  // namespace Sound
