// A player joining the sample server gets a person paired with an AI unit:
// the unit chose the person's identity from the sample's name lists, so
// the player's client receives its character's creation with a first and
// a last name, and the report log says the unit has no voice.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "network/formats/network_data_type.h"
#include "network/messages/object_message_items.h"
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
  const std::filesystem::path report = dir.File("profile") / "vorn_server.RPT";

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

}  // namespace unit_ai_process_test
