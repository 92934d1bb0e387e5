/*
 * Resolves an ammunition type to its damage values through one replaceable source and copies them
 * into a hit as it is built. The constructor asks AmmoValuesOf, which asks whatever TheAmmoValues
 * returns: the installed source, or a fallback that finds nothing. Hits keep copies, so a later
 * change of source leaves them as they are.
 */
#include "landscape/hit_info.h"

#include <atomic>

#include "core/diagnostics.h"

namespace {

AmmoValuesSource* installedSource = nullptr;

class AbsentAmmoValues final : public AmmoValuesSource {
 public:
  const AmmoValues* Find(const ObjectType&) const override {
    // exchange returns the earlier flag, so only the first lookup logs, even when several threads
    // ask at once.
    if (!reported_.exchange(true)) LstF("Ammunition values: nothing behind this step yet; hits carry no damage values");
    return nullptr;
  }

 private:
  mutable std::atomic<bool> reported_{false};
};

}  // namespace

// The first of duplicate names wins; the pointer holds only while hitEffects is unchanged.
const std::string* AmmoValues::HitEffectsFor(const std::string& impact) const {
  for (const auto& [name, effects] : hitEffects) {
    if (name == impact) return &effects;
  }
  return nullptr;
}

const AmmoValuesSource& TheAmmoValues() {
  static const AbsentAmmoValues absent;
  if (installedSource != nullptr) return *installedSource;
  return absent;
}

// The source is not owned here and must stay alive while installed.
AmmoValuesSource* InstallAmmoValues(AmmoValuesSource* source) {
  AmmoValuesSource* const previous = installedSource;
  installedSource = source;
  return previous;
}

const AmmoValues* AmmoValuesOf(const ObjectType* ammo) {
  return ammo != nullptr ? TheAmmoValues().Find(*ammo) : nullptr;
}

HitInfo::HitInfo(const Cartridge& cartridge, const Vector3& position, const Vector3& surfaceNormal,
                 const Vector3& projectileVelocity, const Vector3& hitObjectVelocity)
    : value(cartridge.value),
      ammo(cartridge.ammo),
      position(position),
      surfaceNormal(surfaceNormal),
      projectileVelocity(projectileVelocity),
      hitObjectVelocity(hitObjectVelocity) {
  if (const AmmoValues* const values = AmmoValuesOf(cartridge.ammo.Get())) {
    hit = values->hit;
    indirectHit = values->indirectHit;
    indirectHitRange = values->indirectHitRange;
    explosive = values->explosive;
  }
}
