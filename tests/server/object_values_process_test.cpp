// Script values that hold objects reach a joining client as those objects:
// the demo mission's onClientNew sends the player's new body to that
// player's client as a public variable and as the argument of code it runs
// there; both name the body by the network id the server gave it, the id
// the client's SelectPlayer names, and the client holds its own object for
// that id.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/script_value.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

uint16_t ObjectValuesRunPort() {
  return static_cast<uint16_t>(47000 + (::getpid() % 700) * 24);
}

// The demo mission's onClientNew also hands the new body to the player's
// client: as "demoBody" and as the second element of code's argument.
void SendTheBodyToItsClient(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(),
              "\n\tdemoBody = _character;\n\t_id publicVariableClient \"demoBody\";\n"
              "\t[_id, _character] spawnForClient {diag_log format [\"body %1\", _this select 1]};\n"
              "\t_character spawnForPlayer {diag_log \"spawned for the body's player\"};");
  std::ofstream(init, std::ios::trunc) << text;
}

// The person the server selected for this client, by its SelectPlayer.
std::optional<NetworkId> SelectedPerson(HeadlessClient& client) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != SelectPlayerMessage::kType) continue;
    SelectPlayerMessage body;
    if (ReceiveNetworkBody(*message.record, client.Client(), body) < 2) return NetworkId(body.creator, body.id);
  }
  return std::nullopt;
}

// The object a value names, when it is an object this client holds.
std::optional<NetworkId> HeldObject(const ScriptValue& value) {
  if (value.kind != ScriptValueKind::Object || value.object.IsNull()) return std::nullopt;
  return value.object;
}

TEST(ObjectValuesProcess, ABodySentByPublicVariableAndAsCodesArgumentIsTheClientsObject) {
  TempDir dir;
  CopySample(dir);
  SendTheBodyToItsClient(dir);
  const uint16_t basePort = ObjectValuesRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90));
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  {
    HeadlessClientOptions options;
    options.name = "Body receiver";
    options.idText = "76561190000000195";
    HeadlessClient client(options);
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, std::chrono::seconds(60), report));
    std::optional<NetworkId> person;
    std::optional<NetworkId> variable;
    std::optional<NetworkId> argument;
    // Code spawned for the body's player reaches that player's client.
    bool forThePlayer = false;
    const bool arrived = WaitFor(
        [&] {
          client.PumpFrame();
          person = SelectedPerson(client);
          if (const ScriptValue* const value = client.PublicVariable("demoBody")) variable = HeldObject(*value);
          for (const HeadlessClient::SpawnedCode& spawned : client.Spawned()) {
            if (spawned.code.find("spawned for the body's player") != std::string::npos) forThePlayer = true;
            const std::optional<ScriptValue> value = client.ReadValue(spawned.argument);
            if (value && value->kind == ScriptValueKind::Array && value->elements.size() == 2) {
              argument = HeldObject(value->elements[1]);
            }
          }
          return person && variable && argument && forThePlayer;
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(arrived) << "selected " << person.has_value() << ", variable " << variable.has_value()
                         << ", argument " << argument.has_value() << ", spawned for the player " << forThePlayer << "\n"
                         << TempDir::Read(report);
    EXPECT_NE(person->creator, 0);
    EXPECT_EQ(*variable, *person);
    EXPECT_EQ(*argument, *person);
    EXPECT_NE(client.RemoteObject(*person), nullptr);
    EXPECT_TRUE(client.UnreadablePublicVariables().empty());
    client.Disconnect();
  }
  StopClientsAndServer(server);
}

}  // namespace
