// The sample sea gull in the running server over loopback: a mission's
// bird over the sea reaches a playing client as its own creation (98),
// then its updates (80) and position updates (81); its copy follows it as
// it wanders above the sea (resting on the water at times, never under
// it), and a client's own updates of it are refused and counted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_value_types.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr const char* kReadyLine = "Sea gull test: mission ready";
constexpr const char* kWatcherName = "Sea gull watcher";
constexpr int32_t kCreateSeagull = 98;
constexpr int32_t kUpdateSeagull = 80;
constexpr int32_t kUpdatePositionSeagull = 81;
// Over the sea east of the island.
constexpr float kBirdX = 800.0f;
constexpr float kBirdZ = 200.0f;
constexpr std::chrono::seconds kDropReport{30};

uint16_t SeaGullRunPort() { return static_cast<uint16_t>(38000 + (::getpid() % 700) * 24 + 12); }

int CountOf(const HeadlessClient& client, const NetworkId& object, int32_t type) {
  int count = 0;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type == type && message.record != nullptr && ObjectMessageId(*message.record) == object) ++count;
  }
  return count;
}

std::optional<Vector3> LastPosition(const HeadlessClient& client, const NetworkId& object) {
  return LastItem<Vector3>(client, object, "position", NetworkDataType::Vector);
}

TEST(SeaGullProcess, ABirdOverTheSeaReachesTheClientItsCopyFollowsItAndAClientsOwnUpdatesAreRefused) {
  // A slow sanitized server's long frames let the bird overshoot its
  // heights, as they do the other flying tests'.
  if (SkipDrivingUnderThreadSanitizer()) GTEST_SKIP() << kDrivingSkipped;
  TempDir dir;
  CopySample(dir);
  PlacePlayersAt(dir, {{kWatcherName, 650.0f, 300.0f}}, kReadyLine,
                 "seaGull = createVehicle [\"SeaGull_Sample\", [" + std::to_string(kBirdX) + ", " +
                     std::to_string(kBirdZ) + ", 0], [], 0, \"CAN_COLLIDE\"];");
  const uint16_t basePort = SeaGullRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient watcher(ClientNamed(kWatcherName, "76561190000000341"));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, std::chrono::seconds(60), report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&watcher}, limit, done, 0.025f);
  };

  // The bird is made as a sea gull, without a player.
  std::optional<NetworkId> bird;
  ASSERT_TRUE(pump(std::chrono::seconds(30), [&] { return (bird = CreatedOfClass(watcher, "SeaGull_Sample")).has_value(); }))
      << TempDir::Read(report);
  EXPECT_GT(CountOf(watcher, *bird, kCreateSeagull), 0) << UpdatesOf(watcher, *bird);

  // Its updates follow: the autopilot's wishes and its place, above the sea.
  ASSERT_TRUE(pump(std::chrono::seconds(30), [&] {
    return CountOf(watcher, *bird, kUpdateSeagull) > 0 && CountOf(watcher, *bird, kUpdatePositionSeagull) > 3;
  })) << UpdatesOf(watcher, *bird);
  const std::optional<Vector3> first = LastPosition(watcher, *bird);
  ASSERT_TRUE(first);
  pump(std::chrono::seconds(10), [] { return false; });
  const std::optional<Vector3> later = LastPosition(watcher, *bird);
  ASSERT_TRUE(later);
  EXPECT_GT((*later - *first).Size(), 5.0f) << "it flies";
  // Flying or resting on the water, never under it, nor above its highest.
  float lowest = 1e9f;
  float highest = -1e9f;
  for (const RecordedMessage& message : watcher.Received()) {
    if (message.type != kUpdatePositionSeagull || message.record == nullptr || ObjectMessageId(*message.record) != *bird) {
      continue;
    }
    if (const auto* const at = Item<Vector3>(*message.record, message.type, "position", NetworkDataType::Vector)) {
      lowest = std::min(lowest, at->y);
      highest = std::max(highest, at->y);
    }
  }
  EXPECT_GT(lowest, -0.5f) << Where(watcher, *bird);
  EXPECT_LT(highest, 50.0f) << Where(watcher, *bird);
  const std::optional<float> height = LastItem<float>(watcher, *bird, "pilotHeight", NetworkDataType::Float);
  ASSERT_TRUE(height);
  EXPECT_LE(*height, 40.0f);

  // The bird is the server's: a client's own updates of it are refused.
  const int refusedBefore = DroppedFor(TempDir::Read(report), {"object_update_out_of_bounds"});
  for (const int32_t type : {kUpdateSeagull, kUpdatePositionSeagull}) {
    NetworkMessageRef record = CreateNetworkMessage(type);
    ASSERT_TRUE(record);
    auto& object = static_cast<NetworkMessageNetworkObject&>(*record);
    object.objectCreator = bird->creator;
    object.objectId = bird->id;
    EXPECT_GE(watcher.Client()->SendMessage(kServerPlayerId, *record, type, network_send_flag::kGuaranteed), 0);
  }
  EXPECT_TRUE(pump(kDropReport, [&] {
    return DroppedFor(TempDir::Read(report), {"object_update_out_of_bounds"}) >= refusedBefore + 2;
  })) << TempDir::Read(report);

  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
