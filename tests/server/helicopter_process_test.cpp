// The sample helicopter in the running server over loopback: a mission's
// helicopter made in flight reaches a playing client as its own creation,
// then its generic and position updates, and the copies follow it as it
// comes down pilotless; a client's own updates of it are refused and
// counted. A player gets into a helicopter standing on the meadow and lifts
// it off by his collective alone; the other player's copies follow.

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

constexpr const char* kReadyLine = "Helicopter test: mission ready";
constexpr const char* kPilotName = "Helicopter pilot";
constexpr const char* kWatcherName = "Helicopter watcher";
constexpr int32_t kCreateHelicopter = 85;
constexpr int32_t kUpdateHelicopter = 72;
constexpr int32_t kUpdatePositionHelicopter = 73;
// The helicopter starts over the sea east of the island.
constexpr float kFlyingX = 800.0f;
constexpr float kFlyingZ = 200.0f;
// The standing helicopter faces north on the meadow; its pilot's get-in
// point is 1.8 m to its left.
constexpr float kStandingX = 560.0f;
constexpr float kStandingZ = 320.0f;
constexpr std::chrono::seconds kDropReport{30};

uint16_t HelicopterRunPort() { return static_cast<uint16_t>(36000 + (::getpid() % 700) * 24 + 23); }

std::optional<Vector3> LastPosition(const HeadlessClient& client, const NetworkId& object) {
  return LastItem<Vector3>(client, object, "position", NetworkDataType::Vector);
}

int CountOf(const HeadlessClient& client, const NetworkId& object, int32_t type) {
  int count = 0;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type == type && message.record != nullptr && ObjectMessageId(*message.record) == object) ++count;
  }
  return count;
}

// The rotor's spin the object's helicopter creation carried.
std::optional<float> CreationRotorSpeed(const HeadlessClient& client, const NetworkId& object) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kCreateHelicopter || message.record == nullptr || ObjectMessageId(*message.record) != object)
      continue;
    if (const float* const spin = Item<float>(*message.record, message.type, "rotorSpeed", NetworkDataType::Float))
      return *spin;
  }
  return std::nullopt;
}

bool CreatedAs(const HeadlessClient& client, const NetworkId& object, int32_t type) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type == type && message.record != nullptr && ObjectMessageId(*message.record) == object) return true;
  }
  return false;
}

TEST(HelicopterProcess, AFlyingHelicopterReachesTheClientsItsCopiesFollowItAndAClientsOwnUpdatesAreRefused) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  PlacePlayersAt(dir, {{kPilotName, 640.0f, 330.0f}, {kWatcherName, 650.0f, 400.0f}}, kReadyLine,
                 "flyingHeli = createVehicle [\"Helicopter_Sample\", [" + std::to_string(kFlyingX) + ", " +
                     std::to_string(kFlyingZ) + ", 0], [], 0, \"FLY\"];\n"
                     // High enough that it is still coming down while the
                     // clients join.
                     "flyingHeli setPosASL [" + std::to_string(kFlyingX) + ", " + std::to_string(kFlyingZ) +
                     ", 400];");
  const uint16_t basePort = HelicopterRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient pilot(ClientNamed(kPilotName, "76561190000000311"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000312"));
  ASSERT_TRUE(ConnectUntilPlaying(pilot, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&pilot, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };

  // The helicopter reaches both clients as a helicopter's creation, its
  // rotor turning.
  std::optional<NetworkId> flying;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    const std::vector<NetworkId> seen = AllCreatedOfClass(watcher, "Helicopter_Sample");
    if (!seen.empty()) flying = seen.front();
    return flying && pilot.OwnPerson() && watcher.OwnPerson() && !AllCreatedOfClass(pilot, "Helicopter_Sample").empty();
  })) << TempDir::Read(report);
  EXPECT_TRUE(CreatedAs(watcher, *flying, kCreateHelicopter)) << UpdatesOf(watcher, *flying);
  // Made in flight, its copy starts with the rotor turning as it turns on
  // the server.
  EXPECT_GT(CreationRotorSpeed(watcher, *flying).value_or(0.0f), 0.6f) << UpdatesOf(watcher, *flying);

  // Its updates follow it: generic and position updates, its copy coming
  // down pilotless from its cruise height over the sea.
  const Vector3 seenFirst = LastPosition(watcher, *flying).value_or(Vector3());
  const int positionsBefore = CountOf(watcher, *flying, kUpdatePositionHelicopter);
  pumpFor(std::chrono::seconds(4));
  const std::optional<Vector3> seenLater = LastPosition(watcher, *flying);
  ASSERT_TRUE(seenLater) << UpdatesOf(watcher, *flying);
  EXPECT_GT(CountOf(watcher, *flying, kUpdateHelicopter), 0) << UpdatesOf(watcher, *flying);
  EXPECT_GT(CountOf(watcher, *flying, kUpdatePositionHelicopter), positionsBefore + 5) << UpdatesOf(watcher, *flying);
  EXPECT_GT((*seenLater - seenFirst).Size(), 1.0f) << "from " << seenFirst.y << " to " << seenLater->y;
  EXPECT_GT(seenLater->y, 100.0f);
  const std::optional<float> wanted =
      LastItem<float>(watcher, *flying, "mainRotorWanted", NetworkDataType::Float);
  EXPECT_NEAR(wanted.value_or(-1.0f), 0.1f, 0.01f) << "the pilotless collective";

  // The helicopter is the server's: a client's own updates of it are
  // refused and counted, and the other client's copy stays where it flies.
  const int boundsBefore = DroppedFor(TempDir::Read(report), {"object_update_out_of_bounds"});
  NetworkMessageRef generic = CreateNetworkMessage(kUpdateHelicopter);
  NetworkMessageRef position = CreateNetworkMessage(kUpdatePositionHelicopter);
  ASSERT_TRUE(generic && position);
  for (NetworkMessage* const record : {generic.Get(), position.Get()}) {
    auto& object = static_cast<NetworkMessageNetworkObject&>(*record);
    object.objectCreator = flying->creator;
    object.objectId = flying->id;
  }
  *static_cast<Vector3*>(MessageItemField(*position, kUpdatePositionHelicopter, "position", NetworkDataType::Vector)) =
      Vector3(100.0f, 5.0f, 100.0f);
  EXPECT_GE(pilot.Client()->SendMessage(kServerPlayerId, *generic, kUpdateHelicopter, network_send_flag::kGuaranteed),
            0);
  EXPECT_GE(pilot.Client()->SendMessage(kServerPlayerId, *position, kUpdatePositionHelicopter,
                                        network_send_flag::kGuaranteed),
            0);
  EXPECT_TRUE(pumpBoth(kDropReport, [&] {
    return DroppedFor(TempDir::Read(report), {"object_update_out_of_bounds"}) >= boundsBefore + 2;
  })) << TempDir::Read(report);
  if (const std::optional<Vector3> after = LastPosition(watcher, *flying)) {
    EXPECT_GT((*after - Vector3(100.0f, 5.0f, 100.0f)).Size(), 200.0f);
  }

  pilot.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("unable to create Helicopter_Sample"), std::string::npos) << text;
}

