#pragma once
// The light AI character (an infected or an animal) as its agent sees it:
// place, bones, death, the simplified-simulation switch the group sets,
// the head look, and the inputs that go to its entity controller and its
// movement controller.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ai/agent/agent_character.h"
#include "core/math/matrix4.h"

class LightAI;

namespace zrn {

class EntityController;

class LightAIAgentCharacter final : public AgentCharacter {
 public:
  // The controller is the character's own, or null when it has none.
  LightAIAgentCharacter(LightAI& character, EntityController* controller);
  LightAIAgentCharacter(const LightAIAgentCharacter&) = delete;
  LightAIAgentCharacter& operator=(const LightAIAgentCharacter&) = delete;

  ::Entity* AsEntity() override;
  Matrix4 Transform() const override;
  bool IsDead() const override;
  void SetSimplifiedSimulation(bool simplified) override { simplified_ = simplified; }
  bool SimplifiedSimulation() const override { return simplified_; }
  int32_t BoneIndex(std::string_view boneName) const override;
  Matrix4 BoneTransform(int32_t bone) const override;
  void SetHeadLook(int32_t bone, const Matrix4& transform) override;
  void SetLookAtEntity(::Entity* entity) override;
  void SetLookDirection(const Vector3& direction) override;
  void StopLooking() override;
  void SetDeath() override;
  void ForgetAgent() override { agentForgotten_ = true; }
  EntityController* Controller() const override { return controller_; }
  void SignalMovement(uint32_t flag) override;
  void PlaceAt(const Vector3& point) override;
  std::optional<AgentAttackChoice> ChooseAttack(::Entity& target) override;
  void StartCrawling() override;
  float SurfaceHeightAboveWater(float x, float z) const override;

  LightAI& Character() const { return character_; }
  // The world destroyed the agent (its group went).
  bool AgentForgotten() const { return agentForgotten_; }
  int32_t HeadLookBone() const { return headLookBone_; }
  const Matrix4& HeadLookTransform() const { return headLookTransform_; }

 private:
  LightAI& character_;
  EntityController* controller_;
  Matrix4 headLookTransform_;
  int32_t headLookBone_ = -1;
  bool simplified_ = false;
  bool agentForgotten_ = false;
};

}  // namespace zrn
