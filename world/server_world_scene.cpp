/*
 * Ties one sun and moon state to the game clock, the lighting table and the landscape's weather.
 * UpdateSunMoon turns the two directions, and RecalculateLighting reads the sun's height from
 * them, so the directions have to be current first. The landscape's colours and sun-to-moon value
 * go back into the same state, which the main light and eye accommodation queries then read.
 * Thunderbolt flashes join whatever scene lights are installed, and InstallServerWorldScene makes
 * those this scene's own.
 */
#include "world/server_world_scene.h"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "entities/lights/light_point.h"

#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace server_world_scene {

// Where a world class names no latitude, and without a World.
constexpr float kDefaultLatitude = -0.69813174f;

}  // namespace server_world_scene

void ServerWorldScene::SetLightingTable(const ParamEntry* lighting) {
  // The reset comes first because a table replaces just the angles and the five configured
  // colours; the light's own colours and the sun-to-moon value return to their defaults either
  // way.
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
  // Without a Landscape the colours of the last recalculation stay in force.
  if (landscape == nullptr) return;
  // Directions point the way the light travels, so the negated y is the sine of the sun's
  // elevation: y = -0.5 gives 0.5, a sun 30 degrees up.
  const float sunSin = -sunMoon_.SunDirection().y;
  const float cloud = CloudCover() * landscape->GetWeather().Clouds().alpha;
  Color ambient, diffuse, sunColor;
  const float sunOrMoon = landscape->GetMainLightColors(ambient, diffuse, sunColor, sunSin, cloud, std::nullopt);
  sunMoon_.SetLighting(ambient, diffuse, sunColor, sunOrMoon);
  landscape->GetSkyColors(skyColor_, skyAroundSun_, sunSin, std::nullopt);
}

namespace server_world_scene {
namespace {

// The flash's point light, which the bolt keeps by a counted reference.
class FlashLight final : public ThunderboltLightPoint {
 public:
  explicit FlashLight(Ref<LightPoint> light) : light_(std::move(light)) {}
  void SetColors(const Color& diffuse, const Color& ambient) override {
    light_->SetDiffuse(diffuse);
    light_->SetAmbient(ambient);
  }
  Color Diffuse() const override { return light_->Diffuse(); }
  Color Ambient() const override { return light_->Ambient(); }

 private:
  Ref<LightPoint> light_;
};

}  // namespace
}  // namespace server_world_scene

std::unique_ptr<ThunderboltLightPoint> SceneThunderboltLight::Make(const Vector3& position, const Color& diffuse,
                                                                    const Color& ambient, float brightness) {
  Ref<LightPoint> light(new LightPoint(diffuse, ambient));
  light->SetBrightness(brightness);
  Matrix4 frame = kIdentityMatrix4;
  frame.position = position;
  light->Frame().SetTransform(frame);
  light->SetWorldTransform(kIdentityMatrix4);
  SceneLights& scene = TheSceneLights();
  scene.AddLight(*light);
  scene.AddLightSecondary(*light);
  // An admin sees once that storms strike and light the scene.
  if (!firstFlashReported_.exchange(true)) {
    // The exchange reads and sets the flag in one step, so of several bolts made at once just one
    // gets here.
    LstF("Thunderbolt lights: the first flash lit the scene at %.1f, %.1f, %.1f (said once)", position.x, position.y,
         position.z);
  }
  return std::make_unique<server_world_scene::FlashLight>(std::move(light));
}

float ServerWorldScene::AutomaticEyeAccommodation(const Vector3& view) {
  // The default visibility of 1 and 1 cancels the glare term, so the exposure is 1 here and the
  // result depends on the lit amount alone.
  return sunMoon_.EyeAccommodation(view, 1.0f, skyColor_, SunMoon::SunVisibility{});
}

ServerWorldScene& InstallServerWorldScene() {
  // Function statics keep the installed pointers valid after the return, and a repeated call
  // installs the same objects again.
  static ServerWorldScene scene;
  static SceneThunderboltLight thunderboltLight;
  InstallWorldScene(&scene);
  InstallSceneLights(&scene.Lights());
  InstallThunderboltLight(&thunderboltLight);
  return scene;
}
