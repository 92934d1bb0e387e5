#pragma once
// A light AI character's hold on its agent: the character's notifications
// and its path-agent steps reach the agent of the AI world through here.
// The AI world owns the agent; once it destroys it (its group went) every
// call here does nothing.

#include <cstdint>
#include <optional>

#include "ai/agent/light_ai_agent_character.h"
#include "game/characters/light_ai/light_ai_brain.h"

namespace zrn {

class AIAgent;
class PathGraphAgent;

class LightAIAgentLink final : public ILightAIAgent {
 public:
  LightAIAgentLink(LightAI& character, EntityController* controller);
  LightAIAgentLink(const LightAIAgentLink&) = delete;
  LightAIAgentLink& operator=(const LightAIAgentLink&) = delete;

  void Bind(AIAgent& agent) { agent_ = &agent; }
  // Null once the world destroyed it.
  AIAgent* Agent() const;
  LightAIAgentCharacter& AgentCharacter() { return character_; }

  void Simulate(float dt) override;
  void OnAnimEvent(uint32_t eventNameHash) override;
  void OnHit(float amount, ::Entity* hitter) override;
  void OnAttackSucceeded() override;
  void OnDeath() override;
  void OnTransformChanged(const Matrix4& transform) override;
  bool IsRelated(const ILightAIAgent& other) const override;
  int32_t Faction() const override;
  int32_t AttackOriginBone() const override;
  bool LeavesCharacterAlone() const override;
  std::optional<Vector3> PathAgentPosition() const override;
  float PathAgentHeading() const override;
  float PathAgentTurnRate() const override;
  void UpdatePathAgent(float dt) override;
  Vector3 PathAgentVelocity() const override;
  float PathAgentDesiredHeading() const override;
  void TurnPathAgent(float heading) override;
  void MovePathAgent(const Vector3& position) override;
  void SetHomeZone(const Vector3& centre, float radius) override;
  void SetDoNotAlert(bool doNotAlert) override;
  void SetKeepInIdle(bool keep) override;

 private:
  PathGraphAgent* NavAgent() const;

  LightAIAgentCharacter character_;
  AIAgent* agent_ = nullptr;
};

}  // namespace zrn
