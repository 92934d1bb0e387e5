#pragma once
// The storage of the world objects the economy owns: what a save writes
// into the category files (one record per object, split into area cells
// where the kind asks for it) and what a load makes of them again. The
// state of one save or load lives here: the current file's kind and cell
// area, the counts, and during a load the restored entities by persistent
// id with the navigation-mesh work queued after it. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "economy/int_key_hash_map.h"

class CentralEconomy;
struct Vector3;
class Entity;
class StoredObjectStream;
class ValuePackWriter;

class EconomyBaseFileToken {};

// One stored object as a save builds it and a load reads it.
struct WRItem {
  static constexpr int32_t kHasEvent = 0x20;
  static constexpr int32_t kVehicle = 0x40;
  static constexpr int32_t kCharacter = 0x80;
  static constexpr int32_t kBuilding = 0x100;
  static constexpr int32_t kNoData = 0x400;
  static constexpr int32_t kInZone = 0x800;

  int32_t typeHash = 0;
  int32_t eventId = 0;
  int32_t flags = 0;
  Entity* entity = nullptr;

  // Writes the record into the stream of the economy's current save; a
  // parent for a record nested in its payload. False when nothing was
  // written.
  static bool Save(WRItem& record, ValuePackWriter& out, Entity* parent);
};

// What a category file's load counted.
struct StorageLoadCounts {
  int32_t restored = 0;
  int32_t skipped = 0;
  int32_t withoutLifetime = 0;
};

class WRStorage {
 public:
  // The deepest a record may nest inside its parents' payloads.
  static constexpr int32_t kMaxNestingDepth = 32;
  // Every category, every cell.
  static constexpr int32_t kAllFlags = 0x11FFFE;
  static constexpr int32_t kAllCells = 0x100000;
  // The category of the houses file.
  static constexpr int32_t kHousesFlag = 0x8000;

  // One row of the save and load order.
  struct CategoryRow {
    int32_t flag;
    int32_t category;
    int32_t kindEntry;
    // The objects come from the landscape's static objects.
    bool staticObjects;
  };
  static const std::array<CategoryRow, 11>& Rows();

  WRStorage();
  ~WRStorage();
  WRStorage(const WRStorage&) = delete;
  WRStorage& operator=(const WRStorage&) = delete;

  // Set by the world's notices of new objects unless a file is being
  // restored.
  void MarkChanged() {
    if (!restoring_) changed_ = true;
  }
  bool IsChanged() const { return changed_; }
  bool IsRestoring() const { return restoring_; }

  // The categories of the flags' bits, in the order of the rows; with
  // kAllCells every cell of a split kind, else its next one. False when a
  // file could not be written.
  bool SaveCategories(int32_t flags);
  // Every category of the flags from its files, then the finish: the
  // restored entities' "EEOnAfterLoad" and the queued navigation-mesh work.
  bool LoadCategories(int32_t flags);
  // One object of the world's enumeration, when it lies in the current
  // cell and belongs to the current kind.
  void SaveObject(Entity& object);
  bool SaveItem(WRItem& record, ValuePackWriter& out, Entity* parent);

  // The restore's bookkeeping: an entity restored, a record skipped.
  void NoteRestored(Entity& entity);
  // Its navigation-mesh tiles are regenerated once the load is done.
  void QueueNavMeshUpdate(Entity& entity);
  void CountSkipped() { ++counts_.skipped; }
  void CountWithoutLifetime() { ++counts_.withoutLifetime; }
  void CountRestored() { ++counts_.restored; }
  // The counts of every load since the economy was made.
  const StorageLoadCounts& Counts() const { return counts_; }
  // While a cell file of a split kind is read: whether a top-level object
  // at the position lies on the low border the cell shares with a cell read
  // before it. Such an object is written into both files, and restored once.
  bool RestoredFromEarlierCell(const Vector3& position) const;
  // A top-level record of the file being restored that no longer matches
  // its type: its bytes (from its start to its end) are written again into
  // the same file by the next save, so that it is not lost while it cannot
  // be read.
  // storedAt is the file offset it was read at: the offsets it holds move
  // with it.
  void KeepRecord(std::span<const uint8_t> record, size_t storedAt);
  // The file being restored; empty outside a restore.
  const std::string& RestoringPath() const { return restoringPath_; }
  // Entered for each record restored; false beyond the nesting bound.
  bool EnterRecord();
  void LeaveRecord() { --depth_; }

  // One category file's content: the record count, then the records.
  void RestoreFile(CentralEconomy& economy, StoredObjectStream& in, const char* path);

  // The current file.
  int32_t savedCount = 0;
  int32_t restoredCount = 0;
  ValuePackWriter* stream = nullptr;
  int32_t kindEntry = 0;
  // x minimum, z minimum, x maximum, z maximum of the current cell.
  std::array<float, 4> area{0.0f, 0.0f, 0.0f, 0.0f};

 private:
  bool SaveCategory(CentralEconomy& economy, const CategoryRow& row, bool allCells);
  bool SaveFile(CentralEconomy& economy, const CategoryRow& row, int32_t cell);
  void LoadCategory(CentralEconomy& economy, const CategoryRow& row);
  void SetArea(float worldSize, int32_t cellsPerSide, int32_t cell);
  void FinishLoad();

  bool changed_ = false;
  bool restoring_ = false;
  // The current cell's low x and low z borders are shared with cells read
  // before it.
  std::array<bool, 2> sharedBorder_{false, false};
  int32_t depth_ = 0;
  StorageLoadCounts counts_;
  // The restored entities by persistent id, only during a load.
  std::unique_ptr<IntKeyHashMap<Entity>> restoredEntities_;
  std::vector<Entity*> navMeshUpdates_;
  // The records kept by KeepRecord, by category and cell (-1 for a file of
  // a kind not split into cells).
  struct KeptRecord {
    std::vector<uint8_t> bytes;
    size_t storedAt = 0;
  };
  std::map<std::pair<int32_t, int32_t>, std::vector<KeptRecord>> keptRecords_;
  std::pair<int32_t, int32_t> restoringFile_{-1, -1};
  std::string restoringPath_;
};
