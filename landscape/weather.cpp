/*
 * Changes the weather controls on request and keeps the process-wide weather factory and weather
 * module. Overcast, fog and rain go through SetTarget, which either plans a move at a fixed rate
 * or sets the value at once and flags it for the next update; the two SetNext functions re-time a
 * move towards a target already set. Nothing here advances the clock or the current values. With
 * IsPresent false the controls stay as they are.
 */
#include "landscape/weather.h"

#include <algorithm>
#include <cmath>

namespace {
WeatherModule* installedModule = nullptr;

// A change this small leaves the overcast's lighting as it was evaluated.
constexpr float kOvercastEvaluationStep = 0.001f;
// Both the shortest wind vector accepted and the lower bound for the speed and the maximum speed.
constexpr float kSmallestWind = 0.1f;
constexpr float kShortestPlan = 1.0f;
}  // namespace

// Overcast and fog pass the same nextChange, so the later call of the two decides that date. For
// example, moving from 0.2 to 0.8 in 60 s at clock 100 with a minDuration of 30 gives a rate of
// 0.01 per second and a next change at 190.
void Weather::SetTarget(WeatherComponent& component, float value, float& nextChange, float time,
                        float minDuration, int32_t bit) {
  value = std::clamp(value, 0.0f, 1.0f);
  minDuration = std::max(minDuration, 0.0f);
  if (time > 0) {
    component.target = value;
    component.rate = (value - component.current) / time;
    nextChange = controls_.weatherTime + time + minDuration;
    return;
  }
  component.target = value;
  component.current = value;
  component.rate = 0;
  nextChange = controls_.weatherTime + minDuration;
  controls_.updateNow = true;
  // The bits add up, so several components set at once between two steps are all marked.
  controls_.updateNowMask |= bit;
}

void Weather::SetOvercast(float value, float time, float minDuration) {
  if (!IsPresent()) return;
  SetTarget(controls_.overcast, value, controls_.nextWeatherChange, time, minDuration,
            WeatherControls::kOvercastBit);
  const float target = controls_.overcast.target;
  // The lighting follows the target, not the moving current value, so one evaluation serves a
  // whole transition. evaluatedOvercast_ starts at -1, outside the clamped range, so a first
  // target of 0 is evaluated too.
  if (std::abs(target - evaluatedOvercast_) > kOvercastEvaluationStep) {
    evaluatedOvercast_ = target;
    EvaluateOvercast(target);
  }
}

void Weather::SetFog(float value, float time, float minDuration) {
  if (!IsPresent()) return;
  SetTarget(controls_.fog, value, controls_.nextWeatherChange, time, minDuration,
            WeatherControls::kFogBit);
}

void Weather::SetRain(float value, float time, float minDuration) {
  if (!IsPresent()) return;
  SetTarget(controls_.rain, value, controls_.nextRainChange, time, minDuration,
            WeatherControls::kRainBit);
}

void Weather::SetStorm(float density, float time) {
  if (!IsPresent()) return;
  controls_.stormDensity = std::clamp(density, 0.0f, 1.0f);
  controls_.stormTime = time;
}

void Weather::SetNextWeatherChange(float seconds) {
  if (!IsPresent()) return;
  seconds = std::max(seconds, kShortestPlan);
  // Overcast and fog share one change date, so both rates are recomputed to arrive together.
  for (WeatherComponent* component : {&controls_.overcast, &controls_.fog})
    component->rate = (component->target - component->current) / seconds;
  controls_.nextWeatherChange = controls_.weatherTime + seconds;
}

void Weather::SetNextRainChange(float seconds) {
  if (!IsPresent()) return;
  // The commands pass at least a second; a shorter plan would divide by
  // nothing.
  seconds = std::max(seconds, kShortestPlan);
  controls_.rain.rate = (controls_.rain.target - controls_.rain.current) / seconds;
  controls_.nextRainChange = controls_.weatherTime + seconds;
}

