// Finding static objects again: by their 64-bit id in the cell it names
// and the rings around it, by their file id from a cell outwards, and the
// repair of file ids that several objects share.

#include <cinttypes>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/diagnostics.h"
#include "core/object_id.h"
#include "landscape/landscape.h"
#include "network/messages/network_object.h"

namespace {

// Searches of this many rings and more say so: they visit (and load)
// hundreds of cells.
constexpr int kLargeSearchRing = 10;

bool HasObjectId(const Object& object, int64_t key) { return object.GetObjectIdValue() == key; }
bool HasFileId(const Object& object, int64_t key) { return object.CreationId() == key; }

Object* FindInList(const ObjectListFull* list, Landscape::ObjectMatch match, int64_t key) {
  if (list == nullptr) return nullptr;
  for (const Ref<Object>& object : list->Objects()) {
    if (match(*object, key)) return object.Get();
  }
  return nullptr;
}

bool IsForestObject(const Object& object) { return object.IsKindOf(NetworkObjectKind::ForestPlain); }

}  // namespace

Object* Landscape::FindInRing(int x, int z, int ring, ObjectMatch match, int64_t key, std::pair<int, int>* cell) {
  for (int cz = z - ring; cz <= z + ring; ++cz) {
    const bool fullRow = cz == z - ring || cz == z + ring;
    const int step = fullRow || ring == 0 ? 1 : 2 * ring;
    for (int cx = x - ring; cx <= x + ring; cx += step) {
      if (!InGrid(cx, cz)) continue;
      const ObjectListRef list = UseObjects(cx, cz, 0);
      Object* const found = FindInList(list.Get(), match, key);
      if (found == nullptr) continue;
      *cell = {cx, cz};
      return found;
    }
  }
  return nullptr;
}

Object* Landscape::GetObject(int64_t objectId) {
  const ObjectId id(static_cast<uint64_t>(objectId));
  if (objectId >= 0) {
    ErrF("Object id %s is not static", id.GetDebugName().CStr());
    return nullptr;
  }
  const auto [x, z] = CellOfStaticId(objectId);
  if (!InGrid(x, z)) {
    LstF("Accessing static object outside landscape (%s in %d,%d)", id.GetDebugName().CStr(),
         _scenery->_landRange, _scenery->_landRange);
    return nullptr;
  }
  std::pair<int, int> cell;
  if (Object* const found = FindInRing(x, z, 0, &HasObjectId, objectId, &cell)) {
    // The caller keeps this use of the cell and ends it when it lets the
    // object go.
    TouchObjectList(x, z);
    return found;
  }
  ErrF("Object id %" PRIx64 " (%d) not found in slot %d,%d", static_cast<uint64_t>(objectId),
       static_cast<int>(id.Index()), x, z);
  ErrF("%s", "Link cannot be resolved");
  const int rings = std::min(_scenery->_landRange, 4);
  for (int ring = 1; ring <= rings; ++ring) {
    Object* const found = FindInRing(x, z, ring, &HasObjectId, objectId, &cell);
    if (found == nullptr) continue;
    ErrF("Landscape::GetObject(ObjId) found %s in %d area", found->DebugName().CStr(), ring);
    TouchObjectList(cell.first, cell.second);
    return found;
  }
  return nullptr;
}

ObjectLink Landscape::FindStaticObjectByFileId(int32_t fileId, int x, int z) {
  std::pair<int, int> cell;
  if (Object* const found = FindInRing(x, z, 0, &HasFileId, fileId, &cell)) return ObjectLink(found);
  const float grid = _scenery->_landGrid;
  int lastRing = 0;
  for (int ring = 1; ring <= _scenery->_landRange; ++ring) {
    lastRing = ring;
    if (ring == kLargeSearchRing) {
      LstF("Performance warning: Very large search for %d (>%.0f m)", fileId,
           static_cast<double>(kLargeSearchRing * grid));
    }
    Object* const found = FindInRing(x, z, ring, &HasFileId, fileId, &cell);
    if (found == nullptr) continue;
    if (ring >= kLargeSearchRing) {
      LstF("Performance warning: Search for %s was very large (%.0f m)", found->DebugName().CStr(),
           static_cast<double>(static_cast<float>(ring) * grid));
    }
    return ObjectLink(found);
  }
  if (lastRing >= kLargeSearchRing - 1) {
    LstF("Performance warning: Unsucessfull search for %" PRId64 " was very large (%.0f m)", int64_t{fileId},
         static_cast<double>(static_cast<float>(lastRing + 1) * grid));
  }
  return ObjectLink();
}

ObjectLink Landscape::FindStaticObjectNear(int32_t fileId, const Vector3& position) {
  const auto [x, z] = ObjectCellOf(position);
  return FindStaticObjectByFileId(fileId, x, z);
}

void Landscape::CheckDoubleIds() {
  // The first object met with a file id keeps it; the later ones are
  // collected per id, in the order of the cell walk.
  std::unordered_map<int32_t, Object*> kept;
  std::map<int32_t, std::vector<Object*>> duplicates;
  for (int z = 0; z < _objectGrid.Height(); ++z) {
    for (int x = 0; x < _objectGrid.Width(); ++x) {
      const ObjectListFull* const list = _objectGrid.Get(x, z);
      if (list == nullptr) continue;
      for (const Ref<Object>& object : list->Objects()) {
        const int32_t fileId = object->CreationId();
        if (fileId < 0) continue;
        const auto [slot, first] = kept.try_emplace(fileId, object.Get());
        if (!first) duplicates[fileId].push_back(object.Get());
      }
    }
  }
  for (const auto& [fileId, others] : duplicates) {
    LstF("Double id %" PRId64 " detected (%dx)", int64_t{fileId}, static_cast<int>(others.size()));
    Object*& keeper = kept[fileId];
    for (Object* duplicate : others) {
      // A forest object gives its id up to the other object.
      Object* renumbered = duplicate;
      if (IsForestObject(*keeper)) {
        renumbered = keeper;
        keeper = duplicate;
      }
      renumbered->SetCreationId(static_cast<int32_t>(++_lastObjectId));
    }
  }
}
