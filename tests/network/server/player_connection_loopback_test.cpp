// A player's connection over loopback, from the welcome to the goodbye:
// what the server sends a joining client and in which order, the unique
// names, the locked session, the platform's refusals and their session
// codes, the reports a client may not make, and the logout every other
// player hears of.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/kick_off.h"
#include "network/server/network_server.h"
#include "network/server/platform_tickets.h"
#include "network/server/player_commands.h"
#include "network/server/player_connection.h"
#include "network/server/player_logins.h"
#include "network/server/server_connection_host.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace player_connection_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;
using vorn::test::LoopbackTickets;

// The tests look for these messages by number alone and do not decode their bodies.
constexpr int32_t kMsgFormatType = 1;
constexpr int32_t kAcceptedKeyType = 107;
constexpr int32_t kAdditionalSignedFilesType = 108;
constexpr int32_t kPublicKeyType = 233;
constexpr int32_t kServerInfoType = 147;

// Where the first message of a type arrived among the client's; the end
// when none did.
size_t FirstOf(const HeadlessClient& client, int32_t type) {
  const std::vector<RecordedMessage>& received = client.Received();
  const auto found =
      std::find_if(received.begin(), received.end(),
                   [&](const RecordedMessage& message) { return message.type == type; });
  // A missing type gives Received().size(), which is no valid index. Callers compare against the
  // size before they use the result to reach a message.
  return static_cast<size_t>(found - received.begin());
}

// The result is 0 both when nothing matched and when the only match is the first message, so
// callers first make sure through FirstOf that the type arrived.
size_t LastOf(const HeadlessClient& client, int32_t type) {
  size_t last = 0;
  for (size_t i = 0; i < client.Received().size(); ++i) {
    if (client.Received()[i].type == type) last = i;
  }
  return last;
}

std::string NameInPlayer(const HeadlessClient& client) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != PlayerMessage::kType) continue;
    PlayerMessage body;
    // A result below 2 counts as a readable body. A message that fails to decode is passed over
    // and the search goes on, so the name is empty only when no PlayerMessage could be read.
    if (ReceiveNetworkBody(*message.record, client.Client(), body) < 2) return body.name.CStr();
  }
  return {};
}

// A platform that starts every check and later rejects it with its reason;
// or, with `refuseToStart`, will not check at all.
class RejectingTickets final : public IPlatformTickets {
 public:
  // The flag picks between two different failures: a check that does not begin, reported at once
  // through BeginCheck's return value, and one that begins and is turned down later through
  // TakeAnswers.
  explicit RejectingTickets(bool refuseToStart) : refuseToStart_(refuseToStart) {}
  bool BeginCheck(int32_t player, uint64_t, const std::string&, std::span<const uint8_t>,
                  std::string& refusal) override {
    if (refuseToStart_) {
      refusal = "the platform is down";
      return false;
    }
    // The rejection is only queued here. Returning true lets the login go on as if the check were
    // under way, until the answer is collected.
    answers_.push_back({player, false, false, "ticket revoked"});
    return true;
  }
  void EndCheck(int32_t) override {}
  // The exchange leaves the list empty, so an answer is handed over once and a later call does not
  // reject the same player again.
  std::vector<TicketAnswer> TakeAnswers() override { return std::exchange(answers_, {}); }

 private:
  const bool refuseToStart_;
  std::vector<TicketAnswer> answers_;
};

