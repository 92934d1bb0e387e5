#pragma once
// The two activities of the agents: "IdleStand" stands and may keep facing
// a point or an entity; "Path" moves the character along a mesh path
// through the agent's path agent, slows by the distance left, plays jumps
// over off-mesh links through the entity controller, moves a stuck
// character on along its path and tells the current behaviour when the
// target is reached.

#include <cstdint>
#include <limits>
#include <vector>

#include "ai/agent/ai_activity.h"
#include "ai/agent/ai_entity_link.h"
#include "ai/agent/ai_message.h"
#include "ai/agent/ai_movement_params.h"
#include "ai/agent/ai_step_layout.h"
#include "core/math/vector3.h"

namespace zrn {

class EntityController;
class PathGraphAgent;
class PathGraphOffMeshLink;
class WeakPtrTracker;

class AIMsgTargetReached final : public AIMessage {
 public:
  int32_t GetId() const override;
};

class AIActivityIdleStandData final : public AIActivityData {};
class AIActivityPathData final : public AIActivityData {};

// The navigation's agent of an activity: held weakly, since the agent makes
// a new one whenever its character is placed anew.
class AIPathAgentLink {
 public:
  AIPathAgentLink() = default;
  ~AIPathAgentLink() { Reset(); }
  AIPathAgentLink(const AIPathAgentLink&) = delete;
  AIPathAgentLink& operator=(const AIPathAgentLink&) = delete;
  void Set(PathGraphAgent* agent);
  void Reset();
  PathGraphAgent* Get() const;

 private:
  WeakPtrTracker* tracker_ = nullptr;
};

class alignas(kAIStepLine) AIActivityIdleStand final : public AIActivity {
 public:
  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }
  ~AIActivityIdleStand() override;

  void Start() override;
  void Simulate(float dt) override;
  void End() override;
  void Detach() override;

  // Ignored for a point that is not finite.
  void SetLookAtPoint(const Vector3& point);
  // Faced each step while it lives.
  void SetLookAtTarget(::Entity* entity) { lookAtTarget_.Set(entity); }

  bool LookAtEnabled() const { return lookAtEnabled_; }
  const Vector3& LookAtPoint() const { return lookAtPoint_; }

 private:
  static void Steer(void* user, PathGraphAgent& agent, PathGraphOffMeshLink*);
  void RemoveHook();

  AIEntityLink lookAtTarget_;
  Vector3 lookAtPoint_;
  bool lookAtEnabled_ = false;
  AIPathAgentLink hooked_;
};

class alignas(kAIStepLine) AIActivityPath final : public AIActivity {
 public:
  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kRequested = 1;
  static constexpr int32_t kMoving = 2;
  static constexpr int32_t kJumping = 3;
  static constexpr int32_t kTargetReached = 4;
  static constexpr int32_t kFailed = 5;
  // Without progress this long while moving the character is moved on;
  // a jump this long is ended.
  static constexpr float kStuckSeconds = 15.0f;
  static constexpr float kJumpSeconds = 15.0f;
  // The link area of jumps.
  static constexpr int32_t kJumpArea = 48;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }
  ~AIActivityPath() override;

  void Start() override;
  void Simulate(float dt) override;
  bool CanBeInterrupted(const AIActivity* next) const override;
  void End() override;
  void Detach() override;
  void OnAnimEvent(int32_t eventId) override;

  void SetMovementParams(const AIMovementParams& params);
  void SetTargetEntity(::Entity* entity);
  void SetTargetPosition(const Vector3& point);
  // An empty list means there: the target is reached at once.
  void SetWaypoints(const std::vector<Vector3>& points);
  int32_t GetState() const { return state_; }
  // The speeds the path may reach and prefers; a behaviour tiring lowers
  // them between movement blocks.
  float MaxSpeed() const { return maxSpeed_; }
  float OptimalSpeed() const { return optimalSpeed_; }
  void SetSpeeds(float maxSpeed, float optimalSpeed);

  // The speed limit for that distance left along the path.
  float SpeedLimitFor(float distanceLeft) const;
  float Timer() const { return timer_; }
  PathGraphAgent* NavAgent() const { return pathAgent_.Get(); }

 private:
  static void OnPathFound(void* user, PathGraphAgent& agent, PathGraphOffMeshLink*);
  static void OnPathFailed(void* user, PathGraphAgent& agent, PathGraphOffMeshLink*);
  static void OnArrived(void* user, PathGraphAgent& agent, PathGraphOffMeshLink*);
  static void OnLink(void* user, PathGraphAgent& agent, PathGraphOffMeshLink* link);
  void LinkReached(PathGraphAgent& agent, PathGraphOffMeshLink* link);
  void JumpStart();
  void JumpEnd();
  void Unstick(PathGraphAgent& agent);
  // Where progress along the path is measured.
  Vector3 ProgressPosition(const PathGraphAgent& agent) const;
  void ApplyJumpLinkState(PathGraphAgent& agent);
  // The handlers removed, the path agent stopped and forgotten.
  void Release();
  EntityController* Controller() const;

  AIPathAgentLink pathAgent_;
  int32_t state_ = kIdle;
  float timer_ = 0.0f;
  Vector3 lastPosition_;
  float maxSpeedRange_ = std::numeric_limits<float>::max();
  float optimalSpeedRange_ = std::numeric_limits<float>::max();
  float maxSpeed_ = 0.0f;
  float optimalSpeed_ = 0.0f;
};

}  // namespace zrn
