#pragma once
// What the economy asks of the World: its size from the terrain grid, walks
// over its entities and the landscape's objects, the facts it needs of one
// entity, the players of the network server, the current mission's names
// and the World's two entity notification lists. The World installs its
// own; the stand-in has no world: it walks nothing, answers empty, and says
// once per question in the report log that nothing is behind it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"

class Entity;

// Handed each entity of a walk with its position.
class EconomyEntityVisitor {
 public:
  virtual ~EconomyEntityVisitor() = default;
  virtual void Visit(Entity& entity, const Vector3& position) = 0;
};

// Handed each object directly inside an entity: in its cargo or attached.
class EconomyContentVisitor {
 public:
  virtual ~EconomyContentVisitor() = default;
  virtual void Visit(Entity& content, bool attached) = 0;
};

// What the economy's world notices need of an entity.
struct EconomyEntityFacts {
  bool inventoryItem = false;
  std::string debugName;
  Vector3 position{0.0f, 0.0f, 0.0f};
};

// A player of the network server and the person it plays, if any.
struct EconomyNetworkPlayer {
  Entity* person = nullptr;
  bool dead = false;
  // The life state of the person's brain; 3 is unconscious.
  int32_t brainLifeState = 0;
};

// The classes the economy tells apart among the World's objects.
enum class EconomyEntityClass {
  kAnimal,
  kSoldier,
  kZombie,
  // An object with an inventory.
  kEntityAI,
  kCar,
  kHumanCharacter,
  kBuilding,
  kInventoryItem,
  kMagazine,
  // An infected or an animal on the light AI.
  kLightAI,
};

// What a spawn asks of the world's vehicle creation.
struct EconomyCreation {
  std::string_view typeName;
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  Vector3 up{0.0f, 1.0f, 0.0f};
  // The special placement value ("CAN_COLLIDE" and the like).
  int32_t placement = 0;
  bool placeOnSurface = false;
  // The creation's own initialisation of the new entity.
  bool initialise = true;
  bool refuseAIBrain = false;
  // The world updates its navigation mesh around the entity when it asks.
  bool updateNavMesh = false;
};

// The world clock's date and time to the minute.
struct EconomyWorldDate {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
};

// Cells of the landscape's object grid, both bounds included; none when a
// last lies below its first.
struct EconomyCellRange {
  int32_t firstX = 0;
  int32_t lastX = -1;
  int32_t firstZ = 0;
  int32_t lastZ = -1;
};

class IEconomyWorld {
 public:
  // The notification lists' callbacks.
  using EntityNotice = void (*)(void* user, Entity& entity);
  using EntityFlagNotice = void (*)(void* user, Entity& entity, bool flag);

  virtual ~IEconomyWorld() = default;
  // The edge of the square world in metres: the terrain grid's count times
  // its cell size. 0 without a world.
  virtual float TerrainWorldSize() const;
  // Every entity of the World's entity lists and sets, each once: what the
  // storage saves.
  virtual void VisitEntities(EconomyEntityVisitor& visitor);
  // The World's own walks for the economy's passes. Each hands the entities
  // of its lists to the World's economy, which is this economy's scheduler
  // (world_res_scheduler.h): the strip walks those whose x lies in
  // [lower, upper) to the lifetime clean-up and to the type census with the
  // census value, the debug walks every entity to the debug object's map
  // projection and to its spawn search.
  virtual void CleanupLifetimesInStrip(float lower, float upper);
  virtual void CensusInStrip(float value, float lower, float upper);
  virtual void ForEachEconomyDebugEntity();
  virtual void ApplyEconomyDebugCommand();
  // Where an entity of the walks stands.
  virtual Vector3 Position(const Entity& entity) const;
  // Every static object of the landscape.
  virtual void VisitLandscapeObjects(EconomyEntityVisitor& visitor);
  // The census's walk of the landscape's object grid: the cells that cover
  // a circle, the objects of one cell (its list loaded for it), and the
  // release of the lists loaded so far with the forced free-on-demand pass
  // after them.
  virtual EconomyCellRange CellsCovering(const Vector3& centre, float radius) const;
  virtual void VisitCellObjects(int32_t x, int32_t z, EconomyEntityVisitor& visitor);
  virtual void ReleaseCellObjects();
  // Whether the type bank has an entity type of that name.
  virtual bool HasEntityType(std::string_view name) const;
  virtual EconomyEntityFacts Facts(const Entity& entity) const;
  // The configuration type name of an entity with an inventory (an
  // EntityAI); empty for any other entity. The text lives as long as the
  // entity's type.
  virtual std::string_view StatisticsTypeName(const Entity& entity) const;
  // The objects in the entity's cargo and attached to it, one level deep.
  virtual void VisitContents(Entity& entity, EconomyContentVisitor& visitor);
  // The object's class test: whether it is of that class or one derived.
  virtual bool IsKindOf(const Entity& entity, EconomyEntityClass kind) const;
  // Whether this process runs the network server.
  virtual bool IsServer() const;
  virtual std::vector<EconomyNetworkPlayer> Players() const;
  virtual void SetPersonVariable(Entity& person, const char* name, bool value);
  // The current mission's name (its template without extension) and the
  // loaded world's name; empty without a mission.
  virtual std::string MissionName() const;
  virtual std::string WorldName() const;
  virtual void AddEntityNotice(void* user, EntityNotice notice);
  virtual void RemoveEntityNotice(void* user);
  virtual void AddEntityFlagNotice(void* user, EntityFlagNotice notice);
  virtual void RemoveEntityFlagNotice(void* user);
  // The world's vehicle creation: the new entity, announced to the
  // clients, or null.
  virtual Entity* CreateVehicle(const EconomyCreation& creation);
  // Deletes an object the economy made but cannot use.
  virtual void DeleteObject(Entity& entity);
  // Whether the position is sea or a pond.
  virtual bool IsWater(float x, float z) const;
  // The greater of the terrain height and the highest walkable surface.
  virtual float GroundHeight(float x, float z) const;
  // The position of the character the player's identity controls; false
  // when it has none.
  virtual bool ControlledCharacterPosition(int32_t networkId, Vector3& position) const;
  // Without a network server: the local player's character.
  virtual bool LocalCharacterPosition(Vector3& position) const;
  // The occupants of a vehicle's crew positions and its driver that are
  // human characters.
  virtual std::vector<Entity*> HumanCrew(Entity& vehicle);
  // The world clock now; all zero without a world.
  virtual EconomyWorldDate WorldDate() const;
  // Hands the date of the base file ("%d/%d/%d/%d/%d") to the network
  // server, which sets the world clock from it when the time persists.
  virtual void RestoreWorldDate(const std::string& date);
  // The world's list of its entity lists and their sizes, on the report log.
  virtual void ListContent();
};

// The installed world; never null.
IEconomyWorld& TheEconomyWorld();
// Installs one (null: the stand-in again) and returns the previous.
IEconomyWorld* InstallEconomyWorld(IEconomyWorld* world);