TEST(PlayerConnectionLoopbackTest, AJoiningClientGetsTheWelcomeInOrderAndExchangesKeys) {
  for (const int verify : {0, 2}) {
    SCOPED_TRACE(verify);
    LoopbackServerOptions options;
    options.config = "verifySignatures = " + std::to_string(verify) + ";\n";
    LoopbackServer loop(std::move(options));
    ASSERT_TRUE(loop.Create());
    HeadlessClient& client = loop.JoinAccepted("Greeted");
    // The server info is the last message whose place is compared below, so once it is there the
    // others can be looked up without more pumping.
    ASSERT_NE(loop.PumpUntilReceived(client, kServerInfoType), nullptr);
    const size_t state = FirstOf(client, ClientStateMessage::kType);
    // Without this check a missing state message would give an index one past the end, and the
    // next lines would read outside the list.
    ASSERT_LT(state, client.Received().size());
    ClientStateMessage connected;
    ASSERT_LT(ReceiveNetworkBody(*client.Received()[state].record, client.Client(), connected), 2);
    EXPECT_EQ(connected.clientState, client_state::kConnected);
    // Every format the client is told of comes before anything else.
    if (FirstOf(client, kMsgFormatType) < client.Received().size()) {
      EXPECT_LT(LastOf(client, kMsgFormatType), state);
    }
    const size_t player = FirstOf(client, PlayerMessage::kType);
    const size_t key = FirstOf(client, kPublicKeyType);
    const size_t info = FirstOf(client, kServerInfoType);
    EXPECT_LT(state, player);
    EXPECT_LT(player, key);
    EXPECT_LT(key, info);
    const size_t signedFiles = FirstOf(client, kAdditionalSignedFilesType);
    // With verification on, the signed files come between the state and the player message.
    // Accepted keys are optional here, so their order is checked only when at least one arrived.
    if (verify > 0) {
      EXPECT_LT(state, signedFiles);
      EXPECT_LT(signedFiles, player);
      if (FirstOf(client, kAcceptedKeyType) < client.Received().size()) {
        EXPECT_LT(LastOf(client, kAcceptedKeyType), signedFiles);
      }
    } else {
      // An index equal to the size means that no such message arrived: with verification at 0 the
      // client is sent neither signed files nor keys.
      EXPECT_EQ(signedFiles, client.Received().size());
      EXPECT_EQ(FirstOf(client, kAcceptedKeyType), client.Received().size());
    }
  }
}

TEST(PlayerConnectionLoopbackTest, AServerNeverMadeEndsTheTestThatReachesForIt) {
  // Create is deliberately left out. The accessors must throw, so that a test which goes on
  // without a server ends there and does not work on a missing one.
  LoopbackServer loop;
  EXPECT_THROW(loop.Port(), vorn::test::MissingTestServer);
  EXPECT_THROW(loop.Server(), vorn::test::MissingTestServer);
  EXPECT_THROW(loop.LocalClient(), vorn::test::MissingTestServer);
}

TEST(PlayerConnectionLoopbackTest, NamesThatDifferOnlyInCaseAreNumbered) {
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  HeadlessClient& first = loop.JoinAccepted("Bob", "76561190000000101");
  HeadlessClient& second = loop.JoinAccepted("bob", "76561190000000102");
  HeadlessClient& third = loop.JoinAccepted("BOB", "76561190000000103");
  EXPECT_EQ(NameInPlayer(first), "Bob");
  // The comparison ignores case but the spelling is kept: "bob" meets "Bob" and becomes "bob (2)",
  // then "BOB" meets both and becomes "BOB (3)".
  EXPECT_EQ(NameInPlayer(second), "bob (2)");
  EXPECT_EQ(NameInPlayer(third), "BOB (3)");
  // The server's identity must hold the same numbered name that the client was told, not the one
  // it asked for.
  EXPECT_STREQ(loop.Server().FindIdentity(LoopbackServer::Id(third))->name.CStr(), "BOB (3)");
}

TEST(PlayerConnectionLoopbackTest, ALockedSessionTakesNoNewPlayer) {
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  loop.Server().Connections()->Lock().Set(true);
  HeadlessClientOptions options;
  options.name = "Latecomer";
  HeadlessClient client(options);
  // A locked session shows in the result of Connect itself, where anything but 0 is a failure.
  EXPECT_NE(client.Connect("127.0.0.1", loop.Port()), 0);
  // A few frames give a wrongly admitted player time to appear before the list is counted.
  loop.RunFrames(3);
  EXPECT_EQ(loop.Server().Players().size(), 1u) << "only the server's own player";
  // Opened again, the session takes players.
  loop.Server().Connections()->Lock().Set(false);
  loop.JoinAccepted("Welcome");
}

