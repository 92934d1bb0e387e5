// The administrator's role over loopback: headless clients join a real
// server, log in by password or by the `admins` list, fail and get locked
// out, log out, kick, set the monitor and run debug commands, with the
// server's clock in the test's hand. Every log the test can see is
// checked for the password.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/manager/channel_keys.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/server_administration.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_mission_cycle.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace administration_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;
using vorn::test::LoopbackTickets;
using vorn::test::Slot;

// The log check searches for this exact text, so it must be one that no ordinary log line would
// contain.
constexpr const char* kAdminPassword = "Adm1n-Secret-77";
// Must name the same password as kAdminPassword. It ends with a newline so that tests can append
// further settings.
constexpr const char* kAdminPasswordConfig = "passwordAdmin = \"Adm1n-Secret-77\";\n";

// Command content that is text carries a closing zero, which is added even when the text is empty.
std::vector<uint8_t> Text(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

std::vector<uint8_t> Int(int32_t value) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// Tests use two kinds of player. A joined client talks over loopback, so its effects are awaited
// with PumpUntil; a listed player's commands go through Inject and have been dispatched when it
// returns, so they can be checked on the next line.
class AdministrationTest : public ::testing::Test {
 protected:
  // A server on an ephemeral loopback port with the configuration text and
  // a clock that moves only as the test moves it; `vouching` puts a
  // platform in place that verifies every id.
  void CreateServer(const std::string& config, bool vouching = false) {
    LoopbackServerOptions options;
    options.config = config;
    options.tickets = vouching ? LoopbackTickets::Vouching : LoopbackTickets::ServerStandIn;
    // Pumping takes no time on this clock, however long it runs, so a test can stand exactly one
    // millisecond before the end of a lockout.
    options.frameClockFollowsTicks = false;
    loop_ = std::make_unique<LoopbackServer>(std::move(options));
    ASSERT_TRUE(loop_->Create());
    // Each call of the sink adds one element, so tests can check how often the monitor was set as
    // well as to what.
    Server().Administration()->SetMonitorSink(
        [this](float seconds) { monitor_.push_back(seconds); });
  }

  NetworkServer& Server() { return loop_->Server(); }
  bool PumpUntil(const std::function<bool()>& condition) { return loop_->PumpUntil(condition); }

  // A client whose identity the server took and whose channel runs on the
  // exchanged key.
  HeadlessClient& Join(const std::string& name, const std::string& id = "76561190000000001") {
    return loop_->JoinAccepted(name, id);
  }
  void Leave(HeadlessClient& client) { loop_->Leave(client); }

  // The id under which the server keeps this client's record, identity, channel and drop counts.
  static int32_t Id(const HeadlessClient& client) { return client.Client()->OwnPlayerId(); }

  // Players that need no transport of their own: records and identities
  // made on the server, their channels already on
  // the exchanged key, their messages handed to the dispatcher.
  int32_t AddListedPlayer(int32_t id, const std::string& name) {
    NetworkPlayerInfo* record = Server().AddPlayer(id, name);
    EXPECT_NE(record, nullptr);
    PlayerIdentity identity;
    identity.dpnid = id;
    identity.name = RString(name.c_str());
    identity.id = RString("76561190000000999");
    Server().Identities().push_back(identity);
    // Without this flag a password login from the player would be dropped as kBeforeKeySwitch, as
    // the last test shows.
    Server().Channel(id)->receiveSwitched = true;
    return id;
  }
  // Packs the command into a message record and hands it to the server's OnMessage as if it had
  // come from that player. No transport is involved, and the sender may be the server's own
  // player.
  void Inject(int32_t from, int32_t type, const std::vector<uint8_t>& content) {
    NetworkCommandMessage command;
    command.type = type;
    for (const uint8_t byte : content) command.content.Add(byte);
    const NetworkMessageRef record = CreateNetworkMessage(NetworkCommandMessage::kType);
    ASSERT_TRUE(record);
    // The direction makes TransferMsg fill the record from the command rather than the other way
    // round.
    NetworkMessageContext context(record.Get(), &Server(), -1,
                                  NetworkTransferDirection::ObjectToRecord);
    ASSERT_EQ(command.TransferMsg(context), 0);
    Server().OnMessage(from, *record, NetworkCommandMessage::kType);
  }

  size_t FailureLines() const {
    size_t count = 0;
    for (const std::string& line : loop_->Log().Texts(Slot::LstF)) {
      if (line.find("Admin login failed: ") != std::string::npos) ++count;
    }
    return count;
  }
  uint64_t Dropped(int32_t player, const char* reason) { return loop_->Dropped(player, reason); }

  // A password login that the server refuses: its report line marks that
  // it was served.
  void FailLogin(HeadlessClient& client, const std::string& password = "wrong") {
    // Taken before the login is sent, so that failure lines of earlier logins can't satisfy the
    // wait.
    const size_t before = FailureLines();
    ASSERT_TRUE(client.AdminLogin(password));
    ASSERT_TRUE(PumpUntil([&] { return FailureLines() == before + 1; }));
  }
  // A login ignored during a lockout: the server counts it.
  void IgnoredLogin(HeadlessClient& client, const std::string& password) {
    // An ignored login writes no failure line to wait for, so the drop counter under this reason
    // is the sign that the server has read it.
    const uint64_t before = Dropped(Id(client), admin_drop::kLockedOut);
    ASSERT_TRUE(client.AdminLogin(password));
    ASSERT_TRUE(
        PumpUntil([&] { return Dropped(Id(client), admin_drop::kLockedOut) == before + 1; }));
    // The role must still be free, also when the password given was the right one.
    EXPECT_EQ(Server().Administrator(), kServerPlayerId);
  }
  void LogIn(HeadlessClient& client) {
    ASSERT_TRUE(client.AdminLogin(kAdminPassword));
    // The client learns of its role by a message, so once it reports the role the server must
    // already have given it.
    ASSERT_TRUE(PumpUntil([&] { return client.IsAdmin(); }));
    EXPECT_EQ(Server().Administrator(), Id(client));
  }

  // The NetworkCommand types the client received, in order.
  static std::vector<int32_t> CommandsReceived(HeadlessClient& client) {
    // Goes through everything the client has recorded and removes nothing, so a test that logs in
    // and out sees the commands of both.
    std::vector<int32_t> types;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != NetworkCommandMessage::kType) continue;
      NetworkCommandMessage body;
      // A result of 2 or more counts as a body that could not be read, and the message is left
      // out.
      if (ReceiveNetworkBody(*message.record, client.Client(), body) < 2)
        types.push_back(body.type);
    }
    return types;
  }
  static std::vector<std::string> DebugLines(HeadlessClient& client) {
    std::vector<std::string> lines;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != NetworkCommandMessage::kType) continue;
      NetworkCommandMessage body;
      if (ReceiveNetworkBody(*message.record, client.Client(), body) >= 2 ||
          body.type != network_command::kDebugOutput) {
        continue;
      }
      // The length comes from the content's size, not from a closing zero; a zero at the end would
      // become part of the string and fail a comparison.
      lines.emplace_back(reinterpret_cast<const char*>(body.content.Data()),
                         static_cast<size_t>(body.content.Size()));
    }
    return lines;
  }
  static int32_t LastAdminAnnounced(HeadlessClient& client) {
    int32_t last = 0;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != ServerAdminMessage::kType) continue;
      ServerAdminMessage body;
      // A later announcement replaces an earlier one, since after a logout both are still in the
      // recording.
      if (ReceiveNetworkBody(*message.record, client.Client(), body) < 2) last = body.gameMaster;
    }
    return last;
  }

  void ExpectPasswordInNoLog() {
    std::string everything;
    // The line breaks keep the end of one entry and the start of the next from forming a match
    // together.
    for (const auto& call : loop_->Log().Calls()) everything += call.text + "\n";
    for (const std::string& line : loop_->Console()) everything += line + "\n";
    EXPECT_EQ(everything.find(kAdminPassword), std::string::npos) << everything;
    // Failed guesses must stay out of the logs as well. Only tests whose wrong passwords begin
    // with "wrong-" put this to the test.
    EXPECT_EQ(everything.find("wrong-"), std::string::npos) << everything;
  }

  // Declared before the server, so it is destroyed after it: the sink writes here and may still be
  // called while the server shuts down.
  std::vector<float> monitor_;
  std::unique_ptr<LoopbackServer> loop_;
};

