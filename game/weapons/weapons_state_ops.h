#pragma once
// What a weapon mode reaches of its weapon (type, muzzle type, mode record,
// muzzle state, magazine, next cartridge), each with its fallback once the
// weapon is gone, and the weapons state's operations that need them:
// walking the usable muzzles and modes, cycling and choosing modes, and
// whether a muzzle is out of ammunition.

#include <cstdint>

#include "entities/weapons_state.h"

class Magazine;
class Muzzle;
class MuzzleType;
class Weapon;
class WeaponType;
struct Cartridge;
struct WeaponModeType;

// --- a weapon mode's accessors ---
// Null once the weapon is gone, or when the link is not to a weapon.
Weapon* ModeWeapon(const WeaponModePtr& mode);
const WeaponType* GetWeaponType(const WeaponModePtr& mode);
// Null for a muzzle index below 0 or beyond the type's muzzles.
MuzzleType* GetMuzzleType(const WeaponModePtr& mode);
// Null for an index out of range on either level.
const WeaponModeType* GetModeType(const WeaponModePtr& mode);
Muzzle* GetMuzzle(const WeaponModePtr& mode);
Magazine* GetMagazine(const WeaponModePtr& mode);
// The chamber's current cartridge for a muzzle with a chamber, else the
// magazine's top one; the shared empty cartridge without either.
const Cartridge& GetNextAmmo(const WeaponModePtr& mode);
bool ModeCannotFire(const WeaponModePtr& mode);
bool ModeIsShownToPlayer(const WeaponModePtr& mode);
int32_t ModeTakeRounds(const WeaponModePtr& mode);

// --- the weapons state's operations ---
bool ForEachUsableMuzzle(const WeaponsState& state, WeaponModeVisit visit);
bool ForEachUsableMode(const WeaponsState& state, WeaponModeVisit visit);
bool StateHasAnyWeapon(const WeaponsState& state);
bool StateIsOutOfAmmo(const WeaponsState& state, const WeaponModePtr& mode);
WeaponModePtr StateNextWeaponMode(const WeaponsState& state, const WeaponModePtr& mode);
// The highest "primary" of the usable modes (with `loadedOnly`, of those
// whose magazine holds a cartridge); 0 without one.
int32_t StateBestPrimary(const WeaponsState& state, bool loadedOnly);
WeaponModePtr StateChooseBestWeaponMode(const WeaponsState& state);
WeaponModePtr StateValidOrFirstMode(const WeaponsState& state, const WeaponModePtr& mode);
