#pragma once
// What a character's moves layer is playing: the primary move, the move it
// blends away from, and how far the blend has gone. The owner keeps one in
// each visual state, so that states interpolate between snapshots.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "modelanim/moves/action_context.h"
#include "modelanim/moves/move_request.h"
#include "modelanim/skeletal/animation_phase_store.h"

// A weight this near 1 counts as 1, this near 0 as 0.
inline constexpr float kMoveWeightOne = 0.999999f;
inline constexpr float kMoveWeightZero = 0.000001f;
// A move faster than this many phases a second passes at once.
inline constexpr float kInstantMoveSpeed = 100000.0f;

struct MovePlayback {
  // A new move id empties the window; the old context is let go, and with
  // notify the new one is told it begins.
  void SetMove(MoveRequest request, bool notify);

  int32_t move = -1;
  Ref<ActionContextBase> context;
  // Phase, 0..1.
  float time = 0.0f;
  // The phase step of the last advance.
  float dtime = 0.0f;
  // The playing move's own window of a streamed animation.
  AnimationRTBufferCopyOnWrite window;
};

struct MoveState {
  // The state between two snapshots at t in [0, 1].
  static void Interpolate(const MoveState& earlier, const MoveState& later, float t, MoveState& result);

  MovePlayback primary;
  MovePlayback secondary;
  // The primary reached its end during the last advance.
  bool finished = false;
  // The weight of the primary, 1 when not blending.
  float primaryFactor = 1.0f;
  // The linear progress primaryFactor is eased from.
  float blendProgress = 1.0f;
};

// The blend curve: 2x² below 1/3, linear in the middle third, 1 − 2(1 − x)²
// above 2/3.
float MoveEase(float x);
// Two phases interpolated along the shorter arc of the unit circle.
float MovePhaseLerp(float a, float b, float t);
