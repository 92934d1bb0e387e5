#pragma once
// The single object that holds the whole loot economy of a running server:
// the loot manager, the storage state, the type records, the dynamic events,
// the player tracker, the clean-up queue, the debug object, the storage
// categories, the job tree its tick runs, the name tables and the classes.
// It exists from the storage layer's start-up sequence until the shutdown;
// Get() is null before and after. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/central_economy.h"
#include "core/math/vector3.h"
#include "economy/economy_job.h"
#include "economy/int_key_hash_map.h"

class CleanupQueue;
class DynamicEvents;
class EconomyBaseFileToken;
class EconomyDebug;
class EconomyStorageWriter;
class EconomyTracker;
class EconomyVariables;
class StorageFileWriter;
class Entity;
class WRClassHierarchy;
class WRLoot;
class WRLoot_Group;
class WRLoot_Point;
class WRNameTable;
class WRStorage;
class StoredObjectStream;
struct WRItem;
struct CentralEconomySettings;
struct EconomyLink;
struct WRClass;
struct WRStatItem;
struct WRStorageCategory;

// Decides which classes may fill a loot spawn: the loot matching test.
class LootClassFilter {
 public:
  virtual ~LootClassFilter() = default;
  virtual bool Accepts(int32_t category, const std::vector<int32_t>& tags) const = 0;
};

class CentralEconomy final : public ICentralEconomy {
 public:
  // The job ids.
  enum JobId : int32_t {
    kRootJob = 0,
    kBeginJob = 1,
    kEstimateJob = 2,
    kCleanupJob = 3,
    kMassRespawnJob = 4,
    kUpdateJob = 5,
    kDynamicEventsJob = 6,
    kSaveJob = 7,
    kSaveContentJob = 8,
    kSaveBaseJob = 9,
    kSavePlayerJob = 10,
    kStatsJob = 11,
    kDatabaseSyncJob = 12,
    kStatisticsSyncJob = 13,
  };
  // The save flags.
  enum SaveFlag : int32_t {
    kSaveCore = 0x2,
    kSaveTypes = 0x4,
    kSaveBase = 0x8,
    kSaveDynamicEvents = 0x10,
    kSaveDynamic = 0x20,
    kSaveStatic = 0x40,
    kSaveAnimals = 0x80,
    kSaveZombies = 0x100,
    kSaveVehicles = 0x200,
    kSaveWrecks = 0x400,
    kSaveContainers = 0x800,
    kSaveRandoms = 0x1000,
    kSaveBuilding = 0x4000,
    kSaveHouses = 0x8000,
    kSavePlayer = 0x10000,
    // Every cell of a split category at once instead of the next one.
    kSaveAllCells = 0x100000,
    // The flags come from the save rotation.
    kSaveFromRotation = 0x200000,
  };
  static constexpr int32_t kCategoryFlags = 0x1FFE0;
  static constexpr int32_t kFileFlags = kSaveCore | kSaveTypes | kSaveBase | kSaveDynamicEvents;
  static constexpr int32_t kSaveContentFlags = 0x21FFE4;
  static constexpr int32_t kSaveBaseFlags = kSaveCore | kSaveBase | kSaveDynamicEvents;
  static constexpr int32_t kSaveEverythingFlags = 0x11FFFE;
  static constexpr std::array<int32_t, 16> kSaveRotation = {
      kSaveDynamic,       kSaveDynamic, kSaveDynamic,    kSaveStatic,   kSaveAnimals, kSaveZombies,
      kSaveVehicles,      kSaveWrecks,  kSaveContainers, kSaveBuilding, kSaveHouses,  kSavePlayer,
      kSaveDynamicEvents, kSaveBase,    kSaveTypes,      kSaveCore};

  // The existing economy, else a new one made the process's (and the core's
  // through SetCentralEconomy).
  static CentralEconomy& Create();
  // Destroys the economy if there is one; Get() is null afterwards.
  static void Destroy();
  // The economy, or null before Create and after Destroy.
  static CentralEconomy* Get();

  // The lower-case singular name of a kind entry, "invalid" outside 1 to 12.
  static const char* KindName(int32_t kind);
  // Sets the settings' queue time from the global "QueueTimeSameServer"
  // (30 when absent) and answers it.
  static int32_t ReadQueueTimeSameServer(CentralEconomySettings& settings,
                                         const EconomyVariables& globals);

  ~CentralEconomy() override;
  CentralEconomy(const CentralEconomy&) = delete;
  CentralEconomy& operator=(const CentralEconomy&) = delete;

  float GetRunningTotal() const override { return totalTime_; }

  void SetWorldSize(float size);
  float WorldSize() const { return worldSize_; }

