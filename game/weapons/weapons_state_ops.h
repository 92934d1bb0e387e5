#pragma once
// What a weapon mode reaches of its weapon (type, muzzle type, mode record,
// muzzle state, magazine, next cartridge), each with its fallback once the
// weapon is gone, and the weapons state's operations that need them:
// walking the usable muzzles and modes, cycling and choosing modes, and
// whether a muzzle is out of ammunition.

#include <cstdint>
#include <optional>

#include "entities/weapons_state.h"

class Magazine;
class MagazineType;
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

// --- the inventory operations ---
// The carried magazine of the type, not destroyed, with the most
// cartridges above `minimum` (the first among equals); null for none.
Magazine* StateFindFullestMagazine(const WeaponsState& state, const MagazineType* type, int32_t minimum);
// The fullest carried magazine of the preferred type, else of the muzzle
// type's magazines in their order; never an empty one.
Magazine* StateFindMagazine(const WeaponsState& state, const MuzzleType* muzzleType, const MagazineType* preferred);
bool StateAddMagazine(WeaponsState& state, EntityAIFull* owner, EntityAI& item, bool autoLoad);
// "Duplicate weapon %s detected for %s" for a living owner's second weapon
// of a type.
bool StateAddWeapon(WeaponsState& state, EntityAIFull* owner, EntityAI& item, bool loadMagazines, bool notify);
// A class name that is no magazine (or no weapon) adds nothing.
bool StateAddMagazineByName(WeaponsState& state, EntityAIFull* owner, const char* className,
                            std::optional<int32_t> count);
bool StateAddWeaponByName(WeaponsState& state, EntityAIFull* owner, const char* className, bool loadMagazines,
                          bool notify);
void StateLoadEmptyMuzzles(WeaponsState& state, EntityAIFull* owner, WeaponModePtr& loaded, bool instant);
WeaponModePtr StateSelectFirstCounterMeasures(WeaponsState& state);
bool EntityTryAutoReload(EntityAIFull& entity, WeaponsState& state, const WeaponModePtr& mode, bool allowNonPlayers,
                         bool instant);
bool EntityRequestMagazineLoad(const TurretContext& context, const MuzzleType* muzzleType, EntityAI& item);
// The fitting magazine is asked for the muzzle, and with `now` put in at
// once.
bool EntityLoadNextMagazine(EntityAIFull& entity, WeaponsState& state, const WeaponModePtr& mode, bool now);
bool EntityIsReadyToFire(const WeaponModePtr& mode);
// Performs a pending load of the muzzle: its wanted cartridge into the
// chamber, or its wanted magazine into its slot (the one there goes where
// the new one lay, else into the owner's inventory, else to the ground).
bool EntityReloadMuzzle(EntityAIFull& entity, WeaponsState& state, const WeaponModePtr& mode, bool now, bool chamber);
// The chamber filled from the magazine (on the server; a pile left empty
// is deleted); the wanted references then name the loaded magazine, the
// wanted cartridge too unless released.
void ModeChamberFromMagazine(const WeaponModePtr& mode, Magazine& magazine, bool releaseWanted, int32_t count);
void WearBarrel(const WeaponModePtr& mode, float wear);

// --- optics and vision of the current mode ---
// False, nothing changed, without a current mode of two or more sights.
bool StateCycleOpticsMode(WeaponsState& state);
bool StateCycleVisionMode(WeaponsState& state);
// The vision modes the current muzzle's optics mode lists; 0 without a
// valid current mode.
int32_t StateVisionModeCount(const WeaponsState& state);
bool StateVisionModeState(const WeaponsState& state, int32_t& visionMode, int32_t& flirIndex);
