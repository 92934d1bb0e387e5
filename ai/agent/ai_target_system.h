#pragma once
// An agent's perception of its targets (sight, hearing, damage). The base,
// registered as "Simple", knows no target: it keeps nothing, weakens no
// noise and answers that no target is there. The game's target systems
// derive from it.

#include <cstdint>

#include "ai/agent/ai_class_registry.h"

class Entity;
class ParamEntry;

namespace zrn {

class AIAgent;
class AIWorld;
struct AINoiseEvent;

class AITargetSystemData {
 public:
  virtual ~AITargetSystemData() = default;
  virtual void Load(const ParamEntry&, AIWorld&) {}

  int32_t typeId = -1;
};

class AITargetSystem {
 public:
  using Entry = AIFactoryEntry<AITargetSystem, AITargetSystemData>;

  virtual ~AITargetSystem() = default;
  // The base's own entry, "Simple".
  virtual const Entry* GetFactoryEntry() const;
  virtual void SetAgent(AIAgent* agent) { agent_ = agent; }
  virtual void SetData(const AITargetSystemData* data) { data_ = data; }
  // Advances the target system's time.
  virtual void Simulate(float) {}
  virtual void OnDamage(float, ::Entity*) {}
  // The event's strength as this agent hears it.
  virtual float AttenuateNoise(const AINoiseEvent& event) const;
  virtual void AddNoise(const AINoiseEvent&, ::Entity*) {}
  virtual bool HasTarget() const { return false; }

  static const Entry& SimpleEntry();

 protected:
  AIAgent* agent_ = nullptr;
  const AITargetSystemData* data_ = nullptr;
};

using AITargetSystemRegistry = AIClassRegistry<AITargetSystem, AITargetSystemData>;

}  // namespace zrn
