// Logins: the platform's ticket check (refused, rejected, unanswered,
// approved), the id it vouches for, the ban check, the custom files, and
// the logins that are dropped.

#include "network/server/player_logins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/manager/network_component.h"
#include "network/server/ban_list.h"
#include "network/server/custom_file_distribution.h"
#include "network/server/kick_off.h"
#include "network/server/platform_tickets.h"
#include "tests/network/server/fake_connection_host.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::FakeConnectionHost;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Runs the login steps against a fake host and a fake platform, with the server's own ban list,
// kicks and custom file distribution between them. `OnLogin` starts the ticket check or drops the
// login; `Step` takes the queued platform answers, applies the time limit and returns the
// identities that have become ready. Tests queue an answer in `answers` and then call `Step`,
// since nothing happens to an answer before that. Time is the host's `now`, which moves only when
// a test adds to it, and kicks, drops and chats are read back from the host.
class FakePlatform final : public IPlatformTickets {
 public:
  bool BeginCheck(int32_t player, uint64_t, const std::string&, std::span<const uint8_t>,
                  std::string& refusal) override {
    // Noted before the refusal is decided, so a check that was refused also counts as started.
    started.push_back(player);
    if (refuseStart) refusal = "Steam Auth Failed";
    return !refuseStart;
  }
  void EndCheck(int32_t player) override { ended.push_back(player); }
  // Hands over the queue and leaves it empty, so an answer is delivered to one `Step` only.
  std::vector<TicketAnswer> TakeAnswers() override { return std::exchange(answers, {}); }

  bool refuseStart = false;
  std::vector<int32_t> started;
  std::vector<int32_t> ended;
  std::vector<TicketAnswer> answers;
};

PlayerIdentity LoginOf(int32_t dpnid, const char* id, int64_t userId) {
  PlayerIdentity identity;
  identity.dpnid = dpnid;
  identity.id = RString(id);
  identity.platformUserId = userId;
  // A name of the client's own choosing that differs from the host's "Bob", so a test can tell
  // which of the two ends up in the identity.
  identity.name = RString("whatever I like");
  return identity;
}

// Holds everything a login needs. The member order matters: the directory and host come before the
// objects built from them, and `logins` comes last because it is built from all the others. A
// platform passed in takes the place of the `platform` member, whose lists then stay empty.
struct Logins {
  explicit Logins(IPlatformTickets* tickets = nullptr)
      : bans(dir.File("ban.txt").string()),
        kicks(host),
        files(host, dir.Path().string(), dir.Path().string()),
        logins(host, kicks, bans, tickets ? *tickets : platform, files) {
    // Logins are accepted only from players the host has a record of, so 5 and 6 can log in while
    // 77 is dropped further down.
    host.AddPlayer(kLocalPlayerId, "__SERVER__", true);
    host.AddPlayer(5, "Bob");
    host.AddPlayer(6, "Eve");
  }
  TempDir dir;
  FakeConnectionHost host;
  FakePlatform platform;
  BanList bans;
  PlayerKicks kicks;
  CustomFileDistribution files;
  PlayerLogins logins;
};

TEST(PlayerLogins, ApprovedLoginIsReadyWithTheServersNameAndSender) {
  Logins l;
  // The login claims 99, which no player here has, and is kept under the sender's 5. Claiming 6,
  // an existing player, gets it dropped as spoofed in a later test.
  l.logins.OnLogin(5, LoginOf(99, "76561198000000005", 76561198000000005));
  EXPECT_EQ(l.host.loginAnswers, std::vector<int32_t>{5});
  EXPECT_TRUE(l.logins.Step().empty());
  l.platform.answers.push_back({5, true, true, {}});
  const std::vector<PlayerIdentity> ready = l.logins.Step();
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].dpnid, 5);
  EXPECT_STREQ(ready[0].name.CStr(), "Bob");
  EXPECT_FALSE(l.logins.IsUnauthenticated(5));
  // A ready login is returned once; the next step no longer has it.
  EXPECT_TRUE(l.logins.Step().empty());
}

