#pragma once
// The weather as the Landscape holds it, and the engine's weather module
// that applies a world's sky and cloud settings. The stand-ins are a calm
// sea at level 0 under a clear sky (no waves, no clouds, no rain, every
// value 0) and a module that applies nothing.

#include <array>
#include <cstdint>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "landscape/lighting_result.h"

class ParamEntry;
struct ArcadeIntel;

// The current overcast's cloud values.
struct CloudValues {
  float alpha = 0;
  float bright = 0;
  // Scales the three layers' heights.
  float height = 0;
  float size = 0;
  float through = 0;
};

// One weather value moving towards its forecast: 0 to 1.
struct WeatherComponent {
  float target = 0;
  float current = 0;
  // Change per second while it moves.
  float rate = 0;
};

// What scripts steer of the weather, and the flags through which the
// weather's step on the server publishes a change. Times are on the
// weather's own clock, in seconds.
struct WeatherControls {
  // The update-now mask's bits.
  static constexpr int32_t kOvercastBit = 1;
  static constexpr int32_t kFogBit = 2;
  static constexpr int32_t kRainBit = 4;

  WeatherComponent overcast;
  WeatherComponent fog;
  WeatherComponent rain;
  float stormDensity = 0;
  float stormTime = 0;
  // Engine order (x, up, north), m/s.
  Vector3 wind{0, 0, 0};
  // At least 0.1.
  float windMaxSpeed = 20;
  // 1 to 10000.
  float windSpeedOfChange = 1;
  // The wind's variation: 0.0001 <= minimum <= maximum <= 1.
  float windFnMin = 0.0001f;
  float windFnMax = 1;
  float weatherTime = 0;
  float nextWeatherChange = 0;
  float nextRainChange = 0;
  // The next step sends the forecast to every client.
  bool forecastChanged = false;
  // The next step sends the components of the mask as they are now.
  bool updateNow = false;
  int32_t updateNowMask = 0;
};

class Weather : public RefCount {
 public:
  ~Weather() override = default;
  // False for the stand-in, which has no weather to steer: its controls
  // stay at their start values and the operations below change nothing.
  virtual bool IsPresent() const { return false; }
  const WeatherControls& Controls() const { return controls_; }

  // The component moves to the value (taken as 0..1) over `time` seconds
  // and stays at least `minDuration` more (negative: none) before the next
  // change; with no time it is there at once and marked for an update now.
  // Overcast and fog plan the next weather change, rain the next rain
  // change.
  void SetOvercast(float value, float time, float minDuration);
  void SetFog(float value, float time, float minDuration);
  void SetRain(float value, float time, float minDuration);
  // The density taken as 0..1.
  void SetStorm(float density, float time);
  // The next change in that many seconds (at least 1), the rates set so
  // that the targets are reached then.
  void SetNextWeatherChange(float seconds);
  void SetNextRainChange(float seconds);
  // A vector (engine order) shorter than 0.1 changes nothing; else the
  // wind takes its direction and its length up to the maximum speed.
  void SetWindVector(const Vector3& wind);
  // The speed taken as 0.1..maximum, the direction kept (no wind stays
  // none).
  void SetWind(float speed);
  void SetWindMaxSpeed(float speed);
  void SetWindSpeedOfChange(float value);
  void SetWindFnMin(float value);
  void SetWindFnMax(float value);
  // No rain, no rain planned but a change due now, 1 m/s along x.
  void ResetRainAndWind();
  void MarkForecastChanged();
  // A component's wanted and current values as given, unclamped (a joining
  // client takes the server's); its speed stays until the next plan.
  void TakeOvercast(float wanted, float current);
  void TakeFog(float wanted, float current);
  void TakeRain(float wanted, float current);

  // The start of a mission from its intel, or of a world from its class's
  // start values: overcast and fog moving from their start values to their
  // forecasts over half an hour, a random start wind, the clock at 0. The
  // stand-in has no weather to start.
  virtual void InitFromIntel(const ArcadeIntel& intel) {}
  virtual void InitFromConfig(const ParamEntry& worldClass) {}

