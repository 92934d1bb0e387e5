#pragma once
// The Landscape's grid of per-cell object lists.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/containers/quad_tree.h"
#include "core/math/grid_rect.h"
#include "landscape/object_list.h"

// Made once, in the Landscape's own source.
extern template class QuadTree<std::unique_ptr<ObjectListFull>>;

// The cells' object lists in a quad tree, with one flag per cell saying
// whether it holds a list: most cells a query walks hold none, and those
// are answered without walking the tree.
class ObjectCellGrid {
 public:
  // The list of cell (x, z); null for a cell without one or outside the grid.
  ObjectListFull* Get(int x, int z) const {
    if (x < 0 || x >= width_ || z < 0 || z >= height_) return nullptr;
    if (held_[Index(x, z)] == 0) return nullptr;
    return tree_.Get(x, z);
  }
  // Calls visit(list) for each cell of the rectangle that holds a list, row
  // by row, reading the flags of a row in order; the rectangle is cut to
  // the grid.
  template <typename Visit>
  void ForEachList(const GridRect& rect, Visit&& visit) const {
    const int xBeg = std::max(rect.xBeg, 0);
    const int xEnd = std::min(rect.xEnd, width_);
    const int zEnd = std::min(rect.zEnd, height_);
    for (int z = std::max(rect.zBeg, 0); z < zEnd; ++z) {
      if (rowLists_[static_cast<size_t>(z)] == 0) continue;
      const uint8_t* const row = held_.data() + Index(0, z);
      int x = xBeg;
      while (x < xEnd) {
        // Most cells hold nothing: eight flags are skipped at once.
        if (xEnd - x >= 8) {
          uint64_t eight = 0;
          std::memcpy(&eight, row + x, sizeof(eight));
          if (eight == 0) {
            x += 8;
            continue;
          }
        }
        if (row[x] != 0) visit(*tree_.Get(x, z));
        ++x;
      }
    }
  }
  // Stores the cell's list (null removes it); outside the grid the tree
  // reports the coordinate and nothing changes.
  void Set(int x, int z, std::unique_ptr<ObjectListFull> list) {
    const bool holds = list != nullptr;
    tree_.Set(x, z, std::move(list));
    if (x < 0 || x >= width_ || z < 0 || z >= height_) return;
    uint8_t& held = held_[Index(x, z)];
    rowLists_[static_cast<size_t>(z)] += (holds ? 1 : 0) - held;
    held = holds ? 1 : 0;
  }
  // Sets the sizes and empties the grid.
  void Dim(int width, int height) {
    tree_.Dim(width, height);
    width_ = tree_.Width();
    height_ = tree_.Height();
    held_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    rowLists_.assign(static_cast<size_t>(height_), 0);
  }
  void Clear() {
    tree_.Clear();
    held_.assign(held_.size(), 0);
    rowLists_.assign(rowLists_.size(), 0);
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  size_t Index(int x, int z) const {
    return static_cast<size_t>(z) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  QuadTree<std::unique_ptr<ObjectListFull>> tree_;
  std::vector<uint8_t> held_;
  // The count of lists in each row, so that queries pass empty rows by.
  std::vector<int32_t> rowLists_;
  int width_ = 0;
  int height_ = 0;
};
