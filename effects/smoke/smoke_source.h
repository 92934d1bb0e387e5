#pragma once
// A column of smoke (a burning wreck's): a cloudlet source with its own
// fade-in, full and fade-out phases and a density. It emits only where a
// camera is near, so on a server it runs its phases and emits nothing.

#include "effects/smoke/cloudlet_source.h"

class SmokeSource : public CloudletSource {
 public:
  // No shape and an interval of 0.3 s, then the class's values.
  explicit SmokeSource(const ParamEntryPtr& cls);

  void Load(const ParamEntryPtr& cls);
  // Values not above 0 are ignored; the interval follows the density.
  void SetDensity(float density);
  // The spread, the rise and the puff size (at most 1.5) follow the size.
  void SetSize(float size);
  // True once every phase has run out; the velocity is not used.
  bool Simulate(const Vector3& position, const Vector3& velocity, float deltaT);
  LSError Serialize(ParamArchive& archive) override;

  Vector3 speed;
  float density = 1.0f;
  float size = 1.0f;
  float sourceSize = 0.0f;
  // The current phase's factor of the density.
  float inOutDensity = 1.0f;
  float timeToLive = 0.0f;
  float in = 0.0f;
  float inTime = 0.0f;
  float invIn = 0.0f;
  float out = 0.0f;
  float outTime = 0.0f;
  float invOut = 0.0f;
};
