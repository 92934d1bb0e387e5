// The sample airplane in the running server over loopback: a mission's
// airplane made in flight reaches a playing client as its creation, then
// its generic and position updates, and the copies follow it as it flies
// on pilotless; a client's own updates of it are refused and counted. A
// player gets into an airplane standing on gently sloping ground and runs
// it forward by his throttle input alone; the other player's copies
// follow. An AI pilot told to land at the island's airport flies out to
// its approach line and turns onto it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/characters/input_actions.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_value_types.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace {

using namespace server_process_test;

// PlacePlayersAt gets this text along with the mission, and WaitForSampleReady looks for the same
// text, so a test goes on only once the mission's own script has run, not merely once the server
// is up.
constexpr const char* kReadyLine = "Airplane test: mission ready";
constexpr const char* kPilotName = "Airplane pilot";
constexpr const char* kWatcherName = "Airplane watcher";
// Message type numbers, matched against the type of a received message. The two update numbers
// also pick which record CreateNetworkMessage builds for the forged updates.
constexpr int32_t kCreateVehicleAI = 55;
constexpr int32_t kUpdateAirplane = 70;
constexpr int32_t kUpdatePositionAirplane = 71;
// The airplane starts over the sea east of the island, heading north.
constexpr float kFlyingX = 800.0f;
constexpr float kFlyingZ = 200.0f;
// The standing airplane faces north; its pilot's get-in point is 1.8 m to
// its left.
constexpr float kStandingX = 464.0f;
// The boarding test puts the pilot at (462, 400.5), 2 m to the left of this place and so 0.2 m
// beyond the get-in point.
constexpr float kStandingZ = 400.0f;
// Limit for the refused updates to show up in the server's report log, which is read again and
// again while both clients are pumped.
constexpr std::chrono::seconds kDropReport{30};

// Each process id gets a block of 24 ports. With id 1234, 1234 % 700 is 534, so the port is 36000
// + 534 * 24 + 21 = 48837. The tests below add 0, 1 or 2 for the server and 6 more for the
// clients. The highest result is 52797 + 2 + 6 = 52805, which still fits 16 bits. The landing test
// uses the same blocks with offset 9, so an offset changed here must keep clear of its ports too.
uint16_t AirplaneRunPort() { return static_cast<uint16_t>(36000 + (::getpid() % 700) * 24 + 21); }

// Position from the client's received messages, not from the server's own state. The result can be
// empty, so callers either assert on it or supply a fallback.
std::optional<Vector3> LastPosition(const HeadlessClient& client, const NetworkId& object) {
  return LastItem<Vector3>(client, object, "position", NetworkDataType::Vector);
}

// Counts over everything the client has received since it was made. To measure a stretch of time,
// take the count before and after and compare the two.
int CountOf(const HeadlessClient& client, const NetworkId& object, int32_t type) {
  int count = 0;
  for (const RecordedMessage& message : client.Received()) {
    // The null test has to come before ObjectMessageId, which is given the dereferenced record.
    if (message.type == type && message.record != nullptr && ObjectMessageId(*message.record) == object) ++count;
  }
  return count;
}

// Uses the same match as CountOf but stops at the first hit, since a creation only has to have
// arrived once.
bool CreatedAs(const HeadlessClient& client, const NetworkId& object, int32_t type) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type == type && message.record != nullptr && ObjectMessageId(*message.record) == object) return true;
  }
  return false;
}

