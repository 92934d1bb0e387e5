// Turning stored records back into world objects: CentralEconomy's
// RestoreStorage for the category files and the objects nested in their
// parents' payloads, and the houses file both ways.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_world.h"
#include "economy/infected_zone.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "economy/storage_state.h"
#include "economy/stored_object_stream.h"

namespace {

constexpr int32_t kHousesCategory = 14;
// The houses file has a storage category of its own, but the flags of this kind decide whether it
// is saved and loaded.
constexpr int32_t kDoorKind = 11;
// The radius a zone made again from its record starts with, before its
// stored state replaces it.
constexpr float kRestoredZoneRadius = 20.0f;

// Narrows an offset to the type that %x expects in the log calls.
unsigned Offset(size_t offset) { return static_cast<unsigned>(offset); }

// Leaves the restore's nesting level on every way out.
class RecordDepth {
 public:
  explicit RecordDepth(WRStorage& storage) : storage_(storage), entered_(storage.EnterRecord()) {}
  ~RecordDepth() {
    // Leaves only a level that was really entered; an unmatched LeaveRecord would upset the depth
    // for the records around this one.
    if (entered_) storage_.LeaveRecord();
  }
  RecordDepth(const RecordDepth&) = delete;
  RecordDepth& operator=(const RecordDepth&) = delete;
  bool Entered() const { return entered_; }

 private:
  WRStorage& storage_;
  bool entered_;
};

// Must hold before dynamicEvents_->Type() is called with an id that came from a file.
bool EconomyHasEvent(DynamicEvents& events, int32_t id) {
  return id >= 0 && id < events.TypeCount();
}

}  // namespace

