/*
 * Advances overcast, fog and rain along straight lines towards their targets, and derives wind,
 * lightning, scene fog, cloud look and temperature from them. When a change falls due, a server
 * draws the next target and the rate that reaches it on time; elsewhere the values just follow the
 * rate they hold. Simulate fixes the order: the overcast step moves the shared clock weatherTime
 * and refreshes cloudOvercast_, which rain and lightning then read, and Publish comes last so that
 * it sends what this step drew. The table lookups at the end serve callers and change no weather.
 */
#include "weather/simulated_weather.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/math/color.h"
#include "core/noise/gradient_noise.h"
#include "landscape/landscape_world.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "weather/gradient_noise.h"

namespace {

constexpr float kDaysPerYear = 0.0027378509f;  // 1 / 365.25

// x - floor(x), the floor taken as the nearest integer to x - 0.5.
float Frac(float x) { return x - std::nearbyint(x - 0.5f); }

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Forecasts: the next one from 20 minutes to 6 hours 20 minutes on, the
// overcast moving by up to 0.5 and the fog by up to 0.2.
constexpr float kForecastSpread = 6 * 3600;
constexpr float kForecastShortest = 1200;
constexpr float kOvercastStep = 0.5f;
constexpr float kFogStep = 0.2f;
// Rain: the next change from 32 s to 992 s on; without enough overcast it
// dies out in 30 s.
constexpr float kRainSpread = 16 * 60;
constexpr float kRainShortest = 32;
constexpr float kRainDying = 30;
constexpr float kRainOvercast = 0.6f;
constexpr float kRainOvercastScale = 2.5000002f;
// Thunderbolts: five places tried, the noise walked in steps of 0.71409, up
// to 30 terrain cells from the camera and 5 m above the ground; none nearer
// than 300 m, and the far thunder from 1000 m on.
constexpr int kBoltCandidates = 5;
constexpr float kBoltNoiseStep = 0.71409f;
constexpr float kBoltSpreadCells = 30;
constexpr float kBoltHeightSpread = 5;
constexpr float kNearestBolt = 300;
constexpr float kFarBolt = 1000;
// A change of the overcast this small leaves the cloud and sky values.
constexpr float kOvercastStepApplied = 0.001f;

// The table's two settings around the overcast and the blend between them;
// outside the table the nearest one alone.
struct Bracket {
  // Both point into the table given to Around, so a bracket must be used up before that table is
  // reloaded or resized.
  const OvercastSetting* lower;
  const OvercastSetting* upper;
  float t;
};

// Needs a table that is not empty and ascends by overcast. The negated comparison also sends a NaN
// to the first entry. An x equal to an entry takes that entry as lower with t = 0; between entries
// at 0.3 and 0.5, x = 0.35 gives t = 0.25.
Bracket Around(const std::vector<OvercastSetting>& table, float x) {
  if (!(x >= table.front().overcast)) return {&table.front(), &table.front(), 0};
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    const OvercastSetting& lower = table[i];
    const OvercastSetting& upper = table[i + 1];
    if (x >= upper.overcast) continue;
    const float span = upper.overcast - lower.overcast;
    return {&lower, &upper, span > 0 ? (x - lower.overcast) / span : 0.0f};
  }
  return {&table.back(), &table.back(), 0};
}

float Blend(const Bracket& b, float OvercastSetting::*field) {
  return b.lower->*field + (b.upper->*field - b.lower->*field) * b.t;
}

}  // namespace

// One authority shared by all callers, built on the first call and kept until the program ends.
WeatherAuthority& SimulatedWeather::DefaultAuthority() {
  static WeatherAuthority authority;
  return authority;
}

