/*
 * Reads and changes the landscape's weather on behalf of script commands, and reads the sun and
 * moon state from the world scene. Reads go through a snapshot of the weather's controls and give
 * zeros when no weather is present. Weather setters follow one order: server role, operand checks,
 * weather lookup, change. Most then mark the forecast changed, while the storm is sent over the
 * network at once. Network traffic passes through a replaceable object that falls back to one
 * backed by the network manager.
 */
#include "bindings/commands/handlers/weather_commands.h"

#include <atomic>
#include <cmath>

#include "core/diagnostics.h"
#include "bindings/commands/handlers/near_queries.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "network/manager/client_requests.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "world/game_globals.h"
#include "world/world_scene.h"

namespace weather_commands {
namespace {

// Not owned here: whoever installs the object must keep it alive until it is replaced. Null
// selects the built-in one.
ScriptWeatherNetwork* installedNetwork = nullptr;

// The component's state from which the forecast goes out.
constexpr int32_t kPublishingState = 2;
// The band of the moon's height across which its light fades in.
constexpr float kMoonFadeLow = -0.07f;
constexpr float kMoonFadeHigh = 0.006f;
// The reciprocal of the band's width: 0.006 + 0.07 = 0.076, and 1 / 0.076 is about 13.157895.
// Change it together with either bound, or the fade will jump at the band's upper edge.
constexpr float kMoonFadeScale = 13.157895f;

// The plain load keeps repeated calls cheap. The exchange settles a race between first callers,
// since just one of them gets false back and goes on to print.
void ReportNoWeatherOnce() {
  static std::atomic<bool> reported{false};
  if (reported.load(std::memory_order_relaxed) || reported.exchange(true)) return;
  LstF("Weather changes from scripts: no weather is present in this build");
}

// The weather a setter changes once its role test and operands passed;
// null, after its one report line, for the stand-in.
Ref<Weather> SteerableWeather() {
  // ScriptWeather hands back an object even without a landscape, so IsPresent is the test here,
  // not a null check.
  Ref<Weather> weather = ScriptWeather();
  if (!weather->IsPresent()) {
    ReportNoWeatherOnce();
    return nullptr;
  }
  return weather;
}

// GEN for a number that would reach every client as it is.
bool CheckFinite(GameState& state, float value) {
  // NaN and both infinities fail. The error is already set when this returns false, so callers
  // only have to leave.
  if (std::isfinite(value)) return true;
  state.SetError(EvalGen);
  return false;
}

// The setters' result when the role test or an operand check fails. When merely no weather is
// present they return an empty value instead, with no script error set.
GameValue Refused() { return GameValue(false); }

using GradualChange = void (Weather::*)(float, float, float);

// Shared body of the overcast, fog and rain setters. The script's left operand is [time, minimum
// duration] and the right one is the target value.
GameValue SetGradually(GameState& state, const char* accessName, GradualChange change,
                       const GameValue& times, const GameValue& value) {
  if (!CheckServerRole(state, accessName)) return Refused();
  // The size test has to come before the element tests, because elements[0] and elements[1] are
  // indexed right after it.
  const GameArrayType& elements = times.GetArray();
  if (!CheckArraySize(state, elements, 2) || !CheckType(state, elements[0], GameScalar) ||
      !CheckType(state, elements[1], GameScalar))
    return Refused();
  const float time = elements[0].GetScalar();
  const float minDuration = elements[1].GetScalar();
  const float target = value.GetScalar();
  if (!CheckFinite(state, time) || !CheckFinite(state, minDuration) || !CheckFinite(state, target))
    return Refused();
  const Ref<Weather> weather = SteerableWeather();
  if (weather == nullptr) return {};
  (weather.Get()->*change)(target, time, minDuration);
  // A zero or negative time still makes the change but does not mark the forecast. With [0, 0] the
  // setter runs and the mark is skipped; with [60, 0] both happen.
  if (time > 0) weather->MarkForecastChanged();
  return {};
}

using NumberSetting = void (Weather::*)(float);

// A unary setter: the role test, a finite number, the change, and the
// forecast marked changed.
GameValue SetNumber(GameState& state, const char* accessName, NumberSetting setting,
                    const GameValue& number) {
  if (!CheckServerRole(state, accessName)) return Refused();
  const float value = number.GetScalar();
  if (!CheckFinite(state, value)) return Refused();
  const Ref<Weather> weather = SteerableWeather();
  if (weather == nullptr) return {};
  (weather.Get()->*setting)(value);
  // Unlike the gradual setters, this marks the forecast for every accepted number, zero included.
  weather->MarkForecastChanged();
  return {};
}

// The callable picks one number out of the controls, so the presence test and the zero fallback
// are written once for the scalar readers.
template <class Read>
GameValue ReadWeather(Read read) {
  const Ref<Weather> weather = ScriptWeather();
  if (!weather->IsPresent()) return GameValue(0.0f);
  return GameValue(read(weather->Controls()));
}

}  // namespace
}  // namespace weather_commands

