/*
 * Keeps a 16-slot ring of frame durations and one shared record of frame values, created on first
 * use, whose script budget can be swapped.
 */
#include "world/world_frame_globals.h"

#include <algorithm>
#include <cmath>

void FrameDurations::Add(float milliseconds) {
  // A clock step that is not finite would stay in every readout for 16 frames.
  if (!std::isfinite(milliseconds) || milliseconds < 0.0f) return;
  durations_[static_cast<size_t>(next_)] = milliseconds;
  next_ = (next_ + 1) % kFrames;
  // After 20 accepted calls count_ stays at 16 and next_ is 4, the oldest entry and the next
  // overwritten.
  count_ = std::min(count_ + 1, kFrames);
}

float FrameDurations::Average() const {
  if (count_ == 0) return 0.0f;
  float sum = 0.0f;
  // Slots fill from 0, so the first count_ entries are valid before and after the ring wraps.
  for (int i = 0; i < count_; ++i) sum += durations_[static_cast<size_t>(i)];
  return sum / static_cast<float>(count_);
}

float FrameDurations::Longest() const {
  float longest = 0.0f;
  for (int i = 0; i < count_; ++i) longest = std::max(longest, durations_[static_cast<size_t>(i)]);
  return longest;
}

WorldFrameGlobals& TheWorldFrameGlobals() {
  static WorldFrameGlobals globals;
  return globals;
}

float SetScriptBudget(float seconds) {
  WorldFrameGlobals& globals = TheWorldFrameGlobals();
  const float previous = globals.scriptBudget;
  globals.scriptBudget = seconds;
  return previous;
}
