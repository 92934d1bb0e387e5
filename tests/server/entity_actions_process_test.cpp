// A player's actions on an entity and the entity's script state, over
// loopback with two players: the demo mission puts a spare backpack with two
// actions at each new character's feet. The first player's request for one
// runs its script on the server once: "Mark" sets the backpack's
// synchronised variable, "Open" has the backpack's script class send its
// state. The second player sees each in the backpack's updates; its own
// request for the first player's backpack, out of reach, is refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/network_data_type.h"
#include "network/formats/network_value_types.h"
#include "network/messages/object_message_items.h"
#include "network/messages/script_value.h"
#include "network/messages/variables_difference.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr int32_t kUserActionType = 59;
constexpr const char* kMarkedLine = "Demo mission: Backpack_Sample marked with action";
constexpr const char* kOpenedLine = "Demo mission: Backpack_Sample opened with action";

uint16_t EntityActionsRunPort() {
  return static_cast<uint16_t>(29000 + (::getpid() % 1400) * 24);
}

void InsertIntoMissionFile(const fs::path& file, const std::string& anchor, const std::string& text) {
  std::string content = TempDir::Read(file);
  const size_t at = content.find(anchor);
  ASSERT_NE(at, std::string::npos) << file;
  content.insert(at + anchor.size(), text);
  std::ofstream(file, std::ios::trunc) << content;
}

// The mission hands each new player its spare backpack and the ids of the
// backpack's two actions. The backpack's script class counts its openings
// and keeps the count in step.
void PrepareActionMission(const TempDir& dir) {
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  // New players may be given the same spawn point: the second one starts
  // 10 m aside, beyond the reach of the first one's backpack.
  InsertIntoMissionFile(mission / "init.sqf", "_position = _this select 0;",
                        "\n\tif (_name == \"Onlooker\") then { _position = [(_position select 0) + 10,"
                        " _position select 1, _position select 2]; };");
  InsertIntoMissionFile(mission / "init.sqf", "_beans setVariable [\"quantity\", 1];",
                        "\n\t_spare = createVehicle [\"Backpack_Sample\", _position, [], 0, \"NONE\"];"
                        "\n\tdemoBackpack = [_spare, _spare addAction [\"Mark\", \"backpack_mark.sqf\"],"
                        " _spare addAction [\"Open\", \"backpack_open.sqf\"]];"
                        "\n\t_id publicVariableClient \"demoBackpack\";");
  std::ofstream(mission / "backpack_mark.sqf")
      << "diag_log format [\"Demo mission: %1 marked with action %2\", typeOf (_this select 0), _this select 2];\n"
         "(_this select 0) setVariable [\"Opened\", 5];\n";
  std::ofstream(mission / "backpack_open.sqf")
      << "diag_log format [\"Demo mission: %1 opened with action %2\", typeOf (_this select 0), _this select 2];\n"
         "(_this select 0) callMethod [\"Opened\"];\n";
  std::ofstream(dir.File("scripts") / "World" / "world.c", std::ios::app)
      << "\nclass Backpack_Sample extends InventoryItem\n{\n"
         "\tint m_Opened;\n"
         "\tvoid Opened()\n\t{\n\t\tm_Opened = m_Opened + 1;\n\t\tSetSynchDirty();\n\t}\n"
         "\tvoid OnSynchronize(ParamsWriteContext ctx)\n\t{\n\t\tctx.Write(m_Opened);\n\t}\n"
         "\tvoid OnSynchronized(ParamsReadContext ctx)\n\t{\n\t\tctx.Read(m_Opened);\n\t}\n}\n";
}

// An action's parameter, and an int as the script class writes it.
std::vector<uint8_t> ActionWord(int32_t value) {
  std::vector<uint8_t> bytes;
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
  return bytes;
}

