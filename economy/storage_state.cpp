/*
 * Writes the economy's world objects into category files and restores them from there. A save
 * walks the world once per file, drops whatever lies outside the current cell or kind, and appends
 * a record for each object left, whose leading end offset is patched in when its payload is
 * complete. A load goes through the same rows, hands the top-level records to the economy, and
 * holds back script calls and navigation-mesh work until the chosen rows are read. Both directions
 * set kindEntry and area as they go, so a save and a load must not overlap. The houses row goes
 * through the economy instead.
 */
#include "economy/storage_state.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_world.h"
#include "economy/dynamic_events.h"
#include "economy/infected_zone.h"
#include "economy/log_with_flags.h"
#include "economy/name_hash.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "economy/stored_object_stream.h"
#include "economy/stored_record_offsets.h"
#include "platform/path_resolver.h"

namespace {

constexpr size_t kRestoredEntitySlots = 1024;
// Cells per side beyond this would name more files than a folder should
// hold; the back end's setting is outside input.
constexpr int32_t kMaxCellsPerSide = 31;
// The least a record takes: its end offset, flags and type hash.
constexpr size_t kLeastRecordBytes = 12;

// Hands each object of a walk to the storage.
class SaveWalk final : public EconomyEntityVisitor {
 public:
  explicit SaveWalk(WRStorage& storage) : storage_(storage) {}
  // The position the walk offers is ignored; SaveObject reads it from the entity's transform and
  // does the filtering by cell and kind there.
  void Visit(Entity& entity, const Vector3&) override { storage_.SaveObject(entity); }

 private:
  WRStorage& storage_;
};

// The result points into the settings themselves, so a currentCell changed through it is still
// there for the next save. An index outside the list gives null, which callers treat as a kind
// that is not stored.
EconomyCategoryEntry* KindEntry(int32_t index) {
  auto& kinds = GetCentralEconomySettings().backend.kinds;
  return index >= 0 && static_cast<size_t>(index) < kinds.size()
             ? &kinds[static_cast<size_t>(index)]
             : nullptr;
}

// A kind that is not split counts as one cell covering the whole world. For a split kind a setting
// of 0 gives 1 and a setting of 40 gives 31, which is at most 961 cells.
int32_t CellsPerSide(const EconomyCategoryEntry& entry) {
  if ((entry.flags & EconomyCategoryEntry::kSplitIntoCells) == 0) return 1;
  return std::clamp(entry.gridCellsPerSide, 1, kMaxCellsPerSide);
}

// Saving and loading both take the history length from here, so they agree on it; a setting of 0
// or less still counts as one copy.
int32_t LootHistory() { return std::max(1, GetCentralEconomySettings().lootHistory); }

// A record's head: end offset, flags, type hash, event id and transform.
class StoredRecordHead {
 public:
  void Int(int32_t value) {
    std::memcpy(bytes_.data() + size_, &value, 4);
    size_ += 4;
  }
  void Float(float value) {
    std::memcpy(bytes_.data() + size_, &value, 4);
    size_ += 4;
  }
  void Transform(const EconomyTransform& transform) {
    // Position first, then the orientation vectors from index 2 down to 0.
    // StoredObjectStream::ReadTransform reads them in this order, so both must change together.
    for (const Vector3* vector : {&transform.position, &transform.orientation[2],
                                  &transform.orientation[1], &transform.orientation[0]}) {
      Float(vector->x);
      Float(vector->y);
      Float(vector->z);
    }
  }
  void WriteTo(ValuePackWriter& out) const {
    // Only a buffer of fixed capacity refuses bytes; the storage files grow.
    static_cast<void>(out.Buffer().Put(bytes_.data(), size_));
  }

