#pragma once
// Who reloads a weapon's muzzles for it. A weapon that wants a magazine or
// a cartridge hands its requests to the nearest entity above it whose
// weapons hold it; that entity reloads them (at once, or by its person's
// reload action). Until the holders' weapons answer, no holder is found
// (said once), the weapon serves only a cartridge request itself, and a
// person's weapon state is not refreshed.

#include <atomic>
#include <cstdint>
#include <vector>

#include "entities/entity_type_links.h"

class EntityAI;

// One muzzle to reload, with its current mode; `chamber` when the muzzle
// wants a single cartridge rather than a magazine.
struct MuzzleReloadRequest {
  int32_t muzzle = -1;
  int32_t mode = -1;
  bool chamber = false;
};

class WeaponReloadHolder {
 public:
  virtual ~WeaponReloadHolder() = default;
  // Walks up from the weapon; the first entity whose weapons hold it
  // reloads every request. False when none holds it.
  virtual bool ReloadInHolder(EntityAI& weapon, const std::vector<MuzzleReloadRequest>& requests) {
    // Asked every step while a request waits: the report's lock only once.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true, std::memory_order_relaxed)) {
      ReportAbsentOnce("The reload of a carried weapon's muzzles by its holder", "no holder found");
    }
    return false;
  }
  // The person's weapon state is refreshed for the muzzle's mode after
  // the weapon changed under it (its chamber emptied by hand).
  virtual void RefreshWeaponMode(EntityAI& person, EntityAI& weapon, int32_t muzzle, int32_t mode) {}
};

namespace weapon_reload_holder {
inline WeaponReloadHolder standIn;
inline std::atomic<WeaponReloadHolder*> installed{nullptr};
}  // namespace weapon_reload_holder

// The installed answer, or the stand-in; never null.
inline WeaponReloadHolder& CurrentWeaponReloadHolder() {
  WeaponReloadHolder* const holder = weapon_reload_holder::installed.load(std::memory_order_acquire);
  return holder != nullptr ? *holder : weapon_reload_holder::standIn;
}
// Installing null goes back to the stand-in.
inline void InstallWeaponReloadHolder(WeaponReloadHolder* holder) {
  weapon_reload_holder::installed.store(holder, std::memory_order_release);
}
