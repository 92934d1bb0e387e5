#pragma once
// The registry of the dynamic event types with their spawners. The types
// with their children and positions are kept (the back end or the offline
// events file fill them), get their category from their name and their
// spawners from it, spawn their objects, drive their spawners by a round
// robin and count their objects (event_spawning.cpp) and keep their state
// in the events file (event_state_file.cpp).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "economy/event_spawner.h"

class DynamicEvents;
class Entity;
class IEconomyWorld;
class ParamClass;
class StorageFileWriter;
class ValuePackWriter;
struct WRStorageCategory;
class ValuePackReader;
class WRClassHierarchy;
class WRLoot_Group;
struct WRClass;
struct WRLoot_ContainerDef;

// The most an event keeps of what outside files give it.
inline constexpr size_t kMaxEventPositions = 65536;
inline constexpr size_t kMaxEventChildren = 4096;


// One spawnable class of an event.
struct DynamicEventChild {
  int32_t count = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t lootMinimum = 0;
  int32_t lootMaximum = 0;
  int32_t flags = 0;
  // The economy name hash of the class (the name itself is not kept).
  uint32_t type = 0;
};

struct DynamicEventPosition {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  // Degrees; -1 when none was given.
  float angle = -1.0f;
};

// The restock mode bits of DynamicEventType::flags. The modes that respect
// a child's max still restock the event but stop each child at its max.
namespace event_restock {
inline constexpr int32_t kModeMask = 0xF0000;
inline constexpr int32_t kBelowMax = 0x10000;
inline constexpr int32_t kAlways = 0x20000;
inline constexpr int32_t kBelowMaxRespectingChild = 0x40000;
inline constexpr int32_t kAlwaysPlain = 0x80000;
}  // namespace event_restock

// One kind of dynamic event, owned by the registry.
struct DynamicEventType {
  std::string name;
  uint32_t nameHash = 0;
  int32_t flags = 0;
  int32_t waves = 0;
  int32_t lastCounted = 0;
  int32_t currentCount = 0;
  int32_t nominal = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  float lifetime = 0.0f;
  float restock = 0.0f;
  // Seconds since the last spawn.
  float timer = 0.0f;
  float safeRadius = 0.0f;
  float distanceRadius = 0.0f;
  float cleanupRadius = 0.0f;
  bool initialSpawnPending = true;
  bool currentInRoundRobin = false;
  bool spawnedSinceCount = true;
  // Set when a spawn found no children: the spawners stop trying.
  bool noClasses = false;
  bool spawnersMade = false;
  bool countComplete = false;
  // The place in the registry.
  int32_t index = -1;
  std::vector<DynamicEventChild> children;
  std::vector<DynamicEventPosition> positions;
  // Set once positions beyond the cap were dropped (said once).
  bool positionsCut = false;
  // The event this one chains to (its name hash, 0 for none).
  uint32_t chainedNameHash = 0;
  DynamicEventType* chainedEvent = nullptr;
  std::unique_ptr<WRSpawner> primarySpawner;
  std::unique_ptr<WRSpawner> secondarySpawner;
  // The registry that owns the type.
  DynamicEvents* registry = nullptr;

  // Sets the name and its hash together.
  void SetName(std::string_view text);
  // The child of that class hash, else null.
  DynamicEventChild* FindChild(uint32_t type);
  // Adds the child unless one of its class hash is present; answers whether
  // it was added.
  bool AddChild(const DynamicEventChild& child);
  bool HasChildClass(uint32_t type) const;
  // Null without children, the only one without a draw, else a uniform
  // draw; the same for the positions.
  DynamicEventChild* PickChild(const EventUniform& uniform = GlobalEventUniform);
  DynamicEventPosition* PickPosition(const EventUniform& uniform = GlobalEventUniform);
  // Take the spawner out of the registry's list and destroy it.
  void DeletePrimarySpawner();
  void DeleteSecondarySpawner();
  bool HasInfectedZoneSpawner() const;
  // The spawners' initial spawn: the primary's with this event, the
  // secondary's with the chained event.
  void NotifyPositionsLoaded();
  // n swaps of two uniformly drawn positions.
  void ShufflePositions(const EventUniform& uniform = GlobalEventUniform);
};

