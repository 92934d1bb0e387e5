// A whole landing in the running server over loopback: on a copy of the
// sample whose sea holds a flat islet east of the island with an airstrip
// landed on eastwards, an AI pilot flying the sample airplane is told to
// land there. The client watching from the island sees it fly the pattern,
// turn final, flare, touch down on the strip, roll out, taxi off and stop
// with its engine off, and the mission's handlers hear its touch-down and
// its stop. The approach line runs over the sea north of the island.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/server/wide_sample_world.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Landing test: mission ready";
constexpr const char* kWatcherName = "Landing watcher";
// The islet: level ground 5 m above the sea within 450 m of its centre.
constexpr float kIsletX = 1200.0f;
constexpr float kIsletZ = 800.0f;
constexpr float kIsletRadius = 450.0f;
constexpr float kIsletHeight = 5.0f;
// The strip: landed on eastwards from its western end, 530 m long; the
// taxi-off path leaves it 350 m in and leads north-east to the parking
// place.
constexpr float kStripZ = 760.0f;
constexpr float kStripWestX = 950.0f;
constexpr float kStripEastX = 1480.0f;
constexpr float kParkingX = 1420.0f;
constexpr float kParkingZ = 820.0f;
// Plane states as the updates carry them.
constexpr int32_t kTaxiIn = 0;
constexpr int32_t kApproach = 3;
constexpr int32_t kFinal = 6;
constexpr int32_t kFlare = 7;
constexpr int32_t kRollOut = 8;
constexpr int32_t kTaxiOff = 11;

uint16_t LandingRunPort() { return static_cast<uint16_t>(36000 + (::getpid() % 700) * 24 + 9); }

// The sample's main airstrip replaced by the islet's.
void LayOutTheIsletStrip(const TempDir& dir) {
  const auto point = [](float x, float z) { return std::to_string(x) + ", " + std::to_string(z); };
  const std::string strip = "\t\tilsPosition[] = {" + point(kStripWestX, kStripZ) +
                            "};\n"
                            "\t\tilsDirection[] = {-1, 0.08, 0};\n"
                            "\t\tilsTaxiIn[] = {" + point(kParkingX, kParkingZ) + ", " + point(kStripEastX, kStripZ) +
                            "};\n"
                            "\t\tilsTaxiOff[] = {" + point(kStripWestX, kStripZ) + ", " + point(1300.0f, kStripZ) +
                            ", " + point(1350.0f, kParkingZ) + ", " + point(kParkingX, kParkingZ) + "};\n";
  wide_sample_world::EditSampleTerrainConfig(dir,
                                             "\t\tilsPosition[] = {400, 150};\n"
                                             "\t\tilsDirection[] = {0, 0.08, 1};\n"
                                             "\t\tilsTaxiIn[] = {420, 700, 420, 300, 410, 160};\n"
                                             "\t\tilsTaxiOff[] = {400, 720, 420, 700};\n",
                                             strip);
}

