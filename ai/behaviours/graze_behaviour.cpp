/*
 * Spends an animal's calm time in a timed, weighted draw between standing to graze, looking around
 * and taking a short walk. Simulate counts the current mode's time down and, once it falls below
 * zero, lets DrawMode pick a mode and Enter switch the controller flags, the activity and the look
 * direction. OnAlertFraction feeds the alert into later draws and can force looking around before
 * the time is up. Start leaves mode 0 with no time, so the first step of positive length draws.
 */
#include "ai/behaviours/graze_behaviour.h"

#include <algorithm>
#include <cmath>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_random.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/zombie_behaviour_support.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"

namespace zrn {
namespace graze {

constexpr int32_t kRedraws = 5;
// DrawMode adds the weights as floats, and a float holds every whole number up to 2^24 exactly.
constexpr int32_t kMaxWeight = 1 << 24;
constexpr float kLongestSeconds = 3600.0f;
// A rise of the alert fraction beyond this may turn grazing into looking.
constexpr float kSharpRise = 0.2f;
// The draw must be strictly greater, so 40 itself fails and 41 is the first value that passes.
constexpr size_t kLookChanceAbove = 40;

int32_t WeightOr(const ParamEntry& owner, const char* key, int32_t fallback) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry ? std::clamp(entry->GetInt(), 0, kMaxWeight) : fallback;
}

// Uniform in [0.7, 1.3) of the nominal time.
float AroundNominal(float nominal) { return (0.7f + 0.6f * RandomFloat()) * nominal; }

const AIBehaviourGrazeData kDefaults;

}  // namespace graze

void AIBehaviourGrazeData::Load(const ParamEntry& behaviourClass) {
  using namespace graze;
  // A missing key gives 10, while a present one is clamped, so -5 becomes 0 and takes that mode
  // out of the draw.
  minLookWeight = WeightOr(behaviourClass, "minLookWeight", 10);
  maxLookWeight = WeightOr(behaviourClass, "maxLookWeight", 10);
  grazeWeight = WeightOr(behaviourClass, "grazeWeight", 10);
  walkWeight = WeightOr(behaviourClass, "walkWeight", 10);
  const float walkSpeed = FloatOr(behaviourClass, "walkSpeed", 10.0f);
  // Set before the WalkingMovement class is loaded, so it serves as the fallback; a speed that is
  // not finite becomes 10.
  walkingMovement.maxSpeed = std::isfinite(walkSpeed) ? walkSpeed : 10.0f;
  LoadMovementParams(walkingMovement, behaviourClass, "WalkingMovement", pathFilters);
  grazeDuration = FloatOr(behaviourClass, "grazeDuration", 10.0f, 0.0f, kLongestSeconds);
  walkDuration = FloatOr(behaviourClass, "walkDuration", 10.0f, 0.0f, kLongestSeconds);
  lookDuration = FloatOr(behaviourClass, "lookDuration", 10.0f, 0.0f, kLongestSeconds);
}

const AIBehaviour::Entry& AIBehaviourGraze::FactoryEntry() {
  static const Entry entry = Entry::Init("Graze", MakeAIClass<AIBehaviourData, AIBehaviourGrazeData>,
                                         MakeAIClass<AIBehaviour, AIBehaviourGraze>);
  return entry;
}

void AIBehaviourGraze::SetData(const AIBehaviourData* data) {
  AIBehaviour::SetData(data);
  // The type id is checked before the cast; null or data of another class leaves the pointer null,
  // and GrazeData then answers with kDefaults.
  grazeData_ = data != nullptr && data->typeId == FactoryEntry().id ? static_cast<const AIBehaviourGrazeData*>(data)
                                                                     : nullptr;
}

const AIBehaviourGrazeData& AIBehaviourGraze::GrazeData() const {
  return grazeData_ != nullptr ? *grazeData_ : graze::kDefaults;
}

void AIBehaviourGraze::Start(AIAgent&) {
  grazeMode_ = 0;
  modeTimeLeft_ = 0.0f;
  alertFraction_ = 0.0f;
}

