// The sample house's front door and the fire pit before it, used by
// players over loopback: the server performs only the door action it
// offers the asking player now, every playing client receives the opened
// door's phase and the lit fire's UpdateFireplace, and the door's move is
// told to the navigation seam. An open that comes with the player's input
// steps is performed as offered too.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr int32_t kOpenHouseDoor = 61;
constexpr int32_t kCloseHouseDoor = 63;
constexpr int32_t kLockHouseDoor = 64;
constexpr int32_t kFireInflame = 50;
constexpr int32_t kUpdateVehicleAI = 56;
constexpr int32_t kUpdateFireplace = 88;
constexpr const char* kReadyLine = "Door test: house ready";

uint16_t DoorRunPort() { return static_cast<uint16_t>(36000 + (::getpid() % 700) * 24 + 14); }

// The first player stands a metre before the front door, the second 50 m
// away; the mission makes the house known to the network at its start.
void PlacePlayersByTheHouse(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(),
              "\n\tif (isNil \"doorTestNear\") then {"
              " doorTestNear = _character; _character setPos (demoHouse modelToWorld [-3.7, -4.2, 0]);"
              " } else { _character setPos (demoHouse modelToWorld [-3.7, -54.2, 0]); };");
  text += "\ndemoHouse setDamage 0.01;\ndiag_log \"" + std::string(kReadyLine) + "\";\n";
  std::ofstream(init, std::ios::trunc) << text;
}

std::vector<uint8_t> Words(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> bytes;
  for (const int32_t value : values) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
  }
  return bytes;
}

std::optional<std::string> CreatedType(RecordedMessage& message) {
  const void* const field = MessageItemField(*message.record, message.type, "type", NetworkDataType::String);
  if (field == nullptr) return std::nullopt;
  return std::string(static_cast<const RString*>(field)->CStr());
}

// The id of the first object created on the client whose type is that class.
std::optional<NetworkId> CreatedOfClass(HeadlessClient& client, const char* className) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type)) continue;
    const std::optional<std::string> type = CreatedType(const_cast<RecordedMessage&>(message));
    if (type && *type == className) return ObjectMessageId(*message.record);
  }
  return std::nullopt;
}

// Whether a general update of the house has a door phase at least `phase`.
bool HouseDoorAtLeast(const RecordedMessage& message, const NetworkId& house, float phase) {
  if (ObjectMessageId(*message.record) != house) return false;
  const void* const field = MessageItemField(*message.record, message.type, "animations", NetworkDataType::FloatArray);
  if (field == nullptr) return false;
  for (const float each : *static_cast<const AutoArray<float>*>(field)) {
    if (each >= phase) return true;
  }
  return false;
}

// The last total of refused actions in the server's drop report lines.
int RefusedActions(const std::string& report) {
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

bool AnyHouseDoorOpened(HeadlessClient& client, const NetworkId& house) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type == kUpdateVehicleAI && HouseDoorAtLeast(message, house, 0.05f)) return true;
  }
  return false;
}

