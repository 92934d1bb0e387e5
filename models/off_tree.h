#pragma once
// A loose quadtree over the x-z plane. A node covers a square; each of its
// four children covers a quadrant enlarged by a tenth of the child's side
// on every side, so neighbouring children overlap and an item near a
// quadrant's border still descends. An item is filed at the deepest node
// whose child squares no longer hold its box. Items need the fields minX,
// maxX, minZ and maxZ.

#include <algorithm>
#include <array>

#include "core/containers/auto_array.h"

template <class Item>
class OffTree {
 public:
  struct Node {
    // Lower-x/lower-z, lower-x/upper-z, upper-x/lower-z, upper-x/upper-z;
    // null until used.
    std::array<Node*, 4> children{};
    AutoArray<Item> items;
  };

  OffTree() = default;
  OffTree(const OffTree&) = delete;
  OffTree& operator=(const OffTree&) = delete;
  ~OffTree() { FreeNodes(); }

  // Frees every node and starts again with an empty root over the square.
  void Reset(float originX, float originZ, float side) {
    FreeNodes();
    originX_ = originX;
    originZ_ = originZ;
    side_ = side;
    root_ = new Node;
  }

  void Insert(const Item& item) {
    if (root_ == nullptr) Reset(0.0f, 0.0f, 0.0f);
    Node* node = root_;
    float a = originX_;
    float b = originZ_;
    float w = side_;
    for (;;) {
      const float h = w * 0.5f;
      const float g = h * 0.1f;
      const float lowerX = Slack(item.minX, item.maxX, a - g, a + h + g);
      const float upperX = Slack(item.minX, item.maxX, a + h - g, a + w + g);
      const float lowerZ = Slack(item.minZ, item.maxZ, b - g, b + h + g);
      const float upperZ = Slack(item.minZ, item.maxZ, b + h - g, b + w + g);
      int child = -1;
      if (lowerZ > upperZ) {
        if (lowerX > upperX) {
          child = 0;
        } else if (upperX >= 0.0f) {
          child = 2;
          a += h;
        }
      } else if (upperZ >= 0.0f) {
        if (lowerX > upperX) {
          child = 1;
          b += h;
        } else if (upperX >= 0.0f) {
          child = 3;
          a += h;
          b += h;
        }
      }
      if (child < 0) {
        node->items.Add(item);
        return;
      }
      if (node->children[child] == nullptr) node->children[child] = new Node;
      node = node->children[child];
      w = h;
    }
  }

  // Visits every item whose box meets the query box (edges touching count),
  // walking only the nodes whose loose squares meet it.
  template <class Visit>
  void Query(float minX, float minZ, float maxX, float maxZ, Visit visit) const {
    if (root_ == nullptr) return;
    if (maxX < originX_ || minX > originX_ + side_ || maxZ < originZ_ || minZ > originZ_ + side_) return;
    struct Pending {
      const Node* node;
      float a;
      float b;
      float w;
    };
    AutoArray<Pending> pending;
    pending.Add({root_, originX_, originZ_, side_});
    while (!pending.Empty()) {
      const Pending at = pending[pending.Size() - 1];
      pending.Resize(pending.Size() - 1);
      for (const Item& item : at.node->items) {
        if (item.minX <= maxX && item.maxX >= minX && item.minZ <= maxZ && item.maxZ >= minZ) visit(item);
      }
      const float h = at.w * 0.5f;
      const float g = h * 0.1f;
      for (int child = 0; child < 4; ++child) {
        const Node* const next = at.node->children[child];
        if (next == nullptr) continue;
        const float a = at.a + ((child & 2) != 0 ? h : 0.0f);
        const float b = at.b + ((child & 1) != 0 ? h : 0.0f);
        if (a - g <= maxX && a + h + g >= minX && b - g <= maxZ && b + h + g >= minZ) {
          pending.Add({next, a, b, h});
        }
      }
    }
  }

  const Node* Root() const { return root_; }
  float OriginX() const { return originX_; }
  float OriginZ() const { return originZ_; }
  float Side() const { return side_; }

 private:
  // How far the range lies inside the span; -1 when it does not fit.
  static float Slack(float low, float high, float start, float end) {
    if (!(low >= start && high <= end)) return -1.0f;
    return std::min(low - start, end - high);
  }

  // Children before their parents, without recursion.
  void FreeNodes() {
    AutoArray<Node*> pending;
    if (root_ != nullptr) pending.Add(root_);
    AutoArray<Node*> order;
    while (!pending.Empty()) {
      Node* const node = pending[pending.Size() - 1];
      pending.Resize(pending.Size() - 1);
      order.Add(node);
      for (Node* child : node->children) {
        if (child != nullptr) pending.Add(child);
      }
    }
    for (int32_t i = order.Size() - 1; i >= 0; --i) delete order[i];
    root_ = nullptr;
  }

  Node* root_ = nullptr;
  float originX_ = 0.0f;
  float originZ_ = 0.0f;
  float side_ = 0.0f;
};
