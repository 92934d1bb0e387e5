#pragma once
// The engine's one shared pseudo-random state: a 32-bit linear
// congruential generator every user advances in place.
//
// Users draw on the thread that renders; a user on another thread needs
// its own guard. Sharing the state is what keeps the draw order of the
// material and effect code the same from run to run.

#include <cstdint>

namespace zrn {

// The state, advanced as state * 214013 + 2531011 (modulo 2^32).
uint32_t& SharedRandomState();

// Advances the shared state once and answers (state >> 16) & 0x7fff.
uint32_t SharedRandomDraw();

}  // namespace zrn
