#pragma once
// The type records of the economy's classes: one WRStatItem per class that
// can exist in the world, kept by the 37-hash of the lower-case class name
// (its class id), with what a counting pass found of it, the per-kind
// totals of the world, the restock choice among them, the types file, the
// back end's type settings and the statistics and CSV reports.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "economy/int_key_hash_map.h"

class Entity;
class StorageFileWriter;
class WRLoot;
class ValuePackReader;
class ValuePackWriter;
struct WRClass;
struct WRStorageCategory;

// The per-type record.
struct WRStatItem {
  // Flag bits.
  static constexpr int32_t kDoesNotSpawn = 0x1;
  static constexpr int32_t kTouched = 0x2;
  static constexpr int32_t kClassExists = 0x4;
  static constexpr int32_t kTracked = 0x10;
  static constexpr int32_t kMissing = 0x20;
  static constexpr int32_t kFromBackEnd = 0x40;
  static constexpr int32_t kHasLootGroups = 0x80;
  static constexpr int32_t kCountsWithoutNominal = 0x100;

  // What the restock choice reads of every type comes first, in one cache
  // line.
  int32_t flags = kClassExists | 0x8;
  bool candidate = true;
  int32_t nominal = 0;
  int32_t count = 0;
  int32_t cost = 100;
  float restockTimer = 0.0f;
  WRClass* economyClass = nullptr;
  int32_t classId = 0;
  std::vector<int32_t> tags;
  float lifetime = 1800.0f;
  float restock = 0.0f;
  int32_t cargo = 0;
  int32_t attachment = 0;
  int32_t player = 0;
  int32_t infected = 0;
  int32_t animal = 0;
  int32_t vehicle = 0;
  int32_t minimum = 1;
  int32_t maximum = 10;
  int32_t quantityMinimum = -1;
  int32_t quantityMaximum = -1;
  // The first is the count of objects the economy spawned.
  int32_t storedFirst = 0;
  int32_t storedSecond = 0;
  // Index into the category names; -1 for none.
  int32_t category = -1;
  int32_t countFlags = 7;
  // The area flags a group must share (area flag mode; above 255 only).
  int32_t areaFlags = 0;
  // The usage and value flags of the offline types file.
  int32_t usageFlags = 0;
  int32_t valueFlags = 0;
  // Objects of the type the clean-up removed.
  int32_t cleanedUp = 0;
};

// The six loot-position figures of a type from the spawn analysis: houses,
// selections, slots and the free ones of each.
using EconomyTypePositions = std::array<int32_t, 6>;

class WRClassHierarchy {
 public:
  // Where a counted object was found.
  enum PlaceCode : int32_t {
    kOnMap = 1,
    kInMapCargo = 2,
    kAttachedOnMap = 3,
    kPlayer = 4,
    kInPlayerCargo = 5,
    kAttachedToPlayer = 6,
    kPlayerContents = 7,
    kInfected = 8,
    kInfectedContents = 11,
    kAnimal = 12,
    kAnimalContents = 15,
    kVehicle = 16,
    kVehicleContents = 19,
    kMapContents = 20,
  };
  // The count code of an estimate pass.
  static constexpr int32_t kEstimateCount = kOnMap;
  static constexpr int32_t kKindCount = 13;
  // The kind of the players' characters.
  static constexpr int32_t kPlayerKind = 12;
  // The report lines' headers.
  static constexpr const char* kRestockHeader = "Class,Nominal,Count,Total,Delay,Restock";
  static constexpr const char* kPositionsHeader =
      "Class,Nominal,Total,Houses,Selections,Slots,FreeHouses,FreeSelections,FreeSlots";
  static constexpr const char* kPlacesHeader =
      "Class,Nominal,Total,Map,Cargo,Attachment,Player,Infected,Animal,Vehicle";

  WRClassHierarchy();
  ~WRClassHierarchy();

  // Every restock timer above 0 runs down by dt.
  void Tick(float dt);
  // A new record for the class (flag 0x4 from its public bit, 0x1 from its
  // crafted bit); null, with an assertion line through ErrF, when its id is
  // already present.
  WRStatItem* Register(WRClass& economyClass);
  // The type record of a stored object's class: the present one, else a
  // new one for the economy's class of that id; null, with a line, when
  // the economy has no such class.
  WRStatItem* RegisterClass(std::string_view className);
  WRStatItem* FindType(std::string_view typeName);
  WRStatItem* FindTypeById(int32_t classId) const;
  // The class id of a registered name, else 0.
  int32_t ClassIdOf(std::string_view name) const;
  int32_t TypeCount() const { return static_cast<int32_t>(types_.Used()); }
  // Calls visit(WRStatItem&) in map order; visit adds no type.
  template <typename Visit>
  void ForEachType(Visit visit) const {
    for (WRStatItem* type : Ordered()) visit(*type);
  }

