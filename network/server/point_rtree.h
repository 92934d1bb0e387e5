#pragma once
// A two-dimensional R-tree of points (x, z) with the quadratic split: at
// most 8 and at least 4 entries per node. Each point carries a record
// pointer that the tree does not own; the square query finds every point
// inside [x - h, x + h] x [z - h, z + h].

#include <cstdint>
#include <memory>
#include <vector>

class NetworkObjectInfo;

class RTree {
 public:
  static constexpr int kMaxEntries = 8;
  static constexpr int kMinEntries = 4;

  struct Point {
    float x = 0.0f;
    float z = 0.0f;
    NetworkObjectInfo* record = nullptr;
  };

  RTree();
  ~RTree();
  RTree(const RTree&) = delete;
  RTree& operator=(const RTree&) = delete;

  void Insert(float x, float z, NetworkObjectInfo* record);
  // Removes the entry of the record at that point; false when there is
  // none. Nodes left with fewer than the minimum are dissolved and their
  // entries inserted anew.
  bool Remove(float x, float z, const NetworkObjectInfo* record);
  // Appends every point inside the square to `out`.
  void QuerySquare(float x, float z, float halfSize, std::vector<Point>& out) const;
  void Clear();

  size_t Size() const { return size_; }
  // Levels above the leaves; 0 for a tree of one leaf.
  int Height() const;
  // Every node but the root holds 4 to 8 entries, every box encloses its
  // children exactly and all leaves are on one level.
  bool CheckStructure() const;

  struct Node;

 private:
  void InsertPoint(const Point& point);
  std::unique_ptr<Node> root_;
  size_t size_ = 0;
};
