// The map-object lists of the land cells: read on demand from a world file
// that stores them, or built from the cells' objects, with dense trees and
// rocks grouped into forest squares.

#include <algorithm>
#include <cmath>
#include <utility>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/profiler/profiler.h"
#include "landscape/landscape.h"
#include "landscape/map_object.h"
#include "landscape/map_object_list_ref.h"
#include "landscape/object_list_cache.h"
#include "landscape/world_file/object_area.h"
#include "models/lod_shape.h"
#include "objects/object.h"

// Sums the list itself, its pointer array by capacity and each object's own size. Capacity is
// counted rather than length, so spare room is charged too unless the array was shrunk first. The
// result is the charge GetMapObjects gives the list in the cache.
size_t MapObjectList::CacheSize() const {
  size_t size = sizeof *this + objects_.capacity() * sizeof(objects_[0]);
  for (const std::unique_ptr<MapObject>& object : objects_) size += object->Size();
  return size;
}

// Each pass reads a type, makes the object for it and lets that object read its own payload.
// Nothing is reported to the caller: on a stream error, a bad type or short data the loop ends,
// and the objects read before that stay in the list.
void ReadMapObjectRecords(SerializeBinStream& stream, int64_t end, const char* worldName, int x, int z,
                          std::vector<std::unique_ptr<MapObject>>& objects) {
  QIStream& in = *stream.GetLoadStream();
  while (stream.GetError() == LSOK && !in.IsFail() && static_cast<int64_t>(in.Tell()) < end &&
         stream.CountFits(1, 4)) {
    int32_t type = 0;
    stream.Transfer(type);
    if (stream.GetError() != LSOK || in.IsFail()) break;
    // The unsigned comparison rejects negative types as well as those too large. How long a
    // payload is depends on its type, so a record of an unknown type cannot be stepped over and
    // reading must end here.
    if (static_cast<uint32_t>(type) >= static_cast<uint32_t>(kMapTypeCount)) {
      LstF("%s: Bad type reached: %d,%d: %d", worldName, x, z, type);
      break;
    }
    std::unique_ptr<MapObject> object = NewMapObject(type);
    // A record the data ends inside is not read.
    if (!stream.CountFits(1, 4 + object->PayloadBytes())) break;
    object->Serialize(stream);
    // The object joins the list only after this test, so one that was partly read is destroyed
    // with its pointer.
    if (stream.GetError() != LSOK || in.IsFail()) break;
    objects.push_back(std::move(object));
  }
}

// A null list is never locked, so a locked reference can rely on having a list to count on.
MapObjectListRef::MapObjectListRef(Landscape* landscape, int x, int z, MapObjectList* list, bool locked)
    : landscape_(landscape), x_(x), z_(z), list_(list), locked_(locked && list != nullptr) {
  if (locked_) list_->SetUseCount(list_->UseCount() + 1);
}

// The use passes over without touching the count. Clearing the source keeps its destructor from
// giving up the same use a second time.
MapObjectListRef::MapObjectListRef(MapObjectListRef&& other) noexcept
    : landscape_(other.landscape_), x_(other.x_), z_(other.z_), list_(other.list_), locked_(other.locked_) {
  other.list_ = nullptr;
  other.locked_ = false;
}

MapObjectListRef& MapObjectListRef::operator=(MapObjectListRef&& other) noexcept {
  if (this != &other) {
    // The use held so far must end before the fields are overwritten, because Release needs the
    // old cell and list. Moving a reference onto itself has to be skipped, or this would give up
    // the very list to be kept.
    Release();
    landscape_ = other.landscape_;
    x_ = other.x_;
    z_ = other.z_;
    list_ = other.list_;
    locked_ = other.locked_;
    other.list_ = nullptr;
    other.locked_ = false;
  }
  return *this;
}

// May be called repeatedly: the fields cleared at the end make a second call do nothing. They must
// be cleared even if the list was dropped, since the grid owns it and the pointer would no longer
// be valid.
void MapObjectListRef::Release() {
  if (list_ != nullptr && locked_) {
    list_->SetUseCount(list_->UseCount() - 1);
    if (list_->UseCount() <= 0 && landscape_ != nullptr) landscape_->DropMapObjectList(x_, z_, *list_);
  }
  list_ = nullptr;
  locked_ = false;
}

// The list has to leave the cache while it still exists, as removing it from the grid can destroy
// it. Callers must not touch the list afterwards.
void Landscape::DropMapObjectList(int x, int z, MapObjectList& list) {
  if (_mapObjectListCache != nullptr) _mapObjectListCache->Remove(list);
  list.Objects().clear();
  // The cell is cleared only if it still holds this very list; another list stored there in the
  // meantime stays.
  if (_mapObjectGrid.Get(x, z) == &list) _mapObjectGrid.Set(x, z, nullptr);
}

