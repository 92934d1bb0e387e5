#pragma once
// The surface heights scripts measure from, read from the process's
// Landscape while one exists (height 0 without one). Installed for its
// life; puts the previous heights back when it goes.

#include "bindings/commands/values/script_surface_heights.h"

class Landscape;
namespace zrn {
class BaseWorld;
}

class LandscapeScriptHeights final : public ScriptSurfaceHeights {
 public:
  LandscapeScriptHeights() : previous_(InstallScriptSurfaceHeights(this)) {}
  ~LandscapeScriptHeights() override { InstallScriptSurfaceHeights(previous_); }
  LandscapeScriptHeights(const LandscapeScriptHeights&) = delete;
  LandscapeScriptHeights& operator=(const LandscapeScriptHeights&) = delete;

  float SurfaceYAboveWater(float x, float z) override;
  float SurfaceY(float x, float z) override;

 private:
  const Landscape* CurrentLandscape();

  ScriptSurfaceHeights* previous_;
  const zrn::BaseWorld* world_ = nullptr;
  const Landscape* landscape_ = nullptr;
};
