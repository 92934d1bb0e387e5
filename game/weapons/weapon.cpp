#include "game/weapons/weapon.h"

#include "game/weapons/weapon_type.h"

Weapon::Weapon(WeaponType* type) : InventoryItem(type), weaponType_(type) {}

Weapon::~Weapon() = default;