 private:
  // Room for four 4-byte integers and the twelve floats of a transform, 64 bytes in all. A record
  // with both an event and data fills it exactly, and Int and Float do not check the bound, so a
  // further field needs a larger array.
  std::array<uint8_t, 16 + 48> bytes_{};
  size_t size_ = 0;
};

// Meant for the %x of a log line only: where a pointer is wider than unsigned, just its low bits
// remain.
unsigned PointerBits(const void* pointer) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace

// The order of the rows is the order of saving and loading. In each row the flag is bit category +
// 1 and the kind entry is category - 3: category 8 has flag 0x200 (bit 9) and entry 5.
const std::array<WRStorage::CategoryRow, 11>& WRStorage::Rows() {
  static constexpr std::array<CategoryRow, 11> kRows = {{
      {0x200, 8, 5, false},
      {0x400, 9, 6, true},
      {0x800, 10, 7, false},
      {0x20, 4, 1, false},
      {0x40, 5, 2, false},
      {0x80, 6, 3, false},
      {0x100, 7, 4, false},
      {0x1000, 11, 8, false},
      {0x4000, 13, 10, true},
      {kHousesFlag, 14, 11, true},
      {0x10000, 15, 12, false},
  }};
  return kRows;
}

WRStorage::WRStorage() = default;
WRStorage::~WRStorage() = default;

// Goes through the economy's own storage, so a record nested in a payload is built with the state
// of the save that is running.
bool WRItem::Save(WRItem& record, ValuePackWriter& out, Entity* parent) {
  CentralEconomy* const economy = CentralEconomy::Get();
  return economy != nullptr && economy->Storage().SaveItem(record, out, parent);
}

bool WRStorage::SaveCategories(int32_t flags) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return true;
  // Below, each save call stands to the left of the &&, so a category that fails does not keep the
  // later ones from being written; one failure still makes the result false.
  bool saved = true;
  for (const CategoryRow& row : Rows()) {
    if ((flags & row.flag) == 0) continue;
    if (row.flag == kHousesFlag) {
      saved = economy->SaveHouses() && saved;
    } else {
      saved = SaveCategory(*economy, row, (flags & kAllCells) != 0) && saved;
    }
  }
  return saved;
}

// Cells are numbered along z first, then x. With a world of 15360 and 4 cells per side, cell 6 is
// column 1, row 2, and its area is x 3840 to 7680, z 7680 to 11520. LoadCategory derives the
// shared borders from the same numbering.
void WRStorage::SetArea(float worldSize, int32_t cellsPerSide, int32_t cell) {
  const float size = worldSize / static_cast<float>(cellsPerSide);
  const auto column = static_cast<float>(cell / cellsPerSide);
  const auto row = static_cast<float>(cell % cellsPerSide);
  area = {column * size, row * size, column * size + size, row * size + size};
}

bool WRStorage::SaveCategory(CentralEconomy& economy, const CategoryRow& row, bool allCells) {
  EconomyCategoryEntry* const entry = KindEntry(row.kindEntry);
  // A kind that is not to be saved is no failure, hence true.
  if (entry == nullptr || (entry->flags & EconomyCategoryEntry::kSaveToStorage) == 0) return true;
  const bool split = (entry->flags & EconomyCategoryEntry::kSplitIntoCells) != 0;
  const int32_t side = CellsPerSide(*entry);
  const int32_t cells = side * side;
  bool saved = true;
  if (allCells) {
    for (int32_t cell = 0; cell < cells; ++cell) {
      SetArea(economy.WorldSize(), side, cell);
      saved = SaveFile(economy, row, split ? cell : -1) && saved;
    }
    entry->currentCell = 0;
    return saved;
  }
  // The grid may have become smaller since currentCell was set: 20 on a 3 by 3 grid becomes 8, the
  // last cell, and the next save starts again at 0. An unsplit kind stays at 0.
  const int32_t cell = std::clamp(entry->currentCell, 0, cells - 1);
  SetArea(economy.WorldSize(), side, cell);
  saved = SaveFile(economy, row, split ? cell : -1);
  entry->currentCell = cell + 1 >= cells ? 0 : cell + 1;
  return saved;
}

