/*
 * Holds the parts of one AI agent and passes steps and events to them. A step runs from the target
 * system through the high-level behaviour and the behaviour to the activity, which moves the
 * character with the path agent made in OnPlaced. New behaviours and activities first wait in a
 * pending slot, until the current one allows the change. Most events are dropped unless the
 * template is valid and the group active. Death and destruction both go through TearDown, which
 * lets go of the behaviours and activities before the path agent.
 */
#include "ai/agent/ai_agent.h"

#include <cmath>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_group_behaviour.h"
#include "ai/agent/ai_noise_event.h"
#include "ai/agent/ai_noise_system.h"
#include "ai/agent/ai_world.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"

namespace zrn {
namespace ai_agent {

constexpr const char* kSimulateScope = "zrn::AIAgent::Simulate";
// Path agents near a player run their detailed update.
constexpr float kPathDetailPlayerDistance = 25.0f;
// Above it a noise reaches the group, the behaviour and the target system.
constexpr float kHeardNoiseStrength = 0.1f;

}  // namespace ai_agent

// An invalid template leaves the agent without parts; IsActive then stays false, so its steps and
// placements do nothing. Each part gets its data before it gets the agent.
AIAgent::AIAgent(AIWorld& world, const AIAgentTemplate& agentTemplate, AgentCharacter& character)
    : template_(agentTemplate), character_(character), world_(world) {
  if (!template_.valid) return;
  if (template_.targetSystemData != nullptr) {
    targetSystem_ = world_.TargetSystems().CreateObject(template_.targetSystemData->typeId);
    if (targetSystem_ != nullptr) {
      targetSystem_->SetData(template_.targetSystemData.get());
      targetSystem_->SetAgent(this);
    }
  }
  if (template_.hlData != nullptr) {
    hl_ = world_.HighLevelBehaviours().CreateObject(template_.hlData->typeId);
    if (hl_ != nullptr) {
      hl_->SetData(template_.hlData.get());
      hl_->SetAgent(this);
    }
  }
  // An absent bone has index -1, for which GetBoneTransform gives a zero matrix.
  headLookBone_ = character_.BoneIndex(template_.headLookBoneName);
  character_.SetHeadLook(headLookBone_, GetBoneTransform(headLookBone_));
}

// The high-level behaviour and the target system outlive TearDown, so the parts removed there can
// still reach them through the agent.
AIAgent::~AIAgent() {
  TearDown();
  hl_.reset();
  targetSystem_.reset();
}

bool AIAgent::IsActive() const { return template_.valid && group_ != nullptr && group_->IsActive(); }

// Each placement makes a new path agent at the new position and hands the old one back. The
// high-level behaviour starts last, so an activity it requests already finds the new path agent.
void AIAgent::OnPlaced(const Matrix4& transform) {
  if (!IsActive()) return;
  if (AIPathGraphWorld* const paths = world_.PathGraphWorld()) {
    if (pathAgent_ != nullptr) paths->ReleaseAgent(std::move(pathAgent_));
    pathAgent_ = paths->CreateAgent(template_.pathAgent, transform.position);
    // Matches neither level 1 nor 2, so the next UpdatePathAgent sets the level on the new path
    // agent.
    pathLevelOfDetail_ = -1;
  }
  if (hl_ != nullptr) hl_->Start();
}

// The order lets a decision act within the same step: behaviours see the targets just updated, and
// an activity they request can take over in SimulateActivities below.
void AIAgent::Simulate(float dt) {
  // An agent's parts are separate heap blocks that a step reads one after
  // the other; asking for all of them at once lets their cache misses
  // overlap instead of queueing behind each other. The target system and
  // the path agent are read only when they have work.
  __builtin_prefetch(hl_.get());
  __builtin_prefetch(behaviour_.get());
  __builtin_prefetch(activity_.get());
  if (!IsActive() || character_.IsDead() || keepInIdle_) return;
  // While noTargets_ is set the target system rests up to and including targetsQuietUntilMs_; it
  // runs again from the next millisecond.
  if (targetSystem_ != nullptr && !(noTargets_ && NowMs() <= targetsQuietUntilMs_)) {
    const ProfilerScope scope("Target_System", ai_agent::kSimulateScope);
    targetSystem_->Simulate(dt);
  }
  {
    const ProfilerScope scope("Hi_Level_Behaviour", ai_agent::kSimulateScope);
    SimulateBehaviours(dt);
  }
  UpdatePathAgent();
  {
    const ProfilerScope scope("Low_Level_Action", ai_agent::kSimulateScope);
    SimulateActivities(dt);
  }
}

// The high-level behaviour goes first, so a behaviour it queues can be entered and simulated in
// this same step.
void AIAgent::SimulateBehaviours(float dt) {
  if (hl_ != nullptr) hl_->Simulate(dt);
  // A behaviour that cannot exit yet keeps the pending one waiting; with no current behaviour it
  // enters at once. End is called here because SwitchBehaviourNow does not call it.
  if (pendingBehaviour_ != nullptr && (behaviour_ == nullptr || behaviour_->CanExit())) {
    if (behaviour_ != nullptr) behaviour_->End();
    SwitchBehaviourNow();
  }
  if (behaviour_ == nullptr) return;
  behaviour_->Simulate(dt);
  // The behaviour may have been switched from its own step.
  if (behaviour_ == nullptr) return;
  const AIBehaviourData* const data = behaviour_->Data();
  if (data == nullptr || data->soundsDuring == nullptr) return;
  const int64_t now = NowMs();
  if (nextDuringSoundTime_ >= now) return;
  PlaySounds(data->soundsDuring.get());
  // Without repeat the sound plays once, and the time stays at kAINeverMs until a behaviour switch
  // sets it again.
  nextDuringSoundTime_ = data->repeatEnabled ? now + RepeatDelayMs(*data) : kAINeverMs;
}

void AIAgent::UpdatePathAgent() {
  const ProfilerScope scope("paUpdateExtern", "zrn::AIAgent::UpdatePathAgent");
  if (pathAgent_ == nullptr) return;
  const int32_t level =
      world_.IsPlayerNear(GetPosition(), ai_agent::kPathDetailPlayerDistance) ? 2 : 1;
  // Only this agent sets its path agent's level: an unchanged one is not
  // set again, so the step does not read the path agent.
  if (level == pathLevelOfDetail_) return;
  pathLevelOfDetail_ = level;
  pathAgent_->SetLevelOfDetail(level);
}

void AIAgent::SimulateActivities(float dt) {
  ApplyActivitySwitch();
  if (activity_ != nullptr) activity_->Simulate(dt);
}

// The pending activity was already attached and started by RequestActivity, so it is only moved
// over. The old one gets End before Detach, since End may still need its agent, and is deleted by
// the move.
void AIAgent::ApplyActivitySwitch() {
  if (pendingActivity_ == nullptr) return;
  if (activity_ != nullptr && !activity_->CanBeInterrupted(pendingActivity_.get())) return;
  if (activity_ != nullptr) {
    activity_->End();
    activity_->Detach();
  }
  activity_ = std::move(pendingActivity_);
}

// The exit sounds come first because their data is reached through the old behaviour. With nothing
// pending the agent is left without a behaviour, and the high-level behaviour is told so with
// null.
void AIAgent::SwitchBehaviourNow() {
  if (behaviour_ != nullptr) {
    const AIBehaviourData* const data = behaviour_->Data();
    if (data != nullptr) PlaySounds(data->soundsExiting.get());
    behaviour_.reset();
  }
  behaviour_ = std::move(pendingBehaviour_);
  if (behaviour_ == nullptr) {
    if (hl_ != nullptr) hl_->OnBehaviourChanged(nullptr);
    return;
  }
  behaviour_->Attach(*this);
  if (hl_ != nullptr) hl_->OnBehaviourChanged(behaviour_.get());
  const AIBehaviourData* const data = behaviour_->Data();
  if (data == nullptr) return;
  PlaySounds(data->soundsEntering.get());
  // The first sound waits a full delay after entry, so it does not play together with the entering
  // sounds.
  if (data->soundsDuring != nullptr) nextDuringSoundTime_ = NowMs() + RepeatDelayMs(*data);
}

// IsActive has already ruled out a null group, so group_ is used unchecked at the end.
void AIAgent::OnAnimEvent(int32_t eventId) {
  if (!IsActive()) return;
  if (activity_ != nullptr) activity_->OnAnimEvent(eventId);
  if (behaviour_ != nullptr) behaviour_->OnAnimEvent(eventId);
  if (hl_ != nullptr) hl_->OnAnimEvent(eventId);
  group_->OnAnimEvent(*this, eventId);
}

void AIAgent::OnDamage(float amount, ::Entity* source) {
  if (!IsActive()) return;
  // Damage comes from weapons and scripts; a non-finite amount would make
  // every alert and score after it meaningless.
  if (!std::isfinite(amount)) {
    world_.NoiseSystem().CountNonFinite("damage amount");
    return;
  }
  group_->OnAgentDamaged(*this, amount, source);
  if (hl_ != nullptr) hl_->OnDamage(amount, source);
  if (targetSystem_ != nullptr) targetSystem_->OnDamage(amount, source);
}

// Unlike the other events this one is passed on even when the group is inactive, so group_ is
// checked here.
void AIAgent::OnAttackHit() {
  if (group_ != nullptr) group_->OnAgentAttackHit();
  if (hl_ != nullptr) hl_->OnAttackHit();
}

// The group removes the agent while its parts still exist; only then are they torn down. The
// high-level behaviour and the target system stay until the destructor.
void AIAgent::OnDeath() {
  if (!IsActive()) return;
  group_->RemoveAgent(*this);
  character_.SetDeath();
  TearDown();
}

// The attenuated strength is written into the caller's event, so the group and the parts below see
// what this agent heard. A noise of 0.5 weakened to 0.08 stops here, as does one of exactly 0.1 or
// one that is not a number.
void AIAgent::OnNoise(AINoiseEvent& event, ::Entity* source) {
  if (!IsActive()) return;
  if (targetSystem_ != nullptr) event.strength = targetSystem_->AttenuateNoise(event);
  if (!(event.strength > ai_agent::kHeardNoiseStrength)) return;
  group_->OnNoise(*this, event);
  if (hl_ != nullptr) hl_->OnNoise(event, source);
  if (targetSystem_ != nullptr) targetSystem_->AddNoise(event, source);
}

void AIAgent::SetGroup(AIGroup* group) {
  group_ = group;
  if (hl_ != nullptr) hl_->SetGroup(group);
}

// An activity of that id already current or pending is returned as it is, so a behaviour may ask
// again without restarting it. Null means that no such activity could be created.
AIActivity* AIAgent::RequestActivity(int32_t activityId) {
  if (activity_ != nullptr) {
    const AIActivity::Entry* const entry = activity_->GetFactoryEntry();
    if (entry != nullptr && entry->id == activityId) return activity_.get();
  }
  if (pendingActivity_ != nullptr) {
    const AIActivity::Entry* const entry = pendingActivity_->GetFactoryEntry();
    if (entry != nullptr && entry->id == activityId) return pendingActivity_.get();
  }
  std::unique_ptr<AIActivity> activity = world_.Activities().CreateObject(activityId);
  if (activity == nullptr) return nullptr;
  activity->SetData(template_.ActivityData(activityId));
  // Starts the activity while the current one may still be running, so the caller can give it a
  // target before it takes over. The data is set before, because Attach calls Start.
  activity->Attach(*this);
  // A pending activity that is replaced was never current, so it gets Detach without End.
  if (pendingActivity_ != nullptr) pendingActivity_->Detach();
  pendingActivity_ = std::move(activity);
  return pendingActivity_.get();
}

// Replaces a behaviour that is still waiting, which is then never entered; null just cancels it.
void AIAgent::SetNextBehaviour(std::unique_ptr<AIBehaviour> behaviour) { pendingBehaviour_ = std::move(behaviour); }

void AIAgent::SendToHL(const AIMessage& message) {
  if (hl_ != nullptr) hl_->HandleMessage(message);
}

void AIAgent::SendToGroup(const AIMessage& message) {
  if (group_ == nullptr) return;
  if (AIGroupBehaviour* const behaviour = group_->Behaviour()) behaviour->HandleMessage(message);
}

void AIAgent::SetLookAtEntity(::Entity* entity) { character_.SetLookAtEntity(entity); }

void AIAgent::SetLookDirection(const Vector3& direction) { character_.SetLookDirection(direction); }

void AIAgent::StopLooking() { character_.StopLooking(); }

int32_t AIAgent::GetTeam() const { return template_.teamId; }

bool AIAgent::IsFriendOfTeam(int32_t team) const { return world_.IsFriend(GetTeam(), team); }

bool AIAgent::IsFriendOf(const AIAgent& other) const { return world_.IsFriend(GetTeam(), other.GetTeam()); }

Vector3 AIAgent::GetPosition() const { return character_.Transform().position; }

Vector3 AIAgent::GetDirection() const { return character_.Transform().orientation.Direction(); }

Matrix3 AIAgent::GetOrientation() const { return character_.Transform().orientation; }

// The angle is zero along +z and negative towards +x: the direction (1, 0, 0) gives -pi / 2.
// Looking straight up or down has no heading and gives 0.
float AIAgent::GetHeading() const {
  const Vector3 direction = GetDirection();
  if (direction.x == 0.0f && direction.z == 0.0f) return 0.0f;
  return -std::atan2(direction.x, direction.z);
}

// A negative index gives a matrix of zeros, not the identity, so its position is the world's
// origin.
Matrix4 AIAgent::GetBoneTransform(int32_t bone) const {
  if (bone < 0) {
    Matrix4 zero;
    zero.SetZero();
    return zero;
  }
  return character_.BoneTransform(bone);
}

void AIAgent::PlaySounds(const AISoundSet* sounds) {
  if (sounds != nullptr) sounds->Play(world_.SoundOutput(), GetPosition(), character_.AsEntity());
}

int64_t AIAgent::NowMs() const { return world_.NowMs(); }

// A random delay between the two times: with 2 s and 6 s, a RandomFloat of 0.5 gives 4 s, returned
// as 4000. Equal times give a fixed delay.
int64_t AIAgent::RepeatDelayMs(const AIBehaviourData& data) const {
  const float seconds = data.repeatTimeMin + RandomFloat() * (data.repeatTimeMax - data.repeatTimeMin);
  return static_cast<int64_t>(std::llround(static_cast<double>(seconds) * 1000.0));
}

// Runs on death and again from the destructor, where the second pass finds everything empty. No
// End is called and no exit sounds play. The activities are detached while the path agent still
// exists, so they can remove their handlers from it.
void AIAgent::TearDown() {
  behaviour_.reset();
  pendingBehaviour_.reset();
  if (activity_ != nullptr) activity_->Detach();
  activity_.reset();
  if (pendingActivity_ != nullptr) pendingActivity_->Detach();
  pendingActivity_.reset();
  if (pathAgent_ != nullptr) {
    if (AIPathGraphWorld* const paths = world_.PathGraphWorld()) paths->ReleaseAgent(std::move(pathAgent_));
    // Without a path graph world to hand it back to, the path agent is deleted here.
    pathAgent_.reset();
  }
}

}  // namespace zrn
