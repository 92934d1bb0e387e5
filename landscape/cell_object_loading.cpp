// The objects of a land cell read from the open world file when the cell is
// first used, the uses that keep them loaded, and the hand-back of unused
// lists to the free-on-demand cache.

#include <algorithm>
#include <cinttypes>
#include <string>
#include <utility>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "landscape/terrain_grid.h"
#include "landscape/world_object_types.h"
#include "models/frame_duration_predictor.h"
#include "objects/object_visual_state.h"

// _refusedModels may be shorter than _modelNames; a model past its end counts as not refused.
bool Landscape::IsUsableModel(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= _modelNames.size()) return false;
  return static_cast<size_t>(index) >= _refusedModels.size() || !_refusedModels[static_cast<size_t>(index)];
}

// Callers read a negative start, or a start not below the end, as a cell without records, so the
// -1 pair needs no test of its own.
std::pair<int32_t, int32_t> Landscape::CellObjectDataRange(int x, int z) const {
  if (_objectIndex == nullptr) return {-1, -1};
  return {_objectIndex->Start(x, z), _objectIndex->End(x, z)};
}

// Mode 2 only looks at what is there and neither loads nor counts a use. Mode 0 loads at once; any
// other mode loads only when the cell's data and models are already prepared. The list in the
// reference may be null, so callers test IsNull before using it.
ObjectListRef Landscape::UseObjects(int x, int z, int mode) {
  ObjectListFull* const list = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  if (mode == 2) return ObjectListRef(list, false, nullptr, x, z);
  if (_objectIndex == nullptr) return ObjectListRef(list, false, this, x, z);
  if (list != nullptr && list->UseCount() >= 1) return ObjectListRef(list, true, this, x, z);
  if (!LoadObjects(x, z, mode != 0)) return ObjectListRef(list, false, this, x, z);
  ObjectListFull* const loaded = _objectGrid.Get(x, z);
  // Built while the load's own use still stands, so the count cannot touch zero in between; the
  // lowering below likewise runs only from a count above 1.
  ObjectListRef reference(loaded, true, this, x, z);
  // The load's own use goes: the caller holds exactly one.
  if (loaded->UseCount() > 1) loaded->SetUseCount(loaded->UseCount() - 1);
  return reference;
}

// On true the list's use count has gone up by one, which the caller must give back; on false no
// count has changed. Despite its name, wait does not block: the call returns false until
// DoPreloadObjects reports everything ready, and the caller tries again later.
bool Landscape::LoadObjects(int x, int z, bool wait) {
  if (_objectIndex == nullptr) return false;
  const auto [start, end] = CellObjectDataRange(x, z);
  if (start < 0 || start >= end) return false;
  ObjectListFull* const existing = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  // A list whose records are in it already (in use, or kept out of the
  // cache for its changed objects) is not read again.
  if (existing != nullptr && (existing->UseCount() > 0 || existing->FileObjectsLoaded())) {
    existing->SetUseCount(existing->UseCount() + 1);
    return true;
  }
  if (wait && !DoPreloadObjects(1, x, z, start, end)) return false;
  ProfilerScope scope("lndLO", "Landscape::LoadObjects");
  if (!InGrid(x, z) || _worldFile == nullptr) {
    LstF("Accessing static object outside landscape (%d,%d out of %d,%d - %d,%d)", x, z, _scenery->_landRange,
         _scenery->_landRange, _scenery->_landRangeLog, _scenery->_landRangeLog);
    return false;
  }
  ObjectListFull& list = CellObjects(x, z);
  // Raised before the records are read: should anything below ask for this cell again, LoadObjects
  // finds it in use and does not read the records twice.
  list.SetUseCount(list.UseCount() + 1);
  ReadCellObjects(x, z, list, start, end);
  return true;
}

// Creates the objects of the records in [start, end), moves them from the data grid's height to
// the terrain's, then marks the list as loaded. Bad records are skipped one by one, so the rest of
// the cell still loads.
void Landscape::ReadCellObjects(int x, int z, ObjectListFull& list, int32_t start, int32_t end) {
  std::vector<ObjectRecord> records;
  SerializeBinStream stream(*_worldFile);
  ReadObjectRecordRange(stream, start, end, records);
  size_t memory = 0;
  int badModels = 0;
  for (const ObjectRecord& record : records) {
    if (record.fileId < 0) {
      ErrF("Terminator (%" PRId64 ") reached on (%d,%d)", static_cast<int64_t>(record.fileId), x, z);
      continue;
    }
    if (!IsUsableModel(record.modelIndex)) {
      ++badModels;
      continue;
    }
    const Ref<Object> object = ObjectCreate(record.fileId, _modelNames[static_cast<size_t>(record.modelIndex)].c_str(),
                                            record.shapeFlags, record.transform, x, z, true);
    if (object == nullptr) continue;
    // Counted before the placement test, so objects that keep their own placement are charged too.
    memory += object->MemorySize();
    if (object->KeepsOwnPlacement()) continue;
    // The file placed the object on the coarser height-data grid; the
    // terrain under the point it stands on may lie higher or lower.
    const Vector3 foot = record.transform.TransformPoint(object->GetLandContactOffset());
    // Measured at the contact point, not at the object's origin: a surface of 12.5 there against
    // 12.0 on the data grid lifts the object by 0.5.
    const float shift = SurfaceY(foot.x, foot.z) - SurfaceYDataGrid(foot.x, foot.z);
    if (shift == 0.0f) continue;
    Matrix4 placed = record.transform;
    placed.position.y += shift;
    object->SetTransform(placed);
    list.RefreshPlace(*object);
  }
  if (badModels > 0) {
    LstF("World file %s: %d object records of cell %d,%d name no model of the file", _worldName.c_str(), badModels, x,
         z);
  }
  // Set even if every record was skipped; LoadObjects relies on it not to read the cell again. The
  // bounds come last, after all height shifts.
  list.SetFileObjectsLoaded(true, memory);
  list.RecomputeBounds();
}

