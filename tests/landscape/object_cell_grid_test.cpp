/*
 * Checks a grid that owns at most one object list per cell and answers null for empty cells and
 * for places outside. Fixed cases cover the edges, uneven sizes and resizing, and a seeded random
 * run compares the grid with a plain map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "landscape/object_cell_grid.h"

namespace {

// All lists are made alike, so the tests tell them apart by address alone.
std::unique_ptr<ObjectListFull> NewList() { return std::make_unique<ObjectListFull>(Vector3(), 50.0f); }

TEST(ObjectCellGridTest, AnswersTheListsItHoldsAndNullElsewhere) {
  ObjectCellGrid grid;
  EXPECT_EQ(grid.Get(0, 0), nullptr);
  grid.Dim(4, 4);
  auto owned = NewList();
  // The address is taken before the list is moved into the grid, which leaves the local owner
  // null.
  ObjectListFull* const list = owned.get();
  grid.Set(1, 2, std::move(owned));
  EXPECT_EQ(grid.Get(1, 2), list);
  // The same indices swapped must not find the list.
  EXPECT_EQ(grid.Get(2, 1), nullptr);
  for (const auto& [x, z] : {std::pair{-1, 2}, {1, -1}, {4, 2}, {1, 4}}) EXPECT_EQ(grid.Get(x, z), nullptr);
  // Outside the grid nothing is stored.
  grid.Set(4, 0, NewList());
  EXPECT_EQ(grid.Get(4, 0), nullptr);
  grid.Set(1, 2, nullptr);
  EXPECT_EQ(grid.Get(1, 2), nullptr);
}

// With a width unlike the height, a mix-up of the two in the cell's index makes cells collide or
// run over.
TEST(ObjectCellGridTest, KeepsEveryCellOfAGridThatIsNotSquareApart) {
  for (const auto& [width, height] : {std::pair{8, 3}, std::pair{3, 8}}) {
    ObjectCellGrid grid;
    grid.Dim(width, height);
    std::vector<ObjectListFull*> stored;
    for (int z = 0; z < height; ++z) {
      for (int x = 0; x < width; ++x) {
        auto owned = NewList();
        stored.push_back(owned.get());
        grid.Set(x, z, std::move(owned));
      }
    }
    // Reading waits until all cells are stored, so a store that hit another cell shows up. In the
    // 8 by 3 grid, cell (2, 1) is entry 1 * 8 + 2 = 10.
    for (int z = 0; z < height; ++z) {
      for (int x = 0; x < width; ++x) {
        EXPECT_EQ(grid.Get(x, z), stored[static_cast<size_t>(z * width + x)])
            << width << "x" << height << " at " << x << ", " << z;
      }
    }
    EXPECT_EQ(grid.Get(width, 0), nullptr);
    EXPECT_EQ(grid.Get(0, height), nullptr);
  }
}

TEST(ObjectCellGridTest, ClearingOrResizingEmptiesEveryCell) {
  ObjectCellGrid grid;
  grid.Dim(4, 4);
  grid.Set(3, 3, NewList());
  grid.Clear();
  EXPECT_EQ(grid.Get(3, 3), nullptr);
  grid.Set(3, 3, NewList());
  // Cell (3, 3) exists in both sizes and is emptied all the same.
  grid.Dim(8, 8);
  EXPECT_EQ(grid.Width(), 8);
  EXPECT_EQ(grid.Get(3, 3), nullptr);
  grid.Set(7, 7, NewList());
  EXPECT_NE(grid.Get(7, 7), nullptr);
}

TEST(ObjectCellGridTest, FollowsAnyOrderOfStoresAndRemovals) {
  ObjectCellGrid grid;
  grid.Dim(8, 8);
  std::map<std::pair<int, int>, ObjectListFull*> expected;
  // The fixed seed repeats the same steps on each run.
  std::mt19937 random(311);
  std::uniform_int_distribution<int> cell(0, 7);
  for (int step = 0; step < 500; ++step) {
    const int x = cell(random);
    const int z = cell(random);
    // About one step in three removes, often from a cell already empty; the others may replace a
    // list. Replaced lists are gone, so their addresses are only compared, never followed.
    if (random() % 3 == 0) {
      grid.Set(x, z, nullptr);
      expected.erase({x, z});
    } else {
      auto owned = NewList();
      expected[{x, z}] = owned.get();
      grid.Set(x, z, std::move(owned));
    }
  }
  for (int z = 0; z < 8; ++z) {
    for (int x = 0; x < 8; ++x) {
      const auto found = expected.find({x, z});
      EXPECT_EQ(grid.Get(x, z), found != expected.end() ? found->second : nullptr) << x << ", " << z;
    }
  }
  // A query meets the lists of its rectangle (cut to the grid) row by row.
  for (const GridRect& rect : {GridRect{2, 1, 6, 5}, GridRect{-3, -3, 20, 20}, GridRect{5, 5, 5, 8}}) {
    std::vector<const ObjectListFull*> wanted;
    // The end of a rectangle is exclusive: {2, 1, 6, 5} covers 4 by 4 cells and {5, 5, 5, 8} none.
    for (int z = std::max(rect.zBeg, 0); z < std::min(rect.zEnd, 8); ++z) {
      for (int x = std::max(rect.xBeg, 0); x < std::min(rect.xEnd, 8); ++x) {
        if (const auto found = expected.find({x, z}); found != expected.end()) wanted.push_back(found->second);
      }
    }
    std::vector<const ObjectListFull*> met;
    grid.ForEachList(rect, [&](const ObjectListFull& list) { met.push_back(&list); });
    EXPECT_EQ(met, wanted) << rect.xBeg << "," << rect.zBeg << " to " << rect.xEnd << "," << rect.zEnd;
  }
}

}  // namespace
