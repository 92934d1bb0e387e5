// Returning the landscape's objects to the state the world file gives them
// (the world switch, a mission's reset), and the archive state of the
// static objects that changed.

#include <cinttypes>
#include <string>
#include <vector>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object_link.h"

namespace {

// Rounds a cell may be scanned again while its objects leave it.
constexpr int kRetryBudget = 10000;

void ResetStaticObject(Object& object) {
  object.ResetDamage();
  object.ResetToInitialState();
}

}  // namespace

// Each list is read again from the grid by its cell. After FreeObjectList the loop moves straight
// on, because the list pointer must not be used once the cell has given it up.
void Landscape::UnloadObjects() {
  for (int x = 0; x < _objectGrid.Width(); ++x) {
    for (int z = 0; z < _objectGrid.Height(); ++z) {
      ObjectListFull* const list = _objectGrid.Get(x, z);
      if (list == nullptr) continue;
      ResetCellObjects(*list, x, z);
      if (list->Empty() && list->UseCount() <= 0) {
        FreeObjectList(x, z);
        continue;
      }
      // A list kept out of the cache for its changed objects goes back to
      // it now that they are reset.
      if (list->UseCount() <= 0 && list->FileObjectsLoaded() && _objectIndex != nullptr &&
          _objectIndex->HasRecords(x, z) && _objectListCache != nullptr) {
        _objectListCache->Add(*list, x, z, ObjectListMemorySize(*list));
      }
    }
  }
  // The ids, records and locations go after the cell loop, when the removable objects have left
  // their lists. The static entity index is reset with the side it already has.
  ResetDynamicIds();
  _staticEntityRecords.clear();
  _staticEntityIndex.Reset(_staticEntityIndex.Side());
  _locations.clear();
  _locationIndex.Clear();
  RebuildClutterExclusion();
}

// Resets world-file objects where they stand and removes the others from the cell. It walks a copy
// of the list, since RemoveFromCell changes the list itself, and the copy's references keep a
// removed object alive for the log lines below. The budget counts down from 10000 and the scan
// gives up at 1, so a cell is scanned at most 9999 times.
void Landscape::ResetCellObjects(ObjectListFull& list, int x, int z) {
  for (int budget = kRetryBudget;; --budget) {
    const std::vector<Ref<Object>> objects = list.Objects();
    if (budget <= 1) {
      ErrF("%s", "Too much Retry attempts");
      return;
    }
    bool again = false;
    for (const Ref<Object>& object : objects) {
      if (IsWorldFileKind(*object)) {
        ResetStaticObject(*object);
        continue;
      }
      const size_t oldSize = list.Size();
      RemoveFromCell(*object, x, z);
      // One removal must shorten the list by exactly one, for instance from 5 to 4. Any other
      // outcome is logged and the cell is scanned again from a fresh copy, which resets its
      // world-file objects once more.
      if (list.Size() + 1 == oldSize) continue;
      ErrF("%s", "oldSize-1 != list.Size()");
      const LODShape* const shape = object->GetShape();
      LstF("Offending nonprimary object %" PRIxPTR ":%s,%s", reinterpret_cast<uintptr_t>(object.Get()),
           object->GetDebugName(), shape != nullptr ? shape->name.CStr() : "<null>");
      again = true;
      break;
    }
    if (!again) return;
  }
}

// Takes the creation id from whatever objects not from the world file are still listed, then winds
// the id counter back to the highest world id, so that later ids count on from there.
void Landscape::ResetDynamicIds() {
  for (int x = 0; x < _objectGrid.Width(); ++x) {
    for (int z = 0; z < _objectGrid.Height(); ++z) {
      const ObjectListFull* const list = _objectGrid.Get(x, z);
      if (list == nullptr) continue;
      for (const Ref<Object>& object : list->Objects()) {
        if (!IsWorldFileKind(*object)) object->SetCreationId(-1);
      }
    }
  }
  _lastObjectId = _maxWorldObjectId;
}

// The id counter passes through first in both directions. Saving then writes changed world-file
// objects with a negative id, and loading accepts negative ids alone, so the two tests must stay
// in step.
LSError Landscape::Serialize(ParamArchive& archive) {
  if (const LSError result = archive.SerializeInt64("lastObjectID", _lastObjectId, 1); result != LSOK) return result;
  if (archive.IsSaving()) {
    std::vector<Ref<Object>> changed;
    ForEachLoadedObject([&](Object& object) {
      if (IsWorldFileKind(object) && object.GetObjectIdValue() < 0 && object.IsChangedState()) {
        changed.emplace_back(&object);
      }
      return false;
    });
    // With nothing changed no "Objects" class is written, and loading takes its absence as
    // success.
    if (changed.empty()) return LSOK;
    ParamArchive objects;
    if (!archive.OpenSubclass("Objects", objects)) return archive.OnError(LSStructure, "Objects");
    int32_t count = static_cast<int32_t>(changed.size());
    LSError result = objects.SerializeInt("items", count, 1);
    for (int32_t i = 0; result == LSOK && i < count; ++i) {
      const std::string name = "Item" + std::to_string(i);
      ParamArchive item;
      if (!objects.OpenSubclass(name.c_str(), item)) {
        result = objects.OnError(LSStructure, name.c_str());
        break;
      }
      // A failed item is still closed before the loop condition ends the run, so subclasses are
      // closed in the reverse of their opening order.
      result = changed[static_cast<size_t>(i)]->Serialize(item);
      objects.CloseSubclass(item);
    }
    archive.CloseSubclass(objects);
    return result;
  }
  if (!archive.Exists("Objects")) return LSOK;
  ParamArchive objects;
  if (!archive.OpenSubclass("Objects", objects)) return LSOK;
  int32_t count = 0;
  LSError result = objects.SerializeInt("items", count, 1);
  for (int32_t i = 0; result == LSOK && i < count; ++i) {
    const std::string name = "Item" + std::to_string(i);
    ParamArchive item;
    if (!objects.OpenSubclass(name.c_str(), item)) {
      result = objects.OnError(LSStructure, name.c_str());
      break;
    }
    int64_t id = 0;
    result = item.SerializeInt64("oid", id, 1);
    if (result == LSOK) {
      // The link's lock loads the object's cell while the object reads.
      const ObjectLink link(id);
      // An id that stayed 0, a positive one or one that finds no object ends the load with
      // LSNoEntry.
      if (link.Get() == nullptr || id >= 0) {
        result = item.OnError(LSNoEntry, "oid");
      } else {
        result = link.Get()->Serialize(item);
      }
    }
    objects.CloseSubclass(item);
  }
  archive.CloseSubclass(objects);
  return result;
}