TEST(HelicopterProcess, APlayerGetsInAndLiftsTheHelicopterOffByHisCollectiveAndTheOtherSeesItRise) {
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  PlacePlayersAt(dir, {{kPilotName, kStandingX - 2.0f, kStandingZ + 1.2f}, {kWatcherName, 580.0f, 300.0f}},
                 kReadyLine,
                 "standingHeli = createVehicle [\"Helicopter_Sample\", [" + std::to_string(kStandingX) + ", " +
                     std::to_string(kStandingZ) + ", 0], [], 0, \"CAN_COLLIDE\"];\n"
                     "diag_log format [\"Helicopter test: standing at %1\", getPos standingHeli];");
  const uint16_t basePort = static_cast<uint16_t>(HelicopterRunPort() + 1);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient pilot(ClientNamed(kPilotName, "76561190000000313"));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000314"));
  ASSERT_TRUE(ConnectUntilPlaying(pilot, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&pilot, &watcher}, limit, done, 0.025f);
  };
  const auto pumpFor = [&](std::chrono::milliseconds time) { pumpBoth(time, [] { return false; }); };
  std::optional<NetworkId> standing;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    const std::vector<NetworkId> seen = AllCreatedOfClass(watcher, "Helicopter_Sample");
    if (!seen.empty()) standing = seen.front();
    return standing && pilot.OwnPerson() && watcher.OwnPerson() && !AllCreatedOfClass(pilot, "Helicopter_Sample").empty();
  })) << TempDir::Read(report);
  const NetworkId person = *pilot.OwnPerson();
  HeadlessInput& controls = pilot.Controls();
  watcher.Controls();
  pumpFor(std::chrono::milliseconds(500));

  EXPECT_GE(pilot.PerformAction(vehicle_action::kGetInPilot, *standing), 0);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<NetworkRef> seated = LastItem<NetworkRef>(watcher, *standing, "driver", NetworkDataType::Ref);
    return seated && NetworkId(*seated) == person;
  })) << "refused " << RefusedActions(TempDir::Read(report)) << ", person at " << Where(watcher, person)
      << ", helicopter at " << Where(watcher, *standing) << "\n"
      << TempDir::Read(report);
  // In the helicopter the pilot's input steps go at its period.
  pilot.SetInputStepSeconds(0.025);
  pumpFor(std::chrono::seconds(1));
  const Vector3 start = LastPosition(watcher, *standing).value_or(Vector3(kStandingX, 0.0f, kStandingZ));
  const int updatesBefore = CountOf(watcher, *standing, kUpdatePositionHelicopter);
  // The collective raised: the engine starts, the rotor runs up and the
  // helicopter climbs at the wanted rate.
  controls.SetAnalog(input_action::kHeliCollectiveRaise, 1.0f);
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(60), [&] {
    const std::optional<Vector3> at = LastPosition(watcher, *standing);
    return at && at->y > start.y + 8.0f;
  })) << "from " << start.y << " to " << LastPosition(watcher, *standing).value_or(Vector3()).y << "\n"
      << UpdatesOf(watcher, *standing);
  // Climbing on, its copies follow.
  pumpFor(std::chrono::seconds(3));
  const std::optional<Vector3> risen = LastPosition(watcher, *standing);
  ASSERT_TRUE(risen);
  EXPECT_GT(CountOf(watcher, *standing, kUpdatePositionHelicopter), updatesBefore + 5) << UpdatesOf(watcher, *standing);
  EXPECT_FALSE(LastItem<bool>(watcher, *standing, "engineOff", NetworkDataType::Bool).value_or(true));
  EXPECT_LT(Vector3(risen->x - start.x, 0.0f, risen->z - start.z).Size(), 30.0f) << "straight up";
  const std::optional<Vector3> risenForPilot = LastPosition(pilot, *standing);
  ASSERT_TRUE(risenForPilot);
  EXPECT_LT((*risenForPilot - *risen).Size(), 5.0f);

  controls.SetAnalog(input_action::kHeliCollectiveRaise, 0.0f);
  pilot.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
