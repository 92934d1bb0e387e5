#pragma once
// The sound variants of one action of an item or a building (using a
// magazine, a melee swing, opening a door): a name of "CfgActionSounds"
// whose "sounds" list classes of "CfgSounds". The objects are shared by
// name through the bank; one variant is chosen at random when the action
// sounds. The server hears nothing but builds and chooses all the same.

#include <cstdint>
#include <vector>

#include "config/readers/sound_pars.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class ParamClass;

class ActionSounds : public RefCount {
 public:
  // Loads the variants from the configuration (the global one when none
  // is given); a missing class leaves the object empty with one warning.
  explicit ActionSounds(const RString& name, const ParamClass* config = nullptr);

  const RString& Name() const { return name_; }
  const AutoArray<SoundPars>& Sounds() const { return sounds_; }
  // The variant for x in [0, 1): the integer nearest to x * n - 0.5
  // (halves to the even one), held to the list. The list must not be empty.
  const SoundPars& GetRandomSound(float x) const;
  const SoundPars& GetRandomSound() const;

 private:
  RString name_;
  AutoArray<SoundPars> sounds_;
};

// A variant of the sounds, or the shared empty parameters for none or no
// variants.
const SoundPars& GetRandomActionSound(const ActionSounds* sounds);
const SoundPars& GetRandomActionSound(const ActionSounds* sounds, float x);

// One object per name (ASCII case ignored) while someone holds it.
class ActionSoundsBank {
 public:
  // The first request of a name loads it from that configuration (the
  // global one when none is given).
  Ref<ActionSounds> New(const RString& name, const ParamClass* config = nullptr);

 private:
  std::vector<Ref<ActionSounds>> held_;
};
ActionSoundsBank& TheActionSoundsBank();
