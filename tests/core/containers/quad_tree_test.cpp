/*
 * Tests a grid stored as a quad tree, where equal neighbouring cells merge into one block and a
 * differing cell splits it. Set must collapse blocks again as soon as their cells agree, which
 * IsSingleBlock and NodeCount make visible. Random writes are mirrored in a flat array that serves
 * as the expected content. Grids of unique_ptr go through the same checks, with a live counter to
 * show that the grid destroys what it holds.
 */
#include "core/containers/quad_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/recording_frame_functions.h"

namespace quad_tree_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

TEST(QuadTreeTest, ACellSetAndSetBackCollapsesToOneBlock) {
  struct Case {
    int width;
    int height;
    int x;
    int z;
  };
  // Even and odd logarithms, corners and inner cells, and a grid wider than high.
  const Case cases[] = {{256, 256, 0, 0}, {256, 256, 255, 255}, {256, 256, 77, 130},
                        {128, 128, 5, 9},  {8, 2, 7, 1},         {1, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    QuadTree<uint8_t> grid;
    grid.Dim(c.width, c.height);
    grid.Init(3);
    grid.Set(c.x, c.z, 9);
    EXPECT_FALSE(grid.IsSingleBlock());
    EXPECT_EQ(grid.Get(c.x, c.z), 9);
    // Flipping the lowest bit names the other cell of a pair: 255 gives 254. In the 1x1 grid 0
    // gives 1, which is outside and reads the initial 3.
    EXPECT_EQ(grid.Get(c.x ^ 1, c.z), 3);  // a neighbour, or outside the grid
    grid.Set(c.x, c.z, 3);
    EXPECT_TRUE(grid.IsSingleBlock());
    EXPECT_EQ(grid.Get(c.x, c.z), 3);
  }
}

TEST(QuadTreeTest, SettingTheValueACellHasAllocatesNothing) {
  QuadTree<uint16_t> grid;
  grid.Dim(64, 64);
  grid.Init(0x20);
  grid.Set(10, 10, 0x20);
  EXPECT_TRUE(grid.IsSingleBlock());

  grid.Set(10, 10, 0x41);
  // Neither repeating 0x41 nor writing 0x20 to a cell that still has it may add a node.
  const int nodes = grid.NodeCount();
  grid.Set(10, 10, 0x41);
  grid.Set(11, 10, 0x20);
  EXPECT_EQ(grid.NodeCount(), nodes);
}

TEST(QuadTreeTest, EveryCellSetToOneValueCollapsesOnEvenAndOddSizes) {
  // With an even logarithm a leaf stands for one cell while packing several;
  // equal cells must still make equal blocks.
  for (const int size : {16, 32}) {
    // 16 is 2 to the 4th and 32 is 2 to the 5th, so the two sizes cover the even and the odd case.
    SCOPED_TRACE(size);
    QuadTree<uint8_t> grid;
    grid.Dim(size, size);
    grid.Init(0);
    for (int z = 0; z < size; ++z) {
      for (int x = 0; x < size; ++x) grid.Set(x, z, 5);
    }
    EXPECT_TRUE(grid.IsSingleBlock());
    EXPECT_EQ(grid.Get(size - 1, 0), 5);
  }
}

TEST(QuadTreeTest, OutOfRangeSetsReportTheCoordinateAndChangeNothing) {
  struct Case {
    int x;
    int z;
    const char* line;
  };
  // The range is half open, so 256 itself is refused. The message calls the second coordinate y.
  const Case cases[] = {{-1, 0, "x (-1) out of range <0, 256)"},
                        {256, 3, "x (256) out of range <0, 256)"},
                        {3, 256, "y (256) out of range <0, 256)"},
                        {0, -5, "y (-5) out of range <0, 256)"}};
  // The log switch is shared state: it must be on for the recorder to receive lines, and the old
  // setting is put back at the end. The checks between are EXPECTs, so a failed one does not skip
  // that.
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new recorder for each case means that the refused Set must log exactly one line.
    RecordingFrameFunctions recorder;
    QuadTree<uint8_t> grid;
    grid.Dim(256, 256);
    grid.Set(c.x, c.z, 1);
    EXPECT_EQ(recorder.Texts(Slot::LstF), std::vector<std::string>{c.line});
    EXPECT_TRUE(grid.IsSingleBlock());
  }
  SetLogsSilenced(silenced);
}

TEST(QuadTreeTest, ReadsOutsideTheGridGiveTheDefaultItem) {
  QuadTree<uint16_t> grid;
  grid.Dim(32, 32);
  grid.Init(7);
  // With 8 in the corner, clamping -1 to 0 or wrapping 32 round to 0 would read 8 instead of the
  // default 7.
  grid.Set(0, 0, 8);
  for (const auto& [x, z] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {32, 0}, {0, 32}}) {
    EXPECT_EQ(grid.Get(x, z), 7);
  }
  EXPECT_EQ(grid.Get(0, 0), 8);
}

