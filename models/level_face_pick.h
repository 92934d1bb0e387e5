#pragma once
// The face-count search behind a model's level choice, over any reader of
// a level's faces: the model's own levels, or a table of them read once.
//
// The first level wins whenever it fits the budget; otherwise the level
// nearest the budget within the tolerance (a later one on a tie), else the
// last.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace level_face_pick {

// A budget as a whole face count, ties to even; not finite or negative is
// 0. Adding and taking away 2^52 rounds a smaller non-negative double to a
// whole number in the default rounding mode without a library call.
inline int64_t WholeFaces(float value) {
  if (!(value > 0.0f)) return 0;
  constexpr double kRound = 4503599627370496.0;
  const double limited = std::min(static_cast<double>(value), 1e15);
  return static_cast<int64_t>((limited + kRound) - kRound);
}

// facesOf(i) answers level i's faces for every i in [first, count); the
// caller has cut count to the levels there are.
template <class FacesOf>
int32_t Pick(const FacesOf& facesOf, float budget, float tolerance, int32_t first, int32_t count) {
  first = std::max(first, 0);
  if (first >= count) return -1;
  const int32_t firstFaces = facesOf(first);
  if (budget >= static_cast<float>(firstFaces)) return first;
  int64_t allowed =
      tolerance > static_cast<float>(firstFaces) ? firstFaces : WholeFaces(tolerance + 0.5f);
  const int64_t target = WholeFaces(budget);
  int32_t best = -1;
  for (int32_t i = first; i < count; ++i) {
    const int64_t deviation = std::llabs(target - facesOf(i));
    if (deviation <= allowed) {
      allowed = deviation;
      best = i;
    }
  }
  return best >= 0 ? best : count - 1;
}

}  // namespace level_face_pick