// Runs in two halves on one server: first the watcher's copy is measured while the airplane flies
// with nobody in it, then the pilot client sends updates for an airplane it does not own. The
// watcher, who sends nothing, shows whether the forged position got through.
TEST(AirplaneProcess, AFlyingAirplaneReachesTheClientsItsCopiesFollowItAndAClientsOwnUpdatesAreRefused) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  // Both players stand near enough to be sent the airplane: from its start at (800, 200) it is
  // about 206 m to the pilot and 250 m to the watcher. The names must equal those given to
  // ClientNamed below, as the places are given by name.
  PlacePlayersAt(dir, {{kPilotName, 640.0f, 330.0f}, {kWatcherName, 650.0f, 400.0f}}, kReadyLine,
                 "flyingPlane = createVehicle [\"Airplane_Sample\", [" + std::to_string(kFlyingX) + ", " +
                     std::to_string(kFlyingZ) + ", 0], [], 0, \"FLY\"];");
  const uint16_t basePort = AirplaneRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient pilot(ClientNamed(kPilotName, "76561190000000301"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000302"));
  ASSERT_TRUE(ConnectUntilPlaying(pilot, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  // Both clients are pumped in every wait, also where only one is looked at, so that neither
  // connection stands idle while the other is tested.
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&pilot, &watcher}, limit, done, 0.025f);
  };
  // The condition is false each time, so the wait runs its full length and its result says
  // nothing.
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };

  // The airplane reaches both clients, made as a vehicle with a brain.
  std::optional<NetworkId> flying;
  // The airplane must have reached both clients and both players must have their persons. The id
  // is taken from the watcher's list and then serves for both clients, because a network id names
  // the same object on each.
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    const std::vector<NetworkId> seen = AllCreatedOfClass(watcher, "Airplane_Sample");
    if (!seen.empty()) flying = seen.front();
    return flying && pilot.OwnPerson() && watcher.OwnPerson() && !AllCreatedOfClass(pilot, "Airplane_Sample").empty();
  })) << TempDir::Read(report);
  EXPECT_TRUE(CreatedAs(watcher, *flying, kCreateVehicleAI)) << UpdatesOf(watcher, *flying);

  // The flying airplane's updates follow it: generic and position updates,
  // its copy moving on at its speed, high above the sea.
  const Vector3 seenFirst = LastPosition(watcher, *flying).value_or(Vector3());
  // Taken before the three seconds of pumping, so that the check below counts only updates that
  // arrive during them.
  const int positionsBefore = CountOf(watcher, *flying, kUpdatePositionAirplane);
  pumpFor(std::chrono::seconds(3));
  const std::optional<Vector3> seenLater = LastPosition(watcher, *flying);
  ASSERT_TRUE(seenLater) << UpdatesOf(watcher, *flying);
  // Needs no earlier count: one generic update at any time since the creation is enough.
  EXPECT_GT(CountOf(watcher, *flying, kUpdateAirplane), 0) << UpdatesOf(watcher, *flying);
  EXPECT_GT(CountOf(watcher, *flying, kUpdatePositionAirplane), positionsBefore + 5) << UpdatesOf(watcher, *flying);
  // More than 60 m in three seconds means a mean speed above 20 m/s.
  EXPECT_GT((*seenLater - seenFirst).Size(), 60.0f) << "from " << seenFirst.z << " to " << seenLater->z;
  EXPECT_GT(seenLater->y, 30.0f);
  const std::optional<int32_t> state = LastItem<int32_t>(watcher, *flying, "planeState", NetworkDataType::Integer);
  // The fallback of -1 makes the check fail when no update carried a state.
  EXPECT_EQ(state.value_or(-1), 2);

  // The airplane is the server's: a client's own updates of it are refused
  // and counted, and the other client's copy keeps flying where it flies.
  const int boundsBefore = DroppedFor(TempDir::Read(report), {"object_update_out_of_bounds"});
  NetworkMessageRef generic = CreateNetworkMessage(kUpdateAirplane);
  NetworkMessageRef position = CreateNetworkMessage(kUpdatePositionAirplane);
  ASSERT_TRUE(generic && position);
  // Both records get the airplane's own id, so the server reads them as updates of that airplane.
  // The cast relies on both update types being network object messages.
  for (NetworkMessage* const record : {generic.Get(), position.Get()}) {
    auto& object = static_cast<NetworkMessageNetworkObject&>(*record);
    object.objectCreator = flying->creator;
    object.objectId = flying->id;
  }
  *static_cast<Vector3*>(MessageItemField(*position, kUpdatePositionAirplane, "position", NetworkDataType::Vector)) =
      Vector3(100.0f, 5.0f, 100.0f);
  // A result of zero or more only says that the message was sent. Guaranteed delivery matters
  // here, because the wait below needs both updates to reach the server and be counted.
  EXPECT_GE(pilot.Client()->SendMessage(kServerPlayerId, *generic, kUpdateAirplane, network_send_flag::kGuaranteed), 0);
  EXPECT_GE(pilot.Client()->SendMessage(kServerPlayerId, *position, kUpdatePositionAirplane,
                                        network_send_flag::kGuaranteed),
            0);
  // One drop is expected for each forged update. The clients are pumped while waiting, which also
  // brings the watcher the positions compared next.
  EXPECT_TRUE(pumpBoth(kDropReport, [&] {
    return DroppedFor(TempDir::Read(report), {"object_update_out_of_bounds"}) >= boundsBefore + 2;
  })) << TempDir::Read(report);
  // The airplane started about 707 m from the forged place and flies north, away from it. A copy
  // within 200 m of it would mean that the forged position had been passed on.
  if (const std::optional<Vector3> after = LastPosition(watcher, *flying)) {
    EXPECT_GT((*after - Vector3(100.0f, 5.0f, 100.0f)).Size(), 200.0f);
  }

  pilot.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
  // Read after the server has stopped, so that lines written up to its end are included.
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("unable to create Airplane_Sample"), std::string::npos) << text;
}