// Reads one record: its end offset, flags and type hash, an event id if flagged, the transform, a
// building id if flagged, the payload and, for some, a zone block. On each way out the stream
// stands at the record's end, or at the stream's end when that offset is unusable, so the caller
// can go on with the next one. True does not promise an object: a record without data or one
// already restored also returns true, with record.entity left alone.
bool CentralEconomy::RestoreStorage(WRItem& record, StoredObjectStream& in, Entity* parent,
                                    bool intoParent, int32_t mode, int32_t a, int32_t b,
                                    int32_t c) {
  WRStorage& storage = *storage_;
  IEconomyEntityStore& store = TheEconomyEntityStore();
  IEconomyWorld& world = TheEconomyWorld();
  const size_t start = in.Offset();
  // Ends are stored as offsets from the start of the file. They compare directly with in.Offset(),
  // which counts the same way because the stream is given the content's file offset.
  int32_t end = -1;
  // A record must end after its start inside the file; else nothing after
  // it can be trusted, and seeking "to its end" could go backwards for ever.
  if (!in.ReadInt32(end) || end < 0 || static_cast<size_t>(end) <= start ||
      static_cast<size_t>(end) > in.EndOffset()) {
    LogWithFlags(3, "!!! Storage record at 0x%x ends outside its file; the rest is skipped.",
                 Offset(start));
    storage.CountSkipped();
    static_cast<void>(in.SeekTo(in.EndOffset()));
    return false;
  }
  const auto endOffset = static_cast<size_t>(end);
  const auto skip = [&in, endOffset] { static_cast<void>(in.SeekTo(endOffset)); };
  // Gives up this record only. Its end has already been checked, so the records behind it can
  // still be read.
  const auto damaged = [&] {
    storage.CountSkipped();
    LogWithFlags(3, "!!! Serious stream damage detected during load, file offset: %x",
                 Offset(start));
    skip();
    return false;
  };
  // Held until the function returns, so that objects restored from inside this payload count as
  // one level deeper.
  const RecordDepth depth(storage);
  if (!depth.Entered()) {
    LogWithFlags(3, "!!! Storage record at 0x%x is nested too deep; skipped.", Offset(start));
    storage.CountSkipped();
    skip();
    return false;
  }
  if (!in.ReadInt32(record.flags) || !in.ReadInt32(record.typeHash)) return damaged();
  if ((record.flags & WRItem::kHasEvent) != 0 && !in.ReadInt32(record.eventId)) return damaged();
  if ((record.flags & WRItem::kNoData) != 0) {
    storage.CountSkipped();
    skip();
    return true;
  }
  EconomyTransform transform;
  if (!in.ReadTransform(transform)) return damaged();
  // Only top-level records are tested, and before anything is created: a nested object follows
  // whatever happened to its parent.
  if (parent == nullptr && storage.RestoredFromEarlierCell(transform.position)) {
    // Not a fault: the copy in the neighbouring cell's file is the object.
    skip();
    return true;
  }
  Entity* building = nullptr;
  if ((record.flags & WRItem::kBuilding) != 0) {
    int64_t id = 0;
    if (!in.ReadInt64(id)) return damaged();
    // An id of 0 leaves building null; the record is then refused further down, where there is no
    // object to fill.
    if (id != 0) {
      building = store.FindStaticObject(id);
      if (building == nullptr) {
        storage.CountSkipped();
        LogWithFlags(2, "Unable to load/ find house from storage at 0x%x", Offset(start));
        skip();
        return false;
      }
    }
  }
  // A top-level record whose payload names its entity but no longer fits
  // the configuration (its type removed, its bytes cut) is said once, and
  // kept for the next save of its file.
  const size_t payloadStart = in.Offset();
  // True means that the record was reported and kept and the stream moved to its end. False means
  // nothing was reported and the stream may stand anywhere, so the caller must go on to damaged()
  // or unableToLoad(), which skip.
  const auto mismatched = [&]() -> bool {
    if (parent != nullptr || (record.flags & WRItem::kBuilding) != 0) return false;
    std::string storedType;
    int32_t persistentId = 0;
    if (!in.SeekTo(payloadStart) ||
        !store.PayloadIdentity(in.Rest().first(endOffset - payloadStart), storedType, persistentId)) {
      return false;
    }
    storage.CountSkipped();
    LogWithFlags(3,
                 "!!! Storage file \"%s\": record of type \"%s\" (persistent id %d) at 0x%x no longer "
                 "matches its type; skipped and kept for the next save.",
                 storage.RestoringPath().c_str(), storedType.c_str(), persistentId, Offset(start));
    // The copy covers the whole record, not just the payload: from a start of 0x40 to an end of
    // 0x100 it is 0xC0 bytes. Its first value is an absolute end offset that fits only this
    // position, and start is handed over with the bytes.
    std::vector<uint8_t> bytes(endOffset - start);
    if (in.SeekTo(start) && in.ReadBytes(bytes.size(), bytes.data())) storage.KeepRecord(bytes, start);
    skip();
    return true;
  };
  WRStatItem* const type = classHierarchy_->FindTypeById(record.typeHash);
  if (type == nullptr || type->economyClass == nullptr || type->economyClass->name.empty()) {
    if (mismatched()) return false;
    return damaged();
  }
  // Refused before any object exists, so nothing has to be deleted. The id is used unchecked near
  // the end of the function.
  if ((record.flags & WRItem::kHasEvent) != 0 && !EconomyHasEvent(*dynamicEvents_, record.eventId))
    return damaged();
  const std::string& className = type->economyClass->name;
  // Whatever carries none of the three flags is loot. Only loot occupies a loot point, and only
  // loot gets its type's lifetime when the record brings none.
  const bool loot = (record.flags & (WRItem::kVehicle | WRItem::kCharacter | WRItem::kBuilding)) == 0;
  if (loot) {
    if (WRLoot_Group* const group = loot_->FindGroupAt(transform.position))
      loot_->OccupyPointAt(*group, transform.position);
  }
  // Deletes the contents as well, since objects nested in the payload may already have been
  // restored into this one.
  const auto unableToLoad = [&](Entity& object) {
    storage.CountSkipped();
    LogWithFlags(2, "Unable to load/ entity from storage at 0x%x", Offset(start));
    store.DeleteWithContents(object);
    skip();
    return false;
  };
  // Deletes nothing itself: a caller that has already created the object must delete it first.
  const auto improperSorting = [&] {
    storage.CountSkipped();
    LogWithFlags(3, "!!! Inventory content reduced because of improper sorting, file offset: %x",
                 Offset(start));
    skip();
    return false;
  };

  Entity* object = nullptr;
  // An inventory object is created without a place in the world, filled from its payload and only
  // then put into its parent. Failing at any of these steps costs this object and its contents,
  // not the parent.
  if (parent != nullptr && intoParent) {
    object = store.CreateItem(className);
    if (object == nullptr) return improperSorting();
    EconomyLink* const link = store.EnsureLink(*object);
    if (link != nullptr && link->type == nullptr) link->type = type;
    if (!store.ReadPayload(*object, in)) return unableToLoad(*object);
    // Mode 2 needs both b and c: b = 3 with c = -1 is refused here, while other modes leave the
    // decision to PlaceInParent.
    const bool placeable = mode != 2 || (b != -1 && c != -1);
    if (!placeable || !store.PlaceInParent(*parent, *object, mode, a, b, c)) {
      store.DeleteWithContents(*object);
      return improperSorting();
    }
    store.AnnounceInventoryPlace(*object);
  } else {
    if ((record.flags & WRItem::kCharacter) != 0) {
      object = SpawnCharacter(transform.position, className, false, false);
    } else if ((record.flags & WRItem::kVehicle) != 0) {
      object = SpawnVehicleObject(transform.position, 0.0f, className, false, false);
    } else if ((record.flags & WRItem::kBuilding) != 0) {
      // A building is not spawned. It already stands in the world, and the record only brings back
      // its state.
      object = building;
    } else {
      object = SpawnItem(transform.position, 0, className, false, false, false, false);
    }
    if (object == nullptr) return improperSorting();
    if ((record.flags & WRItem::kBuilding) != 0) {
      store.ReadHouseState(*object, in);
      // A record written before buildings stored their own ends here.
      if (in.Offset() < endOffset && !store.ReadBuildingStorage(*object, in)) {
        // Not fatal: the building is there anyway, so the rest of the record is still applied to
        // it.
        LogWithFlags(2, "Unable to load/ house storage at 0x%x", Offset(start));
      }
    } else if (!store.ReadPayload(*object, in)) {
      // A top-level record whose payload can still be identified is kept for the next save; only
      // the others are given up. In the first case the stream is already at the record's end, so
      // just the half-filled object has to go.
      if (!mismatched()) return unableToLoad(*object);
      store.DeleteWithContents(*object);
      return false;
    }
    if ((record.flags & WRItem::kInZone) != 0) {
      uint8_t zoneFlag = 0;
      int32_t spawnerHash = 0;
      if (!in.ReadByte(zoneFlag) || !in.ReadInt32(spawnerHash)) {
        store.DeleteWithContents(*object);
        return damaged();
      }
      // A hash of 0 means that no zone block follows.
      if (spawnerHash != 0) {
        const size_t zoneStart = in.Offset();
        int32_t zoneEnd = -1;
        // The zone block has an end of its own, which must lie after its start and within the
        // record. Otherwise the seek behind it could go backwards or into the next record.
        if (!in.ReadInt32(zoneEnd) || zoneEnd < 0 || static_cast<size_t>(zoneEnd) <= zoneStart ||
            static_cast<size_t>(zoneEnd) > endOffset) {
          store.DeleteWithContents(*object);
          return damaged();
        }
        EconomyLink* const link = store.EnsureLink(*object);
        WRSpawner* const spawner = dynamicEvents_->FindSpawner(static_cast<uint32_t>(spawnerHash));
        if (spawner == nullptr) {
          // As -1 is not 0, the check near the end does not replace it with the type's lifetime.
          if (link != nullptr) link->lifetime = -1.0f;
          LogWithFlags(3, "!!! DE spawn zone cannot be restored, missing spawner, file offset: %x",
                       Offset(start));
        } else {
          uint8_t hasState = 0;
          Vector3 centre;
          InfectedZone* zone = nullptr;
          if (in.ReadByte(hasState) && in.ReadVector(centre)) {
            zone = spawner->FindZoneAt(centre);
            // Several records can name the same zone. The first one creates it from the stored
            // state; later ones find it by its centre and leave their copy of the state unread,
            // and the seek to zoneEnd passes over it.
            if (hasState == 1 && zone == nullptr) {
              zone = spawner->CreateZone(centre, kRestoredZoneRadius);
              if (zone != nullptr) {
                zone->owner = spawner;
                if (!zone->ReadStoredState(in)) {
                  // A zone whose state was only partly read must not stay with the spawner. With
                  // the pointer cleared, the object is treated like one whose zone was not found.
                  spawner->RemoveZone(*zone);
                  zone = nullptr;
                }
              }
            }
          }
          if (zone == nullptr) {
            LogWithFlags(1, "!!! DE spawn zone not found for coordinates: %0.2f, %0.2f",
                         static_cast<double>(centre.x), static_cast<double>(centre.z));
            if (link != nullptr) link->lifetime = -1.0f;
          }
          if (link != nullptr) {
            link->zone = zone;
            if (zone != nullptr) {
              zone->AddEntity(*link);
              if ((record.flags & WRItem::kCharacter) != 0) {
                // An infected of the zone counts into it again.
                link->sourceKind = EconomyLink::kCharacter;
                // Only fills a gap here; an event id in the record itself replaces this event
                // further down.
                if (link->event == nullptr) link->event = spawner->ownerEvent;
              }
            }
          }
        }
        // Done whether or not the zone was restored, since the branches above consume different
        // amounts of the block.
        static_cast<void>(in.SeekTo(static_cast<size_t>(zoneEnd)));
      }
    }
  }

  // The spawn calls got no more than a position, so the full stored transform is applied now,
  // before the object is published and before its place is queued for the navigation mesh.
  store.SetTransform(*object, transform);
  store.Publish(*object, true);
  if (store.AffectsNavMesh(*object)) storage.QueueNavMeshUpdate(*object);
  if (world.IsKindOf(*object, EconomyEntityClass::kEntityAI)) {
    storage.NoteRestored(*object);
    if (world.IsKindOf(*object, EconomyEntityClass::kInventoryItem)) store.RaiseRestoreEvent(*object);
    if (EconomyLink* const link = store.EnsureLink(*object)) {
      if (link->type == nullptr) link->type = type;
      if ((record.flags & WRItem::kHasEvent) != 0) link->event = &dynamicEvents_->Type(record.eventId);
      // Loot stored with 0 takes over its type's lifetime, for example 3600. A vehicle, character
      // or building keeps 0 and is only counted.
      if (link->lifetime == 0.0f) {
        storage.CountWithoutLifetime();
        if (loot && type->lifetime > 0.0f) link->lifetime = type->lifetime;
      }
    }
  }
  storage.CountRestored();
  record.entity = object;
  // The payload may have been read short of the stored end, so the position is set and not
  // assumed.
  skip();
  return true;
}

