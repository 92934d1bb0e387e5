#pragma once
// The economy's queue of clean-up requests: lifetime passes over a slice of
// the world and the marking of everything for a respawn. Requests are kept
// in order; processing them is not built yet, so a processed request only
// leaves the queue, and processing says once that nothing is behind it.

#include <cstdint>
#include <deque>

class EconomyVariables;

class CleanupQueue {
 public:
  // Request modes.
  static constexpr int32_t kLifetime = 2;
  static constexpr int32_t kMarkAll = 16;
  // Defaults.
  static constexpr float kAvoidance = 50.0f;
  static constexpr int32_t kLifetimeLimit = 50;
  static constexpr float kDefaultLifetime = 30.0f;
  static constexpr float kMaximumLifetime = 31622400.0f;

  struct Request {
    int32_t mode = 0;
    float elapsed = 0.0f;
  };

  // The slice of the world, as fractions of its edge, a lifetime pass covers.
  void SetTimeSlice(float start, float end) {
    sliceStart_ = start;
    sliceEnd_ = end;
  }
  void Queue(int32_t mode, float elapsed) { requests_.push_back(Request{mode, elapsed}); }
  // Takes the first request; false when none was queued.
  bool ProcessOnce();
  void ProcessUntilEmpty() {
    while (ProcessOnce()) {
    }
  }

  bool IsEmpty() const { return requests_.empty(); }
  float SliceStart() const { return sliceStart_; }
  float SliceEnd() const { return sliceEnd_; }
  // Objects deleted since the cycle report last reset it.
  int32_t TotalDeleted() const { return totalDeleted_; }
  void ResetTotalDeleted() { totalDeleted_ = 0; }

  // The globals "CleanupAvoidance", "CleanupLifetimeLimit" and
  // "CleanupLifetimeDefault", read whenever the globals are loaded.
  void ReadGlobals(const EconomyVariables& globals);
  int32_t Avoidance() const { return avoidance_; }
  int32_t LifetimeLimit() const { return lifetimeLimit_; }
  int32_t LifetimeDefault() const { return lifetimeDefault_; }

 private:
  std::deque<Request> requests_;
  float sliceStart_ = 0.0f;
  float sliceEnd_ = 1.0f;
  int32_t totalDeleted_ = 0;
  int32_t avoidance_ = static_cast<int32_t>(kAvoidance);
  int32_t lifetimeLimit_ = kLifetimeLimit;
  int32_t lifetimeDefault_ = static_cast<int32_t>(kDefaultLifetime);
};
