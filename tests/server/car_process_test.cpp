// The sample car in the running server, used by players over loopback: a
// player gets in as its driver and switches its headlights on, which every
// playing client sees; a player outside is not offered the switch. A
// driver starts it, drives, brakes and gets out as another player watches;
// parked, it comes back after a restart where it stood with its fuel, and
// a car nobody drives stays where it stands.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "entities/entity_user_actions.h"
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

// The last vector item of the name the client's updates of the object
// carried.
std::optional<Vector3> LastVector(const HeadlessClient& client, const NetworkId& object, const char* name) {
  return LastItem<Vector3>(client, object, name, NetworkDataType::Vector);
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
    return PumpClientsUntil({&driver, &watcher}, limit, done);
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

// A driver starts the sample car, shifts into first gear and drives it
// north for 5 s, brakes it to a halt, stops the engine and gets out; the
// other player sees the car go, its fuel drop and its driver leave, and
// his own forward input moves the car he does not drive by nothing.
TEST(CarProcess, ADriverStartsShiftsDrivesBrakesAndGetsOutWhileAnotherPlayerWatches) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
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
  HeadlessClient driver(ClientNamed(kDriverName, "76561190000000283"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000284"));
  ASSERT_TRUE(ConnectUntilPlaying(driver, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&driver, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };
  std::optional<NetworkId> car;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    car = CreatedOfClass(watcher, "Car_Sample");
    return car && driver.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(driver, "Car_Sample");
  })) << TempDir::Read(report);
  const NetworkId person = *driver.OwnPerson();
  HeadlessInput& controls = driver.Controls();
  HeadlessInput& watcherControls = watcher.Controls();
  pumpFor(std::chrono::milliseconds(500));

  EXPECT_GE(driver.PerformAction(vehicle_action::kGetInDriver, *car), 0);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, *car, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << TempDir::Read(report);
  driver.SetInputStepSeconds(0.025);
  const std::optional<float> fuelAtStart = LastItem<float>(watcher, *car, "fuel", NetworkDataType::Float);
  ASSERT_TRUE(fuelAtStart);

  EXPECT_GE(driver.PerformAction(vehicle_action::kEngineOn, *car), 0);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    return !LastItem<bool>(watcher, *car, "engineOff", NetworkDataType::Bool).value_or(true);
  })) << TempDir::Read(report);
  controls.SetAnalog(input_action::kCarShiftGearUp, 1.0f);
  pumpFor(std::chrono::milliseconds(100));
  controls.SetAnalog(input_action::kCarShiftGearUp, 0.0f);
  pumpFor(std::chrono::milliseconds(500));

  const Vector3 start = LastVector(watcher, *car, "position").value_or(Vector3(450.0f, 0.0f, 405.0f));
  controls.SetAnalog(input_action::kCarForward, 1.0f);
  // About 5 s of driving on a free machine; a busy server's long frames
  // take longer to cover the same road.
  std::optional<Vector3> driven;
  std::optional<Vector3> speed;
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(60),
                       [&] {
                         driven = LastVector(watcher, *car, "position");
                         speed = LastVector(watcher, *car, "speed");
                         return driven && speed && driven->z - start.z >= 10.0f &&
                                speed->Size() > 2.0f;
                       }))
      << "from " << start.x << ", " << start.z << " to " << Where(watcher, *car) << ", speed "
      << (speed ? speed->Size() : -1.0f);
  ASSERT_TRUE(driven && speed) << UpdatesOf(watcher, *car);
  EXPECT_LT(LastItem<float>(watcher, *car, "fuel", NetworkDataType::Float).value_or(*fuelAtStart), *fuelAtStart);

  // Halted: the watcher's copy stands still for a second. (A standing
  // car's speed is not 0: its body's last step leaves the springs'
  // answer to the weight in it.)
  controls.SetAnalog(input_action::kCarForward, 0.0f);
  controls.SetAnalog(input_action::kCarBack, 1.0f);
  Vector3 lastSeen = *driven;
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    pumpFor(std::chrono::seconds(1));
    const Vector3 now = LastVector(watcher, *car, "position").value_or(lastSeen);
    const bool still = (now - lastSeen).Size() < 0.05f && Standing(watcher, *car);
    lastSeen = now;
    return still;
  })) << "at " << lastSeen.x << ", " << lastSeen.y << ", " << lastSeen.z;
  controls.SetAnalog(input_action::kCarBack, 0.0f);
  // The car's backtracking states confirm the driver's records, so his
  // messages carry his newest input, not a backlog that grows with every
  // change until the newest no longer fit.
  pumpFor(std::chrono::milliseconds(500));
  EXPECT_LT(driver.UnconfirmedInputRecords(), 5u);
  EXPECT_GE(driver.PerformAction(vehicle_action::kEngineOff, *car), 0);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    return LastItem<bool>(watcher, *car, "engineOff", NetworkDataType::Bool).value_or(false);
  }));
  EXPECT_GE(driver.PerformAction(vehicle_action::kGetOut, *car), 0);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, *car, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated).IsNull();
  })) << TempDir::Read(report);
  const Vector3 parked = LastVector(watcher, *car, "position").value_or(lastSeen);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(10), [&] {
    const std::optional<Vector3> out = LastVector(watcher, person, "position");
    return out && (*out - parked).Size() < 5.0f && (*out - parked).Size() > 0.5f;
  })) << "the driver at " << Where(watcher, person) << ", the car at " << parked.x << ", " << parked.z;

  // Forward input of a player who drives nothing moves no car (a driven
  // one would go metres in the time).
  const Vector3 left = LastVector(watcher, *car, "position").value_or(parked);
  watcherControls.SetAnalog(input_action::kCarForward, 1.0f);
  pumpFor(std::chrono::seconds(2));
  watcherControls.SetAnalog(input_action::kCarForward, 0.0f);
  const Vector3 after = LastVector(watcher, *car, "position").value_or(left);
  EXPECT_LT((after - left).Size(), 0.3f);

  driver.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