  // Every current per-kind total and every type's counts become 0.
  void ResetCounts();
  // Counts the object found at the place (PlaceCode) into its type and
  // kind and walks its contents, or hands it to the tracker (and the
  // dynamic events for a tracked type); false when it is not an entity
  // with an inventory or its type has no record.
  bool CountObject(Entity& entity, int32_t placeCode, float time);
  // Files the objects in the entity's cargo and attached to it, and what
  // they carry, under the contents code (kPlayerContents and the like).
  void FileContents(Entity& entity, int32_t contentsCode, float time);
  // The end of a counting pass: the missing marks, the report asked for
  // once, and the totals kept as the previous ones.
  void ReportTotals();
  // At start-up: each type's tags and loot-group mark from its class.
  void SyncWithClasses(const WRLoot& loot);
  // The statistics record sent to the back end.
  void WriteStatistics(ValuePackWriter& out) const;
  // The statistics-sync job: the types exported and read as the settings
  // ask, then the sync marked requested.
  void RequestStatisticsSync();
  bool SyncRequested() const { return syncRequested_; }
  // Set by the economy admin command "status": the next report lists the
  // totals.
  void RequestReportOnce() { reportOnce_ = true; }
  // Set by the player tracker during a pass.
  void SetTrackerCounts(int32_t players, int32_t items) {
    playersCounted_ = players;
    itemsCounted_ = items;
  }
  int32_t CurrentTotal(int32_t kind) const { return totals_[static_cast<size_t>(kind)].current; }
  int32_t PreviousTotal(int32_t kind) const { return totals_[static_cast<size_t>(kind)].previous; }

  // The type's total: map, attached, vehicle, animal and infected objects,
  // with cargo and player objects unless its count flags already put them
  // into the map count.
  static int32_t Total(const WRStatItem& type);
  // The CSV report lines, types in map order, each ending in "\r\n".
  void WriteRestockLines(std::string& out) const;
  void WritePositionLines(
      std::string& out,
      const std::function<EconomyTypePositions(const WRStatItem&)>& positions) const;
  // With missingOnly only the types below a nominal above 0 that may spawn
  // in the data mode.
  void WritePlaceLines(std::string& out, bool missingOnly, bool separateData) const;
  // The loot spawner's next type: the qualifying type with the highest
  // score (nominal - count) x cost among the missing ones, the first met in
  // map order on a tie; null when none scores above 0.
  WRStatItem* NextRespawnCandidate();
  // The types file of the central economy, when there is one; handed to
  // its writer thread during a save.
  bool SaveTypesFile();
  // The central economy's types file read back, each class found in the
  // economy's class table; false without an economy or a valid copy.
  bool LoadTypesFile(bool autoFix);

  // The types file's content: int32 N, then per type in map order its class
  // id, map count, min, max, cost, the two stored values, category,
  // lifetime, restock and restock timer, 4 bytes each. Clears the dirty flag.
  void WriteTypes(ValuePackWriter& out);
  // Replaces every record with those of the content, each class found by
  // its id (null when unknown); false, with the records as they were, when
  // the content is cut or its count exceeds the bytes.
  [[nodiscard]] bool ReadTypes(ValuePackReader& in,
                               const std::function<WRClass*(int32_t classId)>& classById);
  // The types file of the category: written atomically, advancing its copy;
  // read from the copy written last that passes the check.
  bool SaveTypes(WRStorageCategory& category, int32_t lootHistory,
                 StorageFileWriter* writer = nullptr);
  bool LoadTypes(const WRStorageCategory& category, int32_t lootHistory, bool autoFix,
                 const std::function<WRClass*(int32_t classId)>& classById);
  bool IsDirty() const { return dirty_; }

  // The type settings the back end sends: a raw int32 record count, then
  // per record the class id, flags and lifetime as value-pack integers and
  // one byte giving the length of the rest; that rest holds, unless flags
  // bit 0x80 is set, nominal, restock, min, max, quantmin, quantmax and
  // cost. Records of unknown types are skipped by their length. False when
  // the buffer ends inside a record (the records before it stay applied).
  bool LoadBackEndTypes(const uint8_t* data, size_t size);
  // When above 0 it replaces the lifetime of every type the back end sends.
  float lifetimeOverride = 0.0f;
  int32_t BackEndTypesNotFound() const { return backEndNotFound_; }
  int32_t LocalTypesNotSent() const { return localNotSent_; }
  // The class ids of the types the last type settings did not name, in map
  // order: the types the back end does not hold yet. Empty after settings
  // that were cut, so that no type the back end may hold is offered again.
  const std::vector<int32_t>& NewTypeIds() const { return newTypeIds_; }
  // The new types for the back end's import: a raw int32 count, then per
  // type its class name (a value-pack string, empty without a class) and
  // the eleven raw values of its types-file record.
  void WriteNewTypes(ValuePackWriter& out) const;

  // Objects counted since the cycle report last reset it.
  int32_t CountedInCycle() const { return countedInCycle_; }
  void ResetCountedInCycle() { countedInCycle_ = 0; }

 private:
  void File(std::unique_ptr<WRStatItem> type);
  // The types in map order, without the map's empty slots; made again
  // after the map changed.
  const std::vector<WRStatItem*>& Ordered() const;

  std::vector<std::unique_ptr<WRStatItem>> records_;
  IntKeyHashMap<WRStatItem> types_;
  mutable std::vector<WRStatItem*> ordered_;
  mutable bool orderedStale_ = false;
  bool dirty_ = false;
  int32_t backEndNotFound_ = 0;
  int32_t localNotSent_ = 0;
  std::vector<int32_t> newTypeIds_;
  int32_t countedInCycle_ = 0;

  struct KindTotal {
    int32_t current = 0;
    int32_t previous = 0;
  };
  std::array<KindTotal, kKindCount> totals_{};
  int32_t playersCounted_ = 0;
  int32_t itemsCounted_ = 0;
  bool syncRequested_ = false;
  bool reportOnce_ = false;
};
