/*
 * Checks a window of grid cells that keeps one use on each cell it has walked, against a grid that
 * counts uses and records what it is asked. SetWindow gives up cells that left the rectangle at
 * once, while new cells are taken by later Step calls, which walk row by row behind a cursor. A
 * cell that is not ready holds the cursor, and each step has a budget of cells asked and of
 * misses. The area check reads that same cursor to answer without asking the grid where it can.
 */
#include "world/cell_use_window.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace vorn::test {
namespace {

using Cell = std::pair<int32_t, int32_t>;

// A grid of cells, all ready unless listed, that counts the uses it was
// given and every cell it was asked about.
class CountingGrid final : public CellUseGrid {
 public:
  // The grid is square, with valid coordinates from 0 to size - 1. A size of 0 stands for no grid
  // at all.
  explicit CountingGrid(int32_t size) : size_(size) {}
  int32_t Size() const override { return size_; }
  bool IsCellReady(int32_t x, int32_t z) override {
    // Repeated questions are recorded too, so the length of the list measures the work of a step.
    asked.push_back({x, z});
    return !notReady.contains({x, z});
  }
  void PinCell(int32_t x, int32_t z) override {
    // ASSERT macros return from the function they stand in, so they need one that returns void; a
    // bad cell is reported and not counted.
    ASSERT_TRUE(x >= 0 && z >= 0 && x < size_ && z < size_);
    ++uses[Cell{x, z}];
  }
  void UnpinCell(int32_t x, int32_t z) override {
    const Cell cell{x, z};
    ASSERT_GT(uses[cell], 0) << x << "," << z << " unpinned without a use";
    // A cell without uses is erased, so the keys of the map are exactly the cells still held.
    if (--uses[cell] == 0) uses.erase(cell);
  }
  // Besides listing the cells it fails when one has more than a single use, so every comparison
  // made through it also catches double pinning.
  std::set<Cell> Pinned() const {
    std::set<Cell> cells;
    for (const auto& [cell, count] : uses) {
      EXPECT_EQ(count, 1) << cell.first << "," << cell.second << " pinned more than once";
      cells.insert(cell);
    }
    return cells;
  }

  std::map<Cell, int> uses;
  std::set<Cell> notReady;
  std::vector<Cell> asked;

