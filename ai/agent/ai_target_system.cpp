#include "ai/agent/ai_target_system.h"

#include "ai/agent/ai_noise_event.h"

namespace zrn {

const AITargetSystem::Entry& AITargetSystem::SimpleEntry() {
  static const Entry entry = Entry::Init("Simple", &MakeAIClass<AITargetSystemData, AITargetSystemData>,
                                         &MakeAIClass<AITargetSystem, AITargetSystem>);
  return entry;
}

const AITargetSystem::Entry* AITargetSystem::GetFactoryEntry() const { return &SimpleEntry(); }

float AITargetSystem::AttenuateNoise(const AINoiseEvent& event) const { return event.strength; }

}  // namespace zrn
