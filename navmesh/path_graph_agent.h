#pragma once
// What the path graph world and the path jobs know of a path agent: a grid
// object with a position on the graph, a movement state, and the exit of
// the off-mesh link it may be crossing. Steering and avoidance build on it.

#include <cstdint>

#include "navmesh/hash_grid.h"
#include "navmesh/path_graph_position.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {

class PathResult;

// Off-mesh link records hold weak references to the agents crossing them.
class PathGraphAgent : public HashGridObject, public WeakPtrBase {
 public:
  // The path the agent follows now, told when a link on it grows busy.
  virtual PathResult* CurrentPath() const { return nullptr; }

  // The movement state while crossing an off-mesh link.
  static constexpr int32_t kStateTraversingLink = 5;

  const PathGraphPosition& GraphPosition() const { return graphPosition_; }
  int32_t MovementState() const { return movementState_; }
  const Vector3& LinkExit() const { return linkExit_; }

 protected:
  PathGraphPosition graphPosition_;
  int32_t movementState_ = 0;
  Vector3 linkExit_;
};

}  // namespace zrn
