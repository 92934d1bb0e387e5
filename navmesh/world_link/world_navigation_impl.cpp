#include "navmesh/world_link/world_navigation_impl.h"

#include "src/system/engine_log.h"

void PathGraphWorldNavigation::CreatePathGraphWorld(const ParamEntry* filters) {
  world_ = std::make_unique<zrn::PathGraphWorld>();
  world_->Init();
  world_->LoadFilters(filters);
  zrn::EngineLog(zrn::kLogInformation, zrn::kLogChannelEngine, "Path graph world: %u path filters",
                 world_->Filters().Count());
}

void PathGraphWorldNavigation::SimulatePathGraphWorld(float deltaT) {
  if (world_ != nullptr) world_->Simulate(deltaT);
}
