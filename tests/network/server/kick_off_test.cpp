// Kicks: the session code and announcement of every reason, the log
// lines, the kick that happens once, and the grace period.

#include "network/server/kick_off.h"

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "tests/network/server/fake_connection_host.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::FakeConnectionHost;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// PlayerKicks runs against a fake host that records session kicks, chat lines and player records,
// so the effects of a kick can be read back after the call. KickOff marks the player's record,
// ends the session with a code chosen by the reason and, for some reasons, announces it in the
// chat. A repeated kick is only logged. GraceEnded lists the kicked players whose waiting time is
// over, until Forget removes them.
TEST(KickOff, ReasonsGiveSessionCodesAndAnnouncements) {
  // The codes here are the reason plus 2, so 6 gives 8, except that 2 and 4 give 11, as 9 does.
  const struct {
    int32_t reason;
    int32_t code;
    bool announced;
  } cases[] = {{0, 2, true},  {1, 3, true},   {2, 11, false}, {6, 8, true},
               {7, 9, false}, {8, 10, false}, {9, 11, false}, {4, 11, false}};
  for (const auto& c : cases) {
    FakeConnectionHost host;
    host.AddPlayer(5, "Bob", true, "765");
    PlayerKicks kicks(host);
    kicks.KickOff(5, c.reason, "%s cheats");
    ASSERT_EQ(host.sessionKicks.size(), 1u) << c.reason;
    EXPECT_EQ(host.sessionKicks[0].code, c.code) << c.reason;
    // The session gets the text as it was passed, with %s still in it; the name is filled in only
    // for the chat.
    EXPECT_EQ(host.sessionKicks[0].text, "%s cheats");
    EXPECT_EQ(host.chats.size(), c.announced ? 1u : 0u) << c.reason;
    EXPECT_TRUE(host.records[0]->kicked);
    EXPECT_EQ(host.records[0]->kickReason, c.reason);
  }
}

TEST(KickOff, AnnouncementUsesTheTableTextWithTheName) {
  FakeConnectionHost host;
  host.AddPlayer(5, "Bob", true, "765");
  host.AddPlayer(6, "Eve", true, "766");
  host.localized["STR_MP_BANNED"] = "%s is banned";
  PlayerKicks kicks(host);
  // No text is passed here, so the announcement comes from the localized table; Eve's kick brings
  // its own.
  kicks.KickOff(5, kick_reason::kBanned);
  kicks.KickOff(6, kick_reason::kAntiCheat, "%s was caught");
  EXPECT_EQ(host.chats, (std::vector<std::string>{"Bob is banned", "Eve was caught"}));
}

TEST(KickOff, SecondKickLogsAgainButActsOnce) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  FakeConnectionHost host;
  host.AddPlayer(5, "Bob", true, "765");
  PlayerKicks kicks(host);
  kicks.KickOff(5, kick_reason::kKicked);
  kicks.KickOff(5, kick_reason::kKicked);
  EXPECT_EQ(log.Texts(Slot::LstF),
            (std::vector<std::string>{"Player Bob (5) kicked from server: 0 ()",
                                      "Player Bob (5) kicked from server: 0 ()"}));
  EXPECT_EQ(host.chats.size(), 1u);
  EXPECT_EQ(host.sessionKicks.size(), 1u);
}

TEST(KickOff, PlayerWithoutIdentityIsLoggedAsUnknownAndStillDropped) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  FakeConnectionHost host;
  // Player 9 is added without an identity and 44 is not added at all. Both sessions are still
  // ended, but nothing is announced.
  host.AddPlayer(9, "Mallory");
  PlayerKicks kicks(host);
  kicks.KickOff(9, kick_reason::kBanned);
  kicks.KickOff(44, kick_reason::kKicked, "gone");
  EXPECT_EQ(log.Texts(Slot::LstF),
            (std::vector<std::string>{"Player Unknown (9) kicked from server: 1 ()",
                                      "Player Unknown (44) kicked from server: 0 (gone)"}));
  EXPECT_TRUE(host.chats.empty());
  ASSERT_EQ(host.sessionKicks.size(), 2u);
  EXPECT_EQ(host.sessionKicks[0].code, 3);
  EXPECT_TRUE(kicks.IsKicked(9));
}

TEST(KickOff, GraceEndsFifteenSecondsLaterLastIdentityFirst) {
  FakeConnectionHost host;
  host.AddPlayer(5, "Bob", true, "765");
  host.AddPlayer(6, "Eve", true, "766");
  host.AddPlayer(7, "Ann", true, "767");
  PlayerKicks kicks(host);
  host.worldSeconds = 100;
  kicks.KickOff(5, kick_reason::kKicked);
  kicks.KickOff(7, kick_reason::kKicked);
  // The kicks were at 100, so 115 is exactly fifteen seconds later and not yet over; 116 is.
  EXPECT_TRUE(kicks.GraceEnded(115).empty());
  EXPECT_EQ(kicks.GraceEnded(116), (std::vector<int32_t>{7, 5}));
  kicks.Forget(7);
  // Asking does not use up an entry: 5 is listed again, and 7 is gone only because of Forget.
  EXPECT_EQ(kicks.GraceEnded(116), (std::vector<int32_t>{5}));
}

}  // namespace
