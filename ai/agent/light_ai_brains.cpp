/*
 * Makes and keeps the links and entity controllers of light AI characters, while the attached AI
 * world makes and removes the agents themselves. A character's controller has to be created before
 * its agent, because the link takes the controller pointer once, when it is built. Without a world
 * no templates or agents are handed out, noises are dropped and lines count as clear.
 */
#include "ai/agent/light_ai_brains.h"

#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_noise_system.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/ai_world_queries.h"
#include "ai/agent/entity_controller.h"
#include "ai/agent/light_ai_agent_link.h"
#include "game/characters/light_ai/light_ai.h"

namespace zrn {

LightAIBrains::LightAIBrains() = default;

LightAIBrains::~LightAIBrains() {
  // Runs while the links still exist, so they can be told to forget their agents. The installed
  // brains are then withdrawn only if they are still this object, which leaves a replacement in
  // place.
  SetWorld(nullptr);
  if (&TheLightAIBrains() == this) InstallLightAIBrains(nullptr);
}

void LightAIBrains::SetWorld(AIWorld* world) {
  // Setting the same world again must not reach the loop, which would cut living agents off from
  // their characters.
  if (world == world_) return;
  // The agents go with their world; their characters keep links that now
  // do nothing.
  for (auto& [key, link] : agents_) link->AgentCharacter().ForgetAgent();
  world_ = world;
}

const AIAgentTemplate* LightAIBrains::AgentTemplateFromConfig(const ParamEntry& templateClass) {
  if (world_ == nullptr) return nullptr;
  const AIAgentTemplate* const found = world_->Templates().FromConfig(templateClass);
  // A template that did not load (its errors are in the report log) makes
  // no agent: the character stands.
  return found != nullptr && found->valid ? found : nullptr;
}

EntityController* LightAIBrains::ControllerOf(const ::Entity& character) const {
  const auto found = controllers_.find(&character);
  return found != controllers_.end() ? found->second.get() : nullptr;
}

ILightAIAgent* LightAIBrains::CreateAgent(const AIAgentTemplate* agentTemplate, ::Entity& character, AIGroup* group) {
  if (world_ == nullptr || agentTemplate == nullptr) return nullptr;
  LightAI* const light = CastToLightAICharacter(&character);
  if (light == nullptr) return nullptr;
  auto link = std::make_unique<LightAIAgentLink>(*light, ControllerOf(character));
  AIAgent* const agent = group != nullptr
                             ? world_->CreateAgentInGroup(*group, *agentTemplate, link->AgentCharacter())
                             : world_->CreateAgent(*agentTemplate, link->AgentCharacter());
  // The unregistered link is destroyed on return, and the watcher hears nothing.
  if (agent == nullptr) return nullptr;
  link->Bind(*agent);
  // The character stands where it was made: the agent takes that place
  // (its path agent) and starts its first behaviour.
  agent->OnPlaced(light->GetTransform());
  // Taken before the move leaves link empty; the same address is the map key, the watcher's
  // argument and the result.
  LightAIAgentLink* const made = link.get();
  agents_.emplace(made, std::move(link));
  if (watcher_ != nullptr) watcher_->OnAgentMade(*made, character);
  return made;
}

void LightAIBrains::DeleteAgent(ILightAIAgent& agent) {
  const auto found = agents_.find(&agent);
  if (found == agents_.end()) return;
  // The order matters: the watcher is told while the agent still exists, then the world removes
  // the agent, and the link goes last because the agent was created on the character object inside
  // it. After a change of world held is null, so the new world is not asked to remove an agent of
  // the old one.
  if (watcher_ != nullptr) watcher_->OnAgentGone(agent);
  if (AIAgent* const held = found->second->Agent(); held != nullptr && world_ != nullptr) world_->RemoveAgent(*held);
  agents_.erase(found);
}

ILightAIController* LightAIBrains::CreateController(::Entity& character) {
  LightAI* const light = CastToLightAICharacter(&character);
  if (light == nullptr) return nullptr;
  auto& slot = controllers_[&character];
  // A character has one controller; a second call for it destroys the first, and pointers to that
  // one become invalid.
  slot = std::make_unique<EntityController>(*light);
  return slot.get();
}

void LightAIBrains::DeleteController(ILightAIController& controller) {
  // The map is keyed by character, so finding a controller takes a search. The erased iterator is
  // no longer valid, hence the return at once.
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
    if (it->second.get() == &controller) {
      controllers_.erase(it);
      return;
    }
  }
}

void LightAIBrains::EmitNoise(::Entity& character, const AINoiseParams& params, float strength) {
  if (world_ == nullptr) return;
  world_->NoiseSystem().AddNoise(&character, world_->Perception().Position(character), params, strength);
}

bool LightAIBrains::IsLineBlocked(const Vector3& from, const Vector3& to, const ::Entity* ignore) const {
  if (world_ == nullptr) return false;
  AILineOfSightRequest request;
  request.ignoreA = ignore;
  request.start = from;
  request.end = to;
  // The request carries the answer too: the query fills in blocked.
  LineOfSight(world_->Perception(), request);
  return request.blocked;
}

}  // namespace zrn