bool CentralEconomy::SaveHouses() {
  const auto& kinds = GetCentralEconomySettings().backend.kinds;
  // Saving switched off is not a failure, hence true.
  if ((kinds[kDoorKind].flags & EconomyCategoryEntry::kSaveToStorage) == 0) return true;
  WRStorageCategory* const category = FindStorageCategory(kHousesCategory);
  if (category == nullptr) return false;
  if (category->root.empty()) UpdateStoragePaths();
  if (category->currentFilePath.empty()) return false;
  const auto start = std::chrono::steady_clock::now();
  StorageFileOut file(*category);
  ValuePackWriter& out = file.Content();
  IEconomyWorld& world = TheEconomyWorld();
  IEconomyEntityStore& store = TheEconomyEntityStore();

  // Writes one record per building: its end offset, its id and its state. It holds references to
  // the writer, the world and the store, and is used only within this function.
  class HouseWalk final : public EconomyEntityVisitor {
   public:
    HouseWalk(ValuePackWriter& out, IEconomyWorld& world, IEconomyEntityStore& store)
        : out_(out), world_(world), store_(store) {}
    void Visit(Entity& entity, const Vector3&) override {
      // Only the map's own buildings, whose ids are negative.
      if (!world_.IsKindOf(entity, EconomyEntityClass::kBuilding)) return;
      const int64_t id = store_.StaticObjectId(entity);
      // As only negative ids are written, 0 stays free to mark the end of the list.
      if (id >= 0) return;
      if (world_.StatisticsTypeName(entity).empty()) {
        LogWithFlags(3, "Building::SaveHousesState no Type %s",
                     world_.Facts(entity).debugName.c_str());
        return;
      }
      const size_t at = out_.Size();
      // Placeholder until the state's length is known. The patched value is out_.Size(), which
      // includes the file header, so it is an offset from the start of the file.
      out_.WriteRawInt32(-1);
      WriteStoredInt64(out_, id);
      store_.WriteHouseState(entity, out_);
      out_.PatchInt32(at, static_cast<int32_t>(out_.Size()));
      ++count;
    }
    int32_t count = 0;

   private:
    ValuePackWriter& out_;
    IEconomyWorld& world_;
    IEconomyEntityStore& store_;
  } walk(out, world, store);
  world.VisitLandscapeObjects(walk);
  // The closing record: ReadHousesContent stops at id 0 before it looks at the end offset. This
  // matters when a file without a usable end offset is accepted, because its content then runs to
  // the end of the file and bytes behind the last house would be taken for a record.
  out.WriteRawInt32(-1);
  WriteStoredInt64(out, 0);
  if (!file.Commit(category->currentFilePath, SaveWriter())) return false;
  // The rotation moves on only after a successful Commit, so a save that failed here leaves the
  // step where it was. With a writer, success means that the bytes were handed over, and the time
  // logged below does not cover a write done later.
  category->Advance(std::max(1, GetCentralEconomySettings().lootHistory));
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  LogWithFlags(1, "Saved [Houses] data file %d items.", walk.count);
  LogWithFlags(2, "  save took %0.0f msec", took.count());
  return true;
}

