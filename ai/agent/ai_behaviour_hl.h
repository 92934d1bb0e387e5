#pragma once
// The high-level behaviour of an agent: each agent step it chooses, among
// the named behaviour slots of its data, which low-level behaviour runs.
// A slot's configuration names the behaviour class and holds its
// parameters ("SlotCalm" { "BehaviourCalm" { ... } }).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_class_registry.h"

class Entity;
class ParamEntry;

namespace zrn {

class AIAgent;
class AIAgentTemplate;
class AIGroup;
class AIMessage;
class AIWorld;
struct AINoiseEvent;

struct AIBehaviourSlot {
  int32_t slotId = -1;
  std::string slotName;
  std::unique_ptr<AIBehaviourData> behaviourData;
};

class AIBehaviourHLData {
 public:
  virtual ~AIBehaviourHLData() = default;
  // Derived classes load each slot they need and their own keys.
  virtual void Load(const ParamEntry&, AIWorld&, AIAgentTemplate&) {}

  // The class "Slot" + name: its first member names the behaviour
  // ("Behaviour" + registered name). False, with an error on the template,
  // when the slot is missing or names no registered behaviour.
  bool LoadSlot(const std::string& slotName, const ParamEntry& hlClass, AIWorld& world,
                AIAgentTemplate& agentTemplate);
  // Null when no slot has that id.
  const AIBehaviourSlot* FindSlot(int32_t slotId) const;

  int32_t typeId = -1;
  std::vector<std::unique_ptr<AIBehaviourSlot>> slots;
};

class AIBehaviourHL {
 public:
  using Entry = AIFactoryEntry<AIBehaviourHL, AIBehaviourHLData>;

  virtual ~AIBehaviourHL() = default;
  virtual const Entry* GetFactoryEntry() const { return nullptr; }
  virtual void Simulate(float) {}
  // Once, when the agent is placed; derived classes switch to their first
  // behaviour at once.
  virtual void Start() {}
  virtual void SetAgent(AIAgent* agent) { agent_ = agent; }
  virtual void SetData(const AIBehaviourHLData* data) { data_ = data; }
  virtual void OnNoise(const AINoiseEvent&, ::Entity*) {}
  virtual void OnDamage(float, ::Entity*) {}
  virtual void OnAttackHit() {}
  virtual void OnAnimEvent(int32_t) {}
  virtual void HandleMessage(const AIMessage&) {}
  virtual void OnBehaviourChanged(AIBehaviour*) {}
  virtual void CountDebugLines(int&) {}
  virtual void GetDebugText(std::vector<std::string>&) {}
  // The entity is being destroyed: whatever the behaviour keeps of it goes.
  virtual void OnEntityDestroyed(const ::Entity&) {}

  // A new behaviour of the slot's class with the slot's data; null when
  // the slot or its class is unknown.
  std::unique_ptr<AIBehaviour> CreateBehaviourForSlot(int32_t slotId) const;

  void SetGroup(AIGroup* group) { group_ = group; }
  AIGroup* Group() const { return group_; }
  AIAgent* Agent() const { return agent_; }
  const AIBehaviourHLData* Data() const { return data_; }

 protected:
  const AIBehaviourHLData* data_ = nullptr;
  AIGroup* group_ = nullptr;
  AIAgent* agent_ = nullptr;
};

using AIBehaviourHLRegistry = AIClassRegistry<AIBehaviourHL, AIBehaviourHLData>;

}  // namespace zrn
