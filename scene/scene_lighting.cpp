// The main light recalculated from the weather, the time of day and the
// landscape: the sun and moon's colours, the lighting sample, the eye's
// desired luminance and the two light colours the frame uses.

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "scene/scene.h"

namespace scene_lighting {
namespace {

Color Scaled(const Color& base, const Color& multiplier, const Color& scale) {
  return Color(base.r * multiplier.r * scale.r, base.g * multiplier.g * scale.g,
               base.b * multiplier.b * scale.b, 1.0f);
}

}  // namespace
}  // namespace scene_lighting

void Scene::RecalculateLighting(float cloudShadowWeight) {
  const ProfilerScope scope("RecalculateLighting", "Scene::RecalculateLighting");
  Color multiplier = kWhite;
  if (landscape_ != nullptr) {
    // 2. Held while read: the weather may be replaced by the landscape.
    const Ref<Weather> weather(&landscape_->GetWeather());
    const float cloudAlpha = std::clamp(weather->Clouds().alpha, 0.0f, 1.0f);
    // 3. A camera not yet placed sees from the origin.
    const Vector3 viewpoint = camera_.HasPosition() ? camera_.Position() : Vector3();
    const float cover = landscape_->CloudCover(viewpoint, -mainLight_.MainLightDirection());
    // 4.
    cloudBlend_ = cover * cloudShadowWeight * cloudAlpha;
    const float sunHeight = -mainLight_.SunDirection().y;
    const std::optional<Vector3> camera =
        camera_.HasPosition() ? std::optional<Vector3>(camera_.Position()) : std::nullopt;
    float desiredLuminance = 1.0f;
    if (landscape_->UseLightingNew()) {
      // 5.
      const float height = camera ? camera->y - landscape_->GetSeaLevel() : 0.0f;
      landscape_->GetLightingNew(lighting_, height, sunHeight, cloudBlend_);
      mainLight_.SetLighting(lighting_.ambient, lighting_.diffuse, lighting_.sunColor,
                             lighting_.sunOrMoon);
      multiplier = lighting_.sky;
      desiredLuminance = lighting_.desiredLuminanceCoef;
    } else {
      // 6. The lighting sample keeps what the table wrote last.
      Color ambient;
      Color diffuse;
      Color sunColor;
      const float sunOrMoon = landscape_->GetMainLightColors(ambient, diffuse, sunColor, sunHeight,
                                                             cloudBlend_, camera);
      mainLight_.SetLighting(ambient, diffuse, sunColor, sunOrMoon);
      Color second;
      landscape_->GetSkyColors(multiplier, second, sunHeight, camera);
      float rectCoef = 0.0f;
      landscape_->GetLightingLuminance(sunHeight, cloudBlend_, desiredLuminance, rectCoef, camera);
    }
    // 7. A script's coefficient of 0 or more holds; negative is automatic.
    if (engine_ != nullptr) {
      const float scripted = landscape_->ScriptCoefficients().desiredLuminanceCoef;
      engine_->SetAdaptationFloor(scripted >= 0.0f ? scripted : desiredLuminance);
      engine_->SetAdaptation(0.0f, 0.0f);
    }
  }
  lightingMultiplier_ = multiplier;
  // 9. and 10.
  const Color scale = engine_ != nullptr ? engine_->ModulateColor() : kWhite;
  lightColor_ = scene_lighting::Scaled(skyColor_, multiplier, scale);
  lightTopColor_ = scene_lighting::Scaled(skyTopColor_, multiplier, scale);
  if (engine_ != nullptr)
    engine_->SetLightColors(lightColor_, lightTopColor_, mainLight_.NightFactor());
}

float Scene::MainLightShadowStrength() const {
  return std::abs((mainLight_.SunOrMoon() - 0.5f) * 2.0f);
}
