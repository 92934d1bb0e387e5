/*
 * Turns a visibility distance into fog that thickens with distance, and hands the engine the
 * scene's fog, sky, sea and camera values. A new visibility enters through SetFogVisibility, which
 * drops small changes; UpdateFog then derives the view distance, asks EngineProperties for start,
 * end and coefficient, and fills the fog tables from them. Lookups afterwards need just a squared
 * distance. The view distance is written to the game globals, which the rest of the program
 * shares, so an update here reaches beyond the fog.
 */
#include "scene/scene_fog.h"

#include <algorithm>
#include <cmath>

#include "landscape/landscape.h"
#include "scene/scene.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace scene_fog {
namespace {

// ln 0.04: the fog's density near the ground at short visibility.
constexpr float kShortFogExponent = -3.218876f;
constexpr float kLongFogExponent = -0.8f;
constexpr float kWaveA = 0.04f;
constexpr float kWaveB = 0.02f;

// The fraction of the visibility where the fog starts.
float StartFraction(float v) {
  // The fraction climbs from 0.5 at 2000 to 0.9 at 10000, so 6000 gives 0.7 and the fog starts at
  // 4200.
  if (v < 2000.0f) return 0.5f;
  if (v > 10000.0f) return 0.9f;
  return 0.5f + (v - 2000.0f) * 1.25e-4f * 0.39999998f;
}

}  // namespace
}  // namespace scene_fog

HorizonParams HorizonParamsFor(float v, const HazeValues& haze) {
  using namespace scene_fog;
  float range = 0.0f;
  float exponent = 0.0f;
  if (v > 10000.0f) {
    range = v;
    exponent = kLongFogExponent;
  } else if (v >= 300.0f) {
    // The range stays fixed here, so the coefficient is the same -0.00008 from 300 to 10000.
    range = 10000.0f;
    exponent = kLongFogExponent;
  } else if (v > 200.0f) {
    // Blends the short and long rules so that both ends join without a jump: 250 gives t = 0.5,
    // range 5100 and exponent about -2.01.
    const float t = (v - 200.0f) * 0.01f;
    range = t * 9800.0f + 200.0f;
    exponent = t * 2.418876f + kShortFogExponent;
  } else {
    range = v;
    exponent = kShortFogExponent;
  }
  HorizonParams params;
  params.start = StartFraction(v) * v;
  params.end = v;
  params.coef = exponent / range;
  const float h = haze.defaultHazeDistance;
  // Leaves the coefficient alone up to the haze distance and thins it beyond: h = 5000 at v =
  // 10000 halves it.
  if (h > 0.0f) params.coef *= h / std::max(v, h);
  const float f = haze.hazeFogCoef;
  const float g = haze.hazeDistCoef;
  // Replaces everything worked out above. The exponential then equals f at distance g * v: f =
  // 0.5, g = 0.5 and v = 1000 give 0.5 at 500.
  if (f > 0.0f && g > 0.0f && g * v > 0.0f) params.coef = std::log(f) / (g * v);
  return params;
}

float FogAmount(float distance, float start, float end, float coef) {
  // Linear clearing between start and end times an exponential. With start 500, end 1000 and coef
  // -0.00008, distance 750 gives 1 - 0.5 * 0.942 = 0.53. An empty span counts as no clearing.
  const float span = end - start;
  const float clear = span != 0.0f ? std::clamp((end - distance) / span, 0.0f, 1.0f) : 0.0f;
  return 1.0f - clear * std::exp(distance * coef);
}

void FogTable::Build(float start, float end, float coef, Function function) {
  start2_ = start * start;
  end2_ = end * end;
  invEnd2_ = end2_ > 0.0f ? 255.0f / end2_ : 0.0f;
  for (size_t i = 0; i < table_.size(); ++i) {
    // Entries are even in squared distance, which spares Lookup a square root but makes the near
    // steps wide: with end 1000, entry 1 is already at about 63.
    const float distance = std::sqrt(static_cast<float>(i) * (1.0f / 255.0f) * end2_);
    const float amount = std::rint(function(distance, start, end, coef) * 255.0f);
    table_[i] =
        static_cast<uint8_t>(std::isnan(amount) ? 255.0f : std::clamp(amount, 0.0f, 255.0f));
  }
  // Full fog at the end, whatever the function gave, so geometry cut off there does not show.
  table_.back() = 255;
}

uint8_t FogTable::Lookup(float distance2) const {
  // Taking off a half before rounding favours the nearer entry: 10.7 becomes 10.2 and reads entry
  // 10.
  const float index = std::rint(distance2 * invEnd2_ - 0.5f);
  const float clamped = std::isnan(index) ? 255.0f : std::clamp(index, 0.0f, 255.0f);
  return table_[static_cast<size_t>(clamped)];
}

