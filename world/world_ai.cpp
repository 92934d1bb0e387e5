/*
 * Answers for the AI side through one replaceable instance. The base class forwards the path-graph
 * and remote-link calls to the installed navigation, so these still reach it while no AI side is
 * installed.
 */
#include "world/world_ai.h"

#include "world/world_navigation.h"

namespace {

WorldAI* installedAI = nullptr;

}  // namespace

WorldAI& TheWorldAI() {
  static WorldAI none;
  return installedAI != nullptr ? *installedAI : none;
}

WorldAI* InstallWorldAI(WorldAI* ai) {
  WorldAI* const previous = installedAI;
  installedAI = ai;
  return previous;
}

bool WorldAI::HasPathGraph() { return TheWorldNavigation().HasPathGraphWorld(); }

void WorldAI::SimulatePathGraph(float deltaT) { TheWorldNavigation().SimulatePathGraphWorld(deltaT); }

bool WorldAI::HasRemoteLink() { return TheWorldNavigation().HasDebugLink(); }

void WorldAI::PollRemoteLink() { TheWorldNavigation().PollDebugLink(); }
