#pragma once
// A sparse two-dimensional grid over power-of-two sizes: a region that repeats
// one value costs one small block, and nodes of sixteen entries appear only
// where values differ, collapsing again once their entries are equal.
//
// Small items are packed into 4-byte leaf blocks (8-bit items as 2 x 2 cells,
// 16-bit items as 2 x 1 cells); a grid of std::unique_ptr<U> owns one object
// per cell and destroys what a Set replaces or the grid drops.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "core/diagnostics.h"

namespace quad_tree_detail {

// How one item kind is stored: Stored is what a leaf holds, Param what Set
// takes, Read what Get hands out.
template <typename T>
struct ItemKind {
  static_assert(std::is_trivially_copyable_v<T> && (sizeof(T) == 1 || sizeof(T) == 2),
                "packed quad-tree items are 8- or 16-bit values");
  using Stored = T;
  using Param = T;
  using Read = const T&;
  static constexpr bool kOwning = false;
  static constexpr int kXBits = 1;
  static constexpr int kZBits = sizeof(T) == 1 ? 1 : 0;
  static Stored Take(Param value) { return value; }
  static void Destroy(Stored) {}
};

template <typename U>
struct ItemKind<std::unique_ptr<U>> {
  using Stored = U*;
  using Param = std::unique_ptr<U>;
  using Read = U*;
  static constexpr bool kOwning = true;
  static constexpr int kXBits = 0;
  static constexpr int kZBits = 0;
  static Stored Take(Param& value) { return value.release(); }
  static void Destroy(Stored item) { std::default_delete<U>{}(item); }
};

}  // namespace quad_tree_detail

template <typename T>
class QuadTree {
  using Kind = quad_tree_detail::ItemKind<T>;

 public:
  using Stored = typename Kind::Stored;
  using Param = typename Kind::Param;
  using Read = typename Kind::Read;

  QuadTree() { root_.leaf = Leaf::Filled(default_); }
  ~QuadTree() { Release(root_, rootIsNode_); }
  QuadTree(const QuadTree&) = delete;
  QuadTree& operator=(const QuadTree&) = delete;

  // The item of cell (x, z); the default item outside the grid.
  Read Get(int x, int z) const {
    if (x < 0 || x >= width_ || z < 0 || z >= height_) return default_;
    uint32_t walkX = ShiftedX(x);
    uint32_t walkZ = ShiftedZ(z);
    const Entry* entry = &root_;
    bool isNode = rootIsNode_;
    while (isNode) {
      const Node* node = entry->node;
      const int child = ChildIndex(walkX, walkZ);
      walkX <<= 2;
      walkZ <<= 2;
      entry = &node->entries[child];
      isNode = (node->mask >> child) & 1;
    }
    return entry->leaf.items[Leaf::ItemIndex(x, z)];
  }

  // Stores one item; outside the grid one report line names the coordinate
  // and nothing changes (an owned item passed in is destroyed).
  void Set(int x, int z, Param value) {
    Stored item = Kind::Take(value);
    if (x < 0 || x >= width_) {
      LstF("x (%d) out of range <0, %d)", x, width_);
      Kind::Destroy(item);
      return;
    }
    if (z < 0 || z >= height_) {
      LstF("y (%d) out of range <0, %d)", z, height_);
      Kind::Destroy(item);
      return;
    }
    if (!rootIsNode_) {
      if (root_.leaf.items[Leaf::ItemIndex(x, z)] == item) return;
      Node* node = NewNode(root_.leaf);
      root_.node = node;
      rootIsNode_ = true;
    }
    const Outcome outcome = SetInNode(*root_.node, ShiftedX(x), ShiftedZ(z), log2Width_ - 2,
                                      log2Height_ - 2, x, z, item);
    if (outcome == Outcome::kUniform) {
      Node* node = root_.node;
      root_.leaf = node->entries[0].leaf;
      rootIsNode_ = false;
      delete node;
    }
  }

  // Makes the default item and every item equal to value.
  void Init(Param value)
    requires(!Kind::kOwning)
  {
    Release(root_, rootIsNode_);
    default_ = Kind::Take(value);
    root_.leaf = Leaf::Filled(default_);
    rootIsNode_ = false;
  }

  // Drops every item: every cell reads the default item again.
  void Clear() {
    Release(root_, rootIsNode_);
    root_.leaf = Leaf::Filled(default_);
    rootIsNode_ = false;
  }