using namespace weather_commands;

// Never returns null. Without a landscape every caller shares one static Weather, created on the
// first such call, so callers can use the result directly and ask IsPresent.
Ref<Weather> ScriptWeather() {
  if (Landscape* const landscape = ScriptLandscape()) return Ref<Weather>(&landscape->GetWeather());
  static const Ref<Weather> none(new Weather);
  return none;
}

int32_t ScriptWeatherNetwork::ComponentState() {
  return NetworkManagerForwarding::Of(GetNetworkManager()).GetClientState();
}

void ScriptWeatherNetwork::PublishForecast(const AppliedWeather& forecast) {
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([&forecast](ClientRequests& requests) {
    return requests.SendApplyWeather(forecast);
  });
}

// The storm travels in the general weather values record: density goes in as the storm threshold
// and time as the lightning timeout.
void ScriptWeatherNetwork::SendWeatherStorm(float density, float time) {
  WeatherValues storm;
  storm.stormThreshold = density;
  storm.lightningTimeout = time;
  NetworkManagerForwarding::Of(GetNetworkManager()).Send(
      [&storm](ClientSenders& senders) { return senders.WeatherStorm(storm); });
}

// The lookup is made on each call, so a newly installed object takes effect with the next command.
ScriptWeatherNetwork& TheScriptWeatherNetwork() {
  static ScriptWeatherNetwork none;
  return installedNetwork != nullptr ? *installedNetwork : none;
}

// Returns the earlier pointer so that a caller can put it back later. Passing null returns to the
// built-in object.
ScriptWeatherNetwork* InstallScriptWeatherNetwork(ScriptWeatherNetwork* network) {
  ScriptWeatherNetwork* const previous = installedNetwork;
  installedNetwork = network;
  return previous;
}

GameValue WeatherOvercast(GameState*) {
  return ReadWeather([](const WeatherControls& c) { return c.overcast.current; });
}
GameValue WeatherOvercastForecast(GameState*) {
  return ReadWeather([](const WeatherControls& c) { return c.overcast.target; });
}
GameValue WeatherFog(GameState*) {
  return ReadWeather([](const WeatherControls& c) { return c.fog.current; });
}
GameValue WeatherFogForecast(GameState*) {
  return ReadWeather([](const WeatherControls& c) { return c.fog.target; });
}
GameValue WeatherRain(GameState*) {
  return ReadWeather([](const WeatherControls& c) { return c.rain.current; });
}
GameValue WeatherRainForecast(GameState*) {
  return ReadWeather([](const WeatherControls& c) { return c.rain.target; });
}
// The change is stored as a point on the weather's own clock, and scripts get the time left. With
// a change at 900 and the clock at 600 the result is 300. Nothing clamps it, so it is negative
// once that point has passed.
GameValue WeatherNextChange(GameState*) {
  return ReadWeather([](const WeatherControls& c) { return c.nextWeatherChange - c.weatherTime; });
}
GameValue WeatherNextRainChange(GameState*) {
  return ReadWeather([](const WeatherControls& c) { return c.nextRainChange - c.weatherTime; });
}

GameValue WeatherWind(GameState*) {
  const Ref<Weather> weather = ScriptWeather();
  const Vector3 wind = weather->IsPresent() ? weather->Controls().wind : Vector3(0, 0, 0);
  return ScriptPosition(wind);
}

// Gives 0 when the scene has no sun and moon state to report.
GameValue SunOrMoon(GameState*) {
  Vector3 sun;
  Vector3 moon;
  float sunOrMoon = 0;
  if (!TheWorldScene().SunMoonState(sun, moon, sunOrMoon)) return GameValue(0.0f);
  return GameValue(sunOrMoon);
}

// Multiplies the moon's phase by a height fade. For unit vectors the phase term (1 - dot) * 0.5 is
// 1 when sun and moon point opposite ways, 0.5 at right angles and 0 when they coincide.
GameValue MoonIntensity(GameState*) {
  Vector3 sun;
  Vector3 moon;
  float sunOrMoon = 0;
  if (!TheWorldScene().SunMoonState(sun, moon, sunOrMoon)) return GameValue(0.0f);
  float fade = 1.0f;
  // The fade is 0 above the band, 1 below it and linear within it. For y = -0.032 it is 1 - 0.038
  // * 13.157895, about 0.5.
  if (moon.y > kMoonFadeHigh) {
    fade = 0.0f;
  } else if (moon.y >= kMoonFadeLow) {
    fade = 1.0f - (moon.y - kMoonFadeLow) * kMoonFadeScale;
  }
  return GameValue((1.0f - sun.Dot(moon)) * 0.5f * fade);
}

GameValue SetOvercast(GameState* state, const GameValue& times, const GameValue& value) {
  return SetGradually(*state, "SetOvercast", &Weather::SetOvercast, times, value);
}

