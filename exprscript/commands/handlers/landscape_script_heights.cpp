/*
 * Answers script height queries from the landscape that is current at the moment of each call,
 * giving 0 when there is none.
 */
#include "exprscript/commands/handlers/landscape_script_heights.h"

#include "landscape/landscape.h"
#include "src/base_world/landscape.h"

namespace {

// Also null when the current landscape is of another class, so callers test one pointer for both
// cases.
const Landscape* CurrentLandscape() { return dynamic_cast<const Landscape*>(zrn::GetLandscape()); }

}  // namespace

float LandscapeScriptHeights::SurfaceYAboveWater(float x, float z) {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
}

float LandscapeScriptHeights::SurfaceY(float x, float z) {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}
