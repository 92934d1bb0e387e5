/*
 * Indexes locations by whole-number cells of x and z in a quad tree kept in flat arrays. A node
 * value of -1 is an empty slot, 0 or more is the first of four consecutive child slots, and -2 or
 * less names the item at -1 - value. Items and keys run in parallel, one pair per occupied cell,
 * where the key lets a query judge a lone location without touching the item. Add grows the tree
 * and marks it unpacked, and the next radius or nearest query rewrites the arrays in depth-first
 * order before walking them. Such queries are const yet may replace the arrays, so they cannot run
 * at the same time on an unpacked tree.
 */
#include "missions/records/location_quad_tree.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/diagnostics.h"

namespace location_quad_tree {

// LocationCellOf answers -1 or the limit itself for positions far outside, and both fail here.
bool InIndexRange(int64_t cell) {
  return cell >= 0 && cell < kLocationCellLimit;
}

// The child of a square (low corner, side) that holds the cell; the square
// is narrowed to it.
int32_t ChildOf(int32_t x, int32_t z, LocationQuadTree::Square& square) {
  // In the square at (0, 0) with side 8, cell (5, 2) is high in x and low in z: child 2, and the
  // square becomes (4, 0) with side 4. The walks and WalkRank rely on this numbering, x as the
  // upper bit and z as the lower.
  const int32_t half = square.side / 2;
  const bool high_x = x >= square.x0 + half;
  const bool high_z = z >= square.z0 + half;
  if (high_x) square.x0 += half;
  if (high_z) square.z0 += half;
  square.side = half;
  return 2 * int32_t{high_x} + int32_t{high_z};
}

// Height is ignored, and the square is kept so that callers can compare with a squared limit
// without taking a root.
float SquaredDistance(const Vector3& center, float x, float z) {
  const float dx = x - center.x;
  const float dz = z - center.z;
  return dx * dx + dz * dz;
}

}  // namespace location_quad_tree

int64_t LocationCellOf(float coordinate) {
  if (!std::isfinite(coordinate)) return -1;
  // A cell is centred on its whole number, and halves go to the even one: 2.5 falls in cell 2 and
  // 3.5 in cell 4.
  const float rounded = std::rint(coordinate);
  // Far outside the index either way; kept clear of the int64 range.
  if (rounded >= 4.0e9f) return int64_t{kLocationCellLimit};
  if (rounded <= -4.0e9f) return -1;
  return static_cast<int64_t>(rounded);
}

void LocationQuadTree::Clear() {
  packed_ = true;
  items_.clear();
  // Item 0 and key 0 are placeholders. A reference to index 0 would be -1 - 0 = -1, which already
  // means an empty slot.
  items_.emplace_back();
  keys_.assign(1, CellKey{});
  nodes_.assign(1, -1);
  depth_ = 0;
}

int32_t LocationQuadTree::NewNodeBlock() {
  const auto first = static_cast<int32_t>(nodes_.size());
  // The array may move when it grows, so callers hold slot indices across this call, not
  // references.
  nodes_.insert(nodes_.end(), 4, -1);
  return first;
}

const LocationsItem* LocationQuadTree::ItemOfSlot(int32_t slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= nodes_.size()) return nullptr;
  const int32_t value = nodes_[static_cast<size_t>(slot)];
  // Both an empty slot and an inner node end here; neither has an item.
  if (value > -2) return nullptr;
  return items_[static_cast<size_t>(-1 - value)].Get();
}

