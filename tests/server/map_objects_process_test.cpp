// The map's objects on a client of the running server: a tree of the
// sample island that the mission damaged before anyone joined reaches a
// client that joins later, as the creation of the map object it holds
// from the world file (creator 1, its negative object id) followed by its
// damage update; and the sample's lamps and road as the mission finds them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_message.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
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
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(basePort));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, std::chrono::seconds(90), kDamagedLine))
      << TempDir::Read(report);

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
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(LampRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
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

}  // namespace
