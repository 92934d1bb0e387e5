#pragma once
// What the engine asks the scene about water, fog, the sky and the camera.
// The defaults here are what the engine sees before a scene installs its
// own properties (Engine::SetSceneProperties): still water, no fog, a white
// sky, the camera at the origin.

#include "core/math/color.h"
#include "core/math/vector3.h"

// The water's animation state at a place and time.
struct EngineWaterAnimation {
  float values[4] = {};
};

struct EngineSeaLevelInfo {
  float values[4] = {};
};

struct EngineFogParams {
  float values[8] = {};
};

struct EngineHorizonParams {
  float first = 0.0f;
  float second = 0.0f;
  float distance = 0.0f;
};

class EngineSceneProperties {
 public:
  virtual ~EngineSceneProperties() = default;
  virtual void GetWaterAnimation(EngineWaterAnimation& out, float x, float z, float time) const {}
  virtual void GetWaveParams(float& a, float& b, float& c) const {
    a = 0.02f;
    b = 0.02f;
    c = 0.5f;
  }
  virtual const Vector3& GetCameraPosition() const;
  virtual const Vector3& GetCameraDirection() const;
  virtual void GetSeaLevelInfo(EngineSeaLevelInfo& out) const { out = {}; }
  virtual void GetFogParams(EngineFogParams& out) const { out = {}; }
  virtual float GetSeaLevel() const { return 0.0f; }
  virtual void GetSkyColors(Color& first, Color& second) const {
    first = kWhite;
    second = kWhite;
  }
  virtual float GetWaterGridScale() const { return 1.0f; }
  virtual EngineHorizonParams GetHorizonParams(float distance) const {
    return {-0.00062383f, 0.0f, distance};
  }
};

// The one default instance.
EngineSceneProperties& DefaultEngineSceneProperties();