  void AddClass(std::unique_ptr<WRClass> economyClass);
  // Restored classes keep the hash stored with them.
  void AddClassWithHash(std::unique_ptr<WRClass> economyClass, uint32_t hash);
  WRClass& CreateRootClass();
  WRClass* RootClass() const { return rootClass_; }
  WRClass* GetClass(int32_t index) const;
  int32_t ClassCount() const { return static_cast<int32_t>(classes_.size()); }
  WRClass* FindClass(std::string_view name) const;
  WRClass* FindClassByHash(uint32_t hash) const;
  WRStorageCategory* FindStorageCategory(int32_t index) const;
  // A new link for the named type's record; null when there is none.
  std::unique_ptr<EconomyLink> CreateItemLink(std::string_view typeName);
  std::unique_ptr<EconomyLink> CreateItemLink(WRStatItem& type);
  // Appends, in class order, the spawnable classes the filter accepts.
  void CollectLootClasses(const LootClassFilter& filter, std::vector<WRClass*>& out) const;
  // Writes cfgSpawnableTypes.xml of the mission folder from the classes.
  bool ExportSpawnableTypes();
  // The proxy type census around the settings' centre (the whole world
  // square when it and the radius are 0): every building of a loot group's
  // type registers its loot positions. False when skipped.
  bool ExportTypes();
  // One report-log line per class: "%03d %s".
  void ListClasses() const;

  // The world's notices of an entity entering its slow lists and leaving it.
  void OnObjectAdded(Entity& entity);
  WRLoot_Group* OnObjectRemoved(Entity& entity);

  // Spawn operations. Each answers the new entity, or null off the server,
  // into water, without a free spot or when the type cannot be made. The
  // last flag goes to the world's entity creation: the navigation mesh is
  // updated around a new entity that asks for it. Counted spawns mark the
  // entity as the economy's (source kinds 5, 4, 3, 2) and raise the type's
  // spawn count.
  Entity* SpawnAnimal(const Vector3& position, std::string_view typeName, void* aiGroup,
                      bool counted, bool updateNavMesh);
  Entity* SpawnCharacter(const Vector3& position, std::string_view typeName, bool counted,
                         bool updateNavMesh);
  // A heading of 0 or less (degrees) is drawn at random.
  Entity* SpawnVehicleObject(const Vector3& position, float heading, std::string_view typeName,
                             bool counted, bool updateNavMesh);
  // A loot item of a type at a free position; setUp also counts it.
  Entity* SpawnItem(const Vector3& position, int32_t placementValue, std::string_view typeName,
                    bool setUp, bool placeOnSurface, bool lift, bool updateNavMesh);
  // A loot item of a class at a loot point; setUp also counts it, on the
  // map too when the type counts map objects.
  Entity* SpawnLootAt(WRClass& economyClass, WRLoot_Point& point, bool setUp,
                      bool placeOnSurface, bool lift, bool updateNavMesh);
  // Attaches the class's attachments and fills its cargo; answers the
  // attachments made.
  int32_t FillContents(Entity& entity, const WRClass& economyClass);
  // A navigation mesh point within 0.5 m; true while there is no mesh.
  bool IsOnNavMesh(const Vector3& position) const;
  // "NONE" 0, "CARGO" 1, "FLY" 2, "FORM" 3, "CAN_COLLIDE" 4 (any letter
  // case); -1 for another name.
  static int32_t LookUpPlacementFlag(std::string_view name);

  // Reads one stored record and makes its object: at the top level of a
  // category file (no parent), or inside the parent being restored
  // (intoParent; mode 1 its cargo at (a, b), 2 the building's cargo
  // container a at (b, c), 3 its attachment slot a). A failed record is
  // skipped to its end offset, so the next one reads; a record whose end
  // offset does not lie after its start inside the file ends the file.
  // Answers whether the record's object was made (or needed none).
  bool RestoreStorage(WRItem& record, StoredObjectStream& in, Entity* parent, bool intoParent,
                      int32_t mode, int32_t a, int32_t b, int32_t c);
  // The houses file: the doors and house states of the map's buildings.
  bool SaveHouses();
  void RestoreHouses();
  // The houses file's records: each building found by its id reads its
  // state; one whose building is gone is skipped by its end offset. Stops
  // at the terminator or at an end offset outside the file. Answers the
  // houses read.
  int32_t ReadHousesContent(StoredObjectStream& in);

  // The clean-up's visitor: whether the head request marked or removed the
  // entity.
  bool CleanupLifetimes(Entity& entity);
  void ReadCleanupGlobals(const EconomyVariables& globals);