void AIBehaviourGraze::End() {
  if (agent_ == nullptr) return;
  if (EntityController* const controller = agent_->Character().Controller()) {
    controller->SetGraze(false);
    controller->SetLookAround(false);
  }
}

int32_t AIBehaviourGraze::DrawMode() const {
  const AIBehaviourGrazeData& data = GrazeData();
  // With graze 10, walk 10, look 10 to 50 and an alert of 0.5, look is 30 and the total 50: a draw
  // below 30 looks around, 30 to 39 grazes, 40 and up walks.
  const float look = static_cast<float>(data.minLookWeight) +
                     static_cast<float>(data.maxLookWeight - data.minLookWeight) * alertFraction_;
  const auto total = static_cast<int64_t>(static_cast<float>(data.grazeWeight) + look + static_cast<float>(data.walkWeight));
  // With all weights at zero the animal looks around, and AIRandomIndex is not asked for an index
  // out of nothing.
  if (total <= 0) return kLookAround;
  const auto c = static_cast<float>(AIRandomIndex(static_cast<size_t>(total)));
  if (c < look) return kLookAround;
  if (c < static_cast<float>(data.grazeWeight) + look) return kGraze;
  return kWalk;
}

void AIBehaviourGraze::Simulate(float dt) {
  if (agent_ == nullptr) return;
  modeTimeLeft_ -= dt;
  if (!(modeTimeLeft_ < 0.0f)) return;
  int32_t next = grazeMode_;
  // Redrawing makes a change likely, not certain: after five equal draws the same mode is entered
  // again with fresh time.
  for (int32_t draw = 0; draw < graze::kRedraws; ++draw) {
    next = DrawMode();
    if (next != grazeMode_) break;
  }
  Enter(next);
}

void AIBehaviourGraze::Enter(int32_t mode) {
  const AIBehaviourGrazeData& data = GrazeData();
  EntityController* const controller = agent_->Character().Controller();
  // Everything the previous mode may have switched on is cleared first, so each branch below sets
  // only its own flag.
  if (controller != nullptr) {
    controller->SetGraze(false);
    controller->SetLookAround(false);
  }
  agent_->StopLooking();
  grazeMode_ = mode;
  if (mode == kGraze) {
    RequestIdleStand(*agent_);
    modeTimeLeft_ = graze::AroundNominal(data.grazeDuration);
    if (controller != nullptr) controller->SetGraze(true);
  } else if (mode == kLookAround) {
    RequestIdleStand(*agent_);
    if (controller != nullptr) controller->SetLookAround(true);
    // Turns up to 2.5 radians to either side; a heading of 0 looks along +z.
    const float heading = agent_->GetHeading() + (RandomFloat() - 0.5f) * 5.0f;
    agent_->SetLookDirection(Vector3(-std::sin(heading), 0.0f, std::cos(heading)));
    modeTimeLeft_ = graze::AroundNominal(data.lookDuration);
  } else if (mode == kWalk) {
    Vector3 target = agent_->GetPosition() + agent_->GetDirection() * kWalkAhead;
    target.z += (2.0f * RandomFloat() - 1.0f) * kWalkScatter;
    target.x += (2.0f * RandomFloat() - 1.0f) * kWalkScatter;
    // The height is read only after x and z are scattered, so that it belongs to the final spot.
    target.y = agent_->World().Perception().TerrainHeight(target.x, target.z);
    if (AIActivityPath* const path = RequestPathActivity(*agent_)) {
      path->SetMovementParams(data.walkingMovement);
      path->SetTargetPosition(target);
    }
    modeTimeLeft_ = graze::AroundNominal(data.walkDuration);
  }
}

void AIBehaviourGraze::OnAlertFraction(float fraction) {
  // Compared with the previous fraction, which is therefore stored last: from 0.3 a step to 0.45
  // is not sharp, one to 0.6 is.
  if (agent_ != nullptr && fraction > alertFraction_ + graze::kSharpRise && grazeMode_ != kLookAround &&
      AIRandomIndex(100) > graze::kLookChanceAbove) {
    Enter(kLookAround);
  }
  alertFraction_ = fraction;
}

}  // namespace zrn
