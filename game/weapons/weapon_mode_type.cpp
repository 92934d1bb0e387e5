/*
 * Turns one fire mode class into plain values and answers lookups of its shot sounds. Load fills
 * the members from the config class and leaves shot sounds in just one of two lists, sound sets or
 * begin sounds, with the base variant at index 0 and the extended ones after it. The two getters
 * clamp into those lists and return pointers into them, valid until the next Load. Load also
 * derives the two probability slopes from the ranges it has just read.
 */
#include "game/weapons/weapon_mode_type.h"

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "entities/type_config_reads.h"

namespace weapon_mode_type {
namespace {

// A sound variant given as a nested array of (sound, probability) pairs,
// each sound a key of the mode's class or a sound array itself.
SoundChoices ModeSoundChoicesOf(const ParamEntry& owner, const IParamArrayValue& list) {
  // Items are read two at a time, so a list of five gives two choices and the fifth item is
  // ignored.
  SoundChoices choices;
  if (!list.IsArrayValue()) return choices;
  const int count = list.GetItemCount();
  for (int i = 0; i + 1 < count; i += 2) {
    const IParamArrayValue& sound = *list.GetItem(i);
    const float probability = list.GetItem(i + 1)->GetFloat();
    SoundPars pars;
    if (sound.IsArrayValue()) {
      pars.Load(sound);
    } else {
      // A choice is added below even when the name is empty or finds no sound array; it then keeps
      // default sound parameters. Inline sounds add no name, so names and sounds can differ in
      // length.
      const RString soundName = sound.GetValue();
      choices.names.Add(soundName);
      const ParamEntryPtr named = soundName.IsEmpty() ? ParamEntryPtr() : owner.FindEntry(soundName.CStr());
      if (named && named->IsArray()) pars.Load(*named);
    }
    // NaN, infinite and negative probabilities become 0, so one bad number can't upset a sum of
    // the weights.
    choices.sounds.Add({pars, std::isfinite(probability) && probability > 0.0f ? probability : 0.0f});
  }
  return choices;
}

AutoArray<RString> ModeSoundSetsOf(const IParamArrayValue& list) {
  AutoArray<RString> names;
  // A bare value counts as a list of one name.
  if (!list.IsArrayValue()) {
    names.Add(list.GetValue());
    return names;
  }
  for (int i = 0; i < list.GetItemCount(); ++i) names.Add(list.GetItem(i)->GetValue());
  return names;
}

RString LowerCased(RString text) {
  text.Lower();
  return text;
}

}  // namespace
}  // namespace weapon_mode_type

// The class must not be null; it is dereferenced at once.
void WeaponModeType::Load(const ParamEntryPtr& cls) {
  using namespace weapon_mode_type;
  name = cls->GetName();
  displayName = RequiredText(cls, "displayName");
  multiplier = RequiredInt(cls, "multiplier");
  burst = RequiredInt(cls, "burst");

  // Variants are appended below, so a repeated load must start from empty lists.
  soundBegin.clear();
  soundSetShot.clear();
  const ParamEntryPtr setShot = cls->FindEntry("soundSetShot");
  const ParamEntryPtr setShotExt = cls->FindEntry("soundSetShotExt");
  // Sound sets win over begin sounds, and the extended list counts only beside a base entry. A
  // base with two extended items gives variants 0, 1 and 2.
  if (setShot && setShotExt && setShotExt->IsArray()) {
    soundSetShot.push_back(RequiredTexts(cls, "soundSetShot"));
    for (int i = 0; i < setShotExt->GetSize(); ++i) soundSetShot.push_back(ModeSoundSetsOf(setShotExt->GetItem(i)));
  } else if (setShot) {
    soundSetShot.push_back(RequiredTexts(cls, "soundSetShot"));
  } else {
    SoundChoices first;
    first.Load(*cls, "soundBegin");
    soundBegin.push_back(first);
    const ParamEntryPtr beginExt = cls->FindEntry("soundBeginExt");
    if (beginExt && beginExt->IsArray()) {
      for (int i = 0; i < beginExt->GetSize(); ++i) soundBegin.push_back(ModeSoundChoicesOf(*cls, beginExt->GetItem(i)));
    }
  }

  reloadTime = RequiredFloat(cls, "reloadTime");
  dispersion = RequiredFloat(cls, "dispersion");
  recoil = LowerCased(RequiredText(cls, "recoil"));
  recoilProne = LowerCased(RequiredText(cls, "recoilProne"));
  // Needs recoil already read, since an empty prone recoil takes its value.
  if (recoilProne.IsEmpty()) recoilProne = recoil;
  autoFire = RequiredBool(cls, "autoFire");
  aiRateOfFire = RequiredFloat(cls, "aiRateOfFire");
  aiRateOfFireDistance = RequiredFloat(cls, "aiRateOfFireDistance");
  soundContinuous = RequiredBool(cls, "soundContinuous");
  soundBurst = RequiredBool(cls, "soundBurst");
  useAction = RequiredBool(cls, "useAction");
  useActionTitle = RequiredText(cls, "useActionTitle");
  showToPlayer = RequiredBool(cls, "showToPlayer");
  minRange = RequiredFloat(cls, "minRange");
  minRangeProbab = RequiredFloat(cls, "minRangeProbab");
  midRange = RequiredFloat(cls, "midRange");
  midRangeProbab = RequiredFloat(cls, "midRangeProbab");
  maxRange = RequiredFloat(cls, "maxRange");
  maxRangeProbab = RequiredFloat(cls, "maxRangeProbab");
  artilleryDispersion = RequiredFloat(cls, "artilleryDispersion");
  artilleryCharge = RequiredFloat(cls, "artilleryCharge");

  // Probability change per unit of range. From 0.1 at range 0 to 0.7 at 100 the near slope is 0.6
  // * 0.01 = 0.006; falling to 0.1 at 300 the far slope is 0.6 * -0.005 = -0.003. Ranges that
  // coincide or are out of order take the steep slope instead of a division by zero.
  probabSlopeNear = (midRangeProbab - minRangeProbab) * (midRange > minRange ? 1.0f / (midRange - minRange) : kSteepSlope);
  probabSlopeFar = (midRangeProbab - maxRangeProbab) * (midRange < maxRange ? 1.0f / (midRange - maxRange) : -kSteepSlope);
}

const SoundChoices* WeaponModeType::GetSoundBeginVariant(int32_t index) const {
  // Empty when the mode uses sound sets, and the clamp below needs at least one variant. With two
  // variants, index 5 gives 1 and -1 gives 0.
  if (soundBegin.empty()) return nullptr;
  return &soundBegin[static_cast<size_t>(std::clamp<int32_t>(index, 0, static_cast<int32_t>(soundBegin.size()) - 1))];
}

const AutoArray<RString>* WeaponModeType::GetSoundSetShotVariant(int32_t index) const {
  if (soundSetShot.empty()) return nullptr;
  return &soundSetShot[static_cast<size_t>(std::clamp<int32_t>(index, 0, static_cast<int32_t>(soundSetShot.size()) - 1))];
}
