#pragma once
// The behaviour of a whole group (a herd, a pack, the ambient life of a
// zone). Its data is a group-behaviour template of "GroupBehaviourTemplates",
// owned by the AI world; the run-time object belongs to its group.

#include <cstdint>
#include <string>
#include <vector>

#include "ai/agent/ai_class_registry.h"

class Entity;
class ParamEntry;

namespace VXSpawner {
class SpawnableBehaviour;
}

namespace zrn {

class AIAgent;
class AIGroup;
class AIMessage;
class AIWorld;
struct AINoiseEvent;

class AIGroupBehaviourData {
 public:
  virtual ~AIGroupBehaviourData() = default;
  virtual void Load(const ParamEntry&, AIWorld&) {}
  // False when the loaded template cannot be used (the world drops it).
  virtual bool Usable() const { return true; }

  int32_t typeId = -1;
  int32_t templateId = -1;
};

class AIGroupBehaviour {
 public:
  using Entry = AIFactoryEntry<AIGroupBehaviour, AIGroupBehaviourData>;

  virtual ~AIGroupBehaviour() = default;
  virtual const Entry* GetFactoryEntry() const { return nullptr; }
  virtual void Simulate(float) {}
  // The step while the group is far from every player.
  virtual void SimulateSimple(float) {}
  virtual void OnAgentAdded(AIAgent&) {}
  // Right after simpleMode changed.
  virtual void OnSimulationModeChanged() {}
  virtual void SetData(const AIGroupBehaviourData* data) { data_ = data; }
  virtual void OnNoise(AIAgent&, const AINoiseEvent&) {}
  // The agent left the active list (it died).
  virtual void OnAgentRemoved(AIAgent&) {}
  virtual void OnAgentDamaged(AIAgent&, float, ::Entity*) {}
  virtual void OnAgentAttackHit() {}
  virtual void DebugDraw() {}
  virtual void OnAnimEvent(AIAgent&, int32_t) {}
  virtual void GetDebugText(std::vector<std::string>&) {}
  virtual void HandleMessage(const AIMessage&) {}
  // The agent is being destroyed.
  virtual void OnAgentDeleted(AIAgent&) {}
  // Answered true by the predator and wild-herbivore groups.
  virtual bool IsHerdOrPack() const { return false; }
  // The behaviours that place their own agents answer themselves.
  virtual VXSpawner::SpawnableBehaviour* Spawnable() { return nullptr; }

  void SetGroup(AIGroup* group) { group_ = group; }
  AIGroup* Group() const { return group_; }
  const AIGroupBehaviourData* Data() const { return data_; }
  bool SimpleMode() const { return simpleMode_ != 0; }
  void SetSimpleMode(bool simple) { simpleMode_ = simple ? 1 : 0; }

 protected:
  const AIGroupBehaviourData* data_ = nullptr;
  AIGroup* group_ = nullptr;

 private:
  int32_t simpleMode_ = 0;
};

using AIGroupBehaviourRegistry = AIClassRegistry<AIGroupBehaviour, AIGroupBehaviourData>;

}  // namespace zrn
