/*
 * Walks an agent to one target at a time and asks its high-level behaviour for the next. Simulate
 * sends the request while nothing is under way and again on arrival; the setTarget message that
 * answers it starts the path in HandleMessage, not in Simulate.
 */
#include "ai/behaviours/go_to_target_behaviour.h"

#include <algorithm>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_names.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/zombie_behaviour_support.h"

namespace zrn {
namespace go_to_target {

const AIBehaviourGoToTargetData kDefaults;

}  // namespace go_to_target

void AIBehaviourGoToTargetData::Load(const ParamEntry& behaviourClass) {
  LoadMovementParams(movement, behaviourClass, "Movement", pathFilters);
}

const AIBehaviour::Entry& AIBehaviourGoToTarget::FactoryEntry() {
  static const Entry entry = Entry::Init("GoToTarget", MakeAIClass<AIBehaviourData, AIBehaviourGoToTargetData>,
                                         MakeAIClass<AIBehaviour, AIBehaviourGoToTarget>);
  return entry;
}

// Data of another type leaves the pointer null, and HandleMessage then uses the default movement.
// The pointer is borrowed, so the data must outlive its use here.
void AIBehaviourGoToTarget::SetData(const AIBehaviourData* data) {
  AIBehaviour::SetData(data);
  goData_ = data != nullptr && data->typeId == FactoryEntry().id ? static_cast<const AIBehaviourGoToTargetData*>(data)
                                                                  : nullptr;
}

// Clearing the flag makes the next Simulate ask for a target.
void AIBehaviourGoToTarget::Start(AIAgent&) { going_ = 0; }

void AIBehaviourGoToTarget::HandleMessage(const AIMessage& message) {
  if (message.GetId() != TheAINames().messages.setTarget || agent_ == nullptr) return;
  target_ = static_cast<const AIMsgSetTarget&>(message).position;
  // Scales with the distance at the moment of the message, so short walks end closer to the
  // target, within the two limits.
  arrivalDistance_ =
      std::clamp(kArrivalShare * HorizontalDistance(agent_->GetPosition(), target_), kArrivalMin, kArrivalMax);
  if (AIActivityPath* const path = RequestPathActivity(*agent_)) {
    path->SetMovementParams(goData_ != nullptr ? goData_->movement : go_to_target::kDefaults.movement);
    path->SetTargetPosition(target_);
  }
  going_ = 1;
}

void AIBehaviourGoToTarget::Simulate(float) {
  if (agent_ == nullptr) return;
  if (going_ == 0) {
    agent_->SendToHL(AIMsgHlNeedsTarget(agent_));
    return;
  }
  const AIActivity* const current = agent_->CurrentActivity();
  // The factory entry is compared first because the cast to a path activity is unchecked.
  const bool pathDone = current != nullptr && current->GetFactoryEntry() == &AIActivityPath::FactoryEntry() &&
                        static_cast<const AIActivityPath*>(current)->GetState() == AIActivityPath::kTargetReached;
  if (HorizontalDistance(agent_->GetPosition(), target_) < arrivalDistance_ || pathDone) {
    // Cleared first: the answer may be the next target at once.
    going_ = 0;
    agent_->SendToHL(AIMsgHlNeedsTarget(agent_));
  }
}

}  // namespace zrn
