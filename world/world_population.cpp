/*
 * Hands out whichever characters' layer is installed, or one shared default object whose
 * scheduling step only reports itself as missing and answers awake.
 */
#include "world/world_population.h"

#include "world/missing_step.h"

namespace {

WorldPopulation* installedPopulation = nullptr;

MissingStepNotice levelOfDetailNotice("Put characters far from every player to sleep");

}  // namespace

WorldPopulation::Simulation WorldPopulation::Schedule(Entity&, const std::vector<Vector3>&) {
  levelOfDetailNotice.Report();
  return Simulation::kAwake;
}

WorldPopulation& TheWorldPopulation() {
  static WorldPopulation none;
  return installedPopulation != nullptr ? *installedPopulation : none;
}

WorldPopulation* InstallWorldPopulation(WorldPopulation* population) {
  // Nothing here deletes a layer, so the caller keeps ownership of both.
  WorldPopulation* const previous = installedPopulation;
  installedPopulation = population;
  return previous;
}