  // Takes the world class's parameters before the world's other values.
  virtual void ReadWorldParameters(const ParamEntry& worldClass) {}
  // Takes the tables and constants of a world's "Weather" class; the
  // stand-in has none to take.
  virtual void LoadConfig(const ParamEntry& weatherClass) {}
  // Advances the weather by dt seconds.
  virtual void Simulate(float dt) {}
  virtual float SeaLevelOffset() const { return 0; }
  virtual float WaveHeight() const { return 0; }
  virtual float Overcast() const { return 0; }
  virtual float Fog() const { return 0; }
  virtual float Rain() const { return 0; }
  virtual float WindSpeed() const { return 0; }
  virtual CloudValues Clouds() const { return {}; }
  // 0 to 1.
  virtual float RainDensity() const { return 0; }
  // Accumulated time times cloud speed.
  virtual float CloudTime() const { return 0; }
  // What the lens flares read: how much of the sun shines through the
  // clouds (their "through" value) and how much the clouds spread it (the
  // overcast table's "cloudDiffuse" at the current overcast; the stand-in
  // has no table and answers 0).
  float FlareFactor() const { return Clouds().through; }
  virtual float CloudDiffuse() const { return 0; }
  // The sun's flare brightness, which every drawn frame's flare step sets
  // back to 0; the weather itself never reads it.
  float FlareBrightness() const { return flareBrightness_; }
  void SetFlareBrightness(float brightness) { flareBrightness_ = brightness; }
  // The three temperatures (the first the air's) that many days from now
  // (negative: in the past); the stand-in has none and answers 0.
  virtual std::array<float, 3> GetTemperature(float offsetDays) const { return {0, 0, 0}; }

  // The lighting tables at the sine of the sun's elevation and the cloud
  // factor. True when the configuration had a "LightingNew" class, whose
  // table then answers every query; the stand-in has none.
  virtual bool UseLightingNew() const { return false; }
  // The new table at that height above the sea; false when it is empty.
  virtual bool LightingNewAt(float height, float sunSin, float cloud, LightingResult& out) const { return false; }
  // The old table; the stand-in answers as a table without elements:
  // white, the sun's, both coefficients 1.
  virtual LightingResult LightingOldAt(float sunSin, float cloud) const { return {}; }

 protected:
  // The lighting and sky values that follow the overcast, evaluated again
  // for a new overcast target.
  virtual void EvaluateOvercast(float target) {}
  WeatherControls& MutableControls() { return controls_; }

 private:
  void SetTarget(WeatherComponent& component, float value, float& nextChange, float time,
                 float minDuration, int32_t bit);

  WeatherControls controls_;
  float flareBrightness_ = 1;
  // The overcast target the lighting was last evaluated for.
  float evaluatedOvercast_ = -1;
};

// Makes the weather a new Landscape holds.
using WeatherFactory = Ref<Weather> (*)();
// The installed factory; the stand-in's makes today's base, which has no
// weather to steer.
WeatherFactory TheWeatherFactory();
// Installs one (null: the stand-in's) and returns the previous.
WeatherFactory InstallWeatherFactory(WeatherFactory factory);

class WeatherModule {
 public:
  virtual ~WeatherModule() = default;
  // The sky and cloud renderers take the class's per-world settings.
  virtual void ApplyWorldSettings(const ParamEntry& worldClass) {}
  // The game weather's overcast, wanted overcast, seconds until it is
  // reached, running time and wind, at a mission's start and the clock's
  // set-up.
  virtual void SetWeatherState(float currentOvercast, float wantedOvercast, float transitionSeconds,
                               float weatherTime, const Vector3& wind) {}
  // Non-zero while a sky follows the weather: only then is Step called.
  virtual int HasWeather() const { return 0; }
  // One frame: the engine's time, the time scale, the time of day (a
  // fraction of the day), the camera position and the sun-or-moon state.
  virtual void Step(float engineTime, float timeScale, float timeOfDay, const Vector3& cameraPosition,
                    float sunOrMoon) {}
};

// The installed module; never null.
WeatherModule& TheWeatherModule();
// Installs one (null: the stand-in) and returns the previous.
WeatherModule* InstallWeatherModule(WeatherModule* module);
