/*
 * One process-wide state is stepped in place; from its initial 1, the first draw gives 41.
 */
#include "src/system/shared_random_state.h"

namespace zrn {

uint32_t& SharedRandomState() {
  static uint32_t state = 1;
  return state;
}

uint32_t SharedRandomDraw() {
  uint32_t& state = SharedRandomState();
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7fffu;
}

}  // namespace zrn
