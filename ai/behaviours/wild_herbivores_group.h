#pragma once
// The herd ("WildHerbivores"): it follows its day's schedule between the
// zones of its territory, evens out its animals' alert, escapes together to
// the zone farthest from the strongest threat when one of them is alerted
// (or, far from every player, when an enemy group comes near), and, far
// from every player, moves as one point.

#include <cstdint>
#include <optional>

#include "ai/agent/ai_spatial.h"
#include "ai/behaviours/animal_group_behaviour.h"
#include "core/math/vector3.h"

namespace zrn {

class AIAgent;

class BehaviourGroupWildHerbivoresData final : public BehaviourGroupAnimalsData {
 public:
  // A template without a life-cycle activity is refused with a report line.
  void Load(const ParamEntry& templateClass, AIWorld& world) override;

  float grazingGroupSpeed = 1.0f;
  float runningGroupSpeed = 10.0f;
  float runAwayGroupDistance = 30.0f;
};

class BehaviourGroupWildHerbivores final : public BehaviourGroupAnimals {
 public:
  static constexpr int32_t kAtZone = 0;
  static constexpr int32_t kTravelling = 1;
  static constexpr int32_t kEscaping = 2;
  // The level the alert is held at while escaping.
  static constexpr int32_t kEscapeAlertLevel = 3;

  BehaviourGroupWildHerbivores();

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void SimulateSimple(float dt) override;
  // The animals also take the herd's alert level and calm mode again.
  void OnSimulationModeChanged() override;
  // Besides the shared messages: an alert to share with the whole herd.
  void HandleMessage(const AIMessage& message) override;

  // The filter of the herd's paths and territory: the spawn filter with
  // "door" excluded too.
  static AINavFilter TerritoryFilter();

  int32_t HerdState() const { return herdState_; }
  bool AlertLocked() const { return alertLocked_; }

 private:
  const BehaviourGroupAnimalsData& SharedData() const override { return HerdData(); }
  std::optional<Vector3> TargetPointFor(AIAgent& agent) override;
  void ChooseNextGroupTarget() override;
  float GroupSpeed() const override;
  void TellCalmModeTo(AIAgent& agent) override;

  const BehaviourGroupWildHerbivoresData& HerdData() const;
  bool IsAnyAgentAlerted() const;
  void StartEscape();
  // Aims the herd at its zone farthest from the strongest threat; answers
  // where that threat stands (the herd's own place without one).
  Vector3 UpdateEscapePlan();
  void UpdateEscaping();
  void EndEscape();
  void LockAlertSystem();
  void UnlockAlertSystem();
  bool UpdateSchedule();
  void BroadcastCalmMode();
  std::optional<int32_t> CalmModeToJoin() const;
  struct DrinkingSpot {
    Vector3 point;
    Vector3 direction;
  };
  std::optional<DrinkingSpot> FindDrinkingSpot() const;
  void DistributeAlertIncrease(float dt);
  bool InZone(const Vector3& point, const Territory::Zone& zone) const;
  bool EscapeZoneSafe() const;
  void DetectAlertedStateSimple();
  const AIGroup* ClosestEnemyGroup(float radius) const;

  int32_t herdState_ = kTravelling;
  bool alertLocked_ = false;
};

}  // namespace zrn
