#pragma once
// The neighbour index of path agents and cylindric obstacles: levels of
// fixed-size cell tables, each addressed by wrapping the cell coordinates so
// the world needs no bounds. An object lives in the level whose cells are
// just larger than it, so every level is scanned by object centres alone.
// A scan skips empty cells by a bit per cell, and objects filed a wrap (or
// more) away from the scanned cell by the unwrapped cell kept beside each in
// its cell's array: neither can overlap a rectangle narrower than half the
// table, and the skipped objects are never read.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace zrn {

class HashGridLevel;

class HashGridObject {
 public:
  HashGridObject() = default;
  // Leaves its cell, so a grid never holds a dead object.
  virtual ~HashGridObject();
  HashGridObject(const HashGridObject&) = delete;
  HashGridObject& operator=(const HashGridObject&) = delete;

  // Whether the object's footprint touches the rectangle (bounds inclusive).
  virtual bool OverlapsRect(float minX, float minZ, float maxX, float maxZ) const = 0;

  static constexpr uint32_t kNoCell = 0xFFFFFFFFu;
  uint32_t CellIndex() const { return cellIndex_; }
  const HashGridLevel* Level() const { return level_; }
  int32_t Kind() const { return kind_; }

 private:
  friend class HashGridLevel;
  friend class HSHashGridBase;
  uint32_t cellIndex_ = kNoCell;
  HashGridLevel* level_ = nullptr;
  int32_t kind_ = 0;
  // The low bits of the cell the object was filed in, before wrapping.
  uint32_t unwrappedColumn_ = 0;
  uint32_t unwrappedRow_ = 0;
};

// The square footprint test of an object at (x, z) with this radius.
inline bool SquareOverlapsRect(float x, float z, float radius, float minX, float minZ, float maxX,
                               float maxZ) {
  return minX <= x + radius && maxX >= x - radius && minZ <= z + radius && maxZ >= z - radius;
}

class HashGridLevel {
 public:
  HashGridLevel(uint32_t width, uint32_t height, float cellSize);
  HashGridLevel(const HashGridLevel&) = delete;
  HashGridLevel& operator=(const HashGridLevel&) = delete;
  ~HashGridLevel();

  float CellSize() const { return cellSize_; }
  uint32_t Column(float x) const { return Unwrapped(x) & (width_ - 1u); }
  uint32_t Row(float z) const { return Unwrapped(z) & (height_ - 1u); }
  uint32_t CellIndexOf(float x, float z) const { return Column(x) + width_ * Row(z); }
  int32_t CellCount(uint32_t index) const { return cells_[index].Count(); }

  // Files the object in the cell of (x, z).
  void Append(HashGridObject& object, float x, float z);
  void Unlink(HashGridObject& object);
  // The object stays in its cell; only where it was filed before wrapping changes.
  void Refile(HashGridObject& object, float x, float z);
  // Appends the objects overlapping the rectangle to out[count...]; returns
  // the new count, stopping once it reaches capacity.
  uint32_t Scan(float minX, float minZ, float maxX, float maxZ, HashGridObject** out,
                uint32_t count, uint32_t capacity) const;

 private:
  struct Entry {
    HashGridObject* object;
    uint32_t unwrappedColumn;
    uint32_t unwrappedRow;
  };
  // The objects in the order they arrived, which is the order a scan
  // returns them. The first lies in the table itself: most occupied cells
  // hold one object, read without a second block.
  struct Cell {
    Entry first{nullptr, 0, 0};
    std::vector<Entry> rest;
    int32_t Count() const {
      return first.object == nullptr ? 0 : 1 + static_cast<int32_t>(rest.size());
    }
    Entry* Find(const HashGridObject& object);
  };
  // floor(v / cellSize) before wrapping, in its low 32 bits; a negative v
  // gives -1 - trunc(-v / cellSize), one below the floor at exact
  // multiples, used alike by every operation so indices stay consistent.
  uint32_t Unwrapped(float v) const;
  bool Occupied(uint32_t x, uint32_t z) const {
    const uint32_t bit = x * height_ + z;
    return ((occupied_[bit >> 6] >> (bit & 63u)) & 1u) != 0;
  }
  void SetOccupied(uint32_t index, bool occupied);

  uint32_t width_;
  uint32_t height_;
  float cellSize_;
  float reciprocal_;
  std::vector<Cell> cells_;
  // A bit per cell, set while it holds an object, column by column as a
  // scan walks them: what a scan of mostly empty cells reads.
  std::vector<uint64_t> occupied_;
};

// The levels, ascending by cell size, and the operations on them.
class HSHashGridBase {
 public:
  // Width and height must be powers of two.
  HSHashGridBase(uint32_t width, uint32_t height, float growth, float smallestCellSize);

  HashGridLevel& FindOrCreateLevel(float size);
  void Insert(HashGridObject& object, float x, float z, float size, int32_t kind);
  void Move(HashGridObject& object, float x, float z);
  void Remove(HashGridObject& object);
  uint32_t QueryObjects(float minX, float minZ, float maxX, float maxZ, HashGridObject** out,
                        uint32_t capacity) const;

  size_t LevelCount() const { return levels_.size(); }
  const HashGridLevel& LevelAt(size_t i) const { return *levels_[i]; }

 private:
  std::unique_ptr<HashGridLevel> MakeLevel(float cellSize) const;

  uint32_t width_;
  uint32_t height_;
  float growth_;
  float smallestCellSize_;
  // Ascending by cell size.
  std::vector<std::unique_ptr<HashGridLevel>> levels_;
};

// The grid over the object base; objects are told apart by their kind.
template <class Object>
class HSHashGrid : public HSHashGridBase {
  static_assert(std::is_same_v<Object, HashGridObject>, "the grid holds HashGridObject");

 public:
  using HSHashGridBase::HSHashGridBase;
};

}  // namespace zrn
