/*
 * Hunts one target in two phases: following it at an offset, then running an interception course
 * and striking. HandleMessage supplies the target, its velocity and the order to attack, while
 * Simulate moves huntState_ from following through attack run, in range and attack made back to
 * following. Both phases steer the agent's path through moveTarget_ and arrivalDistance_, set
 * together by Retarget or InterceptionCourse. The attack cooldown is kept by the high-level
 * predator behaviour, which this code both sets and polls.
 */
#include "ai/behaviours/hunt_behaviour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/predator_behaviour_support.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"

namespace zrn {
namespace hunt {

const AIBehaviourHuntData kDefaults;

}  // namespace hunt

void AIBehaviourHuntData::Load(const ParamEntry& behaviourClass) {
  LoadMovementParams(movement, behaviourClass, "Movement", pathFilters);
  LoadMovementParams(attackMovement, behaviourClass, "MovementAttack", pathFilters);
  attackRange = FloatOr(behaviourClass, "attackRange", 3.0f);
  followingRadius = FloatOr(behaviourClass, "followingRadius", 10.0f);
  predictFollowingMinDistance = FloatOr(behaviourClass, "predictFollowingMinDistance", 1.0f);
  // The lower bound's key is spelled as the templates have always spelled
  // it; the upper bound has a key of its own, so that setting one does not
  // fix the interval to a single value.
  regroupCooldownMin = FloatOr(behaviourClass, "followingRadiusReqroupCooldownMin", 10.0f);
  regroupCooldownMax = FloatOr(behaviourClass, "followingRadiusRegroupCooldownMax", 15.0f);
  regroupMinSpeed = FloatOr(behaviourClass, "followingRadiusRegroupMinSpeed", 2.0f);
  minDistanceToTargetRatio = FloatOr(behaviourClass, "minDistanceToTargetRatio", 0.2f);
}

const AIBehaviour::Entry& AIBehaviourHunt::FactoryEntry() {
  static const Entry entry =
      Entry::Init("Hunt", MakeAIClass<AIBehaviourData, AIBehaviourHuntData>, MakeAIClass<AIBehaviour, AIBehaviourHunt>);
  return entry;
}

// No typed pointer is kept here; HuntData checks the type id at each call and falls back to
// kDefaults.
void AIBehaviourHunt::SetData(const AIBehaviourData* data) { AIBehaviour::SetData(data); }

const AIBehaviourHuntData& AIBehaviourHunt::HuntData() const {
  return data_ != nullptr && data_->typeId == FactoryEntry().id ? static_cast<const AIBehaviourHuntData&>(*data_)
                                                                : hunt::kDefaults;
}

float AIBehaviourHunt::ArrivalDistanceOf(const Vector3& point) const {
  // A share of the distance at the moment the point is chosen, and at least 1: with a ratio of
  // 0.2, a point 30 away counts as reached within 6, one 3 away within 1.
  return std::max(1.0f, HorizontalDistance(agent_->GetPosition(), point) * HuntData().minDistanceToTargetRatio);
}

float AIBehaviourHunt::RegroupInterval() const {
  return UniformIn(HuntData().regroupCooldownMin, HuntData().regroupCooldownMax);
}

// Picks a new side of the target to follow from, by turning the direction from target to agent
// through a random angle. The target must exist, as it is dereferenced unchecked.
void AIBehaviourHunt::NewOffset() {
  const Vector3 at = agent_->World().Perception().Position(*target_.Get());
  Vector3 away = agent_->GetPosition() - at;
  away.y = 0.0f;
  const float length = away.Size();
  // An agent standing exactly on the target has no direction to normalise, so +z stands in.
  away = length > FLT_MIN ? away * (1.0f / length) : Vector3(0.0f, 0.0f, 1.0f);
  const float turn = UniformIn(0.0f, 2.0f * std::numbers::pi_v<float>);
  const float c = std::cos(turn);
  const float s = std::sin(turn);
  offsetDirection_ = Vector3(c * away.x - s * away.z, 0.0f, s * away.x + c * away.z);
  // The point for the new side has yet to be reached, which holds the regroup timer in Simulate.
  followPointReached_ = false;
}

Vector3 AIBehaviourHunt::FollowPoint() const {
  const ::Entity* const target = target_.Get();
  if (target == nullptr || agent_ == nullptr) return moveTarget_;
  const AIBehaviourHuntData& data = HuntData();
  // The lead is the target's speed taken as a distance, capped by predictFollowingMinDistance.
  // With the defaults, a target at the origin moving along +z at 8 and an offset along +x give
  // (10, 0, 1); at speed 0.4 the lead is 0.4.
  return agent_->World().Perception().Position(*target) +
         targetDirection_ * std::min(data.predictFollowingMinDistance, targetSpeed_) +
         offsetDirection_ * data.followingRadius;
}

void AIBehaviourHunt::Retarget() {
  AIActivityPath* const path = PathActivityOf(*agent_);
  // Without a path the old point and arrival distance stay as they are, so the two always belong
  // together.
  if (path == nullptr) return;
  moveTarget_ = FollowPoint();
  path->SetTargetPosition(moveTarget_);
  arrivalDistance_ = ArrivalDistanceOf(moveTarget_);
}

void AIBehaviourHunt::FollowPointReached() {
  // Only a target slower than regroupMinSpeed makes the agent change sides on arrival; behind a
  // faster one it keeps its side and just renews the point.
  if (HuntData().regroupMinSpeed > targetSpeed_) NewOffset();
  Retarget();
}

void AIBehaviourHunt::InterceptionCourse() {
  AIActivityPath* const path = PathActivityOf(*agent_);
  if (path == nullptr) return;
  moveTarget_ = InterceptionPoint(*agent_, *target_.Get());
  path->SetTargetPosition(moveTarget_);
  arrivalDistance_ = ArrivalDistanceOf(moveTarget_);
}

void AIBehaviourHunt::StartFollowing() {
  // The path is requested before Retarget, which can only steer one that exists.
  if (AIActivityPath* const path = RequestPathActivity(*agent_)) path->SetMovementParams(HuntData().movement);
  agent_->StopLooking();
  if (EntityController* const controller = agent_->Character().Controller()) {
    controller->SetBehaviourAction(kChargingAction);
  }
  regroupTimer_ = RegroupInterval();
  // Must come before Retarget, because FollowPoint reads the new offset direction.
  NewOffset();
  Retarget();
  huntState_ = kFollowing;
}

void AIBehaviourHunt::HandleMessage(const AIMessage& message) {
  const AIMessageIds& ids = TheAINames().messages;
  const int32_t id = message.GetId();
  // The start comes before the behaviour takes over its agent.
  if (id == ids.startHunting) {
    const auto& start = static_cast<const AIMsgStartHunting&>(message);
    target_.Set(start.target);
    targetSpeed_ = start.speed;
    targetDirection_ = start.direction;
    // Only notes the start; the path and controller are set up by the next Simulate, when the
    // agent is there.
    huntState_ = kStartFollowing;
    return;
  }
  if (id == ids.setTargetVelocity) {
    const auto& velocity = static_cast<const AIMsgSetTargetVelocity&>(message);
    targetSpeed_ = velocity.speed;
    targetDirection_ = velocity.direction;
  }
  // The velocity above is stored even without an agent or target, but steering needs both.
  if (agent_ == nullptr || target_.Get() == nullptr) return;
  if (id == ids.setTargetVelocity || id == ids.targetReached) {
    if (huntState_ == kFollowing) {
      if (id == ids.setTargetVelocity) {
        // A new velocity moves the follow point at once but keeps the chosen side.
        Retarget();
      } else {
        FollowPointReached();
      }
    } else if (huntState_ == kAttackRun) {
      InterceptionCourse();
    }
  } else if (id == ids.attack) {
    if (AIActivityPath* const path = RequestPathActivity(*agent_)) path->SetMovementParams(HuntData().attackMovement);
    InterceptionCourse();
    huntState_ = kAttackRun;
  }
}

void AIBehaviourHunt::Simulate(float dt) {
  if (agent_ == nullptr || target_.Get() == nullptr) return;
  const AIBehaviourHuntData& data = HuntData();
  switch (huntState_) {
    case kStartFollowing:
      StartFollowing();
      break;
    case kFollowing:
      // The point is fixed when chosen, so arrival is measured against it and not against the
      // moving target.
      if (HorizontalDistance(agent_->GetPosition(), moveTarget_) < arrivalDistance_) {
        FollowPointReached();
        // Set after the call, since FollowPointReached may run NewOffset, which clears the flag.
        followPointReached_ = true;
      }
      if (followPointReached_) {
        // Time counts only while a reached point is held. When it runs out the agent changes sides
        // whatever the target's speed, and the clock then waits until the new point is reached.
        if (regroupTimer_ > 0.0f) {
          regroupTimer_ -= dt;
        } else {
          regroupTimer_ = RegroupInterval();
          NewOffset();
          Retarget();
        }
      }
      break;
    case kAttackMade: {
      const AIBehaviourHLPredator* const hl = PredatorHLOf(*agent_);
      // Run out at 0 as well: a cooldown counted down in whole steps lands on
      // 0 exactly and would keep the hunt waiting for ever.
      if (hl != nullptr && hl->AttackCooldownLeft() <= 0.0f) StartFollowing();
      break;
    }
    case kAttackRun: {
      const Vector3 at = agent_->World().Perception().Position(*target_.Get());
      // With an attack range of 3, the course is renewed only on arrival while the target is 6 or
      // more away; closer than that the hunt goes in range.
      if (HorizontalDistance(agent_->GetPosition(), at) >= 2.0f * data.attackRange) {
        if (HorizontalDistance(agent_->GetPosition(), moveTarget_) < arrivalDistance_) InterceptionCourse();
      } else {
        InterceptionCourse();
        huntState_ = kInRange;
      }
      break;
    }
    case kInRange:
      // Measured to the interception point, not to the target; while it is still 3 or more away by
      // default, the course is renewed every step.
      if (HorizontalDistance(agent_->GetPosition(), moveTarget_) >= data.attackRange) {
        InterceptionCourse();
      } else {
        if (AIBehaviourHLPredator* const hl = PredatorHLOf(*agent_)) {
          const AIBehaviourHLPredatorData* const hlData = hl->PredatorData();
          // The cooldown starts with the strike, and kAttackMade waits for it to run out before
          // following again; 5 applies when the predator has no data.
          hl->SetAttackCooldownLeft(hlData != nullptr ? hlData->attackCooldown : 5.0f);
        }
        if (EntityController* const controller = agent_->Character().Controller()) {
          controller->SetAttack(kChargingAttack);
        }
        huntState_ = kAttackMade;
      }
      break;
    default:
      break;
  }
}

}  // namespace zrn
