/*
 * Connects the pack to its states and answers their questions about the world. Each simulation
 * step first does the group's shared work, then runs the current state, and last frees the
 * sub-groups that state has retired. Losing an animal is reported to the state and raises the
 * pack's fear, while deleting one is only reported. The remaining queries look through nearby
 * candidates or what the pack's animals know, to find carcasses, targets and fires. Tuning values
 * come through PackData, which falls back to built-in defaults.
 */
#include "ai/behaviours/predators_group.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/ai_world_queries.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"
#include "core/math/vector3.h"

namespace zrn {
namespace predators {

// Used by PackData when the group has no data of its own type, so callers get a valid reference in
// every case.
const BehaviourGroupPredatorsData kDefaults;

// The pack hunts, and walks where it spawns.
AnimalGroupKind PackKind() {
  AnimalGroupKind kind;
  kind.title = "Predators";
  kind.hunts = true;
  kind.pathFilter = BehaviourGroupAnimals::SpawnFilter();
  return kind;
}

// The keys whose values the templates have always written as whole numbers.
float WholeOr(const ParamEntry& owner, const char* key, int32_t fallback) {
  const float value = FloatOr(owner, key, static_cast<float>(fallback));
  // The clamp keeps the result inside the int32_t range for the callers that cast it, as an
  // out-of-range cast is undefined. The fraction is cut toward zero: 30.9 gives 30, -2.7 gives -2,
  // and 3e9 becomes 2000000000.
  return std::trunc(std::clamp(value, -2.0e9f, 2.0e9f));
}

// Compares factory entries by address to prove the type before the static_cast. An animal with no
// high-level behaviour, or with one of another kind, gives null, so callers have to check.
const AIBehaviourHLPredator* PredatorHL(const AIAgent& agent) {
  const AIBehaviourHL* const hl = agent.HighLevelBehaviour();
  return hl != nullptr && hl->GetFactoryEntry() == &AIBehaviourHLPredator::FactoryEntry()
             ? static_cast<const AIBehaviourHLPredator*>(hl)
             : nullptr;
}

}  // namespace predators

void BehaviourGroupPredatorsData::Load(const ParamEntry& templateClass, AIWorld&) {
  using predators::WholeOr;
  LoadShared(templateClass, "pack");
  preyAttractionRange = FloatOr(templateClass, "preyAttractionRange", 500.0f);
  maxHuntingTime = FloatOr(templateClass, "maxHuntingTime", 60.0f);
  huntingCooldown = FloatOr(templateClass, "huntingCooldown", 120.0f);
  eatingTime = FloatOr(templateClass, "eatingTime", 120.0f);
  innerOuterCircleRatio = FloatOr(templateClass, "innerOuterCircleRatio", 0.5f);
  siegeAttackCountdownMin = FloatOr(templateClass, "siegeAttackCountdownMin", 7.0f);
  siegeAttackCountdownMax = FloatOr(templateClass, "siegeAttackCountdownMax", 15.0f);
  nearSiegeRadius = FloatOr(templateClass, "nearSiegeRadius", 50.0f);
  huntAttackCountdownMin = FloatOr(templateClass, "huntAttackCountdownMin", 7.0f);
  huntAttackCountdownMax = FloatOr(templateClass, "huntAttackCountdownMax", 15.0f);
  lifeCycleGroupSpeed = FloatOr(templateClass, "lifeCycleGroupSpeed", 1.0f);
  huntingGroupSpeed = FloatOr(templateClass, "huntingGroupSpeed", 10.0f);
  escapingGroupSpeed = FloatOr(templateClass, "escapingGroupSpeed", 10.0f);
  killLODRatio = FloatOr(templateClass, "killLODRatio", 1.0f);
  killAddFear = static_cast<int32_t>(WholeOr(templateClass, "killAddFear", 50));
  endAttractionRange = WholeOr(templateClass, "endAttractionRange", 30);
  endAttractionTime = WholeOr(templateClass, "endAttractionTime", 300);
  attractionCooldown = WholeOr(templateClass, "attractionCooldown", 500);
  targetEscapingSpeed = FloatOr(templateClass, "targetEscapingSpeed", 1.0f);
  nearFireplaceRadius = FloatOr(templateClass, "nearFireplaceRadius", 20.0f);
  fireplaceSiegeDuration = FloatOr(templateClass, "fireplaceSiegeDuration", 30.0f);
  changeTargetCooldown = FloatOr(templateClass, "changeTargetCooldown", 5.0f);
  changeTargetAlertRatio = FloatOr(templateClass, "changeTargetAlertRatio", 1.2f);
  changeTargetEffectRadius = FloatOr(templateClass, "changeTargetEffectRadius", 5.0f);
  subgroupSpacingMax = FloatOr(templateClass, "subgroupSpacingMax", 500.0f);
}

BehaviourGroupPredators::BehaviourGroupPredators() : BehaviourGroupAnimals(predators::PackKind()) {}
BehaviourGroupPredators::~BehaviourGroupPredators() = default;

const AIGroupBehaviour::Entry& BehaviourGroupPredators::FactoryEntry() {
  static const Entry entry = Entry::Init("Predators", MakeAIClass<AIGroupBehaviourData, BehaviourGroupPredatorsData>,
                                         MakeAIClass<AIGroupBehaviour, BehaviourGroupPredators>);
  return entry;
}

const BehaviourGroupPredatorsData& BehaviourGroupPredators::PackData() const {
  // The type id is compared before the downcast, because data_ is held as a base type and casting
  // other data would read fields that aren't there.
  return data_ != nullptr && data_->typeId == FactoryEntry().id
             ? static_cast<const BehaviourGroupPredatorsData&>(*data_)
             : predators::kDefaults;
}

std::optional<Vector3> BehaviourGroupPredators::TargetPointFor(AIAgent& agent) {
  return currentState->TargetPointFor(agent, *this);
}

void BehaviourGroupPredators::ChooseNextGroupTarget() { lifeCycle.ChooseNextGroupTarget(*this); }

float BehaviourGroupPredators::GroupSpeed() const { return currentState->GetGroupSpeed(*this); }

void BehaviourGroupPredators::TellCalmModeTo(AIAgent& agent) {
  // With no calm mode to pass on, the joining animal is sent nothing.
  if (const std::optional<int32_t> mode = lifeCycle.CalmModeToJoin(*this)) {
    agent.SendToHL(AIMsgPredatorSetCalmMode(*mode));
  }
}

void BehaviourGroupPredators::OnAgentRemoved(AIAgent& agent) {
  BehaviourGroupAnimals::OnAgentRemoved(agent);
  // The state hears of the loss before fear is raised, so during this call it still sees the old
  // value.
  currentState->OnAgentRemoved(agent, *this);
  // Added in 64 bits because fear plus a large killAddFear could overflow an int32_t; the sum is
  // then clamped to between 0 and the int32_t maximum. With the default of 50, two losses take
  // fear from 0 to 100, which is kFearToFlee.
  const int64_t raised = static_cast<int64_t>(fear) + PackData().killAddFear;
  fear = static_cast<int32_t>(std::clamp<int64_t>(raised, 0, std::numeric_limits<int32_t>::max()));
}

void BehaviourGroupPredators::OnAgentDeleted(AIAgent& agent) {
  BehaviourGroupAnimals::OnAgentDeleted(agent);
  currentState->OnAgentDeleted(agent, *this);
}

void BehaviourGroupPredators::OnAnimEvent(AIAgent& agent, int32_t eventId) {
  // This one event matters to the states; other animation events are dropped here.
  if (eventId == kAttackEndedEvent) currentState->OnAnimEvent(agent, *this);
}

void BehaviourGroupPredators::Simulate(float dt) {
  if (group_ == nullptr) return;
  FollowLeader();
  currentState->Update(dt, *this);
  // Must follow the state's update, since a sub-group may have retired itself during it.
  alerted.FreeRetired();
}

void BehaviourGroupPredators::SimulateSimple(float dt) {
  if (group_ == nullptr) return;
  // The order matters: the animals are placed first, so the state decides from their present
  // positions, and the group moves last, so that it follows what the state has just chosen.
  PlaceAgentsInSimpleLOD(dt);
  currentState->UpdateSimple(dt, *this);
  alerted.FreeRetired();
  MoveGroupInSimpleLOD(dt);
}

void BehaviourGroupPredators::OnSimulationModeChanged() {
  BehaviourGroupAnimals::OnSimulationModeChanged();
  // On the way back to full simulation the animals walk by themselves again, so each needs its
  // target point sent anew.
  if (group_ != nullptr && !SimpleMode()) SendTargetsToAgents();
}

void BehaviourGroupPredators::HandleMessage(const AIMessage& message) {
  const AIMessageIds& ids = TheAINames().messages;
  const int32_t id = message.GetId();
  if (id == ids.needDirection) {
    // When the pack isn't eating, the message is consumed without an answer: the direction stays
    // as the asker set it, and the base class isn't consulted.
    if (currentState != &eating) return;
    const auto& asked = static_cast<const AIMsgNeedDirection&>(message);
    const ::Entity* const carcass = eating.carcass.Get();
    if (carcass == nullptr || asked.agent == nullptr || World() == nullptr) {
      // A zero vector means that there is no direction to give. The same answer is used below when
      // the animal stands on the carcass, where normalising would divide by zero.
      asked.direction = Vector3(0.0f, 0.0f, 0.0f);
      return;
    }
    const Vector3 toward = World()->Perception().Position(*carcass) - asked.agent->GetPosition();
    const float length = toward.Size();
    asked.direction = length > FLT_MIN ? toward * (1.0f / length) : Vector3(0.0f, 0.0f, 0.0f);
  } else {
    BehaviourGroupAnimals::HandleMessage(message);
  }
}

bool BehaviourGroupPredators::TakesAnotherAnimal() {
  // With 32 animals the indices 0 to 31 fill the siege's mask exactly, so a 33rd is refused.
  const size_t count = Agents().size();
  if (count < kMaxPackSize) return true;
  if (!capReported_) {
    // Set once and not cleared here, so later refusals make no further log lines, even if the pack
    // shrinks and fills up again.
    capReported_ = true;
    LstF("A pack of %zu at [%.1f, %.1f] takes no more animals: %zu is the most a pack can besiege with", count,
         static_cast<double>(Position().x), static_cast<double>(Position().z), kMaxPackSize);
  }
  return false;
}

::Entity* BehaviourGroupPredators::FindCarcass(const Vector3& centre, float radius) const {
  const AIWorld* const world = World();
  if (world == nullptr) return nullptr;
  const AIPerception& perception = world->Perception();
  AICandidateList candidates;
  CollectTargetCandidates(perception, centre, radius, candidates);
  ::Entity* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (int32_t i = 0; i < candidates.Count(); ++i) {
    ::Entity* const entity = candidates.At(i);
    // Members are left out so that the pack doesn't pick one of its own dead as food.
    if (!IsEdibleCarcass(entity) || IsGroupMember(entity)) continue;
    const float distance = HorizontalDistance(perception.Position(*entity), centre);
    // Distance is horizontal, so a body on another level counts by its place on the map. Of two
    // equally near, the first found is kept.
    if (distance < nearestDistance) nearestDistance = distance, nearest = entity;
  }
  return nearest;
}

::Entity* BehaviourGroupPredators::FindCarcassNearLeader() const {
  if (Leader() == nullptr) return nullptr;
  return FindCarcass(Leader()->GetPosition(), PackData().preyAttractionRange);
}

bool BehaviourGroupPredators::IsEdibleCarcass(const ::Entity* entity) const {
  const AIWorld* const world = World();
  if (entity == nullptr || world == nullptr) return false;
  const AIPerception& perception = world->Perception();
  // A body hidden from perception no longer counts as food, even though its entity still exists.
  return perception.IsDead(*entity) && !perception.BodyHidden(*entity);
}

bool BehaviourGroupPredators::IsSoldier(const ::Entity* entity) const {
  const AIWorld* const world = World();
  return entity != nullptr && world != nullptr && world->Perception().IsPerson(*entity);
}

bool BehaviourGroupPredators::IsGroupMember(const ::Entity* entity) const {
  if (entity == nullptr) return false;
  for (AIAgent* const agent : Agents()) {
    if (agent->Character().AsEntity() == entity) return true;
  }
  // Animals on the group's removed list still count as members, which is how FindCarcass
  // recognises a packmate that has just died.
  if (group_ != nullptr) {
    for (AIAgent* const agent : group_->RemovedAgents()) {
      if (agent->Character().AsEntity() == entity) return true;
    }
  }
  return false;
}

bool BehaviourGroupPredators::IsAnyAgentAlerted() const {
  for (AIAgent* const agent : Agents()) {
    const AIBehaviourHLPredator* const hl = predators::PredatorHL(*agent);
    if (hl != nullptr && hl->IsAlerted()) return true;
  }
  return false;
}

::Entity* BehaviourGroupPredators::FirstAgentTargetMan() const {
  const AIWorld* const world = World();
  if (world == nullptr) return nullptr;
  for (AIAgent* const agent : Agents()) {
    const AIBehaviourHLPredator* const hl = predators::PredatorHL(*agent);
    ::Entity* target = nullptr;
    float alert = 0.0f;
    // The first match in the pack's order wins, not the nearest target or the one with the highest
    // alert.
    if (hl != nullptr && hl->GetCurrentTarget(target, alert) && world->Perception().IsManOrCreature(*target)) {
      return target;
    }
  }
  return nullptr;
}

::Entity* BehaviourGroupPredators::FirstAgentTargetSoldier() const {
  for (AIAgent* const agent : Agents()) {
    const AIBehaviourHLPredator* const hl = predators::PredatorHL(*agent);
    ::Entity* target = nullptr;
    float alert = 0.0f;
    if (hl != nullptr && hl->GetCurrentTarget(target, alert) && IsSoldier(target)) return target;
  }
  return nullptr;
}

// The target escapes if it moved fast enough since the last call and its movement points away from
// the pack. With the default speed of 1, moving 3 units in 2 seconds gives 1.5, which counts if
// the dot product with the line from pack to target is positive. Moving toward the pack or
// straight across gives false.
bool BehaviourGroupPredators::IsTargetEscaping(const ::Entity& target, Vector3& remembered, float elapsed) const {
  const AIWorld* const world = World();
  if (world == nullptr) return false;
  const Vector3 now = world->Perception().Position(target);
  const Vector3 moved = now - remembered;
  // A zero or negative interval counts as standing still instead of dividing by zero.
  const float speed = elapsed > 0.0f ? moved.Size() / elapsed : 0.0f;
  // Overwritten whatever the result, so elapsed has to be the time since the previous call with
  // this same vector.
  remembered = now;
  const Vector3 fromGroup = now - Position();
  return speed >= PackData().targetEscapingSpeed &&
         moved.x * fromGroup.x + moved.y * fromGroup.y + moved.z * fromGroup.z > 0.0f;
}

::Entity* BehaviourGroupPredators::NearestKnownFireplace(const AIAgent& agent, const Vector3& point,
                                                         std::optional<float> range) const {
  const AITargetSystem* const targets = agent.TargetSystem();
  if (targets == nullptr) return nullptr;
  const AIPerception& perception = agent.World().Perception();
  ::Entity* nearest = nullptr;
  // The range serves as the first distance to beat, and the comparison is strict: a fire exactly
  // at the range is not found. Unlike in FindCarcass, height counts in the distance.
  float nearestDistance = range.value_or(std::numeric_limits<float>::max());
  for (const AITargetRecord& record : targets->Targets()) {
    if (record.entity == nullptr || !perception.IsFireplace(*record.entity)) continue;
    const float distance = (perception.Position(*record.entity) - point).Size();
    if (distance < nearestDistance) nearestDistance = distance, nearest = record.entity;
  }
  return nearest;
}

}  // namespace zrn
