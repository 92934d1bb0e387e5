#pragma once
// An alerted infected ("ZombieAlerted") hunts: it picks a target from what
// it saw or heard, chases one it saw lately at a speed that falls as its
// stamina runs out, attacks when close, and otherwise searches where it
// last perceived something or the ground around it.

#include <cstdint>
#include <string>
#include <vector>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_entity_link.h"
#include "ai/agent/ai_movement_params.h"
#include "core/math/vector3.h"

namespace zrn {

struct AITargetRecord;
class AIActivityPath;

class AIBehaviourZombieAlertedData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;

  AIMovementParams searchingAroundMovement;
  AIMovementParams searchingPerceptMovement;
  AIMovementParams chaseToAttackMovement;
  AIMovementParams searchingAroundCrawlMovement;
  AIMovementParams searchingPerceptCrawlMovement;
  AIMovementParams chaseToAttackCrawlMovement;
  float attackDistance = 8.0f;
  float staminaChangeDuringChasing = 3.0f;
  float targetVisionSelectionTime = 10.0f;
  float targetNoiseSelectionTime = 20.0f;
  float visionTimeToChase = 5.0f;
};

class AIBehaviourZombieAlerted final : public AIBehaviour {
 public:
  static constexpr int32_t kChoose = 0;
  static constexpr int32_t kSearchingAround = 1;
  static constexpr int32_t kSearchingPercept = 2;
  static constexpr int32_t kChasing = 3;
  static constexpr int32_t kCombat = 4;
  // Combat needs the target within this height of the infected.
  static constexpr float kReachHeight = 1.5f;

  AIBehaviourZombieAlerted();
  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void End() override;
  void SetData(const AIBehaviourData* data) override;
  void DebugDraw() override {}
  void GetDebugText(std::vector<std::string>& lines) override;
  void HandleMessage(const AIMessage& message) override;

  int32_t Mode() const { return mode_; }
  float Stamina() const { return stamina_; }
  ::Entity* Target() const { return target_.Get(); }
  const Vector3& SearchPosition() const { return searchPosition_; }

 private:
  const AIBehaviourZombieAlertedData& AlertedData() const;
  const AIMovementParams& MovementFor(int32_t mode) const;
  void ApplyMovement(AIActivityPath& path) const;
  void DropTarget();
  // Whether the target the behaviour follows was destroyed since.
  bool TargetLost() const { return following_ && target_.Get() == nullptr; }

  void Choose();
  void StartChasing(const AITargetRecord& record);
  void StartSearchingPercept();
  void StartSearchingAround();
  void SearchAround();
  void SearchPercept();
  void Chase(float dt);
  void Combat(float dt);
  bool TargetDead() const;
  bool WithinReach(const Vector3& point) const;
  Vector3 TargetPosition() const;
  void Retarget(float dt);
  void UpdateSpeed(float dt);
  void TryAttack();

  const AIBehaviourZombieAlertedData* alertedData_ = nullptr;
  int32_t mode_ = kChoose;
  int32_t stance_ = 0;
  AIEntityLink target_;
  bool following_ = false;
  Vector3 searchPosition_;
  float modeTimer_ = 0.0f;
  float attackTimer_ = 0.0f;
  float speedTimer_ = 0.0f;
  float retargetTimer_ = 0.0f;
  float attackCooldown_ = 0.0f;
  float stamina_ = 100.0f;
};

}  // namespace zrn
