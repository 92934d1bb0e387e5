#include "game/weapons/weapons_state_ops.h"

#include <algorithm>

#include "game/inventory/cartridge_list.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapon_type.h"

namespace weapons_state_ops {
namespace {

Weapon* AsWeaponItem(EntityAI& item) {
  return item.IsKindOf(NetworkObjectKind::Weapon) ? static_cast<Weapon*>(&item) : nullptr;
}

// Shown to the player, not a counter-measure launcher, and with
// ammunition (or a muzzle that shows itself empty): what the automatic
// choice of a mode may take.
bool ChoosableMode(const WeaponsState& state, const WeaponModePtr& mode) {
  const WeaponType* const type = GetWeaponType(mode);
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  if (type == nullptr || muzzle == nullptr || !ModeIsShownToPlayer(mode)) return false;
  if (type->Simulation() == kWeaponSimulationCMLauncher) return false;
  return muzzle->showEmpty || !StateIsOutOfAmmo(state, mode);
}

bool MagazineHoldsCartridges(const WeaponModePtr& mode) {
  const Magazine* const magazine = GetMagazine(mode);
  return magazine != nullptr && magazine->GetAmmoCount() > 0;
}

}  // namespace
}  // namespace weapons_state_ops

// --- accessors ---

Weapon* ModeWeapon(const WeaponModePtr& mode) {
  EntityAI* const item = mode.GetWeapon();
  return item != nullptr ? weapons_state_ops::AsWeaponItem(*item) : nullptr;
}

const WeaponType* GetWeaponType(const WeaponModePtr& mode) {
  const Weapon* const weapon = ModeWeapon(mode);
  return weapon != nullptr ? weapon->Type() : nullptr;
}

MuzzleType* GetMuzzleType(const WeaponModePtr& mode) {
  if (mode.muzzle < 0) return nullptr;
  const WeaponType* const type = GetWeaponType(mode);
  return type != nullptr ? type->Muzzle(mode.muzzle) : nullptr;
}

const WeaponModeType* GetModeType(const WeaponModePtr& mode) {
  if (mode.mode < 0) return nullptr;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  if (muzzle == nullptr || mode.mode >= muzzle->ModeCount()) return nullptr;
  return muzzle->Mode(mode.mode);
}

Muzzle* GetMuzzle(const WeaponModePtr& mode) {
  Weapon* const weapon = ModeWeapon(mode);
  return weapon != nullptr ? weapon->GetMuzzle(mode.muzzle) : nullptr;
}

Magazine* GetMagazine(const WeaponModePtr& mode) {
  const Weapon* const weapon = ModeWeapon(mode);
  return weapon != nullptr ? weapon->GetMagazineOfMuzzle(mode.muzzle) : nullptr;
}

const Cartridge& GetNextAmmo(const WeaponModePtr& mode) {
  const MuzzleType* const type = GetMuzzleType(mode);
  const Muzzle* const muzzle = GetMuzzle(mode);
  if (type != nullptr && muzzle != nullptr && type->chamberSize > 0) return muzzle->chamber.GetCurrent();
  const Magazine* const magazine = GetMagazine(mode);
  if (magazine != nullptr && magazine->GetAmmoCount() > 0) {
    const AutoArray<Cartridge>& rounds = magazine->Cartridges().items;
    return rounds[rounds.Size() - 1];
  }
  return EmptyCartridge();
}

bool ModeCannotFire(const WeaponModePtr& mode) {
  const Weapon* const weapon = ModeWeapon(mode);
  const MuzzleType* const type = GetMuzzleType(mode);
  const Muzzle* const muzzle = GetMuzzle(mode);
  // A stale mode has nothing to fire.
  if (weapon == nullptr || type == nullptr || muzzle == nullptr) return true;
  if (weapon->IsDestroyedFlag() || weapon->IsDead()) return true;
  const Cartridge& next = GetNextAmmo(mode);
  if (next.ammo != nullptr && (next.value < 0.0f || next.value >= 1.0f)) return true;
  if (type->chamberSize > 0) return muzzle->chamber.Count() == 0;
  const Magazine* const magazine = GetMagazine(mode);
  return magazine == nullptr || magazine->GetAmmoCount() == 0;
}

bool ModeIsShownToPlayer(const WeaponModePtr& mode) {
  const WeaponModeType* const record = GetModeType(mode);
  return record == nullptr || record->showToPlayer;
}

int32_t ModeTakeRounds(const WeaponModePtr& mode) {
  const WeaponModeType* const record = GetModeType(mode);
  const Muzzle* const muzzle = GetMuzzle(mode);
  if (record == nullptr || muzzle == nullptr) return 0;
  Magazine* const magazine = GetMagazine(mode);
  const int32_t taken = std::max(0, std::min(record->multiplier, muzzle->GetAmmoCount(magazine)));
  if (magazine != nullptr) magazine->RemoveCartridges(taken);
  return taken;
}

