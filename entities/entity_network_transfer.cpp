// The entity's side of its five messages: what it writes into a record,
// what it takes from a received one, how far it has drifted from the last
// record sent, and what a remote owner may change at all.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "entities/entity.h"
#include "entities/entity_events.h"
#include "entities/entity_messages.h"
#include "entities/entity_network.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "network/formats/network_simple_object.h"
#include "network/manager/remote_states_history.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"

namespace {



// An exact comparison is enough, because the sender writes a literal zero matrix for "no
// orientation".
bool IsAllZero(const Matrix3& m) {
  return std::all_of(std::begin(m.m), std::end(m.m), [](float cell) { return cell == 0.0f; });
}

// The orientation rebuilt orthonormal from its direction and up rows;
// false for one whose axes are too short or parallel to make one.
bool Orthonormalize(Matrix3& orientation) {
  const Vector3 direction = orientation.Direction();
  const Vector3 up = orientation.Up();
  const float directionLength = direction.Size();
  const float upLength = up.Size();
  // The comparisons are negated so that a NaN length is refused too.
  if (!(directionLength > 1e-3f) || !(upLength > 1e-3f)) return false;
  // A cross product's length is both lengths times the sine of the angle, so this bounds the sine
  // at 0.001 whatever the scale. Axes of length 2 and 3 need a cross product of at least 0.006.
  if (direction.Cross(up).Size() < 1e-3f * directionLength * upLength) return false;
  orientation.SetDirectionAndUp(direction, up);
  return IsFiniteState(orientation);
}

// Whether a position lies in the world a remote owner may place things in:
// the landscape widened by 1,000 m, or generous bounds without one.
bool InsideWorld(const Vector3& position) {
  float sizeX = 0.0f;
  float sizeZ = 0.0f;
  if (CurrentEntityWorld().GetLandscapeSize(sizeX, sizeZ)) {
    constexpr float kMargin = 1000.0f;
    // With a landscape 10,000 m wide, x may run from -1,000 to 11,000. Height has a fixed bound,
    // since the landscape gives no size for it.
    return position.x >= -kMargin && position.x <= sizeX + kMargin && position.z >= -kMargin &&
           position.z <= sizeZ + kMargin && std::fabs(position.y) <= 100000.0f;
  }
  return std::fabs(position.x) <= 1.0e6f && std::fabs(position.z) <= 1.0e6f && std::fabs(position.y) <= 100000.0f;
}

bool AcceptsRemoteState(const Vector3& position, Matrix3& orientation, const Vector3& speed,
                        const Vector3& angularVelocity, bool scalable) {
  constexpr float kMaxSpeed = 10000.0f;
  constexpr float kMaxAngularVelocity = 1000.0f;
  // The finite test has to come first: a NaN speed would pass the "greater than" limits below, as
  // any such comparison with NaN is false. On success the orientation has been rewritten in place,
  // so the message then carries the orthonormal one.
  if (!IsFiniteState(position) || !IsFiniteState(orientation) || !IsFiniteState(speed) || !IsFiniteState(angularVelocity)) return false;
  if (!InsideWorld(position)) return false;
  if (speed.Size() > kMaxSpeed || angularVelocity.Size() > kMaxAngularVelocity) return false;
  // The all-zero orientation of a scaled object means "no orientation";
  // from any other object it is as degenerate as any flat matrix.
  return (scalable && IsAllZero(orientation)) || Orthonormalize(orientation);
}

}  // namespace

// Reads the moved mark without clearing it, so the error calculation can call this freely; sending
// a position is what clears it.
int32_t Entity::CurrentPosFlags() const {
  int32_t flags = 0;
  if (movedFlag_ != 0) flags |= NetworkMessageUpdatePositionVehicle::kMoved;
  if (IsHierarchyRoot()) flags |= NetworkMessageUpdatePositionVehicle::kInWorld;
  return flags;
}

// The kind chooses where the id lives. CreateEntityWith turns a primary object into a vehicle
// before it sets the id, so a received copy answers from networkId_.
NetworkId Entity::GetNetworkId() const {
  return GetObjectKind() == ObjectKind::Primary ? ObjectTyped::GetNetworkId() : networkId_;
}

// The entity's lead over the game clock is taken off: at 5,000 ms with 0.02 s ahead the answer is
// 4,980.
int32_t Entity::GetNetworkTime() const {
  return static_cast<int32_t>(CurrentEntityWorld().GetGameTime().SubSeconds(GetTimeAhead()).Milliseconds());
}