// Files the location under its cell and gives it its place in that cell as id. Position, type and
// speech have to be set before the call, because the key of a lone location copies them and
// queries read the copy. When the position is outside the index, the result is false and the id is
// unchanged.
bool LocationQuadTree::Add(Ref<Location> location) {
  using namespace location_quad_tree;
  const int64_t cellX = LocationCellOf(location->position.x);
  const int64_t cellZ = LocationCellOf(location->position.z);
  if (!InIndexRange(cellX) || !InIndexRange(cellZ)) {
    LstF("Location \"%s\" at %g, %g is outside the location index; left out", location->text.CStr(),
         static_cast<double>(location->position.x), static_cast<double>(location->position.z));
    return false;
  }
  const auto x = static_cast<int32_t>(cellX);
  const auto z = static_cast<int32_t>(cellZ);
  packed_ = false;
  // At depth 3 the root covers cells 0 to 7 on each axis. Descending for a cell beyond that would
  // end in an unrelated slot.
  const bool insideRoot = (x >> depth_) == 0 && (z >> depth_) == 0;
  if (insideRoot) {
    Square square{0, 0, int32_t{1} << depth_};
    int32_t slot = 0;
    while (nodes_[static_cast<size_t>(slot)] >= 0) {
      const int32_t block = nodes_[static_cast<size_t>(slot)];
      slot = block + ChildOf(x, z, square);
    }
    if (const int32_t value = nodes_[static_cast<size_t>(slot)]; value <= -2) {
      LocationsItem& item = *items_[static_cast<size_t>(-1 - value)];
      if (item.x == x && item.z == z) {
        // The key describes a single location, so from the second one on queries must go through
        // the item's list.
        keys_[static_cast<size_t>(-1 - value)].single = false;
        // The size before the push is the new location's index, which FindByCell later uses as the
        // id.
        location->id = static_cast<int32_t>(item.locations.size());
        item.locations.push_back(std::move(location));
        item.locations.shrink_to_fit();
        return true;
      }
    }
  }
  Ref<LocationsItem> item(new LocationsItem(x, z));
  location->id = 0;
  // Has to come before the location is moved into the item. The raw location pointer in the key
  // stays valid because the item holds a Ref to it. This push pairs with the one on items_ in
  // Insert, which gives both the same index.
  keys_.push_back(CellKey{location->position.x, location->position.z, location->type.Get(), location.Get(),
                          !location->speech.empty(), true});
  item->locations.reserve(1);
  item->locations.push_back(std::move(location));
  Insert(x, z, std::move(item));
  return true;
}

// Expects a cell that has no item yet and a key already pushed for it.
void LocationQuadTree::Insert(int32_t x, int32_t z, Ref<LocationsItem> item) {
  using namespace location_quad_tree;
  while ((x >> depth_) != 0 || (z >> depth_) != 0) {
    const int32_t block = NewNodeBlock();
    // The old root becomes child 0 of a root twice as wide, which fits because the low corner
    // stays at (0, 0). Its value must be copied before slot 0 is overwritten. Cell (5, 2) in a
    // fresh tree repeats this until the depth is 3.
    nodes_[static_cast<size_t>(block)] = nodes_[0];
    nodes_[0] = block;
    ++depth_;
  }
  Square square{0, 0, int32_t{1} << depth_};
  int32_t slot = 0;
  while (nodes_[static_cast<size_t>(slot)] >= 0) {
    const int32_t block = nodes_[static_cast<size_t>(slot)];
    slot = block + ChildOf(x, z, square);
  }
  // Taken before the push, so it names the index the item is about to get: with one placeholder
  // present, the first item is 1 and its reference -2.
  const int32_t reference = -1 - static_cast<int32_t>(items_.size());
  items_.push_back(std::move(item));
  const int32_t present = nodes_[static_cast<size_t>(slot)];
  if (present == -1) {
    nodes_[static_cast<size_t>(slot)] = reference;
    return;
  }
  // Stays valid through the loop, which adds nodes but no items.
  const LocationsItem& other = *items_[static_cast<size_t>(-1 - present)];
  // Two different cells part at the latest when the side reaches 1.
  for (;;) {
    // Cells (4, 0) and (5, 0) in a square of side 8 share child 2, then child 0, and part as
    // children 0 and 2 at side 2. Equal cells would never part, which is why Add handles those
    // beforehand.
    const int32_t block = NewNodeBlock();
    nodes_[static_cast<size_t>(slot)] = block;
    // ChildOf narrows the square it is given, so the present item is tested on a copy and both
    // start from the same square.
    Square forOther = square;
    const int32_t otherChild = ChildOf(other.x, other.z, forOther);
    const int32_t newChild = ChildOf(x, z, square);
    if (otherChild != newChild) {
      nodes_[static_cast<size_t>(block + otherChild)] = present;
      nodes_[static_cast<size_t>(block + newChild)] = reference;
      return;
    }
    // The present item's reference is in no slot at this point; it is put back once the two cells
    // part.
    slot = block + newChild;
  }
}

