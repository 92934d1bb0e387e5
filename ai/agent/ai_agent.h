#pragma once
// The AI of one light AI character (an infected or an animal): it owns the
// character's high-level behaviour, its current and pending low-level
// behaviours and activities, its target system and its path agent, and it
// is the hub through which the character's events reach them. The
// character's AI step calls Simulate once per step unless its group
// simplified it.

#include <cstdint>
#include <limits>
#include <memory>

#include "ai/agent/ai_activity.h"
#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_step_layout.h"
#include "ai/agent/ai_target_system.h"
#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Entity;

namespace zrn {

class AgentCharacter;
class AIAgentTemplate;
class AIGroup;
class AIMessage;
class AIWorld;
struct AINoiseEvent;

// The "never again" of the repeating sound.
inline constexpr int64_t kAINeverMs = std::numeric_limits<int64_t>::max();

class alignas(kAIStepLine) AIAgent {
 public:
  AIAgent(AIWorld& world, const AIAgentTemplate& agentTemplate, AgentCharacter& character);
  ~AIAgent();
  AIAgent(const AIAgent&) = delete;
  AIAgent& operator=(const AIAgent&) = delete;

  // Valid template, in a group, and that group active.
  bool IsActive() const;

  // Events of the character.
  void OnPlaced(const Matrix4& transform);
  void Simulate(float dt);
  void OnAnimEvent(int32_t eventId);
  void OnDamage(float amount, ::Entity* source);
  // Reaches the group and the high-level behaviour whether active or not.
  void OnAttackHit();
  void OnDeath();
  void OnNoise(AINoiseEvent& event, ::Entity* source);
  void SetGroup(AIGroup* group);

  // Called by behaviours.
  AIActivity* RequestActivity(int32_t activityId);
  // The pending activity takes over now when the current one lets it.
  void ApplyActivitySwitch();
  void SetNextBehaviour(std::unique_ptr<AIBehaviour> behaviour);
  void SwitchBehaviourNow();
  void SendToHL(const AIMessage& message);
  void SendToGroup(const AIMessage& message);
  void SetLookAtEntity(::Entity* entity);
  void SetLookDirection(const Vector3& direction);
  void StopLooking();
  int32_t GetTeam() const;
  bool IsFriendOfTeam(int32_t team) const;
  bool IsFriendOf(const AIAgent& other) const;
  Vector3 GetPosition() const;
  Vector3 GetDirection() const;
  Matrix3 GetOrientation() const;
  float GetHeading() const;
  // All zero for bone -1.
  Matrix4 GetBoneTransform(int32_t bone) const;

  // The script commands "SetKeepInIdle" and "DoNotAlert".
  void SetKeepInIdle(bool keep) { keepInIdle_ = keep; }
  bool KeepInIdle() const { return keepInIdle_; }
  void SetDoNotAlert(bool doNotAlert) { doNotAlert_ = doNotAlert; }
  bool DoNotAlert() const { return doNotAlert_; }

  AIWorld& World() const { return world_; }
  const AIAgentTemplate& Template() const { return template_; }
  AgentCharacter& Character() const { return character_; }
  AIGroup* Group() const { return group_; }
  AIBehaviourHL* HighLevelBehaviour() const { return hl_.get(); }
  AIBehaviour* CurrentBehaviour() const { return behaviour_.get(); }
  AIBehaviour* PendingBehaviour() const { return pendingBehaviour_.get(); }
  AIActivity* CurrentActivity() const { return activity_.get(); }
  AIActivity* PendingActivity() const { return pendingActivity_.get(); }
  AITargetSystem* TargetSystem() const { return targetSystem_.get(); }
  AIPathAgent* PathAgent() const { return pathAgent_.get(); }
  int32_t HeadLookBone() const { return headLookBone_; }
  int64_t NextDuringSoundTime() const { return nextDuringSoundTime_; }

  // Told by the target system after its step and whenever its records
  // change: whether it has none, and the last time at which its step,
  // with none, would change nothing. Most ambient animals have no target
  // most of the time; kept here, their step need not read the target
  // system at all.
  void SetTargetsQuiet(bool noTargets, int64_t quietUntilMs) {
    noTargets_ = noTargets;
    targetsQuietUntilMs_ = quietUntilMs;
  }
  bool HasNoTargets() const { return noTargets_; }

 private:
  void PlaySounds(const AISoundSet* sounds);
  int64_t NowMs() const;
  // A uniform draw between the data's repeat times, in milliseconds.
  int64_t RepeatDelayMs(const AIBehaviourData& data) const;
  void SimulateBehaviours(float dt);
  void UpdatePathAgent();
  void SimulateActivities(float dt);
  void TearDown();

  // Every step reads all of these: they fill the object's two lines.
  const AIAgentTemplate& template_;
  AgentCharacter& character_;
  AIGroup* group_ = nullptr;
  AIWorld& world_;
  std::unique_ptr<AIBehaviourHL> hl_;
  std::unique_ptr<AIBehaviour> behaviour_;
  std::unique_ptr<AIActivity> activity_;
  // The level last given to the path agent; -1 before the first.
  int32_t pathLevelOfDetail_ = -1;
  bool noTargets_ = true;
  bool keepInIdle_ = false;
  bool doNotAlert_ = false;
  int64_t targetsQuietUntilMs_ = kAILongAgoMs;
  std::unique_ptr<AITargetSystem> targetSystem_;
  std::unique_ptr<AIBehaviour> pendingBehaviour_;
  std::unique_ptr<AIActivity> pendingActivity_;
  std::unique_ptr<AIPathAgent> pathAgent_;
  int64_t nextDuringSoundTime_ = kAINeverMs;
  int32_t headLookBone_ = -1;
};

}  // namespace zrn
