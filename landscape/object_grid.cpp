// The object grid: filing objects in the land cell of their position (a
// static map object in the cell its id names), moving and removing them,
// finding the nearest one.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "landscape/terrain_grid.h"
#include "objects/object_visual_state.h"
#include "src/base_world/landscape.h"

namespace {

const Vector3& PositionOf(const Object& object) { return object.GetVisualState().Position(); }

}  // namespace

// A position off the map gets the nearest border cell, so the result can be used as a grid index
// without a further test. With a range mask of 127, x = -3 becomes 0 and x = 130 becomes 127.
std::pair<int, int> Landscape::ObjectCellOf(const Vector3& position) const {
  const Scenery& scenery = *_scenery;
  int x = CellOf(position.x, scenery._invLandGrid).index;
  int z = CellOf(position.z, scenery._invLandGrid).index;
  if (!InGrid(x, z)) {
    x = std::clamp(x, 0, scenery._landRangeMask);
    z = std::clamp(z, 0, scenery._landRangeMask);
  }
  return {x, z};
}

// For a negative id the cell comes from the id, wherever the object stands now. The position
// decides for other objects, and for an id whose cell lies outside this grid.
std::pair<int, int> Landscape::GetObjectCell(const Object& object) const {
  if (object.GetObjectIdValue() < 0) {
    const auto [x, z] = CellOfStaticId(object.GetObjectIdValue());
    if (InGrid(x, z)) return {x, z};
  }
  return ObjectCellOf(PositionOf(object));
}

// The heights cover the cell's static objects, as moving ones do not extend a list's bounds.
std::optional<Landscape::CellObjectHeights> Landscape::CellObjectHeightsAt(int x, int z) const {
  if (!InGrid(x, z)) return std::nullopt;
  const ObjectListFull* const list = _objectGrid.Get(x, z);
  // Bounds that were never extended stay inverted.
  if (list == nullptr || list->BoxMin().y > list->BoxMax().y) return std::nullopt;
  return CellObjectHeights{list->BoxMin().y, list->BoxMax().y};
}

std::optional<float> Landscape::HighestObjectTopIn(const GridRect& cells) const {
  float highest = -std::numeric_limits<float>::max();
  bool found = false;
  _objectGrid.ForEachList(cells, [&](const ObjectListFull& list) {
    if (list.BoxMin().y > list.BoxMax().y) return;
    highest = std::max(highest, list.BoxMax().y);
    found = true;
  });
  if (!found) return std::nullopt;
  return highest;
}

// Makes the list on first use, so a caller that merely looks should ask the grid itself or it
// leaves an empty list behind. The centre is the middle of the cell at surface height: with a 50 m
// grid, cell (2, 3) is centred on x = 125, z = 175.
ObjectListFull& Landscape::CellObjects(int x, int z) {
  ObjectListFull* list = _objectGrid.Get(x, z);
  if (list != nullptr) return *list;
  const float grid = _scenery->_landGrid;
  const float cx = (static_cast<float>(x) + 0.5f) * grid;
  const float cz = (static_cast<float>(z) + 0.5f) * grid;
  auto created = std::make_unique<ObjectListFull>(Vector3(cx, SurfaceY(cx, cz), cz), grid);
  list = created.get();
  _objectGrid.Set(x, z, std::move(created));
  return *list;
}

void Landscape::AddObject(Object& object, int* cellX, int* cellZ, bool bulk) {
  const auto [x, z] = ObjectCellOf(PositionOf(object));
  if (cellX != nullptr) *cellX = x;
  if (cellZ != nullptr) *cellZ = z;
  AddObjectToCell(object, x, z, bulk);
}

