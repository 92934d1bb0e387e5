#pragma once
// The high-level behaviour of small ambient animals ("AmbientLife"): they
// wander inside one zone of a territory. The alert level picks the slot
// "Calm", "NonSpecificThreat" or "Alerted"; calm or uneasy, the next target
// is a random walkable point of the zone; alerted, a point away from the
// nearest threat, kept inside the zone and cut short where the mesh
// blocks the way. Each target goes to the low-level behaviour.

#include <cstdint>

#include "ai/agent/ai_alert_system.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_message.h"
#include "ai/agent/ai_spatial.h"
#include "ai/agent/ai_step_layout.h"
#include "ai/territory.h"
#include "core/math/vector3.h"

namespace zrn {

class EntityController;

class AIBehaviourHLAmbientLifeData final : public AIBehaviourHLData {
 public:
  // The keys, the slots, then the "AlertSystem" with its three levels.
  void Load(const ParamEntry& hlClass, AIWorld& world, AIAgentTemplate& agentTemplate) override;

  // Length of a flight step; the radius of calm targets without a zone.
  float agentPathLength = 10.0f;
  // The longest an alerted target is followed.
  float agentPathUpdateDelta = 3.0f;
  // The shortest flight step taken.
  float agentPathMinLength = 1.0f;
  AIAlertParams alertSystemParams;
};

class alignas(kAIStepLine) AIBehaviourHLAmbientLife final : public AIBehaviourHL {
 public:
  // The zone the animal keeps to; null: none.
  class AIMsgSetZone final : public AIMessage {
   public:
    explicit AIMsgSetZone(Ref<Territory::Zone> newZone) : zone(std::move(newZone)) {}
    int32_t GetId() const override;
    Ref<Territory::Zone> zone;
  };

  // How the next flight target is aimed.
  static constexpr int32_t kAwayStraight = 0;
  static constexpr int32_t kAwayFar = 1;
  static constexpr int32_t kAwayRandom = 2;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  // The agent's path filter becomes the ambient-life filter, then the slot
  // of the level starts at once.
  void Start() override;
  void SetAgent(AIAgent* agent) override;
  void SetData(const AIBehaviourHLData* data) override;
  void OnNoise(const AINoiseEvent& event, ::Entity* source) override;
  void OnDamage(float amount, ::Entity* source) override;
  void HandleMessage(const AIMessage& message) override;
  void OnBehaviourChanged(AIBehaviour* behaviour) override;
  void CountDebugLines(int& counter) override;

  // Costs 1 everywhere, every flag but "disabled", "door", "inside",
  // "swim", "swimsea" and the unnamed 0x8000.
  static AINavFilter DefaultFilter();

  int32_t StateIndex() const { return stateIndex_; }
  int32_t AwayMode() const { return awayMode_; }
  bool HasTarget() const { return hasTarget_; }
  const Vector3& Target() const { return target_; }
  const Vector3& AwayDirection() const { return awayDirection_; }
  const Ref<Territory::Zone>& Zone() const { return zone_; }
  const AIAlertSystem& AlertSystem() const { return alertSystem_; }
  AIAlertSystem& AlertSystem() { return alertSystem_; }

 private:
  const AIBehaviourHLAmbientLifeData* AmbientData() const;
  EntityController* Controller() const;
  void BindAlertSystem();
  void SelectSlot();
  void TargetStep();
  bool AtTarget() const;
  bool NeedsNewAlertedTarget() const;
  std::optional<Vector3> CalmTarget() const;
  Vector3 AlertedTarget();
  // The agent's path filter, or the ambient-life one without a path agent.
  AINavFilter AgentFilter() const;
  // The point moved onto the zone's circle along the line to its centre.
  Vector3 OntoZoneEdge(const Vector3& point) const;
  bool OutsideZone(const Vector3& point) const;

  // What every step reads first, the alert system's quiet step beside.
  int32_t stateIndex_ = 0;
  float timeSinceTarget_ = 0.0f;
  bool hasTarget_ = false;
  AIAlertSystem alertSystem_;
  int32_t awayMode_ = kAwayStraight;
  Vector3 target_;
  Vector3 awayDirection_{0.0f, 0.0f, 0.0f};
  Ref<Territory::Zone> zone_;
};

}  // namespace zrn
