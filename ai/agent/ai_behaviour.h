#pragma once
// The low-level behaviours: what an agent does now (stand calm, graze,
// flee, hunt), chosen by its high-level behaviour through a behaviour slot.
// The data class holds a behaviour's parameters and its optional sounds,
// shared by every agent of the template; the run-time class runs per agent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/agent/ai_class_registry.h"
#include "ai/agent/ai_sound_set.h"

class ParamEntry;

namespace zrn {

class AIAgent;
class AIMessage;
class PathGraphFilters;

// The shortest repeat pause of "SoundsDuring": zero would play every frame.
inline constexpr float kMinSoundRepeatSeconds = 0.1f;
// The longest: a pause beyond an hour is a typing slip, and one beyond the
// clock's milliseconds would wrap into the past and play every frame too.
inline constexpr float kMaxSoundRepeatSeconds = 3600.0f;

class AIBehaviourData {
 public:
  virtual ~AIBehaviourData() = default;
  virtual void Load(const ParamEntry&) {}

  // The optional sound classes, then Load with the same class.
  void LoadSounds(const ParamEntry& behaviourClass);

  std::unique_ptr<AISoundSet> soundsEntering;
  std::unique_ptr<AISoundSet> soundsExiting;
  std::unique_ptr<AISoundSet> soundsDuring;
  float repeatTimeMin = 5.0f;
  float repeatTimeMax = 10.0f;
  bool repeatEnabled = false;
  int32_t typeId = -1;
  // The world's named path filters the movement blocks refer to, set
  // before Load; null without a navigation world.
  const PathGraphFilters* pathFilters = nullptr;
};

class AIBehaviour {
 public:
  using Entry = AIFactoryEntry<AIBehaviour, AIBehaviourData>;

  virtual ~AIBehaviour() = default;
  // Every registered behaviour supplies its own.
  virtual const Entry* GetFactoryEntry() const = 0;
  virtual void Simulate(float) {}
  virtual void Start(AIAgent&) {}
  // The current activity's answer for the pending one; true without a
  // current activity.
  virtual bool CanExit();
  virtual void End() {}
  virtual void SetData(const AIBehaviourData* data) { data_ = data; }
  virtual void OnAnimEvent(int32_t) {}
  virtual void DebugDraw() {}
  virtual void GetDebugText(std::vector<std::string>&) {}
  virtual void HandleMessage(const AIMessage&) {}

  // Stores the agent, then starts.
  void Attach(AIAgent& agent) {
    agent_ = &agent;
    Start(agent);
  }

  const AIBehaviourData* Data() const { return data_; }
  AIAgent* Agent() const { return agent_; }
  int32_t SlotId() const { return slotId_; }
  void SetSlotId(int32_t slotId) { slotId_ = slotId; }

 protected:
  AIAgent* agent_ = nullptr;
  const AIBehaviourData* data_ = nullptr;

 private:
  int32_t slotId_ = -1;
};

using AIBehaviourRegistry = AIClassRegistry<AIBehaviour, AIBehaviourData>;

}  // namespace zrn