// --- walks ---

bool ForEachUsableMuzzle(const WeaponsState& state, WeaponModeVisit visit) {
  return state.ForEachWeapon([&](EntityAI& item) {
    Weapon* const weapon = weapons_state_ops::AsWeaponItem(item);
    const WeaponType* const type = weapon != nullptr ? weapon->Type() : nullptr;
    if (type == nullptr) return false;
    for (int32_t i = 0; i < type->MuzzleCount(); ++i) {
      const MuzzleType* const muzzle = type->Muzzle(i);
      if (muzzle == nullptr || muzzle->ModeCount() == 0) continue;
      if (visit(WeaponModePtr(weapon, i, 0))) return true;
    }
    return false;
  });
}

bool ForEachUsableMode(const WeaponsState& state, WeaponModeVisit visit) {
  return ForEachUsableMuzzle(state, [&](const WeaponModePtr& first) {
    const MuzzleType* const muzzle = GetMuzzleType(first);
    WeaponModePtr mode = first;
    for (int32_t j = 0; j < muzzle->ModeCount(); ++j) {
      mode.mode = j;
      if (visit(mode)) return true;
    }
    return false;
  });
}

bool StateHasAnyWeapon(const WeaponsState& state) {
  return ForEachUsableMuzzle(state, [](const WeaponModePtr&) { return true; });
}

bool StateIsOutOfAmmo(const WeaponsState& state, const WeaponModePtr& mode) {
  const Magazine* const magazine = GetMagazine(mode);
  if (magazine == nullptr) return true;
  if (magazine->GetAmmoCount() > 0) return false;
  const MagazineType* const type = magazine->Type();
  if (type == nullptr) return true;
  if (magazine->Cartridges().Ammo() == nullptr) return false;
  const bool spare = state.ForEachMagazine([&](EntityAI& item) {
    if (&item == magazine || !item.IsKindOf(NetworkObjectKind::Magazine)) return false;
    const Magazine& other = static_cast<const Magazine&>(item);
    return other.Type() == type && other.GetAmmoCount() > 0;
  });
  return !spare;
}

WeaponModePtr StateNextWeaponMode(const WeaponsState& state, const WeaponModePtr& mode) {
  Weapon* const weapon = ModeWeapon(mode);
  const WeaponType* const type = weapon != nullptr ? weapon->Type() : nullptr;
  if (type == nullptr) return WeaponModePtr();
  bool passed = false;
  bool anyAcceptable = false;
  WeaponModePtr firstAcceptable;
  for (int32_t i = 0; i < type->MuzzleCount(); ++i) {
    const MuzzleType* const muzzle = type->Muzzle(i);
    if (muzzle == nullptr) continue;
    for (int32_t j = 0; j < muzzle->ModeCount(); ++j) {
      WeaponModePtr candidate(weapon, i, j);
      const bool acceptable =
          ModeIsShownToPlayer(candidate) && (muzzle->showEmpty || !StateIsOutOfAmmo(state, candidate));
      if (acceptable && !anyAcceptable) {
        firstAcceptable = candidate;
        anyAcceptable = true;
      }
      if (candidate == mode) {
        passed = true;
        continue;
      }
      if (passed && acceptable) return candidate;
    }
  }
  return firstAcceptable;
}

int32_t StateBestPrimary(const WeaponsState& state, bool loadedOnly) {
  int32_t best = 0;
  ForEachUsableMuzzle(state, [&](const WeaponModePtr& mode) {
    if (!weapons_state_ops::ChoosableMode(state, mode)) return false;
    if (loadedOnly && !weapons_state_ops::MagazineHoldsCartridges(mode)) return false;
    best = std::max(best, GetMuzzleType(mode)->primary);
    return false;
  });
  return best;
}

WeaponModePtr StateChooseBestWeaponMode(const WeaponsState& state) {
  int32_t best = StateBestPrimary(state, true);
  if (best <= 0) best = StateBestPrimary(state, false);
  WeaponModePtr chosen;
  ForEachUsableMuzzle(state, [&](const WeaponModePtr& mode) {
    if (GetMuzzleType(mode)->primary < best || !weapons_state_ops::ChoosableMode(state, mode)) return false;
    chosen = mode;
    return true;
  });
  return chosen;
}

WeaponModePtr StateValidOrFirstMode(const WeaponsState& state, const WeaponModePtr& mode) {
  if (mode.IsValid()) return mode;
  WeaponModePtr first;
  ForEachUsableMuzzle(state, [&](const WeaponModePtr& found) {
    first = found;
    return true;
  });
  return first;
}