// What the client's creation of the object carried under the name.
template <class T>
std::optional<T> CreatedItem(const HeadlessClient& client, const NetworkId& object, const char* name,
                             NetworkDataType kind) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != object) continue;
    if (const T* const value = Item<T>(*message.record, message.type, name, kind)) return *value;
  }
  return std::nullopt;
}

// A car driven away from where the mission put it and parked is stored as
// the server stops, and after the restart stands where it was parked with
// the fuel it had left; the mission's event makes no second one.
TEST(CarProcess, AParkedCarComesBackAfterARestartWhereItStoodWithItsFuel) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  PlacePlayersByTheCar(dir);
  const uint16_t basePort = CarRunPort();
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(basePort));
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  Vector3 parked;
  float fuelLeft = 0.0f;
  {
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
    ASSERT_TRUE(port);
    HeadlessClient driver(ClientNamed(kDriverName, "76561190000000285"));
    ASSERT_TRUE(ConnectUntilPlaying(driver, *port, std::chrono::seconds(60), report));
    const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
      return PumpClientsUntil({&driver}, limit, done, 0.025f);
    };
    const auto pumpFor = [&](std::chrono::milliseconds time) { pump(time, [] { return false; }); };
    std::optional<NetworkId> car;
    ASSERT_TRUE(pump(std::chrono::seconds(30), [&] {
      car = CreatedOfClass(driver, "Car_Sample");
      return car && driver.OwnPerson();
    })) << TempDir::Read(report);
    const NetworkId person = *driver.OwnPerson();
    HeadlessInput& controls = driver.Controls();
    pumpFor(std::chrono::milliseconds(500));
    EXPECT_GE(driver.PerformAction(vehicle_action::kGetInDriver, *car), 0);
    ASSERT_TRUE(pump(std::chrono::seconds(20), [&] {
      const std::optional<NetworkRef> seated = LastItem<NetworkRef>(driver, *car, "driver", NetworkDataType::Ref);
      return seated && NetworkId(*seated) == person;
    })) << TempDir::Read(report);
    driver.SetInputStepSeconds(0.025);
    EXPECT_GE(driver.PerformAction(vehicle_action::kEngineOn, *car), 0);
    ASSERT_TRUE(pump(std::chrono::seconds(20), [&] {
      return !LastItem<bool>(driver, *car, "engineOff", NetworkDataType::Bool).value_or(true);
    }));
    controls.SetAnalog(input_action::kCarShiftGearUp, 1.0f);
    pumpFor(std::chrono::milliseconds(100));
    controls.SetAnalog(input_action::kCarShiftGearUp, 0.0f);
    pumpFor(std::chrono::milliseconds(500));
    controls.SetAnalog(input_action::kCarForward, 1.0f);
    EXPECT_TRUE(pump(std::chrono::seconds(60),
                     [&] {
                       const std::optional<Vector3> now =
                           LastItem<Vector3>(driver, *car, "position", NetworkDataType::Vector);
                       return now && now->z > 413.0f;
                     }))
        << "driven north from 405 m to " << Where(driver, *car);
    controls.SetAnalog(input_action::kCarForward, 0.0f);
    controls.SetAnalog(input_action::kCarBack, 1.0f);
    Vector3 lastSeen;
    ASSERT_TRUE(pump(std::chrono::seconds(20), [&] {
      pumpFor(std::chrono::seconds(1));
      const Vector3 now = LastItem<Vector3>(driver, *car, "position", NetworkDataType::Vector).value_or(lastSeen);
      const bool still = (now - lastSeen).Size() < 0.05f && Standing(driver, *car);
      lastSeen = now;
      return still;
    }));
    controls.SetAnalog(input_action::kCarBack, 0.0f);
    EXPECT_GE(driver.PerformAction(vehicle_action::kEngineOff, *car), 0);
    EXPECT_TRUE(pump(std::chrono::seconds(20), [&] {
      return LastItem<bool>(driver, *car, "engineOff", NetworkDataType::Bool).value_or(false);
    }));
    EXPECT_GE(driver.PerformAction(vehicle_action::kGetOut, *car), 0);
    ASSERT_TRUE(pump(std::chrono::seconds(20), [&] {
      const std::optional<NetworkRef> seated = LastItem<NetworkRef>(driver, *car, "driver", NetworkDataType::Ref);
      return seated && NetworkId(*seated).IsNull();
    }));
    pumpFor(std::chrono::seconds(1));
    parked = LastItem<Vector3>(driver, *car, "position", NetworkDataType::Vector).value_or(Vector3());
    fuelLeft = LastItem<float>(driver, *car, "fuel", NetworkDataType::Float).value_or(0.0f);
    EXPECT_GT(parked.z, 412.0f) << "it was driven north from 405 m";
    EXPECT_GT(fuelLeft, 0.0f);
    driver.Disconnect();
    StopClientsAndServer(server);
  }
  // The sample car's "fuelCapacity".
  EXPECT_LT(fuelLeft, 50.0f) << "it burnt some";

  fs::remove(report);
  fs::remove_all(dir.File("tmp"));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000286"));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  std::optional<NetworkId> car;
  std::optional<float> fuel;
  ASSERT_TRUE(WaitFor(
      [&] {
        watcher.PumpFrame(0.025f);
        car = CreatedOfClass(watcher, "Car_Sample");
        if (car) fuel = LastItem<float>(watcher, *car, "fuel", NetworkDataType::Float);
        return car && fuel;
      },
      std::chrono::seconds(30)))
      << TempDir::Read(report);
  const std::optional<Vector3> at = CreatedItem<Vector3>(watcher, *car, "position", NetworkDataType::Vector);
  ASSERT_TRUE(at) << Where(watcher, *car);
  EXPECT_LT((Vector3(at->x, 0.0f, at->z) - Vector3(parked.x, 0.0f, parked.z)).Size(), 0.5f)
      << "parked at " << parked.x << ", " << parked.z << "; back at " << at->x << ", " << at->z;
  EXPECT_NEAR(*fuel, fuelLeft, 0.01f);
  int cars = 0;
  for (const RecordedMessage& message : watcher.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type = Item<RString>(*message.record, message.type, "type", NetworkDataType::String);
    if (type != nullptr && std::strcmp(type->CStr(), "Car_Sample") == 0) ++cars;
  }
  EXPECT_EQ(cars, 1);
  watcher.Disconnect();
  StopClientsAndServer(server);
}

