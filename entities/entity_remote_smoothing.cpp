// Taking a received position: at once, or as a pending state whose error
// each step closes a rate-limited part of.

#include <algorithm>
#include <cmath>

#include "entities/entity.h"
#include "entities/entity_messages.h"
#include "entities/entity_network.h"
#include "entities/entity_type.h"
#include "network/manager/remote_states_history.h"
#include "objects/object_network.h"

namespace {

// Compared with squared lengths, so it stands for 0.1 per second, in linear and in angular speed
// alike.
constexpr float kMovingSpeedSquared = 0.01f;
// A pure rotation has a squared sum of 3, so anything below this can only be an orientation that
// was left all zero.
constexpr float kNoOrientationSquared = 0.01f;

float SquaredSum(const Matrix3& m) {
  float sum = 0.0f;
  for (const float cell : m.m) sum += cell * cell;
  return sum;
}

Matrix3 Difference(const Matrix3& a, const Matrix3& b) {
  Matrix3 result;
  for (int i = 0; i < 9; ++i) result.m[i] = a.m[i] - b.m[i];
  return result;
}

Vector3 ClampEach(const Vector3& v, float limit) {
  return {std::clamp(v.x, -limit, limit), std::clamp(v.y, -limit, limit), std::clamp(v.z, -limit, limit)};
}

// A state that came with no time stamp is filed under no time too.
int32_t HistoryKey(const NetworkMessageUpdatePositionVehicle& message) {
  return message.time == NetworkMessageUpdatePositionVehicle::kNoTime ? NetworkMessageUpdatePositionVehicle::kNoTime
                                                                      : message.simulationLength;
}

}  // namespace

// The position error gives 0 to 4 and the received speed adds up to 2, capped at 4 together. With
// no position error z is 4 and only the speed part remains; from a squared error of 15.75 on, z is
// 0 and the result is 4 whatever the speed. A squared error of 7.875 gives y 8.125 and z 2, so
// about 2 plus the speed part.
float RotationCorrectionFactor(float pendingSpeedSquared, float posErrorSquared) {
  const float a = pendingSpeedSquared > 25.0f  ? 2.0f
                  : pendingSpeedSquared > 4.0f ? 1.3f
                  : pendingSpeedSquared > 0.25f ? 1.5f
                                                : 0.0f;
  const float y = std::clamp(16.0f - posErrorSquared, 0.25f, 16.0f);
  const float z = (y - 0.25f) * 0.06349207f * 4.0f;
  return std::min(4.0f, (4.0f - z) + a);
}

Matrix4 Entity::ComposeRemoteTransform(const Matrix3& orientation, const Vector3& position,
                                       const EntityVisualState& target) const {
  Matrix4 transform;
  transform.position = position + GetReferencePointOffset(orientation);
  // A scaled object's all-zero orientation means the sender sent none: keep ours.
  const bool none = HasScalableTransform() && SquaredSum(orientation) < kNoOrientationSquared;
  transform.orientation = none ? target.Orientation() : orientation;
  return transform;
}

// The velocity is stored at once, while the inertia and momentum that follow from it are only
// marked as due, together with the orientation they must be worked out for. Without a shape there
// is no inertia to turn, so nothing is marked.
void Entity::SetAngularVelocity(const Vector3& angularVelocity, const Matrix3& orientation) {
  angVelocity_ = angularVelocity;
  if (GetShape() == nullptr) return;
  inertiaOrientation_ = orientation;
  inertiaPending_ = true;
}

// Works from the orientation saved by SetAngularVelocity, not the current one. It is const yet
// writes the cached values, so those members have to stay mutable.
void Entity::SettlePendingInertia() const {
  inertiaPending_ = false;
  const LODShape* const model = GetShape();
  if (model == nullptr) return;
  const Matrix3& orientation = inertiaOrientation_;
  Matrix3 transposed;
  transposed.SetTransposed(orientation);
  // The model's tensors are turned into world axes as R * I * transposed R. Momentum is derived
  // from velocity here, the reverse of RecalculateAngularState, because the network sends the
  // velocity.
  invAngInertia_ = orientation * model->invInertia * transposed;
  angMomentum_ = (orientation * model->inertia * transposed) * angVelocity_;
}

