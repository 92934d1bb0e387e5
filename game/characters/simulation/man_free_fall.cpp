/*
 * Moves a character through one step without its controller: speed from impulses and ground
 * contact, a new position, a collision check, then gravity for the next step. SimulateFreeFall
 * works on a candidate state and compares it with the last accepted one through the penetration
 * depth kept in potentialCheckResult. ValidateShifted tries to push the candidate out of what it
 * overlaps, and CollideWithBodies exchanges impulses with the objects found. The fall clock and
 * its mark, shared with RaiseLevelMark, carry over from step to step.
 */
#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/man_fall_rules.h"
#include "objects/object_network.h"

namespace man_free_fall {
namespace {

constexpr float kGravity = 9.8066f;
constexpr float kImpactRange = 2.0f;
constexpr float kGroundFriction = 0.4f;
constexpr float kFullPrecisionSeconds = 1.0f;
constexpr float kStuckSeconds = 5.0f;
constexpr float kMinDirectionSquared = 1e-4f;
constexpr float kBodyFriction = 0.4f;
constexpr float kExcessImpulseMass = 5.0f;
constexpr float kDamagingSpeedChange = 5.0f;

}  // namespace
}  // namespace man_free_fall

// The mark is set relative to the running clock and can only rise here; AdvanceFreeFallClock takes
// it back to 0 on landing.
void Man::RaiseLevelMark(float seconds) {
  if (swimming) return;
  freeFallMark = std::max(freeFallMark, freeFallTime + seconds);
}

// False means the ragdoll has the body and nothing was done. True means the candidate was handled,
// including the case where it was only stopped.
bool Man::SimulateFreeFall(ManVisualState& candidate, float deltaT) {
  const ProfilerScope scope("manFF", "Man::SimulateFreeFall");
  if (ragdollActive) return false;
  const MoveState& moves = candidate.movesState;
  // The stored depth was measured with the previous pose, so it can't be compared with depths of a
  // different move or blend.
  if (moves.primary.move != lastPrimaryState.primary.move || moves.primaryFactor != lastPrimaryState.primaryFactor) {
    potentialCheckResult = kNoPotentialResult;
  }
  Vector3 speed = candidate.Speed();
  // A non-finite speed would carry the body anywhere: the state stays.
  if (!speed.IsFinite() || !candidate.Position().IsFinite() || !std::isfinite(deltaT)) {
    LstF("Man::SimulateFreeFall: a non-finite state of %s kept its last position", GetDebugName());
    candidate.SetSpeed(Vector3());
    return true;
  }
  const bool landed = AdvanceFreeFallClock(freeFallTime, freeFallMark, IsOnLand(), deltaT);
  const bool server = CurrentObjectNetwork().IsServer();
  const float armor = Type().GetArmor();

  // Damage is dealt on the server only, while the speed changes below are made on every machine
  // that runs the step.
  if (IsInWater() && server) {
    const float damage = WaterImpactOf(speed, armor);
    if (damage > 0.0f) LocalDamage(Vector3(), damage, man_free_fall::kImpactRange);
  }
  if (IsOnLand()) {
    const Vector3 normal = Vector3(-groundGradientX, 1.0f, -groundGradientZ).Normalized();
    if (server) {
      const GroundImpactDamage damage = GroundImpactOf(speed, normal, armor);
      if (damage.vertical > 0.0f) LocalDamage(Vector3(), damage.vertical, man_free_fall::kImpactRange);
      if (damage.sliding > 0.0f) LocalDamage(Vector3(), damage.sliding, man_free_fall::kImpactRange);
    }
    const float impact = -speed.Dot(normal);
    const Vector3 along = speed + normal * impact;
    const float alongSize = along.Size();
    // The part of the speed going into the ground is removed, and friction takes up to 0.4 of it
    // from the sliding part, but never more than there is. With an impact of 5, a slide of 3 drops
    // to 1; with an impact of 10 it stops and does not reverse.
    if (impact > 0.0f) {
      speed = along;
      if (alongSize > 0.001f) speed -= along * (std::min(alongSize, man_free_fall::kGroundFriction * impact) / alongSize);
    }
  }
  if (GetMass() > 0.0f) speed += ImpulseForce() * GetInvMass();
  const Vector3 before = ManState().Position();
  candidate.SetSpeed(speed);
  candidate.SetPosition(candidate.Position() + speed * deltaT);
  GroundTest(candidate, 0.0f, deltaT, true);

  Vector3 push;
  AutoArray<Object*> colliders;
  const float depth = ValidateShifted(candidate, push, &colliders, true);
  // Besides land, an object holds the body up when the vertical part of the push is more than 0.3
  // of its length (0.09 squared).
  supported = IsOnLand() || (HasObjectContact() && push.y * push.y > 0.09f * push.SquaredSize());
  const float pending = depth > 0.0f ? ValidatePendingMove() : 0.0f;
  // Falling into something deeper than the last accepted state hurts.
  if (pending > potentialCheckResult && depth > 0.0f && !collisionOnlyPersons) ApplyFallDamage(depth);
  if (HasObjectContact() && colliders.Size() > 0) CollideWithBodies(candidate, push, colliders);

  const Time now = CurrentEntityWorld().GetGameTime();
  // The step is kept unless the pending state is clearly shallower: at a depth of 0.5 a pending
  // depth of 0.45 passes and 0.4 does not. With no overlap both sides are 0 and the step is kept.
  if (pending >= 0.9f * depth) {
    // Gravity pulls for the next step, only as far as what holds the body
    // up lets it: a push-out straight up cancels the fall it undoes.
    if (!IsOnLand()) {
      // The second argument is the net drop, measured after the push-out. A fall of 0.10 pushed
      // back up by 0.04 leaves 0.06, so 0.6 of gravity applies; a push that undoes the whole fall
      // leaves none, and no speed builds up while standing on an object.
      const float fraction = GravityFractionOf(push.y, before.y - candidate.Position().y);
      Vector3 falling = candidate.Speed();
      falling.y -= man_free_fall::kGravity * fraction * deltaT;
      candidate.SetSpeed(falling);
    }
    potentialCheckResult = depth;
    if (stuckTracking) {
      // Both sides are squared, so this asks for an average of more than 1 m/s over the step.
      // Slower progress keeps the earliest stuck time.
      const bool movedOn = (candidate.Position() - before).SquaredSize() > deltaT * deltaT;
      stuckSince = movedOn ? kTimeNever : std::min(stuckSince, now);
    }
  } else {
    // The state before the step was clearly better: the body stays where
    // it stood, pushed out of what it stands in.
    candidate.SetPosition(before);
    Vector3 back;
    potentialCheckResult = ValidateShifted(candidate, back, nullptr, false);
    candidate.SetPosition(candidate.Position() + back);
    if (stuckTracking) stuckSince = std::min(stuckSince, now);
  }
  // After more than 5 seconds stuck, collisions are switched off for a character that is not a
  // player; for a player the flag is set to 0.
  if (stuckSince != kTimeNever && now.Diff(stuckSince) > man_free_fall::kStuckSeconds) {
    collisionsDisabled = IsPlayer() ? 0 : 1;
  }

  lastMoveTime = now;
  const Time precise = now.AddSeconds(man_free_fall::kFullPrecisionSeconds);
  if (fullPrecisionUntil < precise) fullPrecisionUntil = precise;
  // Skipped on a landing step, as it would raise again the mark that has just been cleared. The
  // limit is squared, about 3.16 m/s.
  if (!landed && candidate.ModelSpeed().SquaredSize() > 10.0f) RaiseLevelMark(1.0f);
  return true;
}

