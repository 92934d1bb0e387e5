#pragma once
// The script commands that give, take, list and select the weapons and
// magazines of an armed entity: a person's own weapon slot, a crewed
// vehicle's turrets by their path of indices and its driver by [-1].
// Class names are compared without regard to ASCII case.

#include "exprscript/game_value.h"

class GameState;

// OBJECT addWeapon STRING and its sisters on the unit's primary slot
// (server only).
GameValue AddWeaponToUnit(GameState* state, const GameValue& unit, const GameValue& weapon);
GameValue RemoveWeaponFromUnit(GameState* state, const GameValue& unit, const GameValue& weapon);
GameValue AddMagazineToUnit(GameState* state, const GameValue& unit, const GameValue& magazine);
// OBJECT addMagazine [STRING, SCALAR]: the count held to the type's.
GameValue AddMagazineWithCountToUnit(GameState* state, const GameValue& unit, const GameValue& record);
GameValue RemoveMagazineFromUnit(GameState* state, const GameValue& unit, const GameValue& magazine);
GameValue RemoveMagazinesFromUnit(GameState* state, const GameValue& unit, const GameValue& magazine);
// OBJECT addMagazineTurret [STRING, ARRAY path] and its sisters.
GameValue AddMagazineToTurret(GameState* state, const GameValue& vehicle, const GameValue& record);
GameValue RemoveMagazineFromTurret(GameState* state, const GameValue& vehicle, const GameValue& record);
GameValue RemoveMagazinesFromTurret(GameState* state, const GameValue& vehicle, const GameValue& record);
// removeAllWeapons OBJECT: every weapon of a person.
GameValue RemoveAllWeaponsOfPerson(GameState* state, const GameValue& unit);

GameValue UnitHasWeapon(GameState* state, const GameValue& unit, const GameValue& weapon);
GameValue WeaponsOfUnit(GameState* state, const GameValue& unit);
GameValue MagazinesOfUnit(GameState* state, const GameValue& unit);
GameValue SpecialItemsOfUnit(GameState* state, const GameValue& unit);
GameValue PrimaryWeaponOfUnit(GameState* state, const GameValue& unit);
GameValue SecondaryWeaponOfUnit(GameState* state, const GameValue& unit);
GameValue WeaponsOfTurret(GameState* state, const GameValue& vehicle, const GameValue& path);
GameValue MagazinesOfTurret(GameState* state, const GameValue& vehicle, const GameValue& path);

// OBJECT selectWeapon STRING muzzle name.
GameValue SelectUnitWeapon(GameState* state, const GameValue& unit, const GameValue& muzzle);
// OBJECT loadMagazine [ARRAY path, STRING muzzle, STRING magazine class].
GameValue LoadTurretMagazine(GameState* state, const GameValue& vehicle, const GameValue& record);
