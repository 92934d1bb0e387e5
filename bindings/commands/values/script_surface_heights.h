#pragma once
// The landscape's surface heights as the game's commands read them, while
// the terrain lives in a layer that does not answer yet. The stand-in's
// surface lies at height 0 everywhere (and says so once in the report log),
// so a position [x, y] reads as the engine point (x, 0, y).

class ScriptSurfaceHeights {
 public:
  virtual ~ScriptSurfaceHeights() = default;
  // The height scripts measure "over the surface" from at (x, north): the
  // terrain, or the sea where the sea is higher over low ground.
  virtual float SurfaceYAboveWater(float x, float z);
  // The terrain's surface height at (x, north).
  virtual float SurfaceY(float x, float z);
};

// The installed seam; never null. Installing null puts the stand-in back;
// returns the previous one.
ScriptSurfaceHeights& TheScriptSurfaceHeights();
ScriptSurfaceHeights* InstallScriptSurfaceHeights(ScriptSurfaceHeights* heights);
