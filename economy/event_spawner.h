#pragma once
// The spawners of the dynamic events. Each event type owns at most one
// primary spawner, chosen by its category, and may own a secondary one made
// from its chained event. The base keeps the record every kind shares and
// the gates of the initial spawn and of the per-tick restock. Each kind
// spawns in its own file: loot (loot_spawner.cpp), infected
// (infected_spawner.*), animals and vehicles (animal_vehicle_spawners.cpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"
#include "economy/economy_class.h"

class Entity;
class EconomyVariables;
class LootSpawnIndex;
class WRSpawner;
struct EconomyLink;
class WRLoot_Container;
class WRLoot_Group;
struct WRStatItem;
class ValuePackReader;
class ValuePackWriter;
struct CentralEconomySettings;
struct DynamicEventType;
struct InfectedZone;

// A float in [0, 1) for the economy's uniform draws.
using EventUniform = std::function<float()>;
float GlobalEventUniform();

// Marks an event's initial spawn taken; false when it was not pending.
bool TakeInitialSpawn(DynamicEventType& event);

// The event categories, in the order of the registry's table.
enum class EventCategory : int32_t {
  kNone = 0,
  kVehicle = 1,
  kStatic = 2,
  kLoot = 3,
  kInfected = 4,
  kAnimal = 5,
  kAmbient = 6,
};
inline constexpr int32_t kEventCategoryCount = 7;

class WRSpawner {
 public:
  // The settings give the kinds' switches and the log flags; without them
  // the defaults hold.
  WRSpawner(EventCategory category, int32_t repeat, const CentralEconomySettings* settings);
  virtual ~WRSpawner() = default;
  WRSpawner(const WRSpawner&) = delete;
  WRSpawner& operator=(const WRSpawner&) = delete;

  // kindName is the event's name after its category name, "Dummy" when
  // nothing follows; name is the prefix (if any) and kindName.
  void SetNames(std::string_view eventName, std::string_view categoryName,
                std::string_view prefix);

  // The kinds that keep zones (the infected) override these; the others
  // keep none.
  virtual InfectedZone* FindZone(const Vector3& position);
  // The zone whose centre is at the position (on the ground plane).
  virtual InfectedZone* FindZoneAt(const Vector3& position);
  virtual InfectedZone* CreateZone(const Vector3& position, float radius);
  virtual int32_t GetZoneCount() const { return 0; }
  // Drops a zone the spawner keeps; false when it keeps none such.
  virtual bool RemoveZone(InfectedZone&) { return false; }
  virtual void OnInit(DynamicEventType& event);
  // The common gate of the initial spawn.
  virtual void OnSpawnInitial(DynamicEventType& event);
  // The common gate of the restock.
  virtual void OnUpdate(DynamicEventType& event, float timeStep);
  // One byte: whether this is a secondary spawner.
  virtual void Save(ValuePackWriter& out) const;
  // False, and secondary cleared, on an exhausted stream or a 0 byte.
  virtual bool Load(ValuePackReader& in);
  virtual void SpawnInitial(DynamicEventType& event) = 0;
  virtual void Respawn(DynamicEventType& event) = 0;
  virtual bool ReadGlobals(const EconomyVariables& globals);
  virtual void BeginCount() {}
  virtual void EndCount() {}
  virtual bool CountEntity(Entity& entity);

  const std::string& Name() const { return name_; }
  const std::string& KindName() const { return kindName_; }
  uint32_t NameHash() const { return nameHash_; }
  EventCategory Category() const { return category_; }
  int32_t Repeat() const { return repeat_; }

  DynamicEventType* configEvent = nullptr;
  DynamicEventType* ownerEvent = nullptr;
  uint8_t enabled = 1;
  uint8_t secondary = 0;
  int32_t categoryIndex = -1;
  int32_t repeatCountdown = 0;
  // Set by a kind whose OnUpdate acts on an event that is not the round
  // robin's current one; the common OnUpdate does not.
  bool updatesEveryTick = false;
  // The draws of the kind's own spawning.
  EventUniform uniform = GlobalEventUniform;

 protected:
  // The index of the kind's entry among the settings' kinds.
  virtual int32_t SettingsEntry() const = 0;
  // "LootRespawner" and the like, for the status lines.
  virtual const char* LogName() const = 0;
  // Whether the kind sets the event's pending mark itself before spawning.
  virtual bool ArmsInitialSpawn() const { return true; }
  // Runs just before an enabled initial spawn.
  virtual void BeforeInitialSpawn() {}
  bool KindFlag(int32_t bit) const;
  bool LogFlag(int32_t bit) const;
  // The restock tests every kind shares: respawning permitted, the event
  // current and due, counted since its last spawn, with classes, and its
  // restock mode allowing one more.
  bool RestockDue(const DynamicEventType& event) const;

 private:
  std::string name_;
  std::string kindName_;
  uint32_t nameHash_ = 0;
  EventCategory category_;
  int32_t repeat_;
  const CentralEconomySettings* settings_;
};