void Landscape::AddObjectToCell(Object& object, int x, int z, bool bulk) {
  const bool roadway = CellObjects(x, z).Add(object, _gameTime, bulk);
  // This overwrites an earlier record. During a move the object is briefly in two lists, and the
  // record already names the new one.
  _objectCells[&object] = {x, z};
  // A bulk add skips the clutter work, and so does a landscape whose clutter mask has no size yet.
  if (roadway && !bulk && _clutterMask.Width() > 0) {
    InvalidateClutterUnder(object);
    RefreshClutterExclusion(x, z);
  }
  GiveObjectBody(object);
}

bool Landscape::RemoveFromCell(const Object& object, int x, int z) {
  ObjectListFull* const list = _objectGrid.Get(x, z);
  if (list == nullptr) return false;
  const int index = list->Find(object);
  if (index < 0) return false;
  // The list may hold the last reference, and the object's address is still needed as a key below.
  const Ref<Object> keep(const_cast<Object*>(&object));
  list->Remove(static_cast<size_t>(index));
  const auto filed = _objectCells.find(&object);
  // The record goes only if it names this cell. In a move from (4, 4) to (5, 4) it already says
  // (5, 4) when the old entry is removed, and it has to survive that.
  if (filed != _objectCells.end() && filed->second == std::pair<int, int>(x, z)) _objectCells.erase(filed);
  return true;
}

void Landscape::DropListIfUnused(int x, int z) {
  const ObjectListFull* const list = _objectGrid.Get(x, z);
  // A positive use count means someone still works with the list, so it stays even when empty.
  if (list != nullptr && list->Empty() && list->UseCount() <= 0) _objectGrid.Set(x, z, nullptr);
}

// Looks for an object that is not where its position says: first the cell and its neighbours,
// clipped to the grid, then the cell last recorded for it. It returns (-1, -1) when none of them
// holds it.
std::pair<int, int> Landscape::FindObjectAround(const Object& object, int x, int z) const {
  const auto holds = [&](int cx, int cz) {
    const ObjectListFull* const list = _objectGrid.Get(cx, cz);
    return list != nullptr && list->Find(object) >= 0;
  };
  const int last = _scenery->_landRangeMask;
  for (int cz = std::max(z - 1, 0); cz <= std::min(z + 1, last); ++cz) {
    for (int cx = std::max(x - 1, 0); cx <= std::min(x + 1, last); ++cx) {
      if (holds(cx, cz)) return {cx, cz};
    }
  }
  const auto filed = _objectCells.find(&object);
  // The record is trusted only after the list confirms it.
  if (filed != _objectCells.end() && holds(filed->second.first, filed->second.second)) return filed->second;
  return {-1, -1};
}

// The records are erased while the list still holds the objects. Afterwards their addresses could
// no longer be read from it, and stale keys would remain in the map.
void Landscape::UnloadWorldObjects(ObjectListFull& list) {
  for (const Ref<Object>& object : list.Objects()) {
    if (IsWorldFileKind(*object)) _objectCells.erase(object.Get());
  }
  list.RemoveWorldObjects();
}

// True means the move is complete and the caller must stop; false means nothing was touched and
// the ordinary refiling has to follow.
bool Landscape::MoveStaticMapObject(Object& object, const Matrix4& transform) {
  if (object.GetObjectIdValue() >= 0) return false;
  // It never leaves the cell its id names.
  object.SetTransform(transform);
  const auto [x, z] = GetObjectCell(object);
  if (ObjectListFull* const list = _objectGrid.Get(x, z)) {
    list->RefreshPlace(object);
    // Bounds can only grow by extension, so a moved object needs them rebuilt from all the static
    // objects to let go of its old place.
    if (IsStaticInCell(object)) list->RecomputeBounds();
  }
  return true;
}