GameValue SetFog(GameState* state, const GameValue& times, const GameValue& value) {
  return SetGradually(*state, "SetFog", &Weather::SetFog, times, value);
}

GameValue SetRain(GameState* state, const GameValue& times, const GameValue& density) {
  return SetGradually(*state, "SetRain", &Weather::SetRain, times, density);
}

// The script gives time first and density second, while the weather's setter takes density first.
GameValue SetStorm(GameState* state, const GameValue& time, const GameValue& density) {
  if (!CheckServerRole(*state, "SetStorm")) return Refused();
  if (!CheckFinite(*state, time.GetScalar()) || !CheckFinite(*state, density.GetScalar()))
    return Refused();
  const Ref<Weather> weather = SteerableWeather();
  if (weather == nullptr) return {};
  weather->SetStorm(density.GetScalar(), time.GetScalar());
  // Read after the change, so what is sent is the density and time the weather now holds, not the
  // raw operands.
  const WeatherControls& controls = weather->Controls();
  TheScriptWeatherNetwork().SendWeatherStorm(controls.stormDensity, controls.stormTime);
  return {};
}

GameValue SetNextWeatherChange(GameState* state, const GameValue& seconds) {
  return SetNumber(*state, "SetNextWeatherChange", &Weather::SetNextWeatherChange, seconds);
}

GameValue SetNextRainChange(GameState* state, const GameValue& seconds) {
  return SetNumber(*state, "SetNextRainChange", &Weather::SetNextRainChange, seconds);
}

GameValue SetWind(GameState* state, const GameValue& vector) {
  if (!CheckServerRole(*state, "SetWind")) return Refused();
  const GameArrayType& elements = vector.GetArray();
  // Another count is no error: nothing happens.
  if (elements.Size() != 2) return Refused();
  if (!CheckType(*state, elements[0], GameScalar) || !CheckType(*state, elements[1], GameScalar))
    return Refused();
  const float x = elements[0].GetScalar();
  const float north = elements[1].GetScalar();
  if (!CheckFinite(*state, x) || !CheckFinite(*state, north)) return Refused();
  const Ref<Weather> weather = SteerableWeather();
  if (weather == nullptr) return {};
  // The script's pair is east-west then north, with the height fixed at 0. EnginePoint turns that
  // order into the engine's axes.
  weather->SetWindVector(EnginePoint(x, north, 0));
  weather->MarkForecastChanged();
  return {};
}

// Weather::SetWind takes a single speed here; the script's wind vector goes through SetWindVector
// instead.
GameValue SetWindSpeed(GameState* state, const GameValue& speed) {
  return SetNumber(*state, "SetWindSpeed", &Weather::SetWind, speed);
}

GameValue SetWindMaxSpeed(GameState* state, const GameValue& speed) {
  return SetNumber(*state, "SetWindMaxSpeed", &Weather::SetWindMaxSpeed, speed);
}

GameValue SetWindSpeedOfChange(GameState* state, const GameValue& value) {
  return SetNumber(*state, "SetWindSpeedOfChange", &Weather::SetWindSpeedOfChange, value);
}

GameValue SetWindFnMin(GameState* state, const GameValue& value) {
  return SetNumber(*state, "SetWindFnMin", &Weather::SetWindFnMin, value);
}

GameValue SetWindFnMax(GameState* state, const GameValue& value) {
  return SetNumber(*state, "SetWindFnMax", &Weather::SetWindFnMax, value);
}

// Does nothing until the network component has passed the publishing state: 2 still returns early,
// 3 goes on.
GameValue PublishForecast(GameState*) {
  ScriptWeatherNetwork& network = TheScriptWeatherNetwork();
  if (network.ComponentState() <= kPublishingState) return {};
  const Ref<Weather> weather = ScriptWeather();
  const WeatherControls& controls = weather->Controls();
  AppliedWeather forecast;
  // Overcast, fog and rain go out as their targets, not the values reached so far, so receivers
  // learn where the weather is heading.
  forecast.overcast = controls.overcast.target;
  forecast.fog = controls.fog.target;
  forecast.rain = controls.rain.target;
  // Both change times are sent as time remaining rather than as points on this machine's weather
  // clock. The wind goes out twice, as its length and as the full vector.
  forecast.rainDelta = controls.nextRainChange - controls.weatherTime;
  forecast.wind = controls.wind.Size();
  forecast.windSpeed = controls.wind;
  forecast.nextChangeDelta = controls.nextWeatherChange - controls.weatherTime;
  network.PublishForecast(forecast);
  return {};
}

GameValue EnableEnvironment(GameState*, const GameValue& enable) {
  // The global holds the opposite sense, so the operand is inverted. There is no server role test,
  // and nothing is sent from here.
  TheGameGlobals().environmentDisabled = !enable.GetBool();
  return {};
}
