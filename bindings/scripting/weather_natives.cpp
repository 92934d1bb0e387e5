#include "bindings/scripting/weather_natives.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <string>
#include <typeinfo>

#include "core/math/scalar.h"
#include "bindings/scripting/native_network.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "src/base_world/landscape.h"
#include "src/script/classes/native_args.h"
#include "src/script/vm/script_context.h"
#include "world/missing_step.h"
#include "world/world_script_host.h"

namespace game {

namespace weather_natives {

// Keeps what it is told, as a weather does, and moves nothing by itself.
class ClearDayWeather final : public Weather {
 public:
  bool IsPresent() const override { return true; }
};

// Built on first use. The reference itself is handed out, not a copy, so that ResetStandInWeather
// can put a new object in its place.
Ref<Weather>& StandIn() {
  static Ref<Weather> weather(new weather_natives::ClearDayWeather);
  return weather;
}

// The exact type is compared first, which spares the usual case a dynamic cast; the cast remains
// for classes derived from Landscape. The null test must come before typeid, which throws on a
// dereferenced null pointer.
Landscape* CurrentLandscape() {
  zrn::BaseWorld* const world = zrn::GetLandscape();
  if (world == nullptr) return nullptr;
  if (typeid(*world) == typeid(Landscape)) return static_cast<Landscape*>(world);
  return dynamic_cast<Landscape*>(world);
}

// Whether a setter may act; on a client the warning names it.
bool MaySet(const char* name) {
  // Setters call this before they read any argument, so a client sees the dialog and not an error
  // about its numbers.
  if (TheNativeNetwork().IsServer()) return true;
  TheWorldScriptHost().ShowDialog("#menu_warning",
                                  std::string(name) + " cannot be called on client!");
  return false;
}

// Stops at the first infinity or NaN and names the script function in the error. Returns false
// even when no script context is running to receive that error, so the caller must still give up.
bool AllFinite(const char* name, std::initializer_list<float> values) {
  for (const float value : values) {
    if (std::isfinite(value)) continue;
    if (zrn::ScriptContext* const context = zrn::ScriptContext::Current())
      context->VMError((std::string("Game::") + name + " takes finite numbers only").c_str());
    return false;
  }
  return true;
}

// The reader is a template argument, so each native below differs only in the function it names.
// The local reference holds the weather while its controls are read.
template <float (*Read)(const WeatherControls&)>
void Getter(zrn::Instance*, void**, zrn::Variable* result) {
  const Ref<Weather> weather = NativeWeather();
  zrn::native_args::ResultFloat(result, Read(weather->Controls()));
}

// For overcast, fog and rain, "current" is the value now and the forecast is the target it is
// moving to.
float Overcast(const WeatherControls& c) {
  return c.overcast.current;
}
float OvercastForecast(const WeatherControls& c) {
  return c.overcast.target;
}
float Fog(const WeatherControls& c) {
  return c.fog.current;
}
float FogForecast(const WeatherControls& c) {
  return c.fog.target;
}
float Rain(const WeatherControls& c) {
  return c.rain.current;
}
float RainForecast(const WeatherControls& c) {
  return c.rain.target;
}
// The change is stored as a point on the weather's own clock and turned into time left: a change
// at 900 with the clock at 840 gives 60. Once the clock has passed the point the result is
// negative, as nothing clamps it.
float RainNextChange(const WeatherControls& c) {
  return c.nextRainChange - c.weatherTime;
}
float NextWeatherChange(const WeatherControls& c) {
  return c.nextWeatherChange - c.weatherTime;
}
float WeatherTime(const WeatherControls& c) {
  return c.weatherTime;
}

using ComponentSetter = void (Weather::*)(float, float, float);

// Shared by overcast, fog and rain. All three numbers are checked before the weather is touched,
// so one bad argument leaves the whole forecast as it was.
void SetComponent(const char* name, ComponentSetter set, void** arguments) {
  if (!MaySet(name)) return;
  const float forecast = zrn::native_args::Float(arguments, 0);
  const float time = zrn::native_args::Float(arguments, 1);
  const float minDuration = zrn::native_args::Float(arguments, 2);
  if (!AllFinite(name, {forecast, time, minDuration})) return;
  const Ref<Weather> weather = NativeWeather();
  ((*weather).*set)(forecast, time, minDuration);
  // Only a change spread over time is marked for the clients; a time of 0 or less still reaches
  // the setter but marks nothing.
  if (time > 0) weather->MarkForecastChanged();
}

using TimeSetter = void (Weather::*)(float);

// Unlike SetComponent this marks the forecast whatever the time was, since the planned moment
// itself has changed.
void SetChangeTime(const char* name, TimeSetter set, void** arguments) {
  if (!MaySet(name)) return;
  const float time = zrn::native_args::Float(arguments, 0);
  if (!AllFinite(name, {time})) return;
  const Ref<Weather> weather = NativeWeather();
  // The weather plans at least a second ahead for both: a time of 0 or
  // less would divide the rates by nothing or turn them round.
  ((*weather).*set)(time);
  weather->MarkForecastChanged();
}

}  // namespace weather_natives

// The caller gets a counted reference and should keep it for as long as it uses the controls. A
// landscape whose weather is not present counts as having none.
Ref<Weather> NativeWeather() {
  if (Landscape* const landscape = weather_natives::CurrentLandscape()) {
    Weather& own = landscape->GetWeather();
    if (own.IsPresent()) return Ref<Weather>(&own);
  }
  static MissingStepNotice notice("Game script weather (a clear day keeping what scripts set)");
  notice.Report();
  return weather_natives::StandIn();
}

void ResetStandInWeather() {
  weather_natives::StandIn() = Ref<Weather>(new weather_natives::ClearDayWeather);
}

// Multiplying x by 1/sqrt(x) gives sqrt(x): a squared length of 25 yields about 5, within the
// precision of the fast root.
float WindForceOf(float squaredLength) {
  // Written as a negated comparison so that NaN also ends here and gives 0.
  if (!(squaredLength > kTinySquaredLength)) return 0.0f;
  // Only infinity is above FLT_MAX; it is returned as it is, because infinity times a reciprocal
  // root of 0 would be NaN.
  if (squaredLength > FLT_MAX) return squaredLength;
  return squaredLength * FastInvSqrt(squaredLength);
}

void NativeGetOvercast(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  weather_natives::Getter<&weather_natives::Overcast>(self, arguments, result);
}
void NativeGetOvercastForecast(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  weather_natives::Getter<&weather_natives::OvercastForecast>(self, arguments, result);
}
void NativeGetFog(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  weather_natives::Getter<&weather_natives::Fog>(self, arguments, result);
}
void NativeGetFogForecast(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  weather_natives::Getter<&weather_natives::FogForecast>(self, arguments, result);
}
void NativeGetRain(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  weather_natives::Getter<&weather_natives::Rain>(self, arguments, result);
}
void NativeGetRainForecast(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  weather_natives::Getter<&weather_natives::RainForecast>(self, arguments, result);
}
void NativeGetRainNextChange(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  weather_natives::Getter<&weather_natives::RainNextChange>(self, arguments, result);
}
void NativeGetNextWeatherChange(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  weather_natives::Getter<&weather_natives::NextWeatherChange>(self, arguments, result);
}
void NativeGetWeatherTime(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  weather_natives::Getter<&weather_natives::WeatherTime>(self, arguments, result);
}

void NativeGetWind(zrn::Instance*, void**, zrn::Variable* result) {
  const Ref<Weather> weather = NativeWeather();
  // Refers into the weather's controls, so the counted reference above must outlive it.
  const Vector3& wind = weather->Controls().wind;
  const float xyz[3] = {wind.x, wind.y, wind.z};
  zrn::native_args::ResultVector(result, xyz);
}

void NativeGetWindForce(zrn::Instance*, void**, zrn::Variable* result) {
  const Ref<Weather> weather = NativeWeather();
  zrn::native_args::ResultFloat(result, WindForceOf(weather->Controls().wind.SquaredSize()));
}

void NativeGetAirTemperature(zrn::Instance*, void**, zrn::Variable* result) {
  // The temporary reference lasts until the end of the statement, so the first element is read
  // while the weather is still held.
  zrn::native_args::ResultFloat(result, NativeWeather()->GetTemperature(0.0f)[0]);
}

void NativeSetOvercast(zrn::Instance*, void** arguments, zrn::Variable*) {
  weather_natives::SetComponent("SetOvercast", &Weather::SetOvercast, arguments);
}
void NativeSetFog(zrn::Instance*, void** arguments, zrn::Variable*) {
  weather_natives::SetComponent("SetFog", &Weather::SetFog, arguments);
}
void NativeSetRain(zrn::Instance*, void** arguments, zrn::Variable*) {
  weather_natives::SetComponent("SetRain", &Weather::SetRain, arguments);
}
void NativeSetNextWeatherChange(zrn::Instance*, void** arguments, zrn::Variable*) {
  weather_natives::SetChangeTime("SetNextWeatherChange", &Weather::SetNextWeatherChange, arguments);
}
void NativeSetRainNextChange(zrn::Instance*, void** arguments, zrn::Variable*) {
  weather_natives::SetChangeTime("SetNextRainChange", &Weather::SetNextRainChange, arguments);
}

void NativeSetStorm(zrn::Instance*, void** arguments, zrn::Variable*) {
  if (!weather_natives::MaySet("SetStorm")) return;
  const float threshold = zrn::native_args::Float(arguments, 0);
  const float timeout = zrn::native_args::Float(arguments, 1);
  if (!weather_natives::AllFinite("SetStorm", {threshold, timeout})) return;
  const Ref<Weather> weather = NativeWeather();
  weather->SetStorm(threshold, timeout);
  const WeatherControls& controls = weather->Controls();
  // Sends the density and time the weather holds after SetStorm, not the raw arguments, so the
  // clients get what the server stored. The order matters: sending first would pass on the
  // previous storm.
  TheNativeNetwork().SendWeatherStorm(controls.stormDensity, controls.stormTime);
}

void NativeSetWind(zrn::Instance*, void**, zrn::Variable*) {
  // The answer is dropped on purpose: the call is made for its client warning, and the server does
  // nothing.
  weather_natives::MaySet("SetWind");
}
void NativeSetWindForce(zrn::Instance*, void**, zrn::Variable*) {
  weather_natives::MaySet("SetWindForce");
}

void NativeResetWeather(zrn::Instance*, void**, zrn::Variable*) {
  // Refused on a client before any weather is looked up.
  if (!weather_natives::MaySet("ResetWeather")) return;
  NativeWeather()->ResetRainAndWind();
}

}  // namespace game
