#pragma once
// A loose quad tree of x-z boxes over a square, each box naming a vertex:
// the road mesh of a terrain segment finds the vertices a new one may be
// welded to through it. A box goes down while it fits one half of a node
// widened by a tenth of the half on each side, so a box on a border stays
// near the root and a box larger than the square stays at the root.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class VertexWeldIndex {
 public:
  struct Box {
    float minX, maxX, minZ, maxZ;
  };

  // The square from (x0, z0) of the side.
  VertexWeldIndex(float x0, float z0, float side);
  VertexWeldIndex(const VertexWeldIndex&) = delete;
  VertexWeldIndex& operator=(const VertexWeldIndex&) = delete;

  void Insert(const Box& box, int32_t vertex);
  // Appends the vertex of every box that overlaps the query box (clipped
  // to the square first).
  void Query(const Box& box, std::vector<int32_t>& result) const;
  // The depth the vertex's box was filed at (0: the root); -1 when absent.
  int DepthOf(int32_t vertex) const;
  // A result list the index's user may fill again for every query, so that
  // merging a segment's pieces allocates it once.
  std::vector<int32_t>& Candidates() { return candidates_; }

 private:
  static constexpr int32_t kNone = -1;
  // The bounds of a node that holds nothing overlap no box.
  static constexpr float kEmptyLow = 3.4e38f;
  static constexpr float kEmptyHigh = -3.4e38f;
  // Children: low x-low z, low x-high z, high x-low z, high x-high z, as
  // indices into the node array; items a list through the item array, in
  // the order they came.
  // Each node also keeps the bounds of every box filed in or below it, so
  // that a query leaves a subtree that holds nothing near as soon as it
  // meets it instead of following the widened halves down.
  struct Node {
    std::array<int32_t, 4> children{kNone, kNone, kNone, kNone};
    int32_t firstItem = kNone;
    int32_t lastItem = kNone;
    Box held{kEmptyLow, kEmptyHigh, kEmptyLow, kEmptyHigh};
  };
  struct Item {
    Box box;
    int32_t vertex;
    int32_t next;
  };
  // Deep enough for boxes of a vertex's metre on a square of a few km; a
  // box of no size stops here too.
  static constexpr int kMaxDepth = 24;
  // Room made at once: a segment's road mesh fits without growing.
  static constexpr size_t kInitialNodes = 256;
  static constexpr size_t kInitialItems = 1024;

  void QueryNode(int32_t node, const Box& box, std::vector<int32_t>& result) const;
  int DepthIn(int32_t node, int depth, int32_t vertex) const;

  std::vector<Node> nodes_;
  std::vector<Item> items_;
  std::vector<int32_t> candidates_;
  float x0_;
  float z0_;
  float side_;
};