// The spawner of the "Loot" category: keeps the map's loot at the types'
// nominal counts in the static groups of the loot manager, and fills a new
// event object's group.
class WRSpawnerLoot final : public WRSpawner {
 public:
  // Within this of a player no group takes loot.
  static constexpr float kPlayerAvoidance = 50.0f;

  explicit WRSpawnerLoot(const CentralEconomySettings* settings);
  ~WRSpawnerLoot() override;
  void SpawnInitial(DynamicEventType& event) override;
  void Respawn(DynamicEventType& event) override;
  bool ReadGlobals(const EconomyVariables& globals) override;
  // Takes the debug object's two bytes.
  void BeforeInitialSpawn() override;

  // Places one item of the type in the first accepting static group from a
  // random group in a random direction; true on success.
  bool TrySpawnType(WRStatItem& type, bool emptyOnly, bool skipFull);
  bool GroupAccepts(const WRStatItem& type, const WRLoot_Group& group, const Vector3& centre,
                    float rangeSquared, bool emptyOnly, bool skipFull) const;
  // The item at a free point of the container; null when refused.
  Entity* SpawnInContainer(WRLoot_Container& container, WRStatItem& type);
  // One item of every type that fits into the group; true when any was
  // placed. The spawn id is not used.
  bool ForceLootSpawn(DynamicEventType& event, WRLoot_Group& group, int32_t spawnId);
  // Whether a type may spawn now in the loot manager's data mode.
  static bool MaySpawnNow(const WRStatItem& type, EconomyDataMode mode);

  int32_t respawnLimit = 50;
  int32_t respawnTypes = 10;
  int32_t respawnAttempt = 2;
  int32_t spawnInitial = 1200;
  int32_t searchCursor = 0;
  int32_t respawnedCount = 0;
  uint8_t markProxies = 0;
  uint8_t startRestockOnInit = 0;
  // The search visits only the groups that could ever take the type
  // (the same draws and the same first group as the walk over all of them).
  bool indexedSearch = true;

 protected:
  int32_t SettingsEntry() const override;
  const char* LogName() const override { return "LootRespawner"; }

 private:
  // The group's index among the static groups that takes the type, -1 when
  // none; searchCursor ends on it.
  int32_t FindGroup(const WRStatItem& type, const Vector3& centre, float rangeSquared,
                    bool emptyOnly, bool skipFull);
  // The changing part of the group test.
  bool GroupHasRoom(const WRLoot_Group& group, const Vector3& centre, float rangeSquared,
                    bool emptyOnly, bool skipFull) const;

  std::unique_ptr<LootSpawnIndex> index_;
};

// Keeps the herds of an "Animal" event, spawned by the AI gameplay module
// from the herd configuration named by the spawner's kind name.
class WRSpawnerAnimals final : public WRSpawner {
 public:
  static constexpr float kRecountPeriod = 3.0f;

  explicit WRSpawnerAnimals(const CentralEconomySettings* settings)
      : WRSpawner(EventCategory::kAnimal, 1, settings) {
    // The herd recount runs on every tick.
    updatesEveryTick = true;
  }
  void SpawnInitial(DynamicEventType& event) override;
  void Respawn(DynamicEventType& event) override;
  void OnUpdate(DynamicEventType& event, float timeStep) override;
  bool ReadGlobals(const EconomyVariables& globals) override;
  // Spawns that many herds; answers the animals spawned.
  int32_t SpawnHerds(DynamicEventType& event, int32_t herds);

  uint8_t configFound = 1;
  int32_t herdCount = 0;
  int32_t herdTarget = 0;
  int32_t respawnLimit = 50;
  float recountTimer = 0.0f;

 protected:
  int32_t SettingsEntry() const override;
  const char* LogName() const override { return "AnimalRespawner"; }
};

// Places and restocks the main objects of "Vehicle" and "Static" events at
// the event's own positions or around players.
class WRSpawnerVehicle final : public WRSpawner {
 public:
  // The most players one respawn places around.
  static constexpr int32_t kMaxPlayersPerRespawn = 10;
  static constexpr int32_t kPositionModeMask = 0x300;
  static constexpr int32_t kOwnPositions = 0x100;
  static constexpr int32_t kAroundPlayers = 0x200;
  static constexpr int32_t kRandomInitialCount = 0x1;

  WRSpawnerVehicle(EventCategory category, const CentralEconomySettings* settings)
      : WRSpawner(category, 1, settings) {}
  void SpawnInitial(DynamicEventType& event) override;
  void Respawn(DynamicEventType& event) override;
  // A point in the square of half-size cleanupradius around the player,
  // pushed saferadius away from it, on the terrain.
  Vector3 PointNearPlayer(const DynamicEventType& event, float playerX, float playerZ);


 protected:
  int32_t SettingsEntry() const override;
  const char* LogName() const override { return "VehicleRespawner"; }
  // A vehicle event arms its own mark.
  bool ArmsInitialSpawn() const override { return false; }
};
