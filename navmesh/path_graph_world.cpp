/*
 * Keeps the agents and carvers made from the current graph and drives carving, the graph's update
 * and the queued searches in one step. Carver changes reach the graph as boxes to rebuild, from
 * Simulate or when a carved carver is destroyed. Without a graph, agents and carvers are not
 * created and Simulate does nothing.
 */
#include "navmesh/path_graph_world.h"

#include <algorithm>
#include <cmath>

#include "core/profiler/profiler.h"
#include "navmesh/path_graph.h"
#include "navmesh/path_graph_agent.h"
#include "navmesh/path_graph_carver.h"
#include "navmesh/path_graph_query.h"
#include "navmesh/path_query_queue.h"

namespace zrn {

namespace {

// A carver without cylinders has an empty box, and one flung out of the
// world a box no tile lies under: neither asks for a rebuild.
bool IsRebuildableBox(const Vector3& boxMin, const Vector3& boxMax) {
  // The finite test is needed because comparisons with NaN are false, so a NaN corner would pass
  // the other checks. One inverted axis rejects the box, while equal bounds, such as 5 to 5, are
  // accepted.
  for (int axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(boxMin[axis]) || !std::isfinite(boxMax[axis]) || boxMin[axis] > boxMax[axis]) return false;
    if (std::fabs(boxMin[axis]) > kMaxCarveCoordinate || std::fabs(boxMax[axis]) > kMaxCarveCoordinate) return false;
  }
  return true;
}

}  // namespace

PathGraphWorld::PathGraphWorld()
    : grid_(kGridWidth, kGridHeight, kGridGrowth, kGridSmallestCell) {}

// The current graph, borrowed or owned, must still be alive here, as all three steps may call it.
// Each Destroy call erases the element it is given, which is what ends the loops. Owned graphs are
// destroyed with the members, after this body.
PathGraphWorld::~PathGraphWorld() {
  // The queue gives its query object back to the graph that made it.
  queryQueue_.reset();
  // Owners normally destroy their agents and carvers first; what is left
  // goes the same way before the graphs.
  while (!carvers_.empty()) DestroyCarver(carvers_.back().get());
  while (!agents_.empty()) DestroyAgent(agents_.back().get());
}

void PathGraphWorld::Init() {
  queryQueue_.reset();
  graph_ = nullptr;
  filters_ = PathGraphFilters();
}

void PathGraphWorld::LoadFilters(const ParamEntry* filtersClass) { filters_.Load(filtersClass); }

bool PathGraphWorld::AddFilter(std::string_view name, const PathGraphFilter& filter) {
  return filters_.Add(name, filter);
}

const PathGraphFilter* PathGraphWorld::GetFilter(std::string_view name) const {
  return filters_.Find(name);
}

// The queue's destructor hands its query back to the graph it was built on, so the previous graph
// must still exist when another one is installed.
void PathGraphWorld::InstallGraph(PathGraph* graph) {
  queryQueue_.reset();
  graph_ = graph;
  if (graph_ != nullptr) queryQueue_ = std::make_unique<PathQueryQueue>(*graph_, kQuerySearchNodes);
}

void PathGraphWorld::SetPathGraph(std::unique_ptr<PathGraph> owned) {
  // The raw pointer is taken before the move, which leaves owned empty. A null graph is not stored
  // but is still installed, and that clears the current one.
  PathGraph* const graph = owned.get();
  if (owned != nullptr) ownedGraphs_.push_back(std::move(owned));
  InstallGraph(graph);
}

void PathGraphWorld::SetPathGraph(PathGraph* borrowed) { InstallGraph(borrowed); }

PathGraphAgent* PathGraphWorld::CreateAgent() {
  if (graph_ == nullptr) return nullptr;
  std::unique_ptr<PathGraphAgent> agent = graph_->CreateAgent();
  if (agent == nullptr) return nullptr;
  agents_.push_back(std::move(agent));
  return agents_.back().get();
}

void PathGraphWorld::DestroyAgent(PathGraphAgent* agent) {
  if (agent == nullptr) return;
  const auto found = std::find_if(agents_.begin(), agents_.end(),
                                  [agent](const auto& held) { return held.get() == agent; });
  // The pointer is only compared up to here, so one that is not in the list is ignored without
  // being dereferenced.
  if (found == agents_.end()) return;
  // Moved out before the erase, so the agent is still alive for the grid removal and can then be
  // handed to the graph. With no graph it dies at the end of this scope.
  std::unique_ptr<PathGraphAgent> leaving = std::move(*found);
  agents_.erase(found);
  grid_.Remove(*leaving);
  if (graph_ != nullptr) graph_->DeleteAgent(std::move(leaving));
}

PathGraphCarver* PathGraphWorld::CreateCarver(const PathGraphCarveParams* params, const Transform3x4& transform) {
  if (graph_ == nullptr) return nullptr;
  carvers_.push_back(std::make_unique<PathGraphCarver>(grid_, params, transform));
  return carvers_.back().get();
}

void PathGraphWorld::DestroyCarver(PathGraphCarver* carver) {
  if (carver == nullptr) return;
  const auto found = std::find_if(carvers_.begin(), carvers_.end(),
                                  [carver](const auto& held) { return held.get() == carver; });
  if (found == carvers_.end()) return;
  // The extent is read while the carver still exists. A carver that is not carved asks for no
  // rebuild and is just removed.
  if (carver->IsCarved() && graph_ != nullptr) {
    Vector3 boxMin, boxMax;
    carver->CarvedExtent(boxMin, boxMax);
    if (IsRebuildableBox(boxMin, boxMax)) graph_->RebuildArea(boxMin, boxMax);
  }
  std::unique_ptr<PathGraphCarver> leaving = std::move(*found);
  carvers_.erase(found);
}

void PathGraphWorld::Simulate(float deltaT) {
  ProfilerScope scope("pgWorldSimulate", "zrn::PathGraphWorld::Simulate");
  if (graph_ == nullptr) return;
  for (const std::unique_ptr<PathGraphCarver>& carver : carvers_) {
    Vector3 boxMin, boxMax;
    // The box is read only after TakeChanged returned true. Rebuilds are requested before Update,
    // and the queue comes last, so waiting searches run after this frame's graph update.
    if (carver->TakeChanged(boxMin, boxMax) && IsRebuildableBox(boxMin, boxMax)) graph_->RebuildArea(boxMin, boxMax);
  }
  graph_->Update(deltaT);
  // Process also resets the queue's count of searches for the frame. Without this call Submit
  // would run 14 jobs at once and leave the later ones waiting.
  if (queryQueue_ != nullptr) queryQueue_->Process(deltaT);
}

}  // namespace zrn