void Landscape::MoveObject(Object& object, const Matrix4& transform) {
  object.MarkNetworkDirty(2);
  if (MoveStaticMapObject(object, transform)) return;
  // The old cell has to be worked out before SetTransform, after which the object reports its new
  // position.
  const auto [oldX, oldZ] = ObjectCellOf(PositionOf(object));
  const auto [newX, newZ] = ObjectCellOf(transform.position);
  object.SetTransform(transform);
  if (oldX == newX && oldZ == newZ) {
    // One look-up of the cell for the whole refile: each costs a walk of
    // the grid's tree, and a moving object refiles every step.
    ObjectListFull& list = CellObjects(newX, newZ);
    list.RefreshPlace(object);
    list.SendContactEvents(object, _gameTime);
    if (IsStaticInCell(object)) list.RecomputeBounds();
    // CellObjects creates a missing list, so an object that was not filed here could leave an
    // empty one behind.
    if (list.Empty() && list.UseCount() <= 0) _objectGrid.Set(newX, newZ, nullptr);
    return;
  }
  const Ref<Object> keep(&object);
  AddObjectToCell(object, newX, newZ, false);
  if (RemoveFromCell(object, oldX, oldZ)) {
    DropListIfUnused(oldX, oldZ);
    return;
  }
  const auto [foundX, foundZ] = FindObjectAround(object, oldX, oldZ);
  // The object is already in its new cell, so the search can come upon that entry. Removing it
  // would leave the object unfiled.
  if (foundX < 0 || (foundX == newX && foundZ == newZ)) return;
  RemoveFromCell(object, foundX, foundZ);
  _objectCells[&object] = {newX, newZ};
  DropListIfUnused(foundX, foundZ);
  LstF("  found in (%d,%d).", foundX, foundZ);
}

// Changes the position and keeps the orientation.
void Landscape::MoveObjectTo(Object& object, const Vector3& position) {
  Matrix4 transform = object.GetVisualState().Transform();
  transform.position = position;
  object.MarkNetworkDirty(2);
  if (MoveStaticMapObject(object, transform)) return;
  // This must be a copy: PositionOf returns a reference into the object's state, which the next
  // line changes.
  const Vector3 previous = PositionOf(object);
  object.SetTransform(transform);
  RefileObject(object, previous);
}

// Expects the object to carry its new transform already, with the former position passed in to
// find the old cell.
void Landscape::RefileObject(Object& object, const Vector3& previousPosition) {
  if (object.GetObjectIdValue() < 0) {
    // A static map object never leaves the cell its id names.
    const auto [x, z] = GetObjectCell(object);
    if (ObjectListFull* const list = _objectGrid.Get(x, z)) {
      list->RefreshPlace(object);
      if (IsStaticInCell(object)) list->RecomputeBounds();
    }
    return;
  }
  const auto [oldX, oldZ] = ObjectCellOf(previousPosition);
  const auto [newX, newZ] = ObjectCellOf(PositionOf(object));
  if (oldX == newX && oldZ == newZ) {
    // Unlike MoveObject, this neither creates a list for an unfiled object nor sends contact
    // events within the same cell.
    ObjectListFull* const list = _objectGrid.Get(newX, newZ);
    if (list == nullptr) return;
    list->RefreshPlace(object);
    if (IsStaticInCell(object)) list->RecomputeBounds();
    return;
  }
  const Ref<Object> keep(&object);
  std::pair<int, int> found(oldX, oldZ);
  const ObjectListFull* const oldList = _objectGrid.Get(oldX, oldZ);
  // The search runs before the object is added to the new cell, so whatever it finds is an older
  // entry.
  if (oldList == nullptr || oldList->Find(object) < 0) found = FindObjectAround(object, oldX, oldZ);
  // An object that no searched list holds is left unfiled.
  if (found.first < 0) return;
  AddObjectToCell(object, newX, newZ, false);
  RemoveFromCell(object, found.first, found.second);
  // If the search found the object in the new cell itself, the removal took out the older entry
  // and also the record, which named that cell. This puts it back.
  _objectCells[&object] = {newX, newZ};
  DropListIfUnused(found.first, found.second);
}

