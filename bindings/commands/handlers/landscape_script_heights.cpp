/*
 * Answers height questions from the engine's current world through one cached cast, with 0 when
 * that world is no Landscape.
 */
#include "bindings/commands/handlers/landscape_script_heights.h"

#include "landscape/landscape.h"
#include "src/base_world/landscape.h"

// The engine's current world, cast once per world rather than per height.
const Landscape* LandscapeScriptHeights::CurrentLandscape() {
  const zrn::BaseWorld* const world = zrn::GetLandscape();
  // A failed cast is remembered too. When the world goes away the pointer changes to null, and the
  // cast of null clears landscape_ with it.
  if (world != world_) {
    world_ = world;
    landscape_ = dynamic_cast<const Landscape*>(world);
  }
  return landscape_;
}

float LandscapeScriptHeights::SurfaceYAboveWater(float x, float z) {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
}

float LandscapeScriptHeights::SurfaceY(float x, float z) {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}
