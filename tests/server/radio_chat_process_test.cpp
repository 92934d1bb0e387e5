// Radio chat over loopback with two players: what one player's client says
// on its person's direct channel to the other player's person reaches the
// other client as the chat text and the words its radio speaks, from the
// speaker's own person whatever unit the client named; the global channel
// is the administrator's alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/messages/network_object.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_scale.h"
#include "tools/headless_client/headless_client.h"

namespace radio_chat_process_test {

using namespace server_process_test;

std::chrono::milliseconds RadioChatLimit() { return vorn::test::Scaled(std::chrono::seconds(60)); }
constexpr int32_t kGlobalChannel = 0;
constexpr int32_t kDirectChannel = 5;

uint16_t RadioChatRunPort() { return static_cast<uint16_t>(43000 + (::getpid() % 1000) * 6); }

std::optional<HeadlessClient::HeardRadioChat> HeardText(const HeadlessClient& client, const std::string& text) {
  for (const HeadlessClient::HeardRadioChat& line : client.RadioChatHeard()) {
    if (line.text == text) return line;
  }
  return std::nullopt;
}

TEST(RadioChatProcess, APlayersRadioMessageReachesThePlayersItNamesAsTextAndWordsFromItsOwnPerson) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(RadioChatRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, RadioChatLimit());
  ASSERT_TRUE(port);
  UseOwnClientPort(static_cast<uint16_t>(RadioChatRunPort() + 2));
  {
    HeadlessClient a(ClientNamed("Radio speaker", "76561190000000421"));
    HeadlessClient b(ClientNamed("Radio hearer", "76561190000000422"));
    ASSERT_TRUE(ConnectUntilPlaying(a, *port, RadioChatLimit(), report));
    ASSERT_TRUE(ConnectUntilPlaying(b, *port, RadioChatLimit(), report));
    const auto pumpBoth = [&] {
      a.PumpFrame();
      b.PumpFrame();
    };
    // The speaker's client names the hearer's person, as its game names
    // the units a direct message is said to.
    NetworkObject* hearerOnA = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          if (!a.OwnPerson() || !b.OwnPerson()) return false;
          RemoteObjects::Entry* const entry = a.RemoteObject(*b.OwnPerson());
          hearerOnA = entry != nullptr ? entry->object.Get() : nullptr;
          return hearerOnA != nullptr;
        },
        RadioChatLimit()))
        << TempDir::Read(report) << server.Errors();
    const NetworkId speaker = *a.OwnPerson();

    // Said to the hearer on the direct channel, claiming the hearer's own
    // person as the speaker.
    const std::vector<std::string> words = {"hello", "bravo", "two2"};
    NetworkObject* const units[] = {hearerOnA};
    ASSERT_GE(a.SendRadioChat(kDirectChannel, "Hello bravo two", units, words, hearerOnA), 0);
    std::optional<HeadlessClient::HeardRadioChat> heard;
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          heard = HeardText(b, "Hello bravo two");
          return heard.has_value();
        },
        RadioChatLimit()))
        << TempDir::Read(report) << server.Errors();
    EXPECT_EQ(heard->channel, kDirectChannel);
    EXPECT_EQ(heard->sender, speaker) << "spoken with the speaker's own voice";
    EXPECT_EQ(heard->words, words);

    // The global channel is the administrator's: a player's message there
    // reaches nobody, while the direct one said after it arrives.
    ASSERT_GE(a.SendRadioChat(kGlobalChannel, "All units, regroup", {}, {}), 0);
    ASSERT_GE(a.SendRadioChat(kDirectChannel, "Over", units, {}), 0);
    ASSERT_TRUE(WaitFor(
        [&] {
          pumpBoth();
          return HeardText(b, "Over").has_value();
        },
        RadioChatLimit()))
        << TempDir::Read(report) << server.Errors();
    EXPECT_FALSE(HeardText(b, "All units, regroup"));
    EXPECT_FALSE(HeardText(a, "Hello bravo two")) << "a direct message goes to the units it names";

    a.Disconnect();
    b.Disconnect();
  }
  StopClientsAndServer(server);
}

}  // namespace radio_chat_process_test