// Tries the cell in the id first, then the one under the position, then the neighbours and the
// recorded cell. An object found in none of them loses its body and nothing else.
void Landscape::RemoveObject(Object& object) {
  // The cell's list may own the last reference, while the object is still read after leaving it.
  const Ref<Object> keep(&object);
  RemoveObjectBody(object);
  // A character's removal hook comes with its subsystem.
  std::pair<int, int> cell(-1, -1);
  if (object.GetObjectIdValue() < 0) {
    const auto [x, z] = CellOfStaticId(object.GetObjectIdValue());
    if (InGrid(x, z) && RemoveFromCell(object, x, z)) {
      cell = {x, z};
    } else {
      ErrF("%s", "ObjId object was moved");
    }
  }
  if (cell.first < 0) {
    const auto [x, z] = ObjectCellOf(PositionOf(object));
    if (RemoveFromCell(object, x, z)) {
      cell = {x, z};
    } else {
      cell = FindObjectAround(object, x, z);
      if (cell.first >= 0) RemoveFromCell(object, cell.first, cell.second);
    }
  }
  if (cell.first >= 0) DropListIfUnused(cell.first, cell.second);
}

Ref<Object> Landscape::NearestObject(const Vector3& point, float maxDistance, ObjectPredicate predicate,
                                     void* context, bool horizontal) {
  bool complete = true;
  return NearestObjectEx(point, maxDistance, predicate, context, horizontal, &complete, false);
}

// Walks square rings of cells outward from the point's cell and stops once no farther ring can
// hold anything nearer. A distance of zero or NaN means 1e10, in effect no limit. In load mode a
// cell that is not ready clears complete, and the result may then not be the nearest object.
Ref<Object> Landscape::NearestObjectEx(const Vector3& point, float maxDistance, ObjectPredicate predicate,
                                       void* context, bool horizontal, bool* complete, bool loadMode) {
  *complete = true;
  const Scenery& scenery = *_scenery;
  const int cx = CellOf(point.x, scenery._invLandGrid).index;
  const int cz = CellOf(point.z, scenery._invLandGrid).index;
  float distance = maxDistance;
  if (distance == 0.0f || std::isnan(distance)) distance = 1e10f;
  // Distances are compared squared, which saves a root per object; even 1e10 squared is 1e20 and
  // fits a float.
  float best = distance * distance;
  Ref<Object> nearest;
  // Rings reach as far as the distance allows and no further than the
  // grid's far corner; those wholly outside the grid are not walked, so a
  // point far outside still finds the grid's objects.
  const int last = scenery._landRangeMask;
  const int64_t farthest = std::max({std::abs(int64_t{cx}), std::abs(int64_t{cx} - last), std::abs(int64_t{cz}),
                                     std::abs(int64_t{cz} - last)});
  // The first ring that touches the grid. For cell (-5, 10) and a last index of 127 the walk
  // starts at ring 5, and the farthest ring is 132.
  const int64_t nearestRing = std::max({int64_t{0}, -int64_t{cx}, int64_t{cx} - last, -int64_t{cz}, int64_t{cz} - last});
  // The extra ring is there because the point may lie at the edge of its cell. A distance of 120
  // on a 50 m grid gives 2.4 + 1 = 3.4, so 3 rings. The cap of 4e9 keeps the rounding within 64
  // bits.
  const double reachRings = static_cast<double>(distance) * scenery._invLandGrid + 1.0;
  const int64_t rings = std::min<int64_t>(std::llround(std::min(reachRings, 4.0e9)), farthest);
  const float grid = scenery._landGrid;
  const auto visit = [&](int x, int z) {
    if (loadMode && !IsCellReady(x, z, 10)) {
      *complete = false;
      return;
    }
    const ObjectListRef list = UseObjects(x, z, loadMode ? 1 : 0);
    if (list.IsNull()) return;
    // The predicate is called while these vectors are being walked, so it must not add or remove
    // objects in the cell.
    const std::vector<Ref<Object>>& objects = list->Objects();
    const std::vector<ObjectListFull::Place>& places = list->Places();
    for (size_t index = 0; index < objects.size(); ++index) {
      const Ref<Object>& object = objects[index];
      const ObjectListFull::Place& place = places[index];
      // An object fixed in the cell is not read unless it comes near.
      Vector3 offset = (place.fixed ? place.position : PositionOf(*object)) - point;
      if (horizontal) offset.y = 0.0f;
      const float squared = offset.SquaredSize();
      if (squared > best) continue;
      // The predicate sees only objects at least as near as the best so far, so it cannot serve to
      // count or collect everything in range. At equal distance the later object wins.
      if (predicate != nullptr && !predicate(*object, squared, context)) continue;
      best = squared;
      nearest = object;
    }
  };
  for (int64_t ring = nearestRing; ring <= rings; ++ring) {
    const int64_t top = cz - ring;
    const int64_t bottom = cz + ring;
    const int64_t left = cx - ring;
    const int64_t right = cx + ring;
    for (int64_t z = std::max<int64_t>(top, 0); z <= std::min<int64_t>(bottom, last); ++z) {
      // The top and bottom rows are walked in full, the rows between them only at their two ends,
      // so a cell is visited once per search.
      if (z == top || z == bottom) {
        for (int64_t x = std::max<int64_t>(left, 0); x <= std::min<int64_t>(right, last); ++x) {
          visit(static_cast<int>(x), static_cast<int>(z));
        }
        continue;
      }
      if (left >= 0 && left <= last) visit(static_cast<int>(left), static_cast<int>(z));
      if (right >= 0 && right <= last && right != left) visit(static_cast<int>(right), static_cast<int>(z));
    }
    // The unready cell might hold something nearer than later rings, so going on would prove
    // nothing.
    if (!*complete) break;
    // Every cell beyond this ring lies at least ring cells of the grid
    // away from the point's cell, so none can hold a nearer object.
    if (nearest != nullptr) {
      // On a 50 m grid ring 2 gives a reach of 100: an object found at 90 ends the search, one at
      // 110 lets ring 3 be walked.
      const float reach = static_cast<float>(ring) * grid;
      if (reach * reach >= best) break;
    }
  }
  return nearest;
}