void CentralEconomy::RestoreHouses() {
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  if ((settings.backend.kinds[kDoorKind].flags & EconomyCategoryEntry::kLoadFromStorage) == 0)
    return;
  WRStorageCategory* const category = FindStorageCategory(kHousesCategory);
  if (category == nullptr) return;
  if (category->root.empty()) UpdateStoragePaths();
  StorageFileIn file;
  // A true here selects the strict check, so a file of any other version is refused. Refused files
  // have been logged by then, which is why the return below is silent.
  if (OpenNewestStorageCopy(*category, std::max(1, settings.lootHistory), true,
                            settings.storageAutoFix, file) != kStorageValid) {
    return;
  }
  // Passing ContentStart() makes the stream count from the start of the file, as the saved end
  // offsets do. With a 6-byte label the header takes 4 + 4 + 2 + 6 = 16 bytes, so the first house
  // starts at offset 16, not 0.
  StoredObjectStream in(file.ContentBytes(), file.ContentStart());
  const int32_t count = ReadHousesContent(in);
  LogWithFlags(1, "Restoring [Houses] file %d items.", count);
}

// Returns the number of houses restored. One that fails is passed over by its end offset; only an
// unusable end offset, a failed read or the closing record stops the loop early.
int32_t CentralEconomy::ReadHousesContent(StoredObjectStream& in) {
  IEconomyEntityStore& store = TheEconomyEntityStore();
  int32_t count = 0;
  while (in.Remaining() > 0) {
    const size_t start = in.Offset();
    int32_t end = -1;
    int64_t id = 0;
    if (!in.ReadInt32(end) || !in.ReadInt64(id) || id == 0) break;
    // An end that does not lie after the record's start inside the file
    // leaves nothing to find the next record by.
    if (end < 0 || static_cast<size_t>(end) <= start || static_cast<size_t>(end) > in.EndOffset()) {
      LogWithFlags(2, "Unable to load house[%d] from storage at 0x%x", count, Offset(start));
      break;
    }
    Entity* const building = store.FindStaticObject(id);
    if (building != nullptr && store.ReadHouseState(*building, in)) {
      ++count;
    } else {
      // The number in brackets is the count restored so far, not the record's index: if the second
      // and third records both fail, each is logged as house[1].
      LogWithFlags(2, "Unable to load house[%d] from storage at 0x%x", count, Offset(start));
    }
    // Also done after a success, so the next record is found even when ReadHouseState consumed
    // fewer bytes than were stored.
    if (!in.SeekTo(static_cast<size_t>(end))) break;
  }
  return count;
}