void Entity::DestroyObject() {
  if (IsMarkedDeleted()) return;
  SetDelete();
}

// A part's result of 1 or less lets the transfer go on; a higher one skips the remaining parts and
// the update event and is returned. Backtracking and creation start from TransferBase instead of
// the parent class's full transfer.
int32_t Entity::TransferMsg(NetworkMessageContext& context) {
  int32_t result = kNetworkTransferOk;
  switch (context.MessageClass()) {
    case NMCUpdateDamage:
      result = TransferHits(context);
      if (result <= 1) result = ObjectTyped::TransferMsg(context);
      // Raised after both parts, so a listener sees the hit points and the base class's share of
      // the damage already in place.
      if (result <= 1 && !context.IsSending()) OnDamaged();
      break;
    case NMCUpdateGeneric:
      result = ObjectTyped::TransferMsg(context);
      if (result <= 1) TransferGeneral(context);
      break;
    case NMCUpdatePosition:
      result = ObjectTyped::TransferMsg(context);
      if (result <= 1) TransferPosition(context);
      break;
    case NMCUpdateBacktracking:
      result = TransferBase(context);
      if (result <= 1) TransferBacktracking(context);
      break;
    case NMCCreate:
      result = TransferBase(context);
      if (result <= 1) result = TransferCreation(context);
      break;
    default:
      result = ObjectTyped::TransferMsg(context);
      break;
  }
  // Raised for sent and received messages alike.
  if (result <= 1) RaiseEntityNetworkUpdate(*this);
  return result;
}

int32_t Entity::TransferHits(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageUpdateDamageVehicle>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->hit = hit_;
    return kNetworkTransferOk;
  }
  // Damage is the server's own.
  if (CurrentObjectNetwork().IsServer()) return kNetworkTransferOk;
  const bool withEvents = CurrentEntityNetwork().IsClientInGame();
  // When the two sides hold different numbers of hit points, the surplus on the local side keeps
  // its values.
  const int32_t common = std::min(hit_.Size(), message->hit.Size());
  for (int32_t i = 0; i < common; ++i) {
    const float received = message->hit[i];
    // Clamping would let NaN through, so such a value is skipped and the old one stays.
    if (!std::isfinite(received)) continue;
    const float before = hit_[i];
    hit_[i] = std::clamp(received, 0.0f, 1.0f);
    if (!withEvents) continue;
    const float after = hit_[i];
    // Only a rise across 0.5 or 0.7 counts. From 0.4 to 0.8 raises one event, from 0.5 to 0.6
    // none, and a falling value none.
    if ((before < 0.5f && after >= 0.5f) || (before < 0.7f && after >= 0.7f)) OnHitPointDamaged(i);
  }
  return kNetworkTransferOk;
}

void Entity::TransferGeneral(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageUpdateVehicle>(context.Record());
  if (message == nullptr) return;
  AutoArray<AnimationPhaseState>& phases = CurrentState().AnimationStates();
  if (context.IsSending()) {
    message->simulationIsDisabled = simulationDisabled_;
    message->simulationCanBeDisabled = simulationSwitchable_;
    message->targetSide = targetSide_;
    message->animations.Clear();
    // Phases travel without names and are matched by index, so both sides must hold them in the
    // same order.
    for (const AnimationPhaseState& state : phases) message->animations.Add(state.phase);
    return;
  }
  // On the server a received update is a remote owner's: only its phases count.
  if (CurrentObjectNetwork().IsServer()) {
    ApplyReceivedPhases(message->animations);
    return;
  }
  // Acts on a change only, so a repeated update does not run the enable or disable step again.
  if (message->simulationIsDisabled != simulationDisabled_) {
    if (message->simulationIsDisabled)
      CompleteDisable();
    else
      CompleteEnable();
  }
  simulationSwitchable_ = message->simulationCanBeDisabled;
  targetSide_ = message->targetSide;
  ApplyReceivedPhases(message->animations);
}

