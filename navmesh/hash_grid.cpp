#include "navmesh/hash_grid.h"

#include <cmath>

#include "core/profiler/profiler.h"

namespace zrn {

HashGridObject::~HashGridObject() {
  if (level_ != nullptr) level_->Unlink(*this);
}

HashGridLevel::HashGridLevel(uint32_t width, uint32_t height, float cellSize)
    : width_(width),
      height_(height),
      cellSize_(cellSize),
      reciprocal_(1.0f / cellSize),
      cells_(static_cast<size_t>(width) * height) {}

HashGridLevel::~HashGridLevel() {
  // Objects still registered forget the level they outlive.
  for (Cell& cell : cells_) {
    for (HashGridObject* object = cell.first; object != nullptr;) {
      HashGridObject* const next = object->next_;
      object->next_ = object->prev_ = nullptr;
      object->level_ = nullptr;
      object->cellIndex_ = HashGridObject::kNoCell;
      object = next;
    }
  }
}

uint32_t HashGridLevel::Coordinate(float v, uint32_t size) const {
  // Far or non-finite coordinates are held to a range whose truncation is
  // defined; the mask keeps them inside the table either way.
  constexpr double kLimit = 1.0e15;
  const auto cells = [&](float value) {
    double scaled = static_cast<double>(value * reciprocal_);
    if (!(scaled < kLimit)) scaled = scaled != scaled ? 0.0 : kLimit;
    return static_cast<uint64_t>(static_cast<int64_t>(scaled));
  };
  const uint64_t mask = size - 1u;
  if (v < 0.0f) return static_cast<uint32_t>(((size - 1u) - cells(-v)) & mask);
  return static_cast<uint32_t>(cells(v) & mask);
}

void HashGridLevel::Append(HashGridObject& object, uint32_t index) {
  Cell& cell = cells_[index];
  object.next_ = nullptr;
  object.prev_ = cell.last;
  if (cell.last != nullptr) {
    cell.last->next_ = &object;
  } else {
    cell.first = &object;
  }
  cell.last = &object;
  ++cell.count;
  object.cellIndex_ = index;
  object.level_ = this;
}

void HashGridLevel::Unlink(HashGridObject& object) {
  Cell& cell = cells_[object.cellIndex_];
  if (object.prev_ != nullptr) {
    object.prev_->next_ = object.next_;
  } else {
    cell.first = object.next_;
  }
  if (object.next_ != nullptr) {
    object.next_->prev_ = object.prev_;
  } else {
    cell.last = object.prev_;
  }
  --cell.count;
  object.next_ = object.prev_ = nullptr;
  object.level_ = nullptr;
}

uint32_t HashGridLevel::Scan(float minX, float minZ, float maxX, float maxZ, HashGridObject** out,
                             uint32_t count, uint32_t capacity) const {
  const uint32_t x0 = Column(minX);
  const uint32_t x1 = Column(maxX + 1.0f);
  const uint32_t z0 = Row(minZ);
  const uint32_t z1 = Row(maxZ + 1.0f);
  for (uint32_t x = x0; x != x1; x = (x + 1u) & (width_ - 1u)) {
    for (uint32_t z = z0; z != z1; z = (z + 1u) & (height_ - 1u)) {
      for (HashGridObject* object = cells_[x + width_ * z].first; object != nullptr;
           object = object->next_) {
        if (!object->OverlapsRect(minX, minZ, maxX, maxZ)) continue;
        out[count++] = object;
        if (count >= capacity) return count;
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

void HSHashGridBase::Insert(HashGridObject& object, float x, float z, float size, int32_t kind) {
  if (object.level_ != nullptr) object.level_->Unlink(object);
  HashGridLevel& level = FindOrCreateLevel(size);
  level.Append(object, level.CellIndexOf(x, z));
  object.kind_ = kind;
}

void HSHashGridBase::Move(HashGridObject& object, float x, float z) {
  HashGridLevel* const level = object.level_;
  if (level == nullptr) return;
  const uint32_t index = level->CellIndexOf(x, z);
  if (index == object.cellIndex_) return;
  level->Unlink(object);
  level->Append(object, index);
}

void HSHashGridBase::Remove(HashGridObject& object) {
  if (object.level_ != nullptr) object.level_->Unlink(object);
}

uint32_t HSHashGridBase::QueryObjects(float minX, float minZ, float maxX, float maxZ,
                                      HashGridObject** out, uint32_t capacity) const {
  ProfilerScope scope("HashGridQuery", "zrn::HSHashGrid<class zrn::HashGridObject>::QueryObjects");
  uint32_t count = 0;
  if (capacity == 0) return 0;
  for (size_t i = levels_.size(); i-- > 0;) {
    count = levels_[i]->Scan(minX, minZ, maxX, maxZ, out, count, capacity);
    if (count >= capacity) break;
  }
  return count;
}

}  // namespace zrn
