/*
 * Drives an alerted zombie through its modes: Choose starts a chase or one of two searches, and a
 * chase turns into combat and back as the target comes within reach or leaves it. Simulate
 * advances the timers, drops a lost target and runs one step of the current mode; when a step
 * writes mode_, the new mode's handler runs at the next Simulate. Finished searches and dead
 * targets lead back to Choose, which asks the target system afresh. The stance, set by message,
 * and mode_ together pick the movement parameters, so mode_ has to be written before
 * ApplyMovement.
 */
#include "ai/behaviours/zombie_alerted_behaviour.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/zombie_behaviour_support.h"
#include "ai/behaviours/zombie_messages.h"
#include "config/readers/float_readers.h"

namespace zrn {
namespace zombie_alerted {

// Retargeting and the chase speed are looked at this often.
constexpr float kRecheckSeconds = 3.0f;
// The first speed update comes with the first chase step.
constexpr float kFirstSpeedTimer = 5.0f;
// A search ends after this long, or on arrival within this distance.
constexpr float kSearchSeconds = 2.0f;
constexpr float kArrivalDistance = 1.0f;
// Below half stamina the chase slows, to half speed at none.
constexpr float kTiringStamina = 50.0f;

// Read through AlertedData whenever no data of this class is set, so the handlers never have to
// test for null.
const AIBehaviourZombieAlertedData kDefaults;

}  // namespace zombie_alerted

void AIBehaviourZombieAlertedData::Load(const ParamEntry& behaviourClass) {
  LoadMovementParams(searchingAroundMovement, behaviourClass, "SearchingAroundMovement", pathFilters);
  LoadMovementParams(searchingPerceptMovement, behaviourClass, "SearchingPerceptMovement", pathFilters);
  LoadMovementParams(chaseToAttackMovement, behaviourClass, "ChaseToAttackMovement", pathFilters);
  LoadMovementParams(searchingAroundCrawlMovement, behaviourClass, "SearchingAroundCrawlMovement", pathFilters);
  LoadMovementParams(searchingPerceptCrawlMovement, behaviourClass, "SearchingPerceptCrawlMovement", pathFilters);
  LoadMovementParams(chaseToAttackCrawlMovement, behaviourClass, "ChaseToAttackCrawlMovement", pathFilters);
  attackDistance = FloatOr(behaviourClass, "attackDistance", 8.0f);
  staminaChangeDuringChasing = FloatOr(behaviourClass, "staminaChangeDuringChasing", 3.0f);
  targetVisionSelectionTime = FloatOr(behaviourClass, "targetVisionSelectionTime", 10.0f);
  targetNoiseSelectionTime = FloatOr(behaviourClass, "targetNoiseSelectionTime", 20.0f);
  // Shorter by default than the vision window, 5 against 10 seconds, which leaves a span in which
  // a target is still remembered but is searched for instead of chased.
  visionTimeToChase = FloatOr(behaviourClass, "visionTimeToChase", 5.0f);
}

AIBehaviourZombieAlerted::AIBehaviourZombieAlerted() : stance_(TheAINames().stances.erect) {}

const AIBehaviour::Entry& AIBehaviourZombieAlerted::FactoryEntry() {
  static const Entry entry =
      Entry::Init("ZombieAlerted", MakeAIClass<AIBehaviourData, AIBehaviourZombieAlertedData>,
                  MakeAIClass<AIBehaviour, AIBehaviourZombieAlerted>);
  return entry;
}

void AIBehaviourZombieAlerted::SetData(const AIBehaviourData* data) {
  AIBehaviour::SetData(data);
  // Data of another class (a slot naming it wrongly) leaves the defaults.
  alertedData_ = data != nullptr && data->typeId == FactoryEntry().id
                     ? static_cast<const AIBehaviourZombieAlertedData*>(data)
                     : nullptr;
}

const AIBehaviourZombieAlertedData& AIBehaviourZombieAlerted::AlertedData() const {
  return alertedData_ != nullptr ? *alertedData_ : zombie_alerted::kDefaults;
}

// Chasing and combat share one set, and choosing counts as searching around. A stance that is
// neither erect nor crawling falls back to the erect set for searching around.
const AIMovementParams& AIBehaviourZombieAlerted::MovementFor(int32_t mode) const {
  const AIBehaviourZombieAlertedData& data = AlertedData();
  const AIStanceIds& stances = TheAINames().stances;
  const bool chase = mode == kChasing || mode == kCombat;
  const bool percept = mode == kSearchingPercept;
  if (stance_ == stances.erect) {
    return chase ? data.chaseToAttackMovement : percept ? data.searchingPerceptMovement : data.searchingAroundMovement;
  }
  if (stance_ == stances.crawl) {
    return chase     ? data.chaseToAttackCrawlMovement
           : percept ? data.searchingPerceptCrawlMovement
                     : data.searchingAroundCrawlMovement;
  }
  return data.searchingAroundMovement;
}

void AIBehaviourZombieAlerted::ApplyMovement(AIActivityPath& path) const { path.SetMovementParams(MovementFor(mode_)); }

// The handle and the flag change together: StartChasing and Retarget set both, and this clears
// both.
void AIBehaviourZombieAlerted::DropTarget() {
  target_.Reset();
  following_ = false;
}

// Leaves stance_ alone, so a stance received before the start still holds.
void AIBehaviourZombieAlerted::Start(AIAgent& agent) {
  RequestIdleStand(agent);
  agent.ApplyActivitySwitch();
  speedTimer_ = zombie_alerted::kFirstSpeedTimer;
  mode_ = kChoose;
  DropTarget();
  modeTimer_ = 0.0f;
  attackTimer_ = 0.0f;
  stamina_ = 100.0f;
}

// Clears the attack on the controller, so that one set by TryAttack does not outlast this
// behaviour.
void AIBehaviourZombieAlerted::End() {
  if (agent_ != nullptr) {
    if (EntityController* const controller = agent_->Character().Controller()) {
      controller->SetAttack(0);
      controller->SetAttackSuccess(false);
    }
  }
  DropTarget();
}

void AIBehaviourZombieAlerted::HandleMessage(const AIMessage& message) {
  if (message.GetId() != TheAINames().messages.zombieSetStance) return;
  // Kept even without an agent, for the next path that is started. A path already under way takes
  // the new stance's parameters at once.
  stance_ = static_cast<const AIMsgZombieSetStance&>(message).stance;
  if (agent_ == nullptr) return;
  if (AIActivityPath* const path = PathActivityOf(*agent_)) ApplyMovement(*path);
}

void AIBehaviourZombieAlerted::Simulate(float dt) {
  if (agent_ == nullptr) return;
  modeTimer_ += dt;
  attackTimer_ += dt;
  // The target went out of the world: choose again at once.
  if (TargetLost()) {
    DropTarget();
    mode_ = kChoose;
  }
  switch (mode_) {
    case kChoose:
      Choose();
      break;
    case kSearchingAround:
      SearchAround();
      break;
    case kSearchingPercept:
      SearchPercept();
      break;
    case kChasing:
      Chase(dt);
      break;
    case kCombat:
      Combat(dt);
      break;
    default:
      break;
  }
  // Uses the mode as the step left it, so searching costs nothing. At the default 3 a second, 100
  // falls to the tiring mark of 50 after about 17 seconds and to 0 after about 33.
  if (mode_ == kChasing || mode_ == kCombat) stamina_ -= dt * AlertedData().staminaChangeDuringChasing;
  stamina_ = std::clamp(stamina_, 0.0f, 100.0f);
}

// Prefers a chase, then a walk to where the target was last noticed, then a search on the spot.
// The old target is dropped first, so a search never keeps one.
void AIBehaviourZombieAlerted::Choose() {
  DropTarget();
  const AIBehaviourZombieAlertedData& data = AlertedData();
  const AITargetSystem* const targets = agent_->TargetSystem();
  const AITargetRecord* const best =
      targets != nullptr ? targets->BestTarget(data.targetVisionSelectionTime, data.targetNoiseSelectionTime) : nullptr;
  if (best != nullptr) {
    // The times are in milliseconds: with now at 12000 and the last sight at 9000, seenAgo is 3,
    // which is under the default 5 and allows a chase.
    const float seenAgo = static_cast<float>(agent_->World().NowMs() - best->lastSeenTime) / 1000.0f;
    if (best->dynamic == 0 && best->entity != nullptr && seenAgo < data.visionTimeToChase) {
      StartChasing(*best);
      return;
    }
    searchPosition_ = best->lastSeenPosition;
    // A noise stronger than the sight moves the search to where it was heard. targets cannot be
    // null here, since best came from it.
    const AINoiseEvent* const noise = targets->LoudestNoise(*best, data.targetNoiseSelectionTime);
    if (noise != nullptr && noise->strength > best->visionStrength) searchPosition_ = noise->position;
    // Already standing there, the walk would end at its first step and lead straight back here, so
    // the zombie searches around instead.
    if (HorizontalDistance(agent_->GetPosition(), searchPosition_) >= zombie_alerted::kArrivalDistance) {
      StartSearchingPercept();
      return;
    }
  }
  StartSearchingAround();
}

void AIBehaviourZombieAlerted::StartChasing(const AITargetRecord& record) {
  target_.Set(record.entity);
  following_ = true;
  mode_ = kChasing;
  if (AIActivityPath* const path = RequestPathActivity(*agent_)) {
    ApplyMovement(*path);
    path->SetTargetEntity(record.entity);
  }
  // Kept as the fallback that TargetPosition answers when the handle no longer gives an entity.
  searchPosition_ = record.lastSeenPosition;
}

// The timer restarts because it limits the search, and mode_ is written first because
// ApplyMovement reads it.
void AIBehaviourZombieAlerted::StartSearchingPercept() {
  modeTimer_ = 0.0f;
  mode_ = kSearchingPercept;
  if (AIActivityPath* const path = RequestPathActivity(*agent_)) {
    ApplyMovement(*path);
    path->SetTargetPosition(searchPosition_);
  }
}

// Sets no target of its own; SearchAround gives the path one when it finds it idle, arrived or
// failed.
void AIBehaviourZombieAlerted::StartSearchingAround() {
  modeTimer_ = 0.0f;
  mode_ = kSearchingAround;
  if (AIActivityPath* const path = RequestPathActivity(*agent_)) ApplyMovement(*path);
}

// Picks a new point whenever the path has nothing left to do, so one search may visit several.
// Each is scattered round a spot 2 ahead of the zombie, which makes it wander forward.
void AIBehaviourZombieAlerted::SearchAround() {
  if (AIActivityPath* const path = PathActivityOf(*agent_)) {
    const int32_t state = path->GetState();
    if (state == AIActivityPath::kIdle || state == AIActivityPath::kTargetReached ||
        state == AIActivityPath::kFailed) {
      path->SetTargetPosition(
          ScatteredOnGround(*agent_, agent_->GetPosition() + agent_->GetDirection() * 2.0f, 3.0f));
    }
  }
  if (modeTimer_ > zombie_alerted::kSearchSeconds) mode_ = kChoose;
}

// Running out of time is no failure: Choose may pick the same percept again with a fresh timer, so
// a long walk goes on in stretches of about 2 seconds, each open to a better target.
void AIBehaviourZombieAlerted::SearchPercept() {
  if (HorizontalDistance(agent_->GetPosition(), searchPosition_) < zombie_alerted::kArrivalDistance ||
      modeTimer_ > zombie_alerted::kSearchSeconds) {
    mode_ = kChoose;
  }
}

// A handle that gives no entity counts as dead, so Chase and Combat go back to choosing.
bool AIBehaviourZombieAlerted::TargetDead() const {
  const ::Entity* const target = target_.Get();
  return target == nullptr || agent_->World().Perception().IsDead(*target);
}

Vector3 AIBehaviourZombieAlerted::TargetPosition() const {
  const ::Entity* const target = target_.Get();
  return target != nullptr ? agent_->World().Perception().WorldPosition(*target) : searchPosition_;
}

// Height is tested apart from the horizontal distance, so a target right above on another floor is
// out of reach however close it is on the map.
bool AIBehaviourZombieAlerted::WithinReach(const Vector3& point) const {
  const Vector3 position = agent_->GetPosition();
  return HorizontalDistance(position, point) <= AlertedData().attackDistance &&
         std::fabs(point.y - position.y) <= kReachHeight;
}

void AIBehaviourZombieAlerted::Chase(float dt) {
  if (TargetDead()) {
    mode_ = kChoose;
    return;
  }
  // Runs before the reach test, so that the test measures the target just switched to.
  Retarget(dt);
  UpdateSpeed(dt);
  if (WithinReach(TargetPosition())) mode_ = kCombat;
}

void AIBehaviourZombieAlerted::Combat(float dt) {
  if (TargetDead()) {
    mode_ = kChoose;
    return;
  }
  Retarget(dt);
  UpdateSpeed(dt);
  if (WithinReach(TargetPosition())) {
    TryAttack();
  } else {
    mode_ = kChasing;
  }
}

// The timer restarts even when nothing is switched, which keeps the search for a better target to
// once in 3 seconds. A target already held is left alone, so its path is not requested anew.
void AIBehaviourZombieAlerted::Retarget(float dt) {
  retargetTimer_ += dt;
  if (retargetTimer_ < zombie_alerted::kRecheckSeconds) return;
  retargetTimer_ = 0.0f;
  const AITargetSystem* const targets = agent_->TargetSystem();
  if (targets == nullptr) return;
  const AITargetRecord* const seen = targets->BestSeen(AlertedData().targetVisionSelectionTime);
  if (seen == nullptr || seen->dynamic != 0 || seen->entity == nullptr || target_.Holds(seen->entity)) return;
  target_.Set(seen->entity);
  following_ = true;
  if (AIActivityPath* const path = RequestPathActivity(*agent_)) path->SetTargetEntity(seen->entity);
  // Filling the timer makes the call below pass its own check with a dt of 0, so the newly
  // requested path gets its chase speed now and not up to 3 seconds later.
  speedTimer_ = zombie_alerted::kRecheckSeconds;
  UpdateSpeed(0.0f);
}

// Starts from the configured maximum each time, so the slowing does not add up over updates. At a
// stamina of 25 the factor is 1 - 0.5 * (1 - 0.5) = 0.75, so a speed of 4 becomes 3; at 50 it is
// exactly 1, so there is no jump at the mark.
void AIBehaviourZombieAlerted::UpdateSpeed(float dt) {
  speedTimer_ += dt;
  if (speedTimer_ < zombie_alerted::kRecheckSeconds) return;
  speedTimer_ = 0.0f;
  AIActivityPath* const path = PathActivityOf(*agent_);
  if (path == nullptr) return;
  const AIBehaviourZombieAlertedData& data = AlertedData();
  float speed = stance_ == TheAINames().stances.crawl ? data.chaseToAttackCrawlMovement.maxSpeed
                                                      : data.chaseToAttackMovement.maxSpeed;
  if (stamina_ <= zombie_alerted::kTiringStamina) speed *= 1.0f - 0.5f * (1.0f - 0.02f * stamina_);
  // The optimal speed is held down to the new maximum, so a tired zombie's optimum never lies
  // above it.
  path->SetSpeeds(speed, std::min(path->OptimalSpeed(), speed));
}

void AIBehaviourZombieAlerted::TryAttack() {
  if (attackCooldown_ > attackTimer_) return;
  attackCooldown_ = 1.0f;
  ::Entity* const target = target_.Get();
  if (target == nullptr) return;
  const std::optional<AgentAttackChoice> choice = agent_->Character().ChooseAttack(*target);
  if (!choice) return;
  const AIPathGraphWorld* const paths = agent_->World().PathGraphWorld();
  if (paths == nullptr) return;
  const Vector3 position = agent_->GetPosition();
  const PathGraphFilter& filter = MovementFor(mode_).pathFilter;
  // Looks for mesh no farther from the attack's place than the zombie itself stands; if there is
  // none, no attack is made.
  const std::optional<Vector3> onMesh =
      paths->NearestNavMeshPoint(choice->position, HorizontalDistance(position, choice->position),
                                 filter.includeFlags, filter.excludeFlags);
  if (!onMesh) return;
  const bool blocked = paths->RaycastNavMesh(position, *onMesh, filter.includeFlags, filter.excludeFlags).has_value();
  // A blocked way stops the attack when the attack's place itself lies on the mesh. If the nearest
  // mesh point had to shift sideways, the attack goes ahead in spite of the hit.
  if (blocked && onMesh->x == choice->position.x && onMesh->z == choice->position.z) return;
  if (EntityController* const controller = agent_->Character().Controller()) controller->SetAttack(choice->kind);
  // The wait is counted from a set attack and lasts as long as that attack's own cooldown: with
  // 2.5, TryAttack returns early until the timer reaches 2.5.
  attackTimer_ = 0.0f;
  attackCooldown_ = choice->cooldown;
}

// Choosing adds no line, as it gives way to another mode within its own step.
void AIBehaviourZombieAlerted::GetDebugText(std::vector<std::string>& lines) {
  switch (mode_) {
    case kSearchingAround:
      lines.emplace_back("Zombie Alerted: Searching Around");
      break;
    case kSearchingPercept:
      lines.emplace_back("Zombie Alerted: Searching to percept");
      break;
    case kChasing:
      lines.emplace_back("Zombie Alerted: Chasing target");
      break;
    case kCombat:
      lines.emplace_back("Zombie Alerted: Combat");
      break;
    default:
      break;
  }
}

}  // namespace zrn
