#pragma once
// The World's navigation filled by the navigation layer: the path-graph
// world made with its filters at start-up and stepped by the world frame.
// The navigation mesh itself comes with its own layer; until then the
// world has no graph and every agent or carver request answers null.

#include <memory>

#include "navmesh/path_graph_world.h"
#include "world/world_navigation.h"

class PathGraphWorldNavigation final : public WorldNavigation {
 public:
  PathGraphWorldNavigation() = default;
  PathGraphWorldNavigation(const PathGraphWorldNavigation&) = delete;
  PathGraphWorldNavigation& operator=(const PathGraphWorldNavigation&) = delete;

  // A new path-graph world replaces any earlier one.
  void CreatePathGraphWorld(const ParamEntry* filters) override;
  bool HasPathGraphWorld() override { return world_ != nullptr; }
  void SimulatePathGraphWorld(float deltaT) override;

  zrn::PathGraphWorld* PathGraphWorld() const { return world_.get(); }

 private:
  std::unique_ptr<zrn::PathGraphWorld> world_;
};