SimulatedWeather::SimulatedWeather(WeatherAuthority& authority, const WeatherGround& ground)
    : authority_(authority), ground_(ground) {
  WeatherControls& c = MutableControls();
  c.overcast = WeatherComponent{0.3f, 0.3f, 1.0f / 3600};
  c.fog = WeatherComponent{0, 0, 1.0f / 3600};
  c.rain = WeatherComponent{0, 0, 1.0f};
  c.stormDensity = 0.8f;
  c.stormTime = 60;
  c.wind = Vector3(1, 0, 0);
  c.windMaxSpeed = 10;
  c.windSpeedOfChange = 1;
  c.windFnMin = 0.0001f;
  c.windFnMax = 1;
  c.weatherTime = static_cast<float>(TheLandscapeWorld().GameTime());
  // Zero is already due for a clock at or past 0, so a server draws its first forecast in the
  // first step with dt above 0.
  c.nextWeatherChange = 0;
  c.nextRainChange = 0;
  // Lies in the past, so the first storm needs no pause before its first bolt.
  nextLightning_ = c.weatherTime - 1;
  // Every lookup finds an entry before a configuration is loaded.
  tables_.overcast.emplace_back();
}

void SimulatedWeather::Simulate(float dt) {
  // With dt at 0 the clock and the weather stand still, but the scene fog is still recomputed,
  // since it also depends on the world's light and base visibility, and pending changes still go
  // out.
  if (dt > 0) {
    SimulateOvercastAndFog(dt);
    SimulateRain(dt);
    SimulateLightning();
  }
  SetSceneFog();
  if (dt > 0) SimulateWind();
  if (authority_.IsServer()) Publish();
}

void SimulatedWeather::SimulateOvercastAndFog(float dt) {
  WeatherControls& c = MutableControls();
  c.overcast.current = Clamp01(c.overcast.current + dt * c.overcast.rate);
  c.fog.current = Clamp01(c.fog.current + dt * c.fog.rate);
  c.weatherTime += dt;
  cloudTravel_ += dt * cloudSpeed_;
  if (authority_.IsServer() && c.nextWeatherChange <= c.weatherTime) {
    const float d = authority_.RandomFloat() * kForecastSpread + kForecastShortest;
    c.nextWeatherChange = c.weatherTime + d;
    // The new line starts from the old target rather than from the summed steps, so rounding does
    // not carry over from one forecast to the next.
    const float overcastWanted = c.overcast.target;
    c.overcast.current = overcastWanted;
    c.overcast.target = Clamp01(overcastWanted + (2 * authority_.RandomFloat() - 1) * kOvercastStep);
    // Taken from the clamped target, so the value arrives when the forecast ends and not earlier.
    // From 0.3, draws of 0.5 and 0.9 give d = 12000 s and a target of 0.7, hence about 0.000033
    // per second.
    c.overcast.rate = (c.overcast.target - overcastWanted) / d;
    const float fogWanted = c.fog.target;
    c.fog.current = fogWanted;
    c.fog.target = Clamp01(fogWanted + (2 * authority_.RandomFloat() - 1) * kFogStep);
    c.fog.rate = (c.fog.target - fogWanted) / d;
    c.forecastChanged = true;
  }
  ApplyOvercast(c.overcast.current, false);
}

void SimulatedWeather::SimulateRain(float dt) {
  WeatherControls& c = MutableControls();
  // The share of rain the clouds allow: 0 up to an overcast of 0.6, 0.5 at 0.8 and 1 at full
  // overcast.
  const float a = Clamp01((cloudOvercast_ - kRainOvercast) * kRainOvercastScale);
  c.rain.current = Clamp01(c.rain.current + dt * c.rain.rate);
  if (a <= 0) {
    // The fall's speed is set once, when the rain starts to die: set again
    // every step from what is left it would only halve it ever more slowly
    // and never end it.
    const bool dying = c.rain.target == 0 && c.rain.rate < 0;
    c.rain.target = 0;
    // Pushed on in every step without enough overcast, so once the clouds return a server waits
    // about 30 s before it draws new rain.
    c.nextRainChange = c.weatherTime + kRainDying;
    if (!dying || c.rain.current <= 0) c.rain.rate = -c.rain.current / kRainDying;
    return;
  }
  if (!authority_.IsServer() || c.nextRainChange > c.weatherTime) return;
  const float d = authority_.RandomFloat() * kRainSpread + kRainShortest;
  c.nextRainChange = c.weatherTime + d;
  constexpr float kSwing = 4.0f / 3.0f;
  // The swing is biased towards less rain: it rises only for draws above 1 - 0.375 * a, which is
  // 0.625 at a = 1 and 0.85 at a = 0.4. The return above leaves a positive, which keeps the
  // clamp's bounds in order.
  const float delta = std::clamp((2 * authority_.RandomFloat() - 1) * kSwing + (a - kSwing), -a, a);
  const float rainWanted = c.rain.target;
  c.rain.current = rainWanted;
  c.rain.target = Clamp01(rainWanted + delta);
  c.rain.rate = (c.rain.target - rainWanted) / d;
  c.forecastChanged = true;
}