// Nobody in it and its engine never started, the sample car stands where
// the economy placed it: a watcher 8 m away sees it move by less than a
// centimetre in a minute.
TEST(CarProcess, TheParkedCarStaysWithinACentimetreForAMinute) {
  TempDir dir;
  CopySample(dir);
  PlacePlayersByTheCar(dir);
  const uint16_t basePort = CarRunPort();
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(basePort));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port =
      WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000287"));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  std::optional<NetworkId> car;
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&watcher}, limit, done);
  };
  ASSERT_TRUE(pump(std::chrono::seconds(30), [&] {
    car = CreatedOfClass(watcher, "Car_Sample");
    return car.has_value();
  })) << TempDir::Read(report);
  const auto seen = [&] {
    const std::optional<Vector3> last = LastVector(watcher, *car, "position");
    return last ? last : CreatedItem<Vector3>(watcher, *car, "position", NetworkDataType::Vector);
  };
  // Its first seconds settle it on its springs (a busy server's take
  // longer): it has settled once a second of updates moves it by less than
  // a millimetre.
  pump(std::chrono::seconds(5), [] { return false; });
  std::optional<Vector3> settling = seen();
  EXPECT_TRUE(pump(std::chrono::seconds(30), [&] {
    pump(std::chrono::seconds(1), [] { return false; });
    const std::optional<Vector3> now = seen();
    const bool settled =
        now && settling && (*now - *settling).Size() < 0.001f && Standing(watcher, *car);
    settling = now;
    return settled;
  })) << Where(watcher, *car);
  const std::optional<Vector3> start = seen();
  ASSERT_TRUE(start) << Where(watcher, *car);
  float furthest = 0.0f;
  pump(std::chrono::seconds(60), [&] {
    if (const std::optional<Vector3> now = seen())
      furthest = std::max(furthest, (*now - *start).Size());
    return false;
  });
  EXPECT_LT(furthest, 0.01f) << "from " << start->x << ", " << start->z << " to "
                             << Where(watcher, *car);
  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
