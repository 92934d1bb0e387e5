/*
 * Turns rebuilds and query creation into log texts that the tests compare character by character,
 * and answers a search with its own two ends.
 */
#include "tests/navmesh/support/fake_path_graph.h"

#include <cstdio>

namespace navmesh_test {

void FakePathGraph::RebuildArea(const Vector3& boxMin, const Vector3& boxMax) {
  char text[96];
  // %g drops trailing zeros, so 1.0f prints as 1 and the expected texts stay short.
  std::snprintf(text, sizeof text, "RebuildArea %g %g %g / %g %g %g", boxMin.x, boxMin.y, boxMin.z,
                boxMax.x, boxMax.y, boxMax.z);
  log_.calls.push_back(text);
}

std::unique_ptr<zrn::PathGraphQuery> FakePathGraph::CreateQuery(uint32_t maxSearchNodes) {
  ++log_.queriesMade;
  log_.calls.push_back("CreateQuery " + std::to_string(maxSearchNodes));
  return std::make_unique<FakePathQuery>(*this);
}

Ref<zrn::PathResult> FakePathQuery::FindPath(const zrn::PathGraphPosition& start,
                                             const zrn::PathGraphPosition& end,
                                             const zrn::PathGraphFilter&) {
  ++graph_.Log().searches;
  Ref<zrn::PathResult> result(new zrn::PathResult(nullptr));
  result->SetPoints({{start.point, start.polygon}, {end.point, end.polygon}});
  // Needed because a new result starts as kNoPath and HasPath would fail.
  result->SetStatus(0);
  return result;
}

}  // namespace navmesh_test
