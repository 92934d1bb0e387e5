/*
 * Puts the ends of a path search on the graph in Prepare and searches between them in Run, which
 * relies on Prepare having gone first.
 */
#include "navmesh/path_query_jobs.h"

#include "navmesh/path_graph.h"
#include "navmesh/path_graph_agent.h"
#include "navmesh/path_graph_query.h"

namespace zrn {
namespace {

PathGraphPosition OnGraph(PathGraphQuery& query, const PathGraphPosition& position,
                          const PathGraphFilter& filter) {
  if (query.Graph().IsPositionValid(position)) return position;
  return query.NearestPathPoint(position.point, filter);
}

}  // namespace

bool FindPathJob::Prepare(PathGraphQuery& query) {
  // Both ends are overwritten, so Start and End report the projected positions from here on.
  start_ = OnGraph(query, start_, filter_);
  end_ = OnGraph(query, end_, filter_);
  return true;
}

void FindPathJob::Run(PathGraphQuery& query) { result_ = query.FindPath(start_, end_, filter_); }

bool AgentFindPathJob::Prepare(PathGraphQuery& query) {
  start_ = agent_.GraphPosition();
  if (agent_.MovementState() == PathGraphAgent::kStateTraversingLink) {
    start_ = PathGraphPosition{agent_.LinkExit(), 0};
  }
  start_ = OnGraph(query, start_, filter_);
  return true;
}

void AgentFindPathJob::Run(PathGraphQuery& query) {
  // Projected at the last moment, so a target set after Prepare still counts, and Target keeps
  // returning the point as it was given.
  const PathGraphPosition target = query.NearestPathPoint(target_, filter_);
  result_ = query.FindPath(start_, target, filter_);
}

}  // namespace zrn
