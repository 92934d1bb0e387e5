#pragma once
// A real Landscape under a test's World: flat ground over a small grid, a
// weather that records what the World asks of it, and a World view that
// counts the object preloads. The World takes it as its landscape for the
// helper's life and lets go of it before it goes.

#include <array>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/weather.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"
#include "world/world.h"

namespace vorn::test {

// Records the steps and temperature asks and counts the cloud reads (each
// cloud-cover computation reads the clouds once).
class CountingWeather final : public Weather {
 public:
  void Simulate(float dt) override { steps.push_back(dt); }
  float SeaLevelOffset() const override { return seaLevelOffset; }
  CloudValues Clouds() const override {
    ++cloudReads;
    return {};
  }
  std::array<float, 3> GetTemperature(float offsetDays) const override {
    temperatureOffsets.push_back(offsetDays);
    return temperatures;
  }

  std::vector<float> steps;
  float seaLevelOffset = 0.0f;
  mutable int cloudReads = 0;
  mutable std::vector<float> temperatureOffsets;
  std::array<float, 3> temperatures{10.0f, 20.0f, 30.0f};
};

// Counts the preloads: each asks once how far objects are preloaded.
class PreloadCountingView final : public LandscapeWorld {
 public:
  float ObjectPreloadDistance() const override {
    ++preloads;
    return 0.0f;
  }
  mutable int preloads = 0;
};

class WorldOnLandscape {
 public:
  // 32 x 32 cells of 50 m, the ground at 0.
  explicit WorldOnLandscape(World& world) : world_(world), landscape_(CreateLandscape(nullptr, &view)) {
    landscape_->InstallWeather(weather_);
    landscape_->SetDimensions(32, 32, 32, 32, 50.0f);
    world_.SetObjectLandscape(landscape_.get());
  }
  ~WorldOnLandscape() {
    world_.SetObjectLandscape(nullptr);
    zrn::ForgetWorld(landscape_.get());
    landscape_.reset();
    GShapeBank().ClearCaches();
  }
  WorldOnLandscape(const WorldOnLandscape&) = delete;
  WorldOnLandscape& operator=(const WorldOnLandscape&) = delete;

  Landscape& Get() { return *landscape_; }
  CountingWeather& RecordedWeather() { return *weather_; }
  void SetGround(float height) {
    Scenery& scenery = landscape_->GetScenery();
    for (int z = 0; z < 32; ++z) {
      for (int x = 0; x < 32; ++x) scenery.SetHeight(x, z, height);
    }
  }

  PreloadCountingView view;

 private:
  World& world_;
  Ref<CountingWeather> weather_{new CountingWeather};
  LandscapeHandle landscape_;
};

}  // namespace vorn::test