namespace location_quad_tree {

// The depth-first walk from a slot, with the caller's filter and visitor
// inlined (the radius queries allocate nothing).
template <class Filter, class Visitor>
bool WalkSlot(const std::vector<int32_t>& nodes, const std::vector<Ref<LocationsItem>>& items, int32_t slot,
              const LocationQuadTree::Square& square, const Filter& filter, const Visitor& visitor) {
  const int32_t value = nodes[static_cast<size_t>(slot)];
  if (value == -1) return false;
  // True from the visitor ends the walk at once and is handed up through every level.
  if (value <= -2) return visitor(*items[static_cast<size_t>(-1 - value)]);
  const int32_t half = square.side / 2;
  for (int32_t child = 0; child < 4; ++child) {
    const LocationQuadTree::Square childSquare{square.x0 + ((child & 2) != 0 ? half : 0),
                                               square.z0 + ((child & 1) != 0 ? half : 0), half};
    // Asked about child squares only; the square the walk starts from is entered untested.
    if (!filter(childSquare)) continue;
    if (WalkSlot(nodes, items, value + child, childSquare, filter, visitor)) return true;
  }
  return false;
}

}  // namespace location_quad_tree

namespace location_quad_tree {

// The walk of the radius queries. A square is entered when its cells'
// positions (each within half a unit of its cell, with half a unit more
// for rounding) come within the limit of the centre; a square left out
// holds no location the final distance test would take, so the results
// and their order are those of a walk that enters every square overlapping
// the circle's bounding box. A square wholly within the limit is walked
// without further tests. The limit is read at every square: the nearest
// searches lower it to the best distance found, which leaves out only
// squares that cannot hold a strictly nearer location.
template <class Key, class Rule>
class RadiusWalk {
 public:
  // All but the centre is held by reference, so the walk must not outlive the query that makes it.
  RadiusWalk(const std::vector<int32_t>& nodes, const std::vector<Ref<LocationsItem>>& items,
             const std::vector<Key>& keys, const Vector3& center, const float& squaredLimit, const Rule& rule)
      : nodes_(nodes), items_(items), keys_(keys), cx_(center.x), cz_(center.z), limit_(squaredLimit), rule_(rule) {}

  void Slot(int32_t slot, int32_t x0, int32_t z0, int32_t side, bool inside) const {
    const int32_t value = nodes_[static_cast<size_t>(slot)];
    if (value == -1) return;
    if (value <= -2) {
      const auto index = static_cast<size_t>(-1 - value);
      const Key& key = keys_[index];
      // A lone location is judged from its key; a shared cell reads the values from each of its
      // locations.
      if (key.single) {
        rule_(key.x, key.z, key.type, key.speech, *key.location);
        return;
      }
      for (const Ref<Location>& held : items_[index]->locations) {
        Location& location = *held;
        rule_(location.position.x, location.position.z, location.type.Get(), !location.speech.empty(), location);
      }
      return;
    }
    const int32_t half = side / 2;
    for (int32_t child = 0; child < 4; ++child) {
      const int32_t cx0 = x0 + ((child & 2) != 0 ? half : 0);
      const int32_t cz0 = z0 + ((child & 1) != 0 ? half : 0);
      if (inside) {
        // Everything below a square wholly within the limit is too, so no bounds are worked out
        // again.
        Slot(value + child, cx0, cz0, half, true);
        continue;
      }
      // A child at 4 with side 4 holds cells 4 to 7, whose positions run from 3.5 to 7.5. With the
      // extra half unit the bounds are 3 and 8, hence 1 off the low edge and nothing added to the
      // high one.
      const double lowX = static_cast<double>(cx0) - 1.0;
      const double lowZ = static_cast<double>(cz0) - 1.0;
      const double highX = static_cast<double>(cx0) + half;
      const double highZ = static_cast<double>(cz0) + half;
      // The gap to the nearest edge on each axis, 0 when the centre lies between the edges.
      const double nearX = cx_ < lowX ? lowX - cx_ : (cx_ > highX ? cx_ - highX : 0.0);
      const double nearZ = cz_ < lowZ ? lowZ - cz_ : (cz_ > highZ ? cz_ - highZ : 0.0);
      const double limit = limit_;
      if (nearX * nearX + nearZ * nearZ > limit) continue;
      // The farthest corner decides whether the whole square is within the limit.
      const double farX = std::max(cx_ - lowX, highX - cx_);
      const double farZ = std::max(cz_ - lowZ, highZ - cz_);
      Slot(value + child, cx0, cz0, half, farX * farX + farZ * farZ < limit);
    }
  }

