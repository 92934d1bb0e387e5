/*
 * Keeps points with their object records in an R-tree and finds those inside a square. Points sit
 * in the leaves, and each inner node holds boxes that enclose its children. An insert goes down to
 * the child that grows least and splits overfull nodes on the way back up; a removal dissolves
 * underfull nodes and inserts their points again. Both keep all leaves at the same depth and each
 * box exactly as large as its content, which queries and removals rely on to skip branches.
 */
#include "network/server/point_rtree.h"

#include <algorithm>
#include <cfloat>
#include <numbers>

// Named rather than anonymous: the tree's nodes, a class the header declares,
// hold boxes as members.
namespace point_rtree_boxes {

// The default box is inside out, so uniting it with another box gives that other box. Recompute
// and CheckNode start from it.
struct Box {
  float minX = FLT_MAX;
  float minZ = FLT_MAX;
  float maxX = -FLT_MAX;
  float maxZ = -FLT_MAX;

  static Box Of(float x, float z) { return {x, z, x, z}; }
  Box United(const Box& other) const {
    return {std::min(minX, other.minX), std::min(minZ, other.minZ), std::max(maxX, other.maxX),
            std::max(maxZ, other.maxZ)};
  }
  // The squared half-diagonal times pi.
  double Size() const {
    // A box 2 wide and 4 deep has halves 1 and 2, which gives 5 times pi. Unlike an area, this is
    // above zero for a flat box, so points in one line can still be compared.
    const double halfX = (static_cast<double>(maxX) - minX) * 0.5;
    const double halfZ = (static_cast<double>(maxZ) - minZ) * 0.5;
    return (halfX * halfX + halfZ * halfZ) * std::numbers::pi;
  }
  bool Overlaps(const Box& other) const {
    // Edges count as inside, here and in Contains, so touching boxes overlap and a single point
    // can be found.
    return minX <= other.maxX && other.minX <= maxX && minZ <= other.maxZ && other.minZ <= maxZ;
  }
  bool Contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
  bool operator==(const Box&) const = default;
};

}  // namespace point_rtree_boxes

namespace {

using point_rtree_boxes::Box;

}  // namespace

// The leaf flag decides which of the two vectors is in use; the other stays empty. Children are
// owned by their parent, so dropping a node frees everything below it.
struct RTree::Node {
  bool leaf = true;
  Box box;
  std::vector<Point> points;
  std::vector<std::unique_ptr<Node>> children;

  size_t Count() const { return leaf ? points.size() : children.size(); }
  Box EntryBox(size_t i) const {
    return leaf ? Box::Of(points[i].x, points[i].z) : children[i]->box;
  }
  void Recompute() {
    box = Box{};
    for (size_t i = 0; i < Count(); ++i) box = box.United(EntryBox(i));
  }
};

namespace {

using Node = RTree::Node;

// The quadratic split of an overfull node's entries into two groups.
std::vector<int> QuadraticSplit(const std::vector<Box>& boxes) {
  const int count = static_cast<int>(boxes.size());
  int seedA = 0;
  int seedB = 1;
  // The seeds are the pair that would waste the most space in one common box. Large overlapping
  // boxes can give a waste below -1; if no pair beats that start value, entries 0 and 1 stay the
  // seeds.
  double worst = -1.0;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const double waste = boxes[i].United(boxes[j]).Size() - boxes[i].Size() - boxes[j].Size();
      if (waste > worst) {
        worst = waste;
        seedA = i;
        seedB = j;
      }
    }
  }
  std::vector<int> group(static_cast<size_t>(count), -1);
  group[static_cast<size_t>(seedA)] = 0;
  group[static_cast<size_t>(seedB)] = 1;
  Box groupBox[2] = {boxes[static_cast<size_t>(seedA)], boxes[static_cast<size_t>(seedB)]};
  int groupSize[2] = {1, 1};
  int left = count - 2;
  while (left > 0) {
    for (int g = 0; g < 2; ++g) {
      // Once a group needs every remaining entry to reach the minimum, it takes them all. With a
      // minimum of 3, a group of 1 and 2 entries left, both go to it.
      if (groupSize[g] + left > RTree::kMinEntries) continue;
      for (int i = 0; i < count; ++i) {
        if (group[static_cast<size_t>(i)] >= 0) continue;
        group[static_cast<size_t>(i)] = g;
        groupBox[g] = groupBox[g].United(boxes[static_cast<size_t>(i)]);
        ++groupSize[g];
      }
      return group;
    }
    int chosen = -1;
    double bestDifference = -1.0;
    int chosenGroup = 0;
    for (int i = 0; i < count; ++i) {
      if (group[static_cast<size_t>(i)] >= 0) continue;
      const double growA =
          groupBox[0].United(boxes[static_cast<size_t>(i)]).Size() - groupBox[0].Size();
      const double growB =
          groupBox[1].United(boxes[static_cast<size_t>(i)]).Size() - groupBox[1].Size();
      // The entry with the strongest preference for one group goes first, as a wrong choice costs
      // most there. Growth of 7 against 2 gives a difference of 5 and prefers the second group. On
      // equal differences, the entry whose preferred group is smaller wins.
      const double difference = growA > growB ? growA - growB : growB - growA;
      const int preferred = growA <= growB ? 0 : 1;
      const bool better =
          difference > bestDifference ||
          (difference == bestDifference && groupSize[preferred] < groupSize[chosenGroup]);
      if (better) {
        bestDifference = difference;
        chosen = i;
        chosenGroup = preferred;
      }
    }
    group[static_cast<size_t>(chosen)] = chosenGroup;
    groupBox[chosenGroup] = groupBox[chosenGroup].United(boxes[static_cast<size_t>(chosen)]);
    ++groupSize[chosenGroup];
    --left;
  }
  return group;
}

