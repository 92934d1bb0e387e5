/*
 * Alternates between standing and walking by one countdown, stateTimer_, which Simulate lowers and
 * redraws at each change of state. A walk runs on the agent's path activity: it is requested
 * first, then given the movement of the stance and a target, and reaching that target early just
 * brings another until the time is up. Stance and zone arrive as messages and are kept for the
 * walks that follow. In attract mode the targets lean towards what was perceived, the zone is
 * ignored, and a second timer paces the glances while standing.
 */
#include "ai/behaviours/zombie_calm_behaviour.h"

#include <algorithm>
#include <cmath>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/zombie_behaviour_support.h"
#include "ai/behaviours/zombie_messages.h"
#include "config/readers/float_readers.h"

namespace zrn {
namespace zombie_calm {

// Durations are whole seconds; a value beyond this is a typing slip.
constexpr float kLongestDuration = 3600.0f;

// The cast drops the fraction, so 2.7 in the config becomes 2 seconds.
int32_t SecondsOr(const ParamEntry& owner, const char* key, int32_t fallback) {
  return static_cast<int32_t>(
      FloatOr(owner, key, static_cast<float>(fallback), 0.0f, kLongestDuration));
}

// Stands in for missing or mismatched data. It lives as long as the program, so the references
// CalmData and StanceMovement return into it stay valid.
const AIBehaviourZombieCalmData kDefaults;

}  // namespace zombie_calm

// The fallbacks repeat the member defaults in the header; change both together, or a class with
// missing keys will act differently from kDefaults.
void AIBehaviourZombieCalmData::Load(const ParamEntry& behaviourClass) {
  using zombie_calm::SecondsOr;
  standingDurationMin = SecondsOr(behaviourClass, "standingDurationMin", 3);
  standingDurationMax = SecondsOr(behaviourClass, "standingDurationMax", 5);
  walkingDurationMin = SecondsOr(behaviourClass, "walkingDurationMin", 2);
  walkingDurationMax = SecondsOr(behaviourClass, "walkingDurationMax", 7);
  minLookTime = FloatOr(behaviourClass, "minLookTime", 1.0f);
  maxLookTime = FloatOr(behaviourClass, "maxLookTime", 2.0f);
  isAttractMode = AIBoolOr(behaviourClass, "isAttractMode", false);
  LoadMovementParams(walkingMovement, behaviourClass, "WalkingMovement", pathFilters);
  LoadMovementParams(crawlingMovement, behaviourClass, "CrawlingMovement", pathFilters);
}

AIBehaviourZombieCalm::AIBehaviourZombieCalm() : stance_(TheAINames().stances.erect) {}

const AIBehaviour::Entry& AIBehaviourZombieCalm::FactoryEntry() {
  static const Entry entry = Entry::Init("ZombieCalm", MakeAIClass<AIBehaviourData, AIBehaviourZombieCalmData>,
                                         MakeAIClass<AIBehaviour, AIBehaviourZombieCalm>);
  return entry;
}

void AIBehaviourZombieCalm::SetData(const AIBehaviourData* data) {
  AIBehaviour::SetData(data);
  // Data of another class (a slot naming it wrongly) leaves the defaults.
  calmData_ = data != nullptr && data->typeId == FactoryEntry().id ? static_cast<const AIBehaviourZombieCalmData*>(data)
                                                                    : nullptr;
}

const AIBehaviourZombieCalmData& AIBehaviourZombieCalm::CalmData() const {
  return calmData_ != nullptr ? *calmData_ : zombie_calm::kDefaults;
}

// Any stance other than crawl gets the walking movement.
const AIMovementParams& AIBehaviourZombieCalm::StanceMovement() const {
  const AIBehaviourZombieCalmData& data = CalmData();
  return stance_ == TheAINames().stances.crawl ? data.crawlingMovement : data.walkingMovement;
}

void AIBehaviourZombieCalm::Start(AIAgent& agent) {
  RequestIdleStand(agent);
  walking_ = 0;
  // The first stand lasts one second whatever the data says. The look timer starts below zero, so
  // attract mode looks around on the first Simulate.
  stateTimer_ = 1.0f;
  lookTimer_ = -1.0f;
}

void AIBehaviourZombieCalm::End() {
  if (agent_ != nullptr) agent_->StopLooking();
}

void AIBehaviourZombieCalm::HandleMessage(const AIMessage& message) {
  const AIMessageIds& ids = TheAINames().messages;
  if (message.GetId() == ids.zombieSetStance) {
    stance_ = static_cast<const AIMsgZombieSetStance&>(message).stance;
    if (agent_ == nullptr) return;
    // Changes a walk that is running or about to start; while the infected stands there is no
    // path, and the next walk picks the movement up in Simulate.
    if (AIActivityPath* const path = PathActivityOf(*agent_)) path->SetMovementParams(StanceMovement());
  } else if (message.GetId() == ids.zombieSetSpawnZone) {
    const auto& zone = static_cast<const AIMsgZombieSetSpawnZone&>(message);
    zoneCentre_ = zone.position;
    zoneRadius_ = zone.radius;
    hasZone_ = true;
  }
}

void AIBehaviourZombieCalm::Simulate(float dt) {
  if (agent_ == nullptr) return;
  const AIBehaviourZombieCalmData& data = CalmData();
  stateTimer_ -= dt;
  lookTimer_ -= dt;
  if (walking_ != 0) {
    const AIActivityPath* const path = PathActivityOf(*agent_);
    if (path != nullptr && path->GetState() == AIActivityPath::kTargetReached) ChooseWalkTarget();
  }
  if (lookTimer_ < 0.0f && walking_ == 0 && data.isAttractMode) LookAround();
  if (stateTimer_ >= 0.0f) return;
  if (walking_ == 0) {
    const int32_t spread = data.walkingDurationMax - data.walkingDurationMin;
    // Without a positive spread no walk starts: the infected goes on standing and the expired
    // timer brings it back here on each update.
    if (spread <= 0) return;
    // Must come before ChooseWalkTarget, which hands its target only to a path activity that is
    // already current or pending.
    if (AIActivityPath* const path = RequestPathActivity(*agent_)) path->SetMovementParams(StanceMovement());
    ChooseWalkTarget();
    walking_ = 1;
    // With the default bounds of 2 and 7 this draws from 2 up to, but not including, 7 seconds.
    stateTimer_ = static_cast<float>(data.walkingDurationMin) + RandomFloat() * static_cast<float>(spread);
    agent_->StopLooking();
    return;
  }
  RequestIdleStand(*agent_);
  walking_ = 0;
  const int32_t spread = data.standingDurationMax - data.standingDurationMin;
  if (spread > 0) {
    stateTimer_ = static_cast<float>(data.standingDurationMin) + RandomFloat() * static_cast<float>(spread);
  }
}

void AIBehaviourZombieCalm::ChooseWalkTarget() {
  const Vector3 position = agent_->GetPosition();
  const Vector3 forward = agent_->GetDirection();
  Vector3 target;
  if (CalmData().isAttractMode) {
    Vector3 towards = forward;
    if (const AITargetSystem* const targets = agent_->TargetSystem()) {
      if (const std::optional<Vector3> perceived = targets->BestPerceivedPosition(5.0f, 5.0f)) {
        const Vector3 offset = *perceived - position;
        const float length = offset.Size();
        if (length > 0.0f) towards = offset * (1.0f / length);
      }
    }
    // One step ahead plus two towards the percept, so the infected turns gradually. From (0, 0,
    // 0), facing (0, 0, 1) with something perceived at (10, 0, 0), the point is (2, 0, 1) before
    // the scatter of up to 3 in x and z.
    target = ScatteredOnGround(*agent_, position + forward + towards * 2.0f, 3.0f);
  } else {
    target = ScatteredOnGround(*agent_, position + forward * 3.0f, 3.0f);
    // The test is on the target, not on where the infected stands, so it turns back before it
    // leaves. With the centre at (0, 0, 0) and radius 10, an infected at (30, 0, 0) aims for (20,
    // 0, 0), scattered by up to 8, and comes home over several targets.
    if (hasZone_ && HorizontalDistance(target, zoneCentre_) > zoneRadius_) {
      const Vector3 offset = zoneCentre_ - position;
      const float length = offset.Size();
      // Exactly on the centre there is no direction to take and the division would be by zero, so
      // it keeps its heading.
      const Vector3 home = length > 0.0f ? offset * (1.0f / length) : forward;
      target = ScatteredOnGround(*agent_, position + home * 10.0f, 8.0f);
    }
  }
  if (AIActivityPath* const path = PathActivityOf(*agent_)) path->SetTargetPosition(target);
}

void AIBehaviourZombieCalm::LookAround() {
  const AIBehaviourZombieCalmData& data = CalmData();
  // The longer the forward part, the narrower the glance. Facing (0, 0, 1), z stays between 1 and
  // 11 and x between -5 and 5, so the look never turns behind.
  Vector3 look = agent_->GetDirection() * 6.0f;
  look.x += UniformIn(-5.0f, 5.0f);
  look.z += UniformIn(-5.0f, 5.0f);
  agent_->SetLookDirection(look);
  lookTimer_ = data.minLookTime + RandomFloat() * (data.maxLookTime - data.minLookTime);
}

}  // namespace zrn
