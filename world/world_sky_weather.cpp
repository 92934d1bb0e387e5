// The World's calls into the weather module's sky: the game weather's state
// at the moments it is set anew, and one step per engine-simulation frame.

#include <algorithm>

#include "core/math/matrix4.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "src/system/engine.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_scene.h"

void World::HandWeatherStateToSky() const {
  if (engine_ == nullptr || landscape_ == nullptr) return;
  const WeatherControls& weather = landscape_->GetWeather().Controls();
  TheWeatherModule().SetWeatherState(weather.overcast.current, weather.overcast.target,
                                     weather.nextWeatherChange - weather.weatherTime, weather.weatherTime,
                                     weather.wind);
}

void World::StepSkyWeather() const {
  WeatherModule& sky = TheWeatherModule();
  if (sky.HasWeather() == 0) return;
  WorldScene& scene = TheWorldScene();
  Matrix4 camera;
  Vector3 cameraPosition;
  if (scene.CameraTransform(camera)) cameraPosition = camera.position;
  Vector3 sunDirection;
  Vector3 moonDirection;
  float sunOrMoon = 1.0f;
  if (!scene.SunMoonState(sunDirection, moonDirection, sunOrMoon)) sunOrMoon = 1.0f;
  const zrn::Engine* const engine = zrn::GetEngine();
  // The engine counts its running time in milliseconds.
  const double engineSeconds = engine != nullptr ? engine->TotalTime() * 0.001 : 0.0;
  const Clock& clock = TheGameGlobals().dateClock;
  sky.Step(static_cast<float>(engineSeconds), 1.0f / std::max(clock.TimeMultiplier(), 1.0f), clock.TimeOfDay(),
           cameraPosition, sunOrMoon);
}
