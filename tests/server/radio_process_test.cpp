// A portable radio over loopback with two players: the test's copy of the
// demo mission puts a sample radio with a charged battery in each new
// survivor's backpack. The first player switches the radio on and tunes it
// to the next station through the radio's own actions; the second player's
// client receives the radio's update with the station's address, kept as
// text: the server opens no stream.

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

namespace radio_process_test {

using namespace server_process_test;

// Longer where the build runs its processes slower.
std::chrono::milliseconds RadioLimit() { return vorn::test::Scaled(std::chrono::seconds(60)); }
constexpr int32_t kRadioOnAction = 87;
constexpr int32_t kRadioNextChannelAction = 91;
constexpr int32_t kRadioUpdateType = 183;
constexpr const char* kEveningStation = "sample-stations/evening";

uint16_t RadioRunPort() { return static_cast<uint16_t>(50000 + (::getpid() % 1000) * 6); }

void InsertIntoRadioMission(const fs::path& file, const std::string& anchor, const std::string& text) {
  std::string content = TempDir::Read(file);
  const size_t at = content.find(anchor);
  ASSERT_NE(at, std::string::npos) << file;
  content.insert(at + anchor.size(), text);
  std::ofstream(file, std::ios::trunc) << content;
}

// Each new survivor's backpack also holds a radio whose battery lasts far
// beyond the test; the player's client is told the radio.
void PrepareRadioMission(const TempDir& dir) {
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  InsertIntoRadioMission(mission / "init.sqf", "_beans setVariable [\"quantity\", 1];",
                         "\n\t_radio = _backpack createInCargo \"Radio_Sample\";"
                         "\n\t_battery = _radio createInInventory \"Battery_Sample\";"
                         "\n\t_battery setVariable [\"power\", 1000];"
                         "\n\tdiag_log format [\"Demo mission: %1 holds %2 with %3\", typeOf _backpack, typeOf _radio,"
                         " typeOf _battery];"
                         "\n\tdemoRadio = [_radio, _battery];"
                         "\n\t_id publicVariableClient \"demoRadio\";");
}

std::optional<NetworkId> HandedRadio(const HeadlessClient& client) {
  const ScriptValue* const value = client.PublicVariable("demoRadio");
  if (value == nullptr || value->kind != ScriptValueKind::Array || value->elements.size() != 2) return std::nullopt;
  const ScriptValue& radio = value->elements[0];
  const ScriptValue& battery = value->elements[1];
  if (radio.kind != ScriptValueKind::Object || radio.object.IsNull() || battery.kind != ScriptValueKind::Object ||
      battery.object.IsNull())
    return std::nullopt;
  return radio.object;
}

struct HeardRadio {
  std::string url;
  bool on = false;
};

// The last radio update the client received for the radio.
std::optional<HeardRadio> LastRadioUpdate(const HeadlessClient& client, const NetworkId& radio) {
  std::optional<HeardRadio> heard;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kRadioUpdateType || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != radio) continue;
    const auto* const url =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "url", NetworkDataType::String));
    const auto* const on =
        static_cast<const bool*>(MessageItemField(*message.record, message.type, "isOn", NetworkDataType::Bool));
    if (url == nullptr || on == nullptr) continue;
    heard = HeardRadio{url->CStr(), *on};
  }
  return heard;
}

std::string RadioMessageTypes(const HeadlessClient& client, const NetworkId& radio) {
  std::string types;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr || ObjectMessageId(*message.record) != radio) continue;
    types += std::to_string(message.type) + " ";
  }
  return types;
}

TEST(RadioProcess, APlayerSwitchesAndTunesARadioAndTheOtherPlayerReceivesTheStationsAddress) {
  TempDir dir;
  CopySample(dir);
  PrepareRadioMission(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(RadioRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, RadioLimit());
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(RadioRunPort() + 2));
  {
    HeadlessClient a(ClientNamed("Radio listener", "76561190000000411"));
    HeadlessClient b(ClientNamed("Radio watcher", "76561190000000412"));
    ASSERT_TRUE(ConnectUntilPlaying(a, *port, RadioLimit(), report));
    ASSERT_TRUE(ConnectUntilPlaying(b, *port, RadioLimit(), report));
    const auto pumpBoth = [&] {
      a.PumpFrame();
      b.PumpFrame();
    };
    std::optional<NetworkId> radio;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          radio = HandedRadio(a);
          return radio && b.RemoteObject(*radio) != nullptr;
        },
        RadioLimit()))
        << TempDir::Read(report) << server.Errors();

    // Switched on, then tuned from the first station to the second.
    ASSERT_GE(a.PerformAction(kRadioOnAction, *radio), 0);
    std::optional<HeardRadio> heard;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          heard = LastRadioUpdate(b, *radio);
          return heard && heard->on;
        },
        RadioLimit()))
        << RadioMessageTypes(b, *radio) << " / " << RadioMessageTypes(a, *radio) << TempDir::Read(report) << server.Errors();
    ASSERT_GE(a.PerformAction(kRadioNextChannelAction, *radio), 0);
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          heard = LastRadioUpdate(b, *radio);
          return heard && heard->url == kEveningStation;
        },
        RadioLimit()))
        << (heard ? heard->url : std::string("no update")) << TempDir::Read(report) << server.Errors();
    EXPECT_TRUE(heard->on) << "a radio in a bag plays on";

    const std::string log = TempDir::Read(report);
    EXPECT_EQ(log.find("action refused"), std::string::npos) << log;
    a.Disconnect();
    b.Disconnect();
  }
  StopClientsAndServer(server);
}

}  // namespace radio_process_test
