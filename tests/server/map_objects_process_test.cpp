// The map's objects on a client of the running server: a tree of the
// sample island that the mission damaged before anyone joined reaches a
// client that joins later, as the creation of the map object it holds
// from the world file (creator 1, its negative object id) followed by its
// damage update; and the sample's lamps and road as the mission finds them
// and as a player's client is told them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_message.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "network/messages/script_value.h"
#include "network/transport/session_transport.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr int32_t kCreateObject = 42;
constexpr int32_t kUpdateDamageObject = 84;
constexpr const char* kDamagedLine = "Map objects test: tree damage 0.5";

uint16_t MapObjectsRunPort() {
  return static_cast<uint16_t>(44000 + (::getpid() % 800) * 24 + 12);
}

// The sample's third tree (world-file id 5, at 470, 250) half damaged by
// the mission as it starts.
void DamageATreeAtTheStart(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::ofstream(init, std::ios::app)
      << "\nmapTestTree = [470, 250, 0] nearestObject 5;\n"
         "mapTestTree setDamage 0.5;\n"
         "diag_log format [\"Map objects test: tree damage %1\", damage mapTestTree];\n";
}

bool IsMapObject(const RecordedMessage& message) {
  const std::optional<NetworkId> id = ObjectMessageId(*message.record);
  return id && id->creator == 1 && id->id < 0;
}

TEST(MapObjectsProcess, AJoiningClientReceivesAMapObjectDamagedBeforeItCame) {
  TempDir dir;
  CopySample(dir);
  DamageATreeAtTheStart(dir);
  const uint16_t basePort = MapObjectsRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kDamagedLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClientOptions options;
  options.name = "Map watcher";
  options.idText = "76561190000000180";
  HeadlessClient client(options);
  ASSERT_EQ(client.Connect("127.0.0.1", *port), 0);
  ASSERT_TRUE(PumpUntilPlaying(client, std::chrono::seconds(60)))
      << "client state " << client.Client()->ClientState();
  const RecordedMessage* const damage = client.WaitFor(kUpdateDamageObject, IsMapObject, 30000);
  ASSERT_NE(damage, nullptr) << TempDir::Read(report);
  const NetworkId tree = *ObjectMessageId(*damage->record);
  EXPECT_EQ(MessageFloatItem(*damage->record, kUpdateDamageObject, "damage"), 0.5f);
  const void* const destroyed =
      MessageItemField(*damage->record, kUpdateDamageObject, "isDestroyed", NetworkDataType::Bool);
  ASSERT_NE(destroyed, nullptr);
  EXPECT_FALSE(*static_cast<const bool*>(destroyed));

  // Its creation came first, and the client holds the object under that id.
  bool createdFirst = false;
  for (const RecordedMessage& message : client.Received()) {
    if (&message == damage) break;
    if (message.type == kCreateObject && ObjectMessageId(*message.record) == tree) createdFirst = true;
  }
  EXPECT_TRUE(createdFirst);
  EXPECT_NE(client.RemoteObject(tree), nullptr);

  client.Disconnect();
  StopClientsAndServer(server);
  EXPECT_EQ(TempDir::Read(report).find("Cannot create object"), std::string::npos);
}

// A port range of the lamp run's own, apart from the other process tests'.
uint16_t LampRunPort() { return static_cast<uint16_t>(28000 + (::getpid() % 1500) * 24 + 22); }

// The sample island's map objects as the demo mission finds them: its two
// lamp posts are street lamps of their class (the first switched off, the
// other automatic), the middles of its road loop's pieces are on the road
// network and 5 m beside them is not, and a radio mast and an invisible
// vehicle are made of the sample's classes.
TEST(SampleObjectsProcess, TheLampsSwitchAndTheRoadIsFoundOnTheNetwork) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(LampRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  EXPECT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) { return text.find("Demo mission: lamps OFF and AUTO") != std::string::npos; },
      std::chrono::seconds(60)))
      << TempDir::Read(report);
  EXPECT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find("Demo mission: on the road true, 5 m beside it false") != std::string::npos;
      },
      std::chrono::seconds(30)))
      << TempDir::Read(report);
  EXPECT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find("Demo mission: mast Transmitter_Sample, invisible vehicle Invisible_Sample") !=
               std::string::npos;
      },
      std::chrono::seconds(30)))
      << TempDir::Read(report);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("No roadway in road"), std::string::npos) << text;
  EXPECT_EQ(text.find("road block refused"), std::string::npos) << text;
  EXPECT_EQ(text.find("No more slot to add connection"), std::string::npos) << text;
  EXPECT_EQ(text.find("street_lamp.p3d: streetlamp, config class missing"), std::string::npos) << text;
  EXPECT_EQ(text.find("Switched lamp not in landscape"), std::string::npos) << text;
  StopClientsAndServer(server);
}

// A port range of the road run's own.
uint16_t RoadRunPort() { return static_cast<uint16_t>(46000 + (::getpid() % 800) * 24 + 12); }

// The points the road run asks about: each loop piece's middle, then 5 m
// beside it, outside the loop.
struct RoadPoint {
  const char* name;
  float x;
  float z;
  bool onRoad;
};
constexpr RoadPoint kRoadPoints[] = {
    {"north piece", 380, 470, true}, {"beside the north piece", 380, 475, false},
    {"east piece", 390, 460, true},  {"beside the east piece", 395, 460, false},
    {"south piece", 380, 450, true}, {"beside the south piece", 380, 455, false},
    {"west piece", 370, 460, true},  {"beside the west piece", 365, 460, false},
};

// The demo mission's onClientNew also asks isOnRoad at the points and
// sends the answers to the new player's client as "demoRoad".
void SendTheRoadAnswersToTheClient(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  std::string points;
  for (const RoadPoint& point : kRoadPoints) {
    if (!points.empty()) points += ", ";
    points += "[" + std::to_string(point.x) + ", " + std::to_string(point.z) + "]";
  }
  text.insert(at + selected.size(), "\n\tdemoRoad = [];\n\t{ demoRoad set [count demoRoad, isOnRoad _x]; } forEach [" +
                                        points + "];\n\t_id publicVariableClient \"demoRoad\";");
  std::ofstream(init, std::ios::trunc) << text;
}

// A player's client learns what the server's road network answers: the
// loop's pieces are on the road, 5 m beside them is not.
TEST(SampleObjectsProcess, IsOnRoadAnswersReachAPlayersClient) {
  TempDir dir;
  CopySample(dir);
  SendTheRoadAnswersToTheClient(dir);
  const uint16_t basePort = RoadRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90));
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  {
    HeadlessClientOptions options;
    options.name = "Road walker";
    options.idText = "76561190000000231";
    HeadlessClient client(options);
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, std::chrono::seconds(60), report));
    const bool arrived = WaitFor(
        [&] {
          client.PumpFrame();
          return client.PublicVariable("demoRoad") != nullptr;
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(arrived) << TempDir::Read(report);
    const ScriptValue& answers = *client.PublicVariable("demoRoad");
    ASSERT_EQ(answers.kind, ScriptValueKind::Array);
    ASSERT_EQ(answers.elements.size(), std::size(kRoadPoints));
    for (size_t i = 0; i < std::size(kRoadPoints); ++i) {
      EXPECT_EQ(answers.elements[i].kind, ScriptValueKind::Bool) << kRoadPoints[i].name;
      EXPECT_EQ(answers.elements[i].flag, kRoadPoints[i].onRoad) << kRoadPoints[i].name;
    }
    client.Disconnect();
  }
  StopClientsAndServer(server);
}

}  // namespace
