// The server's weather reaches a headless client over the loopback: the
// joining client starts from the server's whole state, and the mission's
// weather commands reach it as the message each kind of change makes.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/client_game.h"
#include "network/messages/network_bodies.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "weather/simulated_weather.h"
#include "weather/weather_client_game.h"
#include "weather/weather_messages.h"

namespace {

using namespace server_process_test;

uint16_t WeatherRunPort() { return static_cast<uint16_t>(47000 + (::getpid() % 700) * 24 + 12); }
uint16_t StormRunPort() { return static_cast<uint16_t>(20000 + (::getpid() % 1500) * 24 + 12); }

// Once the first player has a character, the mission changes the weather
// in a round of three, again and again: a timed overcast, an immediate
// one and a storm.
constexpr const char* kWeatherRounds = R"(
[] spawn {
  waitUntil { !isNil "demoWelcome" };
  while { true } do {
    [60, 0] setOvercast 0.9;
    sleep 1;
    [0, 0] setOvercast 0.2;
    sleep 1;
    5 setStorm 0.5;
    sleep 1;
  };
};
)";

void AppendWeatherRounds(const TempDir& dir, const std::string& lines) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  const std::string text = TempDir::Read(init) + "\n" + lines;
  std::ofstream out(init, std::ios::binary | std::ios::trunc);
  out << text;
}

// A client process's side: it draws no forecast of its own.
class WeatherClientSide final : public WeatherAuthority {
 public:
  bool IsServer() const override { return false; }
};

// The client's weather part, noting its weather's state right after each
// WeatherInit it applied.
class NotingWeatherGame final : public IClientGame {
 public:
  explicit NotingWeatherGame(Weather& weather) : weather_(weather), game_(NoClientGame(), [this] { return &weather_; }) {}
  bool Apply(ClientGamePart part, int32_t type, NetworkMessage& message) override {
    const bool applied = game_.Apply(part, type, message);
    if (type == WeatherInitMessage::kType) afterInit.push_back(WeatherStateText(weather_));
    return applied;
  }
  std::vector<std::string> afterInit;

 private:
  Weather& weather_;
  WeatherClientGame game_;
};

template <class Body>
bool ReadRecorded(const RecordedMessage& recorded, Body& body) {
  return ReadNetworkBody(*recorded.record, nullptr, body);
}

TEST(WeatherSyncProcess, AJoiningClientTakesTheServersWeatherAndFollowsTheMissionsChanges) {
  TempDir dir;
  CopySample(dir);
  AppendWeatherRounds(dir, kWeatherRounds);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(WeatherRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(60));
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(WeatherRunPort() + 6));
  {
    WeatherClientSide side;
    Ref<SimulatedWeather> weather(new SimulatedWeather(side));
    NotingWeatherGame game(*weather);
    HeadlessClientOptions options = ClientNamed("Weather player", "76561190000000229");
    options.game = &game;
    HeadlessClient client(options);
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, std::chrono::seconds(60), report));

    const RecordedMessage* const init = client.WaitFor(WeatherInitMessage::kType, nullptr, 10000);
    ASSERT_NE(init, nullptr);
    WeatherInitMessage sent;
    ASSERT_TRUE(ReadRecorded(*init, sent));
    ASSERT_EQ(game.afterInit.size(), 1u);
    EXPECT_EQ(game.afterInit[0], WeatherStateText(sent)) << "all sixteen items";

    // A timed change goes out as the forecast, with its time left.
    const RecordedMessage* const timed = client.WaitFor(
        ApplyWeatherMessage::kType,
        [](const RecordedMessage& m) {
          ApplyWeatherMessage body;
          return ReadRecorded(m, body) && body.overcast == 0.9f;
        },
        20000);
    ASSERT_NE(timed, nullptr) << TempDir::Read(report);
    // Later pumps may move the recorded messages: what is needed is copied.
    const uint64_t timedAt = timed->arrivalMs;
    ApplyWeatherMessage forecast;
    ASSERT_TRUE(ReadRecorded(*timed, forecast));
    EXPECT_GT(forecast.nextChangeDelta, 58.0f) << "published on the next weather step";
    EXPECT_LE(forecast.nextChangeDelta, 60.0f);
    EXPECT_GE(forecast.windSpeed.Size(), 0.1f);

    // An immediate one as an update now of the overcast alone.
    const RecordedMessage* const now = client.WaitFor(
        WeatherUpdateNowMessage::kType,
        [&](const RecordedMessage& m) { return m.arrivalMs >= timedAt; }, 10000);
    ASSERT_NE(now, nullptr);
    const uint64_t nowAt = now->arrivalMs;
    WeatherUpdateNowMessage update;
    ASSERT_TRUE(ReadRecorded(*now, update));
    EXPECT_EQ(update.type, 1);
    EXPECT_FLOAT_EQ(update.overcast, 0.2f);
    EXPECT_FLOAT_EQ(weather->Controls().overcast.current, 0.2f);

    // The storm at once.
    const RecordedMessage* const storm = client.WaitFor(
        WeatherStormMessage::kType, [&](const RecordedMessage& m) { return m.arrivalMs >= nowAt; }, 10000);
    ASSERT_NE(storm, nullptr);
    WeatherStormMessage stormBody;
    ASSERT_TRUE(ReadRecorded(*storm, stormBody));
    EXPECT_FLOAT_EQ(stormBody.stormThreshold, 0.5f);
    EXPECT_FLOAT_EQ(stormBody.lightningTimeout, 5.0f);
    EXPECT_FLOAT_EQ(weather->Controls().stormDensity, 0.5f);
    EXPECT_FLOAT_EQ(weather->Controls().stormTime, 5.0f);
    client.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("No weather defined"), std::string::npos) << text;
  EXPECT_EQ(text.find("No lighting defined"), std::string::npos) << text;
  EXPECT_EQ(text.find("Reset the weather for the world"), std::string::npos) << text;
}

// A storm at full overcast strikes its first bolt on the next weather
// step, and the next within the timeout: the bolt's flash asks the scene
// for its light once it is a quarter of its life old.
TEST(WeatherSyncProcess, AStormAtFullOvercastStrikesAThunderboltWithinItsTimeout) {
  TempDir dir;
  CopySample(dir);
  AppendWeatherRounds(dir, R"(
[0, 0] setOvercast 1;
5 setStorm 0.5;
diag_log "Weather test: the storm is set";
)");
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(StormRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForBannerPort(server, std::chrono::seconds(60))) << server.Output();
  constexpr const char* kSet = "Weather test: the storm is set";
  constexpr const char* kFlash = "Thunderbolt lights: the first flash lit the scene";
  ASSERT_TRUE(WaitForFileText(
      report, [&](const std::string& text) { return text.find(kSet) != std::string::npos; },
      std::chrono::seconds(90)))
      << TempDir::Read(report);
  const auto set = std::chrono::steady_clock::now();
  const bool flashed = WaitForFileText(
      report, [&](const std::string& text) { return text.find(kFlash) != std::string::npos; },
      std::chrono::seconds(30));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - set).count();
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(flashed) << text;
  // The game clock runs with the wall clock here: 6 s of game time, with
  // room for a loaded machine.
  EXPECT_LT(seconds, 12.0) << text;
  EXPECT_LT(text.find(kSet), text.find(kFlash));
}

}  // namespace