TEST(AirplaneLandingProcess, AnAIPilotToldToLandFliesThePatternTouchesDownOnTheStripAndTaxiesOffToAStop) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  wide_sample_world::ReplaceSampleWorld(
      dir, wide_sample_world::WideDescription(kIsletX, kIsletZ, kIsletRadius, kIsletHeight));
  if (HasFatalFailure()) return;
  LayOutTheIsletStrip(dir);
  if (HasFatalFailure()) return;
  // An agent flies the airplane made in flight over the sea north of the
  // island and is told to land at the world's first airport, the strip. The
  // watcher stands where the airplane stays within his sight from the turn
  // onto the approach line to the stop.
  PlacePlayersAt(dir, {{kWatcherName, 450.0f, 650.0f}}, kReadyLine, R"(
landingPlane = createVehicle ["Airplane_Sample", [300, 900, 0], [], 0, "FLY"];
landingPilot = createAgent ["SurvivorM_Sample", [290, 890, 0], [], 0, "NONE"];
landingPilot moveInDriver landingPlane;
landingPlane addEventHandler ["LandedTouchDown", "diag_log format [""Landing test: touched down %1"", _this select 1]"];
landingPlane addEventHandler ["LandedStopped", "diag_log format [""Landing test: stopped %1"", _this select 1]"];
landingPlane landAt 0;
diag_log format ["Landing test: pilot seated %1", driver landingPlane == landingPilot];)");
  std::vector<std::string> arguments = SampleArguments();
  const uint16_t basePort = LandingRunPort();
  arguments.push_back("-port=" + std::to_string(basePort));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port) << TempDir::Read(report);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000309"));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpUntil = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&watcher}, limit, done, 0.025f);
  };
  std::optional<NetworkId> landing;
  ASSERT_TRUE(pumpUntil(std::chrono::seconds(30), [&] {
    const std::vector<NetworkId> seen = AllCreatedOfClass(watcher, "Airplane_Sample");
    if (!seen.empty()) landing = seen.front();
    return landing.has_value();
  })) << TempDir::Read(report);
  EXPECT_NE(TempDir::Read(report).find("Landing test: pilot seated true"), std::string::npos) << TempDir::Read(report);

  const auto state = [&] {
    return LastItem<int32_t>(watcher, *landing, "planeState", NetworkDataType::Integer).value_or(-1);
  };
  const auto engineOff = [&] {
    return LastItem<bool>(watcher, *landing, "engineOff", NetworkDataType::Bool).value_or(false);
  };
  std::vector<int32_t> states;
  float lowestInPattern = 1e9f;
  std::optional<Vector3> touchDown;
  const bool stopped = pumpUntil(std::chrono::seconds(420), [&] {
    const int32_t now = state();
    const std::optional<Vector3> at = LastItem<Vector3>(watcher, *landing, "position", NetworkDataType::Vector);
    if (states.empty() || states.back() != now) {
      states.push_back(now);
      if (now == kRollOut && at) touchDown = at;
    }
    if (at && now >= kApproach && now < kFinal) lowestInPattern = std::min(lowestInPattern, at->y - kIsletHeight);
    return states.size() > 1 && now == kTaxiIn && engineOff();
  });
  std::string seen;
  for (const int32_t each : states) seen += std::to_string(each) + " ";
  SCOPED_TRACE("states " + seen);
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(stopped) << UpdatesOf(watcher, *landing) << text;
  const std::set<int32_t> visited(states.begin(), states.end());
  for (const int32_t passed : {kApproach, kFinal, kFlare, kRollOut, kTaxiOff}) {
    EXPECT_EQ(visited.count(passed), 1u) << "state " << passed;
  }
  EXPECT_GT(lowestInPattern, 30.0f) << "no lower than the pattern's heights before the final";
  ASSERT_TRUE(touchDown);
  EXPECT_NEAR(touchDown->z, kStripZ, 13.0f) << "on the centre line";
  EXPECT_GT(touchDown->x, kIsletX - kIsletRadius + 5.0f) << "on the islet, not short of it";
  EXPECT_LT(touchDown->x, kStripEastX);
  // It stops where the taxi-off path ends, upright, and the mission heard
  // both events of the strip, the world's airport 0.
  const std::optional<Vector3> parked = LastItem<Vector3>(watcher, *landing, "position", NetworkDataType::Vector);
  ASSERT_TRUE(parked);
  EXPECT_LT(std::hypot(parked->x - kParkingX, parked->z - kParkingZ), 40.0f) << Where(watcher, *landing);
  // The mission's lines follow the strip's events, which reach it a frame or
  // more after the watcher has seen the plane stop: wait for them as a
  // client waits for a message.
  std::string heard;
  const bool bothLines = pumpUntil(std::chrono::seconds(30), [&] {
    heard = TempDir::Read(report);
    return heard.find("Landing test: touched down 0") != std::string::npos &&
           heard.find("Landing test: stopped 0") != std::string::npos;
  });
  EXPECT_TRUE(bothLines) << heard;

  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
