// A player's character in the sample car over loopback, as another player
// sees it: he plays the get-in move, then sits; he rides along while the
// car drives; halted, the car lets him out through its get-out activity
// after his get-out move; seated again, the car's wreck hurts him by his
// share. The report log has no stand-in line for the crew's moves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/characters/input_actions.h"
#include "network/formats/network_value_types.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace crew_person_process_test {
namespace {

using namespace server_process_test;

// Handed to the mission and to the wait for the server, so the test goes on once the report has
// this line.
constexpr const char* kReadyLine = "Crew person test: mission ready";
// Must stay word for word what kHitScript logs, since the last wait of the test searches the
// report for it.
constexpr const char* kHitLine = "Crew person test: car hit";
// The names tie each client to its start: the same two go to PlacePlayersAt and to ClientNamed.
constexpr const char* kDriverName = "Crew rider";
constexpr const char* kWatcherName = "Crew watcher";
constexpr int32_t kUpdateManType = 61;
// The sample human's moves, in order: "Stand", "Walk", "Run", "Crouch",
// "Die", "GetInLow", "GetOutLow", "Seated".
constexpr int32_t kGetInMove = 5;
// Positions in the list above, counted from zero: "Stand" is 0, so "GetOutLow" is 6 and "Seated"
// 7. A changed order of the sample's moves has to be followed here.
constexpr int32_t kGetOutMove = 6;
constexpr int32_t kSeatedMove = 7;

// Runs from 38014 to 54790 (699 * 24 + 38014), so it fits 16 bits. Processes whose ids differ
// modulo 700 are at least 24 ports apart, which leaves room for the client port at base + 6.
uint16_t CrewPersonPort() {
  return static_cast<uint16_t>(38000 + (::getpid() % 700) * 24 + 14);
}

// The second time someone gets into the car the mission wrecks it 2 s
// later, with him inside.
constexpr const char* kHitScript = R"(
crewGetIns = 0;
[] spawn {
	waitUntil { sleep 0.5; count (nearestObjects [[450, 405], ["Car_Sample"], 30]) > 0 };
	crewCar = (nearestObjects [[450, 405], ["Car_Sample"], 30]) select 0;
	crewCar addEventHandler ["GetIn", {
		crewGetIns = crewGetIns + 1;
		if (crewGetIns == 2) then { [] spawn { sleep 2; crewCar setDamage 1; diag_log "Crew person test: car hit"; }; };
	}];
};
)";

// The primary moves of the person's generic updates, in the order the
// client received them, without repeats.
std::vector<int32_t> MovesOf(const HeadlessClient& client, const NetworkId& person) {
  // Reads the client's whole record anew at each call. Just neighbouring repeats are dropped: 0 0
  // 5 5 7 becomes 0 5 7, while 5 7 5 stays as it is.
  std::vector<int32_t> moves;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kUpdateManType || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != person) continue;
    // The cast to int32_t relies on the item being asked for as an Integer; an update that yields
    // no such item is passed over.
    const auto* const move = static_cast<const int32_t*>(MessageItemField(
        *message.record, kUpdateManType, "movesPlayMove", NetworkDataType::Integer));
    if (move != nullptr && (moves.empty() || moves.back() != *move)) moves.push_back(*move);
  }
  return moves;
}

std::string Describe(const std::vector<int32_t>& moves) {
  std::string text = "moves:";
  for (const int32_t move : moves) text += " " + std::to_string(move);
  return text;
}

// Whether `later` comes after `first` in the moves, from `from` on.
bool SeenInOrder(const std::vector<int32_t>& moves, int32_t first, int32_t later, size_t from = 0) {
  // The start is clamped to the size, so a `from` past the end finds nothing. Other moves may lie
  // between the two: 0 5 0 7 has 5 before 7, but 7 5 does not. The end check comes first because
  // `at + 1` is valid only for a found move.
  const auto at =
      std::find(moves.begin() + static_cast<std::ptrdiff_t>(std::min(from, moves.size())),
                moves.end(), first);
  return at != moves.end() && std::find(at + 1, moves.end(), later) != moves.end();
}

