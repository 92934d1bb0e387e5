#pragma once
// The running server's scene: it keeps the sun and moon of the game date
// at the World's latitude, so the main light (and with it the cloud cover
// of the landscape) and the scripts' moon and sun queries follow the day.
// It draws nothing.

#include "core/math/color.h"
#include "world/sun_moon.h"
#include "world/world_scene.h"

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

  const Color& SkyColor() const { return skyColor_; }
  const Color& SkyAroundSunColor() const { return skyAroundSun_; }

  const SunMoon& State() const { return sunMoon_; }

 private:
  SunMoon sunMoon_;
  Color skyColor_;
  Color skyAroundSun_;
};

// Installs one process-wide server scene as the World's scene.
ServerWorldScene& InstallServerWorldScene();
