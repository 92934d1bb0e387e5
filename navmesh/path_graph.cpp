/*
 * Holds the members that destroy or replace the default query, which need PathGraphQuery complete.
 */
#include "navmesh/path_graph.h"

#include "navmesh/path_graph_query.h"

namespace zrn {

PathGraph::PathGraph(PathGraphWorld* world) : world_(world) {}

PathGraph::~PathGraph() = default;

void PathGraph::SetDefaultQuery(std::unique_ptr<PathGraphQuery> query) {
  defaultQuery_ = std::move(query);
}

}  // namespace zrn
