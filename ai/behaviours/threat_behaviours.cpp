/*
 * Runs two uneasy moods of an animal as timed draws: while a mode lasts, Simulate only counts its
 * time down, and once the time is below zero ChooseAndEnter draws the next mode by weight and
 * gives it a new, randomly stretched duration. The first behaviour starts with no time left, so it
 * draws on its first tick with a positive dt; the second begins with a turn towards the nearest
 * target, if it has one. Both read their settings through ThreatData, which falls back to static
 * defaults, and both release head and grazing in End.
 */
#include "ai/behaviours/threat_behaviours.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
namespace threat_behaviours {

// Two weights at this limit add up to 33,554,432, so a drawn index still fits the int32_t that
// DrawAmong returns.
constexpr int32_t kMaxWeight = 1 << 24;
constexpr float kLongestSeconds = 3600.0f;

// Uniform in [0.7, 1.3).
float TimerFactor() { return 1.0f + 0.3f * (2.0f * RandomFloat() - 1.0f); }

// A value found is forced into 0 to kMaxWeight, so a negative weight counts as 0 and its mode is
// not drawn; the fallback is returned as given.
int32_t WeightOr(const ParamEntry& owner, const char* key, int32_t fallback) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry ? std::clamp(entry->GetInt(), 0, kMaxWeight) : fallback;
}

// The unit vector of a heading (GetHeading's convention: 0 along +z).
Vector3 HeadingDirection(float heading) { return {-std::sin(heading), 0.0f, std::cos(heading)}; }

// Brings an angle in radians into -pi to pi, so that a difference of two headings means the
// shorter turn: 3.5 becomes about -2.78.
float Wrapped(float angle) {
  angle = std::remainder(angle, 2.0f * std::numbers::pi_v<float>);
  return angle;
}

// The controller may be absent; the agent's own look is stopped either way.
void StopGrazeAndLook(AIAgent& agent) {
  if (EntityController* const controller = agent.Character().Controller()) {
    controller->SetGraze(false);
    controller->SetLookAround(false);
  }
  agent.StopLooking();
}

// An index among the sum of two weights, as the threat choices draw it;
// none when both are 0.
std::optional<int32_t> DrawAmong(int32_t first, int32_t second) {
  // Summed in 64 bits so that the addition cannot overflow, whatever the two weights are.
  const int64_t total = static_cast<int64_t>(first) + second;
  if (total <= 0) return std::nullopt;
  return static_cast<int32_t>(AIRandomIndex(static_cast<size_t>(total)));
}

// These live as long as the program, so the reference ThreatData returns stays valid when no data
// is set.
const AIBehaviourNonSpecificThreatData kNonSpecificDefaults;
const AIBehaviourSpecificThreatData kSpecificDefaults;

}  // namespace threat_behaviours

void AIBehaviourNonSpecificThreatData::Load(const ParamEntry& behaviourClass) {
  using namespace threat_behaviours;
  lookWeight = WeightOr(behaviourClass, "lookWeight", 10);
  sniffWeight = WeightOr(behaviourClass, "sniffWeight", 10);
  lookDuration = FloatOr(behaviourClass, "lookDuration", 10.0f, 0.0f, kLongestSeconds);
  sniffDuration = FloatOr(behaviourClass, "sniffDuration", 10.0f, 0.0f, kLongestSeconds);
}

const AIBehaviour::Entry& AIBehaviourNonSpecificThreat::FactoryEntry() {
  static const Entry entry =
      Entry::Init("NonSpecificThreat", MakeAIClass<AIBehaviourData, AIBehaviourNonSpecificThreatData>,
                  MakeAIClass<AIBehaviour, AIBehaviourNonSpecificThreat>);
  return entry;
}

// The type id is compared before the cast; data of another class leaves threatData_ null and the
// defaults in use.
void AIBehaviourNonSpecificThreat::SetData(const AIBehaviourData* data) {
  AIBehaviour::SetData(data);
  threatData_ = data != nullptr && data->typeId == FactoryEntry().id
                    ? static_cast<const AIBehaviourNonSpecificThreatData*>(data)
                    : nullptr;
}

