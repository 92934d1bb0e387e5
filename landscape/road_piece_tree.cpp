/*
 * Files the boxes of merged road pieces by their x and z extents in a quad tree and counts the
 * filed boxes that overlap a given one. Insert walks down from the root and makes the nodes it
 * needs on the way. Nodes store no bounds, so Insert and CountIn both work out each child's square
 * by halving its parent's, and the two must number the children alike.
 */
#include "landscape/road_piece_tree.h"

#include <algorithm>

RoadPieceTree::RoadPieceTree(float x0, float z0, float side)
    : x0_(x0), z0_(z0), side_(side > 0 ? side : 1.0f), welds_(x0, z0, side > 0 ? side : 1.0f) {
  root_ = NewNode();
}

RoadPieceTree::Node* RoadPieceTree::NewNode() {
  if (nodeCount_ < kPoolNodes) return &pool_[static_cast<size_t>(nodeCount_++)];
  // The count goes on past the pool, so Nodes() includes the heap's and the pool is never tried
  // again.
  ++nodeCount_;
  heapNodes_.push_back(std::make_unique<Node>());
  return heapNodes_.back().get();
}

void RoadPieceTree::Insert(const Vector3& lowest, const Vector3& highest) {
  const Box box{std::min(lowest.x, highest.x), std::min(lowest.z, highest.z), std::max(lowest.x, highest.x),
                std::max(lowest.z, highest.z)};
  ++pieces_;
  Node* node = root_;
  float x0 = x0_;
  float z0 = z0_;
  float side = side_;
  const bool inside = box.x0 >= x0 && box.z0 >= z0 && box.x1 <= x0 + side && box.z1 <= z0 + side;
  for (int depth = 0; inside && depth < kMaxDepth; ++depth) {
    const float half = side / 2;
    const int column = box.x0 >= x0 + half ? 1 : 0;
    const int row = box.z0 >= z0 + half ? 1 : 0;
    const float cx = x0 + half * static_cast<float>(column);
    const float cz = z0 + half * static_cast<float>(row);
    // The low edges alone choose the child, so the high edges are tested here. In a square from 0
    // to 8 a box from 3 to 5 picks the child from 0 to 4, sticks out of it and stays with the
    // parent.
    if (box.x1 > cx + half || box.z1 > cz + half) break;
    Node*& child = node->children[static_cast<size_t>(row * 2 + column)];
    if (child == nullptr) child = NewNode();
    node = child;
    x0 = cx;
    z0 = cz;
    side = half;
  }
  node->boxes.push_back(box);
}

int RoadPieceTree::CountIn(const Node& node, float x0, float z0, float side, const Box& box) const {
  int count = 0;
  for (const Box& filed : node.boxes) count += Overlaps(filed, box) ? 1 : 0;
  const float half = side / 2;
  for (int i = 0; i < 4; ++i) {
    const Node* child = node.children[static_cast<size_t>(i)];
    if (child == nullptr) continue;
    const float cx = x0 + half * static_cast<float>(i % 2);
    const float cz = z0 + half * static_cast<float>(i / 2);
    if (!Overlaps(Box{cx, cz, cx + half, cz + half}, box)) continue;
    count += CountIn(*child, cx, cz, half, box);
  }
  return count;
}

int RoadPieceTree::CountOverlapping(const Vector3& lowest, const Vector3& highest) const {
  const Box box{std::min(lowest.x, highest.x), std::min(lowest.z, highest.z), std::max(lowest.x, highest.x),
                std::max(lowest.z, highest.z)};
  // Boxes outside the square sit in the root, so the root is always read.
  return CountIn(*root_, x0_, z0_, side_, box);
}