 private:
  const std::vector<int32_t>& nodes_;
  const std::vector<Ref<LocationsItem>>& items_;
  const std::vector<Key>& keys_;
  const double cx_;
  const double cz_;
  const float& limit_;
  const Rule& rule_;
};

}  // namespace location_quad_tree

// A square "wholly within" a limit that later shrinks is still walked
// through; the rule's own distance test keeps the result exact.
int32_t LocationQuadTree::PackSlot(int32_t value, std::vector<int32_t>& nodes, std::vector<Ref<LocationsItem>>& items,
                                   std::vector<CellKey>& keys) const {
  if (value == -1) return -1;
  if (value <= -2) {
    const auto index = static_cast<size_t>(-1 - value);
    const auto packed = static_cast<int32_t>(items.size());
    // Moves the item out of the live array, so the old arrays are unusable until PackIfNeeded has
    // replaced them. Item and key are appended together to keep their indices equal.
    items.push_back(std::move(items_[index]));
    keys.push_back(keys_[index]);
    return -1 - packed;
  }
  const auto block = static_cast<int32_t>(nodes.size());
  // The four slots are reserved before descending so that they stay consecutive while the subtrees
  // append theirs behind them.
  nodes.insert(nodes.end(), 4, -1);
  for (int32_t child = 0; child < 4; ++child) {
    // The result is held in a local because the recursion can move the new node array.
    const int32_t packed = PackSlot(nodes_[static_cast<size_t>(value + child)], nodes, items, keys);
    nodes[static_cast<size_t>(block + child)] = packed;
  }
  return block;
}

void LocationQuadTree::PackIfNeeded() const {
  if (packed_) return;
  std::vector<int32_t> nodes(1, -1);
  nodes.reserve(nodes_.size());
  // The new arrays start with the same placeholders as Clear sets up, so no packed item gets index
  // 0.
  std::vector<Ref<LocationsItem>> items(1);
  items.reserve(items_.size());
  std::vector<CellKey> keys(1);
  keys.reserve(keys_.size());
  nodes[0] = PackSlot(nodes_[0], nodes, items, keys);
  nodes_ = std::move(nodes);
  items_ = std::move(items);
  keys_ = std::move(keys);
  packed_ = true;
}

template <class CellRule>
void LocationQuadTree::WalkRadius(const Vector3& center, const float& squaredLimit, const CellRule& rule) const {
  if (IsEmpty()) return;
  PackIfNeeded();
  const location_quad_tree::RadiusWalk<CellKey, CellRule> walk(nodes_, items_, keys_, center, squaredLimit, rule);
  // The root is not tested itself; the limit is applied from its children down.
  walk.Slot(0, 0, 0, int32_t{1} << depth_, false);
}

