/*
 * Translates inventory questions from scripts into calls on the entity that holds the inventory.
 * Most methods forward directly; the others add the null tests and list walks that the answer
 * needs. No state is held here, so each call reads the entity's current contents. A missing cargo
 * gives false or null, not an error.
 */
#include "game/scripting/entity_ai_inventory_operations.h"

#include "entities/cargo.h"
#include "entities/entity_ai.h"

namespace game {

bool EntityAIInventoryOperations::HasEntityInCargo(EntityAI& entity, EntityAI* item) {
  const Cargo* const cargo = entity.GetCargo();
  return cargo != nullptr && cargo->HasEntity(item);
}

bool EntityAIInventoryOperations::HasEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col) {
  const Cargo* const cargo = entity.GetCargo();
  // The item must be found at this very row and column; a missing cargo answers false before the
  // grid is asked.
  return cargo != nullptr && cargo->HasEntityAt(item, row, col);
}

bool EntityAIInventoryOperations::HasEntityInProxyCargoEx(EntityAI& entity, EntityAI* item, int32_t proxy,
                                                          int32_t row, int32_t col) {
  // The proxy index selects one of possibly several grids, and a null grid counts as not holding
  // the item.
  const Cargo* const cargo = entity.GetProxyCargo(proxy);
  return cargo != nullptr && cargo->HasEntityAt(item, row, col);
}

zrn::Instance* EntityAIInventoryOperations::GetCargo(EntityAI& entity) { return entity.GetCargo(); }

int32_t EntityAIInventoryOperations::GetProxyCargoCount(EntityAI& entity) { return entity.ProxyCargoCount(); }

zrn::Instance* EntityAIInventoryOperations::GetProxyCargo(EntityAI& entity, int32_t index) {
  return entity.GetProxyCargo(index);
}

std::vector<CargoItemPlace> EntityAIInventoryOperations::CargoItems(zrn::Instance& instance) {
  std::vector<CargoItemPlace> items;
  // The script may pass an instance of another class; the cast then gives null and the list stays
  // empty.
  const auto* const cargo = dynamic_cast<const Cargo*>(&instance);
  if (cargo == nullptr) return items;
  items.reserve(static_cast<size_t>(cargo->Count()));
  for (const CargoEntry& entry : cargo->Entries()) {
    // Each entry is copied with its place and size, so the list does not follow later changes to
    // the grid.
    items.push_back(CargoItemPlace{entry.item.Get(), entry.row, entry.column, entry.width, entry.height});
  }
  return items;
}

bool EntityAIInventoryOperations::HasAttachment(EntityAI& entity, EntityAI* item) {
  // The index is negative when the item is not attached, so 0 is a valid hit.
  return item != nullptr && entity.FindAttachmentIndex(item) >= 0;
}

bool EntityAIInventoryOperations::HasAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot) {
  // The null test matters: an empty slot may also yield null, and null compared with null would
  // report an attachment.
  return item != nullptr && entity.FindAttachment(slot) == item;
}

EntityAI* EntityAIInventoryOperations::FindAttachment(EntityAI& entity, int32_t slot) {
  return entity.FindAttachment(slot);
}

int32_t EntityAIInventoryOperations::AttachmentsCount(EntityAI& entity) { return entity.AttachmentsCount(); }

EntityAI* EntityAIInventoryOperations::FindPlaceholderForSlot(EntityAI& entity, int32_t slot) {
  // Placeholders are kept in a list apart from the attachments, each with its slot number; the
  // first entry for the slot wins.
  for (const EntityAttachment& placeholder : entity.EmptySlotEntities()) {
    if (placeholder.slot == slot) return placeholder.item.Get();
  }
  return nullptr;
}

uint32_t EntityAIInventoryOperations::InventoryLockWord(EntityAI& entity) { return entity.InventoryLockWord(); }

InventoryLocation EntityAIInventoryOperations::CurrentLocation(EntityAI& item) { return item.CurrentLocation(); }

InventoryLocation EntityAIInventoryOperations::PreviousLocation(EntityAI& item) { return item.PreviousLocation(); }

}  // namespace game
