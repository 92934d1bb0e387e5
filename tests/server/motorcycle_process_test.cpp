// The sample motorbike in the running server, ridden by a player over
// loopback with the vehicle input (the mission seats the player's new
// character on it): another playing client's copies of the bike's position
// update (78) follow it upright, and its update (77) carries the rider's
// throttle.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/math/matrix3.h"
#include "game/characters/input_actions.h"
#include "network/formats/network_value_types.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Motorcycle test: mission ready";
constexpr const char* kRiderName = "Bike rider";
constexpr const char* kWatcherName = "Bike watcher";
constexpr int32_t kUpdatePositionMotorcycle = 78;

uint16_t BikeRunPort() { return static_cast<uint16_t>(53000 + (::getpid() % 500) * 24 + 16); }

TEST(MotorcycleProcess, ARidersInputRidesTheBikeAndAnotherPlayersCopiesFollowIt) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  // The bike stands 10 m east of the sample car facing north, the rider
  // starts beside it and the watcher 8 m further east, out of its way.
  PlacePlayersAt(dir, {{kRiderName, 458.6f, 412.0f}, {kWatcherName, 468.0f, 412.0f}}, kReadyLine,
                 "bikeTest = createVehicle [\"Motorcycle_Sample\", [460, 412], [], 0, \"NONE\"];\n"
                 "diag_log format [\"Motorcycle test: a %1 stands by the car\", typeOf bikeTest];");
  {
    // The mission seats the rider's new character on the bike.
    const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
    std::string text = TempDir::Read(init);
    const std::string made = "_character = createVehicle [\"SurvivorM_Sample\", _position, [], 0, \"NONE\"];";
    const size_t at = text.find(made);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + made.size(), std::string("\n\tif (_name == \"") + kRiderName +
                                      "\") then { _character moveInDriver bikeTest; "
                                      "diag_log format [\"Motorcycle test: the rider sits on a %1\", "
                                      "typeOf vehicle _character]; };");
    std::ofstream(init, std::ios::trunc) << text;
  }
  const uint16_t basePort = BikeRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  ASSERT_NE(TempDir::Read(report).find("Motorcycle test: a Motorcycle_Sample stands by the car"), std::string::npos)
      << TempDir::Read(report);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 4));
  HeadlessClient rider(ClientNamed(kRiderName, "76561190000000294"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000295"));
  ASSERT_TRUE(ConnectUntilPlaying(rider, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&rider, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };
  std::optional<NetworkId> bike;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    bike = CreatedOfClass(watcher, "Motorcycle_Sample");
    return bike && rider.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(rider, "Motorcycle_Sample");
  })) << TempDir::Read(report);
  const NetworkId person = *rider.OwnPerson();
  pumpFor(std::chrono::milliseconds(500));

  // The rider's seat is the player's person.
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, *bike, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << UpdatesOf(watcher, *bike) << " " << Where(watcher, *bike) << "\n" << TempDir::Read(report);
  rider.SetInputStepSeconds(0.025);
  pumpFor(std::chrono::milliseconds(500));

  // Forward input alone starts the engine and rides the bike on.
  const Vector3 start = LastItem<Vector3>(watcher, *bike, "position", NetworkDataType::Vector)
                            .value_or(Vector3(460.0f, 0.0f, 412.0f));
  HeadlessInput& controls = rider.Controls();
  controls.SetAnalog(input_action::kCarForward, 1.0f);
  pumpFor(std::chrono::seconds(6));
  const std::optional<Vector3> ridden = LastItem<Vector3>(watcher, *bike, "position", NetworkDataType::Vector);
  ASSERT_TRUE(ridden) << UpdatesOf(watcher, *bike);
  EXPECT_GE((*ridden - start).Size(), 5.0f)
      << "from " << start.x << ", " << start.z << " to " << ridden->x << ", " << ridden->z << "\n"
      << UpdatesOf(watcher, *bike);
  // The watcher's copies came as the bike's position update; its update
  // carries the rider's throttle.
  int positions = 0;
  for (const RecordedMessage& message : watcher.Received()) {
    if (message.type == kUpdatePositionMotorcycle && message.record != nullptr &&
        ObjectMessageId(*message.record) == *bike) {
      ++positions;
    }
  }
  EXPECT_GT(positions, 3) << UpdatesOf(watcher, *bike);
  // Ridden, it stays on its wheels.
  const std::optional<Matrix3> leaning = LastItem<Matrix3>(watcher, *bike, "orientation", NetworkDataType::Matrix);
  ASSERT_TRUE(leaning) << UpdatesOf(watcher, *bike);
  EXPECT_GT(leaning->Up().y, 0.9f);
  const std::optional<float> throttle = LastItem<float>(watcher, *bike, "thrustWanted", NetworkDataType::Float);
  ASSERT_TRUE(throttle) << UpdatesOf(watcher, *bike);
  EXPECT_GT(*throttle, 0.5f);

  // Let go, the brake holds it and its copies stand still.
  controls.SetAnalog(input_action::kCarForward, 0.0f);
  Vector3 lastSeen = *ridden;
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    pumpFor(std::chrono::seconds(1));
    const Vector3 now = LastItem<Vector3>(watcher, *bike, "position", NetworkDataType::Vector).value_or(lastSeen);
    const bool still = (now - lastSeen).Size() < 0.05f;
    lastSeen = now;
    return still;
  })) << "at " << lastSeen.x << ", " << lastSeen.y << ", " << lastSeen.z;

  rider.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