  // Sets the sizes (rounded up to powers of two for the walk) and empties
  // the grid.
  void Dim(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    log2Width_ = Log2Ceil(width_);
    log2Height_ = Log2Ceil(height_);
    Clear();
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  Read DefaultItem() const { return default_; }
  // Whether the whole grid is one block, and how many nodes it holds.
  bool IsSingleBlock() const { return !rootIsNode_; }
  int NodeCount() const { return rootIsNode_ ? CountNodes(*root_.node) : 0; }

 private:
  static constexpr int kXBits = Kind::kXBits;
  static constexpr int kZBits = Kind::kZBits;
  static constexpr int kItemsPerLeaf = 1 << (kXBits + kZBits);

  struct Leaf {
    Stored items[kItemsPerLeaf];

    static int ItemIndex(int x, int z) {
      return ((z & ((1 << kZBits) - 1)) << kXBits) | (x & ((1 << kXBits) - 1));
    }
    static Leaf Filled(Stored value) {
      Leaf leaf;
      for (Stored& item : leaf.items) item = value;
      return leaf;
    }
    bool SameBytes(const Leaf& other) const { return std::memcmp(items, other.items, sizeof(items)) == 0; }
  };

  struct Node;
  union Entry {
    Leaf leaf;
    Node* node;
  };

  struct Node {
    Entry entries[16];
    uint16_t mask = 0;         // bit i: entry i is a child node
    uint16_t differences = 0;  // neighbouring entry pairs (i, i + 1) that differ

    bool IsNode(int i) const { return (mask >> i) & 1; }
    bool PairDiffers(int i) const {
      return IsNode(i) || IsNode(i + 1) || !entries[i].leaf.SameBytes(entries[i + 1].leaf);
    }
    // The number of differing pairs entry i takes part in.
    int PairsAround(int i) const { return (i > 0 && PairDiffers(i - 1)) + (i < 15 && PairDiffers(i)); }
  };

  enum class Outcome { kNotUniform, kUniform };

  static int Log2Ceil(int size) { return size <= 1 ? 0 : std::bit_width(static_cast<uint32_t>(size - 1)); }
  uint32_t ShiftedX(int x) const { return log2Width_ == 0 ? 0 : static_cast<uint32_t>(x) << (32 - log2Width_); }
  uint32_t ShiftedZ(int z) const {
    return log2Height_ == 0 ? 0 : static_cast<uint32_t>(z) << (32 - log2Height_);
  }
  static int ChildIndex(uint32_t walkX, uint32_t walkZ) { return static_cast<int>((walkZ >> 30) * 4 + (walkX >> 30)); }

  static Node* NewNode(const Leaf& block) {
    Node* node = new Node;
    for (Entry& entry : node->entries) entry.leaf = block;
    return node;
  }

  // Writes item into the leaf of cell (x, z). A leaf that covers fewer bits
  // than it packs stands for fewer cells than it has items: every item that
  // aliases the cell takes the value, so that equal cells make equal bytes
  // and their node can collapse.
  static void WriteLeaf(Leaf& leaf, int bitsX, int bitsZ, int x, int z, Stored item) {
    const int maskX = (1 << (bitsX < 0 ? 0 : bitsX)) - 1;
    const int maskZ = (1 << (bitsZ < 0 ? 0 : bitsZ)) - 1;
    for (int iz = 0; iz < (1 << kZBits); ++iz) {
      for (int ix = 0; ix < (1 << kXBits); ++ix) {
        if ((ix & maskX) != (x & maskX) || (iz & maskZ) != (z & maskZ)) continue;
        Stored& slot = leaf.items[(iz << kXBits) | ix];
        if (slot != item) Kind::Destroy(slot);
        slot = item;
      }
    }
  }

  static Outcome SetInNode(Node& node, uint32_t walkX, uint32_t walkZ, int bitsX, int bitsZ, int x, int z,
                           Stored item) {
    const int child = ChildIndex(walkX, walkZ);
    Entry& entry = node.entries[child];
    if (node.IsNode(child)) {
      const Outcome outcome = SetInNode(*entry.node, walkX << 2, walkZ << 2, bitsX - 2, bitsZ - 2, x, z, item);
      if (outcome == Outcome::kNotUniform) return outcome;
      const int before = node.PairsAround(child);
      Node* collapsed = entry.node;
      entry.leaf = collapsed->entries[0].leaf;
      node.mask &= static_cast<uint16_t>(~(1u << child));
      delete collapsed;
      node.differences = static_cast<uint16_t>(node.differences - before + node.PairsAround(child));
      return node.differences == 0 ? Outcome::kUniform : Outcome::kNotUniform;
    }
    if (entry.leaf.items[Leaf::ItemIndex(x, z)] == item) return Outcome::kNotUniform;
    if (bitsX > kXBits || bitsZ > kZBits) {
      const int before = node.PairsAround(child);
      entry.node = NewNode(entry.leaf);
      node.mask |= static_cast<uint16_t>(1u << child);
      node.differences = static_cast<uint16_t>(node.differences - before + node.PairsAround(child));
      // The new child differs from its own copies once written, so this
      // node stays a node.
      SetInNode(*entry.node, walkX << 2, walkZ << 2, bitsX - 2, bitsZ - 2, x, z, item);
      return Outcome::kNotUniform;
    }
    const int before = node.PairsAround(child);
    WriteLeaf(entry.leaf, bitsX, bitsZ, x, z, item);
    node.differences = static_cast<uint16_t>(node.differences - before + node.PairsAround(child));
    return node.differences == 0 ? Outcome::kUniform : Outcome::kNotUniform;
  }

  static void Release(Entry& entry, bool isNode) {
    if (isNode) {
      Node* node = entry.node;
      for (int i = 0; i < 16; ++i) Release(node->entries[i], node->IsNode(i));
      delete node;
      return;
    }
    if constexpr (Kind::kOwning) {
      // Copies of one block are null: a non-null item lives in one leaf only.
      for (Stored& item : entry.leaf.items) {
        Kind::Destroy(item);
        item = nullptr;
      }
    }
  }

  static int CountNodes(const Node& node) {
    int count = 1;
    for (int i = 0; i < 16; ++i) {
      if (node.IsNode(i)) count += CountNodes(*node.entries[i].node);
    }
    return count;
  }

  Stored default_{};
  Entry root_;
  bool rootIsNode_ = false;
  int width_ = 0;
  int height_ = 0;
  int log2Width_ = 0;
  int log2Height_ = 0;
};

extern template class QuadTree<uint8_t>;
extern template class QuadTree<uint16_t>;