TEST_F(AdministrationTest, TheRightPasswordGivesTheRoleAndEveryPlayerIsTold) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& admin = Join("Boss");
  const int32_t other = AddListedPlayer(70001, "Other");
  LogIn(admin);
  EXPECT_EQ(CommandsReceived(admin), std::vector<int32_t>{network_command::kLoggedIn});
  // The announcement is a message of its own beside the command and may arrive later, so it is
  // waited for.
  EXPECT_TRUE(PumpUntil([&] { return LastAdminAnnounced(admin) == Id(admin); }));
  // The mask looks at two bits of the rights: the one worth 4 must be set and the one worth 2
  // clear. Rights of 5 would pass, as 5 & 6 is 4, while 6 would not.
  EXPECT_EQ(Server().FindIdentity(Id(admin))->rights & 6, 4);
  EXPECT_EQ(Server().FindIdentity(other)->rights & 6, 0);
  // The monitor stops as the role is taken.
  EXPECT_EQ(monitor_, std::vector<float>{0.0f});
  ExpectPasswordInNoLog();
}

TEST_F(AdministrationTest, TheLoginEndsEveryRunningVoting) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& voter = Join("Voter");
  VoteStore& votes = Server().MissionCycle()->Cycle().Votes();
  ASSERT_GE(voter.VoteMission("?"), 0);
  // The vote has to be running before the login; otherwise the empty store at the end would prove
  // nothing.
  ASSERT_TRUE(PumpUntil([&] { return !votes.Empty(); }));
  LogIn(voter);
  EXPECT_TRUE(votes.Empty());
}