// The watcher's copies are the evidence here too: the pilot client only sends the action and the
// throttle, and the seat, the engine and the movement are read from what the server tells the
// other player.
TEST(AirplaneProcess, APlayerGetsInAndRunsTheAirplaneByHisThrottleAndTheOtherSeesItGo) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  PlacePlayersAt(dir, {{kPilotName, kStandingX - 2.0f, kStandingZ + 0.5f}, {kWatcherName, 480.0f, 380.0f}},
                 kReadyLine,
                 "standingPlane = createVehicle [\"Airplane_Sample\", [" + std::to_string(kStandingX) + ", " +
                     std::to_string(kStandingZ) + ", 0], [], 0, \"CAN_COLLIDE\"];\n"
                     "diag_log format [\"Airplane test: standing at %1\", getPos standingPlane];");
  // A different port from the first test's, as the tests can run one after another in the same
  // process and so share its block.
  const uint16_t basePort = static_cast<uint16_t>(AirplaneRunPort() + 1);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient pilot(ClientNamed(kPilotName, "76561190000000303"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000304"));
  ASSERT_TRUE(ConnectUntilPlaying(pilot, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&pilot, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };
  std::optional<NetworkId> standing;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    const std::vector<NetworkId> seen = AllCreatedOfClass(watcher, "Airplane_Sample");
    if (!seen.empty()) standing = seen.front();
    return standing && pilot.OwnPerson() && watcher.OwnPerson() && !AllCreatedOfClass(pilot, "Airplane_Sample").empty();
  })) << TempDir::Read(report);
  // The wait above has made sure that the pilot has a person, so the optional can be dereferenced.
  const NetworkId person = *pilot.OwnPerson();
  HeadlessInput& controls = pilot.Controls();
  watcher.Controls();
  pumpFor(std::chrono::milliseconds(500));

  // This only shows that the request went out. Whether the server granted it is seen below, when
  // the airplane's driver becomes the pilot's person.
  EXPECT_GE(pilot.PerformAction(vehicle_action::kGetInPilot, *standing), 0);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, *standing, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << "refused " << RefusedActions(TempDir::Read(report)) << ", person at " << Where(watcher, person)
      << ", airplane at " << Where(watcher, *standing) << "\n"
      << TempDir::Read(report);
  // In the airplane the pilot's input steps go at its period.
  pilot.SetInputStepSeconds(0.025);
  // Gives the airplane a second with its pilot aboard before the starting point is taken.
  pumpFor(std::chrono::seconds(1));
  // An airplane at rest may not have sent a position yet, in which case the place it was created
  // at stands in.
  const Vector3 start = LastPosition(watcher, *standing).value_or(Vector3(kStandingX, 0.0f, kStandingZ));
  const int updatesBefore = CountOf(watcher, *standing, kUpdatePositionAirplane);
  // The airplane's throttle is driven through this input. The value stays set, so one call holds
  // full throttle for the whole ten seconds.
  controls.SetAnalog(input_action::kHeliUp, 1.0f);
  pumpFor(std::chrono::seconds(10));
  const std::optional<Vector3> rolled = LastPosition(watcher, *standing);
  ASSERT_TRUE(rolled) << UpdatesOf(watcher, *standing);
  EXPECT_GT((*rolled - start).Size(), 10.0f) << "from " << start.x << ", " << start.z << " to " << rolled->x << ", "
                                              << rolled->z;
  EXPECT_GT(CountOf(watcher, *standing, kUpdatePositionAirplane), updatesBefore + 5);
  // A missing value counts as engine off, so the check passes only if an update said that the
  // engine runs.
  EXPECT_FALSE(LastItem<bool>(watcher, *standing, "engineOff", NetworkDataType::Bool).value_or(true));
  const std::optional<Vector3> rolledForPilot = LastPosition(pilot, *standing);
  ASSERT_TRUE(rolledForPilot);
  // The last updates the two clients received need not be from the same moment, so the copies may
  // differ by up to 5 m.
  EXPECT_LT((*rolledForPilot - *rolled).Size(), 5.0f);

  controls.SetAnalog(input_action::kHeliUp, 0.0f);
  pilot.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

