#pragma once
// The inventory natives' answers from the entities' own inventories: their
// cargo grids, attachments, lock words and location records. What the
// entities do not answer yet keeps the neutral answer of the family.

#include <cstdint>
#include <vector>

#include "game/scripting/inventory_operations.h"

namespace game {

class EntityAIInventoryOperations final : public InventoryOperations {
 public:
  bool HasEntityInCargo(EntityAI& entity, EntityAI* item) override;
  bool HasEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col) override;
  bool HasEntityInProxyCargoEx(EntityAI& entity, EntityAI* item, int32_t proxy, int32_t row,
                               int32_t col) override;
  zrn::Instance* GetCargo(EntityAI& entity) override;
  int32_t GetProxyCargoCount(EntityAI& entity) override;
  zrn::Instance* GetProxyCargo(EntityAI& entity, int32_t index) override;
  std::vector<CargoItemPlace> CargoItems(zrn::Instance& cargo) override;
  bool HasAttachment(EntityAI& entity, EntityAI* item) override;
  bool HasAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot) override;
  EntityAI* FindAttachment(EntityAI& entity, int32_t slot) override;
  int32_t AttachmentsCount(EntityAI& entity) override;
  EntityAI* FindPlaceholderForSlot(EntityAI& entity, int32_t slot) override;
  uint32_t InventoryLockWord(EntityAI& entity) override;
  InventoryLocation CurrentLocation(EntityAI& item) override;
  InventoryLocation PreviousLocation(EntityAI& item) override;
};

}  // namespace game