TEST_F(AdministrationTest, ThreeFailuresLockOutEvenTheRightPasswordForTenSeconds) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& client = Join("Guesser");
  // Numbered guesses share the "wrong-" that ExpectPasswordInNoLog searches for.
  FailLogin(client, "wrong-1");
  FailLogin(client, "wrong-2");
  FailLogin(client, "wrong-3");
  // No platform vouches for ids on this server, so the line says "unverified" instead of the id
  // the client gave.
  EXPECT_TRUE(loop_->ReportHas("Admin login failed: Guesser (uid unverified, 127.0.0.1)"));
  IgnoredLogin(client, kAdminPassword);
  // With the third failure at time t, the logins at t and t + 9999 are ignored and the one at t +
  // 10000 succeeds. The ignored ones therefore neither lengthen the lockout nor count as failures.
  loop_->AdvanceFrameClock(9999);
  IgnoredLogin(client, kAdminPassword);
  loop_->AdvanceFrameClock(1);
  LogIn(client);
  ExpectPasswordInNoLog();
}

TEST_F(AdministrationTest, EachFurtherFailureDoublesTheLockout) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& client = Join("Guesser");
  for (int i = 0; i < 3; ++i) FailLogin(client);
  // The first lockout has just run out, so the fourth failure is served rather than ignored. It
  // locks for 10 s × 2^(4-3) = 20 s, and 19999 ms later one millisecond is left.
  loop_->AdvanceFrameClock(10000);
  FailLogin(client);
  loop_->AdvanceFrameClock(19999);
  IgnoredLogin(client, kAdminPassword);
  loop_->AdvanceFrameClock(1);
  LogIn(client);
}

TEST_F(AdministrationTest, ReconnectingDoesNotResetTheCount) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& first = Join("Guesser");
  FailLogin(first);
  FailLogin(first);
  Leave(first);
  // The same name and id from the same address, but a new connection. The two failures before it
  // still count, so a single further one starts the lockout.
  HeadlessClient& again = Join("Guesser");
  FailLogin(again);
  IgnoredLogin(again, kAdminPassword);
}

TEST_F(AdministrationTest, WithoutAConfiguredPasswordNoPasswordLoginSucceeds) {
  CreateServer("allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& client = Join("Hopeful");
  // An empty password must not match the missing one. Two failures stay below the lockout's three,
  // so both logins are really compared and refused, not ignored.
  FailLogin(client, "");
  FailLogin(client, "anything");
  EXPECT_EQ(Server().Administrator(), kServerPlayerId);
  EXPECT_FALSE(client.IsAdmin());
}

TEST_F(AdministrationTest, AnUnauthenticatedPlayerListedInAdminsNeedsThePassword) {
  CreateServer(std::string(kAdminPasswordConfig) +
               "allowUnauthenticatedPlayers = 1;\nadmins[] = {\"76561190000000042\"};\n");
  // The id is on the list, but nothing has verified it, so claiming it gives no right to the role.
  HeadlessClient& client = Join("Claimer", "76561190000000042");
  FailLogin(client, "");
  EXPECT_FALSE(client.IsAdmin());
  // The password still works for such a player, and the one failure before it is too few to lock
  // out.
  LogIn(client);
}

TEST_F(AdministrationTest, AVerifiedPlayerListedInAdminsInAnyCaseTakesTheRoleWithAnyPassword) {
  CreateServer(std::string(kAdminPasswordConfig) + "admins[] = {\"76561190000000042\"};\n",
               /*vouching=*/true);
  // This id is verified but not listed, so the login is judged by its password and fails. The
  // report line can now show the id itself.
  HeadlessClient& outsider = Join("Outsider", "76561190000000007");
  FailLogin(outsider, "anything");
  EXPECT_TRUE(loop_->ReportHas("Admin login failed: Outsider (uid 76561190000000007, 127.0.0.1)"));
  Leave(outsider);
  HeadlessClient& listed = Join("Listed", "76561190000000042");
  // The password that failed for the outsider is accepted here, so the listed id alone makes the
  // difference. LogIn can't be used, as it sends the configured password.
  ASSERT_TRUE(listed.AdminLogin("anything"));
  EXPECT_TRUE(PumpUntil([&] { return listed.IsAdmin(); }));
  EXPECT_EQ(Server().Administrator(), Id(listed));
}

TEST_F(AdministrationTest, ALoginWhileAnotherHoldsTheRoleIsIgnored) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& second = Join("Second");
  const int32_t holder = AddListedPlayer(70001, "Holder");
  // The holder takes the role before Inject returns, so the second player's login is certain to
  // find it taken.
  Inject(holder, network_command::kLogin, Text(kAdminPassword));
  ASSERT_EQ(Server().Administrator(), holder);
  ASSERT_TRUE(second.AdminLogin(kAdminPassword));
  // A command the player may not use marks that the server read what came
  // before it.
  second.SendNetworkCommand(network_command::kDebug, Text("2.5"));
  ASSERT_TRUE(PumpUntil([&] { return Dropped(Id(second), admin_drop::kNotAllowed) == 1; }));
  EXPECT_FALSE(second.IsAdmin());
  EXPECT_EQ(Server().Administrator(), holder);
  // The login was ignored rather than refused: no failure is reported, although the role was not
  // given.
  EXPECT_EQ(FailureLines(), 0u);
}

