// The Landscape's lighting queries: the weather's lighting tables, which
// the Landscape reaches through its Weather alone.

#include <optional>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "landscape/landscape.h"
#include "landscape/lighting_result.h"
#include "landscape/weather.h"

namespace landscape_lighting {
namespace {

// Coordinates at or below this mark a camera that was never placed.
constexpr float kUnplaced = -1e30f;

}  // namespace
}  // namespace landscape_lighting

bool Landscape::UseLightingNew() const { return _weather && _weather->UseLightingNew(); }

bool Landscape::GetLightingNew(LightingResult& result, float height, float sunSin, float cloud) const {
  return _weather && _weather->LightingNewAt(height, sunSin, cloud, result);
}

namespace landscape_lighting {
namespace {

float CameraHeight(const Landscape& landscape, const std::optional<Vector3>& camera) {
  if (!camera) return 0;
  if (camera->x <= kUnplaced || camera->y <= kUnplaced || camera->z <= kUnplaced) return 0;
  return camera->y - landscape.GetSeaLevel();
}

// The light the active table gives: the new one at the camera's height,
// else the old one.
LightingResult Lighting(const Landscape& landscape, float sunSin, float cloud, const std::optional<Vector3>& camera) {
  LightingResult result;
  if (landscape.UseLightingNew()) {
    landscape.GetLightingNew(result, CameraHeight(landscape, camera), sunSin, cloud);
    return result;
  }
  return landscape.GetWeather().LightingOldAt(sunSin, cloud);
}

}  // namespace
}  // namespace landscape_lighting

float Landscape::GetMainLightColors(Color& ambient, Color& diffuse, Color& sunColor, float sunSin, float cloud,
                                    const std::optional<Vector3>& camera) const {
  if (!_weather) return 1;
  const LightingResult light = landscape_lighting::Lighting(*this, sunSin, cloud, camera);
  ambient = light.ambient;
  diffuse = light.diffuse;
  sunColor = light.sunColor;
  return light.sunOrMoon;
}

void Landscape::GetSkyColors(Color& sky, Color& skyAroundSun, float sunSin, const std::optional<Vector3>& camera) const {
  if (!_weather) return;
  const LightingResult light = landscape_lighting::Lighting(*this, sunSin, 0, camera);
  sky = light.sky;
  skyAroundSun = light.skyAroundSun;
}

void Landscape::GetLightingLuminance(float sunSin, float cloud, float& desiredLuminanceCoef, float& luminanceRectCoef,
                                     const std::optional<Vector3>& camera) const {
  if (!_weather) return;
  const LightingResult light = landscape_lighting::Lighting(*this, sunSin, cloud, camera);
  desiredLuminanceCoef = light.desiredLuminanceCoef;
  luminanceRectCoef = light.luminanceRectCoef;
}
