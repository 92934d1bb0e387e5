#pragma once
// The static objects of the world file that carry an AI entity type but
// need not exist permanently: one record per typed placement (a link to the
// object by its id, its type and its position), and the loose quad tree
// that finds the records around a position without loading a cell.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/entity_type.h"
#include "entities/target_minimal.h"
#include "objects/object_link.h"

struct StaticEntityRecord {
  // The object's id: the object need not be loaded. A link made from it
  // loads the object's cell while it is locked.
  int64_t objectId = 0;
  Ref<EntityType> type;
  Vector3 position;
  // The object's target, made on first demand (GetStaticTargetMinimal).
  Ref<TargetMinimal> targetMinimal;
  ObjectLink Link() const { return ObjectLink(objectId); }
};

// The record's target, made once for an AI entity and kept in the record;
// null (one report line naming the object's model and grid cell) for an
// object that is none or cannot be found.
TargetMinimal* GetStaticTargetMinimal(StaticEntityRecord& record);

// A loose quad tree over rectangles of the x-z plane: a node of side s has
// four children of side s / 2, each widened by a tenth of that on every
// edge. A rectangle descends while it lies wholly inside the widened child
// in which it keeps the larger margin along each axis, and is kept in the
// deepest node it reaches.
class StaticEntityIndex {
 public:
  struct Rect {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
  };

  // An empty tree whose root square has the corner (0, 0) and the side.
  void Reset(float side);
  // Files the item under the rectangle; a rectangle narrower than 0.025 m
  // is widened to that about its centre.
  void Insert(Rect rect, int32_t item);
  // Every item whose rectangle meets the query rectangle.
  void Query(const Rect& rect, std::vector<int32_t>& items) const;
  float Side() const { return side_; }
  bool Empty() const { return root_ == nullptr; }
  // The depth of the node an item was filed at (0 the root), -1 when not
  // filed: what the descent chose.
  int DepthOf(int32_t item) const;

 private:
  static constexpr float kMinExtent = 0.025f;
  static constexpr float kLooseness = 0.1f;
  // Deeper than this, nodes are smaller than any land cell worth splitting.
  static constexpr int kMaxDepth = 24;

  struct Node {
    std::vector<std::pair<Rect, int32_t>> items;
    std::array<std::unique_ptr<Node>, 4> children;
  };
  void QueryNode(const Node& node, float x, float z, float side, const Rect& rect, std::vector<int32_t>& items) const;
  int DepthIn(const Node& node, int32_t item, int depth) const;

  std::unique_ptr<Node> root_;
  float side_ = 0.0f;
};
