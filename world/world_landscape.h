#pragma once
// The landscape as the world frame reaches it, until the frame calls the
// landscape itself. Without a landscape (the stand-in) the steps that need
// one are skipped: no weather, temperatures of 0, a clear sky.

#include <array>
#include <string>

#include "core/math/vector3.h"

class ParamEntry;

class WorldLandscape {
 public:
  virtual ~WorldLandscape() = default;
  virtual bool Exists() { return false; }
  // The physics step of the landscape's objects.
  virtual void SimulatePhysics(float deltaT) {}
  // The landscape's own time step (at most 0.1 s) with the engine's total
  // time in seconds.
  virtual void Advance(float deltaT, double totalSeconds) {}
  // The flag that asks the scene to take the cloud cover again; taking it
  // clears it.
  virtual void MarkLightingUpdate() {}
  virtual bool TakeLightingUpdate() { return false; }
  // How much of the light the clouds hide along the direction towards the
  // light from the point: 0 (clear) to 1 (overcast).
  virtual float CloudCover(const Vector3& point, const Vector3& towardsLight) { return 0; }
  // The ground's and the water's surface height under a point.
  virtual float SurfaceHeight(float x, float z) { return 0.0f; }
  virtual float WaterSurfaceHeight(float x, float z) { return -1.0e10f; }
  // The weather and sea level advanced by game seconds.
  virtual void SimulateWeather(float seconds) {}
  // The weather's three temperatures `offsetDays` from now (negative: in
  // the past).
  virtual std::array<float, 3> Temperatures(float offsetDays) { return {0, 0, 0}; }
  // The terrain's level of detail taken again from the terrain grid, and
  // the object grid's cells loaded around the scene camera.
  virtual void RefreshTerrainDetail() {}
  virtual void PreloadObjectsAroundCamera() {}
  // The object lists around a place the camera jumped to.
  virtual void PreloadObjectsAround(const Vector3& position) {}
  // The world's sound sources of its "Sounds" class (null: none), handed
  // to the World.
  virtual void CreateWorldSoundSources(const ParamEntry* sounds) {}
  // The world file the landscape was loaded from; empty without one.
  virtual std::string WorldFileName() { return {}; }
  // Drops the one-frame debug shapes of the mask.
  virtual void FlushShapes(int mask) {}
};

// The installed landscape; never null.
WorldLandscape& TheWorldLandscape();
// Installs one (null: no landscape again) and returns the previous.
WorldLandscape* InstallWorldLandscape(WorldLandscape* landscape);
