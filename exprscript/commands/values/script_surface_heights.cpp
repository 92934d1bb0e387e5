/*
 * Supplies terrain heights to script positions through a replaceable back end. With none
 * installed, both height queries report a missing step and answer 0, which a caller cannot tell
 * from a real height of 0.
 */
#include "exprscript/commands/values/script_surface_heights.h"

#include "app/app_links.h"

namespace {

ScriptSurfaceHeights* installedHeights = nullptr;

}  // namespace

float ScriptSurfaceHeights::SurfaceYAboveWater(float, float) {
  ReportMissingStep("Read the landscape's surface height for a script position");
  return 0.0f;
}

float ScriptSurfaceHeights::SurfaceY(float, float) {
  ReportMissingStep("Read the landscape's terrain height for a script position");
  return 0.0f;
}

ScriptSurfaceHeights& TheScriptSurfaceHeights() {
  static ScriptSurfaceHeights none;
  return installedHeights != nullptr ? *installedHeights : none;
}

// Keeps the pointer without owning it; null returns to the default.
ScriptSurfaceHeights* InstallScriptSurfaceHeights(ScriptSurfaceHeights* heights) {
  ScriptSurfaceHeights* const previous = installedHeights;
  installedHeights = heights;
  return previous;
}
