#pragma once
// One fire mode of a muzzle, a class named by the muzzle's "modes": the
// cartridges a shot takes, the shots a trigger pull fires, the time
// between shots, dispersion and recoil, the shot sounds (one variant per
// suppressor sound index) and the hit probabilities the AI aims by.

#include <cstdint>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "game/weapons/ammunition/ammo_type.h"

class WeaponModeType : public RefCount {
 public:
  // Beyond this slope the probability changes at once at the range.
  static constexpr float kSteepSlope = 1e10f;

  void Load(const ParamEntryPtr& cls);

  // The variant at the index, clamped to the variants there are; null when
  // there are none.
  const SoundChoices* GetSoundBeginVariant(int32_t index) const;
  const AutoArray<RString>* GetSoundSetShotVariant(int32_t index) const;

  RString name;
  RString displayName;
  int32_t multiplier = 0;
  int32_t burst = 0;
  std::vector<SoundChoices> soundBegin;
  std::vector<AutoArray<RString>> soundSetShot;
  float reloadTime = 0.0f;
  float dispersion = 0.0f;
  // Lower case.
  RString recoil;
  RString recoilProne;
  float aiRateOfFire = 0.0f;
  float aiRateOfFireDistance = 0.0f;
  bool soundContinuous = false;
  bool soundBurst = false;
  bool autoFire = false;
  bool useAction = false;
  bool showToPlayer = false;
  RString useActionTitle;
  float minRange = 0.0f;
  float minRangeProbab = 0.0f;
  float midRange = 0.0f;
  float midRangeProbab = 0.0f;
  float maxRange = 0.0f;
  float maxRangeProbab = 0.0f;
  float probabSlopeNear = 0.0f;
  float probabSlopeFar = 0.0f;
  float artilleryDispersion = 0.0f;
  float artilleryCharge = 0.0f;
};
