// A player's parachute in the running server over loopback: he flies the
// sample helicopter up from the meadow and ejects high above it; the
// server gives him his side's parachute, both clients see it made with him
// as its passenger and follow it down, and once it has landed he is out
// on the ground and the empty parachute is deleted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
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

namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Parachute test: mission ready";
constexpr const char* kPilotName = "Parachute jumper";
constexpr const char* kWatcherName = "Parachute watcher";
// The helicopter faces north on the meadow; its pilot's get-in point is
// 1.8 m to its left.
constexpr float kStandingX = 560.0f;
constexpr float kStandingZ = 320.0f;
// High enough above the meadow for the canopy to open before it lands.
constexpr float kJumpHeight = 60.0f;

uint16_t ParachuteRunPort() { return static_cast<uint16_t>(38000 + (::getpid() % 700) * 24 + 4); }

std::optional<Vector3> LastPosition(const HeadlessClient& client, const NetworkId& object) {
  return LastItem<Vector3>(client, object, "position", NetworkDataType::Vector);
}

// The first object whose creation names one of the sample parachutes.
std::optional<NetworkId> ParachuteSeen(const HeadlessClient& client) {
  for (const char* name : {"ParachuteWest", "ParachuteEast", "ParachuteG", "ParachuteC"}) {
    if (const std::optional<NetworkId> made = CreatedOfClass(client, name)) return made;
  }
  return std::nullopt;
}

// Where the object's creation put it.
std::optional<Vector3> CreatedAt(const HeadlessClient& client, const NetworkId& object) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != object) continue;
    if (const auto* const at = Item<Vector3>(*message.record, message.type, "position", NetworkDataType::Vector)) {
      return *at;
    }
  }
  return std::nullopt;
}

TEST(ParachuteProcess, APlayerEjectedHighAboveTheMeadowFallsUnderHisParachuteLandsAndIsLetOut) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  PlacePlayersAt(dir, {{kPilotName, kStandingX - 2.0f, kStandingZ + 1.2f}, {kWatcherName, 580.0f, 300.0f}},
                 kReadyLine,
                 "standingHeli = createVehicle [\"Helicopter_Sample\", [" + std::to_string(kStandingX) + ", " +
                     std::to_string(kStandingZ) + ", 0], [], 0, \"CAN_COLLIDE\"];");
  const uint16_t basePort = ParachuteRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient pilot(ClientNamed(kPilotName, "76561190000000331"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000332"));
  ASSERT_TRUE(ConnectUntilPlaying(pilot, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&pilot, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };
  std::optional<NetworkId> helicopter;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    helicopter = CreatedOfClass(watcher, "Helicopter_Sample");
    return helicopter && pilot.OwnPerson() && watcher.OwnPerson() && CreatedOfClass(pilot, "Helicopter_Sample");
  })) << TempDir::Read(report);
  const NetworkId person = *pilot.OwnPerson();
  HeadlessInput& controls = pilot.Controls();
  watcher.Controls();
  pumpFor(std::chrono::milliseconds(500));

  // Into the pilot's seat, then up by the collective.
  EXPECT_GE(pilot.PerformAction(vehicle_action::kGetInPilot, *helicopter), 0);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, *helicopter, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << "refused " << RefusedActions(TempDir::Read(report)) << "\n" << TempDir::Read(report);
  pilot.SetInputStepSeconds(0.025);
  const std::optional<Vector3> standingHeli = CreatedAt(watcher, *helicopter);
  ASSERT_TRUE(standingHeli) << UpdatesOf(watcher, *helicopter);
  const float ground = standingHeli->y;
  controls.SetAnalog(input_action::kHeliCollectiveRaise, 1.0f);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(120), [&] {
    const std::optional<Vector3> at = LastPosition(watcher, *helicopter);
    return at && at->y > ground + kJumpHeight;
  })) << "from " << ground << " to " << LastPosition(watcher, *helicopter).value_or(Vector3()).y;
  controls.SetAnalog(input_action::kHeliCollectiveRaise, 0.0f);

  // High above the meadow he ejects: his side's parachute is made with him
  // in it, and both clients are told of it.
  EXPECT_GE(pilot.PerformAction(vehicle_action::kEject, *helicopter), 0);
  std::optional<NetworkId> chute;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    chute = ParachuteSeen(watcher);
    if (!chute) return false;
    const std::optional<NetworkRef> rider = LastItem<NetworkRef>(watcher, *chute, "driver", NetworkDataType::Ref);
    return rider && NetworkId(*rider) == person && ParachuteSeen(pilot);
  })) << "refused " << RefusedActions(TempDir::Read(report)) << "\n" << TempDir::Read(report);
  std::optional<Vector3> jumped;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(10), [&] { return (jumped = LastPosition(watcher, *chute)).has_value(); }))
      << UpdatesOf(watcher, *chute);
  EXPECT_GT(jumped->y, ground + kJumpHeight - 15.0f);

  // It comes down, lets him out on the ground and goes.
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(90), [&] { return ReceivedDeletionOf(watcher, *chute); }))
      << "parachute at " << Where(watcher, *chute) << "\n" << UpdatesOf(watcher, *chute);
  const std::optional<Vector3> landed = LastPosition(watcher, *chute);
  ASSERT_TRUE(landed);
  EXPECT_LT(landed->y, ground + 5.0f) << "it landed; the helicopter stood at " << ground << ", jumped at " << jumped->y
                                      << "\n" << Where(watcher, *chute);
  // The parachute goes the step after it lets him out, so its last update
  // naming no rider may never reach a loaded client before its deletion:
  // that he was let out shows in him living on where it landed.
  pumpFor(std::chrono::seconds(2));
  EXPECT_FALSE(ReceivedDeletionOf(watcher, person)) << "he went with his parachute";
  const std::optional<Vector3> standing = LastPosition(watcher, person);
  ASSERT_TRUE(standing);
  EXPECT_LT(standing->y, ground + 5.0f) << "he is on the ground; " << Where(watcher, person);
  EXPECT_TRUE(ReceivedDeletionOf(pilot, *chute));

  pilot.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("no crewed vehicle"), std::string::npos) << text;
}

}  // namespace
