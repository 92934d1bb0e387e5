/*
 * Answers the cartridge commands' questions about a weapon's muzzles. Each query tests that the
 * entity is a weapon, then looks up the muzzle, and falls back to zero, an empty name or null when
 * a step fails. The object keeps no state, so one static instance serves all weapons.
 */
#include "server/weapon_chamber_faces.h"

#include "bindings/commands/handlers/cartridge_command_seams.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"

namespace weapon_chamber_faces {
namespace {

class WeaponChambers final : public ScriptWeaponChambers {
 public:
  int32_t MuzzleCount(EntityAI& weapon) override {
    const Weapon* const held = AsHeldWeapon(weapon);
    return held != nullptr ? held->MuzzleCount() : 0;
  }
  RString MuzzleClassName(EntityAI& weapon, int32_t muzzle) override {
    const Muzzle* const found = MuzzleOf(weapon, muzzle);
    if (found == nullptr || found->type == nullptr || !found->type->ConfigClass()) return RString();
    return found->type->ConfigClass()->GetName();
  }
  // The pointer leads into the muzzle itself: changes through it alter the weapon, and it must not
  // outlive the muzzle.
  CartridgeList* Chamber(EntityAI& weapon, int32_t muzzle) override {
    Muzzle* const found = MuzzleOf(weapon, muzzle);
    return found != nullptr ? &found->chamber : nullptr;
  }
  // A muzzle without a type has size 0 here although Chamber still returns its list.
  int32_t ChamberSize(EntityAI& weapon, int32_t muzzle) override {
    const Muzzle* const found = MuzzleOf(weapon, muzzle);
    return found != nullptr && found->type != nullptr ? found->type->chamberSize : 0;
  }

 private:
  static Weapon* AsHeldWeapon(EntityAI& entity) {
    return entity.IsKindOf(NetworkObjectKind::Weapon) ? static_cast<Weapon*>(&entity) : nullptr;
  }
  static Muzzle* MuzzleOf(EntityAI& weapon, int32_t muzzle) {
    Weapon* const held = AsHeldWeapon(weapon);
    return held != nullptr ? held->GetMuzzle(muzzle) : nullptr;
  }
};

}  // namespace
}  // namespace weapon_chamber_faces

void InstallWeaponChamberScriptFaces() {
  static weapon_chamber_faces::WeaponChambers chambers;
  InstallScriptWeaponChambers(&chambers);
}