// The pairs of positions of a and b closer than range, each logged.
int32_t ClosePosition(const DynamicEventType& a, const DynamicEventType& b, float range);

// A row of the category table: the name prefix and its category.
struct EventCategoryRow {
  std::string_view name;
  EventCategory category;
};

class DynamicEvents {
 public:
  // The kinds' switches and the log flags come from the settings; without
  // them the defaults hold. The settings outlive the registry.
  explicit DynamicEvents(const CentralEconomySettings* settings = nullptr);
  ~DynamicEvents();
  DynamicEvents(const DynamicEvents&) = delete;
  DynamicEvents& operator=(const DynamicEvents&) = delete;

  static const std::array<EventCategoryRow, kEventCategoryCount>& Categories();

  // A new type with the defaults and the next index.
  DynamicEventType& AddType();
  // The type of exactly that name (letter case counts), else a new one so
  // named.
  DynamicEventType& FindOrAddType(std::string_view name);
  DynamicEventType* FindType(std::string_view name);
  DynamicEventType* FindTypeByNameHash(uint32_t hash);
  // The first type with a child of the entity's configuration type (only
  // entities with an inventory have one).
  DynamicEventType* FindTypeOfEntity(const Entity& entity, const IEconomyWorld& world);
  WRSpawner* FindSpawner(uint32_t nameHash);
  int32_t TypeCount() const { return static_cast<int32_t>(types_.size()); }
  DynamicEventType& Type(int32_t index) { return *types_[static_cast<size_t>(index)]; }
  // The sums over every type, for the load summaries.
  int32_t CountChildren() const;
  int32_t CountPositions() const;
  // The back end's event record: raw int32 count, then per event its name,
  // ten integers (waves, nominal, min, max, lifetime, restock, saferadius,
  // distanceradius, cleanupradius, flags), a raw int32 child count and six
  // integers per child (class hash, min, max, lootmin, lootmax, flags).
  // Counts never negative and max never below min; a child of a present
  // class updates it. False when the record is cut or a count exceeds the
  // bytes left.
  [[nodiscard]] bool ReadTypesRecord(ValuePackReader& reader);
  // After the types were read: the type record of every child's class
  // hands its objects to the events (flag 0x10; 0x4 and 0x8 cleared) and
  // takes the event's lifetime.
  void MarkEventClasses(WRClassHierarchy& types);
  // The first row, in table order, whose non-empty name begins the type's
  // name; the row of no category otherwise.
  static const EventCategoryRow& CategoryOf(const DynamicEventType& type);
  // A spawner of the config event's category, owned by the caller and
  // listed here, named tag and the name after the category; null with a
  // line for a category without spawners.
  std::unique_ptr<WRSpawner> CreateSpawner(DynamicEventType& configEvent,
                                           DynamicEventType& owner, std::string_view tag);
  // Links every type to its chained event and makes the spawners of the
  // types that have none yet; false when a spawner could not be made.
  bool ChainEvents();
  // The mission's cfgEventSpawns.xml: positions of the named events (x
  // and z finite and not negative, an angle only when finite and not
  // negative), then the
  // spawners are told. False when the file cannot be read or parsed.
  bool LoadEventSpawns();
  bool LoadEventSpawnsXmlText(const std::string& text);
  // The locations of cfgSpawns >> ServerEvents, then the spawners are told
  // and, when asked, the positions written as the mission's
  // cfgEventSpawns.xml. False without cfgSpawns (with a line).
  bool LoadSpawnDefinitions(const ParamClass& config, bool writeXml);
  bool LoadSpawnDefinitions();
  std::string EventSpawnsXmlText() const;
  bool WriteEventSpawnsXml() const;
  void NotifyPositionsLoaded();
  void ShufflePositions(const EventUniform& uniform = GlobalEventUniform);
  // Logs the close position pairs of every two events and their total,
  // which it answers.
  int32_t CheckSimilarPositions(float range) const;