TEST(PlayerLogins, PlatformOutcomesKickWithTheirReasons) {
  const struct {
    const char* what;
    bool refuseStart;
    bool answer;
    bool approved;
    const char* id;
    uint64_t waitMs;
    int32_t code;
    std::string text;
  } cases[] = {
      {"refuses to start", true, false, false, "76561198000000005", 0, 11, "Steam Auth Failed"},
      {"rejects later", false, true, false, "76561198000000005", 0, 10, "VAC banned"},
      {"never answers", false, false, false, "76561198000000005", 60001, 9, ""},
      {"vouches for another id", false, true, true, "76561198000000006", 0, 11,
       "The login id is not the platform's user id"},
  };
  for (const auto& c : cases) {
    Logins l;
    // Set before the login, because `OnLogin` itself calls `BeginCheck`.
    l.platform.refuseStart = c.refuseStart;
    l.logins.OnLogin(5, LoginOf(5, c.id, 76561198000000005));
    // The text goes along with the approved answer too. In the "vouches for another id" case it
    // must not show up: the kick carries the id mismatch instead.
    if (c.answer) l.platform.answers.push_back({5, c.approved, true, "VAC banned"});
    l.logins.Step();
    if (c.waitMs > 0) {
      // For the case that never answers, 60000 ms pass without a kick, and the remaining 60001 -
      // 60000 = 1 ms brings it.
      l.host.now += 60000;
      l.logins.Step();
      EXPECT_TRUE(l.host.sessionKicks.empty()) << c.what;
      l.host.now += c.waitMs - 60000;
      l.logins.Step();
    }
    ASSERT_EQ(l.host.sessionKicks.size(), 1u) << c.what;
    EXPECT_EQ(l.host.sessionKicks[0].code, c.code) << c.what;
    EXPECT_EQ(l.host.sessionKicks[0].text, c.text) << c.what;
    EXPECT_TRUE(l.host.chats.empty()) << c.what;
    // A kicked login is gone for good and must not come out as ready afterwards.
    EXPECT_TRUE(l.logins.Step().empty()) << c.what;
  }
}

TEST(PlayerLogins, BannedIdIsKickedOnApprovalUnannounced) {
  Logins l;
  // Mixes a comma with a space and a semicolon, with the wanted id in the middle. The file is
  // written after the ban list was constructed, so the list has to be read later than that.
  l.dir.Write("ban.txt", "111, 76561198000000005;222");
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  l.logins.OnLogin(5, LoginOf(5, "76561198000000005", 76561198000000005));
  // The id is on the list already, but it is only the client's claim until the platform has
  // approved it, so no kick comes yet.
  EXPECT_TRUE(l.host.sessionKicks.empty());
  l.platform.answers.push_back({5, true, true, {}});
  EXPECT_TRUE(l.logins.Step().empty());
  ASSERT_EQ(l.host.sessionKicks.size(), 1u);
  EXPECT_EQ(l.host.sessionKicks[0].code, session_code::kBanned);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Player Unknown (5) kicked from server: 1 ()"));
  EXPECT_TRUE(l.host.chats.empty());
}

