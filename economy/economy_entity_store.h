#pragma once
// What the economy asks of one entity with an inventory: its economy link,
// its item type's quantity and damage limits, its damage, its placement on
// the ground, its network publication, its attachments and cargo, and its
// deferred removal. The entity layer installs its own; the stand-in knows
// no entity: it answers "none" and says once per question in the report
// log that nothing is behind it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"
#include "economy/stored_object_stream.h"

class Entity;
struct EconomyLink;
struct InfectedZone;
class ValuePackWriter;

// The limits of an inventory item's type.
struct EconomyItemType {
  bool present = false;
  int32_t maxQuantity = 0;
  float damageCap = 0.0f;
};

// Where and how a new loot item is put down.
struct EconomyItemPlacement {
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  Vector3 up{0.0f, 1.0f, 0.0f};
  // Added to the position after the surface placement.
  Vector3 offset{0.0f, 0.0f, 0.0f};
  // The transform comes from the loot point's vectors; else the item is
  // placed on the surface below the position.
  bool fromPoint = false;
  bool placeOnSurface = false;
  int32_t placementValue = 0;
  // The bounding-box placement mode: 8 plus the rotation bits.
  int32_t placementMode = 8;
};

class IEconomyEntityStore {
 public:
  virtual ~IEconomyEntityStore() = default;
  // The entity's economy link, or null.
  virtual EconomyLink* Link(Entity& entity);
  // The link, made when it has none; null for an entity without inventory.
  virtual EconomyLink* EnsureLink(Entity& entity);
  // Of an inventory item with an item type; not present otherwise.
  virtual EconomyItemType ItemType(const Entity& entity) const;
  virtual bool HasScriptVariables(const Entity& entity) const;
  // The script variable "quantity".
  virtual void SetQuantity(Entity& entity, int32_t quantity);
  // The total damage and the ruined state.
  virtual float TotalDamage(const Entity& entity) const;
  virtual bool IsRuined(const Entity& entity) const;
  virtual void SetDamage(Entity& entity, float damage);
  // A magazine's ammunition.
  virtual void SetAmmoCount(Entity& entity, int32_t count);
  // The resource variables its class lists in "tooltipResources".
  virtual void LoadTooltipResources(Entity& entity);
  // The height of the entity's ground placement offset.
  virtual float GroundOffsetY(const Entity& entity) const;
  // Sets the transform and the inventory location on the ground.
  virtual void Place(Entity& entity, const EconomyItemPlacement& placement);
  // The lifetime clock starts now and the loot category becomes "loot".
  virtual void SetUpAsLoot(Entity& entity);
  virtual void DisableSimulation(Entity& entity);
  // Visible, its attachments sent to the clients (the entity and its
  // contents marked for an update) and, with sendState, its state.
  virtual void Publish(Entity& entity, bool sendState);
  // A new light AI character's agent (in the group, when one is given), the
  // engine event, its transform re-applied and its "Init" event.
  virtual void InitialiseCharacter(Entity& entity, void* aiGroup);
  // A light AI character on the infected behaviour keeps the zone it was
  // spawned into; any other entity ignores it.
  virtual void AssignInfectedZone(Entity& entity, InfectedZone* zone);
  // Creates an item of the class and attaches it at the first inventory
  // location the entity offers that takes it; null when none does (the item
  // is not kept).
  virtual Entity* Attach(Entity& entity, std::string_view className);
  virtual bool HasCargo(const Entity& entity) const;
  // A new item of that name in the entity's cargo, or null.
  virtual Entity* CreateInCargo(Entity& entity, std::string_view className);
  // The entity with everything it carries leaves the world at the next
  // clean-up of its list (never out of a list being walked).
  virtual void DeleteWithContents(Entity& entity);

  // Storage of world objects. The entity's transform (the stand-in: its
  // position from the World, no rotation) and its restored one.
  virtual EconomyTransform Transform(const Entity& entity) const;
  virtual void SetTransform(Entity& entity, const EconomyTransform& transform);
  // The object the entity is attached to or carried by; null for none.
  virtual Entity* HierarchyParent(const Entity& entity) const;
  // How the entity is attached to that parent, for the messages.
  virtual int32_t AttachedState(const Entity& entity) const;
  // The entity's own storage record, with its cargo and attachments nested
  // in it; false when it could not be written. The stand-in writes nothing.
  virtual bool WritePayload(Entity& entity, ValuePackWriter& out);
  // Reads what WritePayload wrote; false on a damaged payload. The stand-in
  // reads nothing.
  virtual bool ReadPayload(Entity& entity, StoredObjectStream& in);
  // The id that stays with the entity across restarts; false without one.
  virtual bool PersistentId(const Entity& entity, int32_t& id) const;
  // What a payload WritePayload wrote names of its entity (type and
  // persistent id), read without one; false when it names nothing. The
  // stand-in names nothing.
  virtual bool PayloadIdentity(std::span<const uint8_t> payload, std::string& typeName,
                               int32_t& persistentId) const;
  // The positions within a payload WritePayload wrote, read at the file
  // offset payloadAt, of the file offsets it holds (the records and blocks
  // nested in it, at the nesting depth); false when it does not read as
  // one. The stand-in's payloads hold none.
  virtual bool PayloadFileOffsets(std::span<const uint8_t> payload, size_t payloadAt, std::vector<size_t>& positions,
                                  int32_t depth) const;
  // The inventory item's "Restore" entity event.
  virtual void RaiseRestoreEvent(Entity& entity);
  // Calls the script method of that name on the entity when its script
  // class has one.
  virtual void CallScriptMethod(Entity& entity, const char* name);
  // Whether the entity shapes the navigation mesh, and the regeneration of
  // the mesh tiles its area covers.
  virtual bool AffectsNavMesh(const Entity& entity) const;
  virtual void UpdateNavMesh(Entity& entity);
  // A new inventory item of the class, outside any inventory; null when
  // the class makes none.
  virtual Entity* CreateItem(std::string_view className);
  // Puts a restored item into its parent: 1 the cargo at (a, b), anywhere
  // when either is -1; 2 the building's cargo container a at (b, c); 3 the
  // attachment slot a, any slot with -1. False when the parent refuses.
  virtual bool PlaceInParent(Entity& parent, Entity& item, int32_t mode, int32_t a, int32_t b,
                             int32_t c);
  // The item's new inventory place sent to the clients.
  virtual void AnnounceInventoryPlace(Entity& item);
  // A static map object: its id (0 for another object), the object of an
  // id, and a building's house state (doors and the like).
  virtual int64_t StaticObjectId(const Entity& entity) const;
  virtual Entity* FindStaticObject(int64_t id);
  virtual bool WriteHouseState(Entity& building, ValuePackWriter& out);
  virtual bool ReadHouseState(Entity& building, StoredObjectStream& in);
  // A stored building's own record after its house state: its damage and
  // the items of its cargos. The stand-in stores nothing.
  virtual bool WriteBuildingStorage(Entity& building, ValuePackWriter& out) { return true; }
  virtual bool ReadBuildingStorage(Entity& building, StoredObjectStream& in) { return true; }
};

// The installed store; never null.
IEconomyEntityStore& TheEconomyEntityStore();
// Installs one (null: the stand-in again) and returns the previous.
IEconomyEntityStore* InstallEconomyEntityStore(IEconomyEntityStore* store);
