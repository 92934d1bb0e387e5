#pragma once
// The script commands that read an armed entity's weapon state (current
// weapon and magazine, the five-element weapon state, rounds left, the
// reload need), ask it to fire or reload, and set its reload flag, reload
// progress and recoil coefficient. A shot is always the entity's own: a
// fire command only asks the weapons state, whose step fires when a round
// and the mode's rate allow it.

#include "exprscript/game_value.h"

class GameState;

GameValue CurrentWeaponOfUnit(GameState* state, const GameValue& unit);
GameValue CurrentMagazineOfUnit(GameState* state, const GameValue& unit);
// The muzzle and mode names of a gunner's current weapon, its zeroing
// distance and its vision mode (0 none, 1 night vision): only a person
// with an AI unit answers, from the crew position it sits in or its own.
GameValue CurrentMuzzleOfGunner(GameState* state, const GameValue& gunner);
GameValue CurrentWeaponModeOfGunner(GameState* state, const GameValue& gunner);
GameValue CurrentZeroingOfGunner(GameState* state, const GameValue& gunner);
GameValue CurrentVisionModeOfGunner(GameState* state, const GameValue& gunner);
// weaponState OBJECT gunner, or [vehicle, turret path]: [weapon, muzzle,
// mode, magazine, rounds].
GameValue WeaponStateOf(GameState* state, const GameValue& operand);
GameValue WeaponDirectionOf(GameState* state, const GameValue& vehicle, const GameValue& weapon);
// OBJECT ammo STRING muzzle name: the rounds of that muzzle's magazine.
GameValue AmmoOfMuzzle(GameState* state, const GameValue& unit, const GameValue& muzzle);
GameValue UnitHasSomeAmmo(GameState* state, const GameValue& unit);
GameValue UnitCanFire(GameState* state, const GameValue& unit);
// OBJECT fire STRING muzzle, or [muzzle, mode, magazine] (server only).
GameValue FireMuzzle(GameState* state, const GameValue& unit, const GameValue& muzzle);
GameValue FireMuzzleRecord(GameState* state, const GameValue& unit, const GameValue& record);
// OBJECT fireAtTarget [target] or [target, muzzle] (server only): the
// seated firing unit's vehicle fires its primary gunner's mode through its
// own fire path, only with a round and the mode ready; true when the mode
// was found.
GameValue FireAtTargetOf(GameState* state, const GameValue& vehicle, const GameValue& record);
// OBJECT setVehicleAmmo SCALAR fraction (server only): on every crew
// position each magazine type keeps that fraction of its full rounds, and
// the magazines left empty go.
GameValue SetUnitVehicleAmmo(GameState* state, const GameValue& unit, const GameValue& fraction);
GameValue ReloadNeedOfUnit(GameState* state, const GameValue& unit);
GameValue ReloadUnit(GameState* state, const GameValue& unit);
GameValue EnableUnitReload(GameState* state, const GameValue& unit, const GameValue& enabled);
// OBJECT setWeaponReloadingTime [gunner, muzzle name prefix, progress].
GameValue SetUnitWeaponReloadingTime(GameState* state, const GameValue& vehicle, const GameValue& record);
GameValue IsVehicleManualFire(GameState* state, const GameValue& vehicle);
GameValue UnitRecoilCoefficient(GameState* state, const GameValue& soldier);
GameValue SetUnitRecoilCoefficient(GameState* state, const GameValue& soldier, const GameValue& coefficient);