// Writes the same random cells to a tree and to a flat row-by-row array and compares them. values
// is the number of different values drawn; it must be above 0, since it is a divisor, and must fit
// T. The fixed seed makes a failure repeatable.
template <typename T>
void ExpectAgreesWithFlatArray(int width, int height, unsigned seed, int values) {
  QuadTree<T> grid;
  grid.Dim(width, height);
  grid.Init(0);
  std::vector<T> flat(static_cast<size_t>(width) * height, 0);
  std::mt19937 random(seed);
  // Few distinct values and clustered coordinates make nodes both grow and
  // collapse.
  for (int step = 0; step < 20000; ++step) {
    const int x = static_cast<int>(random() % width);
    const int z = static_cast<int>(random() % height);
    const T value = static_cast<T>(random() % values);
    grid.Set(x, z, value);
    flat[static_cast<size_t>(z) * width + x] = value;
    // Comparing the whole grid after every write would be slow, so it happens at steps 0, 997 and
    // so on up to 19940, 21 times in all.
    if (step % 997 == 0) {
      for (int cz = 0; cz < height; ++cz) {
        for (int cx = 0; cx < width; ++cx) {
          ASSERT_EQ(grid.Get(cx, cz), flat[static_cast<size_t>(cz) * width + cx]) << cx << "," << cz;
        }
      }
    }
  }
  // Setting everything back to zero leaves one block again.
  for (int z = 0; z < height; ++z) {
    for (int x = 0; x < width; ++x) grid.Set(x, z, 0);
  }
  EXPECT_TRUE(grid.IsSingleBlock());
}

TEST(QuadTreeTest, RandomSetsAgreeWithAFlatArray) {
  ExpectAgreesWithFlatArray<uint8_t>(64, 64, 1, 2);
  ExpectAgreesWithFlatArray<uint8_t>(32, 8, 2, 3);
  ExpectAgreesWithFlatArray<uint16_t>(64, 64, 3, 2);
  // With 1000 possible values on 256 cells, equal neighbours are rare, so this run mostly tests
  // deep trees rather than merging.
  ExpectAgreesWithFlatArray<uint16_t>(16, 16, 4, 1000);
}

// Counts live instances so that a leak or double destruction shows.
struct CountedCellItem {
  // Inside the constructor live is the parameter, which refers to the same counter as the member.
  // The counter has to outlive the items, as the destructor still writes to it.
  explicit CountedCellItem(int value, int& live) : value(value), live(live) { ++live; }
  ~CountedCellItem() { --live; }
  int value;
  int& live;
};

TEST(QuadTreeTest, PointerGridsOwnWhatTheyHoldAndAgreeWithAFlatArray) {
  int live = 0;
  {
    QuadTree<std::unique_ptr<CountedCellItem>> grid;
    grid.Dim(32, 32);
    std::vector<int> flat(32 * 32, -1);
    std::mt19937 random(7);
    for (int step = 0; step < 5000; ++step) {
      const int x = static_cast<int>(random() % 32);
      const int z = static_cast<int>(random() % 32);
      if (random() % 3 == 0) {
        grid.Set(x, z, nullptr);
        flat[z * 32 + x] = -1;
      } else {
        grid.Set(x, z, std::make_unique<CountedCellItem>(step, live));
        // The step number is unique, so an item left over from an earlier write to the cell would
        // not match.
        flat[z * 32 + x] = step;
      }
    }
    int held = 0;
    for (int z = 0; z < 32; ++z) {
      for (int x = 0; x < 32; ++x) {
        // Get lends a plain pointer; the grid remains the owner.
        const CountedCellItem* item = grid.Get(x, z);
        ASSERT_EQ(item ? item->value : -1, flat[z * 32 + x]);
        held += item != nullptr;
      }
    }
    // Replaced and cleared items must be destroyed by now, leaving one live item for each filled
    // cell.
    EXPECT_EQ(live, held);
    grid.Set(40, 0, std::make_unique<CountedCellItem>(-2, live));  // refused and destroyed
    EXPECT_EQ(live, held);
    EXPECT_EQ(grid.Get(-1, 0), nullptr);
  }
  EXPECT_EQ(live, 0);

  QuadTree<std::unique_ptr<CountedCellItem>> grid;
  grid.Dim(8, 8);
  grid.Set(1, 1, std::make_unique<CountedCellItem>(1, live));
  grid.Clear();
  EXPECT_EQ(live, 0);
  EXPECT_TRUE(grid.IsSingleBlock());
  grid.Set(1, 1, std::make_unique<CountedCellItem>(1, live));
  // Giving a filled grid new dimensions drops its content, just as Clear does.
  grid.Dim(16, 16);
  EXPECT_EQ(live, 0);
}

}  // namespace quad_tree_test
