/*
 * Builds small grids in memory, encodes and decodes them through the quad tree codec, and compares
 * the cells, the exact bytes or the error text. Encode and Decode wrap the codec's write and read
 * calls in memory streams, so the tests deal only with byte vectors. The last two tests leave the
 * encoding aside and check the order in which the codec's cell walks visit a grid.
 */
#include "landscape/world_file/quad_tree_grid_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"

namespace quad_tree_grid_codec_test {

// Tell() after the write is the length of the encoding, so the vector holds just the bytes
// written.
std::vector<uint8_t> Encode(const CellGrid& grid) {
  QOStrStream out;
  SerializeBinStream stream(out);
  WriteQuadTreeGrid(stream, grid);
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.Tell());
}

// The encoding carries no dimensions, so the caller must pass a grid that already has the right
// width, height and cell bytes. On failure the reason is left in error.
bool Decode(const std::vector<uint8_t>& bytes, CellGrid& grid, std::string& error) {
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  return ReadQuadTreeGrid(stream, grid, error);
}

TEST(QuadTreeGridCodecTest, AFlagZeroGridGivesEveryCellItsPartOfTheValue) {
  const std::vector<uint8_t> bytes = {0, 0x11, 0x22, 0x33, 0x44};
  struct Case {
    int cellBytes;
    // Expected cells at (0,0), (1,0), (0,1), (1,1).
    uint32_t cells[4];
  };
  // A leaf value is four bytes in little-endian order, and the cell width decides how many cells
  // share it: 2 by 2 one-byte cells, 2 by 1 two-byte cells or a single four-byte cell. With two
  // bytes, 0x11 0x22 gives 0x2211 to even columns and 0x33 0x44 gives 0x4433 to odd ones, in every
  // row.
  const Case cases[] = {{1, {0x11, 0x22, 0x33, 0x44}},
                        {2, {0x2211, 0x4433, 0x2211, 0x4433}},
                        {4, {0x44332211, 0x44332211, 0x44332211, 0x44332211}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cellBytes);
    CellGrid grid(8, 8, c.cellBytes);
    std::string error;
    ASSERT_TRUE(Decode(bytes, grid, error)) << error;
    EXPECT_EQ(grid.At(0, 0), c.cells[0]);
    EXPECT_EQ(grid.At(1, 0), c.cells[1]);
    EXPECT_EQ(grid.At(0, 1), c.cells[2]);
    EXPECT_EQ(grid.At(1, 1), c.cells[3]);
    // The pattern repeats over the whole grid: (6, 6) is even in both directions like (0, 0), and
    // (7, 7) odd in both like (1, 1).
    EXPECT_EQ(grid.At(6, 6), c.cells[0]);
    EXPECT_EQ(grid.At(7, 7), c.cells[3]);
  }
}

TEST(QuadTreeGridCodecTest, AUniformGridIsOneLeafAndOneDifferentCellOneBranch) {
  CellGrid grid(64, 64, 2);
  for (uint32_t& cell : grid.cells) cell = 7;
  // The flag 0, then one leaf value that holds two cells of 7.
  EXPECT_EQ(Encode(grid), (std::vector<uint8_t>{0, 7, 0, 7, 0}));
  grid.At(63, 63) = 9;
  // Leaf grid 32 by 64 under a side of 64: the flag, two nodes of a mask,
  // 15 leaves and the branch, then the last node's mask and 16 leaves.
  const std::vector<uint8_t> bytes = Encode(grid);
  // That is 1 + 124 + 66 = 191 bytes. Each node splits its side by four both ways, 64 to 16 to 4
  // to 1, which makes three nodes. Children beyond the 32 leaf columns still take up a leaf each.
  EXPECT_EQ(bytes.size(), 1u + 2 * (2 + 15 * 4) + (2 + 16 * 4));
  CellGrid read(64, 64, 2);
  std::string error;
  ASSERT_TRUE(Decode(bytes, read, error)) << error;
  EXPECT_EQ(read, grid);
}