void EngineProperties::GetWaveParams(float& a, float& b, float& c) const {
  a = scene_fog::kWaveA;
  b = scene_fog::kWaveB;
  const Landscape* const landscape = scene_.GetLandscape();
  c = landscape != nullptr ? landscape->GetWaveHeight() * 0.5f : 0.0f;
}

const Vector3& EngineProperties::GetCameraPosition() const {
  return scene_.GetCamera().Position();
}

const Vector3& EngineProperties::GetCameraDirection() const {
  // Kept in a member because a reference is returned; the next call overwrites it.
  direction_ = scene_.GetCamera().Orientation().Direction();
  return direction_;
}

void EngineProperties::GetFogParams(EngineFogParams& out) const {
  const Landscape* const landscape = scene_.GetLandscape();
  const float w = landscape != nullptr ? landscape->_clutterDist : 0.0f;
  const float d = TheGameGlobals().visibility.nearDistance;
  const auto inverse = [](float value) { return value != 0.0f ? 1.0f / value : 0.0f; };
  out.values[0] = 0.6f * w;
  out.values[1] = d;
  out.values[2] = w;
  out.values[3] = 0.0f;
  out.values[4] = inverse(0.4f * w);
  // The inverse of the span from values[0] to values[2]: w = 100 gives 60, 100 and 1 / 40. A zero
  // span gives 0.
  out.values[5] = inverse(d - std::max(0.2f * d, 400.0f));
  out.values[6] = inverse(0.7f * w);
  out.values[7] = 0.0f;
}

float EngineProperties::GetSeaLevel() const {
  const Landscape* const landscape = scene_.GetLandscape();
  return landscape != nullptr ? landscape->GetSeaLevel() : 0.0f;
}

void EngineProperties::GetSkyColors(Color& first, Color& second) const {
  const Landscape* const landscape = scene_.GetLandscape();
  if (landscape == nullptr) {
    first = kWhite;
    second = kWhite;
    return;
  }
  if (landscape->UseLightingNew()) {
    first = scene_.Lighting().sky;
    second = scene_.Lighting().skyAroundSun;
    return;
  }
  landscape->GetSkyColors(first, second, -scene_.MainLightState().SunDirection().y, std::nullopt);
}

float EngineProperties::GetWaterGridScale() const {
  const Landscape* const landscape = scene_.GetLandscape();
  return landscape != nullptr ? static_cast<float>(landscape->GetWaterSegmentSize()) : 1.0f;
}

EngineHorizonParams EngineProperties::GetHorizonParams(float distance) const {
  const Landscape* const landscape = scene_.GetLandscape();
  HazeValues haze;
  haze.defaultHazeDistance = scene_.WorldHazeDistance();
  if (landscape != nullptr) {
    haze.hazeFogCoef = landscape->HazeFogCoef();
    haze.hazeDistCoef = landscape->HazeDistCoef();
  }
  const HorizonParams params = HorizonParamsFor(distance, haze);
  return {params.coef, params.start, params.end};
}

void Scene::SetFogVisibility(float visibility, float toApply) {
  // Small changes of the weather's visibility leave the view distances.
  constexpr float kRecomputeStep = 3.0f;
  fogVisibility_ = visibility;
  // Compares with the last applied value, not the last one passed in, so slow drift adds up: after
  // 100, values 101 and 102 are skipped and 103 is applied.
  if (!(std::abs(toApply - fogVisibilityApplied_) >= kRecomputeStep)) return;
  fogVisibilityApplied_ = toApply;
  if (World* const world = GetWorld(); world != nullptr && &TheWorldScene() == this) {
    world->UpdateVisibilityDistances();
  } else {
    UpdateFog();
  }
}

void Scene::UpdateFog() {
  // The fog never comes nearer than 20 m beyond the visibility it follows.
  constexpr float kFogMargin = 20.0f;
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  const float v = std::min(fogVisibilityApplied_ + kFogMargin, visibility.wantedViewDistance);
  visibility.currentViewDistance = v;
  // Taking the margin off again ends the fog 20 m before the view distance: an applied 500 gives a
  // view of 520 and fog ending at 500, if the wanted distance allows it.
  const EngineHorizonParams params = engineProperties_->GetHorizonParams(v - kFogMargin);
  fogCoef_ = params.first;
  fogStart_ = params.second;
  fogMaxRange_ = params.distance;
  fogTable_.Build(fogStart_, fogMaxRange_, fogCoef_);
  fogTable2_.Build(fogStart_, fogMaxRange_, fogCoef_);
}

bool Scene::IsCameraUnderSeaSurface() const {
  if (landscape_ == nullptr || !camera_.HasPosition()) return false;
  const Vector3& position = camera_.Position();
  // Uses the surface height at the camera's own x and z, not one level for the whole sea.
  return position.y < landscape_->SeaSurfaceY(position.x, position.z);
}
