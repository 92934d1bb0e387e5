/*
 * Keeps the installed source of surface heights, whose default answers 0 for both the terrain and
 * the surface above water.
 */
#include "bindings/commands/values/script_surface_heights.h"

#include "app/app_links.h"
#include "bindings/commands/values/seam_slot.h"

namespace {

SeamSlot<ScriptSurfaceHeights>& HeightsSlot() {
  static SeamSlot<ScriptSurfaceHeights> slot;
  return slot;
}

}  // namespace

// With 0 the conversions in handler_conventions.cpp shift nothing: an object at height 12 reads as
// 12 over the surface too.
float ScriptSurfaceHeights::SurfaceYAboveWater(float, float) {
  ReportMissingStep("Read the landscape's surface height for a script position");
  return 0.0f;
}

float ScriptSurfaceHeights::SurfaceY(float, float) {
  ReportMissingStep("Read the landscape's terrain height for a script position");
  return 0.0f;
}

ScriptSurfaceHeights& TheScriptSurfaceHeights() {
  return HeightsSlot().Get();
}

ScriptSurfaceHeights* InstallScriptSurfaceHeights(ScriptSurfaceHeights* heights) {
  return HeightsSlot().Install(heights);
}
