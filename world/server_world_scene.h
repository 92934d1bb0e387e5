#pragma once
// The running server's scene: it keeps the sun and moon of the game date
// at the World's latitude, so the main light (and with it the cloud cover
// of the landscape) and the scripts' moon and sun queries follow the day.
// It draws nothing.

#include <atomic>
#include <memory>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "entities/lights/scene_lights.h"
#include "weather/thunderbolt_light.h"
#include "world/sun_moon.h"
#include "world/world_scene.h"

// The scene's two light lists and the night factor of its sun and moon;
// the server keeps them but draws nothing.
class ServerSceneLights final : public SceneLights {
 public:
  explicit ServerSceneLights(const SunMoon& sunMoon) : sunMoon_(sunMoon) {}
  void AddLight(Light& light) override { lights_.Add(light); }
  void AddLightSecondary(Light& light) override { secondary_.Add(light); }
  float NightFactor() const override { return sunMoon_.NightFactor(); }

  const SceneLightList& Lights() const { return lights_; }
  const SceneLightList& SecondaryLights() const { return secondary_; }

 private:
  const SunMoon& sunMoon_;
  SceneLightList lights_;
  SceneLightList secondary_;
};

// A thunderbolt's flash as a point light of the scene: white colours until
// set, in both light lists while it lives.
class SceneThunderboltLight final : public ThunderboltLight {
 public:
  std::unique_ptr<ThunderboltLightPoint> Make(const Vector3& position, const Color& diffuse, const Color& ambient,
                                               float brightness) override;

 private:
  std::atomic<bool> firstFlashReported_{false};
};

class ServerWorldScene final : public WorldScene {
 public:
  // The world's "Lighting" class sets the sun and moon's colours and
  // angles; without one they are the defaults.
  void SetLightingTable(const ParamEntry* lighting) override;
  // The directions for the date clock, at the World's latitude (-40
  // degrees without a World).
  void UpdateSunMoon() override;
  bool SunMoonState(Vector3& sunDirection, Vector3& moonDirection, float& sunOrMoon) override;
  // The main light travels along the sun and moon's main light direction;
  // it shines fully by day and by the moon's intensity at night.
  bool MainLight(Vector3& direction, float& intensity) override;
  // The base's cloud cover, then the landscape's lighting tables at the
  // sun's elevation with that cover times the clouds' alpha: the colours
  // and the sun-to-moon value go to the sun and moon, the sky colours are
  // kept. The server's scene has no camera, so the new table is read at
  // the sea's height.
  void RecalculateLighting() override;
  // The sun and moon's adaptation under the last sky colour. The server
  // has no near camera to test the sun's visibility from: the sun counts
  // as seen.
  float AutomaticEyeAccommodation(const Vector3& view) override;

  const Color& SkyColor() const { return skyColor_; }
  const Color& SkyAroundSunColor() const { return skyAroundSun_; }

  const SunMoon& State() const { return sunMoon_; }
  ServerSceneLights& Lights() { return lights_; }

 private:
  SunMoon sunMoon_;
  ServerSceneLights lights_{sunMoon_};
  Color skyColor_;
  Color skyAroundSun_;
};

// Installs one process-wide server scene as the World's scene, its lights
// as the scene's lights, and the thunderbolts' lights into them.
ServerWorldScene& InstallServerWorldScene();