bool WRStorage::SaveFile(CentralEconomy& economy, const CategoryRow& row, int32_t cell) {
  WRStorageCategory* const category = economy.FindStorageCategory(row.category);
  if (category == nullptr) return false;
  // The root has to be filled in before GetPath is asked for a name.
  if (category->root.empty()) economy.UpdateStoragePaths();
  const std::string path = category->GetPath(cell, true);
  if (path.empty()) return false;
  const auto start = std::chrono::steady_clock::now();
  StorageFileOut file(*category);
  ValuePackWriter& out = file.Content();
  stream = &out;
  kindEntry = row.kindEntry;
  const size_t countAt = out.Size();
  // Holds the place of the record count, which is known only after the walk and the kept records;
  // PatchInt32 fills it in below.
  out.WriteRawInt32(0);
  savedCount = 0;
  SaveWalk walk(*this);
  if (row.staticObjects) {
    TheEconomyWorld().VisitLandscapeObjects(walk);
  } else {
    TheEconomyWorld().VisitEntities(walk);
  }
  const auto kept = keptRecords_.find({row.category, cell});
  // The kept records are not removed after writing, so every later save of this file carries them
  // again until a load reads the file anew.
  if (kept != keptRecords_.end()) {
    for (const KeptRecord& record : kept->second) {
      // The record's end and those nested in it are offsets into the file:
      // they move with it.
      std::vector<uint8_t> moved = record.bytes;
      MoveStoredRecord(moved, record.storedAt, out.Size());
      out.WriteRawBytes(moved.data(), moved.size());
      ++savedCount;
    }
  }
  out.PatchInt32(countAt, savedCount);
  // The writer belongs to the local file object and ends with this function. SaveObject takes a
  // null stream to mean that no save is running.
  stream = nullptr;
  if (!file.Commit(path, economy.SaveWriter())) return false;
  // Reached only after a successful commit; a failed one returns above without advancing the
  // category.
  category->Advance(LootHistory());
  if (!ReportLinesSilenced()) {
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    LogWithFlags(1, "Saved [Storage] data file [%d] items.", savedCount);
    LogWithFlags(2, "  save took %0.0f msec", took.count());
  }
  return true;
}

void WRStorage::SaveObject(Entity& object) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr || stream == nullptr) return;
  IEconomyWorld& world = TheEconomyWorld();
  IEconomyEntityStore& store = TheEconomyEntityStore();
  if (!world.IsKindOf(object, EconomyEntityClass::kEntityAI)) return;
  // The bounds test below is a negated conjunction, so a position with a NaN coordinate fails it
  // and the object is left out.
  const Vector3 position = store.Transform(object).position;
  // Both bounds belong to the cell: an object on a border is in both files.
  if (!(position.x >= area[0] && position.z >= area[1] && position.x <= area[2] &&
        position.z <= area[3])) {
    return;
  }
  EconomyLink* link = store.Link(object);
  WRStatItem* type = link != nullptr ? link->type : nullptr;
  // Without a type on its link, the object is looked up by the hash of its type name, and the type
  // found is put on the link so that the next save can skip the lookup. An unknown type is not
  // stored.
  if (type == nullptr) {
    type = economy->ClassHierarchy().FindTypeById(
        static_cast<int32_t>(EconomyNameHash(world.StatisticsTypeName(object))));
    if (type == nullptr) return;
    if (link == nullptr) link = store.EnsureLink(object);
    if (link != nullptr) link->type = type;
  }
  // One walk meets objects of all kinds; only those of the file being written go on.
  if (type->economyClass == nullptr || type->economyClass->storageCategory != kindEntry) return;
  WRItem record;
  record.typeHash = type->classId;
  record.flags = type->classId == 0 ? WRItem::kNoData : 0;
  record.entity = &object;
  SaveItem(record, *stream, nullptr);
}