// Does nothing unless the list was unloaded. With one reference open the count goes from 2 to 1
// and the list stays; that reference's Release then brings it to 0 and drops it.
void Landscape::CachedMapObjectListLeft(int x, int z, bool unloaded) {
  MapObjectList* const list = _mapObjectGrid.Get(x, z);
  if (!unloaded || list == nullptr) return;
  // The cache gives up its use; a list a reference still uses stays.
  list->SetUseCount(list->UseCount() - 1);
  if (list->UseCount() <= 0) _mapObjectGrid.Set(x, z, nullptr);
}

// Reads the cell's byte range into a new list and puts it in the grid. A current list with a use
// is returned unread, because replacing it would leave its references pointing at a destroyed
// list. The new list carries no use yet; GetMapObjects sets that.
MapObjectList* Landscape::LoadMapObjects(int x, int z) {
  MapObjectList* const current = _mapObjectGrid.Get(x, z);
  if (_mapObjectIndex == nullptr || _worldFile == nullptr) return current;
  const int32_t start = _mapObjectIndex->Start(x, z);
  const int32_t end = _mapObjectIndex->End(x, z);
  if (start < 0 || start >= end || (current != nullptr && current->UseCount() >= 1)) return current;
  ProfilerScope scope("lndLM", "Landscape::LoadMapObjects");
  SerializeBinStream stream(*_worldFile);
  stream.SeekG(start);
  auto list = std::make_unique<MapObjectList>();
  ReadMapObjectRecords(stream, end, _worldName.c_str(), x, z, list->Objects());
  list->Objects().shrink_to_fit();
  if (list->Objects().empty()) list.reset();
  // Taken before the move below, which leaves the local pointer null.
  MapObjectList* const loaded = list.get();
  _mapObjectGrid.Set(x, z, std::move(list));
  return loaded;
}

// Without an index the lists are permanent and handed out unlocked, with no counting. With one,
// the cell's list is loaded when absent and returned with a counted use. A null reference means
// that the cell is outside the grid or has no objects.
MapObjectListRef Landscape::GetMapObjects(int x, int z) {
  if (!InGrid(x, z)) return MapObjectListRef();
  if (_mapObjectIndex == nullptr) return MapObjectListRef(this, x, z, _mapObjectGrid.Get(x, z), false);
  MapObjectList* list = _mapObjectGrid.Get(x, z);
  if (list != nullptr && _mapObjectListCache != nullptr && _mapObjectListCache->Contains(*list)) {
    // To the young end, charged what it holds now.
    _mapObjectListCache->Remove(*list);
    _mapObjectListCache->Add(*list, x, z, list->CacheSize());
  } else if (list == nullptr) {
    list = LoadMapObjects(x, z);
    if (list == nullptr) return MapObjectListRef();
    // This first use belongs to the cache, and the locked reference returned below makes it 2.
    // When that reference ends the count is 1, so the list survives for the next request.
    list->SetUseCount(1);
    if (_mapObjectListCache != nullptr) _mapObjectListCache->Add(*list, x, z, list->CacheSize());
  }
  return MapObjectListRef(this, x, z, list, true);
}

