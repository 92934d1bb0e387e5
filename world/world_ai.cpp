#include "world/world_ai.h"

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
