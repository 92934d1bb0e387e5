// Two pieces of a character's per-step upkeep: the animation subclass the
// item in its hands selects, and the decay of the noise it made.

#include <string>

#include "game/characters/man/man.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"

namespace man_state_upkeep {
namespace {

const std::string* AnimClassOf(const EntityAI* held) {
  const auto* const item = dynamic_cast<const InventoryItem*>(held);
  const InventoryItemType* const type = item != nullptr ? item->ItemType() : nullptr;
  return type != nullptr ? &type->AnimClass() : nullptr;
}

}  // namespace
}  // namespace man_state_upkeep

void Man::UpdateHandItemVariant() {
  const EntityAI* const held = GetEntityInHands();
  if (held == nullptr) {
    // Most characters' hands stay empty: nothing is written for them.
    if (handItemVariantIndex != -1 || !handItemVariantName.IsNull()) {
      handItemVariantName = InternedString();
      handItemVariantIndex = -1;
    }
  } else {
    const std::string* const name = man_state_upkeep::AnimClassOf(held);
    const char* const text = name != nullptr ? name->c_str() : "";
    // The name is looked up only when it changes: this runs every step.
    if (!(handItemVariantName == text) || handItemVariantName.IsNull()) {
      handItemVariantName = InternedString(text);
      const MovesTypeMan* const moves = Type().moveType.Get();
      handItemVariantIndex = moves != nullptr ? moves->AnimationSubclassIndex(text) : -1;
    }
  }
  if (movesLayer.AnimSubclass() != handItemVariantIndex) movesLayer.SetAnimSubclass(handItemVariantIndex);
}

float Man::DecayOwnNoise(float deltaT) {
  ownNoise -= deltaT * Type().vision.alertDropSpeed;
  if (!(ownNoise > 0.0f)) ownNoise = 0.0f;
  return ownNoise;
}
