/*
 * Keeps one Landscape in a function-local handle: starting fills it once, stopping empties it, and
 * the getter lends a raw pointer valid only until the stop.
 */
#include "landscape/landscape_start_up.h"

#include "landscape/landscape.h"
#include "src/base_world/base_world.h"

namespace {

LandscapeHandle& TheServerLandscape() {
  static LandscapeHandle landscape;
  return landscape;
}

}  // namespace

void StartServerLandscape(Engine* engine, const LandscapeWorld* world) {
  LandscapeHandle& landscape = TheServerLandscape();
  if (landscape != nullptr) return;
  landscape = CreateLandscape(engine, world);
  // The server never draws: its preloads make no terrain meshes.
  landscape->SetDedicatedServer(true);
  zrn::SetCurrentWorld(landscape.get());
}

void StopServerLandscape() {
  LandscapeHandle& landscape = TheServerLandscape();
  if (landscape == nullptr) return;
  // This comes before the reset, while the pointer still names a live Landscape.
  zrn::ForgetWorld(landscape.get());
  landscape.reset();
}

Landscape* ServerLandscape() { return TheServerLandscape().get(); }
