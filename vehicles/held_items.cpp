/*
 * Keeps the items as counted references in one array and takes them out singly, by type name, by
 * predicate or all together. Every removal goes through Detach, which drops the list's reference
 * first and then clears the item's parent only if that parent is the given vehicle. The deleting
 * removals call DestroyObject before Detach, so the item is marked while it is still listed.
 */
#include "vehicles/held_items.h"

#include "core/strings/c_string.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"

namespace held_items {
namespace {

bool HasTypeName(const EntityAI& item, const char* typeName) {
  const EntityType* const type = item.GetEntityType();
  // A missing type or name counts as no match, so RemoveByName with a null name removes nothing.
  return type != nullptr && typeName != nullptr && StrICmp(type->GetClassName().CStr(), typeName) == 0;
}

}  // namespace
}  // namespace held_items

HeldItems::HeldItems() = default;
HeldItems::~HeldItems() = default;

void HeldItems::Compact() { items_.Realloc(items_.Size()); }

bool HeldItems::Contains(const EntityAI& item) const {
  for (const Ref<EntityAI>& held : items_) {
    if (held.Get() == &item) return true;
  }
  return false;
}

bool HeldItems::ForEach(const Predicate& predicate) const {
  for (int32_t i = 0; i < items_.Size(); ++i) {
    if (EntityAI* const item = items_[i].Get(); item != nullptr && predicate(*item)) return true;
  }
  return false;
}

void HeldItems::Add(EntityAI& item) { items_.Add(Ref<EntityAI>(&item)); }

void HeldItems::Detach(int32_t index, const Entity& vehicle) {
  // This reference keeps the item alive once its slot is deleted, as the list may have held the
  // last one; the lines below still use it.
  const Ref<EntityAI> item = items_[index];
  items_.Delete(index);
  if (!item || item->HierParent() != &vehicle) return;
  item->SetHierarchyParent(nullptr);
  if (item->HierState() == Entity::kAttached) item->ClearHierState();
}

bool HeldItems::Remove(EntityAI& item, const Entity& vehicle) {
  for (int32_t i = 0; i < items_.Size(); ++i) {
    if (items_[i].Get() != &item) continue;
    Detach(i, vehicle);
    return true;
  }
  return false;
}

bool HeldItems::RemoveByName(const char* typeName, const Entity& vehicle) {
  for (int32_t i = 0; i < items_.Size(); ++i) {
    const Ref<EntityAI> item = items_[i];
    if (!item || !held_items::HasTypeName(*item, typeName)) continue;
    item->DestroyObject();
    Detach(i, vehicle);
    return true;
  }
  return false;
}

void HeldItems::RemoveIf(const Predicate& predicate, const Entity& vehicle) {
  for (int32_t i = items_.Size() - 1; i >= 0; --i) {
    const Ref<EntityAI> item = items_[i];
    if (!item || !predicate(*item)) continue;
    item->DestroyObject();
    Detach(i, vehicle);
  }
}

void HeldItems::RemoveAll(const Entity& vehicle) {
  for (int32_t i = items_.Size() - 1; i >= 0; --i) {
    if (items_[i]) items_[i]->DestroyObject();
    // Empty slots come here too: Detach deletes the slot and stops before touching an item.
    Detach(i, vehicle);
  }
  items_.Clear();
}
