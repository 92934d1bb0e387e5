#pragma once
// The seam through which lights reach the scene: its two light lists and
// the night factor of its sun and moon. The stand-in has no scene: it
// keeps no light and answers night factor 0, so only lights that shine by
// day are on.

#include <vector>

#include "core/links/llink.h"
#include "entities/lights/light.h"

class LODShape;

class SceneLights {
 public:
  virtual ~SceneLights() = default;
  // Whether a scene takes lights at all; the stand-in's does not.
  virtual bool HasScene() const { return false; }
  virtual void AddLight(Light& light) {}
  virtual void AddLightSecondary(Light& light) {}
  // 0 by day, 1 with the sun below the horizon.
  virtual float NightFactor() const { return 0; }
  // The model glow sprites are drawn with (null: none).
  virtual LODShape* PointLightShape() const { return nullptr; }
  // The cone model free reflectors are drawn with (null: none).
  virtual LODShape* ReflectorShape() const { return nullptr; }
};

// The scene's light lists: a light takes the first slot whose light died,
// else goes at the end. The links clear themselves when a light dies.
class SceneLightList {
 public:
  void Add(Light& light);
  // The lights alive, in slot order.
  std::vector<Light*> Alive() const;
  // Visits the lights alive in slot order, allocating nothing.
  template <class Visit>
  void ForEachAlive(Visit&& visit) const {
    for (const LLink<Light>& link : links_) {
      if (Light* const light = link.Get()) visit(*light);
    }
  }
  size_t Slots() const { return links_.size(); }
  void Clear() { links_.clear(); }

 private:
  std::vector<LLink<Light>> links_;
};

// The installed scene lights; never null.
SceneLights& TheSceneLights();
// Installs one (null: the stand-in) and returns the previous.
SceneLights* InstallSceneLights(SceneLights* lights);