void Weather::SetWindVector(const Vector3& wind) {
  if (!IsPresent()) return;
  const float length = wind.Size();
  // Written as a negated comparison so that a NaN length is turned away as well.
  if (!(length >= kSmallestWind)) return;
  // The wind blows level: its length is kept along the horizontal
  // direction, and a vertical vector has none to take.
  const Vector3 level(wind.x, 0, wind.z);
  const float levelLength = level.Size();
  if (!(levelLength > 0)) return;
  // With a maximum of 20, the wind (3, 4, 0) has length 5 and level length 3, so it is scaled by
  // 5/3 to (5, 0, 0).
  controls_.wind = level * (std::min(length, controls_.windMaxSpeed) / levelLength);
}

void Weather::SetWind(float speed) {
  if (!IsPresent()) return;
  const float length = controls_.wind.Size();
  if (!(length > 0)) return;
  // The upper bound is raised to the lower one if need be, because std::clamp requires its bounds
  // in order.
  const float limited = std::clamp(speed, kSmallestWind, std::max(controls_.windMaxSpeed, kSmallestWind));
  controls_.wind = controls_.wind * (limited / length);
}

void Weather::SetWindMaxSpeed(float speed) {
  if (!IsPresent() || speed == controls_.windMaxSpeed) return;
  // The current wind is not shortened here; the new limit counts from the next SetWind or
  // SetWindVector.
  controls_.windMaxSpeed = std::max(speed, kSmallestWind);
}

void Weather::SetWindSpeedOfChange(float value) {
  if (!IsPresent()) return;
  controls_.windSpeedOfChange = std::clamp(value, 1.0f, 10000.0f);
}

void Weather::SetWindFnMin(float value) {
  if (!IsPresent() || value == controls_.windFnMin) return;
  // A minimum above the maximum stops at the maximum, which keeps the two in order.
  controls_.windFnMin = value < 0.0001f ? 0.0001f : std::min(value, controls_.windFnMax);
}

void Weather::SetWindFnMax(float value) {
  if (!IsPresent() || value == controls_.windFnMax) return;
  controls_.windFnMax = value >= controls_.windFnMin ? std::min(value, 1.0f) : controls_.windFnMin;
}

void Weather::ResetRainAndWind() {
  if (!IsPresent()) return;
  controls_.rain = WeatherComponent{};
  controls_.nextRainChange = 0;
  // A non-zero vector matters here: SetWind can only scale an existing direction.
  controls_.wind = Vector3(1, 0, 0);
}

void Weather::MarkForecastChanged() {
  if (IsPresent()) controls_.forecastChanged = true;
}

void Weather::TakeOvercast(float wanted, float current) {
  if (!IsPresent()) return;
  controls_.overcast.target = wanted;
  controls_.overcast.current = current;
}

void Weather::TakeFog(float wanted, float current) {
  if (!IsPresent()) return;
  controls_.fog.target = wanted;
  controls_.fog.current = current;
}

void Weather::TakeRain(float wanted, float current) {
  if (!IsPresent()) return;
  controls_.rain.target = wanted;
  controls_.rain.current = current;
}

namespace {
Ref<Weather> StandInWeather() { return Ref<Weather>(new Weather); }
// Null stands for StandInWeather.
WeatherFactory installedFactory = nullptr;
}  // namespace

WeatherFactory TheWeatherFactory() { return installedFactory != nullptr ? installedFactory : &StandInWeather; }

WeatherFactory InstallWeatherFactory(WeatherFactory factory) {
  // Taken through TheWeatherFactory, so the caller gets a callable factory even if none was
  // installed and can pass it back later to restore it.
  const WeatherFactory previous = TheWeatherFactory();
  installedFactory = factory;
  return previous;
}

WeatherModule& TheWeatherModule() {
  static WeatherModule none;
  return installedModule != nullptr ? *installedModule : none;
}

WeatherModule* InstallWeatherModule(WeatherModule* module) {
  WeatherModule* const previous = installedModule;
  installedModule = module;
  return previous;
}
