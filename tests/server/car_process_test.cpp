// The sample car in the running server, used by players over loopback: a
// player gets in as its driver and switches its headlights on, which every
// playing client sees; a player outside is not offered the switch.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "entities/entity_user_actions.h"
#include "network/formats/network_value_types.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Car test: mission ready";
constexpr const char* kDriverName = "Car driver";
constexpr const char* kWatcherName = "Car watcher";

uint16_t CarRunPort() { return static_cast<uint16_t>(36000 + (::getpid() % 700) * 24 + 18); }

// The sample car stands at (450, 405) facing north; its driver's get-in
// point is 1.4 m to its left. The driver starts there, the watcher 8 m
// east of the car.
void PlacePlayersByTheCar(const TempDir& dir) {
  PlacePlayersAt(dir, {{kDriverName, 448.6f, 405.0f}, {kWatcherName, 458.0f, 405.0f}}, kReadyLine);
}

TEST(CarProcess, TheDriverSwitchesTheHeadlightsOnForEveryoneAndAPlayerOutsideCannot) {
  TempDir dir;
  CopySample(dir);
  PlacePlayersByTheCar(dir);
  const uint16_t basePort = CarRunPort();
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(basePort));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient driver(ClientNamed(kDriverName, "76561190000000281"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000282"));
  ASSERT_TRUE(ConnectUntilPlaying(driver, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return WaitFor(
        [&] {
          driver.PumpFrame();
          watcher.PumpFrame();
          return done();
        },
        limit);
  };
  std::optional<NetworkId> car;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    car = CreatedOfClass(watcher, "Car_Sample");
    return car && driver.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(driver, "Car_Sample");
  })) << "car " << car.has_value() << "\n"
      << TempDir::Read(report);
  const NetworkId person = *driver.OwnPerson();
  // The vehicle actions go with the players' input steps: those start
  // (from an empty input) before any action is asked.
  driver.Controls();
  watcher.Controls();
  pumpBoth(std::chrono::milliseconds(500), [] { return false; });

  const auto drivenBy = [&](HeadlessClient& client) {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(client, *car, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  };
  EXPECT_GE(driver.PerformAction(vehicle_action::kGetInDriver, *car), 0);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] { return drivenBy(watcher); }))
      << "refused " << RefusedActions(TempDir::Read(report)) << ", updates " << UpdatesOf(watcher, *car) << "\n"
      << "person at " << Where(watcher, person) << ", car at " << Where(watcher, *car) << "\n"
      << TempDir::Read(report).substr(TempDir::Read(report).size() > 6000 ? TempDir::Read(report).size() - 6000 : 0);

  const auto lit = [&](HeadlessClient& client) {
    return LastItem<bool>(client, *car, "pilotLight", NetworkDataType::Bool).value_or(false);
  };
  // In the car the driver's input steps go at the car's period.
  driver.SetInputStepSeconds(0.025);
  EXPECT_GE(driver.PerformAction(action_type::kLightOn, *car), 0);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] { return lit(watcher) && lit(driver); }))
      << "refused " << RefusedActions(TempDir::Read(report)) << ", updates " << UpdatesOf(watcher, *car) << " light "
      << LastItem<bool>(watcher, *car, "pilotLight", NetworkDataType::Bool).has_value();

  // A player outside is offered no switch: refused and counted, and the
  // lights stay on.
  const int refusedBefore = RefusedActions(TempDir::Read(report));
  EXPECT_GE(watcher.PerformAction(action_type::kLightOff, *car), 0);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20),
                       [&] { return RefusedActions(TempDir::Read(report)) > refusedBefore; }))
      << TempDir::Read(report);
  EXPECT_TRUE(lit(watcher));

  driver.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("unable to create Car_Sample"), std::string::npos) << text;
}

}  // namespace
