/*
 * Switches a playback to a requested move and supplies the easing and phase arithmetic used for
 * blending.
 */
#include "modelanim/moves/move_state.h"

#include <cmath>

void MovePlayback::SetMove(MoveRequest request, bool notify) {
  if (request.move != move) window = AnimationRTBufferCopyOnWrite();
  move = request.move;
  context = std::move(request.context);
  if (notify && context) context->OnStart();
}

float MoveEase(float x) {
  constexpr float kThird = 1.0f / 3.0f;
  if (x < kThird) return 2.0f * x * x;
  if (x > 2.0f * kThird) return 1.0f - 2.0f * (1.0f - x) * (1.0f - x);
  return 2.0f / 9.0f + (5.0f / 3.0f) * (x - kThird);
}

float MovePhaseLerp(float a, float b, float t) {
  if (std::fabs(a - b) <= 0.5f) return (1.0f - t) * a + t * b;
  float result;
  // The smaller phase gets a whole turn added: 0.9 to 0.1 at t 0.75 gives 0.225 + 0.825 = 1.05,
  // wrapped to 0.05.
  if (a - b >= 0.5f) {
    result = (1.0f - t) * a + t * (b + 1.0f);
  } else {
    result = (1.0f - t) * (a + 1.0f) + t * b;
  }
  if (result >= 1.0f) result -= 1.0f;
  return result;
}
