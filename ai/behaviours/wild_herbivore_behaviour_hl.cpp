/*
 * Chooses which behaviour a herd animal runs from its alert level, and passes alerts and targets
 * between the animal and its group. Simulate updates the alert system first, takes over a changed
 * level as the state, lets SelectSlot queue the matching behaviour, and then checks whether a new
 * target is needed. Messages, noise and damage change the same alert system, calm mode and target
 * between ticks. Target and safe mode are kept here, not just in the running behaviour, so that
 * OnBehaviourChanged can hand them to its successor.
 */
#include "ai/behaviours/wild_herbivore_behaviour_hl.h"

#include <algorithm>
#include <cmath>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/graze_behaviour.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "core/math/vector3.h"

namespace zrn {
namespace wild_herbivore_hl {

// Load reads these slots, and SelectSlot asks for them by the same names; a slot added there must
// be added here too.
constexpr const char* kSlotNames[] = {"Drinking",          "CalmResting",    "CalmGrazing", "CalmTravelling",
                                      "NonSpecificThreat", "SpecificThreat", "Alerted"};
// In the order of the state indices 0 to 3 that SelectSlot switches on.
constexpr const char* kLevelNames[] = {"Calm", "NonSpecificThreat", "SpecificThreat", "Alerted"};
// By calm mode: 0 graze, 1 rest, 2 travel, 3 drink.
constexpr const char* kCalmSlots[] = {"CalmGrazing", "CalmResting", "CalmTravelling", "Drinking"};

}  // namespace wild_herbivore_hl

void AIBehaviourHLWildHerbivoreData::Load(const ParamEntry& hlClass, AIWorld& world, AIAgentTemplate& agentTemplate) {
  bool valid = true;
  // LoadSlot stands before && so that it runs for each slot even after one has failed; the other
  // way round, the first failure would skip the rest.
  for (const char* slot : wild_herbivore_hl::kSlotNames) valid = LoadSlot(slot, hlClass, world, agentTemplate) && valid;
  if (const ParamEntryPtr alertClass = AIClassMember(hlClass, "AlertSystem")) {
    alertSystemParams.Load(*alertClass);
    for (const char* level : wild_herbivore_hl::kLevelNames) {
      valid = alertSystemParams.LoadLevel(*alertClass, level, agentTemplate) && valid;
    }
  } else {
    agentTemplate.ReportError(hlClass, "  Error loading AI Template - Missing 'AlertSystem'.");
  }
  instantAlertRangeMin = FloatOr(hlClass, "instantAlertRangeMin", 5.0f);
  instantAlertRangeMax = FloatOr(hlClass, "instantAlertRangeMax", 10.0f);
  instantAlertStrength = FloatOr(hlClass, "instantAlertStrength", 7.0f);
  // Combined with the earlier value, so a failure found before this call is not overwritten.
  agentTemplate.valid = agentTemplate.valid && valid;
}

int32_t AIBehaviourHLWildHerbivore::AIMsgDistributeAlert::GetId() const {
  return TheAINames().messages.distributeAlert;
}

const AIBehaviourHL::Entry& AIBehaviourHLWildHerbivore::FactoryEntry() {
  static const Entry entry = Entry::Init("Deer", MakeAIClass<AIBehaviourHLData, AIBehaviourHLWildHerbivoreData>,
                                         MakeAIClass<AIBehaviourHL, AIBehaviourHLWildHerbivore>);
  return entry;
}

// Null without data or with data of another class; callers must test for it.
const AIBehaviourHLWildHerbivoreData* AIBehaviourHLWildHerbivore::HerbivoreData() const {
  return data_ != nullptr && data_->typeId == FactoryEntry().id
             ? static_cast<const AIBehaviourHLWildHerbivoreData*>(data_)
             : nullptr;
}

EntityController* AIBehaviourHLWildHerbivore::Controller() const {
  return agent_ != nullptr ? agent_->Character().Controller() : nullptr;
}

// Called from both SetAgent and SetData, so the two may come in either order; until both are set,
// the alert system is bound with a null in place of the one still to come.
void AIBehaviourHLWildHerbivore::BindAlertSystem() {
  const AIBehaviourHLWildHerbivoreData* const data = HerbivoreData();
  alertSystem_.Bind(agent_, data != nullptr ? &data->alertSystemParams : nullptr);
}

void AIBehaviourHLWildHerbivore::SetAgent(AIAgent* agent) {
  AIBehaviourHL::SetAgent(agent);
  BindAlertSystem();
}

void AIBehaviourHLWildHerbivore::SetData(const AIBehaviourHLData* data) {
  AIBehaviourHL::SetData(data);
  BindAlertSystem();
}

void AIBehaviourHLWildHerbivore::Start() {
  if (agent_ == nullptr) return;
  SelectSlot();
  // Only here is the queued behaviour switched to at once; other callers of SelectSlot leave the
  // moment to the agent.
  agent_->SwitchBehaviourNow();
}

void AIBehaviourHLWildHerbivore::SelectSlot() {
  if (agent_ == nullptr) return;
  const char* slot = nullptr;
  bool clearTarget = true;
  switch (stateIndex_) {
    case 0:
      // Calm keeps its target across a change of mode; the other states drop it, so the animal
      // asks for a fresh one when it is calm again or alerted.
      clearTarget = false;
      if (calmMode_ >= 0 && calmMode_ <= 3) slot = wild_herbivore_hl::kCalmSlots[calmMode_];
      break;
    case 1:
      slot = "NonSpecificThreat";
      break;
    case 2:
      // The same level gives two behaviours: SpecificThreat when alert has climbed to it,
      // NonSpecificThreat when it is dying down.
      slot = alertSystem_.LevelRising() ? "SpecificThreat" : "NonSpecificThreat";
      break;
    case 3:
      slot = "Alerted";
      break;
    default:
      break;
  }
  // A calm mode outside 0 to 3 or an unknown state ends here, leaving both the running behaviour
  // and the target as they are.
  if (slot == nullptr) return;
  if (clearTarget) hasTarget_ = false;
  agent_->SetNextBehaviour(CreateBehaviourForSlot(AINameId(slot)));
}

void AIBehaviourHLWildHerbivore::ShareAlert() {
  if (agent_ != nullptr) agent_->SendToGroup(AIMsgDistributeAlert(alertSystem_.Alert()));
}

float AIBehaviourHLWildHerbivore::PresenceAlertSpeed() const {
  const AIBehaviourHLWildHerbivoreData* const data = HerbivoreData();
  const AITargetSystem* const targets = agent_ != nullptr ? agent_->TargetSystem() : nullptr;
  if (data == nullptr || targets == nullptr) return 0.0f;
  const Vector3 position = agent_->GetPosition();
  const AIPerception& perception = agent_->World().Perception();
  const float span = data->instantAlertRangeMax - data->instantAlertRangeMin;
  float speed = 0.0f;
  for (const AITargetRecord& record : targets->Targets()) {
    if (record.entity == nullptr) continue;
    const float d = HorizontalDistance(perception.Position(*record.entity), position);
    // Written as a negation so that a distance that is not a number is skipped too.
    if (!(d < data->instantAlertRangeMax)) continue;
    // Full strength up to the minimum range, then falling evenly to 0 at the maximum. With the
    // defaults 5, 10 and 7, a target at 8 adds 7 * 2 / 5 = 2.8 and one at 4 adds 7; the two
    // together give 9.8.
    speed += d > data->instantAlertRangeMin && span > 0.0f
                 ? data->instantAlertStrength * (data->instantAlertRangeMax - d) / span
                 : data->instantAlertStrength;
  }
  return speed;
}

void AIBehaviourHLWildHerbivore::Simulate(float dt) {
  if (agent_ == nullptr) return;
  alertSystem_.Update(dt);
  if (alertSystem_.Increasing()) ShareAlert();
  if (alertSystem_.LevelChanged()) {
    stateIndex_ = alertSystem_.Level();
    SelectSlot();
  }
  // Added after Update, so presence cannot raise the level in the same tick. In states 2 and 3
  // nearness adds nothing.
  if (stateIndex_ == 0 || stateIndex_ == 1) alertSystem_.AddAlertSpeed(PresenceAlertSpeed());
  if (stateIndex_ == 0) {
    CalmTargetCheck();
  } else if (stateIndex_ == 3) {
    AlertedTargetCheck();
  }
}

bool AIBehaviourHLWildHerbivore::Arrived() const {
  if (!hasTarget_) return false;
  // Either sign is enough: being near the target, or a path activity reporting its end, which may
  // lie further from the target than the arrival distance.
  if (HorizontalDistance(agent_->GetPosition(), target_) < arrivalDistance_) return true;
  const AIActivity* const current = agent_->CurrentActivity();
  return current != nullptr && current->GetFactoryEntry() == &AIActivityPath::FactoryEntry() &&
         static_cast<const AIActivityPath*>(current)->GetState() == AIActivityPath::kTargetReached;
}

void AIBehaviourHLWildHerbivore::AskForTarget() { agent_->SendToGroup(AIMsgHlNeedsTarget(agent_)); }

void AIBehaviourHLWildHerbivore::AlertedTargetCheck() {
  // Entering this state has cleared the target, so the request goes out each tick until one is
  // set.
  if (!hasTarget_ || Arrived()) AskForTarget();
}

void AIBehaviourHLWildHerbivore::CalmTargetCheck() {
  if (!hasTarget_) {
    AskForTarget();
  } else {
    AIMsgIsDrinking drinking;
    // The behaviour answers through the reply field, read right after the call, so the message
    // must be handled at once and not queued. An animal still drinking at its target is not sent
    // on.
    PassToBehaviour(drinking);
    if (Arrived() && !drinking.reply) AskForTarget();
  }
  AIBehaviour* const current = agent_->CurrentBehaviour();
  // Only grazing is told how far alert has risen within the calm level; the type check guards the
  // cast.
  if (current != nullptr && current->GetFactoryEntry() == &AIBehaviourGraze::FactoryEntry()) {
    static_cast<AIBehaviourGraze*>(current)->OnAlertFraction(alertSystem_.AlertInLevel());
  }
}

void AIBehaviourHLWildHerbivore::SetTarget(const Vector3& position, bool notify) {
  target_ = position;
  hasTarget_ = true;
  // A tenth of the distance at the time the target is set, within fixed limits: 40 away gives 4
  // before clamping. It is not recomputed on the way.
  arrivalDistance_ = std::clamp(0.1f * HorizontalDistance(agent_->GetPosition(), position),
                                kArrivalMin, kArrivalMax);
  if (notify) PassToBehaviour(AIMsgSetTarget(position));
}

void AIBehaviourHLWildHerbivore::PassToBehaviour(const AIMessage& message) const {
  if (AIBehaviour* const current = agent_->CurrentBehaviour()) current->HandleMessage(message);
}

void AIBehaviourHLWildHerbivore::HandleMessage(const AIMessage& message) {
  if (agent_ == nullptr) return;
  const AIMessageIds& ids = TheAINames().messages;
  const int32_t id = message.GetId();
  if (id == ids.setAlertLevel) {
    alertSystem_.SetLevel(static_cast<const AIMsgSetAlertLevel&>(message).level);
    // Read back from the alert system rather than taken from the message, so that state and system
    // agree.
    stateIndex_ = alertSystem_.Level();
    SelectSlot();
  } else if (id == ids.lockAlertSystem) {
    alertSystem_.SetMinLevel(static_cast<const AIMsgLockAlertSystem&>(message).level);
  } else if (id == ids.unlockAlertSystem) {
    alertSystem_.ClearMinLevel();
  } else if (id == ids.herbivoreSetCalmMode) {
    calmMode_ = static_cast<const AIMsgHerbivoreSetCalmMode&>(message).mode;
    SelectSlot();
  } else if (id == ids.setTarget) {
    SetTarget(static_cast<const AIMsgSetTarget&>(message).position, true);
  } else if (id == ids.agentCatchUpGroup) {
    // No AIMsgSetTarget is sent here, because the behaviour gets the catch-up message itself on
    // the next line.
    SetTarget(static_cast<const AIMsgAgentCatchUpGroup&>(message).position, false);
    PassToBehaviour(message);
  } else if (id == ids.startSafeMode) {
    PassToBehaviour(message);
    // Remembered so that a behaviour chosen later is put into safe mode too, until
    // onSafeModeFinished clears it.
    safeMode_ = true;
  } else if (id == ids.onSafeModeFinished) {
    safeMode_ = false;
    agent_->SendToGroup(message);
  } else if (id == ids.hlNeedsTarget) {
    agent_->SendToGroup(message);
  } else if (id == ids.distributeAlert) {
    // Taken over without ShareAlert, so receiving an alert does not itself send one back to the
    // group.
    alertSystem_.SetContinuousAlert(static_cast<const AIMsgDistributeAlert&>(message).value);
  } else if (id == ids.distributeAlertIncrease) {
    alertSystem_.RiseToContinuous(static_cast<const AIMsgDistributeAlertIncrease&>(message).amount);
  }
}

void AIBehaviourHLWildHerbivore::OnNoise(const AINoiseEvent& event, ::Entity* source) {
  alertSystem_.AddNoise(event, source);
  ShareAlert();
}

void AIBehaviourHLWildHerbivore::OnDamage(float amount, ::Entity*) {
  alertSystem_.AddDamage(amount);
  // The controller gets the damage times 100: an amount of 0.25 becomes 25.
  if (EntityController* const controller = Controller()) controller->SetHitDelta(amount * 100.0f);
  ShareAlert();
}

void AIBehaviourHLWildHerbivore::OnBehaviourChanged(AIBehaviour* behaviour) {
  if (behaviour == nullptr) return;
  // A new behaviour has not seen earlier messages, so the target is repeated to it first, then
  // safe mode.
  if (hasTarget_) behaviour->HandleMessage(AIMsgSetTarget(target_));
  if (safeMode_) behaviour->HandleMessage(AIMsgStartSafeMode());
}

void AIBehaviourHLWildHerbivore::CountDebugLines(int& counter) {
  if (safeMode_) counter += 1;
}

}  // namespace zrn
