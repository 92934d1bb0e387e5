#pragma once
// The weather of the loaded landscape as scripts read and steer it: the
// current values and forecasts, gradual and immediate changes, the storm,
// the change timers and the wind, the forecast published to the clients,
// the light of the sun and the moon, and the switch of the ambient
// environment. The setters act only on the process that owns the game,
// and refuse numbers that are not finite (GEN), which would otherwise
// reach every client.
//
// The network component and the sun and moon are reached through seams:
// without a component nothing is sent; without a scene's sun and moon both
// light values are 0.

#include <cstdint>

#include "core/ref_count.h"
#include "exprscript/game_state.h"

class Weather;
struct AppliedWeather;

// The landscape's weather, held while a handler works; the stand-in (never
// present) without a landscape.
Ref<Weather> ScriptWeather();

// What the weather commands send through the network manager's component.
// The default goes to the process's manager: its own client sends to the
// server, which passes weather messages on to every playing client.
class ScriptWeatherNetwork {
 public:
  virtual ~ScriptWeatherNetwork() = default;
  // The component's state value; 0 without a component.
  virtual int32_t ComponentState();
  // The forecast to every client.
  virtual void PublishForecast(const AppliedWeather& forecast);
  // The storm at once, to every client.
  virtual void SendWeatherStorm(float density, float time);
};

// The installed network (never null); null installs the stand-in again.
// Returns the previous.
ScriptWeatherNetwork& TheScriptWeatherNetwork();
ScriptWeatherNetwork* InstallScriptWeatherNetwork(ScriptWeatherNetwork* network);

// Nulars: "overcast", "overcastForecast", "fog", "fogForecast", "rain",
// "rainForecast", "nextWeatherChange", "nextRainChange" (seconds from now),
// "wind" ([x, north, up]), "sunOrMoon", "moonIntensity". All 0 while no
// weather is present.
GameValue WeatherOvercast(GameState* state);
GameValue WeatherOvercastForecast(GameState* state);
GameValue WeatherFog(GameState* state);
GameValue WeatherFogForecast(GameState* state);
GameValue WeatherRain(GameState* state);
GameValue WeatherRainForecast(GameState* state);
GameValue WeatherNextChange(GameState* state);
GameValue WeatherNextRainChange(GameState* state);
GameValue WeatherWind(GameState* state);
GameValue SunOrMoon(GameState* state);
// (1 - sun . moon) / 2, faded out as the moon sinks from 0.006 to -0.07.
GameValue MoonIntensity(GameState* state);

// [time, minDuration] "setOvercast" / "setFog" / "setRain" value; number
// "setStorm" density. False when refused (ACCESS) or an operand fails its
// check; nothing when done.
GameValue SetOvercast(GameState* state, const GameValue& times, const GameValue& value);
GameValue SetFog(GameState* state, const GameValue& times, const GameValue& value);
GameValue SetRain(GameState* state, const GameValue& times, const GameValue& density);
GameValue SetStorm(GameState* state, const GameValue& time, const GameValue& density);

// Unary setters; the same answers.
GameValue SetNextWeatherChange(GameState* state, const GameValue& seconds);
GameValue SetNextRainChange(GameState* state, const GameValue& seconds);
GameValue SetWind(GameState* state, const GameValue& vector);
GameValue SetWindSpeed(GameState* state, const GameValue& speed);
GameValue SetWindMaxSpeed(GameState* state, const GameValue& speed);
GameValue SetWindSpeedOfChange(GameState* state, const GameValue& value);
GameValue SetWindFnMin(GameState* state, const GameValue& value);
GameValue SetWindFnMax(GameState* state, const GameValue& value);

// The forecast to every client while the component's state is above 2;
// no role test.
GameValue PublishForecast(GameState* state);
// The program-wide environment switch: false stops the ambient life from
// making creatures. No role test.
GameValue EnableEnvironment(GameState* state, const GameValue& enable);