// Splits an overfull node in place; answers the new sibling.
std::unique_ptr<Node> SplitNode(Node& node) {
  std::vector<Box> boxes;
  for (size_t i = 0; i < node.Count(); ++i) boxes.push_back(node.EntryBox(i));
  const std::vector<int> group = QuadraticSplit(boxes);
  auto sibling = std::make_unique<Node>();
  sibling->leaf = node.leaf;
  if (node.leaf) {
    std::vector<RTree::Point> keep;
    for (size_t i = 0; i < node.points.size(); ++i) {
      (group[i] == 0 ? keep : sibling->points).push_back(node.points[i]);
    }
    // Group 0 stays in the node and group 1 goes to the sibling, so the parent's pointer to this
    // node remains valid and it only has to add the sibling.
    node.points = std::move(keep);
  } else {
    std::vector<std::unique_ptr<Node>> keep;
    for (size_t i = 0; i < node.children.size(); ++i) {
      (group[i] == 0 ? keep : sibling->children).push_back(std::move(node.children[i]));
    }
    node.children = std::move(keep);
  }
  // Both boxes are rebuilt from their entries, because each half may now cover less than the node
  // did.
  node.Recompute();
  sibling->Recompute();
  return sibling;
}

// Picks the child whose box grows least to take the entry, and the smaller box when the growth is
// equal. The node must have at least one child, since index 0 is returned otherwise.
size_t ChooseChild(const Node& node, const Box& entry) {
  size_t best = 0;
  double bestGrowth = 0.0;
  double bestSize = 0.0;
  for (size_t i = 0; i < node.children.size(); ++i) {
    const Box& box = node.children[i]->box;
    const double size = box.Size();
    const double growth = box.United(entry).Size() - size;
    if (i == 0 || growth < bestGrowth || (growth == bestGrowth && size < bestSize)) {
      best = i;
      bestGrowth = growth;
      bestSize = size;
    }
  }
  return best;
}

// Inserts below `node`; answers a new sibling when `node` split.
std::unique_ptr<Node> InsertInto(Node& node, const RTree::Point& point) {
  const Box entry = Box::Of(point.x, point.z);
  if (node.leaf) {
    node.points.push_back(point);
  } else {
    Node& child = *node.children[ChooseChild(node, entry)];
    if (std::unique_ptr<Node> split = InsertInto(child, point)) {
      node.children.push_back(std::move(split));
    }
  }
  // The entry is added before the count is tested, so a node holds one more than the maximum for a
  // moment. The split also rebuilds the boxes, which is why it returns before the update below.
  if (node.Count() > static_cast<size_t>(RTree::kMaxEntries)) return SplitNode(node);
  node.box = node.box.United(entry);
  if (!node.leaf) node.Recompute();
  return nullptr;
}

void CollectPoints(Node& node, std::vector<RTree::Point>& out) {
  if (node.leaf) {
    out.insert(out.end(), node.points.begin(), node.points.end());
    return;
  }
  for (auto& child : node.children) CollectPoints(*child, out);
}