TEST_F(AdministrationTest, LogoutSendsCommand16AndOpensTheLockedSession) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& admin = Join("Boss");
  LogIn(admin);
  // Locked by hand, so that the check below shows the logout opening the session and not a session
  // that was never locked.
  Server().Connections()->Lock().Set(true);
  ASSERT_TRUE(admin.AdminLogout());
  ASSERT_TRUE(PumpUntil([&] { return !admin.IsAdmin(); }));
  EXPECT_EQ(CommandsReceived(admin),
            (std::vector<int32_t>{network_command::kLoggedIn, network_command::kLoggedOut}));
  EXPECT_EQ(Server().Administrator(), kServerPlayerId);
  EXPECT_FALSE(Server().Connections()->Lock().IsLocked());
  // The same announcement that names a new administrator names the server's player once the role
  // is free.
  EXPECT_TRUE(PumpUntil([&] { return LastAdminAnnounced(admin) == kServerPlayerId; }));
  EXPECT_EQ(Server().FindIdentity(Id(admin))->rights & 6, 0);
  // A success cleared the count: two failures do not lock the player out.
  FailLogin(admin);
  FailLogin(admin);
  LogIn(admin);
}

TEST_F(AdministrationTest, TheRoleEndsWhenTheAdministratorLeaves) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& admin = Join("Boss");
  const int32_t other = AddListedPlayer(70001, "Other");
  LogIn(admin);
  // Turns on a switch that must not outlive the role; the wait makes sure it is on before the
  // administrator leaves.
  ASSERT_TRUE(admin.ServerCommand("#debug userqueue"));
  ASSERT_TRUE(
      PumpUntil([&] { return Server().DebugSwitches().IsOn(NetworkDebugSwitch::UserQueue); }));
  Server().Connections()->Lock().Set(true);
  // The client goes without a logout, so the server itself has to end the role, open the session
  // and turn the switch off.
  Leave(admin);
  EXPECT_EQ(Server().Administrator(), kServerPlayerId);
  EXPECT_FALSE(Server().Connections()->Lock().IsLocked());
  EXPECT_FALSE(Server().DebugSwitches().IsOn(NetworkDebugSwitch::UserQueue));
  // Logging in another player shows that the role can really be taken again, beyond the id having
  // been reset.
  Inject(other, network_command::kLogin, Text(kAdminPassword));
  EXPECT_EQ(Server().Administrator(), other);
}

