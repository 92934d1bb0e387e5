// A server without a platform service, over loopback: it refuses every
// login unless its configuration admits unchecked players, and while it
// does, it says so once at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "network/server/kick_off.h"
#include "network/server/network_server.h"
#include "network/server/platform_tickets.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace unauthenticated_players_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;
using vorn::test::LoopbackTickets;
using vorn::test::Slot;

// Each test starts a server from a configuration text, logs clients in and reads the outcome from
// several places: the client's end state, the server's identity table, its report lines, and the
// console and LstF log. WithoutPlatform builds the options that both tests share, and Count pins
// the warning to an exact number of lines in each output, zero or one.
constexpr const char* kWarning = "allowUnauthenticatedPlayers is on";

// Counts lines and not occurrences: a line that holds the fragment twice still adds one.
size_t Count(const std::vector<std::string>& lines, const std::string& fragment) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(fragment) != std::string::npos;
  }));
}

LoopbackServerOptions WithoutPlatform(const std::string& config) {
  LoopbackServerOptions options;
  options.tickets = LoopbackTickets::ServerStandIn;
  options.config = config;
  return options;
}

TEST(UnauthenticatedPlayersLoopbackTest, WithoutTheKeyEveryLoginIsRefused) {
  LoopbackServer loop(WithoutPlatform(""));
  ASSERT_TRUE(loop.Create());
  HeadlessClient& client = loop.Connect("Unchecked", "76561190000000981");
  const int32_t id = LoopbackServer::Id(client);
  // Ended() is optional and is dereferenced below, so the test has to stop here if the client was
  // not ended in time.
  ASSERT_TRUE(loop.PumpUntil([&] { return client.Ended().has_value(); }));
  // Reason 9: a session code the client reads as a session lost.
  EXPECT_EQ(client.Ended()->code, -1);
  EXPECT_NE(client.Ended()->text.find(kNoPlatformRefusal), std::string::npos)
      << client.Ended()->text;
  EXPECT_TRUE(loop.ReportHas("Player " + std::to_string(id) +
                             " refused: no platform service can verify its ticket"));
  EXPECT_TRUE(loop.ReportHas("Player Unknown (" + std::to_string(id) + ") kicked from server: 9 (" +
                             kNoPlatformRefusal + ")"));
  EXPECT_EQ(loop.Server().FindIdentity(id), nullptr);
  EXPECT_EQ(Count(loop.Log().Texts(Slot::LstF), kWarning), 0u);
  EXPECT_EQ(Count(loop.Console(), kWarning), 0u);
}

TEST(UnauthenticatedPlayersLoopbackTest, WithTheKeyPlayersAreAdmittedAndTheServerWarnsOnce) {
  LoopbackServer loop(WithoutPlatform("allowUnauthenticatedPlayers = 1;\n"));
  ASSERT_TRUE(loop.Create());
  // Checked before a client connects, so the warning can come from start-up alone.
  EXPECT_EQ(Count(loop.Console(), kWarning), 1u);
  EXPECT_EQ(Count(loop.Log().Texts(Slot::LstF), kWarning), 1u);
  const std::vector<std::string> ids{"76561190000000991", "76561190000000992"};
  for (const std::string& idText : ids) {
    HeadlessClient& client = loop.JoinAccepted("Unchecked", idText);
    EXPECT_NE(loop.Server().FindIdentity(LoopbackServer::Id(client)), nullptr);
    EXPECT_TRUE(loop.ReportHas("unauthenticated player " + idText + " admitted"));
  }
  // Two admissions and five more frames must leave the count at 1; a warning per login would make
  // it 3.
  loop.RunFrames(5);
  EXPECT_EQ(Count(loop.Console(), kWarning), 1u);
  EXPECT_EQ(Count(loop.Log().Texts(Slot::LstF), kWarning), 1u);
}

}  // namespace unauthenticated_players_loopback_test