// One noise value sets both speed and direction, so equal clocks and wind settings give equal wind
// without a random draw. With the constructor's settings n = 0.5 blows along +x at about 5, and n
// = 0.75 along +z at about 7.5. The vertical part is left as it was.
void SimulatedWeather::SimulateWind() {
  WeatherControls& c = MutableControls();
  const float n = std::clamp(GradientNoise1D(c.weatherTime * c.windSpeedOfChange * 0.0001f), 0.0001f, 1.0f);
  const float speed = (c.windFnMin + (c.windFnMax - c.windFnMin) * n) * c.windMaxSpeed;
  const float phi = 2 * std::numbers::pi_v<float> * n - std::numbers::pi_v<float>;
  c.wind = Vector3(speed * std::cos(phi), c.wind.y, speed * std::sin(phi));
}

void SimulatedWeather::SimulateLightning() {
  const WeatherControls& c = Controls();
  const float o = cloudOvercast_;
  const float threshold = c.stormDensity;
  if (o < threshold || c.weatherTime <= nextLightning_) return;
  thunder_->DropFinished();
  // The noise walk starts from the time left to the next forecast instead of a random draw, so the
  // same clock and forecast time give the same walk.
  float noise = c.nextWeatherChange - c.weatherTime;
  // At a threshold of 1 and full overcast this is 0 / 0, and a forecast
  // taken as it came may lie above 1: either is the heaviest storm.
  float d = (o - threshold) / (1 - threshold);
  if (!(d <= 1)) d = 1;
  // The heavy kind grows likelier with d: at a density of 0.8 and an overcast of 0.9, d is 0.5 and
  // noise below 0.5 picks it.
  const ThunderboltType& kind = Noise1Unit(kNoisePermutation, noise) >= d ? thunderboltNorm_ : thunderboltHeavy_;

  const Object* const camera = TheLandscapeWorld().CameraEntity();
  const Vector3 eye = camera != nullptr ? camera->GetVisualState().Position() : Vector3(0, 0, 0);
  const float spread = ground_.CellSize() * kBoltSpreadCells;
  Vector3 best(0, 0, 0);
  for (int candidate = 0; candidate < kBoltCandidates; ++candidate) {
    noise += kBoltNoiseStep;
    const float x = eye.x + Noise1(kNoisePermutation, noise) * spread;
    noise += kBoltNoiseStep;
    const float z = eye.z + Noise1(kNoisePermutation, noise) * spread;
    const float h = ground_.SurfaceY(x, z);
    // Of the places above height 0 the highest wins, the earlier one on a tie.
    if (h > best.y) best = Vector3(x, h, z);
  }
  Vector3 place(best.x, best.y + Noise1Unit(kNoisePermutation, noise) * kBoltHeightSpread, best.z);
  float distance2 = (place - eye).SquaredSize();
  if (distance2 < kNearestBolt * kNearestBolt) {
    const Vector3 away = place - eye;
    const float length = away.Size();
    // A bolt at the camera itself has no direction: it goes along x.
    const Vector3 u = length > 0 ? away * (1 / length) : Vector3(1, 0, 0);
    const float x = eye.x + kNearestBolt * u.x;
    const float z = eye.z + kNearestBolt * u.z;
    // The ground is read again because the moved spot has its own height, and the distance is then
    // renewed for the choice between near and far sound.
    place = Vector3(x, ground_.SurfaceY(x, z), z);
    distance2 = (place - eye).SquaredSize();
  }
  const SoundPars& sound = distance2 >= kFarBolt * kFarBolt ? kind.soundFar : kind.soundNear;
  const float scale = Noise1Range(kNoisePermutation, 1, 2, noise);
  LODShape* const model = kind.model.Get();
  const Ref<ThunderBolt> bolt(new ThunderBolt(model, scale, sound, thunder_));
  bolt->SetFrameScale(scale);
  const Vector3 centre = model != nullptr ? model->boundingCenter * scale : Vector3(0, 0, 0);
  bolt->SetFramePosition(place + centre);
  TheLandscapeWorld().AddEffect(*bolt);

  noise += kBoltNoiseStep;
  // The 0.001 keeps the pause finite when the overcast only just reaches the threshold. With
  // stormTime 60 and noise 0.5 the pause is about 30 s at d = 1, 60 s at d = 0.5 and 30000 s at d
  // = 0.
  const double pause = static_cast<double>(Noise1Unit(kNoisePermutation, noise)) * c.stormTime / (d + 0.001);
  nextLightning_ = static_cast<float>(static_cast<double>(c.weatherTime) + pause);
}

