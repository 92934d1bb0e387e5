// Kicks over loopback: the platform that never answers a ticket, a kick
// given twice, and the reasons that are never announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "network/messages/network_bodies.h"
#include "network/server/kick_off.h"
#include "network/server/network_server.h"
#include "network/server/platform_tickets.h"
#include "network/server/player_logins.h"
#include "network/server/server_connection_host.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace player_kicks_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::SystemChats;
using vorn::test::LoopbackServerOptions;
using vorn::test::Slot;


// A platform that starts every check and never answers.
class SilentTickets final : public IPlatformTickets {
 public:
  // Returning true leaves the login waiting for an answer, so that nothing but the server's time
  // limit can end it.
  bool BeginCheck(int32_t, uint64_t, const std::string&, std::span<const uint8_t>,
                  std::string&) override {
    return true;
  }
  void EndCheck(int32_t) override {}
  std::vector<TicketAnswer> TakeAnswers() override { return {}; }
};

TEST(PlayerKicksLoopbackTest, APlatformThatNeverAnswersEndsTheSessionAfterAMinute) {
  SilentTickets platform;
  LoopbackServerOptions options;
  // Keeps pumping from using up the limit: the frame clock then moves only by the
  // `AdvanceFrameClock` calls, which lets the test hit the boundary to the millisecond.
  options.frameClockFollowsTicks = false;
  options.adjust = [&platform](ServerEnvironment& environment) {
    environment.tickets = &platform;
  };
  LoopbackServer loop(std::move(options));
  ASSERT_TRUE(loop.Create());
  HeadlessClient& client = loop.Connect("Waiting", "76561190000000951");
  const int32_t id = LoopbackServer::Id(client);
  // The wait is counted from the login, so the clock must not be moved before the server holds
  // one.
  ASSERT_TRUE(loop.PumpUntil([&] { return loop.Server().Connections()->Logins().HasLogin(id); }));
  loop.AdvanceFrameClock(kTicketAnswerLimitMs);
  loop.RunFrames(5);
  EXPECT_FALSE(client.Ended().has_value()) << "a full minute is still allowed";
  // The limit itself is still allowed: at exactly `kTicketAnswerLimitMs` the session lives, and
  // one millisecond more ends it.
  loop.AdvanceFrameClock(1);
  ASSERT_TRUE(loop.PumpUntil([&] { return client.Ended().has_value(); }));
  EXPECT_EQ(client.Ended()->code, session_code::kAuthTimeout);
  // The name is "Unknown" because the login never completed and no identity was made, as the next
  // check shows. The 7 is the kick reason, which is numbered apart from the session code the
  // client gets.
  EXPECT_TRUE(loop.ReportHas("Player Unknown (" + std::to_string(id) + ") kicked from server: 7"));
  EXPECT_EQ(loop.Server().FindIdentity(id), nullptr);
}

TEST(PlayerKicksLoopbackTest, ASecondKickLogsAgainButIsNeitherAnnouncedNorSentAgain) {
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  HeadlessClient& stayer = loop.JoinAccepted("Stayer", "76561190000000961");
  HeadlessClient& kicked = loop.JoinAccepted("Kicked", "76561190000000962");
  const int32_t id = LoopbackServer::Id(kicked);
  // Lets the chats from the two joins arrive first, so that the count taken next is a firm
  // baseline.
  vorn::test::SettleSystemChats(loop, stayer);
  const size_t chats = SystemChats(stayer).size();

  PlayerKicks& kicks = loop.Server().Connections()->Kicks();
  kicks.KickOff(id, kick_reason::kKicked, "first");
  // Had the session been told again, the client would end with this
  // reason's code and text.
  kicks.KickOff(id, kick_reason::kAntiCheat, "second %s");
  ASSERT_TRUE(loop.PumpUntil([&] { return kicked.Ended().has_value(); }));
  EXPECT_EQ(kicked.Ended()->code, session_code::kKicked);
  EXPECT_EQ(kicked.Ended()->text, "first");
  const std::string prefix = "Player Kicked (" + std::to_string(id) + ") kicked from server: ";
  // Each kick is logged exactly once under its own reason, although only the first one reached the
  // client.
  EXPECT_EQ(loop.ReportLinesWith(prefix + "0 (first)"), 1u);
  EXPECT_EQ(loop.ReportLinesWith(prefix + "6 (second %s)"), 1u);

  vorn::test::SettleSystemChats(loop, stayer);
  const std::vector<std::string> after = SystemChats(stayer);
  ASSERT_EQ(after.size(), chats + 2) << "one announcement and the sentinel";
  // `chats` is the old count and so the index of the first new line, which is the announcement;
  // the sentinel of the second settling follows it.
  EXPECT_NE(after[chats].find("Kicked"), std::string::npos) << after[chats];
  EXPECT_EQ(after[chats].find("second"), std::string::npos) << after[chats];
}

// Runs each quiet reason on a fresh client while one stayer listens. The kick still ends the
// session and is still logged; only the chat line stays away.
TEST(PlayerKicksLoopbackTest, RejectedDataAndThePlatformsKicksAreNotAnnounced) {
  const struct {
    int32_t reason;
    // The code as the client reads it: the session's "any other reason"
    // reads as a session lost without one.
    int32_t clientReads;
  } cases[] = {{kick_reason::kRejectedData, -1},
               {kick_reason::kAuthTimeout, session_code::kAuthTimeout},
               {kick_reason::kAuthRejected, session_code::kAuthRejected},
               {kick_reason::kAuthFailed, -1}};
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  HeadlessClient& stayer = loop.JoinAccepted("Stayer", "76561190000000970");
  int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string name = "Quiet" + std::to_string(++serial);
    // The serial keeps both name and id distinct: the first case is "Quiet1" with an id ending in
    // 971, next to the stayer's 970.
    HeadlessClient& kicked = loop.JoinAccepted(name, "7656119000000097" + std::to_string(serial));
    const int32_t id = LoopbackServer::Id(kicked);
    vorn::test::SettleSystemChats(loop, stayer);
    // Counted anew for each case, since the sentinels and joins of earlier cases stay in the
    // stayer's list.
    const size_t chats = SystemChats(stayer).size();
    loop.Server().Connections()->Kicks().KickOff(id, c.reason, "why");
    ASSERT_TRUE(loop.PumpUntil([&] { return kicked.Ended().has_value(); }));
    EXPECT_EQ(kicked.Ended()->code, c.clientReads);
    EXPECT_TRUE(loop.ReportHas("Player " + name + " (" + std::to_string(id) +
                               ") kicked from server: " + std::to_string(c.reason) + " (why)"));
    vorn::test::SettleSystemChats(loop, stayer);
    // An announced kick would give two new lines here, as in the test above.
    EXPECT_EQ(SystemChats(stayer).size(), chats + 1) << "only the sentinel";
    // Comes last in the pass, after the final use of the `kicked` reference.
    loop.Forget(kicked);
  }
}

}  // namespace player_kicks_loopback_test