std::optional<NetworkId> DriverOf(const HeadlessClient& client, const NetworkId& car) {
  const std::optional<NetworkRef> seated =
      LastItem<NetworkRef>(client, car, "driver", NetworkDataType::Ref);
  // No value means the client has no driver item for the car yet; a null id means the seat was
  // reported empty. The wait for getting out depends on the difference.
  if (!seated) return std::nullopt;
  return NetworkId(*seated);
}

// The rider acts and the watcher's received messages are the evidence. The phases build on one
// another: each starts from the seat, engine and position the one before left behind.
TEST(CrewPersonProcess,
     ARiderPlaysHisGetInSitsRidesGetsOutThroughTheCarAndTakesHisShareOfItsWreck) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  // Every new character is the sample's soldier, whose moves its updates
  // carry.
  ASSERT_NO_FATAL_FAILURE(MakePlayerCharactersOf(dir, "SurvivorSoldier_Sample"));
  // The car is looked for within 30 m of (450, 405); the rider starts 1.4 m from that point and
  // the watcher 8 m.
  PlacePlayersAt(dir, {{kDriverName, 448.6f, 405.0f}, {kWatcherName, 458.0f, 405.0f}}, kReadyLine,
                 kHitScript);
  const uint16_t basePort = CrewPersonPort();
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(basePort));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port =
      WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient driver(ClientNamed(kDriverName, "76561190000000391"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000392"));
  ASSERT_TRUE(ConnectUntilPlaying(driver, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  // Both clients are pumped together, so the watcher goes on receiving while the rider acts.
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&driver, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) {
    // A condition that is never true makes the pump run for the whole time.
    pumpBoth(time, [] { return false; });
  };
  std::optional<NetworkId> car;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    car = CreatedOfClass(watcher, "Car_Sample");
    return car && driver.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(driver, "Car_Sample");
  })) << TempDir::Read(report);
  const NetworkId person = *driver.OwnPerson();
  HeadlessInput& controls = driver.Controls();
  watcher.Controls();
  pumpFor(std::chrono::milliseconds(500));

  // In: the watcher sees the get-in move, then the seat's.
  EXPECT_GE(driver.PerformAction(vehicle_action::kGetInDriver, *car), 0);
  // An absent driver compares unequal to the person, so the wait also covers the time before any
  // driver item arrives.
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] { return DriverOf(watcher, *car) == person; }))
      << "refused " << RefusedActions(TempDir::Read(report)) << "\n"
      << TempDir::Read(report);
  // The same step as pumpBoth gives its pump.
  driver.SetInputStepSeconds(0.025);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    return SeenInOrder(MovesOf(watcher, person), kGetInMove, kSeatedMove);
  })) << Describe(MovesOf(watcher, person));

  // He rides along, seated, as the car drives north.
  EXPECT_GE(driver.PerformAction(vehicle_action::kEngineOn, *car), 0);
  // With no item yet the engine counts as off, so the wait cannot end early; the later wait for
  // the engine to stop defaults the other way for the same reason.
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    return !LastItem<bool>(watcher, *car, "engineOff", NetworkDataType::Bool).value_or(true);
  })) << TempDir::Read(report);
  // Held for about four steps of 0.025 s, then released before the throttle goes on.
  controls.SetAnalog(input_action::kCarShiftGearUp, 1.0f);
  pumpFor(std::chrono::milliseconds(100));
  controls.SetAnalog(input_action::kCarShiftGearUp, 0.0f);
  pumpFor(std::chrono::milliseconds(500));
  const Vector3 start =
      LastItem<Vector3>(watcher, *car, "position", NetworkDataType::Vector).value_or(Vector3());
  controls.SetAnalog(input_action::kCarForward, 1.0f);
  Vector3 driven = start;
  EXPECT_TRUE(pumpBoth(
      std::chrono::seconds(60),
      [&] {
        // Without a position the distance stays 0, so missing data cannot pass for driving.
        driven =
            LastItem<Vector3>(watcher, *car, "position", NetworkDataType::Vector).value_or(start);
        return (driven - start).Size() >= 3.0f;
      }))
      << "the car drove from " << start.x << ", " << start.z << " to " << driven.x << ", "
      << driven.z;
  controls.SetAnalog(input_action::kCarForward, 0.0f);
  // Repeats are dropped, so the last entry is the move he is in now.
  const std::vector<int32_t> riding = MovesOf(watcher, person);
  EXPECT_TRUE(!riding.empty() && riding.back() == kSeatedMove)
      << "he keeps his seat while it drives; " << Describe(riding);

  // Halted with its engine off, the car lets him out after his get-out
  // move.
  controls.SetAnalog(input_action::kCarBack, 1.0f);
  Vector3 lastSeen = driven;
  // The condition itself pumps for a second, so the two positions compared are about a second
  // apart. A car that moved 0.03 m in that time may count as still, one that moved 0.10 m does
  // not.
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    pumpFor(std::chrono::seconds(1));
    const Vector3 now =
        LastItem<Vector3>(watcher, *car, "position", NetworkDataType::Vector).value_or(lastSeen);
    const bool still = (now - lastSeen).Size() < 0.05f && Standing(watcher, *car);
    lastSeen = now;
    return still;
  }));
  controls.SetAnalog(input_action::kCarBack, 0.0f);
  pumpFor(std::chrono::milliseconds(500));
  EXPECT_GE(driver.PerformAction(vehicle_action::kEngineOff, *car), 0);
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    return LastItem<bool>(watcher, *car, "engineOff", NetworkDataType::Bool).value_or(false);
  }));
  // Marks where the new moves begin: after 0 5 7 the search for the get-out move starts at index
  // 3.
  const size_t seatedUntil = MovesOf(watcher, person).size();
  EXPECT_GE(driver.PerformAction(vehicle_action::kGetOut, *car), 0);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20),
                       [&] {
                         const std::optional<NetworkId> seated = DriverOf(watcher, *car);
                         return seated && seated->IsNull();
                       }))
      << Describe(MovesOf(watcher, person)) << "\n"
      << TempDir::Read(report);
  // Taken as soon as the seat is seen empty, so a get-out move that arrives later does not count.
  const std::vector<int32_t> out = MovesOf(watcher, person);
  const auto from = out.begin() + static_cast<std::ptrdiff_t>(std::min(seatedUntil, out.size()));
  EXPECT_NE(std::find(from, out.end(), kGetOutMove), out.end())
      << "the get-out move before the seat was empty; " << Describe(out);

  // In again: the wreck reaches him by his share.
  EXPECT_GE(driver.PerformAction(vehicle_action::kGetInDriver, *car), 0);
  ASSERT_TRUE(
      pumpBoth(std::chrono::seconds(20), [&] { return DriverOf(watcher, *car) == person; }));
  // The logged line shows that the wreck happened, but his damage has to reach the watcher too, so
  // both are awaited. The amount is not checked, just that it is above zero.
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(30),
                       [&] {
                         return TempDir::Read(report).find(kHitLine) != std::string::npos &&
                                MostDamageOf(watcher, person) > 0.0f;
                       }))
      << "his damage " << MostDamageOf(watcher, person) << "\n"
      << TempDir::Read(report);

  driver.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
  // Read after the server has stopped, so the checks below cover the report of the whole run.
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("Crew moves of persons"), std::string::npos) << text;
  EXPECT_EQ(text.find("Character step RecomputeAdjustments"), std::string::npos) << text;
  EXPECT_EQ(text.find("Soldier AI unit: not present"), std::string::npos) << text;
}

}  // namespace
}  // namespace crew_person_process_test