bool WRStorage::SaveItem(WRItem& record, ValuePackWriter& out, Entity* parent) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr || record.entity == nullptr) return false;
  Entity& entity = *record.entity;
  IEconomyWorld& world = TheEconomyWorld();
  IEconomyEntityStore& store = TheEconomyEntityStore();
  if (!world.IsKindOf(entity, EconomyEntityClass::kEntityAI)) {
    if (parent != nullptr) LogWithFlags(2, "WRItem::Save object is not EntityAI");
    return false;
  }
  WRClassHierarchy& types = economy->ClassHierarchy();
  const std::string_view typeName = world.StatisticsTypeName(entity);
  // SaveObject has filled in the hash already; a caller that leaves it at 0 gets it from the type
  // name.
  if (record.typeHash == 0) record.typeHash = types.ClassIdOf(typeName);
  EconomyLink* link = store.Link(entity);
  // An event id that the caller has already set is kept, and setting kHasEvent is then up to the
  // caller as well.
  if (link != nullptr && link->event != nullptr && record.eventId == 0) {
    record.flags |= WRItem::kHasEvent;
    record.eventId = link->event->index;
  }
  if (parent == nullptr) {
    if (const WRStatItem* const type = types.FindType(typeName)) {
      const WRClass* const economyClass = type->economyClass;
      // Repeats the check of SaveObject for top-level records that come in by way of WRItem::Save.
      // A nested record skips it, since it goes into its parent's file whatever its own kind.
      if (economyClass != nullptr && economyClass->storageCategory != kindEntry) return false;
      if ((type->flags & WRStatItem::kTracked) != 0) record.flags |= WRItem::kVehicle;
      if (economyClass != nullptr && (economyClass->flags & WRClass::kCharacterRoot) != 0)
        record.flags |= WRItem::kCharacter;
      if (economyClass != nullptr && (economyClass->flags & WRClass::kHouse) != 0)
        record.flags |= WRItem::kBuilding;
    }
  }
  if (link == nullptr) link = store.EnsureLink(entity);
  if (link == nullptr) {
    record.flags |= WRItem::kNoData;
  } else if (link->zone != nullptr) {
    record.flags |= WRItem::kInZone;
  }
  if (parent != nullptr && !world.IsKindOf(entity, EconomyEntityClass::kInventoryItem)) {
    LogWithFlags(2, "WRItem::Save object is not InventoryItem");
    return false;
  }
  Entity* const hierarchyParent = store.HierarchyParent(entity);
  if (hierarchyParent != parent) {
    // Its own parent writes it.
    if (parent == nullptr) return false;
    // The caller has named a parent that the hierarchy does not confirm, so only a head without
    // payload is written. Started at offset 200, it ends at 212, and that is the end offset
    // patched in.
    const size_t at = out.Size();
    out.WriteRawInt32(-1);
    out.WriteRawInt32(record.flags | WRItem::kNoData);
    out.WriteRawInt32(record.typeHash);
    out.PatchInt32(at, static_cast<int32_t>(out.Size()));
    LogWithFlags(3, "WRItem::Save %s parent problem, parent:%x, hierParent:%x, _moveOutState:%d",
                 world.Facts(entity).debugName.c_str(), PointerBits(parent),
                 PointerBits(hierarchyParent), store.AttachedState(entity));
    return true;
  }
  const size_t at = out.Size();
  // The record's fixed head and its transform go in with one write.
  StoredRecordHead head;
  head.Int(-1);
  head.Int(record.flags);
  head.Int(record.typeHash);
  // The event id is present only with its flag, so the transform starts 12 or 16 bytes into the
  // record.
  if ((record.flags & WRItem::kHasEvent) != 0) head.Int(record.eventId);
  const bool hasData = (record.flags & WRItem::kNoData) == 0;
  if (hasData) head.Transform(store.Transform(entity));
  head.WriteTo(out);
  if (hasData) {
    // A building's static object id comes before its house state and its storage; the reader has
    // to take the three in this order.
    if ((record.flags & WRItem::kBuilding) != 0) {
      WriteStoredInt64(out, store.StaticObjectId(entity));
      store.WriteHouseState(entity, out);
      store.WriteBuildingStorage(entity, out);
    } else {
      store.WritePayload(entity, out);
    }
    if ((record.flags & WRItem::kInZone) != 0) {
      // This function sets kInZone only after finding a link with a zone, so both pointers can be
      // followed here.
      const InfectedZone& zone = *link->zone;
      WriteStoredByte(out, zone.persistent != 0 && link->eventReference != nullptr ? 1 : 0);
      out.WriteRawInt32(zone.owner != nullptr ? static_cast<int32_t>(zone.owner->NameHash()) : 0);
      if (zone.owner != nullptr) {
        // The zone block has an end offset of its own, because the stored state may or may not
        // follow. Without that state it takes 4 + 1 + 12 bytes: begun at 300, it ends at 317.
        const size_t zoneAt = out.Size();
        out.WriteRawInt32(-1);
        WriteStoredByte(out, zone.persistent != 0 ? 1 : 0);
        out.WriteRawFloat(zone.position.x);
        out.WriteRawFloat(zone.position.y);
        out.WriteRawFloat(zone.position.z);
        if (zone.persistent != 0) zone.WriteStoredState(out);
        out.PatchInt32(zoneAt, static_cast<int32_t>(out.Size()));
      }
    }
  }
  // Patched last, so that the end offset also covers records nested in the payload.
  out.PatchInt32(at, static_cast<int32_t>(out.Size()));
  // Nested records are not counted: RestoreFile uses the count as its number of top-level records.
  if (parent == nullptr) ++savedCount;
  return true;
}