 private:
  int32_t size_;
};

// The end column and row are exclusive: {2, 3, 6, 7} gives columns 2 to 5 and rows 3 to 6, 16
// cells.
std::set<Cell> CellsOf(const GridRect& rect) {
  std::set<Cell> cells;
  for (int32_t z = rect.zBeg; z < rect.zEnd; ++z) {
    for (int32_t x = rect.xBeg; x < rect.xEnd; ++x) cells.insert({x, z});
  }
  return cells;
}

// The limit makes a walk that never finishes end in a failed test instead of a hang.
bool StepUntilDone(CellUseWindow& window, CellUseGrid& grid, int limit = 50) {
  for (int i = 0; i < limit; ++i) {
    if (window.Step(grid)) return true;
  }
  return false;
}

TEST(CellUseWindowTest, AWindowPinsItsCellsAndMovesByTheColumnThatLeft) {
  CountingGrid grid(32);
  CellUseWindow window;
  const GridRect area{2, 3, 6, 7};
  window.SetWindow(grid, area);
  ASSERT_TRUE(window.Step(grid));
  EXPECT_EQ(grid.Pinned(), CellsOf(area));

  // The same rectangle again changes nothing.
  const CellWindowState before = window.State();
  window.SetWindow(grid, area);
  EXPECT_EQ(grid.Pinned(), CellsOf(area));
  EXPECT_EQ(window.State().done, before.done);
  EXPECT_EQ(window.State().cursorX, before.cursorX);
  EXPECT_EQ(window.State().cursorZ, before.cursorZ);

  // One column to the right: only column 2 is let go at once ...
  const GridRect moved{3, 3, 7, 7};
  // The two rectangles share columns 3 to 5, and those 12 cells keep their use throughout. Letting
  // go needs no step, taking does.
  window.SetWindow(grid, moved);
  EXPECT_EQ(grid.Pinned(), CellsOf({3, 3, 6, 7}));
  // ... and the new column 6 is taken by the next steps.
  ASSERT_TRUE(StepUntilDone(window, grid));
  EXPECT_EQ(grid.Pinned(), CellsOf(moved));

  // An empty rectangle lets go of everything.
  window.SetWindow(grid, GridRect{});
  EXPECT_TRUE(grid.Pinned().empty());
}

TEST(CellUseWindowTest, AnEmptyRectangleLetsGoOfAHalfWalkedWindow) {
  CountingGrid grid(32);
  // The arguments are the budgets of one step: 100 cells asked and 2 misses. The two cells made
  // unready below use up the misses.
  CellUseWindow window(100, 2);
  window.SetWindow(grid, {0, 0, 4, 4});
  ASSERT_TRUE(window.Step(grid));
  // A larger window, walked only up to a cell that is not ready.
  grid.notReady = {{1, 5}, {2, 5}};
  window.SetWindow(grid, {0, 0, 4, 8});
  EXPECT_FALSE(window.Step(grid));
  EXPECT_EQ(window.State().cursorX, 1);
  EXPECT_EQ(window.State().cursorZ, 5);
  // The walk goes along x first: rows 0 to 4 are complete and row 5 got as far as its first cell,
  // 21 cells in all. The cursor stays on the first miss, though the step looked beyond it.
  std::set<Cell> expected = CellsOf({0, 0, 4, 5});
  expected.insert({0, 5});
  EXPECT_EQ(grid.Pinned(), expected);
  // The uses from the first window and those from the unfinished walk must both be given back.
  window.SetWindow(grid, GridRect{});
  EXPECT_TRUE(grid.Pinned().empty());
}

TEST(CellUseWindowTest, AWindowOutsideTheGridIsDoneAfterOneStep) {
  CountingGrid grid(8);
  CellUseWindow window;
  // Larger than one step's cell budget, and partly below zero.
  window.SetWindow(grid, {-40, 20, 10, 60});
  EXPECT_TRUE(window.Step(grid));
  EXPECT_TRUE(grid.asked.empty());
  EXPECT_TRUE(grid.Pinned().empty());
  window.SetWindow(grid, GridRect{});
  EXPECT_TRUE(grid.Pinned().empty());
}

TEST(CellUseWindowTest, CellsAfterAWaitingCursorAreAskedButNotPinned) {
  CountingGrid grid(32);
  CellUseWindow window;
  // The first cell holds the cursor, so the five ready cells behind it stay unpinned until it is
  // ready too. One step then takes all six.
  grid.notReady = {{0, 0}};
  window.SetWindow(grid, {0, 0, 3, 2});
  EXPECT_FALSE(window.Step(grid));
  EXPECT_FALSE(window.Step(grid));
  EXPECT_TRUE(grid.Pinned().empty());
  // Every cell was asked, which starts its loading.
  EXPECT_EQ(std::set<Cell>(grid.asked.begin(), grid.asked.end()), CellsOf({0, 0, 3, 2}));
  grid.notReady.clear();
  EXPECT_TRUE(window.Step(grid));
  EXPECT_EQ(grid.Pinned(), CellsOf({0, 0, 3, 2}));
}

TEST(CellUseWindowTest, AStepAsksAtMostItsBudgets) {
  struct Case {
    const char* name;
    std::set<Cell> notReady;
    size_t asked;
  };
  std::set<Cell> sparse;
  // Columns 0, 2, 4 and so on of the first row are unready. The fifth miss is column 8, which is
  // the ninth cell asked.
  for (int32_t x = 0; x < 20; x += 2) sparse.insert({x, 0});
  const Case cases[] = {
      {"every cell ready: 100 asked", {}, 100u},
      {"a miss every other cell: 5 misses end it", sparse, 9u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingGrid grid(64);
    grid.notReady = c.notReady;
    CellUseWindow window;
    window.SetWindow(grid, {0, 0, 20, 20});
    EXPECT_FALSE(window.Step(grid));
    EXPECT_EQ(grid.asked.size(), c.asked);
  }
}

// The area's x1 and z1 are inclusive, so the end row compared is z1 + 1. Below the cursor's row
// the area is ready; equal to it, the cursor's column must also have reached x1 + 1; beyond it,
// the cells are asked unless the caller does not want to wait.
TEST(CellUseWindowTest, AreaReadinessComparesTheExclusiveEndRowWithTheCursor) {
  CountingGrid grid(64);
  CellUseWindow window(1000, 1);
  // Done up to column 8 of all rows, then a window two columns wider whose
  // walk waits at (9, 10).
  window.SetWindow(grid, {0, 0, 8, 20});
  ASSERT_TRUE(window.Step(grid));
  window.SetWindow(grid, {0, 0, 10, 20});
  grid.notReady = {{9, 10}};
  EXPECT_FALSE(window.Step(grid));
  ASSERT_EQ(window.State().cursorX, 9);
  ASSERT_EQ(window.State().cursorZ, 10);
  grid.asked.clear();

  struct Case {
    const char* name;
    int32_t x0, x1, z0, z1;
    bool doNotWait;
    bool ready;
    bool asks;
  };
  // The cursor is at (9, 10). A last row of 9 gives end row 10, so x1 = 8 passes because 9 has
  // reached 9, and x1 = 9 fails because 9 is short of 10. The final case lies in the eight columns
  // finished by the earlier window and is answered without asking.
  const Case cases[] = {
      {"last row 8", 8, 9, 2, 8, true, true, false},
      {"last row 9, cursor x at x1 + 1", 8, 8, 2, 9, true, true, false},
      {"last row 9, cursor x before x1 + 1", 8, 9, 2, 9, true, false, false},
      {"last row 10, do not wait", 8, 8, 2, 10, true, false, false},
      {"last row 10, its cells asked", 8, 8, 2, 10, false, true, true},
      {"a cell not ready among those asked", 9, 9, 9, 11, false, false, true},
      {"inside the done part, any row", 0, 7, 10, 19, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid.asked.clear();
    EXPECT_EQ(IsCellAreaReady(window, grid, c.x0, c.x1, c.z0, c.z1, c.doNotWait), c.ready);
    EXPECT_EQ(!grid.asked.empty(), c.asks);
  }
  window.SetWindow(grid, GridRect{});
}

TEST(CellUseWindowTest, AreaBoundsAreClampedToTheGrid) {
  CountingGrid grid(4);
  CellUseWindow window;
  window.SetWindow(grid, {0, 0, 4, 4});
  ASSERT_TRUE(window.Step(grid));
  // The area shrinks to 0 to 3 in both directions, which the finished window covers, so it is
  // ready even though waiting is ruled out.
  EXPECT_TRUE(IsCellAreaReady(window, grid, -10, 100, -5, 7, true));
  window.SetWindow(grid, GridRect{});
  // Without a grid every area is ready.
  CountingGrid none(0);
  EXPECT_TRUE(IsCellAreaReady(window, none, 0, 3, 0, 3, true));
}

}  // namespace
}  // namespace vorn::test