namespace location_quad_tree {

// Where a location comes in the tree's walk (its cell's place in the
// depth-first order of the quarters, then its place in the cell): the rank
// that decides between two locations at the same distance.
uint64_t WalkRank(const Location& location) {
  const auto x = static_cast<uint64_t>(LocationCellOf(location.position.x));
  const auto z = static_cast<uint64_t>(LocationCellOf(location.position.z));
  uint64_t cell = 0;
  // Interleaves the bits from the top, giving the child number at each level. Cell (5, 2) has the
  // pairs 10, 01, 10, thus children 2, 1, 2 and rank 38. Thirty bits per axis fill 60 of the 64.
  for (int bit = 29; bit >= 0; --bit) cell = (cell << 2) | (((x >> bit) & 1) << 1) | ((z >> bit) & 1);
  return cell;
}

bool WalksBefore(const Location& a, const Location& b) {
  const uint64_t rankA = WalkRank(a);
  const uint64_t rankB = WalkRank(b);
  // Equal ranks mean the same cell, where the lower id comes first in the list.
  return rankA != rankB ? rankA < rankB : a.id < b.id;
}

// The nearest searches visit the quarters nearest first and leave out any
// that cannot hold a location at least as near as the best so far; a tie
// goes to the location the depth-first walk meets first, so the answer is
// the one of a walk of every square in child order.
template <class Key, class Accept>
class NearestWalk {
 public:
  NearestWalk(const std::vector<int32_t>& nodes, const std::vector<Ref<LocationsItem>>& items,
              const std::vector<Key>& keys, const Vector3& center, float squaredLimit, const Accept& accept)
      : nodes_(nodes), items_(items), keys_(keys), center_(center), best_(squaredLimit), accept_(accept) {}

  Location* Result() const { return nearest_; }

  void Slot(int32_t slot, int32_t x0, int32_t z0, int32_t side) {
    const int32_t value = nodes_[static_cast<size_t>(slot)];
    if (value == -1) return;
    if (value <= -2) {
      const auto index = static_cast<size_t>(-1 - value);
      const Key& key = keys_[index];
      if (key.single) {
        Offer(key.x, key.z, key.type, key.speech, *key.location);
        return;
      }
      for (const Ref<Location>& held : items_[index]->locations) {
        Location& location = *held;
        Offer(location.position.x, location.position.z, location.type.Get(), !location.speech.empty(), location);
      }
      return;
    }
    const int32_t half = side / 2;
    double reach[4];
    int32_t order[4];
    for (int32_t child = 0; child < 4; ++child) {
      const double lowX = static_cast<double>(x0 + ((child & 2) != 0 ? half : 0)) - 1.0;
      const double lowZ = static_cast<double>(z0 + ((child & 1) != 0 ? half : 0)) - 1.0;
      const double highX = lowX + 1.0 + half;
      const double highZ = lowZ + 1.0 + half;
      const double cx = center_.x;
      const double cz = center_.z;
      const double nearX = cx < lowX ? lowX - cx : (cx > highX ? cx - highX : 0.0);
      const double nearZ = cz < lowZ ? lowZ - cz : (cz > highZ ? cz - highZ : 0.0);
      // The least squared distance a location in this child can have, with the same widened bounds
      // as in the radius walk.
      reach[child] = nearX * nearX + nearZ * nearZ;
      order[child] = child;
    }
    // std::sort may put equal distances in either order; the result does not depend on it, since
    // Offer settles ties by rank.
    std::sort(order, order + 4, [&reach](int32_t a, int32_t b) { return reach[a] < reach[b]; });
    for (const int32_t child : order) {
      // The best distance can shrink between children, so it is tested for each one. A square
      // exactly as far as the best is still entered, as it may hold a tie that ranks earlier.
      if (reach[child] > static_cast<double>(best_)) continue;
      Slot(value + child, x0 + ((child & 2) != 0 ? half : 0), z0 + ((child & 1) != 0 ? half : 0), half);
    }
  }

 private:
  void Offer(float x, float z, const LocationType* type, bool speech, Location& location) {
    if (!accept_(type, speech)) return;
    const float d = SquaredDistance(center_, x, z);
    // Before the first hit the best distance is the caller's limit, and a location exactly on it
    // is not taken: with 100, one at distance 10 is refused and one at 9 accepted. After a hit, an
    // equal distance wins only if it comes earlier in the walk.
    if (d < best_ || (d == best_ && nearest_ != nullptr && WalksBefore(location, *nearest_))) {
      best_ = d;
      nearest_ = &location;
    }
  }

  const std::vector<int32_t>& nodes_;
  const std::vector<Ref<LocationsItem>>& items_;
  const std::vector<Key>& keys_;
  const Vector3 center_;
  float best_;
  const Accept& accept_;
  Location* nearest_ = nullptr;
};

}  // namespace location_quad_tree

