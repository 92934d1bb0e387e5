/*
 * Remembers the states predicted for recent steps and corrects them when the server's state for
 * one of those steps arrives. Record adds a state per step to a ring; Reconcile finds the matching
 * step and shifts it and the later entries by the same error instead of simulating them again.
 * Smooth then blends what is shown towards the new state, at a rate that Reconcile changes after a
 * noticeable correction. Steps must be recorded in rising order, because Reconcile searches from
 * the oldest entry.
 */
#include "entities/prediction_history.h"

#include <cmath>

#include "core/math/quaternion.h"

namespace {

// The float just above 0.01: a correction that moved the shown state by
// more than this starts the blend.
constexpr float kNoticeableCorrection = 0.010000001f;

// For a rotation by an angle the sum is 4(1 - cos angle): 4 at 90 degrees, and about 0.01 at 4
// degrees.
float SquaredDistanceFromIdentity(const Matrix3& m) {
  float sum = 0.0f;
  for (int i = 0; i < 9; ++i) {
    const float d = m.m[i] - kIdentityMatrix3.m[i];
    sum += d * d;
  }
  return sum;
}

Matrix3 HistoryTransposed(const Matrix3& m) {
  Matrix3 result;
  result.SetTransposed(m);
  return result;
}

// Products of rotations drift through rounding; rebuilding the axes keeps the matrix a rotation,
// which using its transpose as the inverse relies on.
Matrix3 Orthonormal(Matrix3 m) {
  m.SetDirectionAndUpFromSelf();
  return m;
}

}  // namespace

PredictionRing::PredictionRing(int log2Capacity)
    : capacity_(1u << log2Capacity), entries_(std::make_unique<PredictedState[]>(capacity_)) {}

uint32_t PredictionRing::Count() const {
  return (write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire)) & Mask();
}

void PredictionRing::Push(const PredictedState& state) {
  // The count is masked, so a completely full ring would look empty. With 8 slots, a push at 6
  // entries drops one first, and the ring never holds more than 6.
  if (Count() >= capacity_ - 2) DropOldest();
  const uint32_t write = write_.load(std::memory_order_relaxed);
  entries_[write & Mask()] = state;
  // Published only after the entry is written, so a reader that sees the new index also sees the
  // state.
  write_.store(write + 1, std::memory_order_release);
}

// Needs a ring that is not empty: otherwise the read index passes the write index and the masked
// count becomes large.
void PredictionRing::DropOldest() { read_.fetch_add(1, std::memory_order_acq_rel); }

PredictedState& PredictionRing::Oldest() { return entries_[read_.load(std::memory_order_acquire) & Mask()]; }

PredictedState& PredictionRing::Newest() {
  return entries_[(write_.load(std::memory_order_acquire) - 1) & Mask()];
}

PredictedState& PredictionRing::At(uint32_t i) {
  return entries_[(read_.load(std::memory_order_acquire) + i) & Mask()];
}

std::unique_ptr<PredictionHistory> PredictionHistory::Create(const PredictionOwner& owner) {
  return std::unique_ptr<PredictionHistory>(new PredictionHistory(owner));
}

PredictionHistory::PredictionHistory(const PredictionOwner& owner)
    : owner_(owner), ring_(kRingLog2Capacity) {}

void PredictionHistory::Record(int32_t step) {
  PredictedState state;
  if (const std::optional<PredictionOwner::BodyState> body = owner_.ActiveBodyState()) {
    state.orientation = body->orientation;
    state.position = body->position;
    state.linearVelocity = body->linearVelocity;
    state.angularVelocity = body->angularVelocity;
  } else {
    state.orientation = owner_.VisualOrientation();
    state.position = owner_.VisualPosition();
  }
  state.step = step;
  ring_.Push(state);
}

void PredictionHistory::Reconcile(const PredictedState& authoritative) {
  if (ring_.Empty()) return;
  const PredictedState newestBefore = ring_.Newest();
  while (!ring_.Empty() && ring_.Oldest().step < authoritative.step) ring_.DropOldest();
  // With steps 5 to 9 recorded and a server state for 7, steps 5 and 6 are dropped and 7 is
  // compared. If step 7 was never recorded, nothing is corrected.
  if (ring_.Empty() || ring_.Oldest().step != authoritative.step) return;

  const PredictedState recorded = ring_.Oldest();
  const Matrix3 rotation = authoritative.orientation * HistoryTransposed(recorded.orientation);
  const Vector3 positionError = authoritative.position - recorded.position;
  // Height is allowed more slack than the ground plane: the server settles
  // a character on its own terrain sample.
  if (std::fabs(positionError.x) <= 1e-6f && std::fabs(positionError.z) <= 1e-6f &&
      std::fabs(positionError.y) <= 0.1f && SquaredDistanceFromIdentity(rotation) <= 1e-6f) {
    return;
  }
  // Only a tenth of the velocity error is applied, while position and orientation are corrected in
  // full.
  const Vector3 linearError = (authoritative.linearVelocity - recorded.linearVelocity) * 0.1f;
  const Vector3 angularError = (authoritative.angularVelocity - recorded.angularVelocity) * 0.1f;
  const uint32_t count = ring_.Count();
  for (uint32_t i = 0; i < count; ++i) {
    PredictedState& entry = ring_.At(i);
    entry.position += positionError;
    entry.orientation = Orthonormal(rotation * entry.orientation);
    entry.linearVelocity += linearError;
    entry.angularVelocity += angularError;
  }

  const PredictedState& newest = ring_.Newest();
  // A squared distance, so the threshold is about 0.1 in length: a shift of 0.2 gives 0.04 and
  // starts the blend, one of 0.05 gives 0.0025 and does not.
  const float moved = (newest.position - newestBefore.position).SquaredSize();
  const float turned =
      SquaredDistanceFromIdentity(newest.orientation * HistoryTransposed(newestBefore.orientation));
  if (moved > kNoticeableCorrection || turned > kNoticeableCorrection) currentBlend_ = correctionBlend_;
}

const PredictedState& PredictionHistory::Smooth(const PredictedState& newState) {
  previousShown_ = currentShown_;
  currentShown_ = newState;
  // At the unit blend the new state is shown as it is: a + (b - a) is not
  // always b in floats, and neither is a quaternion round trip.
  const float t = currentBlend_;
  if (previousShown_.step == -1 || t == 1.0f) return currentShown_;
  // Each call covers the fraction t of the remaining gap: with t = 0.25 a gap of 8 shrinks to 6,
  // then to 4.5 if the target stays. Velocities and step are taken unblended.
  currentShown_.position =
      previousShown_.position + (newState.position - previousShown_.position) * t;
  if (!(previousShown_.orientation == newState.orientation)) {
    // The matrix-to-quaternion conversion gives the conjugate of what
    // ToMatrix takes; conjugating commutes with the interpolation.
    const Quaternion from = QuaternionFromScaledMatrix(previousShown_.orientation);
    const Quaternion to = QuaternionFromScaledMatrix(newState.orientation);
    const Quaternion blended = from.Slerp(to, t);
    currentShown_.orientation = Quaternion(-blended.x, -blended.y, -blended.z, blended.w).ToMatrix();
  }
  return currentShown_;
}