void SimulatedWeather::SetSceneFog() const {
  const LandscapeWorld& world = TheLandscapeWorld();
  const WeatherControls& c = Controls();
  const float rain = c.rain.current;
  // Full rain brings the visibility to 350 whatever the base; dim light then takes off up to a
  // quarter.
  const float b = (1 - rain) * world.BaseVisibility() + rain * 350;
  const float k = std::clamp(4 * world.MainLightDiffuse().r, 0.75f, 1.0f);
  const float a = k * b;
  const float clear = 1 - 0.95f * c.fog.current;
  float e = std::min(a, 900.0f) * clear;
  // Thick fog works on a visibility capped at 900, and the cap fades out as clear goes from 0.6 to
  // 1, so there is no jump. With a = 2000, no fog gives 2000, fog 0.2 about 1197 and full fog 45.
  if (clear > 0.6f) {
    const float f = (clear - 0.6f) * 2.5f;
    e = a * clear * f + (1 - f) * e;
  }
  // A visibility that is no number leaves the scene the shortest fog.
  e = std::isnan(e) ? 0.1f : std::clamp(e, 0.1f, 1000000.0f);
  world.SetSceneFog(e, e);
}

// The flags are cleared after sending, so overcast and rain changes drawn in one step go out as a
// single forecast. The update-now message goes first, while its mask is still set.
void SimulatedWeather::Publish() {
  WeatherControls& c = MutableControls();
  if (c.updateNow) {
    authority_.PublishUpdateNow(*this);
    c.updateNowMask = 0;
    c.updateNow = false;
  }
  if (c.forecastChanged) {
    authority_.PublishForecast(*this);
    c.forecastChanged = false;
  }
}

float SimulatedWeather::WaveHeight() const {
  if (tables_.overcast.empty()) return 0;
  return Blend(Around(tables_.overcast, skyOvercast_), &OvercastSetting::waves);
}

float SimulatedWeather::CloudDiffuse() const {
  if (tables_.overcast.empty()) return 0;
  return Blend(Around(tables_.overcast, Overcast()), &OvercastSetting::cloudDiffuse);
}

float SimulatedWeather::LightingOvercast() const {
  if (tables_.overcast.empty()) return 0;
  return Blend(Around(tables_.overcast, skyOvercast_), &OvercastSetting::lightingOvercast);
}

// Returns false and leaves out untouched when the table has no entry for these values, so the
// caller must check the result before reading it.
bool SimulatedWeather::LightingNewAt(float height, float sunSin, float cloud, LightingResult& out) const {
  const std::optional<LightingNewEntry> entry = tables_.lightingNew.Lookup(height, LightingOvercast(), sunSin);
  if (!entry) return false;
  out = entry->Convert(cloud);
  return true;
}

LightingResult SimulatedWeather::LightingOldAt(float sunSin, float cloud) const {
  return LookupOldLighting(tables_.lighting, LightingOvercast(), sunSin, cloud);
}