  // Advances the economy by dt and runs the job tree once.
  void Tick(float dt);
  // One step of an estimate pass over the band [start, end) of the world's
  // edge; true when the step does not begin a pass and none is running.
  bool EstimateStep(float elapsed, float start, float end);
  // The save dispatcher: the files the flags name (the next of the
  // rotation with kSaveFromRotation, the base file always otherwise) are
  // built here and handed to the writer thread, the base file last. False
  // when a file could not be built; a later write failure is logged with
  // its path. Nothing while the economy is inactive.
  bool Save(int32_t flags);
  // The same, then waits until the writer thread has every file on disk;
  // false when any file of the economy failed since the last wait.
  bool SaveAndWait(int32_t flags);
  // The writer thread while a save hands its files over, else null: a file
  // saved outside Save is committed at once.
  StorageFileWriter* SaveWriter() const;
  void AddBeginJob();
  void AddMassRespawnJob();

  EconomyJob& Jobs() { return *jobs_; }
  bool IsReady() const { return ready_; }
  bool IsEstimating() const { return estimating_; }
  int32_t SaveRotationStep() const { return saveRotationStep_; }
  // Sets every storage category's paths below the storage root of the
  // instance and mission.
  void UpdateStoragePaths();
  // The base file: the categories' rotation steps and the world date.
  bool SaveBaseFile();
  // After the strict check; takes over the stored steps and hands the date
  // on.
  bool LoadBaseFile();
  // The core file: the three name tables and every class record.
  bool SaveCoreFile();
  // Into an economy without classes, from the copy written last that passes
  // the strict check; false, with nothing changed, when no copy is whole and
  // consistent (the classes are then built from the configuration).
  bool LoadCoreFile();
  // Replaces the writer of the economy's files (null: its own).
  void SetStorageWriter(std::unique_ptr<EconomyStorageWriter> writer);

  WRLoot& Loot() { return *loot_; }
  WRStorage& Storage() { return *storage_; }
  WRClassHierarchy& ClassHierarchy() { return *classHierarchy_; }
  DynamicEvents& Events() { return *dynamicEvents_; }
  EconomyTracker& Tracker() { return *tracker_; }
  CleanupQueue& Cleanup() { return *cleanupQueue_; }
  EconomyDebug& Debug() { return *debug_; }
  WRNameTable& CategoryNames() { return *categoryNames_; }
  WRNameTable& TagNames() { return *tagNames_; }
  WRNameTable& ClassNames() { return *classNames_; }
  const EconomyBaseFileToken& BaseFileToken() const { return *baseFileToken_; }

 private:
  class OwnStorageWriter;

  CentralEconomy();
  void BuildJobTree();
  void AppendClass(std::unique_ptr<WRClass> economyClass, bool hasKey, uint32_t hash);
  bool SaveFiles(int32_t flags);

  bool RunEstimate(float elapsed, EconomyJob& job);
  bool RunCleanup(float elapsed, EconomyJob& job);
  bool RunMassRespawn(float elapsed);
  bool RunSavePlayers();
  bool RunDatabaseSync();
  bool RunCycleReport();
  Entity* SpawnOnGround(const Vector3& position, std::string_view typeName, void* aiGroup,
                        bool counted, bool updateNavMesh, bool animal);
  Entity* SpawnLoot(WRClass* economyClass, WRLoot_Point* point, const Vector3& position,
                    int32_t placementValue, std::string_view typeName, bool setUp,
                    bool placeOnSurface, bool lift, bool updateNavMesh);

  float worldSize_ = 0.0f;
  std::unique_ptr<EconomyBaseFileToken> baseFileToken_;
  std::unique_ptr<WRLoot> loot_;
  std::unique_ptr<WRStorage> storage_;
  std::unique_ptr<WRClassHierarchy> classHierarchy_;
  std::unique_ptr<DynamicEvents> dynamicEvents_;
  std::unique_ptr<EconomyTracker> tracker_;
  std::unique_ptr<CleanupQueue> cleanupQueue_;
  std::unique_ptr<EconomyDebug> debug_;
  float totalTime_ = 0.0f;
  bool ready_ = false;
  bool estimating_ = false;
  int32_t saveRotationStep_ = 0;
  std::vector<std::unique_ptr<WRStorageCategory>> storageCategories_;
  std::unique_ptr<EconomyJob> jobs_;
  std::unique_ptr<WRNameTable> categoryNames_;
  std::unique_ptr<WRNameTable> tagNames_;
  std::unique_ptr<WRNameTable> classNames_;
  WRClass* rootClass_ = nullptr;
  std::vector<std::unique_ptr<WRClass>> classes_;
  IntKeyHashMap<WRClass> classLookup_;
  std::unique_ptr<EconomyStorageWriter> storageWriter_;
  std::unique_ptr<StorageFileWriter> fileWriter_;
  bool handingOver_ = false;
};
