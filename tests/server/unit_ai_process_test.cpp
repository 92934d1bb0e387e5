// A player joining the sample server gets a person paired with an AI unit:
// the unit chose the person's identity from the sample's name lists, so
// the player's client receives its character's creation with a first and
// a last name, and the report log says the unit has no voice. The unit is
// kept with the character: after a restart a returning player's character
// carries the name it had. The sample guard's unit steps its formation
// machine in the running server, unless a script switched it off.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "network/formats/network_data_type.h"
#include "network/messages/object_message_items.h"
#include "network/transport/session_transport.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace unit_ai_process_test {

using namespace server_process_test;

constexpr int32_t kPlayerCreateType = 225;
constexpr auto kLimit = std::chrono::seconds(60);

uint16_t UnitAIRunPort() { return static_cast<uint16_t>(64000 + (::getpid() % 60) * 24 + 7); }

// The full name the client's creation of the person carried, if any.
std::optional<std::string> CreatedName(const HeadlessClient& client, const NetworkId& person) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerCreateType || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != std::optional<NetworkId>(person)) continue;
    const auto* const name = static_cast<const RString*>(
        MessageItemField(*message.record, message.type, "fullName", NetworkDataType::String));
    if (name != nullptr) return std::string(name->CStr());
  }
  return std::nullopt;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST(UnitAIProcess, AJoiningPlayersPersonCarriesAUnitThatNamedItFromTheSampleLists) {
  TempDir dir;
  CopySample(dir);
  const size_t reportBefore = ReportLogSize(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(UnitAIRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kLimit, {}, reportBefore);
  ASSERT_TRUE(port);
  const std::filesystem::path report = ReportLog(dir);

  HeadlessClient client(ClientNamed("Player U", "76561190000000296"));
  UseOwnClientPort(static_cast<uint16_t>(UnitAIRunPort() + 2));
  ASSERT_TRUE(ConnectUntilPlaying(client, *port, kLimit, report));
  std::optional<NetworkId> person;
  std::optional<std::string> name;
  ASSERT_TRUE(WaitFor(
      [&] {
        client.PumpFrame();
        person = client.OwnPerson();
        name = person ? CreatedName(client, *person) : std::nullopt;
        return name.has_value();
      },
      kLimit))
      << TempDir::Read(report);

  const std::set<std::string> first = {"Adam", "Boris", "Cyril"};
  const std::set<std::string> last = {"Novak", "Horak"};
  const size_t space = name->find(' ');
  ASSERT_NE(space, std::string::npos) << *name;
  EXPECT_EQ(first.count(name->substr(0, space)), 1u) << *name;
  EXPECT_EQ(last.count(name->substr(space + 1)), 1u) << *name;
  EXPECT_TRUE(WaitForFileText(
      report, [&](const std::string& text) { return text.find("No speaker given for ") != std::string::npos; },
      kLimit))
      << TempDir::Read(report);

  client.Disconnect();
  StopClientsAndServer(server);
}

// Two players, so that a name drawn again by chance (one in six for each)
// does not pass for a kept one.
TEST(UnitAIProcess, AReturningPlayersCharacterKeepsItsUnitsNameAcrossARestart) {
  TempDir dir;
  CopySample(dir);
  const std::filesystem::path report = ReportLog(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(UnitAIRunPort() + 10));
  const std::vector<std::pair<std::string, std::string>> players = {
      {"Player K", "76561190000000297"}, {"Player L", "76561190000000298"}};
  std::vector<std::string> firstNames;

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "after the restart");
    std::filesystem::remove_all(dir.Path() / "tmp");
    const size_t reportBefore = ReportLogSize(dir);
    ServerProcess server(dir.Path(), arguments);
    ASSERT_TRUE(server.Started());
    const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kLimit, {}, reportBefore);
    ASSERT_TRUE(port);
    for (size_t index = 0; index < players.size(); ++index) {
      const auto& [playerName, uid] = players[index];
      SCOPED_TRACE(playerName);
      UseOwnClientPort(static_cast<uint16_t>(UnitAIRunPort() + 12 + start * 2 + index));
      HeadlessClient client(ClientNamed(playerName.c_str(), uid.c_str()));
      ASSERT_TRUE(ConnectUntilPlaying(client, *port, kLimit, report));
      std::optional<NetworkId> person;
      std::optional<std::string> name;
      ASSERT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            person = client.OwnPerson();
            name = person ? CreatedName(client, *person) : std::nullopt;
            return name.has_value();
          },
          kLimit))
          << TempDir::Read(report);
      if (start == 0) {
        ASSERT_FALSE(name->empty());
        firstNames.push_back(*name);
      } else {
        EXPECT_EQ(*name, firstNames[index]) << TempDir::Read(report);
      }
      client.Disconnect();
      ASSERT_TRUE(WaitFor(
          [&] {
            return Occurrences(TempDir::Read(report), "DISCONNECT: Player " + playerName + " (uid: " + uid + ")") >= start + 1;
          },
          kLimit))
          << TempDir::Read(report);
    }
    server.Signal(SIGTERM);
    ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value()) << "the server did not stop";
    ShutdownSessionTransport();
    SetSessionTransportOptions({});
  }
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(Occurrences(text, "<LOAD EXISTING CHAR>:"), 2) << text;
  EXPECT_EQ(text.find("unit record of player"), std::string::npos) << text;
}

// Two sample guards set down by the mission: the first one's formation
// machine forms it up and, a second later, holds; the second guard's
// machines are switched off, so it never holds.
TEST(UnitAIProcess, TheSampleGuardsFormationMachineStepsWithItUnlessSwitchedOff) {
  TempDir dir;
  CopySample(dir);
  const std::filesystem::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  const std::string text =
      TempDir::Read(init) +
      "\nguardOne = createVehicle [\"SurvivorGuard_Sample\", [410, 165, 0], [], 0, \"NONE\"];\n"
      "guardOne setVariable [\"guardName\", \"Guard one\"];\n"
      "guardTwo = createVehicle [\"SurvivorGuard_Sample\", [420, 165, 0], [], 0, \"NONE\"];\n"
      "guardTwo setVariable [\"guardName\", \"Guard two\"];\n"
      "guardTwo disableAI \"FSM\";\n";
  {
    std::ofstream out(init, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(UnitAIRunPort() + 20));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::filesystem::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, kLimit)) << server.Output();
  const bool held = WaitForFileText(
      report, [](const std::string& log) { return log.find("Guard formation: Guard one holds") != std::string::npos; },
      kLimit);
  // Set down with the first, the second guard would hold by now; give it
  // two seconds more, ending at once if it does.
  WaitForFileText(
      report, [](const std::string& log) { return log.find("Guard two holds") != std::string::npos; },
      std::chrono::seconds(2));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string log = TempDir::Read(report);
  ASSERT_TRUE(held) << log;
  ASSERT_TRUE(status.has_value());
  EXPECT_LT(log.find("Guard formation: "), log.find("Guard formation: Guard one holds")) << log;
  EXPECT_NE(log.find(" forms up"), std::string::npos) << log;
  EXPECT_EQ(log.find("Guard two holds"), std::string::npos) << log;
  EXPECT_EQ(log.find("guard_formation.fsm' cannot be loaded"), std::string::npos) << log;
}

}  // namespace unit_ai_process_test