TEST(HouseDoorProcess, TheServerOpensOnlyTheOfferedDoorAndEveryClientSeesItAndTheFire) {
  TempDir dir;
  CopySample(dir);
  PlacePlayersByTheHouse(dir);
  const uint16_t basePort = DoorRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient near(ClientNamed("Door opener", "76561190000000251"));
  HeadlessClient far(ClientNamed("Far watcher", "76561190000000252"));
  ASSERT_TRUE(ConnectUntilPlaying(near, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(ConnectUntilPlaying(far, *port, std::chrono::seconds(60), report));
  auto pumpBoth = [&](std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return WaitFor(
        [&] {
          near.PumpFrame();
          far.PumpFrame();
          return done();
        },
        limit);
  };
  std::optional<NetworkId> house;
  std::optional<NetworkId> fire;
  ASSERT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    house = CreatedOfClass(near, "Land_house_small");
    fire = CreatedOfClass(near, "Land_fireplace");
    return house && fire && near.OwnPerson() && far.OwnPerson();
  })) << "house " << house.has_value() << " fire " << fire.has_value() << [&] {
    std::string made;
    for (const RecordedMessage& message : near.Received()) {
      if (!IsObjectCreationType(message.type)) continue;
      made += std::to_string(message.type) + ":" + CreatedType(const_cast<RecordedMessage&>(message)).value_or("?") + " ";
    }
    return made;
  }();

  // Refused, each counted, and nothing moves: a door 50 m away, a door the
  // house lacks, and actions the server does not offer now.
  EXPECT_GE(far.PerformAction(kOpenHouseDoor, *house, Words({0})), 0);
  EXPECT_GE(near.PerformAction(kOpenHouseDoor, *house, Words({5})), 0);
  EXPECT_GE(near.PerformAction(kCloseHouseDoor, *house, Words({0})), 0);
  EXPECT_GE(near.PerformAction(kLockHouseDoor, *house, Words({0})), 0);
  // The server's drop report counts the four as "action refused".
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(30), [&] {
    return RefusedActions(TempDir::Read(report)) >= 4;
  })) << TempDir::Read(report);
  EXPECT_EQ(RefusedActions(TempDir::Read(report)), 4);
  EXPECT_FALSE(AnyHouseDoorOpened(near, *house));
  EXPECT_FALSE(AnyHouseDoorOpened(far, *house));

  // The offered one opens the door for everyone.
  EXPECT_GE(near.PerformAction(kOpenHouseDoor, *house, Words({0})), 0);
  auto opened = [&](HeadlessClient& client) {
    for (const RecordedMessage& message : client.Received()) {
      if (message.type == kUpdateVehicleAI && HouseDoorAtLeast(message, *house, 0.99f)) return true;
    }
    return false;
  };
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] { return opened(near) && opened(far); }))
      << TempDir::Read(report);

  // Closed again, the door opens for an action that comes with the
  // player's input steps rather than as a request of its own: the server
  // rebuilds it from the replayed record and performs it as offered.
  // The near player's input steps start (from an empty input) first.
  near.Controls();
  EXPECT_GE(near.PerformAction(kCloseHouseDoor, *house, Words({0})), 0);
  // The house's largest door phase in its last update.
  const auto lastPhase = [&](HeadlessClient& client) -> std::optional<float> {
    const std::vector<RecordedMessage>& received = client.Received();
    for (auto it = received.rbegin(); it != received.rend(); ++it) {
      if (it->type != kUpdateVehicleAI || ObjectMessageId(*it->record) != house) continue;
      const void* const field =
          MessageItemField(*it->record, it->type, "animations", NetworkDataType::FloatArray);
      const auto* const phases = static_cast<const AutoArray<float>*>(field);
      if (phases == nullptr || phases->Size() == 0) continue;
      float largest = 0.0f;
      for (const float each : *phases) largest = std::max(largest, each);
      return largest;
    }
    return std::nullopt;
  };
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<float> phase = lastPhase(far);
    return phase && *phase <= 0.01f;
  })) << TempDir::Read(report);
  const int refusedBeforeReplay = RefusedActions(TempDir::Read(report));
  near.HoldInputSteps(true);
  const auto sendOpen = [&] {
    InputBatch batch;
    batch.step = near.NextInputStep();
    InputRecord& record = batch.records.emplace_back();
    record.actionPresent = true;
    record.action = InputAction{kOpenHouseDoor, *house, Words({0})};
    EXPECT_GE(near.SendInputRecords(batch), 0);
  };
  sendOpen();
  auto lastSent = std::chrono::steady_clock::now();
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] {
    const std::optional<float> phase = lastPhase(far);
    if (phase && *phase >= 0.99f) return true;
    // A batch the server dropped under its input cap is sent again until
    // the door moves.
    if ((!phase || *phase <= 0.01f) &&
        std::chrono::steady_clock::now() - lastSent > std::chrono::seconds(1)) {
      sendOpen();
      lastSent = std::chrono::steady_clock::now();
    }
    return false;
  })) << TempDir::Read(report);
  near.HoldInputSteps(false);
  EXPECT_EQ(RefusedActions(TempDir::Read(report)), refusedBeforeReplay)
      << "the replayed open was offered";

  // The fire pit lit by the near player.
  EXPECT_GE(near.PerformAction(kFireInflame, *fire), 0);
  auto lit = [&](HeadlessClient& client) {
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != kUpdateFireplace || ObjectMessageId(*message.record) != fire) continue;
      const void* const burning =
          MessageItemField(*message.record, kUpdateFireplace, "burning", NetworkDataType::Bool);
      if (burning != nullptr && *static_cast<const bool*>(burning)) return true;
    }
    return false;
  };
  EXPECT_TRUE(pumpBoth(std::chrono::seconds(20), [&] { return lit(near) && lit(far); })) << TempDir::Read(report);

  near.Disconnect();
  far.Disconnect();
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  // The world has no navigation mesh: its door seam says so once.
  const std::string told = "Doors: the world has no navigation mesh to tell of door changes";
  const size_t first = text.find(told);
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(told, first + 1), std::string::npos) << text;
  EXPECT_EQ(text.find("unable to init doors"), std::string::npos) << text;
}

}  // namespace