  void AddSpawner(WRSpawner& spawner);
  // Order is not kept: the last takes its place.
  void RemoveSpawner(WRSpawner& spawner);
  const std::vector<WRSpawner*>& Spawners() const { return spawners_; }

  // Spawning. One object of the event at the position (its loot, its
  // infected zone), unless forced refused near players within the safe
  // radius, near recorded event objects (with checkOthers) and for a child
  // at its max in the restock modes that keep it; true when placed.
  bool SpawnEvent(DynamicEventType& event, const Vector3& position, float angle, bool force,
                  bool checkOthers);
  // SpawnEvent without force; on success the event's timer restarts and it
  // is marked spawned since the count.
  bool RestockSpawn(const Vector3& position, float angle, DynamicEventType& event,
                    bool checkOthers);
  // The type of exactly that name, forced and without the check of others.
  bool ForceSpawn(std::string_view eventName, const Vector3& position, float angle);
  // A loot-bearing object of the class filled by the first loot spawner;
  // true when loot was placed.
  bool SpawnTestGroup(std::string_view className, const Vector3& position, float angle);
  // The main object of an event: a character for infected and animal
  // classes, else a vehicle; its economy link names the event.
  Entity* CreateEventObject(DynamicEventType& event, WRClass* economyClass,
                            const Vector3& position, float angle, float lifetime);
  // The loot of the object's own group; answers the items placed.
  int32_t SpawnEventLoot(DynamicEventType& event, const DynamicEventChild& child, Entity& object,
                         float lifetime, const Vector3& position);
  // The loot of one container definition in the set: at most 10 attempts
  // per item of its lootmax; answers the items placed.
  int32_t FillEventContainer(DynamicEventType& event, const WRLoot_ContainerDef& container,
                             WRLoot_Group& set, float lifetime);
  void CreateInfectedZone(DynamicEventType& event, Entity& object, const Vector3& position);
  // One step of the round robin: each event stays current for its primary
  // spawner's repeat count of ticks; every spawner updates.
  void Tick(float dt);
  int32_t Cursor() const { return cursor_; }
  void InitSpawners();
  // Hands the economy's global variables to every event's primary spawner
  // and, when asked, to its secondary spawner too.
  void ReadSpawnerGlobals(const EconomyVariables& globals, bool secondaryToo);
  // The counting cycle: counts cleared, every live object of an event
  // counted (the infected its zone claims not), the counts kept.
  void BeginCount();
  void CountObject(Entity& entity);
  void EndCount();
  // With the event log flag: the types and their counts (report log).
  void DumpEventCounts() const;
  // Each event's name, spawner kind, state and repeat.
  void DumpEvent() const;
  // Above 0 it replaces the lifetime of what the events spawn.
  float lifetimeOverride = 0.0f;
  // The state file of the storage's events category: the spawn id, every
  // type with its positions and children, and each spawner's state in a
  // block that ends at a stored file offset.
  bool SaveFile();
  bool LoadFile(bool autoFix);
  bool SaveTypes(WRStorageCategory& category, int32_t lootHistory, StorageFileWriter* writer);
  // False when no copy opens; a file whose counts do not fit it or whose
  // records are cut is refused with a line (the types read before stay).
  bool LoadTypes(const WRStorageCategory& category, int32_t lootHistory, bool autoFix);
  void WriteState(ValuePackWriter& out) const;
  // contentStart is the file offset of the reader's first byte, against
  // which the blocks' end offsets are checked.
  bool ReadState(ValuePackReader& in, size_t contentStart, const std::string& path);

  // Raised after every successful event spawn; stored.
  int32_t currentSpawnId = 0;
  // Whether the events log their loading.
  bool logEvents = false;
  // The loot spawners among the listed spawners.
  std::vector<WRSpawnerLoot*> LootSpawners() const;

 private:
  bool EventLogging() const;

  const CentralEconomySettings* settings_;
  int32_t cursor_ = 0;
  std::array<int32_t, kEventCategoryCount> categoryCounters_{};
  std::vector<std::unique_ptr<DynamicEventType>> types_;
  std::vector<WRSpawner*> spawners_;
};