float Man::ValidateShifted(ManVisualState& state, Vector3& pushOut, AutoArray<Object*>* colliders, bool notify) {
  const float depth = ValidatePotentialState(state, false, &pushOut, notify, colliders);
  if (!(depth > 0.0f) || pushOut.SquaredSize() == 0.0f) return depth;
  ManVisualState shifted(state);
  shifted.SetPosition(state.Position() + pushOut);
  GroundTest(shifted, 0.0f, 0.0f, true);
  const float shiftedDepth = ValidatePotentialState(shifted, false, nullptr, false);
  if (shiftedDepth > depth) return depth;
  state.SetTransform(shifted.Transform());
  return shiftedDepth;
}

// The list must not be empty, since count is a divisor. It includes null and static entries, which
// add neither mass nor speed to the sums, so a static object acts as an immovable one.
void Man::CollideWithBodies(ManVisualState& candidate, const Vector3& pushOut, const AutoArray<Object*>& colliders) {
  const int32_t count = colliders.Size();
  float massSum = 0.0f;
  float inverseMassSum = 0.0f;
  Vector3 speedSum;
  for (Object* const collider : colliders) {
    if (collider == nullptr || collider->IsStaticMapObject()) continue;
    massSum += collider->GetMass();
    inverseMassSum += collider->GetInvMass();
    speedSum += collider->ScriptGetSpeed();
  }
  const Vector3 relative = candidate.Speed() - speedSum * (1.0f / static_cast<float>(count));
  Vector3 direction;
  if (pushOut.SquaredSize() >= man_free_fall::kMinDirectionSquared) {
    direction = pushOut.Normalized();
  } else if (relative.SquaredSize() > man_free_fall::kMinDirectionSquared) {
    direction = relative.Normalized();
  }
  const float approach = -direction.Dot(relative);
  // Bodies that are separating, or have no usable direction, exchange nothing.
  if (!(approach > 0.0f)) return;
  const float ownInverseMass = GetInvMass();
  const float ownMass = GetMass();
  // The impulse that cancels the approach: at 4 m/s between two bodies of mass 100 it is 4 / 0.02
  // = 200, which changes each one's speed by 2.
  const float size = approach / (ownInverseMass + inverseMassSum);
  Vector3 impulse = direction * size;
  const Vector3 tangential = direction * approach + relative;
  const float tangentialSize = tangential.Size();
  if (tangentialSize > 1e-4f) {
    // Friction is capped by the momentum of the sideways motion, so it can't turn that motion
    // round.
    impulse -= tangential * (std::min(man_free_fall::kBodyFriction * size, ownMass * tangentialSize) / tangentialSize);
  }
  candidate.SetSpeed(candidate.Speed() + impulse * ownInverseMass);
  // The character's own speed has changed by now; pushing the others is left to the machine that
  // owns the character.
  if (!IsLocal()) return;
  const float excess = impulse.Size() - man_free_fall::kExcessImpulseMass * ownMass;
  // With the mass allowance of 5 taken off first, this means an impulse that changes the
  // character's own speed by more than 10 m/s. Other persons are pushed only from there on.
  const bool damaging = excess * ownInverseMass > man_free_fall::kDamagingSpeedChange;
  for (Object* const collider : colliders) {
    auto* const entity = dynamic_cast<Entity*>(collider);
    if (entity == nullptr) continue;
    Vector3 share;
    // A static object takes an equal share by count and the others a share by mass, each against
    // the character's own impulse.
    if (collider->IsStaticMapObject()) {
      share = impulse * (-1.0f / static_cast<float>(count));
    } else if (massSum > 0.0f) {
      share = impulse * (-collider->GetMass() / massSum);
    }
    if (collider->IsKindOf(NetworkObjectKind::Person) && !damaging) continue;
    entity->AddImpulse(share, Vector3());
  }
}
