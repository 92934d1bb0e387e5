#include "missions/records/location_quad_tree.h"

#include <cmath>
#include <utility>

#include "core/diagnostics.h"

namespace location_quad_tree {

bool InIndexRange(int64_t cell) {
  return cell >= 0 && cell < kLocationCellLimit;
}

// The child of a square (low corner, side) that holds the cell; the square
// is narrowed to it.
int32_t ChildOf(int32_t x, int32_t z, LocationQuadTree::Square& square) {
  const int32_t half = square.side / 2;
  const bool high_x = x >= square.x0 + half;
  const bool high_z = z >= square.z0 + half;
  if (high_x) square.x0 += half;
  if (high_z) square.z0 += half;
  square.side = half;
  return 2 * int32_t{high_x} + int32_t{high_z};
}

float SquaredDistance(const Vector3& center, const Location& location) {
  const float dx = location.position.x - center.x;
  const float dz = location.position.z - center.z;
  return dx * dx + dz * dz;
}

}  // namespace location_quad_tree

int64_t LocationCellOf(float coordinate) {
  if (!std::isfinite(coordinate)) return -1;
  const float rounded = std::rint(coordinate);
  // Far outside the index either way; kept clear of the int64 range.
  if (rounded >= 4.0e9f) return int64_t{kLocationCellLimit};
  if (rounded <= -4.0e9f) return -1;
  return static_cast<int64_t>(rounded);
}

void LocationQuadTree::Clear() {
  items_.clear();
  items_.emplace_back();
  nodes_.assign(1, -1);
  depth_ = 0;
}

int32_t LocationQuadTree::NewNodeBlock() {
  const auto first = static_cast<int32_t>(nodes_.size());
  nodes_.insert(nodes_.end(), 4, -1);
  return first;
}

const LocationsItem* LocationQuadTree::ItemOfSlot(int32_t slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= nodes_.size()) return nullptr;
  const int32_t value = nodes_[static_cast<size_t>(slot)];
  if (value > -2) return nullptr;
  return items_[static_cast<size_t>(-1 - value)].Get();
}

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
        location->id = static_cast<int32_t>(item.locations.size());
        item.locations.push_back(std::move(location));
        item.locations.shrink_to_fit();
        return true;
      }
    }
  }
  Ref<LocationsItem> item(new LocationsItem(x, z));
  location->id = 0;
  item->locations.reserve(1);
  item->locations.push_back(std::move(location));
  Insert(x, z, std::move(item));
  return true;
}

void LocationQuadTree::Insert(int32_t x, int32_t z, Ref<LocationsItem> item) {
  using namespace location_quad_tree;
  while ((x >> depth_) != 0 || (z >> depth_) != 0) {
    const int32_t block = NewNodeBlock();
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
  const int32_t reference = -1 - static_cast<int32_t>(items_.size());
  items_.push_back(std::move(item));
  const int32_t present = nodes_[static_cast<size_t>(slot)];
  if (present == -1) {
    nodes_[static_cast<size_t>(slot)] = reference;
    return;
  }
  const LocationsItem& other = *items_[static_cast<size_t>(-1 - present)];
  // Two different cells part at the latest when the side reaches 1.
  for (;;) {
    const int32_t block = NewNodeBlock();
    nodes_[static_cast<size_t>(slot)] = block;
    Square forOther = square;
    const int32_t otherChild = ChildOf(other.x, other.z, forOther);
    const int32_t newChild = ChildOf(x, z, square);
    if (otherChild != newChild) {
      nodes_[static_cast<size_t>(block + otherChild)] = present;
      nodes_[static_cast<size_t>(block + newChild)] = reference;
      return;
    }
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
  if (value <= -2) return visitor(*items[static_cast<size_t>(-1 - value)]);
  const int32_t half = square.side / 2;
  for (int32_t child = 0; child < 4; ++child) {
    const LocationQuadTree::Square childSquare{square.x0 + ((child & 2) != 0 ? half : 0),
                                               square.z0 + ((child & 1) != 0 ? half : 0), half};
    if (!filter(childSquare)) continue;
    if (WalkSlot(nodes, items, value + child, childSquare, filter, visitor)) return true;
  }
  return false;
}

}  // namespace location_quad_tree

template <class CellRule>
void LocationQuadTree::WalkRadius(const Vector3& center, float squaredLimit, const CellRule& rule) const {
  if (IsEmpty()) return;
  const float r = std::sqrt(squaredLimit);
  const float cx = center.x;
  const float cz = center.z;
  const auto filter = [&](const Square& s) {
    const auto x0 = static_cast<float>(s.x0);
    const auto z0 = static_cast<float>(s.z0);
    const auto h = static_cast<float>(s.side);
    return x0 - h - 1.0f <= cx + r && x0 + h + 1.0f >= cx - r && z0 - h - 1.0f <= cz + r &&
           z0 + h + 1.0f >= cz - r;
  };
  const auto visitor = [&](const LocationsItem& item) {
    for (const Ref<Location>& location : item.locations) rule(*location);
    return false;
  };
  location_quad_tree::WalkSlot(nodes_, items_, 0, Square{0, 0, int32_t{1} << depth_}, filter, visitor);
}

bool LocationQuadTree::ForEachCell(const SquareFilter& filter, const CellVisitor& visitor) const {
  if (IsEmpty()) return false;
  return location_quad_tree::WalkSlot(nodes_, items_, 0, Square{0, 0, int32_t{1} << depth_}, filter, visitor);
}

std::vector<Ref<Location>> LocationQuadTree::FindInRadius(const Vector3& center,
                                                          std::span<const Ref<LocationType>> types,
                                                          float squaredLimit) const {
  std::vector<Ref<Location>> found;
  WalkRadius(center, squaredLimit, [&](Location& location) {
    if (location.type.IsNull()) return;
    bool typeMatches = false;
    for (const Ref<LocationType>& type : types) typeMatches = typeMatches || type.Get() == location.type.Get();
    if (typeMatches && location_quad_tree::SquaredDistance(center, location) < squaredLimit)
      found.emplace_back(&location);
  });
  return found;
}

Location* LocationQuadTree::FindNearest(const Vector3& center, const LocationType* type, float squaredLimit) const {
  Location* nearest = nullptr;
  float best = squaredLimit;
  WalkRadius(center, squaredLimit, [&](Location& location) {
    if (type != nullptr && location.type.Get() != type) return;
    const float d = location_quad_tree::SquaredDistance(center, location);
    if (d < best) {
      best = d;
      nearest = &location;
    }
  });
  return nearest;
}

Location* LocationQuadTree::FindNearestWithSpeech(const Vector3& center, float squaredLimit) const {
  Location* nearest = nullptr;
  float best = squaredLimit;
  WalkRadius(center, squaredLimit, [&](Location& location) {
    if (location.speech.empty()) return;
    const float d = location_quad_tree::SquaredDistance(center, location);
    if (d < best) {
      best = d;
      nearest = &location;
    }
  });
  return nearest;
}

Location* LocationQuadTree::FindByCell(float x, float z, int32_t id) const {
  using namespace location_quad_tree;
  const int64_t cellX = LocationCellOf(x);
  const int64_t cellZ = LocationCellOf(z);
  if (IsEmpty() || !InIndexRange(cellX) || !InIndexRange(cellZ)) return nullptr;
  const auto ix = static_cast<int32_t>(cellX);
  const auto iz = static_cast<int32_t>(cellZ);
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
  if (item.x != ix || item.z != iz) return nullptr;
  if (id < 0 || static_cast<size_t>(id) >= item.locations.size()) return nullptr;
  return item.locations[static_cast<size_t>(id)].Get();
}
