#pragma once
// How a client keeps a car it simulates itself, but another machine owns,
// on the owner's path: the owner's engine, brake and steering replayed
// from the received history, steering towards where the owner will be,
// and the body nudged towards the newest state of its own prediction ring
// before each physics step. Nothing of it runs on the owning machine.

#include <cstdint>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"

class CarDataHistory;

// The signed angle from b's heading to a's (headings from x over z),
// within -pi ... pi.
float HeadingAngleBetween(const Vector3& a, const Vector3& b);

// The steering (of the car's largest angle) that turns the car's axles
// onto the path: `front` and `back` are how far the front and back axle
// centres have to move (x and z), `forward` the car's forward axis and
// `reversing` whether it drives backwards. The axle that leads weighs more
// (its ratio to the other, held to 1.2 ... 2.0); 0 when either axle moves
// 0.1 m or less.
float SteeringTowards(const Vector3& front, const Vector3& back, const Vector3& forward, bool reversing,
                      float steeringAngleMax);

// The owner's controls at a time of the history.
struct OwnerControls {
  float engineForce = 0.0f;
  float brakeForce = 0.0f;
  float steering = 0.0f;
};
// The car values the owner sent for the time: engine force, brake force
// and the steering, which travels as its float's bit pattern in the held
// value. False when the history has none there.
bool OwnerControlsAt(const CarDataHistory& history, int32_t time, OwnerControls& controls);

// The owner's controls as a received position update tells them: the
// update carries the owner's wishes, not its forces, so the engine force is
// the thrust wished for at the most force the car's tyres carry, pushing
// the way the gear drives (none in neutral), the brake the full one while
// no thrust is wished, and the steering the wished one.
OwnerControls OwnerControlsOfUpdate(float thrustWanted, float turnWanted, int32_t gearDirection,
                                    float driveForceCeiling, float brakeForceMax);
// Files the controls as the history's car values at the time (the steering
// as its float's bit pattern), the inverse of OwnerControlsAt.
void RecordOwnerControls(CarDataHistory& history, int32_t time, const OwnerControls& controls);

// One step's body state of this client's own simulation.
struct PredictedBodyState {
  Matrix3 orientation = kIdentityMatrix3;
  Vector3 position;
  Vector3 velocity;
  Vector3 angularVelocity;
};

// The ring of the body states this client's simulation recorded, one per
// physics step, newest last.
class PredictedBodyRing {
 public:
  static constexpr size_t kCapacity = 64;
  // The body is at least this far from the newest state: it is put there.
  static constexpr float kSnapDistance = 2.0f;
  // Otherwise it moves this share of the way (and turns as much).
  static constexpr float kBlend = 0.1f;

  void Record(const PredictedBodyState& state);
  bool Empty() const { return states_.empty(); }
  size_t Size() const { return states_.size(); }
  const PredictedBodyState& Newest() const { return states_.back(); }
  const PredictedBodyState& At(size_t index) const { return states_[index]; }
  void Clear() { states_.clear(); }

  // The body takes the newest state's velocities; 2 m or more away it
  // takes its place outright, else it moves 0.1 of the way there and the
  // ring is moved (and turned) the rest of the way back onto the body, so
  // that its newest state is the corrected body. Nothing with an empty
  // ring.
  void CorrectBody(PredictedBodyState& body);

 private:
  std::vector<PredictedBodyState> states_;
};
