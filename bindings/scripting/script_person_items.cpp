#include "bindings/scripting/script_person_items.h"

#include <vector>

#include "entities/entity_ai.h"
#include "entities/inventory_tree.h"
#include "entities/person.h"
#include "game/weapons/carried_item_kind.h"

namespace game {

void WeaponsScriptPersonInventory::RemoveAllItems(Object& object) {
  if (!object.IsKindOf(NetworkObjectKind::Person)) return;
  const Person& person = static_cast<const Person&>(object);
  // Collected first: each deletion changes the tree being walked.
  std::vector<Ref<EntityAI>> removed;
  person.ForEachCargoItem([&removed](EntityAI& item) {
    if (CarriedItemKindOf(item) != CarriedItemKind::kOther) removed.emplace_back(&item);
  });
  // What a removed item holds goes with it: left behind, it would sit in a
  // container no longer in the world. An item already gone with an earlier
  // container is passed over.
  for (const Ref<EntityAI>& item : removed) {
    if (item->IsMarkedDeleted()) continue;
    std::vector<Ref<EntityAI>> tree;
    VisitInventoryBottomUp(*item, [&tree](EntityAI& entity) {
      tree.emplace_back(&entity);
      return false;
    });
    for (const Ref<EntityAI>& entity : tree) {
      if (!entity->IsMarkedDeleted()) EntityAI::DeleteItem(*entity);
    }
  }
}

void InstallWeaponsScriptPersonInventory() {
  static WeaponsScriptPersonInventory inventory;
  InstallScriptPersonInventory(&inventory);
}

}  // namespace game