// Takes over the phases both sides have, raising one event per phase that changed and a single
// closing one once they are all stored.
void Entity::ApplyReceivedPhases(const AutoArray<float>& received) {
  AutoArray<AnimationPhaseState>& phases = CurrentState().AnimationStates();
  const int32_t common = std::min(phases.Size(), received.Size());
  bool changed = false;
  const EntityType* const type = GetEntityType();
  for (int32_t i = 0; i < common; ++i) {
    const float phase = received[i];
    // The difference is measured against the stored phase, so small steps add up until they count:
    // with 0.5 stored, 0.5005 is ignored and 0.502 is taken.
    if (!std::isfinite(phase) || std::fabs(phase - phases[i].phase) <= 0.001f) continue;
    phases[i].phase = phase;
    changed = true;
    OnAnimationPhaseChanged(type != nullptr ? type->GetAnimationId() : -1);
  }
  if (changed) OnAnimationPhasesChanged();
}

void Entity::TransferPosition(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageUpdatePositionVehicle>(context.Record());
  if (message == nullptr) return;
  const EntityVisualState& state = CurrentState();
  if (context.IsSending()) {
    // The flags must be read before the mark is cleared on the next line, or the moved bit would
    // never be sent.
    message->posFlags = CurrentPosFlags();
    movedFlag_ = 0;
    message->orientation = state.Orientation();
    // A scaled orientation would reach the receiver as a rotation; it is
    // sent as none (all zero), and the receiver keeps its own.
    if (HasScalableTransform() && std::fabs(state.Scale() - 1.0f) >= 0.001f && state.MaxScale() >= 0.0f) {
      message->orientation = Matrix3{};
    }
    // The offset is worked out from the orientation in the message, not the entity's own, so the
    // two fields belong together even when the orientation was zeroed above.
    message->position = state.Position() - GetReferencePointOffset(message->orientation);
    message->speed = state.Speed();
    message->angVelocity = angVelocity_;
    message->simulationLength = derivedCounter_;
    return;
  }
  ReadRemotePosition(*message);
}

void Entity::TransferBacktracking(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageBacktrackingStateVehicle>(context.Record());
  if (message == nullptr) return;
  const EntityVisualState& state = CurrentState();
  if (context.IsSending()) {
    // The step number is what the receiver files the state under in its history.
    message->inputTimestamp = simulationStep_;
    message->orientation = state.Orientation();
    message->position = state.Position() - GetReferencePointOffset(message->orientation);
    // A plain entity has no physics body of its own to report.
    message->linearVelocity = Vector3();
    message->angularVelocity = Vector3();
    return;
  }
  // An entity that keeps no history ignores the message. Otherwise the state is only recorded
  // here; the current transform is left alone.
  if (stepStateHistory_ == nullptr) return;
  StepStateRecord record;
  record.step = message->inputTimestamp;
  record.transform.orientation = message->orientation;
  // This is the position as sent, with the sender's reference point offset already taken off.
  record.transform.position = message->position;
  record.speed = message->linearVelocity;
  record.angularVelocity = message->angularVelocity;
  stepStateHistory_->Record(record);
}

// Fills the record when sending only; on the receiving side CreateEntityWith has read these fields
// before the entity could exist. The position goes out without the reference point offset, unlike
// in position updates, because CreateEntityWith puts it straight into the transform.
int32_t Entity::TransferCreation(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageCreateVehicle>(context.Record());
  if (message == nullptr || !context.IsSending()) return kNetworkTransferOk;
  const EntityType* const type = GetEntityType();
  message->type = type != nullptr ? type->GetClassName() : RString();
  message->shape = type != nullptr ? type->GetModelName() : RString();
  const EntityVisualState& state = CurrentState();
  message->position = state.Position();
  message->orientation = state.Orientation();
  // HierParent is asked only while a parent state is set; otherwise a null reference is sent.
  Ref<NetworkObject> parent(hierState_ != kNoParent ? HierParent() : nullptr);
  return TransferRef(context, message->hierParent, parent, NetworkObjectKind::Entity);
}