namespace house_door_restart {
namespace {

using namespace server_process_test;

// Appends the text to the mission file.
void Append(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::app) << text; }

// Puts the text after the line script's two-second wait.
void AfterTheLineScriptsWait(const fs::path& file, const std::string& text) {
  std::string script = TempDir::Read(file);
  const size_t at = script.find("\n~2\n");
  ASSERT_NE(at, std::string::npos) << script;
  script.insert(at + 4, text + "\n");
  std::ofstream(file, std::ios::trunc) << script;
}

// Starts the server, waits for the report to hold every text, stops it
// with SIGTERM and answers the report.
std::string RunUntil(const TempDir& dir, const std::vector<std::string>& texts) {
  const fs::path report = ReportLog(dir);
  fs::remove(report);
  fs::remove_all(dir.File("tmp"));
  ServerProcess server(dir.Path(), SampleArguments());
  EXPECT_TRUE(server.Started());
  EXPECT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool seen = WaitForFileText(
      report,
      [&](const std::string& text) {
        for (const std::string& each : texts) {
          if (text.find(each) == std::string::npos) return false;
        }
        return true;
      },
      std::chrono::seconds(120));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  EXPECT_TRUE(seen) << TempDir::Read(report);
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  return TempDir::Read(report);
}

// The front door left open and the closet door closed and locked come
// back so from the economy's houses file at the next start.
TEST(HouseDoorRestart, AnOpenDoorAndALockedOneComeBackFromTheHousesFile) {
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  const std::string original = TempDir::Read(mission / "init.sqf");
  Append(mission / "init.sqf",
         "\ndemoHouse OpenDoor [\"door\", true];\ndemoHouse LockDoor [\"door2\", true, false];\n"
         "diag_log format [\"Door test: set %1 %2\", demoHouse IsDoorOpen \"door\", "
         "demoHouse IsDoorLocked \"door2\"];\n");
  const std::string first = RunUntil(dir, {"Door test: set true true", "Saved [Houses] data file"});
  EXPECT_NE(first.find("Door test: set true true"), std::string::npos) << first;

  std::ofstream(mission / "init.sqf", std::ios::trunc) << original;
  AfterTheLineScriptsWait(mission / "init.sqs",
                          "diag_log format [\"Door test: restarted %1 %2 %3\", demoHouse IsDoorOpen \"door\", "
                          "demoHouse IsDoorOpen \"door2\", demoHouse IsDoorLocked \"door2\"]");
  const std::string second = RunUntil(dir, {"Door test: restarted"});
  EXPECT_NE(second.find("Door test: restarted true false true"), std::string::npos) << second;
  EXPECT_EQ(second.find("Houses state of house"), std::string::npos) << second;
}

}  // namespace
}  // namespace house_door_restart
