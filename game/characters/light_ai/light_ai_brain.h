#pragma once
// What a light AI character (an infected or an animal) asks of the agent AI
// that drives it: its agent, its entity controller (the AI inputs of its
// animation graph) and the AI world's services. The agent AI lies above the
// characters, so they reach it only through these interfaces, which the AI
// installs at start-up. Until then the null brains make no agent and no
// controller, say so once in the report log, and the character stands.

#include <cstdint>
#include <optional>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "network/messages/network_object.h"

class Entity;
class NetworkMessage;
class ParamEntry;
class NetworkMessageContext;
struct AINoiseParams;

namespace zrn {
class AIAgentTemplate;
class AIGroup;
}  // namespace zrn

// The character's agent.
class ILightAIAgent {
 public:
  virtual ~ILightAIAgent() = default;
  virtual void Simulate(float dt) = 0;
  // Notifications of the character.
  virtual void OnAnimEvent(uint32_t eventNameHash) = 0;
  virtual void OnHit(float amount, Entity* hitter) = 0;
  virtual void OnAttackSucceeded() = 0;
  virtual void OnDeath() = 0;
  // Re-creates the path agent at the new place.
  virtual void OnTransformChanged(const Matrix4& transform) = 0;
  // Whether the two agents are of one group or friendly factions.
  virtual bool IsRelated(const ILightAIAgent& other) const = 0;
  virtual int32_t Faction() const = 0;
  // The bone attacks start from; -1 for none.
  virtual int32_t AttackOriginBone() const = 0;
  // The high-level behaviour asks that the character be left alone.
  virtual bool LeavesCharacterAlone() const = 0;
  // The path agent: none until the navigation has one.
  virtual std::optional<Vector3> PathAgentPosition() const = 0;
  virtual float PathAgentHeading() const = 0;
  // How fast the path agent may turn the character, radians per second.
  virtual float PathAgentTurnRate() const { return 0.0f; }
  virtual void UpdatePathAgent(float dt) = 0;
  virtual Vector3 PathAgentVelocity() const = 0;
  virtual float PathAgentDesiredHeading() const = 0;
  virtual void TurnPathAgent(float heading) = 0;
  virtual void MovePathAgent(const Vector3& position) = 0;
  // The zone the economy spawned the character in; only an infected's
  // behaviour keeps it.
  virtual void SetHomeZone(const Vector3&, float) {}
  // The scripts' switches: never alerted, and kept in its idle behaviour;
  // an agent without them ignores them.
  virtual void SetDoNotAlert(bool) {}
  virtual void SetKeepInIdle(bool) {}
};

// The character's entity controller: the AI's inputs written into the
// animation graph each frame and carried to the clients.
class ILightAIController {
 public:
  virtual ~ILightAIController() = default;
  // The graph instance of the character (its type is the animation
  // layer's); the controller binds its variables there.
  virtual void BindGraph(void* graphInstance) = 0;
  virtual void Update(float dt) = 0;
  // Writes or reads the update items; writing resets the hit delta, the
  // pending attack and the attack-success flag after copying them.
  virtual int32_t TransferMsg(NetworkMessageContext& context) = 0;
  virtual float CalculateError(const NetworkMessage& lastSent) const = 0;
  virtual void SetMovement(float direction, float speed) = 0;
  virtual void SetTurn(float desiredYaw, float turnRate) = 0;
  virtual float Speed() const = 0;
  virtual float TurnRate() const = 0;
  virtual float TurnStep() const = 0;
  virtual bool LookAtEnabled() const = 0;
  virtual float LookYawDifference() const = 0;
  virtual float LookPitchDifference() const = 0;
  virtual int32_t AlertLevel() const = 0;
  virtual uint32_t BehaviourActionHash() const = 0;
  virtual uint32_t AttackNameHash() const = 0;
  virtual bool AttackSucceeded() const = 0;
  virtual bool Jumping() const = 0;
  virtual float JumpValue() const = 0;
  virtual bool Dead() const = 0;
  virtual uint32_t StanceHash() const = 0;
};

// The AI world's side for the characters.
class ILightAIBrains {
 public:
  virtual ~ILightAIBrains() = default;
  // The agent template of a type's "AIAgentTemplate" class, registered
  // under its "name" (loaded on first use); null when there is none.
  virtual const zrn::AIAgentTemplate* AgentTemplateFromConfig(const ParamEntry& templateClass) = 0;
  // The character's agent from its type's template, in a group of its own
  // or in the one given; null when there is none.
  virtual ILightAIAgent* CreateAgent(const zrn::AIAgentTemplate* agentTemplate, Entity& character,
                                     zrn::AIGroup* group) = 0;
  virtual void DeleteAgent(ILightAIAgent& agent) = 0;
  // Null when there is none.
  virtual ILightAIController* CreateController(Entity& character) = 0;
  virtual void DeleteController(ILightAIController& controller) = 0;
  // A noise of the character heard by the agents around it.
  virtual void EmitNoise(Entity& character, const AINoiseParams& params, float strength) = 0;
  // The navigation's step height and slope limit.
  virtual float NavigationStep() const = 0;
  virtual float NavigationSlopeLimit() const = 0;
  // Whether the line is blocked for the agent's character.
  virtual bool IsLineBlocked(const Vector3& from, const Vector3& to, const Entity* ignore) const = 0;
};

// Until the agent AI installs its brains: no agent, no controller, no
// noise, an open line.
class NullLightAIBrains final : public ILightAIBrains {
 public:
  const zrn::AIAgentTemplate* AgentTemplateFromConfig(const ParamEntry&) override { return nullptr; }
  ILightAIAgent* CreateAgent(const zrn::AIAgentTemplate*, Entity&, zrn::AIGroup*) override {
    notice_.Report();
    return nullptr;
  }
  void DeleteAgent(ILightAIAgent&) override {}
  ILightAIController* CreateController(Entity&) override {
    notice_.Report();
    return nullptr;
  }
  void DeleteController(ILightAIController&) override {}
  void EmitNoise(Entity&, const AINoiseParams&, float) override {}
  float NavigationStep() const override { return 0.0f; }
  float NavigationSlopeLimit() const override { return 0.0f; }
  bool IsLineBlocked(const Vector3&, const Vector3&, const Entity*) const override { return false; }

 private:
  MissingHookNotice notice_{"The light AI characters' agents and controllers (they stand)"};
};

namespace light_ai_brain {
inline ILightAIBrains* gInstalled = nullptr;
}  // namespace light_ai_brain

// The installed brains; never null.
inline ILightAIBrains& TheLightAIBrains() {
  static NullLightAIBrains nullBrains;
  return light_ai_brain::gInstalled != nullptr ? *light_ai_brain::gInstalled : nullBrains;
}

// Installs one (null: the null brains again) and returns the previous.
inline ILightAIBrains* InstallLightAIBrains(ILightAIBrains* brains) {
  ILightAIBrains* const previous = light_ai_brain::gInstalled;
  light_ai_brain::gInstalled = brains;
  return previous;
}
