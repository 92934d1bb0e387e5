/*
 * Runs an agent to a given place in legs, alternating between choosing a leg and waiting for its
 * end. HandleMessage only stores the place, so a new one takes effect at the next ChooseRun and
 * does not break off the current leg. RunDirection weighs the place against the nearest threat,
 * and its side-leg count carries over from leg to leg.
 */
#include "ai/behaviours/flee_from_targets_behaviour.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/zombie_behaviour_support.h"
#include "config/readers/float_readers.h"

namespace zrn {
namespace flee_from_targets {

constexpr float kShortestDirection = 1.1920929e-7f;

// Too short a vector gives the fallback, which avoids dividing by a size near zero.
Vector3 UnitOr(const Vector3& vector, const Vector3& fallback) {
  const float size = vector.Size();
  return size >= kShortestDirection ? vector * (1.0f / size) : fallback;
}

const AIBehaviourFleeFromTargetsData kDefaults;

}  // namespace flee_from_targets

void AIBehaviourFleeFromTargetsData::Load(const ParamEntry& behaviourClass) {
  const float runSpeed = FloatOr(behaviourClass, "runSpeed", 10.0f);
  // Non-finite values are replaced because speed and ratio both feed the arrival distance.
  // LoadMovementParams runs last, so what it sets stands over runSpeed.
  runMovement.maxSpeed = std::isfinite(runSpeed) ? runSpeed : 10.0f;
  const float ratio = FloatOr(behaviourClass, "minDistanceToTargetRatio", 0.0f);
  minDistanceToTargetRatio = std::isfinite(ratio) ? ratio : 0.0f;
  LoadMovementParams(runMovement, behaviourClass, "RunMovement", pathFilters);
}

const AIBehaviour::Entry& AIBehaviourFleeFromTargets::FactoryEntry() {
  static const Entry entry =
      Entry::Init("FleeFromTargets", MakeAIClass<AIBehaviourData, AIBehaviourFleeFromTargetsData>,
                  MakeAIClass<AIBehaviour, AIBehaviourFleeFromTargets>);
  return entry;
}

void AIBehaviourFleeFromTargets::SetData(const AIBehaviourData* data) {
  AIBehaviour::SetData(data);
  fleeData_ = data != nullptr && data->typeId == FactoryEntry().id
                  ? static_cast<const AIBehaviourFleeFromTargetsData*>(data)
                  : nullptr;
}

const AIBehaviourFleeFromTargetsData& AIBehaviourFleeFromTargets::FleeData() const {
  return fleeData_ != nullptr ? *fleeData_ : flee_from_targets::kDefaults;
}

void AIBehaviourFleeFromTargets::Start(AIAgent& agent) {
  fleeState_ = 0;
  // With its own position as the target, the agent has nowhere to run until a setTarget message
  // arrives.
  target_ = agent.GetPosition();
}

void AIBehaviourFleeFromTargets::HandleMessage(const AIMessage& message) {
  if (message.GetId() == TheAINames().messages.setTarget) target_ = static_cast<const AIMsgSetTarget&>(message).position;
}

Vector3 AIBehaviourFleeFromTargets::RunDirection() {
  const Vector3 position = agent_->GetPosition();
  const Vector3 toTarget = flee_from_targets::UnitOr(target_ - position, Vector3(0.0f, 0.0f, 0.0f));
  const AITargetSystem* const targets = agent_->TargetSystem();
  const std::optional<Vector3> threat =
      targets != nullptr ? targets->NearestThreatPosition(kThreatWindow, kThreatWindow) : std::nullopt;
  if (!threat) {
    sideCounter_ = std::max(sideCounter_ - 1, 0);
    return toTarget;
  }
  const Vector3 away = flee_from_targets::UnitOr(position - *threat, Vector3(0.0f, 0.0f, 0.0f));
  // A positive dot product means the way to the target leads less than 90 degrees off straight
  // away from the threat, so no detour is needed.
  if (toTarget.Dot(away) > 0.0f) {
    sideCounter_ = std::max(sideCounter_ - 1, 0);
    return toTarget;
  }
  sideCounter_ = std::min(sideCounter_ + 1, kMostSideLegs);
  Vector3 side(-away.z, away.y, away.x);
  // The two candidates are opposite; the one leaning towards the target is taken.
  if (!(side.Dot(toTarget) > 0.0f)) side = Vector3(away.z, -away.y, -away.x);
  // The count blends from sideways to straight at the target. With away (1, 0, 0) and toTarget
  // (-0.8, 0, 0.6), side is (0, 0, 1): count 1 gives (-0.08, 0, 0.96) before scaling, and count 10
  // gives toTarget itself.
  const float bend = 0.1f * static_cast<float>(sideCounter_);
  return flee_from_targets::UnitOr(side + (toTarget - side) * bend, toTarget);
}

void AIBehaviourFleeFromTargets::ChooseRun() {
  const AIBehaviourFleeFromTargetsData& data = FleeData();
  const Vector3 position = agent_->GetPosition();
  // Called even when the target is within one leg and the direction goes unused, since the call
  // also updates the side count.
  const Vector3 direction = RunDirection();
  if ((target_ - position).Size() >= kLeg) {
    runTarget_ = position + direction * kLeg;
    runTarget_.z += (2.0f * RandomFloat() - 1.0f) * kLegScatter;
    runTarget_.x += (2.0f * RandomFloat() - 1.0f) * kLegScatter;
  } else {
    runTarget_ = target_;
  }
  runTarget_.y = agent_->World().Perception().TerrainHeight(runTarget_.x, runTarget_.z);
  AIActivityPath* const path = RequestPathActivity(*agent_);
  // A ratio of zero or less means half the top speed, so 10 gives 5 m; a ratio of 0.2 on a 30 m
  // run gives 6 m.
  arrivalDistance_ = data.minDistanceToTargetRatio <= std::numeric_limits<float>::min()
                         ? 0.5f * data.runMovement.maxSpeed
                         : HorizontalDistance(position, runTarget_) * data.minDistanceToTargetRatio;
  if (path != nullptr) {
    path->SetMovementParams(data.runMovement);
    path->SetTargetPosition(runTarget_);
  }
  fleeState_ = 1;
}

void AIBehaviourFleeFromTargets::Simulate(float) {
  if (agent_ == nullptr) return;
  if (fleeState_ == 0) {
    ChooseRun();
    return;
  }
  const AIActivity* const current = agent_->CurrentActivity();
  if (current == nullptr || current->GetFactoryEntry() != &AIActivityPath::FactoryEntry()) return;
  const int32_t state = static_cast<const AIActivityPath*>(current)->GetState();
  // A failed path ends the leg too, and the next call chooses a new one from where the agent
  // stands.
  if (state == AIActivityPath::kTargetReached || state == AIActivityPath::kFailed ||
      HorizontalDistance(agent_->GetPosition(), runTarget_) < arrivalDistance_) {
    fleeState_ = 0;
  }
}

}  // namespace zrn
