/*
 * Runs a calm animal as a timed state machine: Simulate counts the current state's time down,
 * DrawState picks the next state by weight, and Enter sets the action and requests either a path
 * or an idle stand. Targets arrive apart from this clock: HandleMessage keeps them in target_, and
 * redirects a path already under way or leaves the point for the next walk. The loaded weights and
 * ranges count once SetData has received data of this class; until then kDefaults stands in.
 */
#include "ai/behaviours/ambient_life_calm_behaviour.h"

#include <algorithm>
#include <cmath>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_random.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/zombie_behaviour_support.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "core/name_hash_crc.h"

namespace zrn {
namespace ambient_life_calm {

constexpr const char* kWeightKeys[] = {"walkWeight", "idle1Weight", "idle2Weight", "idle3Weight"};
constexpr const char* kDurationKeys[][2] = {{"walkingDurationMin", "walkingDurationMax"},
                                            {"idle1DurationMin", "idle1DurationMax"},
                                            {"idle2DurationMin", "idle2DurationMax"},
                                            {"idle3DurationMin", "idle3DurationMax"}};
// With four equal weights, five draws in a row all repeat the current state once in 4^5 = 1024
// times. The limit also ends the search when one state holds all the weight; that state is then
// entered again with a new duration.
constexpr int32_t kRedraws = 5;
// A weight this large would overflow the sum of four.
constexpr int32_t kMaxWeight = 1 << 24;
constexpr float kLongestDuration = 3600.0f;

const AIBehaviourAmbientLifeCalmData kDefaults;

}  // namespace ambient_life_calm

void AIBehaviourAmbientLifeCalmData::Load(const ParamEntry& behaviourClass) {
  for (size_t state = 0; state < weights.size(); ++state) {
    const ParamEntryPtr weight = behaviourClass.FindEntry(ambient_life_calm::kWeightKeys[state]);
    // Four weights at the upper bound of 16777216 add up to 67108864, which an int32_t holds. A
    // missing key leaves the default of 25.
    if (weight) weights[state] = std::clamp(weight->GetInt(), 0, ambient_life_calm::kMaxWeight);
    durations[state].min = FloatOr(behaviourClass, ambient_life_calm::kDurationKeys[state][0], 5.0f,
                                   0.0f, ambient_life_calm::kLongestDuration);
    durations[state].max = FloatOr(behaviourClass, ambient_life_calm::kDurationKeys[state][1],
                                   10.0f, 0.0f, ambient_life_calm::kLongestDuration);
  }
  LoadMovementParams(walkingMovement, behaviourClass, "WalkingMovement", pathFilters);
}

const AIBehaviour::Entry& AIBehaviourAmbientLifeCalm::FactoryEntry() {
  static const Entry entry =
      Entry::Init("AmbientLifeCalm", MakeAIClass<AIBehaviourData, AIBehaviourAmbientLifeCalmData>,
                  MakeAIClass<AIBehaviour, AIBehaviourAmbientLifeCalm>);
  return entry;
}

void AIBehaviourAmbientLifeCalm::SetData(const AIBehaviourData* data) {
  AIBehaviour::SetData(data);
  // The type id is compared before the cast, so data of another class is treated like null and
  // CalmData() falls back to the defaults. The pointer is borrowed: the data has to outlive its
  // use here.
  calmData_ = data != nullptr && data->typeId == FactoryEntry().id
                  ? static_cast<const AIBehaviourAmbientLifeCalmData*>(data)
                  : nullptr;
}

const AIBehaviourAmbientLifeCalmData& AIBehaviourAmbientLifeCalm::CalmData() const {
  return calmData_ != nullptr ? *calmData_ : ambient_life_calm::kDefaults;
}

int32_t AIBehaviourAmbientLifeCalm::DrawState() const {
  // Each state takes its weight's share of the draws. (Taking the first
  // state after which the draw is at most 0 would give the first state one
  // value more than its weight, and with weights 1 and 1 never the second.)
  const std::optional<size_t> drawn = AIDrawWeighted(CalmData().weights);
  return drawn ? static_cast<int32_t>(*drawn) : kWalking;
}

void AIBehaviourAmbientLifeCalm::Start(AIAgent& agent) {
  calmState_ = kWalking;
  // The first step with dt above 0 takes this below zero and draws a state at once. Since
  // calmState_ already says walking, the redraws favour an idle state first.
  stateTimeLeft_ = 0.0f;
  // Until a target message comes, a walk leads to the place where the animal started.
  target_ = agent.GetPosition();
}

void AIBehaviourAmbientLifeCalm::End() { SetAction(static_cast<int32_t>(CalcNameHash("None"))); }

void AIBehaviourAmbientLifeCalm::SetAction(int32_t action) const {
  if (agent_ == nullptr) return;
  if (EntityController* const controller = agent_->Character().Controller()) controller->SetBehaviourAction(action);
}

void AIBehaviourAmbientLifeCalm::Simulate(float dt) {
  if (agent_ == nullptr) return;
  stateTimeLeft_ -= dt;
  if (!(stateTimeLeft_ < 0.0f)) return;
  int32_t next = calmState_;
  for (int32_t draw = 0; draw < ambient_life_calm::kRedraws && next == calmState_; ++draw) next = DrawState();
  Enter(next);
}

void AIBehaviourAmbientLifeCalm::Enter(int32_t state) {
  const AIBehaviourAmbientLifeCalmData& data = CalmData();
  calmState_ = state;
  const auto& range = data.durations[static_cast<size_t>(state)];
  if (state == kWalking) {
    SetAction(kWalkAction);
    if (AIActivityPath* const path = RequestPathActivity(*agent_)) {
      path->SetMovementParams(data.walkingMovement);
      // This may be a target that came during an idle state, because HandleMessage stores it
      // whatever the state is.
      path->SetTargetPosition(target_);
    }
  } else {
    // Idle states count from 1 and the action table from 0: state 2 plays kIdleActions[1].
    SetAction(kIdleActions[static_cast<size_t>(state - 1)]);
    RequestIdleStand(*agent_);
  }
  stateTimeLeft_ = AIRandomBetween(range.min, range.max);
}

AIActivityPath* AIBehaviourAmbientLifeCalm::RunningPath() const {
  // The caller must have checked agent_. The current activity is looked at first, so a pending
  // path is returned when the current activity is not a path.
  for (AIActivity* const activity : {agent_->CurrentActivity(), agent_->PendingActivity()}) {
    if (activity != nullptr && activity->GetFactoryEntry() == &AIActivityPath::FactoryEntry())
      return static_cast<AIActivityPath*>(activity);
  }
  return nullptr;
}

void AIBehaviourAmbientLifeCalm::HandleMessage(const AIMessage& message) {
  if (message.GetId() != TheAINames().messages.setTarget) return;
  target_ = static_cast<const AIMsgSetTarget&>(message).position;
  if (agent_ == nullptr) return;
  AIActivityPath* const path = RunningPath();
  if (path == nullptr) return;
  // A path can still be current or pending while an idle state is set; it then gets the new target
  // but keeps its movement parameters.
  if (calmState_ == kWalking) path->SetMovementParams(CalmData().walkingMovement);
  path->SetTargetPosition(target_);
}

}  // namespace zrn