size_t ActionLinesIn(const std::string& text, const std::string& line) {
  size_t count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

struct SpareBackpack {
  NetworkId backpack;
  int32_t mark = -1;
  int32_t open = -1;
};

std::optional<SpareBackpack> HandedBackpack(const HeadlessClient& client) {
  const ScriptValue* const value = client.PublicVariable("demoBackpack");
  if (value == nullptr || value->kind != ScriptValueKind::Array || value->elements.size() != 3) return std::nullopt;
  const ScriptValue& backpack = value->elements[0];
  const ScriptValue& mark = value->elements[1];
  const ScriptValue& open = value->elements[2];
  if (backpack.kind != ScriptValueKind::Object || backpack.object.IsNull() || mark.kind != ScriptValueKind::Scalar ||
      open.kind != ScriptValueKind::Scalar)
    return std::nullopt;
  return SpareBackpack{backpack.object, static_cast<int32_t>(mark.scalar), static_cast<int32_t>(open.scalar)};
}

// The last "opened" the client received for the object in its variables.
std::optional<float> LastOpened(HeadlessClient& client, const NetworkId& object) {
  std::optional<float> opened;
  for (const RecordedMessage& message : client.Received()) {
    if (ObjectMessageId(*message.record) != object) continue;
    const auto* const variables = static_cast<const NetworkVariables*>(
        MessageItemField(*message.record, message.type, "variables", NetworkDataType::Variables));
    if (variables == nullptr) continue;
    const ScriptValue value = FindVariable(*variables, "opened");
    if (value.kind == ScriptValueKind::Scalar) opened = value.scalar;
  }
  return opened;
}

// The script bytes of the object's last message that carried any.
std::optional<std::vector<uint8_t>> LastScriptBytes(HeadlessClient& client, const NetworkId& object) {
  std::optional<std::vector<uint8_t>> bytes;
  for (const RecordedMessage& message : client.Received()) {
    if (ObjectMessageId(*message.record) != object) continue;
    const auto* const raw = static_cast<const NetworkRawData*>(
        MessageItemField(*message.record, message.type, "scriptSynchronization", NetworkDataType::RawData));
    if (raw == nullptr || raw->Size() == 0) continue;
    bytes = std::vector<uint8_t>(raw->Data(), raw->Data() + raw->Size());
  }
  return bytes;
}

TEST(EntityActionsProcess, OnePlayersActionsRunOnceAndTheOtherSeesTheirEffects) {
  TempDir dir;
  CopySample(dir);
  PrepareActionMission(dir);
  const uint16_t basePort = EntityActionsRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90));
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  {
    HeadlessClient actor(ClientNamed("Actor", "76561190000000235"));
    HeadlessClient onlooker(ClientNamed("Onlooker", "76561190000000236"));
    ASSERT_EQ(actor.Connect("127.0.0.1", *port), 0);
    ASSERT_EQ(onlooker.Connect("127.0.0.1", *port), 0);
    ASSERT_TRUE(PumpBothUntilPlaying(actor, onlooker, std::chrono::seconds(60))) << TempDir::Read(report);
    const auto pumpBoth = [&] {
      actor.PumpFrame();
      onlooker.PumpFrame();
    };
    std::optional<SpareBackpack> spare;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          spare = HandedBackpack(actor);
          const std::optional<NetworkId> onlookersPerson = onlooker.OwnPerson();
          return spare && onlooker.RemoteObject(spare->backpack) != nullptr && onlookersPerson &&
                 onlooker.RemoteObject(*onlookersPerson) != nullptr;
        },
        std::chrono::seconds(30)))
        << TempDir::Read(report) << server.Errors();
    // The class wrote its count with the creation.
    EXPECT_EQ(LastScriptBytes(onlooker, spare->backpack), ActionWord(0));
    EXPECT_FALSE(LastOpened(onlooker, spare->backpack).has_value());

    // The other player stands at another spawn point, beyond the action's
    // reach: its request is refused and runs nothing.
    ASSERT_GE(onlooker.PerformAction(kUserActionType, spare->backpack, ActionWord(spare->mark)), 0);
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return ActionLinesIn(TempDir::Read(report), "action refused") > 0;
        },
        std::chrono::seconds(30)))
        << TempDir::Read(report) << server.Errors();

    ASSERT_GE(actor.PerformAction(kUserActionType, spare->backpack, ActionWord(spare->mark)), 0);
    std::optional<float> opened;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          opened = LastOpened(onlooker, spare->backpack);
          return opened.has_value();
        },
        std::chrono::seconds(30)))
        << TempDir::Read(report) << server.Errors();
    EXPECT_EQ(*opened, 5.0f);
    // Without the class's request its bytes do not travel again.
    EXPECT_EQ(LastScriptBytes(onlooker, spare->backpack), ActionWord(0));

    ASSERT_GE(actor.PerformAction(kUserActionType, spare->backpack, ActionWord(spare->open)), 0);
    std::optional<std::vector<uint8_t>> scriptBytes;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          scriptBytes = LastScriptBytes(onlooker, spare->backpack);
          return scriptBytes != ActionWord(0);
        },
        std::chrono::seconds(30)))
        << TempDir::Read(report) << server.Errors();
    EXPECT_EQ(scriptBytes, ActionWord(1));
    // The lines come as the server writes them, maybe after the bytes were
    // seen: wait for each, then check that none came twice.
    EXPECT_TRUE(WaitForFileText(
        report,
        [](const std::string& text) {
          return ActionLinesIn(text, kMarkedLine) >= 1 && ActionLinesIn(text, kOpenedLine) >= 1 &&
                 ActionLinesIn(text, "action refused") >= 1 &&
                 ActionLinesIn(text, "out of reach") >= 1;
        },
        std::chrono::seconds(30)));
    const std::string text = TempDir::Read(report);
    EXPECT_EQ(ActionLinesIn(text, kMarkedLine), 1u) << text;
    EXPECT_EQ(ActionLinesIn(text, kOpenedLine), 1u) << text;
    EXPECT_EQ(ActionLinesIn(text, "action refused"), 1u) << text;
    EXPECT_EQ(ActionLinesIn(text, "out of reach"), 1u) << text;

    actor.Disconnect();
    onlooker.Disconnect();
  }
  StopClientsAndServer(server);
}

}  // namespace
