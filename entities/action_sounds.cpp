/*
 * Loads the sound variants of named actions, shares them and picks one at random.
 * ActionSoundsBank::New returns the held object of a name or constructs one, whose constructor
 * resolves the names in the configuration. Callers then use GetRandomActionSound, which covers a
 * null or empty object before GetRandomSound indexes the list.
 */
#include "entities/action_sounds.h"

#include <cmath>
#include <strings.h>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"

namespace action_sounds {
namespace {

const SoundPars& EmptySound() {
  static const SoundPars empty;
  return empty;
}

ParamEntryPtr ClassIn(const ParamClass& config, const char* root) {
  const ParamEntryPtr found = config.FindEntry(root);
  return found && found->IsClass() ? found : ParamEntryPtr();
}

}  // namespace
}  // namespace action_sounds

ActionSounds::ActionSounds(const RString& name, const ParamClass* config) : name_(name) {
  namespace as = action_sounds;
  const ParamClass& root = config != nullptr ? *config : GlobalConfig();
  const ParamEntryPtr actions = as::ClassIn(root, "CfgActionSounds");
  const ParamEntryPtr sounds = as::ClassIn(root, "CfgSounds");
  // A missing root class or an empty name leaves the object empty without a warning, unlike a name
  // that is not found.
  if (!actions || !sounds || name.GetLength() == 0) return;
  const ParamEntryPtr entry = actions->FindEntry(name.CStr());
  if (!entry || !entry->IsClass()) {
    ErrorMessageLevelF(3, "unable to load %s from CfgActionSounds", name.CStr());
    return;
  }
  const ParamEntryPtr list = entry->FindEntry("sounds");
  if (!list || !list->IsArray()) return;
  const int count = list->GetSize();
  sounds_.Reserve(0, count);
  for (int i = 0; i < count; ++i) {
    const RString soundName = list->GetItem(i).GetValue();
    const ParamEntryPtr sound = sounds->FindEntry(soundName.CStr());
    // An unknown sound is skipped and the rest still load, so the list can be shorter than count.
    if (!sound || !sound->IsClass()) {
      ErrorMessageLevelF(3, "unable to load %s from CfgSounds", soundName.CStr());
      continue;
    }
    const ParamEntryPtr pars = sound->FindEntry("sound");
    if (!pars) continue;
    SoundPars loaded;
    loaded.Load(*pars);
    sounds_.Add(loaded);
  }
}

const SoundPars& ActionSounds::GetRandomSound(float x) const {
  const int n = sounds_.Size();
  // nearbyint rounds halves to the even neighbour in the default mode.
  const float at = std::nearbyint(x * static_cast<float>(n) - 0.5f);
  // Clamped while still a float, since converting an out-of-range float to int is undefined. With
  // 4 variants, x = 0.6 gives 1.9 and so index 2; x = 1 gives 3.5, rounds to 4 and is held to 3.
  int index = std::isfinite(at) ? static_cast<int>(std::fmax(std::fmin(at, static_cast<float>(n - 1)), 0.0f)) : 0;
  if (index < 0) index = 0;
  return sounds_[index];
}

const SoundPars& ActionSounds::GetRandomSound() const { return GetRandomSound(RandomFloat()); }

// The reference points into the sounds object or to the shared empty one, so it must not outlive
// sounds.
const SoundPars& GetRandomActionSound(const ActionSounds* sounds) {
  if (sounds == nullptr || sounds->Sounds().Empty()) return action_sounds::EmptySound();
  return sounds->GetRandomSound();
}

const SoundPars& GetRandomActionSound(const ActionSounds* sounds, float x) {
  if (sounds == nullptr || sounds->Sounds().Empty()) return action_sounds::EmptySound();
  return sounds->GetRandomSound(x);
}

// A count of 1 is the bank's own reference. Unused objects therefore stay until the next call, and
// a name nobody else holds is loaded afresh. For a name still held, config is ignored.
Ref<ActionSounds> ActionSoundsBank::New(const RString& name, const ParamClass* config) {
  // Objects nobody else holds any more are let go first.
  std::erase_if(held_, [](const Ref<ActionSounds>& held) { return held->RefCounter() == 1; });
  for (const Ref<ActionSounds>& held : held_) {
    if (strcasecmp(held->Name().CStr(), name.CStr()) == 0) return held;
  }
  Ref<ActionSounds> made(new ActionSounds(name, config));
  held_.push_back(made);
  return made;
}

ActionSoundsBank& TheActionSoundsBank() {
  static ActionSoundsBank bank;
  return bank;
}
