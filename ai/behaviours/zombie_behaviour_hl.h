#pragma once
// The high-level behaviour of every infected ("Zombie"): its alert system
// turns what it sees, hears and suffers into a level, and the level picks
// the low-level behaviour of the slot "Calm", "Attracted" or "Alerted".
// A hit hard enough may send it down to crawl, which it never leaves; the
// stance and the zone it spawned in go to each new low-level behaviour.

#include <cstdint>
#include <optional>

#include "ai/agent/ai_alert_system.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "core/math/vector3.h"

namespace zrn {

class EntityController;

class AIBehaviourHLZombieData final : public AIBehaviourHLData {
 public:
  // The slots "Calm", "Attracted", "Alerted", the "AlertSystem" with the
  // levels of the same names, "damageToCrawl" and "crawlProbability".
  void Load(const ParamEntry& hlClass, AIWorld& world, AIAgentTemplate& agentTemplate) override;

  AIAlertParams alertSystemParams;
  float damageToCrawl = 0.04f;
  float crawlProbability = 0.05f;
};

struct ZombieSpawnZone {
  Vector3 centre;
  float radius = 0.0f;
};

class AIBehaviourHLZombie final : public AIBehaviourHL {
 public:
  AIBehaviourHLZombie();
  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  // Into the slot "Calm" at once; the controller takes the stance.
  void Start() override;
  void SetAgent(AIAgent* agent) override;
  void SetData(const AIBehaviourHLData* data) override;
  void OnNoise(const AINoiseEvent& event, ::Entity* source) override;
  void OnDamage(float amount, ::Entity* source) override;
  void OnBehaviourChanged(AIBehaviour* behaviour) override;

  // The zone the economy spawned the infected in; the current low-level
  // behaviour and every one started after it are told of it. A zone that
  // is not finite is not taken.
  void SetSpawnZone(const Vector3& centre, float radius);
  const std::optional<ZombieSpawnZone>& SpawnZone() const { return spawnZone_; }
  int32_t Stance() const { return stance_; }
  int32_t AlertLevelIndex() const { return alertLevelIndex_; }
  const AIAlertSystem& AlertSystem() const { return alertSystem_; }
  AIAlertSystem& AlertSystem() { return alertSystem_; }

 private:
  // The alert goes to the graph inputs of the infected's controller.
  class ControllerAlertOutput final : public AIAlertOutput {
   public:
    explicit ControllerAlertOutput(const AIBehaviourHLZombie& owner) : owner_(owner) {}
    void SetAlertLevel(int32_t level) override;
    void SetAlertInLevel(float fraction) override;

   private:
    const AIBehaviourHLZombie& owner_;
  };

  EntityController* Controller() const;
  const AIBehaviourHLZombieData* ZombieData() const { return static_cast<const AIBehaviourHLZombieData*>(data_); }
  void BindAlertSystem();
  void SwitchToSlotOfLevel(int32_t levelIndex);

  ControllerAlertOutput alertOutput_{*this};
  AIAlertSystem alertSystem_;
  float timeSinceRandom_ = 0.0f;
  int32_t alertLevelIndex_ = 0;
  int32_t stance_ = 0;
  std::optional<ZombieSpawnZone> spawnZone_;
};

}  // namespace zrn
