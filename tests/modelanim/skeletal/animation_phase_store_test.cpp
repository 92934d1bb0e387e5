// The phases an evaluation reads through a window of further phases:
// indices outside the window move to its edges, the first phase or, when
// looped, round to the start.

#include "modelanim/skeletal/animation_phase_store.h"

#include <gtest/gtest.h>

namespace animation_phase_store_test {

Ref<AnimationRTPhase> Numbered(int32_t number) {
  Ref<AnimationRTPhase> phase = new AnimationRTPhase;
  BoneTransform transform;
  transform.SetTranslation({static_cast<float>(number), 0, 0});
  phase->transforms.Add(transform);
  return phase;
}

int32_t NumberOf(const AnimationRTPhase* phase) {
  return static_cast<int32_t>(phase->transforms[0].GetTranslation().x);
}

// Ten phases; a ring of four slots whose oldest, at slot 1, holds phase b.
AnimationPhaseStore Store(int32_t firstHeld) {
  AnimationPhaseStore store;
  store.count = 10;
  store.limited = true;
  store.first = Numbered(0);
  store.ring.ringStart = 1;
  store.ring.firstHeld = firstHeld;
  store.ring.phases.Resize(4);
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t phase = (firstHeld + k) % 10;
    store.ring.phases[(1 + k) % 4] = phase == 0 ? store.first : Numbered(phase);
  }
  return store;
}

TEST(AnimationPhaseStore, IndicesOutsideTheWindowMoveToItsEdges) {
  const struct {
    int32_t firstHeld;
    bool looped;
    int32_t previous, next;
    int32_t previousAfter, nextAfter;
  } cases[] = {
      // Window 2 to 5.
      {2, false, 3, 4, 3, 4},
      {2, false, 7, 8, 5, 5},  // beyond its end: its last phase
      {2, true, 7, 8, 5, 0},   // looped: on to the first phase
      {2, false, 1, 1, 0, 2},  // before it: the first phase, then its start
      // Window 7 to 9, wrapping to 0.
      {7, false, 8, 9, 8, 9},
      {7, true, 9, 0, 9, 0},
      {7, false, 3, 4, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstHeld << ": " << c.previous << ", " << c.next);
    const AnimationPhaseStore store = Store(c.firstHeld);
    int32_t previous = c.previous;
    int32_t next = c.next;
    const AnimationRTPhase* a = nullptr;
    const AnimationRTPhase* b = nullptr;
    store.Resolve(store.ring, c.looped, previous, next, a, b);
    EXPECT_EQ(previous, c.previousAfter);
    EXPECT_EQ(next, c.nextAfter);
    EXPECT_EQ(NumberOf(a), c.previousAfter);
    EXPECT_EQ(NumberOf(b), c.nextAfter);
  }
}

TEST(AnimationPhaseStore, WithoutFurtherPhasesBothAreTheFirst) {
  AnimationPhaseStore store;
  store.count = 1;
  store.first = Numbered(0);
  int32_t previous = 3;
  int32_t next = 4;
  const AnimationRTPhase* a = nullptr;
  const AnimationRTPhase* b = nullptr;
  store.Resolve(store.ring, false, previous, next, a, b);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(a, store.first.Get());
  EXPECT_EQ(b, store.first.Get());
}

}  // namespace animation_phase_store_test
