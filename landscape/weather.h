#pragma once
// The weather as the Landscape holds it, and the engine's weather module
// that applies a world's sky and cloud settings. The stand-ins are a calm
// sea at level 0 under a clear sky (no waves, no clouds, no rain, every
// value 0) and a module that applies nothing.

#include "core/ref_count.h"

class ParamEntry;

// The current overcast's cloud values.
struct CloudValues {
  float alpha = 0;
  float bright = 0;
  // Scales the three layers' heights.
  float height = 0;
  float size = 0;
  float through = 0;
};

class Weather : public RefCount {
 public:
  ~Weather() override = default;
  // Takes the world class's parameters before the world's other values.
  virtual void ReadWorldParameters(const ParamEntry& worldClass) {}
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
};

class WeatherModule {
 public:
  virtual ~WeatherModule() = default;
  // The sky and cloud renderers take the class's per-world settings.
  virtual void ApplyWorldSettings(const ParamEntry& worldClass) {}
};

// The installed module; never null.
WeatherModule& TheWeatherModule();
// Installs one (null: the stand-in) and returns the previous.
WeatherModule* InstallWeatherModule(WeatherModule* module);
