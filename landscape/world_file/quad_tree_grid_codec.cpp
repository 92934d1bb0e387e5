/*
 * Turns a dense grid into the world file's sparse encoding and back. GridReader and GridWriter
 * derive the leaf shape and the covering side from the grid's sizes, because the encoding holds
 * neither; the two must stay exact opposites. A flag byte of 0 is followed by one value for the
 * whole grid, any other by a root node. A node is a 16-bit mask and then its sub-squares in order,
 * a set bit meaning a nested node at that spot and a clear one a 4-byte value.
 */
#include "landscape/world_file/quad_tree_grid_codec.h"

#include <algorithm>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"

namespace quad_tree_grid_detail {

// Sizes 1 to 4 give 4, 5 to 16 give 16, and 17 gives 64.
int CoveringSide(int width, int height) {
  const int size = std::max(width, height);
  int side = 4;
  while (side < size) side *= 4;
  return side;
}

}  // namespace quad_tree_grid_detail

namespace {

using quad_tree_grid_detail::CoveringSide;

// The leaf grid: how many cells a leaf spans along x and z.
struct LeafShape {
  int spanX;
  int spanZ;
};

LeafShape ShapeOf(int cellBytes) {
  switch (cellBytes) {
    case 1:
      return {2, 2};
    case 2:
      return {2, 1};
    default:
      return {1, 1};
  }
}

class GridReader {
 public:
  GridReader(SerializeBinStream& stream, CellGrid& grid, std::string& error)
      : stream_(stream), grid_(grid), error_(error), shape_(ShapeOf(grid.cellBytes)),
        leavesX_((grid.width + shape_.spanX - 1) / shape_.spanX),
        leavesZ_((grid.height + shape_.spanZ - 1) / shape_.spanZ) {}

  bool Read() {
    uint8_t flag = 0;
    if (!Bytes(&flag, 1, "the grid flag")) return false;
    if (flag == 0) {
      uint32_t value = 0;
      if (!Bytes(&value, 4, "the grid value")) return false;
      Fill(0, 0, CoveringSide(leavesX_, leavesZ_), value);
      return true;
    }
    return Node(0, 0, CoveringSide(leavesX_, leavesZ_));
  }

 private:
  bool Bytes(void* data, int n, const char* what) {
    QIStream& in = *stream_.GetLoadStream();
    if (!stream_.CountFits(1, n) || stream_.GetError() != LSOK) {
      error_ = std::string("the data ends inside ") + what;
      return false;
    }
    in.Read(data, static_cast<uint64_t>(n));
    return !in.IsFail();
  }

  bool Node(int x0, int z0, int side) {
    uint16_t mask = 0;
    if (!Bytes(&mask, 2, "a node mask")) return false;
    const int child = side / 4;
    // Squares of one leaf can't be split. Without this test child / 4 would be 0 further down, and
    // the data could nest nodes of no size for as long as it lasts.
    if (mask != 0 && child == 1) {
      error_ = "a node nests deeper than the grid";
      return false;
    }
    for (int i = 0; i < 16; ++i) {
      // Sub-squares run row by row: with child 4, number 6 lies 8 leaves along x and 4 along z.
      const int cx = x0 + (i % 4) * child;
      const int cz = z0 + (i / 4) * child;
      if ((mask >> i) & 1) {
        if (!Node(cx, cz, child)) return false;
        continue;
      }
      uint32_t value = 0;
      if (!Bytes(&value, 4, "a leaf value")) return false;
      Fill(cx, cz, child, value);
    }
    return true;
  }

  // Gives every cell of the leaves of the square its part of value.
  void Fill(int leafX0, int leafZ0, int side, uint32_t value) {
    // The square is cut to the grid, so one wholly beyond the edge fills nothing, though its value
    // was read from the stream.
    const int cellX0 = leafX0 * shape_.spanX;
    const int cellZ0 = leafZ0 * shape_.spanZ;
    const int cellX1 = std::min(grid_.width, (leafX0 + side) * shape_.spanX);
    const int cellZ1 = std::min(grid_.height, (leafZ0 + side) * shape_.spanZ);
    for (int z = cellZ0; z < cellZ1; ++z) {
      for (int x = cellX0; x < cellX1; ++x) grid_.At(x, z) = CellOfLeaf(value, x, z);
    }
  }

