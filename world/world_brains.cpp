/*
 * Keeps one installed set of brain answers and falls back to a shared default that knows no
 * brains, so callers need no null check.
 */
#include "world/world_brains.h"

namespace world_brains {
namespace {

WorldBrains* installedBrains = nullptr;

}  // namespace
}  // namespace world_brains

WorldBrains& TheWorldBrains() {
  static WorldBrains none;
  return world_brains::installedBrains != nullptr ? *world_brains::installedBrains : none;
}

WorldBrains* InstallWorldBrains(WorldBrains* brains) {
  WorldBrains* const previous = world_brains::installedBrains;
  world_brains::installedBrains = brains;
  return previous;
}