void Entity::ReadRemotePosition(const NetworkMessageUpdatePositionVehicle& message) {
  // One non-finite value drops the whole message before any state is touched; otherwise it would
  // spread through the errors into the transform.
  if (!IsFiniteState(message.position) || !IsFiniteState(message.orientation) || !IsFiniteState(message.speed) ||
      !IsFiniteState(message.angVelocity)) {
    return;
  }
  const bool moved = (message.posFlags & NetworkMessageUpdatePositionVehicle::kMoved) != 0;
  const bool jump = moved || PositionValidUntil() <= CurrentTime();
  // A deliberate move makes the queued states meaningless: their errors were measured from the old
  // place and would drag the entity back towards it.
  if (moved) {
    pendingRemote_.reset();
    if (remoteStatesHistory_ != nullptr) remoteStatesHistory_->Clear();
    OnMoved();
  }
  // Without a history, order is kept here: a state no newer than the pending one is dropped. After
  // a deliberate move nothing is pending any more, so such a message passes whatever its time.
  if (pendingRemote_ != nullptr && remoteStatesHistory_ == nullptr && message.time <= pendingRemote_->time) return;
  // An entity held by a parent gets its place from that parent, so a received world position must
  // not move it.
  if ((message.posFlags & NetworkMessageUpdatePositionVehicle::kInWorld) == 0 || !IsHierarchyRoot()) return;

  const bool still = message.speed.SquaredSize() < kMovingSpeedSquared &&
                     message.angVelocity.SquaredSize() < kMovingSpeedSquared;
  // Nothing to smooth: the state is taken whole. It is still filed in the history, after the older
  // entries are thinned out, so that the history agrees with where the entity now stands.
  if (!CurrentEntityNetwork().IsClientInGame() || !UsesNetworkSmoothing() || (!SmoothsWhenStill() && still)) {
    pendingRemote_.reset();
    if (remoteStatesHistory_ != nullptr) {
      remoteStatesHistory_->KeepNewestOnly();
      remoteStatesHistory_->AddPosition(message.position, message.orientation, message.speed, HistoryKey(message));
    }
    Move(ComposeRemoteTransform(message.orientation, message.position, CurrentState()));
    return;
  }
  // With nothing queued there is no motion to continue from, so the first state after a jump is
  // placed directly and leaves nothing pending.
  if (jump && pendingRemote_ == nullptr && (remoteStatesHistory_ == nullptr || remoteStatesHistory_->IsEmpty())) {
    Move(ComposeRemoteTransform(message.orientation, message.position, CurrentState()));
    return;
  }
  if (remoteStatesHistory_ != nullptr) {
    // A state without a time cannot be ordered among stamped ones, so it replaces them.
    if (message.time == NetworkMessageUpdatePositionVehicle::kNoTime) remoteStatesHistory_->Clear();
    remoteStatesHistory_->AddPosition(message.position, message.orientation, message.speed, HistoryKey(message));
  } else {
    if (pendingRemote_ == nullptr) pendingRemote_ = std::make_unique<PendingRemoteState>();
    PendingRemoteState& pending = *pendingRemote_;
    const EntityVisualState& state = CurrentState();
    pending.transform.orientation = message.orientation;
    pending.transform.position = message.position;
    pending.speed = message.speed;
    pending.angVelocity = message.angVelocity;
    pending.time = message.time;
    // The errors are measured afresh from the current state with every message, so what was left
    // of earlier ones is replaced and not added up.
    pending.posError = message.position - state.Position();
    // The speed also leans towards the missing position, by at most 1 on each axis: a position
    // error of (3, -0.4, 0) adds (1, -0.4, 0).
    pending.speedError = message.speed - state.Speed() + ClampEach(pending.posError, 1.0f);
    pending.orientationError = Difference(message.orientation, state.Orientation());
  }
  OnRemoteStateQueued();
}

void Entity::ApplyRemoteState(float deltaT, EntityVisualState& target) {
  if (pendingRemote_ == nullptr && remoteStatesHistory_ == nullptr) return;
  SmoothRemoteState(deltaT, target);
  // The target may be a state other than the current one, so the smoothed speed is copied over to
  // keep both alike.
  CurrentState().SetSpeed(target.Speed());
}

