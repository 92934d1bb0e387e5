#include "bindings/commands/handlers/script_shots.h"

#include "entities/entity.h"
#include "entities/vehicle_type_bank.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/shot_factory.h"

Ref<Object> GameScriptShots::CreateForAmmo(const RString& ammo) {
  if (ammo.IsEmpty() || static_cast<size_t>(ammo.GetLength()) > AmmoType::kMaxAmmoName)
    return Ref<Object>();
  // Held while the shot is made: a name of another kind of type is let go.
  const Ref<ObjectType> type(GVehicleTypeBank().New(ammo.CStr()));
  const auto* const ammoType = dynamic_cast<const AmmoType*>(type.Get());
  if (ammoType == nullptr) return Ref<Object>();
  const Ref<Entity> shot = MakeShotOfAmmo(nullptr, *ammoType, nullptr, nullptr, true);
  return Ref<Object>(shot.Get());
}