const AIBehaviourNonSpecificThreatData& AIBehaviourNonSpecificThreat::ThreatData() const {
  return threatData_ != nullptr ? *threatData_ : threat_behaviours::kNonSpecificDefaults;
}

void AIBehaviourNonSpecificThreat::Start(AIAgent&) {
  threatMode_ = 0;
  modeTimeLeft_ = 0.0f;
}

void AIBehaviourNonSpecificThreat::End() {
  if (agent_ != nullptr) threat_behaviours::StopGrazeAndLook(*agent_);
}

void AIBehaviourNonSpecificThreat::Simulate(float dt) {
  if (agent_ == nullptr) return;
  modeTimeLeft_ -= dt;
  // Time overrun is dropped, as the next duration is assigned rather than added. With both weights
  // 0 nothing is drawn: the mode stays and the draw is tried again each tick.
  if (modeTimeLeft_ < 0.0f) ChooseAndEnter();
}

void AIBehaviourNonSpecificThreat::ChooseAndEnter() {
  const AIBehaviourNonSpecificThreatData& data = ThreatData();
  const std::optional<int32_t> c = threat_behaviours::DrawAmong(data.lookWeight, data.sniffWeight);
  if (!c) return;
  // The first lookWeight indices mean looking. With weights 10 and 30 the draw is among 40, and 0
  // to 9 give a look, one time in four.
  const bool look = *c < data.lookWeight;
  threatMode_ = look ? kLookAround : kSniff;
  modeTimeLeft_ = threat_behaviours::TimerFactor() * (look ? data.lookDuration : data.sniffDuration);
  // Clears the direction of an earlier look, which would otherwise last into a sniffing spell.
  agent_->StopLooking();
  RequestIdleStand(*agent_);
  if (look) {
    // Up to 2.5 radians, about 143 degrees, to either side of the present heading.
    const float heading = agent_->GetHeading() + (RandomFloat() - 0.5f) * 5.0f;
    agent_->SetLookDirection(threat_behaviours::HeadingDirection(heading));
  }
}

void AIBehaviourSpecificThreatData::Load(const ParamEntry& behaviourClass) {
  using namespace threat_behaviours;
  lookWeight = WeightOr(behaviourClass, "lookWeight", 10);
  walkWeight = WeightOr(behaviourClass, "walkWeight", 10);
  walkDuration = FloatOr(behaviourClass, "walkDuration", 10.0f, 0.0f, kLongestSeconds);
  lookDuration = FloatOr(behaviourClass, "lookDuration", 10.0f, 0.0f, kLongestSeconds);
  // Both angles are in radians. The default of 10 is more than any wrapped error, so it sets no
  // limit until the config gives a smaller one.
  maxRotateAngle = FloatOr(behaviourClass, "maxRotateAngle", 10.0f);
  rotateAtStartAngleTolerance = FloatOr(behaviourClass, "rotateAtStartAngleTolerance", 1.6f);
  walkingMovement.maxSpeed = FloatOr(behaviourClass, "walkSpeed", 2.0f);
  LoadMovementParams(walkingMovement, behaviourClass, "WalkingMovement", pathFilters);
}

const AIBehaviour::Entry& AIBehaviourSpecificThreat::FactoryEntry() {
  static const Entry entry = Entry::Init("SpecificThreat", MakeAIClass<AIBehaviourData, AIBehaviourSpecificThreatData>,
                                         MakeAIClass<AIBehaviour, AIBehaviourSpecificThreat>);
  return entry;
}

void AIBehaviourSpecificThreat::SetData(const AIBehaviourData* data) {
  AIBehaviour::SetData(data);
  threatData_ = data != nullptr && data->typeId == FactoryEntry().id
                    ? static_cast<const AIBehaviourSpecificThreatData*>(data)
                    : nullptr;
}

const AIBehaviourSpecificThreatData& AIBehaviourSpecificThreat::ThreatData() const {
  return threatData_ != nullptr ? *threatData_ : threat_behaviours::kSpecificDefaults;
}

::Entity* AIBehaviourSpecificThreat::NearestThreat() const {
  // Reads agent_, not a parameter, so the agent must be set before Start as well as before
  // ChooseAndEnter. Null means there is no target system or no target.
  const AITargetSystem* const targets = agent_->TargetSystem();
  const AITargetRecord* const nearest = targets != nullptr ? targets->Nearest() : nullptr;
  return nearest != nullptr ? nearest->entity : nullptr;
}

