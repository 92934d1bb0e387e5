#pragma once
// The economy's store over the World's own entities: the economy link each
// EntityAI holds, its placement, its storage payload written and read by the
// entity's own archive, the landscape buildings' house state and the
// World's deferred removal. Inventories do not exist yet: an item has no
// item type, no cargo and no attachment slots, so those questions answer
// "none" (the inventory items replace these answers).
//
// A payload is: its version, the persistent id, the type name, the link's
// lifetime, source kind and event spawn index, then the entity's binarized
// archive, each counted.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref_count.h"
#include "economy/economy_entity_store.h"

class BinarizedSaveTree;

class WorldEconomyEntityStore final : public IEconomyEntityStore {
 public:
  WorldEconomyEntityStore();
  ~WorldEconomyEntityStore() override;
  WorldEconomyEntityStore(const WorldEconomyEntityStore&) = delete;
  WorldEconomyEntityStore& operator=(const WorldEconomyEntityStore&) = delete;

  EconomyLink* Link(Entity& entity) override;
  // A new link is a loot link (source kind 2).
  EconomyLink* EnsureLink(Entity& entity) override;
  EconomyItemType ItemType(const Entity& entity) const override;
  bool HasScriptVariables(const Entity& entity) const override;
  void SetQuantity(Entity& entity, int32_t quantity) override;
  float TotalDamage(const Entity& entity) const override;
  bool IsRuined(const Entity& entity) const override;
  void SetDamage(Entity& entity, float damage) override;
  void SetAmmoCount(Entity& entity, int32_t count) override;
  void LoadTooltipResources(Entity& entity) override;
  float GroundOffsetY(const Entity& entity) const override;
  void Place(Entity& entity, const EconomyItemPlacement& placement) override;
  void SetUpAsLoot(Entity& entity) override;
  void DisableSimulation(Entity& entity) override;
  void Publish(Entity& entity, bool sendState) override;
  // A light AI character gets its agent (in the group, when one is given);
  // every character is placed again where it stands and hears "Init".
  void InitialiseCharacter(Entity& entity, void* aiGroup) override;
  // The zone's centre and radius to the character's agent, which keeps
  // them when it is an infected's.
  void AssignInfectedZone(Entity& entity, InfectedZone* zone) override;
  Entity* Attach(Entity& entity, std::string_view className) override;
  bool HasCargo(const Entity& entity) const override;
  Entity* CreateInCargo(Entity& entity, std::string_view className) override;
  void DeleteWithContents(Entity& entity) override;

  EconomyTransform Transform(const Entity& entity) const override;
  void SetTransform(Entity& entity, const EconomyTransform& transform) override;
  Entity* HierarchyParent(const Entity& entity) const override;
  int32_t AttachedState(const Entity& entity) const override;
  bool WritePayload(Entity& entity, ValuePackWriter& out) override;
  bool ReadPayload(Entity& entity, StoredObjectStream& in) override;
  // Given on first asking, above every id restored so far.
  bool PersistentId(const Entity& entity, int32_t& id) const override;
  void RaiseRestoreEvent(Entity& entity) override;
  void CallScriptMethod(Entity& entity, const char* name) override;
  bool AffectsNavMesh(const Entity& entity) const override;
  void UpdateNavMesh(Entity& entity) override;
  Entity* CreateItem(std::string_view className) override;
  bool PlaceInParent(Entity& parent, Entity& item, int32_t mode, int32_t a, int32_t b,
                     int32_t c) override;
  void AnnounceInventoryPlace(Entity& item) override;
  int64_t StaticObjectId(const Entity& entity) const override;
  Entity* FindStaticObject(int64_t id) override;
  bool WriteHouseState(Entity& building, ValuePackWriter& out) override;
  bool ReadHouseState(Entity& building, StoredObjectStream& in) override;
  bool WriteBuildingStorage(Entity& building, ValuePackWriter& out) override;
  bool ReadBuildingStorage(Entity& building, StoredObjectStream& in) override;
  // The id is never handed out to another entity afterwards.
  bool PayloadIdentity(std::span<const uint8_t> payload, std::string& typeName,
                       int32_t& persistentId) const override;
  // The storage record's children and stored-variable blocks.
  bool PayloadFileOffsets(std::span<const uint8_t> payload, size_t payloadAt, std::vector<size_t>& positions,
                          int32_t depth) const override;

 private:
  void ReserveId(int32_t id) const;

  mutable int32_t nextPersistentId_ = 1;
  // The payloads' archive, kept with its room for the next payload: a save
  // writes thousands one after another.
  Ref<BinarizedSaveTree> payloadTree_;
};

// Installs the process's one for the rest of its life.
void InstallWorldEconomyEntityStore();