TEST(QuadTreeGridCodecTest, GridsRoundTripForEveryCellWidthAndShape) {
  struct Case {
    int width;
    int height;
    int cellBytes;
    int values;
  };
  // The shapes include a grid smaller than one leaf (1 by 1 of one byte) and long ones in both
  // directions, where much of the square tree lies outside the grid.
  const Case cases[] = {{64, 64, 1, 3}, {32, 32, 2, 2}, {16, 16, 4, 1000}, {1, 1, 1, 5},
                        {2, 2, 2, 5},   {128, 32, 1, 2}, {8, 256, 4, 3}};
  // The fixed seed gives the same grids on every run.
  std::mt19937 random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " of " +
                 std::to_string(c.cellBytes));
    CellGrid grid(c.width, c.height, c.cellBytes);
    // Clustered values leave uniform squares as well as differing ones.
    for (int z = 0; z < c.height; ++z) {
      // Blocks of 8 by 4 cells whose indices add up to a multiple of 3 get random values; the
      // others are all 1. In the top row, columns 0 to 7 and 24 to 31 vary while 8 to 23 are
      // uniform.
      for (int x = 0; x < c.width; ++x) grid.At(x, z) = (x / 8 + z / 4) % 3 == 0 ? random() % c.values : 1;
    }
    CellGrid read(c.width, c.height, c.cellBytes);
    std::string error;
    ASSERT_TRUE(Decode(Encode(grid), read, error)) << error;
    EXPECT_EQ(read, grid);
  }
}

TEST(QuadTreeGridCodecTest, TruncatedOrTooDeeplyNestedEncodingsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // A set mask bit marks a child as a node. The data stops where the third node's mask would
  // begin, so the expected error appears only if the depth is checked before that mask is read.
  std::vector<uint8_t> deep = {1, 0x01, 0x00, 0x01, 0x00};  // root node, child 0 a node, its child 0 a node
  const Case cases[] = {
      {"empty", {}, "the data ends inside the grid flag"},
      {"value cut", {0, 1, 2}, "the data ends inside the grid value"},
      {"mask cut", {1, 0}, "the data ends inside a node mask"},
      {"leaves cut", {1, 0, 0, 1, 2, 3, 4}, "the data ends inside a leaf value"},
      {"too deep", deep, "a node nests deeper than the grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 16 by 16 one-byte cells: 8 by 8 leaves under a side of 16, two levels.
    CellGrid grid(16, 16, 1);
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, grid, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(QuadTreeGridCodecTest, CellsAreVisitedBlockByBlockAndOutsideCellsSkipped) {
  std::vector<std::pair<int, int>> order;
  // Blocks are four cells wide, so (0, 1) comes before (4, 0).
  ForEachCellInQuadTreeOrder(8, 2, [&](int x, int z) { order.emplace_back(x, z); });
  const std::vector<std::pair<int, int>> expected = {
      {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
      {4, 0}, {5, 0}, {6, 0}, {7, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 1}};
  EXPECT_EQ(order, expected);
}

TEST(QuadTreeGridCodecTest, TheBackwardWalkIsTheForwardOneReversed) {
  for (const auto& [width, height] : {std::pair{8, 2}, std::pair{5, 7}, std::pair{16, 16}, std::pair{1, 1},
                                      std::pair{64, 20}}) {
    std::vector<std::pair<int, int>> forward;
    std::vector<std::pair<int, int>> backward;
    ForEachCellInQuadTreeOrder(width, height, [&](int x, int z) { forward.emplace_back(x, z); });
    ForEachCellInReverseQuadTreeOrder(width, height, [&](int x, int z) { backward.emplace_back(x, z); });
    // Without this count, two walks that left out the same cells would still compare equal.
    ASSERT_EQ(forward.size(), static_cast<size_t>(width * height));
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward) << width << "x" << height;
  }
}

}  // namespace quad_tree_grid_codec_test