// Removes the entry below `node`; dissolved nodes' points go to `orphans`.
bool RemoveFrom(Node& node, float x, float z, const NetworkObjectInfo* record,
                std::vector<RTree::Point>& orphans) {
  // The boxes are exact, so a position outside this one cannot be stored below it. Boxes may
  // overlap, though, so the search goes on to the next child when one does not have the entry.
  if (!node.box.Contains(x, z)) return false;
  if (node.leaf) {
    for (size_t i = 0; i < node.points.size(); ++i) {
      const RTree::Point& point = node.points[i];
      // Coordinates are compared exactly. The caller has to pass the very values it inserted the
      // record with, not a newer position.
      if (point.record != record || point.x != x || point.z != z) continue;
      node.points.erase(node.points.begin() + static_cast<std::ptrdiff_t>(i));
      node.Recompute();
      return true;
    }
    return false;
  }
  for (size_t i = 0; i < node.children.size(); ++i) {
    Node& child = *node.children[i];
    if (!RemoveFrom(child, x, z, record, orphans)) continue;
    // The whole subtree is flattened into points, whatever its height. They can then go back in
    // through the normal insert without leaving leaves at different depths.
    if (child.Count() < static_cast<size_t>(RTree::kMinEntries)) {
      CollectPoints(child, orphans);
      node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(i));
    }
    node.Recompute();
    return true;
  }
  return false;
}

void Query(const Node& node, const Box& square, std::vector<RTree::Point>& out) {
  if (node.Count() == 0 || !node.box.Overlaps(square)) return;
  if (node.leaf) {
    for (const RTree::Point& point : node.points) {
      if (square.Contains(point.x, point.z)) out.push_back(point);
    }
    return;
  }
  for (const auto& child : node.children) Query(*child, square, out);
}

// Answers the leaf depth below `node`, or -1 when the structure is broken.
int CheckNode(const Node& node, bool isRoot) {
  const size_t count = node.Count();
  if (count > static_cast<size_t>(RTree::kMaxEntries)) return -1;
  if (!isRoot && count < static_cast<size_t>(RTree::kMinEntries)) return -1;
  Box united;
  for (size_t i = 0; i < count; ++i) united = united.United(node.EntryBox(i));
  if (count != 0 && !(united == node.box)) return -1;
  if (node.leaf) return 0;
  // -2 means that no child was seen yet. The first child sets the depth and the others must match
  // it; an inner node without children ends at -1 and so counts as broken.
  int depth = -2;
  for (const auto& child : node.children) {
    const int childDepth = CheckNode(*child, false);
    if (childDepth < 0 || (depth != -2 && childDepth != depth)) return -1;
    depth = childDepth;
  }
  return depth + 1;
}

}  // namespace

RTree::RTree() : root_(std::make_unique<Node>()) {}
RTree::~RTree() = default;

void RTree::Insert(float x, float z, NetworkObjectInfo* record) {
  InsertPoint(Point{x, z, record});
  ++size_;
}

void RTree::InsertPoint(const Point& point) {
  if (std::unique_ptr<Node> sibling = InsertInto(*root_, point)) {
    // Only here does the tree get higher. The old root and its sibling move below a new root, so
    // every leaf gets one level deeper at once.
    auto root = std::make_unique<Node>();
    root->leaf = false;
    root->children.push_back(std::move(root_));
    root->children.push_back(std::move(sibling));
    root->Recompute();
    root_ = std::move(root);
  }
}

bool RTree::Remove(float x, float z, const NetworkObjectInfo* record) {
  std::vector<Point> orphans;
  if (!RemoveFrom(*root_, x, z, record, orphans)) return false;
  --size_;
  // An inner root with one child adds a level without dividing anything, so that child takes its
  // place, repeatedly if needed.
  while (!root_->leaf && root_->children.size() == 1) {
    std::unique_ptr<Node> only = std::move(root_->children.front());
    root_ = std::move(only);
  }
  // Height and the insert both expect an inner node to have a child, so an empty root has to be a
  // leaf.
  if (!root_->leaf && root_->children.empty()) root_ = std::make_unique<Node>();
  // The orphans go back only after the root is in order. InsertPoint is used because Insert would
  // count them in size_ a second time.
  for (const Point& point : orphans) InsertPoint(point);
  return true;
}

// Matches are appended, so out keeps what it held before. Points exactly on the edge of the square
// are included.
void RTree::QuerySquare(float x, float z, float halfSize, std::vector<Point>& out) const {
  const Box square{x - halfSize, z - halfSize, x + halfSize, z + halfSize};
  Query(*root_, square, out);
}

void RTree::Clear() {
  root_ = std::make_unique<Node>();
  size_ = 0;
}

int RTree::Height() const {
  int height = 0;
  // Following the first child is enough, as all leaves are equally deep. A tree that is a single
  // leaf has height 0.
  for (const Node* node = root_.get(); !node->leaf; node = node->children.front().get()) ++height;
  return height;
}

bool RTree::CheckStructure() const {
  return CheckNode(*root_, true) >= 0;
}
