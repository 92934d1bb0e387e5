// The sample boat in the running server, driven by a player over
// loopback: the mission puts it in the shallow water east of the island,
// a player wading beside it gets in as its driver and runs it north at
// full throttle by his input alone; the other player's copies of its
// position updates follow it out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "game/characters/input_actions.h"
#include "network/formats/network_value_types.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Boat test: mission ready";
constexpr const char* kDriverName = "Boat driver";
constexpr const char* kWatcherName = "Boat watcher";
// The boat floats in 1.5 m of water 10 m off the east beach, facing north;
// its driver's get-in point is 1.8 m to its left, where the driver wades.
constexpr float kBoatX = 659.5f;
constexpr float kBoatZ = 405.0f;
constexpr int32_t kPositionUpdateShip = 76;

uint16_t BoatRunPort() { return static_cast<uint16_t>(36000 + (::getpid() % 700) * 24 + 20); }

std::optional<Vector3> LastVector(const HeadlessClient& client, const NetworkId& object, const char* name) {
  return LastItem<Vector3>(client, object, name, NetworkDataType::Vector);
}

// How many of the client's received messages are the boat's position
// updates.
int PositionUpdatesOf(const HeadlessClient& client, const NetworkId& boat) {
  int count = 0;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPositionUpdateShip || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) == boat) ++count;
  }
  return count;
}

TEST(BoatProcess, APlayerGetsInAndDrivesTheBoatByHisInputAndTheOtherSeesItGo) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  PlacePlayersAt(dir, {{kDriverName, kBoatX - 2.0f, kBoatZ}, {kWatcherName, 630.0f, 400.0f}}, kReadyLine,
                 "demoBoat = createVehicle [\"Boat_Sample\", [" + std::to_string(kBoatX) + ", " +
                     std::to_string(kBoatZ) + ", 0], [], 0, \"CAN_COLLIDE\"];");
  const uint16_t basePort = BoatRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient driver(ClientNamed(kDriverName, "76561190000000291"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000292"));
  ASSERT_TRUE(ConnectUntilPlaying(driver, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&driver, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };
  std::optional<NetworkId> boat;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    boat = CreatedOfClass(watcher, "Boat_Sample");
    return boat && driver.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(driver, "Boat_Sample");
  })) << TempDir::Read(report);
  const NetworkId person = *driver.OwnPerson();
  HeadlessInput& controls = driver.Controls();
  watcher.Controls();
  pumpFor(std::chrono::milliseconds(500));

  EXPECT_GE(driver.PerformAction(vehicle_action::kGetInDriver, *boat), 0);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, *boat, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << "refused " << RefusedActions(TempDir::Read(report)) << ", person at " << Where(watcher, person)
      << ", boat at " << Where(watcher, *boat) << "\n"
      << TempDir::Read(report);

  // In the boat the driver's input steps go at the boat's period.
  driver.SetInputStepSeconds(0.025);
  // Afloat where the mission put it.
  pumpFor(std::chrono::seconds(2));
  const Vector3 start = LastVector(watcher, *boat, "position").value_or(Vector3(kBoatX, 0.0f, kBoatZ));
  EXPECT_LT((Vector3(start.x, 0.0f, start.z) - Vector3(kBoatX, 0.0f, kBoatZ)).Size(), 3.0f);
  const int updatesBefore = PositionUpdatesOf(watcher, *boat);

  // Full throttle starts the engine and runs the boat north, deeper out.
  controls.SetAnalog(input_action::kCarForward, 1.0f);
  pumpFor(std::chrono::seconds(8));
  const std::optional<Vector3> driven = LastVector(watcher, *boat, "position");
  ASSERT_TRUE(driven) << UpdatesOf(watcher, *boat);
  EXPECT_GE(driven->z - start.z, 10.0f) << "from " << start.x << ", " << start.z << " to " << driven->x << ", "
                                        << driven->z;
  EXPECT_GT(PositionUpdatesOf(watcher, *boat), updatesBefore + 5) << "the watcher's copy followed it";
  EXPECT_FALSE(LastItem<bool>(watcher, *boat, "engineOff", NetworkDataType::Bool).value_or(true));
  const std::optional<Vector3> drivenForDriver = LastVector(driver, *boat, "position");
  ASSERT_TRUE(drivenForDriver);
  EXPECT_LT((*drivenForDriver - *driven).Size(), 5.0f);

  controls.SetAnalog(input_action::kCarForward, 0.0f);
  driver.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("unable to create Boat_Sample"), std::string::npos) << text;
}

}  // namespace