  // Undoes GridWriter::Leaf. Of the value 0x44332211, the 1-byte cell at 3,2 has x odd and z even,
  // so the shift is 8 and it gets 0x22.
  uint32_t CellOfLeaf(uint32_t value, int x, int z) const {
    switch (grid_.cellBytes) {
      case 1:
        return (value >> (8 * (((z & 1) << 1) | (x & 1)))) & 0xFF;
      case 2:
        return (value >> (16 * (x & 1))) & 0xFFFF;
      default:
        return value;
    }
  }

  SerializeBinStream& stream_;
  CellGrid& grid_;
  std::string& error_;
  const LeafShape shape_;
  // Computed from shape_, which must therefore be declared, and so initialized, before it. Five
  // cells at a span of 2 give 3 leaves.
  const int leavesX_;
  const int leavesZ_;
};

class GridWriter {
 public:
  GridWriter(SerializeBinStream& stream, const CellGrid& grid)
      : stream_(stream), grid_(grid), shape_(ShapeOf(grid.cellBytes)),
        leavesX_((grid.width + shape_.spanX - 1) / shape_.spanX),
        leavesZ_((grid.height + shape_.spanZ - 1) / shape_.spanZ) {}

  void Write() {
    const int side = CoveringSide(leavesX_, leavesZ_);
    uint32_t value = 0;
    uint8_t flag = Uniform(0, 0, side, value) ? 0 : 1;
    stream_.TransferBinary(&flag, 1);
    if (flag == 0) {
      stream_.TransferBinary(&value, 4);
      return;
    }
    Node(0, 0, side);
  }

 private:
  void Node(int x0, int z0, int side) {
    const int child = side / 4;
    uint32_t values[16] = {};
    uint16_t mask = 0;
    // The mask goes out ahead of the sub-squares, so all sixteen are measured before one is
    // written. At child side 1 a square holds at most one leaf and is always uniform, which ends
    // the recursion.
    for (int i = 0; i < 16; ++i) {
      if (!Uniform(x0 + (i % 4) * child, z0 + (i / 4) * child, child, values[i])) mask |= 1u << i;
    }
    stream_.TransferBinary(&mask, 2);
    for (int i = 0; i < 16; ++i) {
      if ((mask >> i) & 1) {
        Node(x0 + (i % 4) * child, z0 + (i / 4) * child, child);
      } else {
        stream_.TransferBinary(&values[i], 4);
      }
    }
  }

  // Whether every leaf of the square inside the grid has one value, and
  // which; a square wholly outside is uniform with value 0.
  bool Uniform(int x0, int z0, int side, uint32_t& value) const {
    bool first = true;
    value = 0;
    const int x1 = std::min(leavesX_, x0 + side);
    const int z1 = std::min(leavesZ_, z0 + side);
    for (int z = z0; z < z1; ++z) {
      for (int x = x0; x < x1; ++x) {
        const uint32_t leaf = Leaf(x, z);
        if (first) {
          value = leaf;
          first = false;
        } else if (leaf != value) {
          return false;
        }
      }
    }
    return true;
  }

  // Cells past the edge count as 0 in a leaf that overhangs it. A row of five 2-byte cells that
  // all hold 7 gives 0x00070007 twice and then 0x00000007, so it is not uniform.
  uint32_t Cell(int x, int z) const { return x < grid_.width && z < grid_.height ? grid_.At(x, z) : 0; }

  uint32_t Leaf(int leafX, int leafZ) const {
    const int x = leafX * shape_.spanX;
    const int z = leafZ * shape_.spanZ;
    switch (grid_.cellBytes) {
      case 1:
        return (Cell(x, z) & 0xFF) | (Cell(x + 1, z) & 0xFF) << 8 | (Cell(x, z + 1) & 0xFF) << 16 |
               (Cell(x + 1, z + 1) & 0xFF) << 24;
      case 2:
        return (Cell(x, z) & 0xFFFF) | (Cell(x + 1, z) & 0xFFFF) << 16;
      default:
        return Cell(x, z);
    }
  }

  SerializeBinStream& stream_;
  const CellGrid& grid_;
  const LeafShape shape_;
  const int leavesX_;
  const int leavesZ_;
};

}  // namespace

bool ReadQuadTreeGrid(SerializeBinStream& stream, CellGrid& grid, std::string& error) {
  // Sized and zeroed from the caller's width and height; after a failed read the squares not
  // reached stay 0.
  grid.cells.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height), 0);
  return GridReader(stream, grid, error).Read();
}

void WriteQuadTreeGrid(SerializeBinStream& stream, const CellGrid& grid) { GridWriter(stream, grid).Write(); }