template <class Accept>
Location* LocationQuadTree::WalkNearest(const Vector3& center, float squaredLimit, const Accept& accept) const {
  // Null results from an empty tree as well as from no accepted location within the limit.
  if (IsEmpty()) return nullptr;
  PackIfNeeded();
  location_quad_tree::NearestWalk<CellKey, Accept> walk(nodes_, items_, keys_, center, squaredLimit, accept);
  walk.Slot(0, 0, 0, int32_t{1} << depth_);
  return walk.Result();
}

// Visits cells in child order, which packing preserves, so it works on the arrays as they are. The
// result tells whether the visitor stopped the walk.
bool LocationQuadTree::ForEachCell(const SquareFilter& filter, const CellVisitor& visitor) const {
  if (IsEmpty()) return false;
  return location_quad_tree::WalkSlot(nodes_, items_, 0, Square{0, 0, int32_t{1} << depth_}, filter, visitor);
}

// Results come in walk order, not by distance, and the pointers carry no ownership. An empty type
// list finds nothing.
std::vector<Location*> LocationQuadTree::FindInRadius(const Vector3& center,
                                                          std::span<const Ref<LocationType>> types,
                                                          float squaredLimit) const {
  std::vector<Location*> found;
  WalkRadius(center, squaredLimit, [&](float x, float z, const LocationType* type, bool, Location& location) {
    // Locations without a type are left out, and the limit itself is excluded.
    if (type == nullptr || !(location_quad_tree::SquaredDistance(center, x, z) < squaredLimit)) return;
    for (const Ref<LocationType>& wanted : types) {
      // Types are compared as objects, not by name. Returning at the first match keeps a location
      // from being added twice when the list repeats a type.
      if (wanted.Get() == type) {
        found.push_back(&location);
        return;
      }
    }
  });
  return found;
}

Location* LocationQuadTree::FindNearest(const Vector3& center, const LocationType* type, float squaredLimit) const {
  // A null type accepts every location, including those that have no type.
  return WalkNearest(center, squaredLimit,
                     [type](const LocationType* locationType, bool) { return type == nullptr || locationType == type; });
}

Location* LocationQuadTree::FindNearestWithSpeech(const Vector3& center, float squaredLimit) const {
  return WalkNearest(center, squaredLimit, [](const LocationType*, bool speech) { return speech; });
}

// Looks up the x, y and id that SerializeRef stores for an indexed location. The coordinates need
// only round to the same cell, as the id picks the location within it.
Location* LocationQuadTree::FindByCell(float x, float z, int32_t id) const {
  using namespace location_quad_tree;
  const int64_t cellX = LocationCellOf(x);
  const int64_t cellZ = LocationCellOf(z);
  if (IsEmpty() || !InIndexRange(cellX) || !InIndexRange(cellZ)) return nullptr;
  const auto ix = static_cast<int32_t>(cellX);
  const auto iz = static_cast<int32_t>(cellZ);
  // Beyond the root there is nothing to find, and the descent is valid only inside it.
  if ((ix >> depth_) != 0 || (iz >> depth_) != 0) return nullptr;
  Square square{0, 0, int32_t{1} << depth_};
  int32_t slot = 0;
  while (nodes_[static_cast<size_t>(slot)] >= 0) {
    const int32_t block = nodes_[static_cast<size_t>(slot)];
    slot = block + ChildOf(ix, iz, square);
  }
  const int32_t value = nodes_[static_cast<size_t>(slot)];
  if (value > -2) return nullptr;
  const LocationsItem& item = *items_[static_cast<size_t>(-1 - value)];
  // A leaf can sit high in the tree and stand for a wide square with one occupied cell, so
  // reaching it does not prove that the cell matches.
  if (item.x != ix || item.z != iz) return nullptr;
  // Dynamic locations have negative ids and are not found here.
  if (id < 0 || static_cast<size_t>(id) >= item.locations.size()) return nullptr;
  return item.locations[static_cast<size_t>(id)].Get();
}
