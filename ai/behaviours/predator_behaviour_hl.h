#pragma once
// The high-level behaviour of a pack animal ("Predator"): the pack decides
// what its animals do and tells each by messages; this behaviour turns them
// into the slots "CalmResting", "CalmTravelling", "Attracted", "Eating",
// "Hunting", "Siege", "Fireplace" and "Scared", passes targets on to the
// running low-level behaviour, keeps one alert per perceived entity so the
// pack can ask which entity alarms each animal most, asks the pack for its
// next target on arrival, and bites on its own whatever living person or
// creature comes within reach.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/agent/ai_alert_system.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_message.h"
#include "ai/agent/ai_open_map.h"
#include "core/math/vector3.h"

namespace zrn {

class EntityController;

class AIBehaviourHLPredatorData final : public AIBehaviourHLData {
 public:
  void Load(const ParamEntry& hlClass, AIWorld& world, AIAgentTemplate& agentTemplate) override;

  float proximityAttackRange = 3.0f;
  float attackHeightDiffLow = -0.2f;
  float attackHeightDiffHigh = 0.5f;
  float attackCooldown = 5.0f;
  AIAlertParams alertSystemParams;
};

// The attack of a bite at a target above, below or level with the eye.
struct PredatorAttackKinds {
  int32_t high;
  int32_t medium;
  int32_t low;
};
// The height of the target's aim point over the eye picks the kind.
int32_t PredatorAttackByHeight(const PredatorAttackKinds& kinds, float heightOverEye, float low, float high);

// The answer to a result of the agent's own attack.
class AIMsgAttackResult final : public AIMessage {
 public:
  explicit AIMsgAttackResult(bool hit) : success(hit) {}
  int32_t GetId() const override;
  bool success;
};

class AIBehaviourHLPredator final : public AIBehaviourHL {
 public:
  static constexpr int32_t kModeCalm = 0;
  static constexpr int32_t kModeEngaged = 1;
  static constexpr int32_t kModeScared = 2;
  static constexpr float kArrivalMin = 1.0f;
  static constexpr float kArrivalMax = 10.0f;
  // Noises and hits from farther away raise no alert.
  static constexpr float kAlertSourceRange = 100.0f;
  static constexpr PredatorAttackKinds kCloseAttacks{1933887802, static_cast<int32_t>(3013545471u), 1123791314};

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start() override;
  void OnNoise(const AINoiseEvent& event, ::Entity* source) override;
  void OnDamage(float amount, ::Entity* source) override;
  void OnAttackHit() override;
  void HandleMessage(const AIMessage& message) override;
  void OnBehaviourChanged(AIBehaviour* behaviour) override;
  void OnEntityDestroyed(const ::Entity& entity) override;
  void CountDebugLines(int& counter) override;
  void GetDebugText(std::vector<std::string>& lines) override;

  // The living remembered entity of the highest alert (the first in the
  // table's order on a tie); false without one.
  bool GetCurrentTarget(::Entity*& entity, float& alert) const;
  // 0 for an entity it keeps no alert of.
  float GetTargetAlert(const ::Entity* entity) const;
  // The current target's alert is at "Alerted" or above.
  bool IsAlerted() const;

  int32_t Mode() const { return mode_; }
  int32_t CalmMode() const { return calmMode_; }
  bool AttackInProgress() const { return attackInProgress_; }
  float AttackCooldownLeft() const { return attackCooldownLeft_; }
  void SetAttackCooldownLeft(float seconds) { attackCooldownLeft_ = seconds; }
  bool HasTarget() const { return hasTarget_; }
  const Vector3& Target() const { return target_; }
  float ArrivalDistance() const { return arrivalDistance_; }
  bool SafeMode() const { return safeMode_; }
  size_t RememberedCount() const { return targetAlerts_.Count(); }
  // The alert kept of the entity; null when none is.
  AIAlertSystem* AlertOf(const ::Entity* entity) const;
  const AIBehaviourHLPredatorData* PredatorData() const;

 private:
  struct EntityHash {
    uint32_t operator()(const ::Entity* entity) const {
      const auto bits = reinterpret_cast<uintptr_t>(entity);
      return static_cast<uint32_t>((bits >> 4) ^ (bits >> 32));
    }
  };
  using AlertTable = AIOpenMap<const ::Entity*, std::unique_ptr<AIAlertSystem>, EntityHash>;

  EntityController* Controller() const;
  AIAlertSystem& AlertFor(const ::Entity& entity);
  void UpdateAlerts(float dt);
  void CloseAttackCheck();
  void TargetCheck();
  void SelectSlot();
  // The slot made next; the new behaviour, null when the slot is missing.
  AIBehaviour* MakeNext(const char* slot);
  void SetTarget(const Vector3& position, bool notify);
  void PassToBehaviour(const AIMessage& message) const;

  AlertTable targetAlerts_;
  int32_t mode_ = kModeCalm;
  int32_t calmMode_ = 1;
  bool attackInProgress_ = false;
  float attackCooldownLeft_ = 0.0f;
  bool hasTarget_ = false;
  Vector3 target_;
  float arrivalDistance_ = 0.5f;
  bool safeMode_ = false;
};

}  // namespace zrn