// Each class adds its own drift to the base class's error, and a record of an unexpected type
// leaves that error as it is. The weights set the urgency: a changed flag adds 10, while hit point
// changes are multiplied by 10,000.
float Entity::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  const float objectError = ObjectTyped::CalculateKindError(lastSent, updateClass);
  switch (updateClass) {
    case NMCUpdateGeneric: {
      const auto* const message = AsRecord<NetworkMessageUpdateVehicle>(&lastSent);
      if (message == nullptr) return objectError;
      return AddGeneralError(objectError, *message);
    }
    case NMCUpdateDamage: {
      const auto* const message = AsRecord<NetworkMessageUpdateDamageVehicle>(&lastSent);
      if (message == nullptr) return objectError;
      return objectError + 10000.0f * FloatArrayChange(hit_, message->hit);
    }
    case NMCUpdatePosition: {
      const auto* const message = AsRecord<NetworkMessageUpdatePositionVehicle>(&lastSent);
      if (message == nullptr) return objectError;
      float error = objectError;
      if (CurrentPosFlags() != message->posFlags) error += 10.0f;
      // Below a parent, or with a scalable transform, only the flags and the base error count. A
      // scaled orientation may have been sent as zero, so comparing it would show drift that no
      // update removes.
      if (!IsHierarchyRoot() || HasScalableTransform()) return error;
      const EntityVisualState& state = CurrentState();
      const Matrix3& orientation = state.Orientation();
      error += message->position.Distance(state.Position() - GetReferencePointOffset(orientation));
      // Comparing two axes catches a turn about either one: a quarter turn about the up axis
      // leaves up unchanged and moves the direction by about 1.41.
      error += message->orientation.Up().Distance(orientation.Up());
      error += message->orientation.Direction().Distance(orientation.Direction());
      // The clock is read only when the speeds drifted: the server asks this
      // for every entity and player.
      const float drift = message->speed.Distance(state.Speed()) + message->angVelocity.Distance(angVelocity_);
      // The speed drift is multiplied by the record's age in seconds, estimating how far the copy
      // has strayed: a drift of 2 after 500 ms adds 1.
      if (drift != 0.0f) error += drift * (static_cast<float>(CurrentTime() - message->simulationTime) * 0.001f);
      return error;
    }
    default: return objectError;
  }
}

float Entity::AddGeneralError(float error, const NetworkMessageUpdateVehicle& message) const {
  if (message.simulationIsDisabled != simulationDisabled_) error += 10.0f;
  if (message.simulationCanBeDisabled != simulationSwitchable_) error += 10.0f;
  // The phases are compared where they lie, without a copy.
  const AutoArray<AnimationPhaseState>& states = CurrentState().AnimationStates();
  const int32_t common = std::min(states.Size(), message.animations.Size());
  // Each phase that one side lacks counts as a full change of 1. With three phases against two
  // sent, one of them off by 0.25, the change is 1.25 and adds 12.5.
  float change = static_cast<float>(std::abs(states.Size() - message.animations.Size()));
  for (int32_t i = 0; i < common; ++i) change += std::fabs(states[i].phase - message.animations[i]);
  return error + 10.0f * change;
}

// With no record sent yet, hit points are measured against zero: one at 0.5 adds 5,000, and an
// undamaged entity adds nothing.
float Entity::CalculateInitialError(int32_t updateClass) const {
  float error = ObjectTyped::CalculateInitialError(updateClass);
  if (updateClass != NMCUpdateDamage) return error;
  for (const float value : hit_) error += 10000.0f * std::fabs(value);
  return error;
}

// Answers whether a remote owner's message may be applied, and may alter it: the position and
// backtracking checks rewrite the orientation in the message. A record of another type passes,
// since the matching transfer method returns without reading it.
bool Entity::AcceptsRemoteUpdate(NetworkMessage& message, int32_t, int32_t updateClass) {
  switch (updateClass) {
    case NMCUpdatePosition: {
      auto* const position = AsRecord<NetworkMessageUpdatePositionVehicle>(&message);
      return position == nullptr ||
             AcceptsRemoteState(position->position, position->orientation, position->speed, position->angVelocity,
                                HasScalableTransform());
    }
    case NMCUpdateBacktracking: {
      auto* const state = AsRecord<NetworkMessageBacktrackingStateVehicle>(&message);
      return state == nullptr ||
             AcceptsRemoteState(state->position, state->orientation, state->linearVelocity, state->angularVelocity,
                                HasScalableTransform());
    }
    // Damage is the server's to decide.
    case NMCUpdateDamage: return false;
    // One phase that is not finite refuses the whole message, whereas ApplyReceivedPhases would
    // skip just that phase.
    case NMCUpdateGeneric: {
      auto* const general = AsRecord<NetworkMessageUpdateVehicle>(&message);
      if (general == nullptr) return true;
      return std::all_of(general->animations.begin(), general->animations.end(),
                         [](float phase) { return std::isfinite(phase); });
    }
    default: return true;
  }
}
