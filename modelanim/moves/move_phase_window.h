#pragma once
// The window of phases one playing move holds of a streamed animation: its
// own ring, so that two characters in one animation stream apart.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "modelanim/skeletal/animation_rt.h"

// The phases of a streamed animation that one playing move holds.
struct MovePhaseWindow {
  void Empty() {
    phases.Clear();
    ringStart = 0;
    firstHeld = 1;
  }

  AutoArray<Ref<AnimationRTPhase>> phases;
  int32_t ringStart = 0;
  int32_t firstHeld = 1;
};