// The platform's refusals end the session with their codes. The client
// reads code 11 (any other reason) as a session lost without a reason: -1.
TEST(PlayerConnectionLoopbackTest, ThePlatformsRefusalsEndTheSessionWithTheirCodes) {
  // In this table, code is the server's side and clientReads is what the client ends with. They
  // differ for kOther, which arrives as -1, so the two cases that share it are told apart by their
  // report lines.
  struct Case {
    const char* name;
    LoopbackTickets tickets;
    bool refuseToStart;
    int32_t code;
    int32_t clientReads;
    const char* report;
  } cases[] = {
      // No platform service and no admission of unchecked players.
      {"no platform", LoopbackTickets::ServerStandIn, false, session_code::kOther, -1,
       kNoPlatformRefusal},
      {"refused to start", LoopbackTickets::Approving, true, session_code::kOther, -1,
       "kicked from server: 9"},
      {"rejected", LoopbackTickets::Approving, false, session_code::kAuthRejected,
       session_code::kAuthRejected, "kicked from server: 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the server because the environment keeps a pointer to it: locals are
    // destroyed in reverse order, so it outlives the loop that uses it.
    RejectingTickets platform(c.refuseToStart);
    LoopbackServerOptions options;
    options.tickets = c.tickets;
    // The first case must run without a platform, so the rejecting one is plugged in only for the
    // other two.
    if (c.tickets != LoopbackTickets::ServerStandIn) {
      options.adjust = [&platform](ServerEnvironment& environment) {
        environment.tickets = &platform;
      };
    }
    LoopbackServer loop(std::move(options));
    ASSERT_TRUE(loop.Create());
    HeadlessClient& client = loop.Connect("Refused", "76561190000000201");
    // The connection itself succeeds in all three cases. The refusal comes afterwards, which is
    // why the test then pumps until the session has ended.
    ASSERT_NE(client.Client(), nullptr);
    ASSERT_TRUE(loop.PumpUntil([&] { return client.Ended().has_value(); }));
    EXPECT_EQ(client.Ended()->code, c.clientReads);
    // Only a rejected ticket carries the platform's own words to the client. The text must contain
    // the reason that RejectingTickets queued.
    if (c.code == session_code::kAuthRejected) {
      EXPECT_NE(client.Ended()->text.find("ticket revoked"), std::string::npos)
          << client.Ended()->text;
    }
    EXPECT_TRUE(loop.ReportHas(c.report));
    // A refused player must leave no identity behind, whichever way the check failed.
    EXPECT_EQ(loop.Server().FindIdentity(LoopbackServer::Id(client)), nullptr);
  }
}

TEST(PlayerConnectionLoopbackTest, ReportsAClientMayNotMakeAreDroppedCountedAndChangeNothing) {
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  HeadlessClient& other = loop.JoinAccepted("Other", "76561190000000301");
  HeadlessClient& client = loop.JoinAccepted("Forger", "76561190000000302");
  const int32_t id = LoopbackServer::Id(client);
  const int32_t otherId = LoopbackServer::Id(other);
  // The state, the name and the number of identities are noted before anything is forged, so that
  // the checks at the end compare against what the server really held.
  const int32_t state = loop.Server().GetPlayerClientState(id);
  const std::string name = loop.Server().FindIdentity(id)->name.CStr();
  const size_t identities = loop.Server().Identities().size();

  // A second login, naming the other connection.
  PlayerIdentity login;
  // This login is wrong in two ways: the connection has already logged in, and the id belongs to
  // somebody else.
  login.dpnid = otherId;
  login.name = "Other";
  client.Send(login, network_send_flag::kGuaranteed);
  // A state report about the other player, which only the server's own
  // client may make.
  PlayerClientStateMessage about;
  about.dpnid = otherId;
  about.clientState = client_state::kPlaying;
  client.Send(about, network_send_flag::kGuaranteed);
  // A jump to GAME FINISHED.
  ClientStateMessage jump;
  jump.clientState = 11;
  client.Send(jump, network_send_flag::kGuaranteed);

  // The jump was sent last, so its drop is the one to wait for. The counts below are read straight
  // after and rely on the two earlier reports having been handled by then.
  ASSERT_TRUE(loop.PumpUntil([&] { return loop.Dropped(id, client_state_drop::kIllegal) == 1; }));
  // Either rule may catch the login first, so the two counters are added. A sum of 1 accepts both
  // orders but not a login counted twice or not at all.
  EXPECT_EQ(loop.Dropped(id, login_drop::kSecond) + loop.Dropped(id, login_drop::kSpoofed), 1u);
  EXPECT_EQ(loop.Dropped(id, client_state_drop::kNotFromServer), 1u);
  EXPECT_EQ(loop.Server().GetPlayerClientState(id), state);
  // The report about the other player asked for PLAYING, so any state but that one shows that it
  // had no effect.
  EXPECT_NE(loop.Server().GetPlayerClientState(otherId), client_state::kPlaying);
  EXPECT_STREQ(loop.Server().FindIdentity(id)->name.CStr(), name.c_str());
  EXPECT_EQ(loop.Server().FindIdentity(otherId)->dpnid, otherId);
  EXPECT_EQ(loop.Server().Identities().size(), identities);
}

// Counts every chat since the client connected, so a test takes the number before and after an
// event and compares the two.
size_t ChatsOf(const HeadlessClient& client) {
  return static_cast<size_t>(std::count_if(
      client.Received().begin(), client.Received().end(),
      [](const RecordedMessage& message) { return message.type == ChatMessage::kType; }));
}

TEST(PlayerConnectionLoopbackTest, ABannedIdIsKickedUnannouncedWhenThePlatformApproves) {
  LoopbackServer loop;
  // The banned id stands in the middle, between a comma and a semicolon, so it is found only if
  // both separators are understood.
  loop.Dir().Write("ban.txt", "76561190000000501, 76561190000000777;76561190000000888\r\n");
  ASSERT_TRUE(loop.Create());
  HeadlessClient& stayer = loop.JoinAccepted("Stayer", "76561190000000500");
  // Chats from the stayer's own join may still be on their way. They must have arrived before the
  // count is taken, or they would look like an announcement of the banned player.
  vorn::test::SettleSystemChats(loop, stayer);
  const size_t chats = ChatsOf(stayer);
  HeadlessClient& banned = loop.Connect("Banned", "76561190000000777");
  // The id is taken while the connection lasts, because the report line and the identity lookup
  // below need it after the kick.
  const int32_t id = LoopbackServer::Id(banned);
  ASSERT_TRUE(loop.PumpUntil([&] { return banned.Ended().has_value(); }));
  EXPECT_EQ(banned.Ended()->code, session_code::kBanned);
  EXPECT_TRUE(
      loop.ReportHas("Player Unknown (" + std::to_string(id) + ") kicked from server: 1 ()"));
  // No identity exists for the banned player, which fits the report above naming it Unknown.
  EXPECT_EQ(loop.Server().FindIdentity(id), nullptr);
  vorn::test::SettleSystemChats(loop, stayer);
  // The second settling adds one chat of its own, hence chats + 1. A chat about the banned player
  // joining or being kicked would raise the count further.
  EXPECT_EQ(ChatsOf(stayer), chats + 1) << "only the sentinel";
}

TEST(PlayerConnectionLoopbackTest, BanningAConnectedPlayerAppendsItsIdToTheFile) {
  LoopbackServer loop;
  loop.Dir().Write("ban.txt", "111, 222;333\r\n");
  ASSERT_TRUE(loop.Create());
  HeadlessClient& client = loop.JoinAccepted("Cheater", "76561190000000600");
  ServerPlayerCommands& commands = loop.Server().Connections()->Commands();
  // Cheater is the only client that joined, and its id is the one expected in the file, so the
  // first listed user must be Cheater and not the server's own player.
  const int32_t number = commands.Users().front().number;
  // An unknown number leaves the file as it is.
  commands.Ban(number + 1000);
  EXPECT_EQ(vorn::test::TempDir::Read(loop.Dir().File("ban.txt")), "111, 222;333\r\n");
  commands.Ban(number);
  // A successful ban rewrites the whole file with one id on each line, while the failed one above
  // left even the mixed separators untouched.
  EXPECT_EQ(vorn::test::TempDir::Read(loop.Dir().File("ban.txt")),
            "111\r\n222\r\n333\r\n76561190000000600\r\n");
  ASSERT_TRUE(loop.PumpUntil([&] { return client.Ended().has_value(); }));
  EXPECT_EQ(client.Ended()->code, session_code::kBanned);
}

TEST(PlayerConnectionLoopbackTest, EveryOtherPlayerHearsOfAPlayerLeaving) {
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  HeadlessClient& stayer = loop.JoinAccepted("Stayer", "76561190000000401");
  HeadlessClient& leaver = loop.JoinAccepted("Leaver", "76561190000000402");
  // Noted before leaving, since the server drops the identity and the logout message has to be
  // matched against this id.
  const int32_t leaving = LoopbackServer::Id(leaver);
  loop.Leave(leaver);
  EXPECT_EQ(loop.Server().FindIdentity(leaving), nullptr);
  const RecordedMessage* logout =
      loop.PumpUntilReceived(stayer, LogoutMessage::kType, [&](const RecordedMessage& message) {
        LogoutMessage body;
        // The id is compared only after the body was read successfully. A logout that names
        // another player does not count, and the pumping goes on.
        return ReceiveNetworkBody(*message.record, stayer.Client(), body) < 2 &&
               body.dpnid == leaving;
      });
  EXPECT_NE(logout, nullptr);
}

}  // namespace player_connection_loopback_test
