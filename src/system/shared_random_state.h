#pragma once
// The engine's one random generator state, shared by the renderer, the
// effects and the materials that make noise: every user steps the same
// 32-bit value, on the thread that renders.

#include <cstdint>

namespace zrn {

// One state for the whole process (an inline function's static is shared by
// every translation unit).
inline uint32_t& SharedRandomState() {
  static uint32_t state = 1;
  return state;
}

// Steps the shared state once and answers the next value in 0..32767.
inline uint32_t NextSharedRandom() {
  uint32_t& state = SharedRandomState();
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFFu;
}

}  // namespace zrn
