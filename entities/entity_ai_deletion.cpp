// Deleting an inventory entity with everything it holds, telling the
// person who carries each item.

#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_network.h"
#include "entities/inventory_tree.h"
#include "entities/person.h"
#include "objects/object_network.h"

void EntityAI::DeleteWithContents() {
  if (GetObjectKind() != ObjectKind::Vehicle) return;
  // Counted references: a deleted item leaves its parent's cargo, which
  // may hold the last other reference to it.
  std::vector<Ref<EntityAI>> collected;
  collected.reserve(kDeletionListReserve);
  // The persons a vehicle carries are not its contents: they get out as
  // it goes, with what they hold.
  VisitOwnInventoryBottomUp(*this, [&collected](EntityAI& entity) {
    collected.emplace_back(&entity);
    return false;
  });
  for (const Ref<EntityAI>& item : collected) DeleteItem(*item);
}

void EntityAI::DeleteItem(EntityAI& item) {
  const Ref<EntityAI> held(&item);
  // The chain is bounded as every walk up the hierarchy is.
  EntityAI* parent = item.InventoryParent();
  for (int32_t depth = 0; parent != nullptr && depth <= Entity::kMaxHierarchyDepth; ++depth) {
    if (parent->IsKindOf(NetworkObjectKind::Person)) {
      static_cast<Person*>(parent)->RemoveDeletedItem(item);
      break;
    }
    parent = parent->InventoryParent();
  }
  EntityAI* const owner = item.InventoryParent();
  item.DestroyObject();
  item.OnObjectDestroyed(owner);
}

void EntityAI::OnObjectDestroyed(EntityAI* parent) {
  MarkNetworkDirty(0);
  // The network layer sends a deletion once; an id it has already sent
  // for is passed over.
  if (CurrentObjectNetwork().IsServer()) CurrentEntityNetwork().ObjectDeleted(GetNetworkId());
}
