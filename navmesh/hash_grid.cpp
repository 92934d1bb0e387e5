/*
 * Files objects by their centre in tables of cells whose coordinates wrap, one table per cell
 * size, and finds those whose footprint touches a rectangle. Insert picks or makes the level that
 * suits the object's size, and Move keeps it on that level. A level's cell entries and the
 * object's own level pointer, cell index and unwrapped cell mirror each other, so Append, Unlink
 * and Refile change both sides. The occupancy bits follow the cells in the same way, and Scan
 * relies on them to pass over empty ones.
 */
#include "navmesh/hash_grid.h"

#include <cmath>

#include "core/profiler/profiler.h"

namespace zrn {
namespace {

constexpr size_t kKeptCellCapacity = 8;

}  // namespace

// The level clears this pointer when it is destroyed first, so object and grid may die in either
// order.
HashGridObject::~HashGridObject() {
  if (level_ != nullptr) level_->Unlink(*this);
}

HashGridLevel::HashGridLevel(uint32_t width, uint32_t height, float cellSize)
    : width_(width),
      height_(height),
      cellSize_(cellSize),
      reciprocal_(1.0f / cellSize),
      cells_(static_cast<size_t>(width) * height),
      occupied_((static_cast<size_t>(width) * height + 63u) / 64u, 0u) {}

HashGridLevel::~HashGridLevel() {
  // Objects still registered forget the level they outlive.
  const auto forget = [](const Entry& entry) {
    entry.object->level_ = nullptr;
    entry.object->cellIndex_ = HashGridObject::kNoCell;
  };
  // An empty first slot means the whole cell is empty, since Unlink refills it from the rest.
  for (const Cell& cell : cells_) {
    if (cell.first.object == nullptr) continue;
    forget(cell.first);
    for (const Entry& entry : cell.rest) forget(entry);
  }
}

// With cells of 2, 5 gives 2 and -1 gives ~0, the low bits of -1, which a table 16 wide wraps to
// column 15.
uint32_t HashGridLevel::Unwrapped(float v) const {
  // Far or non-finite coordinates are held to a range whose truncation is
  // defined; the wrap keeps them inside the table either way.
  constexpr double kLimit = 1.0e15;
  const auto cells = [&](float value) {
    double scaled = static_cast<double>(value * reciprocal_);
    // Written as a negated comparison so that NaN enters the branch too; NaN becomes 0 and
    // anything too large the limit.
    if (!(scaled < kLimit)) scaled = scaled != scaled ? 0.0 : kLimit;
    return static_cast<uint64_t>(static_cast<int64_t>(scaled));
  };
  if (v < 0.0f) return static_cast<uint32_t>(~cells(-v));
  return static_cast<uint32_t>(cells(v));
}

// The index runs row by row but the bits column by column, as Occupied reads them. In a table 8
// wide and 4 high, index 19 is column 3, row 2, hence bit 3 * 4 + 2 = 14.
void HashGridLevel::SetOccupied(uint32_t index, bool occupied) {
  const uint32_t bit = (index % width_) * height_ + index / width_;
  const uint64_t mask = uint64_t{1} << (bit & 63u);
  occupied_[bit >> 6] = occupied ? occupied_[bit >> 6] | mask : occupied_[bit >> 6] & ~mask;
}

// Needed when a move ends in the same wrapped cell a table width away, such as column 3 to 19 in a
// table 16 wide. With the old values in the entry, a narrow scan would pass over the object.
void HashGridLevel::Refile(HashGridObject& object, float x, float z) {
  const uint32_t column = Unwrapped(x);
  const uint32_t row = Unwrapped(z);
  if (column == object.unwrappedColumn_ && row == object.unwrappedRow_) return;
  object.unwrappedColumn_ = column;
  object.unwrappedRow_ = row;
  if (Entry* const entry = cells_[object.cellIndex_].Find(object)) {
    entry->unwrappedColumn = column;
    entry->unwrappedRow = row;
  }
}

HashGridLevel::Entry* HashGridLevel::Cell::Find(const HashGridObject& object) {
  if (first.object == &object) return &first;
  for (Entry& entry : rest) {
    if (entry.object == &object) return &entry;
  }
  return nullptr;
}

// The object must be in no level, because its old cell index is overwritten here and the old entry
// could no longer be found.
void HashGridLevel::Append(HashGridObject& object, float x, float z) {
  object.unwrappedColumn_ = Unwrapped(x);
  object.unwrappedRow_ = Unwrapped(z);
  const uint32_t index =
      (object.unwrappedColumn_ & (width_ - 1u)) + width_ * (object.unwrappedRow_ & (height_ - 1u));
  Cell& cell = cells_[index];
  const Entry entry{&object, object.unwrappedColumn_, object.unwrappedRow_};
  if (cell.first.object == nullptr) {
    cell.first = entry;
    SetOccupied(index, true);
  } else {
    cell.rest.push_back(entry);
  }
  object.cellIndex_ = index;
  object.level_ = this;
}

// The object must be filed in this level, as its cell index is used unchecked. The index stays as
// it was afterwards; only the null level marks the object as unfiled.
void HashGridLevel::Unlink(HashGridObject& object) {
  Cell& cell = cells_[object.cellIndex_];
  if (cell.first.object == &object) {
    if (cell.rest.empty()) {
      cell.first = Entry{nullptr, 0, 0};
      SetOccupied(object.cellIndex_, false);
    } else {
      // The oldest of the rest moves up, which keeps the arrival order and leaves the first slot
      // filled while the cell holds anything.
      cell.first = cell.rest.front();
      cell.rest.erase(cell.rest.begin());
    }
  } else {
    for (auto entry = cell.rest.begin(); entry != cell.rest.end(); ++entry) {
      if (entry->object != &object) continue;
      cell.rest.erase(entry);
      break;
    }
  }
  // Agents cross cells every few frames: a cell keeps a small array for the
  // next, and gives back what a crowd made it hold.
  if (cell.rest.empty() && cell.rest.capacity() > kKeptCellCapacity)
    std::vector<Entry>().swap(cell.rest);
  object.level_ = nullptr;
}

uint32_t HashGridLevel::Scan(float minX, float minZ, float maxX, float maxZ, HashGridObject** out,
                             uint32_t count, uint32_t capacity) const {
  const uint32_t u0 = Unwrapped(minX);
  const uint32_t w0 = Unwrapped(minZ);
  const uint32_t x0 = u0 & (width_ - 1u);
  const uint32_t x1 = Column(maxX + 1.0f);
  const uint32_t z0 = w0 & (height_ - 1u);
  const uint32_t z1 = Row(maxZ + 1.0f);
  // Within half the table an object filed in another unwrapped cell than
  // the scanned one lies a wrap away, beyond the reach of its footprint.
  const bool narrow =
      Unwrapped(maxX + 1.0f) - u0 <= width_ / 2u && Unwrapped(maxZ + 1.0f) - w0 <= height_ / 2u;
  uint32_t u = u0;
  // The column wraps at the table's edge while u counts on unwrapped, to be compared with the
  // entries: from 14 to an end of 2 in a table 16 wide, x takes 14, 15, 0 and 1.
  for (uint32_t x = x0; x != x1; x = (x + 1u) & (width_ - 1u), ++u) {
    uint32_t w = w0;
    for (uint32_t z = z0; z != z1; z = (z + 1u) & (height_ - 1u), ++w) {
      if (!Occupied(x, z)) continue;
      const Cell& cell = cells_[x + width_ * z];
      const auto take = [&](const Entry& entry) {
        if (narrow && (entry.unwrappedColumn != u || entry.unwrappedRow != w)) return false;
        if (!entry.object->OverlapsRect(minX, minZ, maxX, maxZ)) return false;
        // Written before the capacity is tested, so the caller must enter with room for at least
        // one more.
        out[count++] = entry.object;
        return count >= capacity;
      };
      if (take(cell.first)) return count;
      for (const Entry& entry : cell.rest) {
        if (take(entry)) return count;
      }
    }
  }
  return count;
}

HSHashGridBase::HSHashGridBase(uint32_t width, uint32_t height, float growth,
                               float smallestCellSize)
    : width_(width), height_(height), growth_(growth), smallestCellSize_(smallestCellSize) {}

std::unique_ptr<HashGridLevel> HSHashGridBase::MakeLevel(float cellSize) const {
  return std::make_unique<HashGridLevel>(width_, height_, cellSize);
}

// The growth factor must be above 1 or the loops do not end. Levels are held by pointer, so an
// insertion leaves the objects' level pointers valid.
HashGridLevel& HSHashGridBase::FindOrCreateLevel(float size) {
  // Sizes come from agent and obstacle radii; a size that is not a positive
  // finite number would make the halving and doubling below run without end.
  constexpr float kSmallestSize = 1.0e-3f;
  constexpr float kLargestSize = 1.0e6f;
  if (!(size > 0.0f)) size = smallestCellSize_;
  if (size < kSmallestSize) size = kSmallestSize;
  if (size > kLargestSize) size = kLargestSize;

  if (levels_.empty()) {
    levels_.push_back(MakeLevel(smallestCellSize_ < size ? size : smallestCellSize_));
    return *levels_.back();
  }
  for (size_t i = 0; i < levels_.size(); ++i) {
    float cellSize = levels_[i]->CellSize();
    if (!(size < cellSize)) continue;
    // The first larger level serves unless a step smaller would still exceed the size. With growth
    // 2 and a level of 8, size 4 uses it, while size 3 shrinks 8 to 2 and inserts a level of 4
    // before it.
    if (size >= cellSize / growth_) return *levels_[i];
    while (cellSize > size) cellSize /= growth_;
    levels_.insert(levels_.begin() + static_cast<std::ptrdiff_t>(i), MakeLevel(cellSize * growth_));
    return *levels_[i];
  }
  float cellSize = levels_.back()->CellSize();
  while (size >= cellSize) cellSize *= growth_;
  levels_.push_back(MakeLevel(cellSize));
  return *levels_.back();
}

// An object already filed is taken out first, so inserting again is how it changes size or kind.
void HSHashGridBase::Insert(HashGridObject& object, float x, float z, float size, int32_t kind) {
  if (object.level_ != nullptr) object.level_->Unlink(object);
  HashGridLevel& level = FindOrCreateLevel(size);
  level.Append(object, x, z);
  object.kind_ = kind;
}

// The level stays the same whatever the distance. An unfiled object is ignored, and one that
// changes cell goes to the end of the new cell's order.
void HSHashGridBase::Move(HashGridObject& object, float x, float z) {
  HashGridLevel* const level = object.level_;
  if (level == nullptr) return;
  const uint32_t index = level->CellIndexOf(x, z);
  if (index == object.cellIndex_) {
    level->Refile(object, x, z);
    return;
  }
  level->Unlink(object);
  level->Append(object, x, z);
}

void HSHashGridBase::Remove(HashGridObject& object) {
  if (object.level_ != nullptr) object.level_->Unlink(object);
}

uint32_t HSHashGridBase::QueryObjects(float minX, float minZ, float maxX, float maxZ,
                                      HashGridObject** out, uint32_t capacity) const {
  ProfilerScope scope("HashGridQuery", "zrn::HSHashGrid<class zrn::HashGridObject>::QueryObjects");
  uint32_t count = 0;
  if (capacity == 0) return 0;
  // Largest cells first, so when the capacity runs out it is objects on the finer levels that are
  // left out.
  for (size_t i = levels_.size(); i-- > 0;) {
    count = levels_[i]->Scan(minX, minZ, maxX, maxZ, out, count, capacity);
    if (count >= capacity) break;
  }
  return count;
}

}  // namespace zrn
