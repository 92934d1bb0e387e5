// The close-range (melee) switch of a character: an attack takes the
// melee definition of the item in the hands, or the character's own, and
// the end of one releases it and stops its effect.

#include "game/characters/man/man.h"
#include "game/inventory/close_range_pars.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"

namespace man_close_range {
namespace {

constexpr int32_t kEnd = 0;
constexpr int32_t kAttack = 2;

const RefCount* HeldMeleeDefinition(const EntityAI* held) {
  const auto* const item = dynamic_cast<const InventoryItem*>(held);
  const InventoryItemType* const type = item != nullptr ? item->ItemType() : nullptr;
  return type != nullptr ? type->CloseRange() : nullptr;
}

}  // namespace
}  // namespace man_close_range

void Man::SetCloseRangeState(int32_t phase) {
  closeRangeActive = phase != man_close_range::kEnd;
  if (phase == man_close_range::kEnd || phase == man_close_range::kAttack) {
    meleeLastStart = Vector3();
    meleeLastEnd = Vector3();
    meleeLastFrame = kIdentityMatrix4;
    meleeHitGroundOnly = false;
  }
  if (phase == man_close_range::kEnd) {
    meleeDefinition = nullptr;
    return;
  }
  if (phase == man_close_range::kAttack) {
    ++closeRangeAttacks;
    const RefCount* const held = man_close_range::HeldMeleeDefinition(GetEntityInHands());
    meleeDefinition = held != nullptr ? Ref<RefCount>(const_cast<RefCount*>(held)) : Ref<RefCount>(Type().melee.Get());
    PlayCloseRangeSound();
    return;
  }
  StopCloseRangeEffect();
}

void Man::StopCloseRangeEffect() { closeRangeEffect = nullptr; }