// Follows the landing only as far as the turn onto the approach line. The states are collected as
// they change, so a failure prints the path the pilot took.
TEST(AirplaneProcess, AnAIPilotToldToLandAtTheIslandsAirportTurnsIntoItsApproachPattern) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  // An agent flies the airplane made in flight over the sea east of the
  // island and is told to land at the island's first airport.
  PlacePlayersAt(dir, {{kWatcherName, 650.0f, 400.0f}}, kReadyLine,
                 "landingPlane = createVehicle [\"Airplane_Sample\", [" + std::to_string(kFlyingX) + ", " +
                     std::to_string(kFlyingZ) + ", 0], [], 0, \"FLY\"];\n"
                     "landingPilot = createAgent [\"SurvivorM_Sample\", [790, 190, 0], [], 0, \"NONE\"];\n"
                     "landingPilot moveInDriver landingPlane;\n"
                     "landingPlane landAt 0;\n"
                     "diag_log format [\"Airplane test: pilot seated %1\", driver landingPlane == landingPilot];");
  const uint16_t basePort = static_cast<uint16_t>(AirplaneRunPort() + 2);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000305"));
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
  // The mission logs true only if the agent really sits in the driver's seat. Without this check,
  // a failed boarding would show up later as a pattern that was not flown.
  EXPECT_NE(TempDir::Read(report).find("Airplane test: pilot seated true"), std::string::npos) << TempDir::Read(report);
  // Dereferences the airplane's id when called, so it may be used only after the wait above has
  // found one. It gives -1 while no update has carried a state.
  const auto state = [&] {
    return LastItem<int32_t>(watcher, *landing, "planeState", NetworkDataType::Integer).value_or(-1);
  };
  // The approach: out to the entry point far out on the approach line, then
  // the turn onto it, high above the sea all the while.
  std::vector<int32_t> states;
  // Starts far above any flying height, so the first position seen replaces it.
  float lowest = 1e9f;
  const bool turned = pumpUntil(std::chrono::seconds(150), [&] {
    const int32_t now = state();
    // Notes changes only: updates of 2, 2, 3, 3, 4 leave 2, 3, 4. Only the latest state is read at
    // each look, so one that passes between two looks is not noted.
    if (states.empty() || states.back() != now) states.push_back(now);
    if (const std::optional<Vector3> at = LastPosition(watcher, *landing)) lowest = std::min(lowest, at->y);
    // Either state ends the wait, so the test does not hang on catching the first of them.
    return now == 4 || now == 5;
  });
  std::string seen;
  for (const int32_t each : states) seen += std::to_string(each) + " ";
  EXPECT_TRUE(turned) << "states " << seen << UpdatesOf(watcher, *landing);
  // State 3, the way out to the entry point, must have come before the turn. Reaching 4 or 5
  // without it would not be the whole approach.
  EXPECT_NE(std::find(states.begin(), states.end(), 3), states.end()) << "states " << seen;
  EXPECT_GT(lowest, 30.0f) << "states " << seen;

  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
