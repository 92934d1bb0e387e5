#pragma once
// The inventory natives' answers from the entities' own inventories: their
// tests, changes and creations of attachments and cargo items, the owned
// entities of their trees, lock words, slot locks and location records, and
// the location operations by kind, and the authoritative move with its
// commands, the swap and the drop search.

#include <cstdint>
#include <vector>

#include "bindings/scripting/inventory_operations.h"

namespace game {

class EntityAIInventoryOperations final : public InventoryOperations {
 public:
  bool HasOwnedEntity(EntityAI& entity, EntityAI* item) override;
  bool CanAddOwnedEntity(EntityAI& entity, EntityAI* item) override;
  // The first free location of the tree, in its pre-order, that the item
  // moves to.
  bool AddOwnedEntity(EntityAI& entity, EntityAI* item) override;
  bool RemoveOwnedEntity(EntityAI& entity, EntityAI* item) override;
  // Only the first free location of the tree is tried.
  EntityAI* CreateOwnedEntity(EntityAI& entity, const RString& typeName) override;
  EntityAI* CreateEntityInCargo(EntityAI& entity, const RString& typeName) override;
  EntityAI* CreateEntityInCargoEx(EntityAI& entity, const RString& typeName, int32_t row, int32_t col) override;
  bool CanAddEntityInCargo(EntityAI& entity, EntityAI* item) override;
  bool CanAddEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col) override;
  bool AddEntityInCargo(EntityAI& entity, EntityAI* item) override;
  bool AddEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col) override;
  bool CanRemoveEntityInCargo(EntityAI& entity, EntityAI* item) override;
  bool RemoveEntityInCargo(EntityAI& entity, EntityAI* item) override;
  bool CanAddEntityInProxyCargoEx(EntityAI& entity, EntityAI* item, int32_t proxy, int32_t row,
                                  int32_t col) override;
  bool CanAddAttachment(EntityAI& entity, EntityAI* item) override;
  bool CanAddAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot) override;
  bool CanRemoveAttachment(EntityAI& entity, EntityAI* item) override;
  bool CanRemoveAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot) override;
  bool RemoveAttachment(EntityAI& entity, EntityAI* item) override;
  bool RemoveAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot) override;
  EntityAI* CreateAttachment(EntityAI& entity, const RString& typeName) override;
  bool CanSwapEntities(EntityAI& parent, EntityAI& outgoing, EntityAI& incoming) override;
  bool ConditionIntoInventory(EntityAI& item, EntityAI* parent) override;
  bool SetSlotLock(EntityAI& entity, int32_t slot, bool locked) override;
  bool UnlockInventoryWithKey(EntityAI& entity, EntityAI& key) override;
  bool CanAddEntity(const InventoryLocation& location) override;
  bool CanRemoveEntity(const InventoryLocation& location) override;
  void RemoveEntity(const InventoryLocation& location) override;
  void AddEntity(const InventoryLocation& location) override;
  void SetInventoryLocationCopy(EntityAI& item, const InventoryLocation& location) override;
  // The authoritative move and its commands (game/inventory/inventory_moves.h).
  bool InventoryLocationMove(const InventoryLocation& source, const InventoryLocation& destination,
                             bool sourceMustMatch) override;
  void ServerLocationChange(const InventoryLocation& source, const InventoryLocation& destination) override;
  void SendInventoryCommandMove(const InventoryLocation& source, const InventoryLocation& destination) override;
  // The swap of two items and its command (game/inventory/inventory_commands.h).
  bool InventoryLocationSwap(const InventoryLocation& a, const InventoryLocation& b, const InventoryLocation& toA,
                             const InventoryLocation& toB) override;
  void SendInventoryCommandSwap(const InventoryLocation& fromA, const InventoryLocation& toA,
                                const InventoryLocation& fromB, const InventoryLocation& toB) override;
  // The drop search (game/inventory/drop_position.h) with the installed line query.
  Vector3 FindDropPosition(EntityAI* dropper, EntityAI& item, const Vector3& from, const Vector3& direction,
                           float distance) override;
  // In the tree's breadth-first order.
  void GatherInventoryLocations(EntityAI& entity, EntityAI& item, int32_t mask,
                                InventoryLocationArray& out) override;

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