bool WRStorage::LoadCategories(int32_t flags) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  // Must exist before the first row is read, because NoteRestored drops entities while it is null.
  // FinishLoad releases it.
  restoredEntities_ = std::make_unique<IntKeyHashMap<Entity>>(kRestoredEntitySlots);
  for (const CategoryRow& row : Rows()) {
    if ((flags & row.flag) == 0) continue;
    if (row.flag == kHousesFlag) {
      economy->RestoreHouses();
    } else {
      LoadCategory(*economy, row);
    }
  }
  FinishLoad();
  return true;
}

void WRStorage::LoadCategory(CentralEconomy& economy, const CategoryRow& row) {
  EconomyCategoryEntry* const entry = KindEntry(row.kindEntry);
  if (entry == nullptr || (entry->flags & EconomyCategoryEntry::kLoadFromStorage) == 0) return;
  WRStorageCategory* const category = economy.FindStorageCategory(row.category);
  if (category == nullptr) return;
  if (category->root.empty()) economy.UpdateStoragePaths();
  const bool split = (entry->flags & EconomyCategoryEntry::kSplitIntoCells) != 0;
  const int32_t side = CellsPerSide(*entry);
  const int32_t cells = split ? side * side : 1;
  for (int32_t i = 0; i < cells; ++i) {
    StorageFileIn file;
    if (OpenNewestStorageCopy(*category, LootHistory(), false,
                              GetCentralEconomySettings().storageAutoFix, file, nullptr,
                              split ? i : -1) != kStorageValid) {
      continue;
    }
    // While this is set, MarkChanged ignores new objects, so restoring does not itself mark the
    // storage as changed, and KeepRecord accepts records.
    restoring_ = true;
    kindEntry = row.kindEntry;
    if (split) {
      // An object on the border with a cell read before this one came back
      // from that cell's file already.
      SetArea(economy.WorldSize(), side, i);
      // With 4 cells per side, cell 6 (column 1, row 2) shares both low borders with cells read
      // earlier; cell 2 (column 0, row 2) shares only the low z border.
      sharedBorder_ = {i / side > 0, i % side > 0};
    }
    StoredObjectStream in(file.ContentBytes(), file.ContentStart());
    restoringFile_ = {row.category, split ? i : -1};
    // Records kept by an earlier load of this file are dropped first; otherwise those kept again
    // now would be written twice.
    keptRecords_.erase(restoringFile_);
    restoringPath_ = file.Path();
    RestoreFile(economy, in, file.Path().c_str());
    restoringPath_.clear();
    sharedBorder_ = {false, false};
    restoring_ = false;
  }
  // The next save that goes cell by cell starts at the first cell.
  entry->currentCell = 0;
}

