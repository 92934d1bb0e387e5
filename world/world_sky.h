#pragma once
// The newer engine's sky as the World hands it the time of day. The engine
// passes its sky to World::UpdateSkyTime at the start of its simulation.

#include "core/math/vector3.h"

class WorldSky {
 public:
  virtual ~WorldSky() = default;
  // Without a renderer the sky takes no time.
  virtual bool HasActiveRenderer() const = 0;
  virtual void SetTime(float engineSeconds, float timeScale, float timeOfDay,
                       const Vector3& lightDirection, float lightIntensity) = 0;
};