void SimulatedWeather::ApplyOvercast(float overcast, bool force) {
  const std::vector<OvercastSetting>& table = tables_.overcast;
  if (table.empty()) return;
  // Compared with the last applied overcast, not the last step's, so slow drift adds up: at
  // 0.000033 per second the clouds are refreshed about every 30 s. Comparing step with step would
  // never pass the limit.
  if (force || std::fabs(cloudOvercast_ - overcast) > kOvercastStepApplied) {
    cloudOvercast_ = overcast;
    const Bracket b = Around(table, overcast);
    clouds_.size = Blend(b, &OvercastSetting::size);
    clouds_.height = Blend(b, &OvercastSetting::height);
    clouds_.through = Clamp01(Blend(b, &OvercastSetting::through));
    clouds_.bright = Clamp01(Blend(b, &OvercastSetting::bright));
    clouds_.alpha = Clamp01(Blend(b, &OvercastSetting::alpha));
    cloudSpeed_ = Blend(b, &OvercastSetting::speed);
  }
  // The sky's textures follow the overcast on a process that draws; the
  // server keeps only the overcast they were chosen for.
  if (force || std::fabs(skyOvercast_ - overcast) > kOvercastStepApplied) skyOvercast_ = overcast;
}

// Replaces the tables but not the cloud values already derived from them; those change when
// ApplyOvercast is forced or the overcast has moved far enough.
void SimulatedWeather::LoadConfig(const ParamEntry& weatherClass) {
  tables_.Load(weatherClass);
  volFog_.Load(weatherClass);
  thunderboltNorm_.Load(*weatherClass.GetEntry("ThunderboltNorm"));
  thunderboltHeavy_.Load(*weatherClass.GetEntry("ThunderboltHeavy"));
  temperature_.dayMax.Load(weatherClass, "temperatureDayMax");
  temperature_.dayMin.Load(weatherClass, "temperatureDayMin");
  temperature_.nightMax.Load(weatherClass, "temperatureNightMax");
  temperature_.nightMin.Load(weatherClass, "temperatureNightMin");
  temperature_.overcastFactor = weatherClass.GetEntry("overcastTemperatureFactor")->GetFloat();
  temperature_.blackSurfaceDelta = weatherClass.GetEntry("blackSurfaceTemperatureDelta")->GetFloat();
  temperature_.whiteSurfaceDelta = weatherClass.GetEntry("whiteSurfaceTemperatureDelta")->GetFloat();
}

std::array<float, 3> SimulatedWeather::GetTemperature(float offsetDays) const {
  std::array<float, 3> out{};
  Temperatures(offsetDays, out);
  return out;
}

// Fills out with the air, black surface and white surface temperatures and returns the clearness
// of the sky. Though const, it overwrites dayFactor_ with the value for the time asked about,
// forecasts included.
float SimulatedWeather::Temperatures(float offsetDays, std::array<float, 3>& out) const {
  const LandscapeWorld& world = TheLandscapeWorld();
  const float overcast = Controls().overcast.current;
  const float year = Frac(world.YearFraction() + offsetDays * kDaysPerYear);
  const float dayMax = temperature_.dayMax.Evaluate(year);
  const float dayMin = temperature_.dayMin.Evaluate(year);
  const float nightMax = temperature_.nightMax.Evaluate(year);
  const float nightMin = temperature_.nightMin.Evaluate(year);
  const float timeOfDay = Frac(Frac(offsetDays) + world.DayFraction());
  // A triangle over the day: 0 at midnight, 0.5 at 6:00 and 18:00, 1 at noon.
  const float g = 1 - std::fabs(2 * timeOfDay - 1);
  dayFactor_ = g;
  const float hi = (1 - g) * nightMax + g * dayMax;
  const float lo = (1 - g) * nightMin + g * dayMin;
  const float k = temperature_.overcastFactor * (1 - overcast);
  // A clear sky pulls the low up to the high by day and the high down to the low by night. With hi
  // 20, lo 10 and a factor of 1, a clear noon gives 20 and a clear midnight 10, while full
  // overcast gives 15 at both.
  const float loSun = lo + (hi - lo) * k * g;
  const float hiSun = hi - (hi - loSun) * k * (1 - g);
  const float air = (hiSun + loSun) / 2;
  const float sunlit = dayFactor_ > 0.5f ? 1.0f : 0.0f;
  out[0] = air;
  out[1] = air + sunlit * temperature_.blackSurfaceDelta * (1 - overcast);
  out[2] = air + sunlit * temperature_.whiteSurfaceDelta * (1 - overcast);
  return 1 - overcast;
}

Ref<Weather> NewSimulatedWeather() {
  // Static so that it outlives the weather objects made here, which all share it.
  static NetworkWeatherAuthority network;
  return Ref<Weather>(new SimulatedWeather(network));
}