namespace map_objects {

bool IsTree(int32_t type) { return type == 0; }
// Wider than IsTree on purpose: only type 0 raises the forest density, but every type below 3 is
// absorbed by a forest it stands in.
bool IsTreeOrBush(int32_t type) { return type < 3; }
bool IsRock(int32_t type) { return type == 11; }

constexpr int32_t kMapForest = 25;
constexpr int32_t kMapRocks = 33;

struct Fraction {
  float u, v;
};

// The sign tells on which side of the line from a to b the point lies; 0 means on the line.
float Cross(Fraction a, Fraction b, Fraction p) { return (b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u); }

// Strictly greater, so a point exactly on the line belongs to neither side.
bool SameSide(Fraction a, Fraction b, Fraction p, Fraction reference) {
  return Cross(a, b, p) * Cross(a, b, reference) > 0;
}

// Whether a point of the unit sub-square lies on the forest's side of the
// contour at level t, the corner values given for (0, 0), (1, 0), (0, 1)
// and (1, 1), some above t and some not.
bool InsideContour(const float (&values)[4], float t, Fraction p) {
  static constexpr Fraction kCorner[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // The edges around the square as corner pairs.
  static constexpr int kEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  // Where the level t cuts an edge, by linear interpolation: corner values 2 and 6 with t = 4 give
  // s = 0.5, the middle. Call it only for a crossed edge, whose two values differ, or the division
  // fails.
  auto crossing = [&](int edge) {
    const int a = kEdges[edge][0];
    const int b = kEdges[edge][1];
    const float s = (t - values[a]) / (values[b] - values[a]);
    return Fraction{kCorner[a].u + s * (kCorner[b].u - kCorner[a].u), kCorner[a].v + s * (kCorner[b].v - kCorner[a].v)};
  };
  auto crosses = [&](int edge) { return (values[kEdges[edge][0]] > t) != (values[kEdges[edge][1]] > t); };
  int crossed[4];
  int count = 0;
  for (int edge = 0; edge < 4; ++edge) {
    if (crosses(edge)) crossed[count++] = edge;
  }
  if (count == 2) {
    // With two crossings one line parts the square and all corners above t are on one side of it,
    // so the first one found serves as reference.
    int above = 0;
    while (!(values[above] > t)) ++above;
    return SameSide(crossing(crossed[0]), crossing(crossed[1]), p, kCorner[above]);
  }
  // Two opposite corners above: one contour piece cuts off each.
  for (int corner = 0; corner < 4; ++corner) {
    // Here all four edges are crossed. Values {6, 2, 2, 6} with t = 4 cut off a triangle at
    // corners 0 and 3; (0.1, 0.1) is inside the first, while the centre is in neither.
    if (!(values[corner] > t)) continue;
    int touching[2];
    int found = 0;
    for (int edge = 0; edge < 4; ++edge) {
      if (kEdges[edge][0] == corner || kEdges[edge][1] == corner) touching[found++] = edge;
    }
    if (SameSide(crossing(touching[0]), crossing(touching[1]), p, kCorner[corner])) return true;
  }
  return false;
}

}  // namespace map_objects

// Counts objects onto a lattice of points, adds a square wherever a corner is dense enough, then
// adds the grouped objects left outside the contour one by one. It appends to output and returns
// the number of squares alone. The threshold must be above 0, as the densities are divided by t.
int Landscape::CreateForestSquares(int x, int z, const std::vector<Ref<Object>>& cellObjects,
                                   std::vector<std::unique_ptr<MapObject>>& output, bool (*counts)(int32_t),
                                   bool (*groups)(int32_t), int32_t mapType, int32_t threshold) {
  using map_objects::Fraction;
  const float grid = _scenery->_landGrid;
  // A 50-unit cell gives 2.5 - 0.5 = 2 sub-squares a side of 25 units each. The minimum of 1 keeps
  // tiny cells from dividing by zero below.
  const int n = std::max(1, static_cast<int>(std::rint(grid * 0.05f - 0.5f)));
  const float t = static_cast<float>(threshold) / static_cast<float>(n * n);
  const float s = grid / static_cast<float>(n);
  // One more point than sub-squares, since both borders are included. Objects of the neighbour
  // cells count too, so two cells sharing a border find the same densities along it and their
  // forests meet.
  const int side = n + 1;
  std::vector<float> density(static_cast<size_t>(side * side), 0.0f);
  auto at = [&](int i, int j) -> float& { return density[static_cast<size_t>(j * side + i)]; };
  for (int dz = -1; dz <= 1; ++dz) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (!InGrid(x + dx, z + dz)) continue;
      const ObjectListRef list = UseObjects(x + dx, z + dz, 0);
      if (list.IsNull()) continue;
      for (const Ref<Object>& object : list->Objects()) {
        if (object->GetShape() == nullptr || !counts(ModelMapType(*object->GetShape()))) continue;
        const Vector3 position = object->GetVisualState().Transform().position;
        // With n = 2 and s = 25, an object 45 units into the left neighbour rounds to 2 and
        // becomes 0, this cell's border. One at 30 rounds to 1, becomes -1 and is left out.
        const int i = static_cast<int>(std::rint(std::fmod(position.x, grid) / s)) + dx * n;
        const int j = static_cast<int>(std::rint(std::fmod(position.z, grid) / s)) + dz * n;
        if (i < 0 || i > n || j < 0 || j > n) continue;
        at(i, j) += 1;
      }
    }
  }
  int squares = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // The corners in the record's order: (x, z), (x, z + 1), (x + 1, z), (x + 1, z + 1).
      const float corners[4] = {at(j, i), at(j, i + 1), at(j + 1, i), at(j + 1, i + 1)};
      if (!std::any_of(std::begin(corners), std::end(corners), [&](float c) { return c > t; })) continue;
      auto square = std::make_unique<MapObjectForest>(mapType, -1);
      square->indexZ = static_cast<uint8_t>(i);
      square->indexX = static_cast<uint8_t>(j);
      square->perSideX = square->perSideZ = static_cast<uint8_t>(n);
      // Scaled so that 1 is the contour level: with t = 2.5 a count of 5 is stored as 2.
      for (int k = 0; k < 4; ++k) square->densities[k] = corners[k] * (1.0f / t);
      output.push_back(std::move(square));
      ++squares;
    }
  }
  for (const Ref<Object>& object : cellObjects) {
    if (object->GetShape() == nullptr || !groups(ModelMapType(*object->GetShape()))) continue;
    const Vector3 position = object->GetVisualState().Transform().position;
    // Measured from this cell's corner, so an object placed outside the cell gets an index out of
    // range and is logged, not listed. For x = 1030 in cell 20 of 50 units with s = 25, u is 1.2,
    // k is 1 and the fraction 0.2.
    const float u = (position.x - static_cast<float>(x) * grid) / s;
    const float v = (position.z - static_cast<float>(z) * grid) / s;
    const int k = static_cast<int>(std::rint(u - 0.5f));
    const int l = static_cast<int>(std::rint(v - 0.5f));
    const Fraction p{u - static_cast<float>(k), v - static_cast<float>(l)};
    if (k < 0 || k >= n) {
      LstF("Tree at %.3f, %.3f out of grid (x-axis) - %.3f rounded to %d", static_cast<double>(position.x),
           static_cast<double>(position.z), static_cast<double>(p.u), k);
      continue;
    }
    if (l < 0 || l >= n) {
      LstF("Tree at %.3f, %.3f out of grid (z-axis) - %.3f rounded to %d", static_cast<double>(position.x),
           static_cast<double>(position.z), static_cast<double>(p.v), l);
      continue;
    }
    // InsideContour's corner order, x running first, unlike the record's order used for the
    // squares.
    const float corners[4] = {at(k, l), at(k + 1, l), at(k, l + 1), at(k + 1, l + 1)};
    const int above = static_cast<int>(std::count_if(std::begin(corners), std::end(corners), [&](float c) { return c > t; }));
    // The contour test needs corners on both sides of t, so all above and none above are settled
    // before it.
    const bool inForest = above == 4 || (above > 0 && map_objects::InsideContour(corners, t, p));
    if (inForest) continue;
    if (std::unique_ptr<MapObject> own = MapObjectOf(*object)) output.push_back(std::move(own));
  }
  return squares;
}