TEST(PlayerLogins, DroppedLoginsChangeNothing) {
  Logins l;
  // Naming another connection.
  l.logins.OnLogin(5, LoginOf(6, "76561198000000005", 76561198000000005));
  // Without a record.
  l.logins.OnLogin(77, LoginOf(77, "1", 1));
  // Neither dropped login may leave a trace, otherwise the proper one that follows would count as
  // a second.
  EXPECT_FALSE(l.logins.HasLogin(5));
  l.logins.OnLogin(5, LoginOf(5, "76561198000000005", 76561198000000005));
  // A second one.
  l.logins.OnLogin(5, LoginOf(5, "76561198000000009", 76561198000000009));
  // Only the accepted login reached the platform; the three dropped ones started no check.
  EXPECT_EQ(l.platform.started, std::vector<int32_t>{5});
  ASSERT_EQ(l.host.drops.size(), 3u);
  EXPECT_EQ(l.host.drops[0], (std::pair<int32_t, std::string>{5, login_drop::kSpoofed}));
  EXPECT_EQ(l.host.drops[1], (std::pair<int32_t, std::string>{77, login_drop::kNoRecord}));
  EXPECT_EQ(l.host.drops[2], (std::pair<int32_t, std::string>{5, login_drop::kSecond}));
  l.platform.answers.push_back({5, true, true, {}});
  const auto ready = l.logins.Step();
  ASSERT_EQ(ready.size(), 1u);
  // The answer completes the first login, and the id from the dropped second one has not replaced
  // it.
  EXPECT_STREQ(ready[0].id.CStr(), "76561198000000005");
}

TEST(PlayerLogins, WaitsForTheFilesAsWellAsThePlatform) {
  Logins l;
  l.host.AddPlayer(8, "Ann", true);
  l.dir.Write("players/Bob/face.paa", "x");
  PlayerIdentity login = LoginOf(5, "76561198000000005", 76561198000000005);
  // A custom face makes the login depend on the file written above, so the platform's approval
  // alone is not enough.
  login.face = RString("custom");
  l.logins.OnLogin(5, login);
  l.platform.answers.push_back({5, true, true, {}});
  EXPECT_TRUE(l.logins.Step().empty());
  // Player 8 answers for player 5's files with an empty list, and that answer releases the login.
  l.files.OnCustomFilesWanted(8, 5, {});
  EXPECT_EQ(l.logins.Step().size(), 1u);
}

TEST(PlayerLogins, StandInRefusesEveryTicketUnlessAllowed) {
  {
    NoPlatformTickets tickets(false);
    Logins l(&tickets);
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    l.logins.OnLogin(5, LoginOf(5, "76561198000000005", 76561198000000005));
    ASSERT_EQ(l.host.sessionKicks.size(), 1u);
    EXPECT_EQ(l.host.sessionKicks[0].code, session_code::kOther);
    EXPECT_EQ(l.host.sessionKicks[0].text, kNoPlatformRefusal);
    EXPECT_TRUE(log.Contains(Slot::LstF, "no platform service can verify its ticket"));
  }
  {
    NoPlatformTickets tickets(true);
    Logins l(&tickets);
    RecordingFrameFunctions log;
    const ReportLinesWhileSilenced reported;
    // An id that is no number and does not match the user id 1 is still admitted, because no
    // platform vouches for either. `IsUnauthenticated` is what sets such a player apart
    // afterwards.
    l.logins.OnLogin(5, LoginOf(5, "not-a-number", 1));
    const auto ready = l.logins.Step();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_STREQ(ready[0].id.CStr(), "not-a-number");
    EXPECT_TRUE(l.logins.IsUnauthenticated(5));
    EXPECT_TRUE(log.Contains(Slot::LstF, "unauthenticated player not-a-number admitted"));
  }
  EXPECT_TRUE(UnauthenticatedPlayersWarning(false).empty());
  EXPECT_FALSE(UnauthenticatedPlayersWarning(true).empty());
}

TEST(PlayerLogins, LeavingPlayerEndsItsCheck) {
  Logins l;
  l.logins.OnLogin(5, LoginOf(5, "76561198000000005", 76561198000000005));
  l.logins.DropPlayer(5);
  EXPECT_EQ(l.platform.ended, std::vector<int32_t>{5});
  // Well past the 60000 ms limit: a check that was still open would now kick a player who has
  // already left.
  l.host.now += 70000;
  l.logins.Step();
  EXPECT_TRUE(l.host.sessionKicks.empty());
}

}  // namespace
