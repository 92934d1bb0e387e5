#pragma once
// The calm life of herd and pack animals ("Calm"): by weights it grazes on
// the spot, grazes walking, rests, travels, eats or drinks, each for a time
// drawn from its range; it walks to the targets the herd passes on, keeps
// watch when asked (safety mode) and catches up with the herd when told.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_movement_params.h"
#include "core/math/vector3.h"

namespace zrn {

class AIActivityPath;

class AIBehaviourGrazeRestData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;

  struct Range {
    float min = 5.0f;
    float max = 10.0f;
  };
  // By mode: 1 graze on the spot, 2 graze walking, 3 rest, 4 eat, 5 drink,
  // 6 travel (index 0 unused).
  std::array<int32_t, 7> weights{0, 20, 20, 20, 0, 0, 0};
  std::array<Range, 7> durations{};
  AIMovementParams grazeMovement;
  AIMovementParams travelingMovement;
  AIMovementParams catchUpMovement;
  AIMovementParams drinkingMovement;
  Range safetyDuration;
  float safetyLookAngleMin = 0.3f;
  float safetyLookAngleMax = 0.5f;
  float safetyLookAngleChangeInterval = 3.0f;
};

class AIBehaviourGrazeRest final : public AIBehaviour {
 public:
  static constexpr int32_t kNone = 0;
  static constexpr int32_t kGrazeOnSpot = 1;
  static constexpr int32_t kGrazeWalking = 2;
  static constexpr int32_t kResting = 3;
  static constexpr int32_t kEating = 4;
  static constexpr int32_t kDrinking = 5;
  static constexpr int32_t kTraveling = 6;
  static constexpr int32_t kNormal = 0;
  static constexpr int32_t kSafety = 1;
  static constexpr int32_t kCatchingUp = 2;
  static constexpr int32_t kSafetyAction = 678970456;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void End() override;
  void SetData(const AIBehaviourData* data) override;
  void GetDebugText(std::vector<std::string>& lines) override;
  void HandleMessage(const AIMessage& message) override;

  // A mode drawn by the weights, in the order graze on the spot, graze
  // walking, rest, travel, eat, drink; none when no weight is positive.
  int32_t DrawMode() const;

  int32_t Mode() const { return mode_; }
  int32_t Special() const { return special_; }
  float ModeTimeLeft() const { return modeTimeLeft_; }
  float SafetyTimeLeft() const { return safetyTimeLeft_; }
  const Vector3& Target() const { return target_; }
  const Vector3& DrinkDirection() const { return drinkDirection_; }

 private:
  const AIBehaviourGrazeRestData& GrazeData() const;
  void Enter(int32_t mode, bool keepTime);
  void SetAction(int32_t action) const;
  void StartPath(const AIMovementParams& movement);
  void SetTarget(const Vector3& position);
  void StartSafeMode();
  void LookOut();
  // The movement of the mode in the current special state; null: none.
  const AIMovementParams* MovementNow() const;
  AIActivityPath* RunningPath() const;
  // Stands facing the point.
  void StandFacing(const Vector3& point);

  const AIBehaviourGrazeRestData* grazeData_ = nullptr;
  int32_t mode_ = kNone;
  int32_t special_ = kNormal;
  int32_t specialBeforeCatchUp_ = kNormal;
  float modeTimeLeft_ = 0.0f;
  float safetyTimeLeft_ = 0.0f;
  float lookTimer_ = 0.0f;
  // The animal's own place until a target comes.
  Vector3 target_{0.0f, 0.0f, 0.0f};
  Vector3 drinkDirection_{0.0f, 0.0f, 0.0f};
};

}  // namespace zrn
