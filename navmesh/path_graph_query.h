#pragma once
// A search object of the path graph with its own node pool: projections onto
// the graph and path searches under a filter. The navigation mesh makes it.

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "navmesh/path_graph_filter.h"
#include "navmesh/path_graph_position.h"
#include "navmesh/path_result.h"

namespace zrn {

class PathGraph;

class PathGraphQuery {
 public:
  explicit PathGraphQuery(PathGraph& graph) : graph_(graph) {}
  PathGraphQuery(const PathGraphQuery&) = delete;
  PathGraphQuery& operator=(const PathGraphQuery&) = delete;
  virtual ~PathGraphQuery() = default;

  PathGraph& Graph() const { return graph_; }
  // The nearest point of the graph that passes the filter (polygon 0: none).
  virtual PathGraphPosition NearestPathPoint(const Vector3& point,
                                             const PathGraphFilter& filter) = 0;
  // Never null; a search that finds nothing gives status 2.
  virtual Ref<PathResult> FindPath(const PathGraphPosition& start, const PathGraphPosition& end,
                                   const PathGraphFilter& filter) = 0;

 private:
  PathGraph& graph_;
};

}  // namespace zrn
