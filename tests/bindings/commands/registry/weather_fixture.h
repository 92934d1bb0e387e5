/*
 * Stands in for the systems the weather commands reach, so a test sets inputs as plain fields and
 * then reads what the commands did. SetUp() creates a landscape and installs the recording weather
 * in it; the network and scene members install themselves when constructed and put the previous
 * ones back when destroyed. A test runs a script, then compares Controls(), the recorded lists or
 * the answer from Number(). For the role checks a test installs a ClientOnly and puts the previous
 * network back itself.
 */
#pragma once
// A landscape whose weather is present and records what the commands ask
// of it, a network component that records what it sends, a scene with a
// sun and moon of the test's choosing, and a process that is not the
// server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/commands/handlers/weather_commands.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "network/manager/client_requests.h"
#include "src/base_world/base_world.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "world/world_network.h"
#include "world/world_scene.h"

namespace vorn::test {

class RecordingWeather final : public Weather {
 public:
  bool IsPresent() const override { return true; }
  WeatherControls& Steered() { return MutableControls(); }
  std::vector<float> evaluatedOvercasts;

 protected:
  // Takes the place of the lighting evaluation, so a test can tell which overcast targets asked
  // for one.
  void EvaluateOvercast(float target) override { evaluatedOvercasts.push_back(target); }
};

class RecordingWeatherNetwork final : public ScriptWeatherNetwork {
 public:
  // Registers itself and keeps the previous component for the destructor. Copying is deleted
  // because a copy would restore that pointer a second time.
  RecordingWeatherNetwork() : previous_(InstallScriptWeatherNetwork(this)) {}
  ~RecordingWeatherNetwork() override { InstallScriptWeatherNetwork(previous_); }
  RecordingWeatherNetwork(const RecordingWeatherNetwork&) = delete;
  RecordingWeatherNetwork& operator=(const RecordingWeatherNetwork&) = delete;

  int32_t ComponentState() override { return state; }
  // One message to each playing client, as the component sends it.
  void PublishForecast(const AppliedWeather& forecast) override {
    for (const int32_t client : clients) forecastsTo.push_back(client);
    lastForecast = forecast;
  }
  void SendWeatherStorm(float density, float time) override {
    storms.push_back({density, time});
  }

  int32_t state = 0;
  std::vector<int32_t> clients;
  std::vector<int32_t> forecastsTo;
  AppliedWeather lastForecast;
  struct Storm {
    float density;
    float time;
  };
  std::vector<Storm> storms;

 private:
  ScriptWeatherNetwork* previous_;
};

// A scene with a sun and moon (when `hasSunMoon`) that counts its
// recomputations.
class SunMoonScene final : public WorldScene {
 public:
  SunMoonScene() : previous_(InstallWorldScene(this)) {}
  ~SunMoonScene() override { InstallWorldScene(previous_); }
  SunMoonScene(const SunMoonScene&) = delete;
  SunMoonScene& operator=(const SunMoonScene&) = delete;

  // On false the three outputs stay unwritten, so a caller must not read them.
  bool SunMoonState(Vector3& sunDirection, Vector3& moonDirection, float& transition) override {
    if (!hasSunMoon) return false;
    sunDirection = sun;
    moonDirection = moon;
    transition = sunOrMoon;
    return true;
  }
  void UpdateSunMoon() override { ++sunMoonUpdates; }
  void RecalculateLighting() override { ++lightingPasses; }
  void ResetShadowCache(int32_t level) override { shadowCacheResets.push_back(level); }

  bool hasSunMoon = false;
  Vector3 sun{0, -1, 0};
  Vector3 moon{0, 1, 0};
  float sunOrMoon = 0;
  int sunMoonUpdates = 0;
  int lightingPasses = 0;
  std::vector<int32_t> shadowCacheResets;

 private:
  WorldScene* previous_;
};

class ClientOnly final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

class WeatherCommandsFixture : public GameCommandsTest {
 protected:
  void SetUp() override {
    landscape_ = CreateLandscape(nullptr, nullptr);
    weather_ = new RecordingWeather;
    landscape_->InstallWeather(weather_);
  }
  // The world is forgotten through the landscape's own pointer, so that has to come before reset()
  // clears the handle.
  void TearDown() override {
    zrn::ForgetWorld(landscape_.get());
    landscape_.reset();
    GameCommandsTest::TearDown();
  }

  // Checks the error state before it converts, so a getter that failed is reported with its script
  // text and not just as a wrong number.
  float Number(const char* script) {
    const GameValue value = Run(script);
    EXPECT_EQ(Error(), EvalOK) << script << ": " << ErrorText();
    return value.GetScalar();
  }

  WeatherControls& Controls() { return weather_->Steered(); }

  LandscapeHandle landscape_;
  Ref<RecordingWeather> weather_;
  RecordingWeatherNetwork network_;
  SunMoonScene scene_;
};

}  // namespace vorn::test