// Returns 1 when there is nothing to load or the cell is loaded already, 2 when this call loaded
// it, and 0 when the caller must ask again because the frame's time is spent or the data is not
// ready.
int Landscape::CellReadiness(int priority, int x, int z) {
  if (_objectIndex == nullptr) return 1;
  const auto [start, end] = CellObjectDataRange(x, z);
  if (start < 0 || start >= end) return 1;
  const ObjectListFull* const list = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  if (list != nullptr && (list->UseCount() > 0 || list->FileObjectsLoaded())) return 1;
  if (GetFrameDurationPredictor().Available(FrameDurationPredictor::kLandscapeObjects) <= 0.0f) return 0;
  // Once this succeeds the models are prepared, so the load below uses mode 0 and does not run the
  // preload a second time.
  if (!DoPreloadObjects(priority, x, z, start, end)) return 0;
  { const ObjectListRef loaded = UseObjects(x, z, 0); }
  return 2;
}

// Creates no objects: it requests the record bytes, then reads the records to learn which models
// they need, and requests those. True means that all of it is ready; on false the call is repeated
// later. With the file open, an empty range is ready at once.
bool Landscape::DoPreloadObjects(int priority, int x, int z, int32_t start, int32_t end) {
  ProfilerScope scope("lndPO", "Landscape::DoPreloadObjects");
  if (_worldFile == nullptr || start < 0 || start >= end) return _worldFile != nullptr;
  if (!_worldFile->PreloadBuffer(nullptr, nullptr, priority, static_cast<uint64_t>(start),
                                 static_cast<uint64_t>(end - start))) {
    return false;
  }
  std::vector<ObjectRecord> records;
  SerializeBinStream stream(*_worldFile);
  ReadObjectRecordRange(stream, start, end, records);
  std::vector<std::pair<std::string, int32_t>> models;
  for (const ObjectRecord& record : records) {
    if (record.fileId < 0) break;
    if (!IsUsableModel(record.modelIndex)) continue;
    const std::string& name = _modelNames[static_cast<size_t>(record.modelIndex)];
    if (!name.empty()) models.emplace_back(name, record.shapeFlags);
  }
  // Sorting by name, then flags, puts equal names side by side so that unique leaves one request
  // each, with the lowest flags: (a, 4), (b, 0), (a, 0) becomes (a, 0), (b, 0).
  std::sort(models.begin(), models.end());
  models.erase(std::unique(models.begin(), models.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               models.end());
  WorldObjectTypes& types = CurrentWorldObjectTypes();
  // A model that is not ready clears this but does not end the loop, so one call requests all the
  // models and not one per call.
  bool ready = true;
  for (const auto& [name, flags] : models) {
    if (types.IsModelLoaded(name.c_str(), flags)) continue;
    // Until its class is readable a model's type is unknown: taking it for
    // a plain model would load the cell without the type's objects.
    if (!types.RequestTypeOf(name.c_str())) {
      ready = false;
      continue;
    }
    // A model with an entity type is prepared through the type; only one without is preloaded as a
    // plain model.
    if (EntityType* const type = types.FindShapeDirect(name.c_str())) {
      if (!type->Prepare(priority)) ready = false;
    } else if (!types.PreloadModel(priority, name.c_str(), flags)) {
      ready = false;
    }
  }
  (void)x;
  (void)z;
  return ready;
}

// Adds a use to a list that exists already; it never loads one. The use is counted before the list
// leaves the cache, so giving up the cache's use cannot bring the count to zero.
void Landscape::TouchObjectList(int x, int z) {
  ObjectListFull* list = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  if (list == nullptr || _objectIndex == nullptr) return;
  list->SetUseCount(list->UseCount() + 1);
  if (_objectListCache != nullptr) _objectListCache->Remove(*list);
}

// Ends one use. Only the last one goes through HandBackObjectList, which caches or unloads the
// list.
void Landscape::ReleaseObjectList(int x, int z) {
  ObjectListFull* const list = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  // Without a record index uses are not counted (TouchObjectList), so none
  // ends here: the cell's objects stay.
  if (list == nullptr || _objectIndex == nullptr) return;
  if (list->UseCount() > 1) {
    list->SetUseCount(list->UseCount() - 1);
    return;
  }
  HandBackObjectList(x, z, *list);
}

// Needs a record index, which both callers check. Lists that can be read again go to the cache and
// keep their objects until memory is short; others are unloaded once their count is zero.
void Landscape::HandBackObjectList(int x, int z, ObjectListFull& list) {
  if (_objectIndex->HasRecords(x, z) && _objectListCache != nullptr) {
    // The list enters the cache before the caller's use ends, so the cache's use overlaps it.
    _objectListCache->Add(list, x, z, ObjectListMemorySize(list));
    list.SetUseCount(list.UseCount() - 1);
    return;
  }
  list.SetUseCount(std::max(list.UseCount() - 1, 0));
  if (list.UseCount() > 0) return;
  UnloadWorldObjects(list);
  // Objects that UnloadWorldObjects leaves behind keep the list in the grid; only an empty one is
  // removed.
  if (list.Empty()) _objectGrid.Set(x, z, nullptr);
}

// Gives back the cache's own use. A list taken back into use needs no more; one freed for memory
// is unloaded, unless somebody still uses it.
void Landscape::CachedObjectListLeft(ObjectListFull& list, int x, int z, bool unloaded) {
  list.SetUseCount(list.UseCount() - 1);
  if (!unloaded) return;
  if (list.UseCount() > 0) {
    LstF("RefCount %d for %d, %d", list.UseCount(), x, z);
    ErrF("%s", "Release expected to be done");
    return;
  }
  // Read again, a changed object (a damaged or opened building) would come
  // back as the file placed it and its state would be lost to saving: the
  // list stays loaded, out of the cache, until its objects are reset.
  for (const Ref<Object>& object : list.Objects()) {
    if (IsWorldFileKind(*object) && object->GetObjectIdValue() < 0 && object->IsChangedState()) return;
  }
  UnloadWorldObjects(list);
  if (list.Empty()) _objectGrid.Set(x, z, nullptr);
}

void Landscape::FreeObjectList(int x, int z) { DropListIfUnused(x, z); }

// Differs from ReleaseObjectList at a count of zero: nothing happens here, while that one would
// hand the list back.
void Landscape::ReleaseObjectListIfUnused(int x, int z) {
  if (_objectIndex == nullptr) return;
  ObjectListFull* const list = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  if (list == nullptr) return;
  if (list->UseCount() == 1) {
    HandBackObjectList(x, z, *list);
  } else if (list->UseCount() > 1) {
    list->SetUseCount(list->UseCount() - 1);
  }
}

// Ends the use that TouchCellIfStatic takes; both test for static ids, so a change to one
// condition must be made in the other.
void Landscape::DropObjectListUse(int x, int z) {
  const ObjectListFull* const list = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  if (list != nullptr && list->CountStaticIds() > 0) ReleaseObjectListIfUnused(x, z);
}

void Landscape::TouchObjectCell(int x, int z) {
  if (_objectsOnDemand && InGrid(x, z) && _objectGrid.Get(x, z) != nullptr) TouchObjectList(x, z);
}

// The reference may load the cell first. The use added by TouchObjectList is separate from it and
// stays after the reference is gone.
void Landscape::TouchCellIfStatic(int x, int z) {
  const ObjectListRef list = UseObjects(x, z, 0);
  if (!list.IsNull() && list->CountStaticIds() > 0) TouchObjectList(x, z);
}

// With loading on demand, a cell that has no list counts as not loaded, even where CellReadiness
// returns 1 because it has no records.
bool Landscape::IsCellLoaded(int x, int z) const {
  if (!_objectsOnDemand) return true;
  const ObjectListFull* const list = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  return list != nullptr && list->UseCount() > 0;
}

void Landscape::RefreshLoadedObjects() {
  ForEachLoadedObject([](Object& object) {
    object.Refresh();
    return false;
  });
}

// Works by whole cells: it visits the objects of all cells touched by the square around the
// position, loading them if needed, so a caller that needs the exact radius must test the distance
// itself. The negated comparison also turns away a NaN radius.
void Landscape::ForEachObjectNear(const Vector3& position, float radius, const std::function<void(Object&)>& visit) {
  if (!(radius >= 0.0f)) return;
  const float k = _scenery->_invLandGrid;
  const int last = _scenery->_landRangeMask;
  const auto cell = [&](float coordinate) { return std::clamp(CellOf(coordinate, k).index, 0, last); };
  const int x0 = cell(position.x - radius);
  const int x1 = cell(position.x + radius);
  const int z0 = cell(position.z - radius);
  const int z1 = cell(position.z + radius);
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      const ObjectListRef list = UseObjects(x, z, 0);
      if (list.IsNull()) continue;
      // A copy: the visit may move objects out of the cell.
      const std::vector<Ref<Object>> objects = list->Objects();
      for (const Ref<Object>& object : objects) visit(*object);
    }
  }
}