TEST_F(AdministrationTest, KickMonitorAndDebugCommandsOfTheAdministrator) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& admin = Join("Boss");
  const int32_t victim = AddListedPlayer(70001, "Victim");
  LogIn(admin);
  // Too short a content, and the server's own player: nothing happens.
  admin.SendNetworkCommand(network_command::kKick, std::vector<uint8_t>{1, 0, 0});
  admin.SendNetworkCommand(network_command::kKick, Int(kLocalPlayerId));
  admin.SendNetworkCommand(network_command::kMonitor, std::vector<uint8_t>{0, 0});
  ASSERT_TRUE(admin.ServerCommand("#monitor 2.5"));
  // Login gave the first value, 0, and this command gives the second. It was sent after the three
  // faulty commands, so they have been read by now, and the short monitor command can't have set
  // anything. That is what gives the checks below their meaning.
  ASSERT_TRUE(PumpUntil([&] { return monitor_.size() == 2; }));
  EXPECT_FLOAT_EQ(monitor_.back(), 2.5f);
  ASSERT_NE(Server().FindPlayerInfo(victim), nullptr);
  EXPECT_FALSE(Server().FindPlayerInfo(victim)->kicked);
  EXPECT_NE(Server().FindPlayerInfo(kLocalPlayerId), nullptr);
  // Debug output comes back as command 18.
  ASSERT_TRUE(admin.ServerCommand("#debug limitOut 8000"));
  ASSERT_TRUE(PumpUntil([&] { return !DebugLines(admin).empty(); }));
  // The command takes bits per second and the answer gives both units: 8000 / 8 = 1000 B/s.
  EXPECT_EQ(DebugLines(admin).front(),
            "Outgoing bandwidth limited to 1000 B/s (8000 bps) per client");
  admin.SendNetworkCommand(network_command::kKick, Int(victim));
  EXPECT_TRUE(PumpUntil([&] {
    const NetworkPlayerInfo* record = Server().FindPlayerInfo(victim);
    // A kicked player may already be gone or still be there with the mark set; either shows that
    // the kick took effect.
    return record == nullptr || record->kicked;
  }));
  ExpectPasswordInNoLog();
}

TEST_F(AdministrationTest, CommandsOfAnOrdinaryPlayerAreDroppedAndCounted) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& player = Join("Player");
  const int32_t bystander = AddListedPlayer(70001, "Bystander");
  const int32_t id = Id(player);
  // The five commands down to kAntiCheat are known types that need the role, and each must be
  // counted once under kNotAllowed. Kick and monitor carry full-length content, so a short body
  // can't be the reason for dropping them.
  player.SendNetworkCommand(network_command::kKick, Int(bystander));
  player.SendNetworkCommand(network_command::kMonitor, Int(0));
  player.SendNetworkCommand(network_command::kDebug, Text("limitOut 8000"));
  player.SendNetworkCommand(network_command::kLogout, {});
  player.SendNetworkCommand(network_command::kAntiCheat, Text("anything"));
  player.SendNetworkCommand(4, {});
  player.SendNetworkCommand(77, {});
  // The unknown types were sent last, so once one is counted the five before them have been
  // handled and their counter can be compared exactly.
  ASSERT_TRUE(PumpUntil([&] { return Dropped(id, admin_drop::kUnknownType) == 1; }));
  EXPECT_EQ(Dropped(id, admin_drop::kNotAllowed), 5u);
  ASSERT_NE(Server().FindPlayerInfo(bystander), nullptr);
  EXPECT_FALSE(Server().FindPlayerInfo(bystander)->kicked);
  // Nobody logged in during this test, so not even the 0 that comes with the role may be here.
  EXPECT_TRUE(monitor_.empty());
}

TEST_F(AdministrationTest, ThePlayerOfTheServerMayKickAndSetTheMonitorWithoutTheRole) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  const int32_t victim = AddListedPlayer(70001, "Victim");
  // The sender's id alone allows this: nobody has logged in, and the one value recorded is the one
  // sent here.
  Inject(kLocalPlayerId, network_command::kMonitor, Int(0));
  EXPECT_EQ(monitor_, std::vector<float>{0.0f});
  Inject(kLocalPlayerId, network_command::kKick, Int(victim));
  const NetworkPlayerInfo* record = Server().FindPlayerInfo(victim);
  EXPECT_TRUE(record == nullptr || record->kicked);
  // Using these commands must not give the server's player the role as a side effect.
  EXPECT_EQ(Server().Administrator(), kServerPlayerId);
}

TEST_F(AdministrationTest, APasswordLoginBeforeTheKeySwitchIsRefused) {
  CreateServer(std::string(kAdminPasswordConfig) + "allowUnauthenticatedPlayers = 1;\n");
  HeadlessClient& client = Join("Early");
  const int32_t id = Id(client);
  // As if the exchange had not happened yet: the dispatcher's own check.
  Server().Channel(id)->receiveSwitched = false;
  // The password is right and nobody holds the role, so only the state of the channel can be the
  // reason for the refusal.
  Inject(id, network_command::kLogin, Text(kAdminPassword));
  EXPECT_EQ(Dropped(id, admin_drop::kBeforeKeySwitch), 1u);
  EXPECT_EQ(Server().Administrator(), kServerPlayerId);
}

}  // namespace administration_test
