/*
 * Files x-z boxes in a quad tree and collects the vertices of those that overlap a query box.
 * Insert walks down from the root, picking a half on each axis, and appends the box to the node
 * where it stops. Nodes and items live in two vectors and refer to each other by index, so the
 * links survive when the vectors grow. Insert also widens the held bounds of every node on its
 * path, and Query depends on that to skip whole subtrees.
 */
#include "landscape/vertex_weld_index.h"

#include <algorithm>

namespace vertex_weld_index {
namespace {

// Whether [low, high] fits the half [from, from + half] widened by the
// margin, and how far it stays from the widened half's ends.
[[gnu::always_inline]] inline bool FitsHalf(float low, float high, float from, float half, float margin, float& clearance) {
  const float begin = from - margin;
  const float end = from + half + margin;
  if (low < begin || high > end) return false;
  clearance = std::min(low - begin, end - high);
  return true;
}

// 0 for the low half, 1 for the high one, -1 when the box fits neither.
[[gnu::always_inline]] inline int ChooseHalf(float low, float high, float origin, float half, float margin) {
  float lowClearance = 0;
  float highClearance = 0;
  const bool lowFits = FitsHalf(low, high, origin, half, margin, lowClearance);
  const bool highFits = FitsHalf(low, high, origin + half, half, margin, highClearance);
  if (!lowFits && !highFits) return -1;
  // Both fit only where the widened halves overlap, and the roomier one wins, the high one on a
  // tie. With origin 0, half 10 and margin 1, a box from 9.2 to 9.8 has clearance 1.2 in the low
  // half and 0.2 in the high one, so it goes low.
  if (lowFits && highFits) return lowClearance > highClearance ? 0 : 1;
  return highFits ? 1 : 0;
}

[[gnu::always_inline]] inline void Enclose(VertexWeldIndex::Box& bounds, const VertexWeldIndex::Box& box) {
  bounds.minX = std::min(bounds.minX, box.minX);
  bounds.maxX = std::max(bounds.maxX, box.maxX);
  bounds.minZ = std::min(bounds.minZ, box.minZ);
  bounds.maxZ = std::max(bounds.maxZ, box.maxZ);
}

// The comparisons are strict, so boxes that only touch do not overlap, and a box with no width or
// depth overlaps nothing.
[[gnu::always_inline]] inline bool BoxesOverlap(const VertexWeldIndex::Box& a, const VertexWeldIndex::Box& b) {
  return std::max(a.minX, b.minX) < std::min(a.maxX, b.maxX) && std::max(a.minZ, b.minZ) < std::min(a.maxZ, b.maxZ);
}

}  // namespace
}  // namespace vertex_weld_index

VertexWeldIndex::VertexWeldIndex(float x0, float z0, float side) : x0_(x0), z0_(z0), side_(side) {
  nodes_.reserve(kInitialNodes);
  items_.reserve(kInitialItems);
  // The root exists from the start, so index 0 is valid even in an empty index.
  nodes_.emplace_back();
}

void VertexWeldIndex::Insert(const Box& box, int32_t vertex) {
  using vertex_weld_index::ChooseHalf;
  int32_t node = 0;
  float x0 = x0_;
  float z0 = z0_;
  float side = side_;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    // Done before going down, because a query drops a subtree by these bounds and would miss the
    // box if an ancestor did not cover it.
    vertex_weld_index::Enclose(nodes_[static_cast<size_t>(node)].held, box);
    const float half = side * 0.5f;
    const float margin = half * 0.1f;
    const int xHalf = ChooseHalf(box.minX, box.maxX, x0, half, margin);
    const int zHalf = ChooseHalf(box.minZ, box.maxZ, z0, half, margin);
    if (xHalf < 0 || zHalf < 0) break;
    const size_t slot = static_cast<size_t>(xHalf * 2 + zHalf);
    int32_t child = nodes_[static_cast<size_t>(node)].children[slot];
    if (child == kNone) {
      child = static_cast<int32_t>(nodes_.size());
      nodes_.emplace_back();
      // emplace_back may move the array, so the parent is looked up again by its index instead of
      // through a reference taken earlier.
      nodes_[static_cast<size_t>(node)].children[slot] = child;
    }
    node = child;
    x0 += static_cast<float>(xHalf) * half;
    z0 += static_cast<float>(zHalf) * half;
    side = half;
  }
  const int32_t item = static_cast<int32_t>(items_.size());
  items_.push_back(Item{box, vertex, kNone});
  Node& holder = nodes_[static_cast<size_t>(node)];
  // Needed when the depth limit ends the loop, as the last node has not been widened yet; after a
  // break it changes nothing.
  vertex_weld_index::Enclose(holder.held, box);
  if (holder.lastItem == kNone) holder.firstItem = item;
  else items_[static_cast<size_t>(holder.lastItem)].next = item;
  holder.lastItem = item;
}

void VertexWeldIndex::Query(const Box& box, std::vector<int32_t>& result) const {
  // A query wholly outside the square turns inside out and finds nothing: on a square from 0 to
  // 100, 110 to 120 becomes a minimum of 110 and a maximum of 100.
  const Box clipped{std::max(box.minX, x0_), std::min(box.maxX, x0_ + side_), std::max(box.minZ, z0_),
                    std::min(box.maxZ, z0_ + side_)};
  QueryNode(0, clipped, result);
}

// Appends a node's own vertices before those of its children, in a fixed child order, so the order
// of results depends only on the order of insertion.
void VertexWeldIndex::QueryNode(int32_t index, const Box& box, std::vector<int32_t>& result) const {
  const Node& node = nodes_[static_cast<size_t>(index)];
  // A child lies within its widened half, so its boxes' bounds are the
  // tighter test of the two.
  if (!vertex_weld_index::BoxesOverlap(node.held, box)) return;
  for (int32_t at = node.firstItem; at != kNone; at = items_[static_cast<size_t>(at)].next) {
    const Item& item = items_[static_cast<size_t>(at)];
    if (vertex_weld_index::BoxesOverlap(item.box, box)) result.push_back(item.vertex);
  }
  // Low x-low z, high x-low z, low x-high z, high x-high z.
  for (const int child : {0, 2, 1, 3}) {
    const int32_t next = node.children[static_cast<size_t>(child)];
    if (next != kNone) QueryNode(next, box, result);
  }
}

int VertexWeldIndex::DepthOf(int32_t vertex) const { return DepthIn(0, 0, vertex); }

// Searches the whole tree depth first, since a vertex number says nothing about place. For a
// vertex filed more than once it gives the first one met, which need not be the shallowest.
int VertexWeldIndex::DepthIn(int32_t index, int depth, int32_t vertex) const {
  const Node& node = nodes_[static_cast<size_t>(index)];
  for (int32_t at = node.firstItem; at != kNone; at = items_[static_cast<size_t>(at)].next) {
    if (items_[static_cast<size_t>(at)].vertex == vertex) return depth;
  }
  for (const int32_t child : node.children) {
    if (child == kNone) continue;
    const int found = DepthIn(child, depth + 1, vertex);
    if (found >= 0) return found;
  }
  return -1;
}
