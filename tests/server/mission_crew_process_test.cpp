// A mission seating AI crew in the sample car in the running server: its
// script makes an agent and moves it into the driver's seat, and every
// client sees the agent drive; the crew commands read the seat back. A
// player rides along as offered; the mission then locks the car and moves
// the rider out, and the same get-in is refused with the crew unchanged.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_value_types.h"
#include "network/manager/client_input.h"
#include "network/manager/cursor_output_message.h"
#include "network/manager/network_input.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Crew mission test: mission ready";
constexpr const char* kRiderName = "Crew mission rider";
constexpr const char* kSeatedLine = "Crew mission: seated";
constexpr const char* kLockedLine = "Crew mission: locked";
constexpr const char* kMovedOutLine = "Crew mission: moved out";
// The server writes its drop counts every 10 s.
constexpr std::chrono::seconds kDropReport{30};

uint16_t MissionCrewPort() { return static_cast<uint16_t>(36000 + (::getpid() % 700) * 24 + 20); }

// The mission waits for the sample car at (450, 405), seats an agent as
// its driver and reports what the crew commands read; once a second person
// rides in it the car is locked and the rider moved out.
constexpr const char* kCrewScript = R"(
[] spawn {
	private ["_cars", "_car", "_driver", "_rider"];
	_cars = [];
	waitUntil { _cars = nearestObjects [[450, 405], ["Car_Sample"], 15]; count _cars > 0 };
	_car = _cars select 0;
	_driver = createAgent ["SurvivorM_Sample", [440, 395, 0], [], 0, "NONE"];
	_driver moveInDriver _car;
	diag_log format ["Crew mission: seated driver %1, vehicle %2, in %3, crew %4, cargo index %5, free seats %6, free driver %7", driver _car == _driver, vehicle _driver == _car, _driver in _car, count crew _car, cargoIndex _driver, _car emptyPositions "cargo", _car emptyPositions "Driver"];
	waitUntil { count crew _car == 2 };
	// The clients see the rider seated before it is moved out again.
	sleep 1;
	_car lock true;
	_rider = (crew _car) select 1;
	diag_log format ["Crew mission: locked %1, rider cargo index %2", locked _car, cargoIndex _rider];
	moveOut _rider;
	diag_log format ["Crew mission: moved out %1, crew %2", vehicle _rider == _rider, count crew _car];
};
)";

void PointAt(HeadlessClient& client, const NetworkId& object) {
  InputCursor cursor;
  cursor.object = object;
  client.Client()->Input().CaptureCursor(cursor);
  client.Client()->Input().SendCursorIfChanged();
}

std::vector<NetworkId> CargoOf(const HeadlessClient& client, const NetworkId& car) {
  std::vector<NetworkId> riders;
  const std::optional<NetworkRefArray> cargo =
      LastItem<NetworkRefArray>(client, car, "manCargo", NetworkDataType::RefArray);
  if (!cargo) return riders;
  for (int i = 0; i < cargo->Size(); ++i) {
    if (!NetworkId((*cargo)[i]).IsNull()) riders.push_back(NetworkId((*cargo)[i]));
  }
  return riders;
}

// The report's line that starts with the text, empty while there is none.
std::string LineStarting(const std::string& report, const char* start) {
  const size_t at = report.find(start);
  if (at == std::string::npos) return "";
  const size_t end = report.find('\n', at);
  std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

TEST(MissionCrewProcess, AMissionSeatsAnAgentInTheSampleCarAndItsLockRefusesAPlayersGetIn) {
  TempDir dir;
  CopySample(dir);
  // The rider starts by the car's passenger door, 1.4 m to its right.
  PlacePlayersAt(dir, {{kRiderName, 451.4f, 405.0f}}, kReadyLine, kCrewScript);
  const uint16_t basePort = MissionCrewPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient rider(ClientNamed(kRiderName, "76561190000000287"));
  ASSERT_TRUE(ConnectUntilPlaying(rider, *port, std::chrono::seconds(60), report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&rider}, limit, done);
  };
  std::optional<NetworkId> car;
  ASSERT_TRUE(pump(std::chrono::seconds(60), [&] {
    car = CreatedOfClass(rider, "Car_Sample");
    return car && rider.OwnPerson() && !LineStarting(TempDir::Read(report), kSeatedLine).empty();
  })) << TempDir::Read(report);
  EXPECT_EQ(LineStarting(TempDir::Read(report), kSeatedLine),
            "Crew mission: seated driver true, vehicle true, in true, crew 1, cargo index -1, free seats 1, "
            "free driver 0");
  // Every client sees the agent in the driver's seat.
  std::optional<NetworkId> agent;
  ASSERT_TRUE(pump(std::chrono::seconds(60), [&] {
    agent = DriverOf(rider, *car);
    return agent.has_value();
  })) << UpdatesOf(rider, *car);
  EXPECT_NE(*agent, *rider.OwnPerson());

  // The passenger's seat is offered to the rider and taken as offered.
  rider.Controls();
  pump(std::chrono::milliseconds(500), [] { return false; });
  PointAt(rider, *car);
  std::optional<InputAction> ride;
  ASSERT_TRUE(pump(std::chrono::seconds(60), [&] {
    ride = OfferedOn(rider, *car, vehicle_action::kGetInCargo);
    return ride.has_value();
  }));
  // The mission's lines show the rider seated (a crew of two, the rider on
  // cargo seat 0) and moved out again: the car's updates in between may
  // come too late to show the ride to the client. A loaded server may drop
  // an input step over its per-frame cap, so the get-in is asked again
  // every 10 s until the rider sits.
  auto asked = std::chrono::steady_clock::now() - std::chrono::seconds(10);
  ASSERT_TRUE(pump(std::chrono::seconds(60), [&] {
    const std::string text = TempDir::Read(report);
    if (LineStarting(text, kLockedLine).empty() && std::chrono::steady_clock::now() - asked >= std::chrono::seconds(10)) {
      EXPECT_GE(rider.PerformAction(ride->type, ride->target, ride->params), 0);
      asked = std::chrono::steady_clock::now();
    }
    return !LineStarting(text, kMovedOutLine).empty();
  })) << "refused " << RefusedActions(TempDir::Read(report)) << ", cargo " << CargoOf(rider, *car).size() << "\n"
      << TempDir::Read(report);
  EXPECT_EQ(LineStarting(TempDir::Read(report), kLockedLine), "Crew mission: locked 2, rider cargo index 0");

  EXPECT_EQ(LineStarting(TempDir::Read(report), kMovedOutLine), "Crew mission: moved out true, crew 1");

  // Out again, the same get-in is refused now that the car is locked, and
  // the crew stays the agent alone.
  ASSERT_TRUE(pump(std::chrono::seconds(60), [&] { return CargoOf(rider, *car).empty(); }));
  pump(std::chrono::seconds(1), [] { return false; });
  const int refusedBefore = RefusedActions(TempDir::Read(report));
  EXPECT_GE(rider.PerformAction(ride->type, ride->target, ride->params), 0);
  EXPECT_TRUE(pump(kDropReport, [&] { return RefusedActions(TempDir::Read(report)) > refusedBefore; }))
      << TempDir::Read(report);
  pump(std::chrono::milliseconds(500), [] { return false; });
  EXPECT_TRUE(CargoOf(rider, *car).empty());
  EXPECT_EQ(DriverOf(rider, *car), agent);

  rider.Disconnect();
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("moveInDriver: nothing behind this command yet"), std::string::npos);
}

}  // namespace
