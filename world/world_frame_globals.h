#pragma once
// The process-wide values the World frame keeps for the rest of the
// program: the real-time stamp and frame counter it advances, the last
// frame's step and draw flag, and the script budget per frame.

#include <array>
#include <cstdint>

#include "core/time.h"

// The durations of the last frames in milliseconds, for the frame-rate
// readouts.
class FrameDurations {
 public:
  static constexpr int kFrames = 16;
  void Add(float milliseconds);
  // Over the frames recorded so far; 0 before the first.
  float Average() const;
  float Longest() const;

 private:
  std::array<float, kFrames> durations_{};
  int count_ = 0;
  int next_ = 0;
};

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
  FrameDurations frameDurations;
};

WorldFrameGlobals& TheWorldFrameGlobals();
// Replaces the script budget and returns the one before.
float SetScriptBudget(float seconds);
