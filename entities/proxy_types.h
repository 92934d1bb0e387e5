#pragma once
// The types of model proxies: a crew seat ("proxycrew"), a detachable
// sub-part ("proxysubpart") and a place where an item shows
// ("proxyinventory"), and the entities the first two create. Each creates
// an instance of the game's script class of its name when the game
// scripts define one, else the native object.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "entities/entity.h"
#include "entities/entity_type.h"

// The game's inventory slot table, by slot name; a later layer installs
// it. The stand-in knows no name (and says so once in the report log).
class InventorySlotTable {
 public:
  virtual ~InventorySlotTable() = default;
  // The slot id of the name; -1 when the table has no such slot.
  virtual int32_t FindSlot(const char* name) const = 0;
  // The name of the slot id; empty for an id the table does not know.
  virtual const char* SlotName(int32_t id) const { return ""; }
};
const InventorySlotTable& CurrentInventorySlots();
// Installing null goes back to the stand-in.
void InstallInventorySlots(const InventorySlotTable* table);

// The slot id of the hands.
inline constexpr int32_t kHandsSlot = 2147483647;

class ProxyCrewType : public EntityType {
 public:
  explicit ProxyCrewType(const ParamEntryPtr& entry) : EntityType(entry, 0) {}
  // Also the required "crewPosition".
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateEntity(bool flag) override;
  bool IsGenericType() const override { return false; }
  int32_t CrewPosition() const { return crewPosition_; }
  size_t GetMemorySize() const override { return sizeof(ProxyCrewType); }

 private:
  int32_t crewPosition_ = 0;
};

class ProxySubpartType : public EntityType {
 public:
  explicit ProxySubpartType(const ParamEntryPtr& entry) : EntityType(entry, 3) {}
  // Skeletal on a drawing engine of capability 30 or more; the server's
  // engine has none, so the configured "animated" stands.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateEntity(bool flag) override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(ProxySubpartType); }
};

// A list of slot ids, one -1 at first.
class ProxyInventoryType : public EntityType {
 public:
  explicit ProxyInventoryType(const ParamEntryPtr& entry);
  // Also "inventorySlot": a name ("hands", case ignored, is the hands) or
  // an array of names; an unknown single name is reported.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateEntity(bool flag) override;
  int32_t GetInventorySlot(int32_t index) const override;
  int32_t GetInventorySlotCount() const override { return slots_.Size(); }
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(ProxyInventoryType); }

 private:
  AutoArray<int32_t> slots_;
};

class ProxyCrew : public Entity {
 public:
  ProxyCrew(LODShape* shape, EntityType* type, const CreationRecord& record) : Entity(shape, type, record) {}
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ProxyCrew || Entity::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ProxyCrew); }
};

class ProxySubpart : public Entity {
 public:
  ProxySubpart(LODShape* shape, EntityType* type, const CreationRecord& record) : Entity(shape, type, record) {}
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ProxySubpart || Entity::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ProxySubpart); }
};
