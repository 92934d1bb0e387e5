/*
 * Lets the world and the queue run without a real navigation mesh. The graph hands out agents and
 * queries as unique_ptr and takes them back the same way, so a returned object is destroyed with
 * that call and only its trace in the log remains. The log belongs to the test and is held by
 * reference: it must outlive the graph, whose destructor still writes to it. Methods that these
 * tests don't observe do nothing or give a fixed answer.
 */
#pragma once
// A path graph for the world and queue tests: it records the calls the
// world makes, and its query object counts searches and answers each with a
// two-point path from start to end.

#include <memory>
#include <string>
#include <vector>

#include "navmesh/path_graph.h"
#include "navmesh/path_graph_agent.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_query.h"

namespace navmesh_test {

// Searches, returned queries and the graph's deletion are kept outside calls and add no text to
// it, so they don't disturb a test that compares the whole list.
struct GraphCallLog {
  std::vector<std::string> calls;
  int searches = 0;
  int queriesMade = 0;
  int queriesDeleted = 0;
  bool graphDeleted = false;
};

class TestPathAgent final : public zrn::PathGraphAgent {
 public:
  // link_ is destroyed before the base class's destructor runs, so the base's pointer to it is
  // cleared first.
  ~TestPathAgent() override { offMeshLink_ = nullptr; }
  bool OverlapsRect(float, float, float, float) const override { return false; }
  // Stands there in that state; a link whose exit is that point is held.
  void Place(const zrn::PathGraphPosition& position, int32_t state, const Vector3& linkExit) {
    position_ = position;
    state_ = state;
    // End 1 is the exit, where a path job starts its search while the agent is crossing; end 0 is
    // not set.
    link_.ends[1].position = linkExit;
    // Held whatever the state is, so a test can show that the state, and not the mere link,
    // decides where a search starts.
    offMeshLink_ = &link_;
  }
  // The path it follows (null: none).
  void Follow(zrn::PathResult* followed) { path_ = followed; }

 private:
  zrn::PathGraphOffMeshLink link_;
};

class FakePathGraph final : public zrn::PathGraph {
 public:
  explicit FakePathGraph(GraphCallLog& log) : zrn::PathGraph(nullptr), log_(log) {}
  // Tells a graph that was really deleted from one the world merely stopped using.
  ~FakePathGraph() override { log_.graphDeleted = true; }

  void ReleaseData() override {}
  bool Load(const char*) override { return false; }
  bool Save(const char*) override { return false; }
  void Configure(const ParamEntry&) override {}
  float GetAgentRadius() const override { return 0.5f; }
  float GetMaxSlope() const override { return 45.0f; }
  float GetMaxStepHeight() const override { return 0.4f; }
  void Update(float) override { log_.calls.push_back("Update"); }
  void DebugDraw() override {}
  void OnDoorChanged(const void*, int32_t, const Vector3&) override {}
  void RebuildArea(const Vector3& boxMin, const Vector3& boxMax) override;
  void DeferRebuildArea(const Vector3&, const Vector3&) override {}
  void FlushDeferredRegeneration() override {}
  // Polygons above 0 and below 1000 exist.
  bool IsPositionValid(const zrn::PathGraphPosition& position) const override {
    return position.polygon > 0 && position.polygon < 1000;
  }
  uint32_t GetPointArea(const zrn::PathGraphPosition&) const override { return 1; }
  uint16_t GetPointFlags(const zrn::PathGraphPosition&) const override { return 1; }
  void SetVisualise(bool) override {}
  void ReleasePath(zrn::PathResult&) override { log_.calls.push_back("ReleasePath"); }
  void RegisterPath(zrn::PathResult&) override {}
  bool IsPathValidFrom(const zrn::PathResult&, const zrn::PathGraphPosition&) const override {
    return false;
  }
  std::unique_ptr<zrn::PathGraphAgent> CreateAgent() override {
    return std::make_unique<TestPathAgent>();
  }
  // The agent arrives by value and dies with the call. The text lets a test see that the world
  // gave it back to the graph instead of deleting it itself.
  void DeleteAgent(std::unique_ptr<zrn::PathGraphAgent>) override {
    log_.calls.push_back("DeleteAgent");
  }
  zrn::PathGraphEntityTarget* AcquireEntityTarget(zrn::Entity&) override { return nullptr; }
  void ReleaseEntityTarget(zrn::PathGraphEntityTarget&) override {}
  std::unique_ptr<zrn::PathGraphQuery> CreateQuery(uint32_t maxSearchNodes) override;
  // Only counted, without a text, unlike CreateQuery, which leaves both.
  void DeleteQuery(std::unique_ptr<zrn::PathGraphQuery>) override { ++log_.queriesDeleted; }
  zrn::PathGraphOffMeshLink* AcquireOffMeshLink(const zrn::PathGraphPosition&,
                                                zrn::PathGraphAgent&) override {
    return nullptr;
  }
  void ReleaseOffMeshLink(zrn::PathGraphOffMeshLink&, zrn::PathGraphAgent&) override {}
  void AddLinkUser(zrn::PathGraphOffMeshLink&, zrn::PathGraphAgent&) override {}
  void RemoveLinkUser(zrn::PathGraphOffMeshLink&, zrn::PathGraphAgent&) override {}
  void GatherStaticObstacles(const Vector3&, float,
                             std::vector<zrn::PathGraphObstacleCircle>&) const override {}

  // Can give write access from a const method because log_ is a reference; the query counts its
  // searches through it.
  GraphCallLog& Log() const { return log_; }

 private:
  GraphCallLog& log_;
};

// Projects a point onto polygon 7 at the same place.
class FakePathQuery final : public zrn::PathGraphQuery {
 public:
  // Keeps the graph under its own type besides handing it to the base, since FindPath needs Log().
  explicit FakePathQuery(FakePathGraph& graph) : zrn::PathGraphQuery(graph), graph_(graph) {}
  zrn::PathGraphPosition NearestPathPoint(const Vector3& point,
                                          const zrn::PathGraphFilter&) override {
    // IsPositionValid accepts 7, and no test uses it as an input polygon, so a 7 in a job shows
    // that its point was projected.
    return zrn::PathGraphPosition{point, 7};
  }
  Ref<zrn::PathResult> FindPath(const zrn::PathGraphPosition& start,
                                const zrn::PathGraphPosition& end,
                                const zrn::PathGraphFilter&) override;

 private:
  FakePathGraph& graph_;
};

}  // namespace navmesh_test
