#pragma once
// The agent AI's side of the light AI characters: their agent templates,
// agents and entity controllers, the noises they make and the line and
// navigation answers they ask for. The characters reach it through the
// brains seam; the AI world is attached while the World has one.

#include <memory>
#include <unordered_map>

#include "game/characters/light_ai/light_ai_brain.h"

namespace zrn {

class AIWorld;
class EntityController;
class LightAIAgentLink;

// Told when a character gets its agent and before that agent goes.
class LightAIAgentWatcher {
 public:
  virtual ~LightAIAgentWatcher() = default;
  virtual void OnAgentMade(const ILightAIAgent& agent, ::Entity& character) = 0;
  virtual void OnAgentGone(const ILightAIAgent& agent) = 0;
};

class LightAIBrains final : public ILightAIBrains {
 public:
  LightAIBrains();
  ~LightAIBrains() override;
  LightAIBrains(const LightAIBrains&) = delete;
  LightAIBrains& operator=(const LightAIBrains&) = delete;

  // The AI world agents are made in (null: none). Agents of a world that
  // goes are forgotten by their characters first.
  void SetWorld(AIWorld* world);
  AIWorld* World() const { return world_; }
  // One watcher at a time (null: none); it is not told of the agents
  // made before.
  void SetWatcher(LightAIAgentWatcher* watcher) { watcher_ = watcher; }

  const AIAgentTemplate* AgentTemplateFromConfig(const ParamEntry& templateClass) override;
  ILightAIAgent* CreateAgent(const AIAgentTemplate* agentTemplate, ::Entity& character, AIGroup* group) override;
  void DeleteAgent(ILightAIAgent& agent) override;
  ILightAIController* CreateController(::Entity& character) override;
  void DeleteController(ILightAIController& controller) override;
  void EmitNoise(::Entity& character, const AINoiseParams& params, float strength) override;
  float NavigationStep() const override { return 0.0f; }
  float NavigationSlopeLimit() const override { return 0.0f; }
  bool IsLineBlocked(const Vector3& from, const Vector3& to, const ::Entity* ignore) const override;

  size_t AgentCount() const { return agents_.size(); }
  size_t ControllerCount() const { return controllers_.size(); }

 private:
  EntityController* ControllerOf(const ::Entity& character) const;

  AIWorld* world_ = nullptr;
  LightAIAgentWatcher* watcher_ = nullptr;
  std::unordered_map<const ILightAIAgent*, std::unique_ptr<LightAIAgentLink>> agents_;
  std::unordered_map<const ::Entity*, std::unique_ptr<EntityController>> controllers_;
};

}  // namespace zrn