// Lists index negative ids only, so the id of an ordinary object gives null even when it is in the
// cell.
Object* Landscape::FindInCell(int64_t objectId, int x, int z) const {
  const ObjectListFull* const list = _objectGrid.Get(x, z);
  return list == nullptr ? nullptr : list->FindById(objectId);
}

// Files the object by the cell in its id rather than by its position, as a single add that updates
// bounds and clutter at once.
void Landscape::LinkStaticObject(Object& object) {
  const auto [x, z] = GetObjectCell(object);
  AddObjectToCell(object, x, z, false);
}

namespace {

NetworkObject* FindStaticMapObjectInLandscape(int64_t objectId) {
  // The cast also gives null when no landscape is set or it is of another type.
  auto* const landscape = dynamic_cast<Landscape*>(zrn::GetLandscape());
  if (landscape == nullptr || objectId >= 0) return nullptr;
  const ObjectId id(static_cast<uint64_t>(objectId));
  const int x = static_cast<int>(id.GridX());
  const int z = static_cast<int>(id.GridZ());
  // The cell is read out of the id, which may name one that this grid does not have.
  if (x >= landscape->_objectGrid.Width() || z >= landscape->_objectGrid.Height()) return nullptr;
  const ObjectListFull* const list = landscape->_objectGrid.Get(x, z);
  return list == nullptr ? nullptr : list->FindById(objectId);
}

}  // namespace

// Null clears the finder and the tracker list together with the landscape, so none of the three is
// left pointing at one that is going away.
void InstallLandscapeObjectSeams(Landscape* landscape) {
  InstallObjectLandscape(landscape);
  InstallStaticMapObjectFinder(landscape != nullptr ? &FindStaticMapObjectInLandscape : nullptr);
  InstallIdTrackerList(landscape != nullptr ? &landscape->IdTrackers() : nullptr);
}