void AIBehaviourSpecificThreat::Start(AIAgent& agent) {
  const AIBehaviourSpecificThreatData& data = ThreatData();
  threatMode_ = kInitialTurn;
  modeTimeLeft_ = threat_behaviours::TimerFactor() * data.lookDuration;
  AIActivity* const stand = agent.RequestActivity(AIActivityIdleStand::FactoryEntry().id);
  ::Entity* const threat = NearestThreat();
  if (threat == nullptr) {
    // With nothing to turn to, the initial turn is skipped and a mode drawn at once, replacing the
    // mode and time set above.
    ChooseAndEnter();
    return;
  }
  const Vector3 position = agent.GetPosition();
  const Vector3 towards = agent.World().Perception().Position(*threat) - position;
  const float facing = agent.GetDirection().HeadingAngle();
  float error = threat_behaviours::Wrapped(facing - towards.HeadingAngle());
  if (std::fabs(error) > data.rotateAtStartAngleTolerance) {
    // Turns only as far as the edge of the tolerance. Facing 0 with the threat at heading 2.0, the
    // error is -2.0; less 1.6 it is -0.4, so the animal looks along heading 0.4 and the threat
    // ends 1.6 off its front.
    error -= std::copysign(data.rotateAtStartAngleTolerance, error);
    error = std::clamp(error, -data.maxRotateAngle, data.maxRotateAngle);
    // The request may yield null or another activity, so the type is confirmed before the cast.
    if (stand != nullptr && stand->GetFactoryEntry() == &AIActivityIdleStand::FactoryEntry()) {
      static_cast<AIActivityIdleStand*>(stand)->SetLookAtPoint(position +
                                                               threat_behaviours::HeadingDirection(facing - error));
    }
  }
  // Done even when no turn was needed: the head follows the threat while the body stays within the
  // tolerance.
  agent.SetLookAtEntity(threat);
}

void AIBehaviourSpecificThreat::End() {
  if (agent_ != nullptr) threat_behaviours::StopGrazeAndLook(*agent_);
}

void AIBehaviourSpecificThreat::Simulate(float dt) {
  if (agent_ == nullptr) return;
  modeTimeLeft_ -= dt;
  if (modeTimeLeft_ < 0.0f) ChooseAndEnter();
}

void AIBehaviourSpecificThreat::ChooseAndEnter() {
  const AIBehaviourSpecificThreatData& data = ThreatData();
  const std::optional<int32_t> c = threat_behaviours::DrawAmong(data.lookWeight, data.walkWeight);
  if (!c) return;
  const bool watch = *c < data.lookWeight;
  threatMode_ = watch ? kWatch : kStepCloser;
  modeTimeLeft_ = threat_behaviours::TimerFactor() * (watch ? data.lookDuration : data.walkDuration);
  ::Entity* const threat = NearestThreat();
  if (watch) {
    RequestIdleStand(*agent_);
  } else if (threat != nullptr) {
    const Vector3 position = agent_->GetPosition();
    const Vector3 towards = agent_->World().Perception().Position(*threat) - position;
    const float size = std::hypot(towards.x, towards.z);
    // A step of fixed length along the ground: a threat 6 and 8 away in x and z gives a size of 10
    // and a step of 3 and 4. A threat straight above or below has no horizontal direction, and the
    // test avoids a division by zero.
    Vector3 step = size > 0.0f ? position + Vector3(towards.x / size, 0.0f, towards.z / size) * kStepLength : position;
    // The step still carries the animal's own height, so it is put on the terrain at its new
    // place.
    step.y = agent_->World().Perception().TerrainHeight(step.x, step.z);
    if (AIActivityPath* const path = RequestPathActivity(*agent_)) {
      path->SetMovementParams(data.walkingMovement);
      path->SetTargetPosition(step);
    }
  }
  // Renewed in both modes, since the nearest threat may be another entity by now.
  if (threat != nullptr) agent_->SetLookAtEntity(threat);
}

}  // namespace zrn
