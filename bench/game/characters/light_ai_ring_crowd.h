// A crowd of light AI characters for the benchmarks: brains whose controllers
// ask half the crowd to walk by writing the graph's speed, and the rings of
// 10 to 900 m about one centre the crowd stands in.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "animation/compiled/anim_graph_instance.h"
#include "core/name_hash_crc.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"

namespace light_ai_ring_crowd {

// The speed its agent would ask for, written as the graph's variable.
class SpeedController final : public ILightAIController {
 public:
  explicit SpeedController(float asked) : speed(asked) {}
  void BindGraph(void* graphInstance) override {
    graph_ = static_cast<zrn::AnimGraphInstance*>(graphInstance);
    speedVariable_ = graph_->Values().FindVariable(CalcNameHash("speed"));
  }
  void Update(float) override {
    if (graph_ != nullptr && speedVariable_ >= 0) graph_->SetFloat(speedVariable_, speed);
  }
  int32_t TransferMsg(NetworkMessageContext&) override { return 0; }
  float CalculateError(const NetworkMessage&) const override { return 0.0f; }
  void SetMovement(float, float) override {}
  void SetTurn(float, float) override {}
  float Speed() const override { return speed; }
  float TurnRate() const override { return 0.0f; }
  float TurnStep() const override { return 0.0f; }
  bool LookAtEnabled() const override { return false; }
  float LookYawDifference() const override { return 0.0f; }
  float LookPitchDifference() const override { return 0.0f; }
  int32_t AlertLevel() const override { return 0; }
  uint32_t BehaviourActionHash() const override { return 0; }
  uint32_t AttackNameHash() const override { return 0; }
  bool AttackSucceeded() const override { return false; }
  bool Jumping() const override { return false; }
  float JumpValue() const override { return 0.0f; }
  bool Dead() const override { return false; }
  uint32_t StanceHash() const override { return 0; }

  float speed;

 private:
  zrn::AnimGraphInstance* graph_ = nullptr;
  int32_t speedVariable_ = -1;
};

// Brains without agents: every other character they make walks.
class SpeedBrains final : public ILightAIBrains {
 public:
  const zrn::AIAgentTemplate* AgentTemplateFromConfig(const ParamEntry&) override {
    return reinterpret_cast<const zrn::AIAgentTemplate*>(&marker_);
  }
  ILightAIAgent* CreateAgent(const zrn::AIAgentTemplate*, Entity&, zrn::AIGroup*) override { return nullptr; }
  void DeleteAgent(ILightAIAgent&) override {}
  ILightAIController* CreateController(Entity&) override {
    controllers.push_back(std::make_unique<SpeedController>(controllers.size() % 2 == 0 ? 1.0f : 0.0f));
    return controllers.back().get();
  }
  void DeleteController(ILightAIController&) override {}
  void EmitNoise(Entity&, const AINoiseParams&, float) override {}
  float NavigationStep() const override { return 0.0f; }
  float NavigationSlopeLimit() const override { return 0.0f; }
  bool IsLineBlocked(const Vector3&, const Vector3&, const Entity*) const override { return false; }

  std::vector<std::unique_ptr<SpeedController>> controllers;

 private:
  int marker_ = 0;
};

// Where the i-th character stands: rings of 10 to 900 m about the centre.
inline Vector3 RingPlace(const Vector3& centre, int32_t i) {
  const float radius = 10.0f + 890.0f * static_cast<float>(i % 50) / 49.0f;
  const float angle = static_cast<float>(i) * 2.39996f;
  return Vector3(centre.x + radius * std::cos(angle), 0.0f, centre.z + radius * std::sin(angle));
}

// The game times the crowd's simulation and AI steps were last given.
struct Clock {
  float simulation = 0.0f;
  float ai = 0.0f;
};

}  // namespace light_ai_ring_crowd