void Entity::SmoothRemoteState(float deltaT, EntityVisualState& target) {
  if (remoteStatesHistory_ != nullptr) InterpolateRemoteState(deltaT, target);
  if (pendingRemote_ == nullptr) return;
  PendingRemoteState& pending = *pendingRemote_;
  if (IsStaticMapObject()) {
    SetAngularVelocity(pending.angVelocity, target.Orientation());
    return;
  }
  // These start as the fully corrected values. Branches that only clear the errors rely on that:
  // clearing them afterwards does not change what is applied in this step.
  Matrix3 orientation = pending.transform.orientation;
  Vector3 position = target.Position() + pending.posError;
  Vector3 velocity = target.Speed() + pending.speedError;
  const float speed = target.Speed().Size();
  // At speed 10 and a step of 0.05 the error may reach 10 + 10 = 20 before the entity jumps
  // instead of gliding.
  const float maxJump = 20.0f * speed * deltaT + 10.0f;
  // Serves both as the share of the error closed in this step and as the length below which the
  // rest is closed at once. Speed 10 and a step of 0.05 give 0.05825, so an error of 2 shrinks by
  // 0.1165.
  const float k = (0.33f * speed * deltaT + 1.0f) * deltaT;
  bool finished = false;
  const float horizontalSquared =
      pending.posError.x * pending.posError.x + pending.posError.z * pending.posError.z;
  if (IsLocal()) {
    position = pending.transform.position;
    velocity = pending.speed;
    finished = true;
  } else if (pending.posError.SquaredSize() > maxJump * maxJump ||
             (IsTransport() && std::fabs(pending.posError.y) > 1.0f && horizontalSquared < 1.0f)) {
    OnMoved();
    pending.posError = Vector3();
    pending.speedError = Vector3();
  } else if (objectContact_ || CurrentObjectNetwork().IsServer()) {
    position = pending.transform.position;
    velocity = pending.speed;
    pending.posError = Vector3();
    pending.speedError = Vector3();
    finished = true;
  } else {
    if (pending.posError.Size() < k) {
      pending.posError = Vector3();
    } else {
      const Vector3 step = pending.posError * k;
      position = target.Position() + step;
      pending.posError = pending.posError - step;
    }
    // An all-zero orientation is passed on untouched, for ComposeRemoteTransform to recognise.
    if (SquaredSum(pending.transform.orientation) > kNoOrientationSquared) {
      const EntityType* const type = GetEntityType();
      const float rate = type != nullptr ? type->GetOrientationCorrectionRate() : 0.4f;
      const float f = RotationCorrectionFactor(pending.speed.SquaredSize(), pending.posError.SquaredSize());
      // The allowance grows with the factor, which is taken from the position error still left
      // after this step. With rate 0.4, factor 2 and a step of 0.05 it is 0.06.
      const float allowed = rate * (f + 1.0f) * deltaT;
      const float m = SquaredSum(pending.orientationError) / 3.0f;
      Matrix3 step = pending.orientationError;
      if (m > allowed * allowed) {
        const float scale = allowed / std::sqrt(m);
        for (float& cell : step.m) cell *= scale;
        pending.orientationError = Difference(pending.orientationError, step);
      } else {
        pending.orientationError = Matrix3();
      }
      orientation = target.Orientation() + step;
      // Adding matrices cell by cell does not give a rotation, so the axes are rebuilt from the
      // direction and up vectors.
      orientation.SetDirectionAndUp(orientation.Direction(), orientation.Up());
    }
    // The speed error closes by at most this length a step, about 0.98 at 0.05 seconds; a shorter
    // rest is taken whole.
    const float limit = 19.6132f * deltaT;
    const float errorLength = pending.speedError.Size();
    Vector3 step = pending.speedError;
    if (errorLength > limit) {
      step = pending.speedError * (limit / errorLength);
      pending.speedError = pending.speedError - step;
    } else {
      pending.speedError = Vector3();
    }
    velocity = target.Speed() + step;
  }
  const Matrix4 transform = ComposeRemoteTransform(orientation, position, target);
  // Only the current state goes through Move; any other state just has its transform written.
  if (&target == &CurrentState())
    Move(transform);
  else
    target.SetTransform(transform);
  target.SetSpeed(velocity);
  SetAngularVelocity(pending.angVelocity, target.Orientation());
  // Must come last, as the reference above points into this object. A state closed bit by bit
  // stays pending even when its errors are gone, and its time goes on turning away older messages.
  if (finished) pendingRemote_.reset();
}
