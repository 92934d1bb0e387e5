// Large guaranteed messages through the running server: the
// administrator's global map marker with a text of nearly 16 KiB, the
// largest payload the server takes from a client, goes to the server in
// parts, is joined, taken and routed, and goes out in parts again to the
// other player, who joins it back byte for byte. One of 64 KiB sent before
// it is refused unread and counted, and the session goes on.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_component.h"
#include "network/manager/network_client.h"
#include "network/transport/session_transport.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tools/headless_client/headless_client.h"

// Named: the process tests share one compilation unit.
namespace large_message_process_test {
namespace {

using namespace server_process_test;

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStepLimit = std::chrono::seconds(60);
constexpr const char* kAdminPassword = "marker-admin-9f2c";
constexpr int32_t kGlobalChannel = 0;
constexpr int32_t kMarkerCreateType = 36;
// Within the payload limit once framed and protected.
constexpr size_t kTextSize = kMaxReceivedPayload - 512;
constexpr size_t kRefusedTextSize = 64 * 1024;

// A port range of this run's own, clear of the other process tests'.
uint16_t LargeMessageRunPort() {
  return static_cast<uint16_t>(24000 + (::getpid() % 1500) * 24);
}

// Every 8 characters name their own offset, so that a part lost, doubled
// or joined out of order shows where.
std::string NumberedText(size_t size) {
  std::string text;
  text.reserve(size + 8);
  while (text.size() < size) {
    char block[16];
    std::snprintf(block, sizeof block, "%07zu ", text.size());
    text += block;
  }
  text.resize(size);
  return text;
}

const NetworkMarkerRecord* MarkerOf(const RecordedMessage& message) {
  const auto* const create = dynamic_cast<const NetworkMarkerCreateRecord*>(message.record.Get());
  if (create == nullptr || !create->marker) return nullptr;
  return dynamic_cast<const NetworkMarkerRecord*>(create->marker.Get());
}

Ref<NetworkMessageMarker> Marker(const char* name, const std::string& text) {
  Ref<NetworkMessageMarker> marker(new NetworkMessageMarker);
  marker->name = name;
  marker->text = RString(text.c_str());
  return marker;
}

TEST(LargeMessageProcess, AMarkerOfNearly16KiBGoesThroughTheServerInPartsAndArrivesWhole) {
  TempDir dir;
  CopySample(dir);
  std::ofstream(dir.File("server.cfg"), std::ios::app)
      << "passwordAdmin = \"" << kAdminPassword << "\";\n";
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(LargeMessageRunPort()));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kStartLimit);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(LargeMessageRunPort() + 6));
  const std::string text = NumberedText(kTextSize);
  {
    HeadlessClient mapper(ClientNamed("Mapper", "76561190000000071"));
    HeadlessClient reader(ClientNamed("Reader", "76561190000000072"));
    ASSERT_EQ(mapper.Connect("127.0.0.1", *port), 0);
    ASSERT_EQ(reader.Connect("127.0.0.1", *port), 0);
    const auto pumpBoth = [&] {
      mapper.PumpFrame();
      reader.PumpFrame();
    };
    ASSERT_TRUE(PumpBothUntilPlaying(mapper, reader, kStepLimit))
        << "client states " << mapper.Client()->ClientState() << ", "
        << reader.Client()->ClientState();
    // Only a privileged player's global marker reaches the others at once.
    ASSERT_TRUE(mapper.AdminLogin(kAdminPassword));
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return mapper.IsAdmin();
        },
        kStepLimit));

    const Ref<NetworkMessageMarker> refused = Marker("too long", NumberedText(kRefusedTextSize));
    const Ref<NetworkMessageMarker> taken = Marker("long route", text);
    ASSERT_GE(mapper.CreateMarker(kGlobalChannel, NetworkMessageRef(refused.Get())), 0);
    ASSERT_GE(mapper.CreateMarker(kGlobalChannel, NetworkMessageRef(taken.Get())), 0);
    const NetworkMarkerRecord* arrived = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          for (const RecordedMessage& message : reader.Received()) {
            const NetworkMarkerRecord* const record =
                message.type == kMarkerCreateType ? MarkerOf(message) : nullptr;
            if (record != nullptr && std::string(record->name.CStr()) == "long route") {
              arrived = record;
            }
          }
          return arrived != nullptr;
        },
        kStepLimit))
        << "the marker did not reach the other player\n"
        << TempDir::Read(ReportLog(dir));
    const std::string received = arrived->text.CStr();
    ASSERT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text) << "first difference at "
                                  << std::mismatch(received.begin(), received.end(), text.begin())
                                             .first -
                                         received.begin();
    for (const RecordedMessage& message : reader.Received()) {
      const NetworkMarkerRecord* const record =
          message.type == kMarkerCreateType ? MarkerOf(message) : nullptr;
      EXPECT_FALSE(record != nullptr && std::string(record->name.CStr()) == "too long");
    }
    mapper.Disconnect();
    reader.Disconnect();
  }
  server.Signal(SIGTERM);
  ASSERT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value()) << "the server did not stop";
  const std::string report = TempDir::Read(ReportLog(dir));
  EXPECT_NE(report.find("packet too large"), std::string::npos) << report;
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
}

}  // namespace
}  // namespace large_message_process_test
