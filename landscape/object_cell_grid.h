#pragma once
// The Landscape's grid of per-cell object lists.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/quad_tree.h"
#include "core/math/grid_rect.h"
#include "landscape/object_list.h"

// Made once, in the Landscape's own source.
extern template class QuadTree<std::unique_ptr<ObjectListFull>>;

// The cells' object lists: the quad tree owns them, a dense array of the
// cells answers a look-up with one read (line queries look up every cell a
// segment passes, most of them without a list), and each row keeps its
// lists' columns in order beside it, so that a query passes rows and cells
// without a list by without walking the tree.
class ObjectCellGrid {
 public:
  // The list of cell (x, z); null for a cell without one or outside the grid.
  ObjectListFull* Get(int x, int z) const {
    if (x < 0 || x >= width_ || z < 0 || z >= height_) return nullptr;
    return cells_[CellIndex(x, z)];
  }
  // Calls visit(list) for each cell of the rectangle that holds a list, row
  // by row and along each row; the rectangle is cut to the grid. The visit
  // must not store or remove lists.
  template <typename Visit>
  void ForEachList(const GridRect& rect, Visit&& visit) const {
    const int xBeg = std::max(rect.xBeg, 0);
    const int xEnd = std::min(rect.xEnd, width_);
    const int zEnd = std::min(rect.zEnd, height_);
    for (int z = std::max(rect.zBeg, 0); z < zEnd; ++z) {
      const Row& row = rows_[static_cast<size_t>(z)];
      for (auto at = FirstFrom(row, xBeg); at != row.end() && at->x < xEnd; ++at) visit(*at->list);
    }
  }
  // Stores the cell's list (null removes it); outside the grid the tree
  // reports the coordinate and nothing changes.
  void Set(int x, int z, std::unique_ptr<ObjectListFull> list) {
    ObjectListFull* const stored = list.get();
    tree_.Set(x, z, std::move(list));
    if (x < 0 || x >= width_ || z < 0 || z >= height_) return;
    cells_[CellIndex(x, z)] = stored;
    Row& row = rows_[static_cast<size_t>(z)];
    const auto at = FirstFrom(row, x);
    const bool listed = at != row.end() && at->x == x;
    if (stored == nullptr) {
      if (listed) row.erase(at);
    } else if (listed) {
      at->list = stored;
    } else {
      row.insert(at, Column{x, stored});
    }
  }
  // Sets the sizes and empties the grid.
  void Dim(int width, int height) {
    tree_.Dim(width, height);
    width_ = tree_.Width();
    height_ = tree_.Height();
    rows_.assign(static_cast<size_t>(height_), Row());
    cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), nullptr);
  }
  void Clear() {
    tree_.Clear();
    for (Row& row : rows_) row.clear();
    std::fill(cells_.begin(), cells_.end(), nullptr);
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  struct Column {
    int x;
    ObjectListFull* list;
  };
  using Row = std::vector<Column>;

  size_t CellIndex(int x, int z) const {
    return static_cast<size_t>(z) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }
  static Row::const_iterator FirstFrom(const Row& row, int x) {
    return std::lower_bound(row.begin(), row.end(), x, [](const Column& column, int at) { return column.x < at; });
  }
  static Row::iterator FirstFrom(Row& row, int x) {
    return std::lower_bound(row.begin(), row.end(), x, [](const Column& column, int at) { return column.x < at; });
  }

  QuadTree<std::unique_ptr<ObjectListFull>> tree_;
  // Per row, the columns holding a list, in order.
  std::vector<Row> rows_;
  // Row by row, each cell's list or null.
  std::vector<ObjectListFull*> cells_;
  int width_ = 0;
  int height_ = 0;
};
