/*
 * Sorts a carried item by a bit test on its weapon type's kind, once weapons are told from other
 * items and typed items from untyped ones.
 */
#include "game/weapons/carried_item_kind.h"

#include <cstdint>

#include "entities/entity_ai.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"

CarriedItemKind CarriedItemKindOf(const EntityAI& item) {
  // The mask has bits 17, 18, 19 and 20 set (0x20000 + 0x40000 + 0x80000 + 0x100000); any one of
  // them makes a device.
  constexpr int32_t kDeviceKinds = 0x1e0000;
  if (!item.IsKindOf(NetworkObjectKind::Weapon)) {
    return item.GetType() == nullptr ? CarriedItemKind::kUntyped : CarriedItemKind::kOther;
  }
  // The kind test above is what permits this cast.
  const WeaponType* const type = static_cast<const Weapon&>(item).Type();
  if (type == nullptr) return CarriedItemKind::kUntyped;
  return (type->WeaponKind() & kDeviceKinds) != 0 ? CarriedItemKind::kDevice : CarriedItemKind::kOther;
}
