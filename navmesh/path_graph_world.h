#pragma once
// The navigation of a game world: the path graph (owned or borrowed), the
// path agents and carvers made through it, the named path filters, the
// neighbour grid of agents and obstacles, and the query queue every path
// search runs through. The World makes one for its lifetime and steps it
// once a frame; agents are stepped by their owners.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "navmesh/hash_grid.h"
#include "navmesh/path_graph_filters.h"

class ParamEntry;

namespace zrn {

class PathGraph;
class PathGraphAgent;
class PathGraphCarver;
class PathQueryQueue;
struct PathGraphCarveParams;
struct Transform3x4;

// The model classes that put bushes and trees into their own geometry.
inline constexpr std::string_view kModelClassBushHard = "bushhard";
inline constexpr std::string_view kModelClassBushSoft = "bushsoft";
inline constexpr std::string_view kModelClassTreeHard = "treehard";
inline constexpr std::string_view kModelClassTreeSoft = "treesoft";

// Farther out than this no world has tiles: a carver's box there is not
// rebuilt.
inline constexpr float kMaxCarveCoordinate = 1.0e6f;

class PathGraphWorld {
 public:
  static constexpr uint32_t kGridWidth = 256;
  static constexpr uint32_t kGridHeight = 256;
  static constexpr float kGridGrowth = 2.0f;
  static constexpr float kGridSmallestCell = 2.0f;
  static constexpr uint32_t kQuerySearchNodes = 2048;

  PathGraphWorld();
  PathGraphWorld(const PathGraphWorld&) = delete;
  PathGraphWorld& operator=(const PathGraphWorld&) = delete;
  ~PathGraphWorld();

  // Empty: no graph, no queue, no filters, an empty grid.
  void Init();
  // The filters of "PathGraphFilters" (null: none).
  void LoadFilters(const ParamEntry* filtersClass);
  bool AddFilter(std::string_view name, const PathGraphFilter& filter);
  const PathGraphFilter* GetFilter(std::string_view name) const;
  const PathGraphFilters& Filters() const { return filters_; }

  // A new graph: the old query queue goes, and a new one comes with a graph.
  // An owned graph replaced stays alive until the world goes, since results
  // and agents may still name it.
  void SetPathGraph(std::unique_ptr<PathGraph> owned);
  void SetPathGraph(PathGraph* borrowed);
  PathGraph* Graph() const { return graph_; }
  PathQueryQueue* QueryQueue() const { return queryQueue_.get(); }

  // Null without a graph.
  PathGraphAgent* CreateAgent();
  void DestroyAgent(PathGraphAgent* agent);
  size_t AgentCount() const { return agents_.size(); }
  // A carver of the entity at this transform, its cylinders in the grid;
  // null without a graph.
  PathGraphCarver* CreateCarver(const PathGraphCarveParams* params, const Transform3x4& transform);
  // A carved carver's box is rebuilt before it goes.
  void DestroyCarver(PathGraphCarver* carver);
  size_t CarverCount() const { return carvers_.size(); }

  HSHashGrid<HashGridObject>& Grid() { return grid_; }

  // Changed carver boxes rebuilt in carver order (empty or far-flung ones
  // left), the graph's update, then the query queue; nothing without a
  // graph.
  void Simulate(float deltaT);

 private:
  void InstallGraph(PathGraph* graph);

  // Every owned graph, the current one among them; declared first so they
  // go last.
  std::vector<std::unique_ptr<PathGraph>> ownedGraphs_;
  PathGraph* graph_ = nullptr;
  std::vector<std::unique_ptr<PathGraphAgent>> agents_;
  std::vector<std::unique_ptr<PathGraphCarver>> carvers_;
  PathGraphFilters filters_;
  HSHashGrid<HashGridObject> grid_;
  std::unique_ptr<PathQueryQueue> queryQueue_;
};

}  // namespace zrn
