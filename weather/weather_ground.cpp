/*
 * Answers from the running Landscape, looked up anew on each call, so the answers follow a
 * Landscape that starts or ends while the ground object is held.
 */
#include "weather/weather_ground.h"

#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "landscape/scenery.h"

float WeatherGround::SurfaceY(float x, float z) const {
  const Landscape* const landscape = ServerLandscape();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

float WeatherGround::CellSize() const {
  const Landscape* const landscape = ServerLandscape();
  return landscape != nullptr ? landscape->GetScenery()._terrainGrid : Landscape::kInitialLandGrid;
}

const WeatherGround& RunningLandscapeGround() {
  // Made on the first call; it has no state of its own, so one serves every caller.
  static const WeatherGround ground;
  return ground;
}
