// An entity a mission script made and moved before anyone joined reaches a
// client that joins later at the place it was moved to: its creation on
// the client carries the new position, the one the script read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "network/formats/network_message.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

// The hammer is an AI entity: it travels in the AI entity's creation.
constexpr int32_t kCreateVehicle = 55;
constexpr const char* kMovedLine = "Moved object test: Hammer at ";

uint16_t MovedObjectRunPort() {
  return static_cast<uint16_t>(46000 + (::getpid() % 800) * 24);
}

// A hammer made at (300, 200) and moved to (320, 210) as the mission
// starts, its place above sea level written to the report.
void MoveAHammerAtTheStart(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::ofstream(init, std::ios::app)
      << "\nmovedHammer = \"Hammer\" createVehicle [300, 200];\n"
         "movedHammer setPos [320, 210];\n"
         "diag_log format [\"Moved object test: %1 at %2\", typeOf movedHammer, getPosASL movedHammer];\n";
}

// The x and north of a creation's position, when it lies within 0.1 m of
// that place.
bool CreatedAt(const RecordedMessage& message, float x, float north) {
  if (message.type != kCreateVehicle) return false;
  const std::optional<Vector3> at = MessageVectorItem(*message.record, kCreateVehicle, "position");
  return at && std::abs(at->x - x) < 0.1f && std::abs(at->z - north) < 0.1f;
}

// New characters start only in the spawn square near the hammer: an item
// reaches only the players within its query square (150 m), and the other
// square lies farther from it.
void SpawnNearTheHammer(const TempDir& dir) {
  const fs::path points = dir.File("mpmissions") / "demo.SampleIsland" / "cfgPlayerSpawnPoints.xml";
  std::string text = TempDir::Read(points);
  const std::string far = "<pos x=\"450\" z=\"380\"/>";
  const size_t at = text.find(far);
  ASSERT_NE(at, std::string::npos) << text;
  text.erase(at, far.size());
  std::ofstream(points, std::ios::trunc) << text;
}

TEST(MovedObjectProcess, AJoiningClientReceivesAScriptsEntityWhereTheScriptMovedIt) {
  TempDir dir;
  CopySample(dir);
  MoveAHammerAtTheStart(dir);
  SpawnNearTheHammer(dir);
  const uint16_t basePort = MovedObjectRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kMovedLine);
  ASSERT_TRUE(port);
  const std::string text = TempDir::Read(report);
  float readX = -1.0f;
  float readNorth = -1.0f;
  float readHeight = -1.0f;
  ASSERT_EQ(std::sscanf(text.c_str() + text.find(kMovedLine) + std::strlen(kMovedLine), "[%f,%f,%f]",
                        &readX, &readNorth, &readHeight),
            3)
      << text;
  EXPECT_NEAR(readX, 320.0f, 0.05f);
  EXPECT_NEAR(readNorth, 210.0f, 0.05f);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClientOptions options;
  options.name = "Hammer watcher";
  options.idText = "76561190000000190";
  HeadlessClient client(options);
  ASSERT_EQ(client.Connect("127.0.0.1", *port), 0);
  ASSERT_TRUE(PumpUntilPlaying(client, std::chrono::seconds(60)))
      << "client state " << client.Client()->ClientState();
  const RecordedMessage* const created = client.WaitFor(
      kCreateVehicle, [](const RecordedMessage& message) { return CreatedAt(message, 320.0f, 210.0f); },
      30000);
  ASSERT_NE(created, nullptr) << TempDir::Read(report);
  EXPECT_NEAR(MessageVectorItem(*created->record, kCreateVehicle, "position")->y, readHeight, 0.05f);
  const std::optional<NetworkId> id = ObjectMessageId(*created->record);
  ASSERT_TRUE(id);
  EXPECT_NE(client.RemoteObject(*id), nullptr);
  // Nothing of it arrived at the place it was made.
  for (const RecordedMessage& message : client.Received())
    EXPECT_FALSE(CreatedAt(message, 300.0f, 200.0f));

  client.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
