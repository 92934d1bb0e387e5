#pragma once
// The quad tree over the square around a segment in which the pieces put
// into the segment's road mesh are filed by their boxes while the mesh is
// built. Its nodes come from an inline pool and, once that is used up,
// from the heap; the tree is released with its owner.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"
#include "landscape/vertex_weld_index.h"

class RoadPieceTree {
 public:
  static constexpr int kPoolNodes = 312;
  static constexpr int kMaxDepth = 6;

  // The square from (x0, z0) of the side, in the segment's coordinates.
  RoadPieceTree(float x0, float z0, float side);
  RoadPieceTree(const RoadPieceTree&) = delete;
  RoadPieceTree& operator=(const RoadPieceTree&) = delete;

  // Files the box (x and z of its corners) in the smallest node that holds
  // it; a box outside the square goes to the root.
  void Insert(const Vector3& lowest, const Vector3& highest);
  // Boxes filed, nodes made and how many of them came from the heap.
  int Pieces() const { return pieces_; }
  int Nodes() const { return nodeCount_; }
  int HeapNodes() const { return static_cast<int>(heapNodes_.size()); }
  // How many filed boxes overlap the box.
  int CountOverlapping(const Vector3& lowest, const Vector3& highest) const;
  // The mesh's vertices over the same square, for welding the pieces'.
  VertexWeldIndex& Welds() { return welds_; }

 private:
  struct Box {
    float x0, z0, x1, z1;
  };
  struct Node {
    std::array<Node*, 4> children{};
    std::vector<Box> boxes;
  };
  Node* NewNode();
  static bool Overlaps(const Box& a, const Box& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.z0 <= b.z1 && b.z0 <= a.z1;
  }
  int CountIn(const Node& node, float x0, float z0, float side, const Box& box) const;

  std::array<Node, kPoolNodes> pool_;
  std::vector<std::unique_ptr<Node>> heapNodes_;
  int nodeCount_ = 0;
  int pieces_ = 0;
  float x0_;
  float z0_;
  float side_;
  Node* root_;
  VertexWeldIndex welds_;
};
