/*
 * Stores item rectangles in a loose quadtree over a square that starts at the origin, and finds
 * those that meet a query rectangle. An insertion goes into exactly one node, the deepest whose
 * slightly enlarged square holds the rectangle. Nodes keep no squares of their own: inserting and
 * querying both derive them from the side given to Reset, so that must be set first.
 */
#include "landscape/static_entity_index.h"

#include <algorithm>

namespace {

bool Meets(const StaticEntityIndex::Rect& a, const StaticEntityIndex::Rect& b) {
  // Edges count as inside, so rectangles that merely touch meet.
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.z0 <= b.z1 && b.z0 <= a.z1;
}

// The half of [begin, begin + side) along one axis in which [low, high]
// keeps the larger margin to the widened child's edges, and whether it
// lies wholly inside that widened child.
bool ChooseHalf(float begin, float side, float low, float high, int& half) {
  const float childSide = side * 0.5f;
  const float widen = childSide * 0.1f;
  const float lowerEnd = begin + childSide + widen;
  const float upperBegin = begin + childSide - widen;
  // With begin 0 and side 100 the widened halves are -5 to 55 and 45 to 105. For 48 to 54 the
  // margins are 1 and 3, so the upper half is chosen and fits.
  const float lowerMargin = std::min(low - (begin - widen), lowerEnd - high);
  const float upperMargin = std::min(low - upperBegin, (begin + side + widen) - high);
  half = upperMargin > lowerMargin ? 1 : 0;
  return (half == 0 ? lowerMargin : upperMargin) >= 0.0f;
}

}  // namespace

void StaticEntityIndex::Reset(float side) {
  root_.reset();
  side_ = side;
}

void StaticEntityIndex::Insert(Rect rect, int32_t item) {
  const auto widen = [](float& low, float& high) {
    if (high - low >= kMinExtent) return;
    const float centre = (low + high) * 0.5f;
    low = centre - kMinExtent * 0.5f;
    high = centre + kMinExtent * 0.5f;
  };
  widen(rect.x0, rect.x1);
  widen(rect.z0, rect.z1);
  if (root_ == nullptr) root_ = std::make_unique<Node>();
  Node* node = root_.get();
  float x = 0.0f;
  float z = 0.0f;
  float side = side_;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    int hx = 0;
    int hz = 0;
    // A rectangle that straddles too far or lies outside the square stays in the current node, at
    // worst the root, whose items every query tests.
    if (!ChooseHalf(x, side, rect.x0, rect.x1, hx) || !ChooseHalf(z, side, rect.z0, rect.z1, hz)) break;
    // QueryNode unpacks this index again with % 2 and / 2, so both must change together.
    std::unique_ptr<Node>& child = node->children[static_cast<size_t>(hz * 2 + hx)];
    if (child == nullptr) child = std::make_unique<Node>();
    side *= 0.5f;
    x += static_cast<float>(hx) * side;
    z += static_cast<float>(hz) * side;
    node = child.get();
  }
  node->items.emplace_back(rect, item);
}

// Matches are appended; what the vector already holds stays.
void StaticEntityIndex::Query(const Rect& rect, std::vector<int32_t>& items) const {
  if (root_ != nullptr) QueryNode(*root_, 0.0f, 0.0f, side_, rect, items);
}

void StaticEntityIndex::QueryNode(const Node& node, float x, float z, float side, const Rect& rect,
                                  std::vector<int32_t>& items) const {
  for (const auto& [bounds, item] : node.items) {
    if (Meets(bounds, rect)) items.push_back(item);
  }
  const float childSide = side * 0.5f;
  const float widen = childSide * kLooseness;
  for (size_t i = 0; i < node.children.size(); ++i) {
    if (node.children[i] == nullptr) continue;
    const float cx = x + static_cast<float>(i % 2) * childSide;
    const float cz = z + static_cast<float>(i / 2) * childSide;
    const Rect loose{cx - widen, cz - widen, cx + childSide + widen, cz + childSide + widen};
    if (Meets(loose, rect)) QueryNode(*node.children[i], cx, cz, childSide, rect, items);
  }
}

int StaticEntityIndex::DepthOf(int32_t item) const { return root_ != nullptr ? DepthIn(*root_, item, 0) : -1; }

int StaticEntityIndex::DepthIn(const Node& node, int32_t item, int depth) const {
  // Depth-first, so an item inserted twice reports the first entry met, not necessarily the
  // shallowest.
  for (const auto& entry : node.items) {
    if (entry.second == item) return depth;
  }
  for (const std::unique_ptr<Node>& child : node.children) {
    if (child == nullptr) continue;
    const int found = DepthIn(*child, item, depth + 1);
    if (found >= 0) return found;
  }
  return -1;
}
