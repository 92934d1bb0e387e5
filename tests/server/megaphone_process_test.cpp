// Megaphones over loopback with two players: the test's copy of the demo
// mission puts two sample megaphones in each new survivor's backpack, one
// with a charged battery and one without. The first player switches his
// charged one on through its own switch action and the second player's
// client sees it on in the item's update, in the backpack; the bare one is
// not switched, and neither is the first player's megaphone by the second
// player: both requests are refused and counted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "network/formats/network_data_type.h"
#include "network/messages/object_message_items.h"
#include "network/messages/script_value.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_scale.h"
#include "tools/headless_client/headless_client.h"

namespace megaphone_process_test {

using namespace server_process_test;

std::chrono::milliseconds MegaphoneLimit() { return vorn::test::Scaled(std::chrono::seconds(60)); }
constexpr int32_t kTransmitterOn = 93;
constexpr int32_t kTransmitterOff = 94;
constexpr int32_t kInventoryItemUpdateType = 157;

uint16_t MegaphoneRunPort() { return static_cast<uint16_t>(51000 + (::getpid() % 1000) * 6); }

// Each new survivor's backpack holds a charged megaphone and a bare one; the
// player's client is told both.
void PrepareMegaphoneMission(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string content = TempDir::Read(init);
  const std::string anchor = "_beans setVariable [\"quantity\", 1];";
  const size_t at = content.find(anchor);
  ASSERT_NE(at, std::string::npos) << init;
  content.insert(at + anchor.size(),
                 "\n\t_charged = _backpack createInCargo \"Megaphone_Sample\";"
                 "\n\t_battery = _charged createInInventory \"Battery_Sample\";"
                 "\n\t_battery setVariable [\"power\", 1000];"
                 "\n\t_bare = _backpack createInCargo \"Megaphone_Sample\";"
                 "\n\tdemoMegaphones = [_charged, _bare];"
                 "\n\t_id publicVariableClient \"demoMegaphones\";");
  std::ofstream(init, std::ios::trunc) << content;
}

struct Megaphones {
  NetworkId charged;
  NetworkId bare;
};

std::optional<Megaphones> HandedMegaphones(const HeadlessClient& client) {
  const ScriptValue* const value = client.PublicVariable("demoMegaphones");
  if (value == nullptr || value->kind != ScriptValueKind::Array || value->elements.size() != 2) return std::nullopt;
  for (const ScriptValue& element : value->elements) {
    if (element.kind != ScriptValueKind::Object || element.object.IsNull()) return std::nullopt;
  }
  return Megaphones{value->elements[0].object, value->elements[1].object};
}

// The switch state of the item's last update the client received; none
// before one.
std::optional<bool> LastSwitchState(const HeadlessClient& client, const NetworkId& item) {
  std::optional<bool> on;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kInventoryItemUpdateType || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != item) continue;
    if (const auto* const isOn =
            static_cast<const bool*>(MessageItemField(*message.record, message.type, "isOn", NetworkDataType::Bool)))
      on = *isOn;
  }
  return on;
}

TEST(MegaphoneProcess, AHolderSwitchesHisChargedMegaphoneOnAndNeitherTheBareOneNorAnotherPlayerSwitchesAnything) {
  TempDir dir;
  CopySample(dir);
  PrepareMegaphoneMission(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(MegaphoneRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, MegaphoneLimit());
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(MegaphoneRunPort() + 2));
  {
    HeadlessClient holder(ClientNamed("Megaphone holder", "76561190000000421"));
    HeadlessClient other(ClientNamed("Megaphone bystander", "76561190000000422"));
    ASSERT_TRUE(ConnectUntilPlaying(holder, *port, MegaphoneLimit(), report));
    ASSERT_TRUE(ConnectUntilPlaying(other, *port, MegaphoneLimit(), report));
    const auto pumpBoth = [&] {
      holder.PumpFrame();
      other.PumpFrame();
    };
    const auto pumpFor = [&](std::chrono::milliseconds time) {
      WaitFor(
          [&] {
            pumpBoth();
            return false;
          },
          time);
    };
    std::optional<Megaphones> megaphones;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          megaphones = HandedMegaphones(holder);
          return megaphones && other.RemoteObject(megaphones->charged) != nullptr &&
                 other.RemoteObject(megaphones->bare) != nullptr;
        },
        MegaphoneLimit()))
        << TempDir::Read(report) << server.Errors();

    ASSERT_GE(holder.PerformAction(kTransmitterOn, megaphones->charged), 0);
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return LastSwitchState(other, megaphones->charged).value_or(false);
        },
        MegaphoneLimit()))
        << TempDir::Read(report) << server.Errors();

    // The bare megaphone offers no switch; the bystander is offered none on
    // the holder's megaphone.
    ASSERT_GE(holder.PerformAction(kTransmitterOn, megaphones->bare), 0);
    ASSERT_GE(other.PerformAction(kTransmitterOff, megaphones->charged), 0);
    pumpFor(std::chrono::seconds(3));
    EXPECT_FALSE(LastSwitchState(other, megaphones->bare).value_or(false));
    EXPECT_FALSE(LastSwitchState(holder, megaphones->bare).value_or(false));
    EXPECT_TRUE(LastSwitchState(other, megaphones->charged).value_or(false)) << "it stays on in the backpack";
    holder.Disconnect();
    other.Disconnect();
  }
  StopClientsAndServer(server);
  // Each player's refused request is counted against him.
  const std::string log = TempDir::Read(report);
  int counted = 0;
  for (size_t at = log.find(": action refused"); at != std::string::npos;
       at = log.find(": action refused", at + 1)) {
    ++counted;
  }
  EXPECT_EQ(counted, 2) << log;
}

}  // namespace megaphone_process_test
