// Hiding a corpse over loopback: the demo mission places the first
// player's soldier before the sample house with two dead soldiers, one 2 m
// and one 50 m away, and the second player 5 m beside the first. The first
// player's request to hide the near corpse is performed by the server's
// check of action requests: the corpse is hidden (its wanted hiding 1, or
// it is gone) for both clients. The same request for the far corpse, and
// one for the living second player (who offers no such action), are
// refused and counted, and the far corpse stays as it was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_message.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace hide_body_process_test {

using namespace server_process_test;

constexpr int32_t kHideBody = 32;
constexpr int32_t kCreatePerson = 58;
constexpr int32_t kUpdateMan = 61;
constexpr const char* kReadyLine = "Hide body test: bodies placed";
constexpr auto kLimit = std::chrono::seconds(60);

uint16_t HideBodyRunPort() { return static_cast<uint16_t>(51000 + (::getpid() % 500) * 24 + 14); }

// Every player's character is of the class under test, the corpses the
// sample's soldiers. The first one stands 9 m before
// the house with the corpses east of it; the second 5 m north of the first.
void PlaceSoldiersAndCorpses(const TempDir& dir, const std::string& characterClass) {
  ASSERT_NO_FATAL_FAILURE(MakePlayerCharactersOf(dir, characterClass));
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(),
              "\n\tif (isNil \"hideTestActor\") then {"
              " hideTestActor = _character; _character setPos hideTestSpot;"
              " } else { _character setPos (demoHouse modelToWorld [3, -4, 0]); };");
  text += "\nhideTestSpot = demoHouse modelToWorld [3, -9, 0];"
          "\nhideTestNear = createVehicle [\"SurvivorSoldier_Sample\", hideTestSpot, [], 0, \"NONE\"];"
          "\nhideTestNear setPos (demoHouse modelToWorld [5, -9, 0]);"
          "\nhideTestFar = createVehicle [\"SurvivorSoldier_Sample\", hideTestSpot, [], 0, \"NONE\"];"
          "\nhideTestFar setPos (demoHouse modelToWorld [53, -9, 0]);"
          "\nhideTestNear setDamage 1;"
          "\nhideTestFar setDamage 1;"
          "\ndiag_log format [\"" + std::string(kReadyLine) + " at %1 and %2\", getPos hideTestNear, getPos hideTestFar];\n";
  std::ofstream(init, std::ios::trunc) << text;
}

// The person the client was told of at the place (within 0.5 m, over the
// ground), by its creation.
std::optional<NetworkId> PersonCreatedAt(HeadlessClient& client, const Vector3& place) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kCreatePerson || message.record == nullptr) continue;
    const std::optional<Vector3> at = MessageVectorItem(*message.record, kCreatePerson, "position");
    if (!at || std::fabs(at->x - place.x) > 0.5f || std::fabs(at->z - place.z) > 0.5f) continue;
    return ObjectMessageId(*message.record);
  }
  return std::nullopt;
}

// Hidden for the client: its last general update of the body wants it
// hidden whole, or the body was taken away.
bool HiddenFor(HeadlessClient& client, const NetworkId& body) {
  RemoteObjects::Entry* const entry = client.RemoteObject(body);
  if (entry == nullptr) return true;
  NetworkMessage* const last = RemoteObjects::LastMessage(*entry, 0);
  if (last == nullptr) return false;
  const auto* const wanted =
      static_cast<const float*>(MessageItemField(*last, kUpdateMan, "hideBodyWanted", NetworkDataType::Float));
  return wanted != nullptr && *wanted >= 1.0f;
}

// The last total of refused actions in the server's drop report lines.
int HideActionsRefused(const std::string& report) {
  const std::string total = "NetDrops total=";
  const std::string key = "action_refused=";
  int count = 0;
  for (size_t at = report.find(total); at != std::string::npos; at = report.find(total, at + 1)) {
    const size_t end = report.find('\n', at);
    const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t found = line.find(key);
    if (found != std::string::npos) count = std::atoi(line.c_str() + found + key.size());
  }
  return count;
}

