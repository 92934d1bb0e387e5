/*
 * Loads a behaviour's sound sets with their repeat settings, then the behaviour's own data, and
 * decides whether a running behaviour may end by asking the agent's current activity.
 */
#include "ai/agent/ai_behaviour.h"

#include "ai/agent/ai_activity.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_config_reads.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"

namespace zrn {
namespace ai_behaviour {

std::unique_ptr<AISoundSet> LoadSoundSet(const ParamEntry& owner, const char* name) {
  // A missing entry or one that is not a class gives null, meaning no sounds for that phase.
  const ParamEntryPtr entry = owner.FindEntry(name);
  if (!entry || !entry->IsClass()) return nullptr;
  auto set = std::make_unique<AISoundSet>();
  set->Load(*entry);
  return set;
}

float RepeatTime(const ParamEntry& owner, const char* key) {
  return FloatOr(owner, key, 1.0f, kMinSoundRepeatSeconds, kMaxSoundRepeatSeconds);
}

}  // namespace ai_behaviour

void AIBehaviourData::LoadSounds(const ParamEntry& behaviourClass) {
  soundsEntering = ai_behaviour::LoadSoundSet(behaviourClass, "SoundsEntering");
  soundsExiting = ai_behaviour::LoadSoundSet(behaviourClass, "SoundsExiting");
  soundsDuring = ai_behaviour::LoadSoundSet(behaviourClass, "SoundsDuring");
  if (soundsDuring != nullptr) {
    // The entry is known to exist here, since the set was loaded from it.
    const ParamEntryPtr during = behaviourClass.FindEntry("SoundsDuring");
    repeatTimeMin = ai_behaviour::RepeatTime(*during, "repeatTimeMin");
    repeatTimeMax = ai_behaviour::RepeatTime(*during, "repeatTimeMax");
    repeatEnabled = AIBoolOr(*during, "repeatEnabled", false);
  }
  Load(behaviourClass);
}

bool AIBehaviour::CanExit() {
  if (agent_ == nullptr) return true;
  const AIActivity* const current = agent_->CurrentActivity();
  // Without a current activity nothing holds the behaviour back; otherwise that activity decides,
  // given the pending one, which may be null.
  return current == nullptr || current->CanBeInterrupted(agent_->PendingActivity());
}

}  // namespace zrn
