// The engine's shared generator: the draws every user of it sees in turn.

#include "src/system/shared_random_state.h"

#include <gtest/gtest.h>

namespace zrn {
namespace {

TEST(SharedRandomState, DrawsFollowTheLinearCongruentialSequenceInPlace) {
  uint32_t& state = SharedRandomState();
  const uint32_t saved = state;
  state = 1;
  EXPECT_EQ(SharedRandomDraw(), 41u);
  EXPECT_EQ(SharedRandomDraw(), 18467u);
  EXPECT_EQ(SharedRandomDraw(), 6334u);
  EXPECT_EQ(state, 1u * 214013u * 214013u * 214013u + 2531011u * (214013u * 214013u + 214013u + 1u))
      << "three draws advance the one state three times";
  state = 0xFFFFFFFFu;
  EXPECT_LE(SharedRandomDraw(), 32767u) << "a draw keeps 15 bits";
  state = saved;
}

}  // namespace
}  // namespace zrn
