#pragma once
// The index of a world's static locations: a region quadtree over whole map
// cells. A location sits in the cell of the nearest integers to its x and z
// (ties to even); the locations of one cell share one cell item and are
// numbered by their place in it. The tree grows upward from the origin as
// farther cells arrive, splits a leaf only when a second cell needs its
// square, and is only ever emptied as a whole.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "missions/records/location.h"

// One map cell holding at least one location, in insertion order.
class LocationsItem : public RefCount {
 public:
  LocationsItem(int32_t cellX, int32_t cellZ) : x(cellX), z(cellZ) {}

  const int32_t x;
  const int32_t z;
  std::vector<Ref<Location>> locations;
};

// Cells are below this on both axes, so every square's side fits an int32.
inline constexpr int32_t kLocationCellLimit = int32_t{1} << 30;

// The cell of a horizontal coordinate: the nearest integer, ties to even.
int64_t LocationCellOf(float coordinate);

class LocationQuadTree {
 public:
  // A square of the tree: its low corner and side, in cells.
  struct Square {
    int32_t x0 = 0;
    int32_t z0 = 0;
    int32_t side = 1;
  };
  // Whether a square is entered.
  using SquareFilter = std::function<bool(const Square&)>;
  // Receives each cell item reached; true ends the walk.
  using CellVisitor = std::function<bool(const LocationsItem&)>;

  LocationQuadTree() { Clear(); }

  // Releases every cell and with it the locations only the tree holds.
  void Clear();
  // Enters a location the tree does not hold yet in its cell and numbers
  // it. A location whose cell is negative or not below kLocationCellLimit
  // is left out with one report line; false then.
  bool Add(Ref<Location> location);

  // The locations of any of the types (by identity; null entries match
  // nothing) whose horizontal squared distance is below the limit, in walk
  // order. The tree holds them: they live until it is cleared.
  std::vector<Location*> FindInRadius(const Vector3& center, std::span<const Ref<LocationType>> types,
                                          float squaredLimit) const;
  // The nearest location of the type (any type for null) strictly nearer
  // than the limit; the first met wins a tie. Null for none.
  Location* FindNearest(const Vector3& center, const LocationType* type, float squaredLimit) const;
  // The same for the locations with at least one speech word.
  Location* FindNearestWithSpeech(const Vector3& center, float squaredLimit) const;
  // The location with that id in the cell of (x, z); null when the cell has
  // no item or no such id.
  Location* FindByCell(float x, float z, int32_t id) const;
  // Walks the tree depth-first; see SquareFilter and CellVisitor.
  bool ForEachCell(const SquareFilter& filter, const CellVisitor& visitor) const;

  // The tree's shape, for its tests: the root covers cells below 2^depth;
  // a slot holds -1 (empty), n >= 0 (the node block at slot n) or r <= -2
  // (the cell item -1 - r).
  int32_t Depth() const { return depth_; }
  std::span<const int32_t> Slots() const { return nodes_; }
  const LocationsItem* ItemOfSlot(int32_t slot) const;
  bool IsEmpty() const { return items_.size() <= 1; }

 private:
  // What the radius queries test of a cell holding one location, beside
  // its item, so that a cell is judged without reaching its location: the
  // position, type and speech of a static location are fixed when it is
  // added (the scripts change only its side).
  struct CellKey {
    float x = 0;
    float z = 0;
    const LocationType* type = nullptr;
    Location* location = nullptr;
    bool speech = false;
    // False once the cell holds more than one location: its item decides.
    bool single = true;
  };

  template <class Accept>
  Location* WalkNearest(const Vector3& center, float squaredLimit, const Accept& accept) const;
  template <class CellRule>
  void WalkRadius(const Vector3& center, const float& squaredLimit, const CellRule& rule) const;
  void Insert(int32_t x, int32_t z, Ref<LocationsItem> item);
  // Lays the node blocks and cells out anew in walk order, once after the
  // last Add before a query, so that a query reads nearby memory for nearby
  // squares. The tree's shape stays as it is.
  void PackIfNeeded() const;
  int32_t PackSlot(int32_t value, std::vector<int32_t>& nodes, std::vector<Ref<LocationsItem>>& items,
                   std::vector<CellKey>& keys) const;
  int32_t NewNodeBlock();

  // Element 0 is a null placeholder, so real items have indices from 1.
  // Laid out anew by the first query after an Add (main thread only).
  mutable std::vector<Ref<LocationsItem>> items_;
  mutable std::vector<CellKey> keys_;
  mutable std::vector<int32_t> nodes_;
  mutable bool packed_ = true;
  int32_t depth_ = 0;
};
