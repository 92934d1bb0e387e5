/*
 * Turns the pack's messages into a mode and a next low-level behaviour, while a table of alerts
 * per entity records who alarms this animal. Simulate ages the alerts first, then runs the attack
 * cooldown or looks for something to bite, and in calm mode asks the pack for a new target on
 * arrival. The last target and the safe mode are remembered here, because a low-level behaviour is
 * replaced on a change of slot and the new one has to be told both again. Messages that concern
 * the whole pack are sent on to the group.
 */
#include "ai/behaviours/predator_behaviour_hl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/animal_messages.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"

namespace zrn {
namespace predator_hl {

constexpr const char* kSlotNames[] = {"CalmResting", "CalmTravelling", "Attracted", "Scared",
                                      "Hunting",     "Eating",         "Siege",     "Fireplace"};
constexpr const char* kLevelNames[] = {"Calm", "Alerted", "AlertedExtra"};
// By calm mode: 0 graze (a slot the pack animals have not), 1 rest, 2 travel,
// 3 follow prey, 4 eat.
constexpr const char* kCalmSlots[] = {"CalmGrazing", "CalmResting", "CalmTravelling", "Attracted", "Eating"};

float HorizontalSquared(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

}  // namespace predator_hl

// Both limits belong to the medium kind, as the comparisons are strict. With low -0.2 and high
// 0.5, a height of 0.5 gives medium, 0.6 high and -0.3 low.
int32_t PredatorAttackByHeight(const PredatorAttackKinds& kinds, float heightOverEye, float low, float high) {
  if (heightOverEye > high) return kinds.high;
  if (heightOverEye < low) return kinds.low;
  return kinds.medium;
}

int32_t AIMsgAttackResult::GetId() const { return TheAINames().messages.attackResult; }

void AIBehaviourHLPredatorData::Load(const ParamEntry& hlClass, AIWorld& world, AIAgentTemplate& agentTemplate) {
  bool valid = true;
  // The load stands left of the &&, so the remaining slots are still loaded after one has failed.
  for (const char* slot : predator_hl::kSlotNames) valid = LoadSlot(slot, hlClass, world, agentTemplate) && valid;
  if (const ParamEntryPtr alertClass = AIClassMember(hlClass, "AlertSystem")) {
    alertSystemParams.Load(*alertClass);
    for (const char* level : predator_hl::kLevelNames) {
      valid = alertSystemParams.LoadLevel(*alertClass, level, agentTemplate) && valid;
    }
  } else {
    agentTemplate.ReportError(hlClass, "  Error loading AI Template - Missing 'AlertSystem'.");
  }
  proximityAttackRange = FloatOr(hlClass, "proximityAttackRange", 3.0f);
  attackHeightDiffLow = FloatOr(hlClass, "attackHeightDiffLow", -0.2f);
  attackHeightDiffHigh = FloatOr(hlClass, "attackHeightDiffHigh", 0.5f);
  attackCooldown = FloatOr(hlClass, "attackCooldown", 5.0f);
  // Combined with the earlier value, so a failure noted before this call is not overwritten.
  agentTemplate.valid = agentTemplate.valid && valid;
}

const AIBehaviourHL::Entry& AIBehaviourHLPredator::FactoryEntry() {
  static const Entry entry = Entry::Init("Predator", MakeAIClass<AIBehaviourHLData, AIBehaviourHLPredatorData>,
                                         MakeAIClass<AIBehaviourHL, AIBehaviourHLPredator>);
  return entry;
}

// The type id is compared before the cast; data of another high-level class, or none, gives null,
// which callers have to handle.
const AIBehaviourHLPredatorData* AIBehaviourHLPredator::PredatorData() const {
  return data_ != nullptr && data_->typeId == FactoryEntry().id ? static_cast<const AIBehaviourHLPredatorData*>(data_)
                                                                : nullptr;
}

EntityController* AIBehaviourHLPredator::Controller() const {
  return agent_ != nullptr ? agent_->Character().Controller() : nullptr;
}

void AIBehaviourHLPredator::Start() {
  if (agent_ == nullptr) return;
  SelectSlot();
  agent_->SwitchBehaviourNow();
}

AIAlertSystem* AIBehaviourHLPredator::AlertOf(const ::Entity* entity) const {
  const std::unique_ptr<AIAlertSystem>* const kept = targetAlerts_.Find(entity);
  return kept != nullptr ? kept->get() : nullptr;
}

// Finds the entity's alert or makes one focused on it. The reference points at the heap object the
// table owns, so it holds until that entry is erased.
AIAlertSystem& AIBehaviourHLPredator::AlertFor(const ::Entity& entity) {
  if (AIAlertSystem* const kept = AlertOf(&entity)) return *kept;
  auto made = std::make_unique<AIAlertSystem>();
  const AIBehaviourHLPredatorData* const data = PredatorData();
  made->Bind(agent_, data != nullptr ? &data->alertSystemParams : nullptr);
  made->SetFocusTarget(&entity);
  // Taken before the move, after which made is empty.
  AIAlertSystem& alert = *made;
  targetAlerts_.Insert(&entity, std::move(made));
  return alert;
}

// The table is keyed by address, so the entry has to go with its entity: another one created at
// the same address would inherit the alert.
void AIBehaviourHLPredator::OnEntityDestroyed(const ::Entity& entity) { targetAlerts_.Erase(&entity); }

void AIBehaviourHLPredator::UpdateAlerts(float dt) {
  if (const AITargetSystem* const targets = agent_->TargetSystem()) {
    for (const AITargetRecord& record : targets->Targets()) {
      if (record.entity != nullptr) AlertFor(*record.entity);
    }
  }
  // Faded alerts are gathered first and erased after the walk, so the table does not change while
  // it is being iterated. An entity still among the targets gets a fresh alert on the next call.
  std::vector<const ::Entity*> calm;
  targetAlerts_.ForEach([&](const ::Entity* entity, const std::unique_ptr<AIAlertSystem>& alert) {
    alert->Update(dt);
    if (alert->Alert() <= FLT_MIN) calm.push_back(entity);
  });
  for (const ::Entity* const entity : calm) targetAlerts_.Erase(entity);
}

// On false, entity and alert are left as the caller set them. The search starts from the lowest
// float, so even an alert of 0 can be chosen.
bool AIBehaviourHLPredator::GetCurrentTarget(::Entity*& entity, float& alert) const {
  if (agent_ == nullptr) return false;
  const AIPerception& perception = agent_->World().Perception();
  const ::Entity* best = nullptr;
  float bestAlert = std::numeric_limits<float>::lowest();
  targetAlerts_.ForEach([&](const ::Entity* kept, const std::unique_ptr<AIAlertSystem>& system) {
    if (kept == nullptr || perception.IsDead(*kept)) return;
    if (system->Alert() > bestAlert) {
      bestAlert = system->Alert();
      best = kept;
    }
  });
  if (best == nullptr) return false;
  // The table keeps its entities as the keys it compares; the pack holds
  // the answer as a world entity.
  entity = const_cast<::Entity*>(best);
  alert = bestAlert;
  return true;
}

float AIBehaviourHLPredator::GetTargetAlert(const ::Entity* entity) const {
  const AIAlertSystem* const alert = AlertOf(entity);
  return alert != nullptr ? alert->Alert() : 0.0f;
}

bool AIBehaviourHLPredator::IsAlerted() const {
  ::Entity* entity = nullptr;
  float alert = 0.0f;
  if (!GetCurrentTarget(entity, alert)) return false;
  const AIAlertSystem* const system = AlertOf(entity);
  return system != nullptr && system->Level() >= 1;
}

void AIBehaviourHLPredator::Simulate(float dt) {
  if (agent_ == nullptr) return;
  UpdateAlerts(dt);
  // The call that uses up the cooldown does not look for a bite yet: with 0.05 s left and a step
  // of 0.1 s the value becomes -0.05, and the check runs on the next call.
  if (attackCooldownLeft_ > 0.0f) {
    attackCooldownLeft_ -= dt;
  } else if (!attackInProgress_) {
    CloseAttackCheck();
  }
  if (mode_ == kModeCalm) TargetCheck();
}

// Bites the first suitable record in the target system's order, which need not be the nearest.
// Distance is compared horizontally and squared, so a range of 3 means less than 9.
void AIBehaviourHLPredator::CloseAttackCheck() {
  const AIBehaviourHLPredatorData* const data = PredatorData();
  const AITargetSystem* const targets = agent_->TargetSystem();
  if (data == nullptr || targets == nullptr) return;
  const AIPerception& perception = agent_->World().Perception();
  const Vector3 position = agent_->GetPosition();
  const float reachSquared = data->proximityAttackRange * data->proximityAttackRange;
  for (const AITargetRecord& record : targets->Targets()) {
    ::Entity* const entity = record.entity;
    if (entity == nullptr || !perception.IsManOrCreature(*entity) || perception.IsDead(*entity)) continue;
    if (!(predator_hl::HorizontalSquared(perception.Position(*entity), position) < reachSquared)) continue;
    // Started before the activity and the controller are looked at, so the wait applies even when
    // there is no controller to take the attack.
    attackCooldownLeft_ = data->attackCooldown;
    // A pending activity goes first, so that the one about to run gets the target rather than the
    // one it replaces.
    AIActivity* const activity = agent_->PendingActivity() != nullptr ? agent_->PendingActivity()
                                                                      : agent_->CurrentActivity();
    if (activity != nullptr && activity->GetFactoryEntry() == &AIActivityPath::FactoryEntry()) {
      static_cast<AIActivityPath*>(activity)->SetTargetEntity(entity);
    } else if (activity != nullptr && activity->GetFactoryEntry() == &AIActivityIdleStand::FactoryEntry()) {
      static_cast<AIActivityIdleStand*>(activity)->SetLookAtPoint(perception.Position(*entity));
    }
    // With the default limits, an aim point 0.8 above the eye picks the high attack and one level
    // with it the medium.
    const float heightOverEye = perception.AimPosition(*entity).y - targets->EyePosition().y;
    if (EntityController* const controller = Controller()) {
      controller->SetAttack(PredatorAttackByHeight(kCloseAttacks, heightOverEye, data->attackHeightDiffLow,
                                                   data->attackHeightDiffHigh));
    }
    return;
  }
}

// Asks the pack for a target when there is none, when the animal is within the arrival distance,
// or when the path activity reports its end. The request is repeated on each calm step until
// SetTarget moves the goal away.
void AIBehaviourHLPredator::TargetCheck() {
  if (hasTarget_) {
    const float distance = std::sqrt(predator_hl::HorizontalSquared(agent_->GetPosition(), target_));
    const AIActivity* const current = agent_->CurrentActivity();
    const bool reached = current != nullptr && current->GetFactoryEntry() == &AIActivityPath::FactoryEntry() &&
                         static_cast<const AIActivityPath*>(current)->GetState() == AIActivityPath::kTargetReached;
    if (distance >= arrivalDistance_ && !reached) return;
  }
  agent_->SendToGroup(AIMsgHlNeedsTarget(agent_));
}

// The raw pointer is taken before ownership passes to the agent. It lets the caller hand the new
// behaviour its first message before it becomes the current one, which PassToBehaviour could not
// do.
AIBehaviour* AIBehaviourHLPredator::MakeNext(const char* slot) {
  std::unique_ptr<AIBehaviour> made = CreateBehaviourForSlot(AINameId(slot));
  AIBehaviour* const behaviour = made.get();
  agent_->SetNextBehaviour(std::move(made));
  return behaviour;
}

void AIBehaviourHLPredator::SelectSlot() {
  if (agent_ == nullptr) return;
  const char* slot = nullptr;
  if (mode_ == kModeEngaged) {
    slot = "Hunting";
  } else if (mode_ == kModeScared) {
    slot = "Scared";
  } else if (mode_ == kModeCalm && calmMode_ >= 0 && calmMode_ <= 4) {
    slot = predator_hl::kCalmSlots[calmMode_];
  }
  if (slot != nullptr) MakeNext(slot);
}

// The arrival distance is a tenth of the way, held between 1 and 10: 50 m away gives 5, 4 m gives
// 1 and 300 m gives 10.
void AIBehaviourHLPredator::SetTarget(const Vector3& position, bool notify) {
  target_ = position;
  hasTarget_ = true;
  float distance = std::sqrt(predator_hl::HorizontalSquared(agent_->GetPosition(), position));
  // Written as a negated comparison so that a NaN distance becomes 0 too.
  if (!(distance >= FLT_MIN)) distance = 0.0f;
  arrivalDistance_ = std::clamp(0.1f * distance, kArrivalMin, kArrivalMax);
  if (notify) PassToBehaviour(AIMsgSetTarget(position));
}

void AIBehaviourHLPredator::PassToBehaviour(const AIMessage& message) const {
  if (AIBehaviour* const current = agent_->CurrentBehaviour()) current->HandleMessage(message);
}

void AIBehaviourHLPredator::HandleMessage(const AIMessage& message) {
  if (agent_ == nullptr) return;
  const AIMessageIds& ids = TheAINames().messages;
  const int32_t id = message.GetId();
  if (id == ids.attack) {
    // Blocks the close bite in Simulate until OnAttackHit, or a new siege or hunting order, clears
    // it.
    attackInProgress_ = true;
    PassToBehaviour(message);
  } else if (id == ids.setTargetVelocity) {
    PassToBehaviour(message);
  } else if (id == ids.setFireplace) {
    // The message goes to the behaviour just made, because the current one is still the old
    // slot's.
    if (AIBehaviour* const made = MakeNext("Fireplace")) made->HandleMessage(message);
    mode_ = kModeEngaged;
  } else if (id == ids.needDirection || id == ids.hlNeedsTarget) {
    agent_->SendToGroup(message);
  } else if (id == ids.startSiege) {
    if (AIBehaviour* const made = MakeNext("Siege")) made->HandleMessage(message);
    attackInProgress_ = false;
    mode_ = kModeEngaged;
  } else if (id == ids.startHunting) {
    AIBehaviour* const made = MakeNext("Hunting");
    attackInProgress_ = false;
    if (made != nullptr) made->HandleMessage(message);
    mode_ = kModeEngaged;
  } else if (id == ids.scare) {
    MakeNext("Scared");
    // Forgets the old goal, or OnBehaviourChanged would send the fleeing animal there. A target
    // meant for the flight therefore has to arrive after the scare message.
    hasTarget_ = false;
    mode_ = kModeScared;
  } else if (id == ids.predatorSetCalmMode) {
    const int32_t calm = static_cast<const AIMsgPredatorSetCalmMode&>(message).mode;
    // Repeating the calm mode in force does not rebuild the behaviour. Coming back from a hunt or
    // a scare does, even to the same calm mode.
    if (mode_ != kModeCalm || calm != calmMode_) {
      mode_ = kModeCalm;
      calmMode_ = calm;
      SelectSlot();
    }
  } else if (id == ids.setTarget) {
    SetTarget(static_cast<const AIMsgSetTarget&>(message).position, true);
  } else if (id == ids.agentCatchUpGroup) {
    // No separate target message here: the catch-up message itself is passed on and carries the
    // position.
    SetTarget(static_cast<const AIMsgAgentCatchUpGroup&>(message).position, false);
    PassToBehaviour(message);
  } else if (id == ids.startSafeMode) {
    PassToBehaviour(message);
    // Kept so that a behaviour started later in safe mode is told of it in OnBehaviourChanged.
    safeMode_ = true;
  } else if (id == ids.onSafeModeFinished) {
    safeMode_ = false;
    agent_->SendToGroup(message);
  }
}

void AIBehaviourHLPredator::OnNoise(const AINoiseEvent& event, ::Entity* source) {
  if (agent_ == nullptr || source == nullptr) return;
  const Vector3 offset = agent_->World().Perception().Position(*source) - agent_->GetPosition();
  // The range is measured in three dimensions and compared squared; a source at exactly 100 m is
  // already too far.
  if (!(offset.SquaredSize() < kAlertSourceRange * kAlertSourceRange)) return;
  AlertFor(*source).AddNoise(event, source);
}

void AIBehaviourHLPredator::OnDamage(float amount, ::Entity* source) {
  if (agent_ == nullptr) return;
  if (source != nullptr) {
    const Vector3 offset = agent_->World().Perception().Position(*source) - agent_->GetPosition();
    if (offset.SquaredSize() < kAlertSourceRange * kAlertSourceRange) AlertFor(*source).AddDamage(amount);
  }
  // Runs for damage without a source and from beyond the alert range as well; those cases just
  // raise no alert.
  if (EntityController* const controller = Controller()) controller->SetHitDelta(amount * 100.0f);
}

void AIBehaviourHLPredator::OnAttackHit() {
  // Cleared before the agent is tested, so the close bite is freed in either case.
  attackInProgress_ = false;
  if (agent_ != nullptr) PassToBehaviour(AIMsgAttackResult(true));
}

// Replays the remembered state to the new behaviour, which has not seen the messages its
// predecessor received.
void AIBehaviourHLPredator::OnBehaviourChanged(AIBehaviour* behaviour) {
  if (behaviour == nullptr) return;
  if (hasTarget_) behaviour->HandleMessage(AIMsgSetTarget(target_));
  if (safeMode_) behaviour->HandleMessage(AIMsgStartSafeMode());
}

void AIBehaviourHLPredator::CountDebugLines(int& counter) {
  if (safeMode_) counter += 1;
}

void AIBehaviourHLPredator::GetDebugText(std::vector<std::string>& lines) {
  targetAlerts_.ForEach([&](const ::Entity*, const std::unique_ptr<AIAlertSystem>& alert) {
    lines.push_back("Alert " + std::to_string(alert->Alert()) + " level " + std::to_string(alert->Level()));
  });
}

}  // namespace zrn
