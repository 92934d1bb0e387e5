#pragma once
// A weather class parsed from text, the report lines its load gave, and a
// game clock the temperature reads.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "landscape/landscape_world.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "weather/simulated_weather.h"

namespace weather_test {

// The keys every weather class reads plainly.
inline constexpr const char* kPlainKeys = R"(
  class ThunderboltNorm { model = ""; soundFar[] = {"far", 1, 1}; soundNear[] = {"near", 1, 1}; };
  class ThunderboltHeavy { model = ""; soundFar[] = {"far", 1, 1}; soundNear[] = {"near", 1, 1}; };
  temperatureDayMax[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  temperatureDayMin[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  temperatureNightMax[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  temperatureNightMin[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  overcastTemperatureFactor = 0.5; blackSurfaceTemperatureDelta = 10; whiteSurfaceTemperatureDelta = 5;
)";

// A clock the tests set.
class ClockWorld final : public LandscapeWorld {
 public:
  ClockWorld() : previous_(InstallLandscapeWorld(this)) {}
  ~ClockWorld() override { InstallLandscapeWorld(previous_); }
  ClockWorld(const ClockWorld&) = delete;
  ClockWorld& operator=(const ClockWorld&) = delete;
  float YearFraction() const override { return year; }
  float DayFraction() const override { return day; }

  float year = 0;
  float day = 0;

 private:
  LandscapeWorld* previous_;
};

class WeatherConfigTest : public ::testing::Test {
 protected:
  // A class "Weather" of the members (the plain keys added unless `plain`
  // is false), loaded into the weather.
  SimulatedWeather& Load(const std::string& members, bool plain = true) {
    const std::string text = "class Weather {" + std::string(plain ? kPlainKeys : "") + members + "};";
    file_ = std::make_unique<ParamFile>();
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(file_->ParseStream(in), LSOK) << text;
    recorder_.Clear();
    weather_->LoadConfig(*file_->GetEntry("Weather"));
    return *weather_;
  }
  std::vector<std::string> Reports() const { return recorder_.Texts(vorn::test::Slot::LstF); }
  bool Reported(const std::string& line) const {
    for (const std::string& text : Reports()) {
      if (text == line) return true;
    }
    return false;
  }

  vorn::test::ReportLogOpen logOpen_;
  vorn::test::RecordingFrameFunctions recorder_;
  std::unique_ptr<ParamFile> file_;
  Ref<SimulatedWeather> weather_{new SimulatedWeather};
};

}  // namespace weather_test
