/*
 * Looks the current weapon up again among the owned modes before the change handlers run.
 */
#include "entities/weapons_state.h"
#include "game/characters/man/man.h"

void Man::OnWeaponsStateChanged() {
  WeaponsState& weapons = *GetWeaponsState();
  weapons.SelectWeapon(weapons.FindOwnedWeaponMode(weapons.CurrentWeapon()), false);
  Person::OnWeaponsChanged();
  OnWeaponChanged();
}
