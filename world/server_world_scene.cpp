#include "world/server_world_scene.h"

#include <optional>

#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace server_world_scene {

// Where a world class names no latitude, and without a World.
constexpr float kDefaultLatitude = -0.69813174f;

}  // namespace server_world_scene

void ServerWorldScene::SetLightingTable(const ParamEntry* lighting) {
  sunMoon_.SetDefaults();
  if (lighting != nullptr) sunMoon_.LoadConfig(*lighting);
}

void ServerWorldScene::UpdateSunMoon() {
  const World* const world = GetWorld();
  const float latitude = world != nullptr ? world->Latitude() : server_world_scene::kDefaultLatitude;
  const Clock& date = TheGameGlobals().dateClock;
  sunMoon_.CalculateDirections(latitude, date.Year(), date.TimeInYear(), date.TimeOfDay());
}

bool ServerWorldScene::SunMoonState(Vector3& sunDirection, Vector3& moonDirection, float& sunOrMoon) {
  sunDirection = sunMoon_.SunDirection();
  moonDirection = sunMoon_.MoonDirection();
  sunOrMoon = sunMoon_.SunOrMoon();
  return true;
}

bool ServerWorldScene::MainLight(Vector3& direction, float& intensity) {
  direction = sunMoon_.MainLightDirection();
  intensity = sunMoon_.SunOrMoon() >= 0.5f ? 1.0f : sunMoon_.MoonIntensity();
  return true;
}

void ServerWorldScene::RecalculateLighting() {
  WorldScene::RecalculateLighting();
  const Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return;
  const float sunSin = -sunMoon_.SunDirection().y;
  const float cloud = CloudCover() * landscape->GetWeather().Clouds().alpha;
  Color ambient, diffuse, sunColor;
  const float sunOrMoon = landscape->GetMainLightColors(ambient, diffuse, sunColor, sunSin, cloud, std::nullopt);
  sunMoon_.SetLighting(ambient, diffuse, sunColor, sunOrMoon);
  landscape->GetSkyColors(skyColor_, skyAroundSun_, sunSin, std::nullopt);
}

ServerWorldScene& InstallServerWorldScene() {
  static ServerWorldScene scene;
  InstallWorldScene(&scene);
  return scene;
}
