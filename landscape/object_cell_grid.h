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

// The cells' object lists: the quad tree owns them, and each row keeps its
// lists' columns in order beside it, so that a look-up is a search of one
// short row and a query passes rows and cells without a list by without
// walking the tree.
class ObjectCellGrid {
 public:
  // The list of cell (x, z); null for a cell without one or outside the grid.
  ObjectListFull* Get(int x, int z) const {
    if (x < 0 || x >= width_ || z < 0 || z >= height_) return nullptr;
    const Row& row = rows_[static_cast<size_t>(z)];
    const auto at = FirstFrom(row, x);
    return at != row.end() && at->x == x ? at->list : nullptr;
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
  }
  void Clear() {
    tree_.Clear();
    for (Row& row : rows_) row.clear();
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  struct Column {
    int x;
    ObjectListFull* list;
  };
  using Row = std::vector<Column>;

  static Row::const_iterator FirstFrom(const Row& row, int x) {
    return std::lower_bound(row.begin(), row.end(), x, [](const Column& column, int at) { return column.x < at; });
  }
  static Row::iterator FirstFrom(Row& row, int x) {
    return std::lower_bound(row.begin(), row.end(), x, [](const Column& column, int at) { return column.x < at; });
  }

  QuadTree<std::unique_ptr<ObjectListFull>> tree_;
  // Per row, the columns holding a list, in order.
  std::vector<Row> rows_;
  int width_ = 0;
  int height_ = 0;
};
