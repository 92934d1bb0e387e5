#pragma once
// The process-wide values the World frame keeps for the rest of the
// program: the real-time stamp and frame counter it advances, the last
// frame's step and draw flag, and the script budget per frame.

#include <cstdint>

#include "core/time.h"

struct WorldFrameGlobals {
  // The default script budget per frame, seconds.
  static constexpr float kDefaultScriptBudget = 0.003f;

  // Advanced by the unclamped frame time, rounded to whole milliseconds.
  Time realTime;
  int64_t frameCounter = 0;
  float lastFrameStep = 0.0f;
  bool lastDrawScene = false;
  // A frame statistic the frame clears at its start.
  float frameStatistic = 0.0f;
  float scriptBudget = kDefaultScriptBudget;
};

WorldFrameGlobals& TheWorldFrameGlobals();
// Replaces the script budget and returns the one before.
float SetScriptBudget(float seconds);