// Only the low borders are tested. An object on a high border gets false here and true when the
// later neighbouring cell is read.
bool WRStorage::RestoredFromEarlierCell(const Vector3& position) const {
  return (sharedBorder_[0] && position.x == area[0]) || (sharedBorder_[1] && position.z == area[1]);
}

void WRStorage::RestoreFile(CentralEconomy& economy, StoredObjectStream& in, const char* enginePath) {
  const std::string shown = platform::DisplayPath(enginePath);
  const char* const path = shown.c_str();
  CentralEconomySettings& settings = GetCentralEconomySettings();
  int32_t count = 0;
  if (!in.ReadInt32(count) || count < 0) {
    LogWithFlags(1, "!!! Storage file \"%s\" refused: no record count.", path);
    return;
  }
  // A count beyond what the bytes can hold is damage, not a promise.
  const auto fits = static_cast<int32_t>(std::min<size_t>(in.Remaining() / kLeastRecordBytes,
                                                          static_cast<size_t>(INT32_MAX)));
  // With 100 bytes left after the count there is room for 100 / 12 = 8 records, so a count of 50
  // is cut to 8. Real records can be longer, which is why the loop below also stops when the bytes
  // run out.
  if (count > fits) {
    LogWithFlags(1, "!!! Storage file \"%s\" holds room for %d of its %d items.", path, fits,
                 count);
    count = fits;
  }
  settings.storageTracking = false;
  restoredCount = count;
  LogWithFlags(1, "  Restoring storage file \"%s\" %d items.", path, count);
  // The counts run on over all loads, so the number for this file is the difference from here.
  const int32_t before = counts_.restored;
  for (int32_t i = 0; i < count && in.Remaining() > 0; ++i) {
    WRItem record;
    economy.RestoreStorage(record, in, nullptr, false, 0, -1, -1, -1);
  }
  const int32_t restored = counts_.restored - before;
  LogWithFlags(1, "  %d items loaded, %d items activated.", restored, 0);
  settings.restoredItemTotal += restored;
}

// An entity without a persistent id is not noted and so gets no "EEOnAfterLoad" from FinishLoad.
void WRStorage::NoteRestored(Entity& entity) {
  int32_t id = 0;
  if (restoredEntities_ != nullptr && TheEconomyEntityStore().PersistentId(entity, id))
    restoredEntities_->Insert(id, &entity);
}

void WRStorage::KeepRecord(std::span<const uint8_t> record, size_t storedAt) {
  // Shorter than its end offset it could not be written back whole.
  if (record.size() < sizeof(int32_t) || !restoring_) return;
  // restoringFile_ keeps its last value after a load; the restoring_ test above is what stops a
  // record from being filed under a file read earlier.
  keptRecords_[restoringFile_].push_back(KeptRecord{std::vector<uint8_t>(record.begin(), record.end()), storedAt});
}

// Entities are held as plain pointers and must live until FinishLoad. One queued twice is updated
// twice.
void WRStorage::QueueNavMeshUpdate(Entity& entity) { navMeshUpdates_.push_back(&entity); }

// Depths 1 to 32 are accepted. A refusal leaves depth_ unchanged, so LeaveRecord belongs only
// after a call that returned true.
bool WRStorage::EnterRecord() {
  if (depth_ >= kMaxNestingDepth) return false;
  ++depth_;
  return true;
}

void WRStorage::FinishLoad() {
  IEconomyEntityStore& store = TheEconomyEntityStore();
  // Runs after the last row, so a script method can already find objects restored from other
  // categories.
  if (restoredEntities_ != nullptr) {
    // The name of entity event 54 behind the script classes' prefix.
    restoredEntities_->ForEach(
        [&store](int32_t, Entity* entity) { store.CallScriptMethod(*entity, "EEOnAfterLoad"); });
    restoredEntities_.reset();
  }
  // The queue is moved out first: an entity queued during an update lands in the emptied member
  // and waits for the next FinishLoad, instead of disturbing this loop.
  std::vector<Entity*> queued;
  queued.swap(navMeshUpdates_);
  for (Entity* entity : queued) store.UpdateNavMesh(*entity);
}
