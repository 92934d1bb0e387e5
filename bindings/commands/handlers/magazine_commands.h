#pragma once
// Scripts read and fill the cartridge lists of magazines and of weapon
// chambers, bottom first, each cartridge as [ammunition class name,
// damage]. Names are looked up among the configuration's ammunition
// classes only, and a list never grows past its magazine's "count" or its
// chamber's size. The server's changes go out as the cartridge requests
// (a magazine's with an update mark too).

class GameState;
class GameValue;

GameValue MagazineAmmo(GameState* state, const GameValue& magazine);
GameValue MaxMagazineAmmo(GameState* state, const GameValue& magazine);
GameValue MagazineAmmoEx(GameState* state, const GameValue& magazine);
GameValue MagazineRemoveBullet(GameState* state, const GameValue& magazine);
GameValue SetMagazineAmmo(GameState* state, const GameValue& magazine, const GameValue& count);
GameValue AddMagazineAmmoEx(GameState* state, const GameValue& magazine, const GameValue& cartridges);
GameValue SetMagazineAmmoEx(GameState* state, const GameValue& magazine, const GameValue& cartridges);
GameValue WeaponAmmoEx(GameState* state, const GameValue& weaponMuzzle);
GameValue AddWeaponAmmoEx(GameState* state, const GameValue& weaponMuzzle, const GameValue& cartridges);
GameValue SetWeaponAmmoEx(GameState* state, const GameValue& weaponMuzzle, const GameValue& cartridges);
GameValue WeaponeRemoveBullet(GameState* state, const GameValue& weaponMuzzle);