// The two corpses' places as the mission logged them: "[x,y,z]" twice.
std::optional<std::pair<Vector3, Vector3>> LoggedPlaces(const std::string& report) {
  const size_t at = report.find(kReadyLine);
  if (at == std::string::npos) return std::nullopt;
  Vector3 near;
  Vector3 far;
  const char* const after = report.c_str() + at + std::string(kReadyLine).size();
  if (std::sscanf(after, " at [%f,%f,%f] and [%f,%f,%f]", &near.x, &near.z, &near.y, &far.x, &far.z, &far.y) != 6) {
    return std::nullopt;
  }
  return std::make_pair(near, far);
}

class HideBodyProcess : public testing::TestWithParam<const char*> {};

TEST_P(HideBodyProcess, ACorpseWithinReachIsHiddenForEveryClientAndOtherRequestsAreRefused) {
  TempDir dir;
  CopySample(dir);
  ASSERT_NO_FATAL_FAILURE(PlaceSoldiersAndCorpses(dir, GetParam()));
  const uint16_t basePort = HideBodyRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port) << TempDir::Read(report);
  const std::optional<std::pair<Vector3, Vector3>> places = LoggedPlaces(TempDir::Read(report));
  ASSERT_TRUE(places) << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient hider(ClientNamed("Body hider", "76561190000000312"));
  ASSERT_TRUE(ConnectUntilPlaying(hider, *port, kLimit, report));
  HeadlessClient watcher(ClientNamed("Body watcher", "76561190000000313"));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kLimit, report));
  const auto pump = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&hider, &watcher}, limit, done);
  };
  std::optional<NetworkId> near;
  std::optional<NetworkId> far;
  std::optional<NetworkId> watcherPerson;
  ASSERT_TRUE(pump(kLimit, [&] {
    near = PersonCreatedAt(hider, places->first);
    far = PersonCreatedAt(hider, places->second);
    watcherPerson = watcher.OwnPerson();
    return near && far && watcherPerson && hider.OwnPerson() && hider.RemoteObject(*watcherPerson) != nullptr &&
           PersonCreatedAt(watcher, places->first).has_value();
  })) << TempDir::Read(report);
  EXPECT_FALSE(HiddenFor(hider, *near));
  EXPECT_FALSE(HiddenFor(watcher, *near));

  // From 50 m away, and on a living player who offers no hiding: refused.
  EXPECT_GE(hider.PerformAction(kHideBody, *far), 0);
  EXPECT_GE(hider.PerformAction(kHideBody, *watcherPerson), 0);
  EXPECT_TRUE(pump(kLimit, [&] { return HideActionsRefused(TempDir::Read(report)) >= 2; })) << TempDir::Read(report);

  // Within reach: hidden for both.
  EXPECT_GE(hider.PerformAction(kHideBody, *near), 0);
  EXPECT_TRUE(pump(kLimit, [&] { return HiddenFor(hider, *near) && HiddenFor(watcher, *near); }))
      << TempDir::Read(report);
  // Give an unexpected refusal of the near one its chance to be counted.
  pump(std::chrono::seconds(3), [] { return false; });
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(HideActionsRefused(text), 2) << text;
  EXPECT_FALSE(HiddenFor(hider, *far)) << "the far corpse stays";
  hider.Disconnect();
  watcher.Disconnect();
  StopClientsAndServer(server);
}

// The class a player plays and the sample's soldier.
INSTANTIATE_TEST_SUITE_P(
    CharacterClasses, HideBodyProcess,
    testing::Values("SurvivorM_Sample", "SurvivorSoldier_Sample"),
    [](const testing::TestParamInfo<const char*>& info) {
      return std::string(info.param).substr(0, std::string(info.param).find('_'));
    });

}  // namespace hide_body_process_test
