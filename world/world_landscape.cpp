/*
 * Holds one installed landscape pointer without owning it, and hands out a shared do-nothing
 * object while that pointer is null.
 */
#include "world/world_landscape.h"

namespace {

WorldLandscape* installedLandscape = nullptr;

}  // namespace

WorldLandscape& TheWorldLandscape() {
  static WorldLandscape none;
  return installedLandscape != nullptr ? *installedLandscape : none;
}

WorldLandscape* InstallWorldLandscape(WorldLandscape* landscape) {
  WorldLandscape* const previous = installedLandscape;
  installedLandscape = landscape;
  return previous;
}
