#pragma once
// The state history of the entity this machine controls itself. The entity
// runs ahead of the authoritative state that the network brings later; each
// step's state is recorded under its step number, and when the authoritative
// state of a step arrives the later records are corrected by the error and a
// short visual blend hides a noticeable jump.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"

struct PredictedState {
  Matrix3 orientation = kIdentityMatrix3;
  Vector3 position;
  Vector3 linearVelocity;
  Vector3 angularVelocity;
  uint32_t flags = 0;
  Vector3 extra0;
  Vector3 extra1;
  Matrix3 correction = kIdentityMatrix3;
  // -1: no state.
  int32_t step = -1;
};

// What the history reads from its owner when it records a step.
class PredictionOwner {
 public:
  struct BodyState {
    Matrix3 orientation;
    Vector3 position;
    Vector3 linearVelocity;
    Vector3 angularVelocity;
  };
  virtual ~PredictionOwner() = default;
  // The physics body's transform and velocities while the body exists and
  // is active; nothing otherwise.
  virtual std::optional<BodyState> ActiveBodyState() const = 0;
  // Orientation and position of the owner's current visual state.
  virtual Matrix3 VisualOrientation() const = 0;
  virtual Vector3 VisualPosition() const = 0;
};

// A ring of states, allocated once. The counters are atomic so that a
// reader on another thread sees a consistent count.
class PredictionRing {
 public:
  explicit PredictionRing(int log2Capacity);

  uint32_t Capacity() const { return capacity_; }
  uint32_t Count() const;
  bool Empty() const { return Count() == 0; }
  // Drops the oldest entry first when capacity - 2 or more are held.
  void Push(const PredictedState& state);
  void DropOldest();
  PredictedState& Oldest();
  PredictedState& Newest();
  // The i-th entry counted from the oldest.
  PredictedState& At(uint32_t i);

 private:
  uint32_t Mask() const { return capacity_ - 1; }

  const uint32_t capacity_;
  std::unique_ptr<PredictedState[]> entries_;
  std::atomic<uint32_t> write_{0};
  std::atomic<uint32_t> read_{0};
};

class PredictionHistory {
 public:
  static constexpr int kRingLog2Capacity = 10;  // 1024 entries

  // Made once, when the owner becomes the controlled entity; the owner
  // outlives its history.
  static std::unique_ptr<PredictionHistory> Create(const PredictionOwner& owner);

  // After each simulation step of the owner.
  void Record(int32_t step);
  // The authoritative state of a step.
  void Reconcile(const PredictedState& authoritative);
  // The state to show for the owner's new state.
  const PredictedState& Smooth(const PredictedState& newState);
  // Moves the current blend towards the target blend by the owner's
  // per-step factor.
  void AdvanceBlend(float factor) { currentBlend_ += (targetBlend_ - currentBlend_) * factor; }

  const PredictionRing& Ring() const { return ring_; }
  PredictionRing& Ring() { return ring_; }
  float CurrentBlend() const { return currentBlend_; }

 private:
  explicit PredictionHistory(const PredictionOwner& owner);

  const PredictionOwner& owner_;
  PredictionRing ring_;
  float correctionBlend_ = 0.1f;
  float targetBlend_ = 1.0f;
  float currentBlend_ = 1.0f;
  PredictedState previousShown_;
  PredictedState currentShown_;
};