// Fills every cell of the grid with a list built from its objects, or null when nothing is left to
// show. No use is counted.
void Landscape::BuildMapObjectsFromObjects() {
  const int range = _scenery->_landRange;
  for (int z = 0; z < range; ++z) {
    GlobalAlive();
    for (int x = 0; x < range; ++x) {
      const ObjectListRef cell = UseObjects(x, z, 0);
      auto list = std::make_unique<MapObjectList>();
      static const std::vector<Ref<Object>> kNone;
      const std::vector<Ref<Object>>& objects = cell.IsNull() ? kNone : cell->Objects();
      for (const Ref<Object>& object : objects) {
        if (object->GetShape() == nullptr) continue;
        const int32_t type = ModelMapType(*object->GetShape());
        // Grouped types are left to CreateForestSquares, which adds those outside the forest
        // itself; adding them here would list them twice. With a minimum of 0 there is no grouping
        // and they are listed singly.
        if (_minTreesInForestSquare > 0 && type < 3) continue;
        if (_minRocksInRockSquare > 0 && type == 11) continue;
        if (std::unique_ptr<MapObject> made = MapObjectOf(*object)) list->Objects().push_back(std::move(made));
      }
      // A cell without trees of its own is in the forest of its neighbours'.
      if (_minTreesInForestSquare > 0) {
        CreateForestSquares(x, z, objects, list->Objects(), map_objects::IsTree, map_objects::IsTreeOrBush,
                            map_objects::kMapForest, _minTreesInForestSquare);
      }
      if (_minRocksInRockSquare > 0) {
        CreateForestSquares(x, z, objects, list->Objects(), map_objects::IsRock, map_objects::IsRock,
                            map_objects::kMapRocks, _minRocksInRockSquare);
      }
      list->Objects().shrink_to_fit();
      if (list->Objects().empty()) list.reset();
      _mapObjectGrid.Set(x, z, std::move(list));
    }
  }
}
