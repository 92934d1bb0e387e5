// The session server's handshake and players, driven over the simulated
// link on a manual clock by raw remote ends and by session clients.

#include "network/transport/session/net_server.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "network/transport/net_transport_config.h"
#include "tests/network/transport/session/session_test_support.h"

namespace {

using session_test::kReplyTime;
using session_test::RawRemote;
using session_test::Received;
using session_test::SessionWorld;

// The id base that the test logins propose. A player gets the first free id from it upwards, so
// the first one on an empty server is 5000 itself.
constexpr int32_t kBase = 5000;

NetServerSettings Settings() {
  NetServerSettings settings;
  settings.sessionName = "Vorn test server";
  settings.maxPlayers = 9;
  settings.versions = {62, 62, 0, 0, "@core"};
  return settings;
}

NetAddress Address(uint32_t ip, uint16_t port) {
  return {ip, port};
}

constexpr uint32_t kRemoteIp = 0x0A000005;  // 10.0.0.5

// Keeps the order of arrival and passes over bodies too short to hold a magic. The magic is the
// first four bytes, read as little-endian.
std::vector<Received> WithMagic(const std::vector<Received>& all, uint32_t magic) {
  std::vector<Received> found;
  for (const Received& r : all) {
    if (r.body.size() >= 4 && ReadLe32(r.body.data()) == magic) found.push_back(r);
  }
  return found;
}

class NetServerTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeServer(Settings()); }

  // SetUp has already made a server with the plain settings; a test that needs others calls this
  // again. The old server is destroyed first, because assignment alone would have both alive in
  // one world for a moment.
  void MakeServer(const NetServerSettings& settings) {
    server_.reset();
    server_ = std::make_unique<NetServer>(world_.Environment());
    ASSERT_TRUE(server_->Init(settings));
  }

  // A hello from the remote and the key it drew; none without a reply.
  std::optional<uint32_t> Hello(RawRemote& remote, int32_t magic = kVornSessionMagic) {
    remote.Send(EncodeHello({magic, 62}), session_flags::kSetUp);
    world_.Run(kReplyTime);
    // Take empties the remote's inbox, so whatever else had arrived by then is gone for the rest
    // of the test.
    const std::vector<Received> replies = WithMagic(remote.Take(), session_magic::kHelloReply);
    if (replies.empty()) return std::nullopt;
    EXPECT_EQ(replies.size(), 1u);
    return DecodeHelloReply(replies[0].body.data(), replies[0].body.size());
  }

  // Builds a login that the plain settings accept. Tests then change single fields, so a refusal
  // can be put down to the changed one.
  LoginRecord Login(uint32_t key, int32_t base = kBase, const std::string& password = {}) {
    LoginRecord login;
    login.sessionMagic = kVornSessionMagic;
    login.playerName = "Ada";
    login.modText = "@core";
    login.clientVersion = 62;
    login.lowestServerVersion = 62;
    login.playerIdBase = base;
    login.loginKey = key;
    // The proof is bound to the key, so a login for another key has to be built anew and not just
    // given another loginKey.
    LoginPasswordProof(password, key, kVornSessionMagic, login.passwordProof);
    return login;
  }

  // The login replies the remote got for its login.
  std::vector<Received> SendLogin(RawRemote& remote, const LoginRecord& login) {
    // An empty result means that the login was dropped in silence. A refusal is different: it
    // comes back as one reply with a result other than kAccepted.
    remote.Send(EncodeLogin(login), session_flags::kSetUp);
    world_.Run(kReplyTime);
    return WithMagic(remote.Take(), session_magic::kLoginReply);
  }

  // Hello and login: the one reply, decoded.
  std::optional<LoginReplyRecord> Join(RawRemote& remote, int32_t base = kBase,
                                       const std::string& password = {}) {
    // No value stands for three failures alike: no key, no login reply, or more than one. A
    // refusal still gives a decoded reply, so callers have to look at its result.
    const std::optional<uint32_t> key = Hello(remote);
    if (!key) return std::nullopt;
    LoginRecord login = Login(*key, base, password);
    const std::vector<Received> replies = SendLogin(remote, login);
    if (replies.size() != 1) return std::nullopt;
    return DecodeLoginReply(replies[0].body.data(), replies[0].body.size());
  }

  // Many tests call this only to take the pending creations, so that a later destroy is reported
  // instead of cancelling against a creation not yet seen.
  std::vector<int32_t> Created() {
    std::vector<int32_t> ids;
    server_->ProcessSystemMessages([&](const CreatedPlayer& p) { ids.push_back(p.id); }, {});
    return ids;
  }

  // Declared before the server and so destroyed after it, since members go in reverse order and
  // the server was built on this world's environment.
  SessionWorld world_;
  std::unique_ptr<NetServer> server_;
};

TEST_F(NetServerTest, HandshakeAdmitsAPlayerOnItsOwnChannel) {
  RawRemote remote(world_, Address(kRemoteIp, 4000));
  const std::optional<uint32_t> key = Hello(remote);
  ASSERT_TRUE(key);
  const std::vector<Received> replies = SendLogin(remote, Login(*key));
  ASSERT_EQ(replies.size(), 1u);
  // Accepted: guaranteed, on the new channel, not through the default one.
  EXPECT_EQ(replies[0].header.flags & 0x9801, 0x8001);
  const std::optional<LoginReplyRecord> reply =
      DecodeLoginReply(replies[0].body.data(), replies[0].body.size());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result, login_result::kAccepted);
  // The range was unused, so the player gets the base itself.
  EXPECT_EQ(reply->playerId, kBase);

  std::vector<CreatedPlayer> created;
  server_->ProcessSystemMessages([&](const CreatedPlayer& p) { created.push_back(p); }, {});
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].id, kBase);
  EXPECT_EQ(created[0].name, "Ada");
  EXPECT_EQ(created[0].modText, "@core");
  EXPECT_EQ(created[0].ipNetworkOrder, 0x0500000Au);
  NetAddress address;
  ASSERT_TRUE(server_->GetPlayerAddress(kBase, address));
  EXPECT_EQ(address, remote.Address());
}

TEST_F(NetServerTest, RefusedLoginsGetTheirResultAndIdThroughTheDefaultChannel) {
  struct Case {
    const char* what;
    std::function<void(NetServerSettings&)> configure;
    std::function<void(NetServer&)> prepare;
    std::function<void(LoginRecord&)> change;
    std::string password;
    int32_t result;
    int32_t id;
  };
  // A generic lambda, so that the one value fits the configure, prepare and change fields, whose
  // parameter types differ.
  const auto none = [](auto&) {};
  // The id in the reply depends on the kind of refusal. A wrong password or a mismatch gives 0,
  // while a locked server, a full queue or a lack of places gives kBase, the start of the range
  // asked for.
  const Case cases[] = {
      {"wrong password", [](NetServerSettings& s) { s.password = "right"; }, none, none, "wrong",
       login_result::kWrongPassword, 0},
      {"client too old", none, none, [](LoginRecord& l) { l.clientVersion = 61; }, "",
       login_result::kVersionMismatch, 0},
      {"server too old", none, none, [](LoginRecord& l) { l.lowestServerVersion = 63; }, "",
       login_result::kVersionMismatch, 0},
      {"mod text differs", [](NetServerSettings& s) { s.modTextMustMatch = true; }, none,
       [](LoginRecord& l) { l.modText = "@other"; }, "", login_result::kVersionMismatch, 0},
      {"build differs", none, [](NetServer& s) { s.SetBuildCheck(true); },
       [](LoginRecord& l) { l.buildNumber = 1; }, "", login_result::kVersionMismatch, 0},
      {"locked", none, [](NetServer& s) { s.SetLocked(true); }, none, "", login_result::kNoFreeId,
       kBase},
      {"login queue full", none, [](NetServer& s) { s.SetQueueFull(true); }, none, "",
       login_result::kNoFreeId, kBase},
      {"no places", [](NetServerSettings& s) { s.maxPlayers = 0; }, none, none, "",
       login_result::kNoFreeId, kBase},
  };
  for (const Case& c : cases) {
    NetServerSettings settings = Settings();
    c.configure(settings);
    // Every case gets a fresh server, so locks, a full queue or counted wrong passwords do not
    // carry over to the next one.
    MakeServer(settings);
    c.prepare(*server_);
    RawRemote remote(world_, Address(kRemoteIp, 4100));
    const std::optional<uint32_t> key = Hello(remote);
    ASSERT_TRUE(key) << c.what;
    LoginRecord login = Login(*key, kBase, c.password);
    // Applied after the proof was made, which does not cover these fields. The password therefore
    // still passes, and only the changed field can cause the refusal.
    c.change(login);
    const std::vector<Received> replies = SendLogin(remote, login);
    ASSERT_EQ(replies.size(), 1u) << c.what;
    // Under the same mask an accepted login gives 0x8001, so this tells the two paths of a reply
    // apart.
    EXPECT_EQ(replies[0].header.flags & 0x9801, 0x1001) << c.what;
    const std::optional<LoginReplyRecord> reply =
        DecodeLoginReply(replies[0].body.data(), replies[0].body.size());
    EXPECT_EQ(reply->result, c.result) << c.what;
    EXPECT_EQ(reply->playerId, c.id) << c.what;
    // A refusal must leave no half-made player behind.
    EXPECT_EQ(server_->PlayerCount(), 0) << c.what;
  }
}

TEST_F(NetServerTest, ModTextsCompareWithoutRegardToCaseAndAnyPasswordFieldPassesWithoutAPassword) {
  NetServerSettings settings = Settings();
  settings.modTextMustMatch = true;
  MakeServer(settings);
  RawRemote remote(world_, Address(kRemoteIp, 4150));
  const std::optional<uint32_t> key = Hello(remote);
  ASSERT_TRUE(key);
  // These settings name no password, so a proof made from an arbitrary one has to be accepted.
  LoginRecord login = Login(*key, kBase, "whatever");
  login.modText = "@CORE";
  const std::vector<Received> replies = SendLogin(remote, login);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(DecodeLoginReply(replies[0].body.data(), 12)->result, login_result::kAccepted);
}

TEST_F(NetServerTest, TwelvePlayersOnOneBaseLeaveNoIdForTheThirteenth) {
  std::vector<std::unique_ptr<RawRemote>> remotes;
  // Each player has an address of its own but asks for the same base, so the server hands out
  // 5000, 5001 and so on up to 5011. All twelve are admitted although Settings puts maxPlayers at
  // 9.
  for (uint16_t n = 0; n < 12; ++n) {
    remotes.push_back(std::make_unique<RawRemote>(world_, Address(kRemoteIp + n, 4200)));
    const std::optional<LoginReplyRecord> reply = Join(*remotes.back());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result, login_result::kAccepted);
    EXPECT_EQ(reply->playerId, kBase + n);
  }
  RawRemote last(world_, Address(kRemoteIp + 20, 4200));
  const std::optional<LoginReplyRecord> reply = Join(last);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result, login_result::kNoFreeId);
  // The refusal carries the last id tried, 5011, and not the base as a locked server's refusal
  // does.
  EXPECT_EQ(reply->playerId, kBase + 11);
}

TEST_F(NetServerTest, MalformedAndForeignHandshakesDrawNothing) {
  RawRemote remote(world_, Address(kRemoteIp, 4300));
  // A hello of another session.
  EXPECT_FALSE(Hello(remote, 0x12345678));
  // A hello without the session flag, and one of the wrong size.
  remote.Send(EncodeHello({kVornSessionMagic, 62}), 0x0800);
  // The magic and version are right and only the length is wrong, by one byte.
  std::vector<uint8_t> longHello = EncodeHello({kVornSessionMagic, 62});
  longHello.push_back(0);
  remote.Send(longHello, session_flags::kSetUp);
  world_.Run(kReplyTime);
  // One check covers both hellos, as neither may draw an answer.
  EXPECT_TRUE(remote.Take().empty());

  // A login of 194 bytes, with a valid key: dropped.
  const std::optional<uint32_t> key = Hello(remote);
  ASSERT_TRUE(key);
  std::vector<uint8_t> shortLogin = EncodeLogin(Login(*key));
  shortLogin.resize(194);
  remote.Send(shortLogin, session_flags::kSetUp);
  world_.Run(kReplyTime);
  EXPECT_TRUE(remote.Take().empty());
  // A login with a key it was not given, or with the key of another port:
  // dropped.
  EXPECT_TRUE(SendLogin(remote, Login(*key + 1)).empty());
  RawRemote neighbour(world_, Address(kRemoteIp, 4301));
  // The neighbour has the same IP address and differs only in its port, so a key has to be bound
  // to both.
  EXPECT_TRUE(SendLogin(neighbour, Login(*key)).empty());
  EXPECT_EQ(server_->PlayerCount(), 0);
  // The key of the short login still serves.
  EXPECT_EQ(SendLogin(remote, Login(*key)).size(), 1u);
}

TEST_F(NetServerTest, IdBasesOutsideTheNetworkRangeAreDropped) {
  // A base needs room for twelve ids, base to base + 11. INT32_MAX - 10 would pass the largest
  // int32_t at the twelfth, whereas INT32_MAX - 11 just fits. The values 0 and 19 lie below the
  // first network id.
  for (const int32_t base : {0, 19, INT32_MAX - 10, INT32_MAX}) {
    RawRemote remote(world_, Address(kRemoteIp, 4400));
    // The hello is answered each time, since the base is named only in the login; it is the login
    // that gets dropped.
    const std::optional<uint32_t> key = Hello(remote);
    ASSERT_TRUE(key);
    EXPECT_TRUE(SendLogin(remote, Login(*key, base)).empty()) << base;
  }
  RawRemote remote(world_, Address(kRemoteIp, 4401));
  const std::optional<LoginReplyRecord> highest = Join(remote, INT32_MAX - 11);
  ASSERT_TRUE(highest);
  EXPECT_EQ(highest->playerId, INT32_MAX - 11);
}

TEST_F(NetServerTest, HelloKeysFollowEightSecondWindowsAndLiveIntoTheNext) {
  RawRemote remote(world_, Address(kRemoteIp, 4500));
  // Start at the beginning of a window.
  world_.Run(LoginKeys::kWindow - world_.Now() % LoginKeys::kWindow);
  const std::optional<uint32_t> first = Hello(remote);
  ASSERT_TRUE(first);
  // Five seconds into an eight-second window the same remote is given the same key again.
  world_.Run(5000000);
  EXPECT_EQ(Hello(remote), first);
  // In the next window a new key; the first is still taken.
  world_.Run(3000000);
  const std::optional<uint32_t> second = Hello(remote);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  // By now 5 + 3 + 7 = 15 s have passed, plus the reply times. That is late in the second window
  // but before the third begins at 16 s, so the first key is tested near the end of its life.
  world_.Run(7000000);
  ASSERT_EQ(SendLogin(remote, Login(*first)).size(), 1u);
  // Two windows after it was drawn a key is refused.
  RawRemote late(world_, Address(kRemoteIp + 1, 4500));
  const std::optional<uint32_t> lateKey = Hello(late);
  ASSERT_TRUE(lateKey);
  // Two whole windows put the key out of reach wherever in its own window it was drawn.
  world_.Run(2 * LoginKeys::kWindow);
  EXPECT_TRUE(SendLogin(late, Login(*lateKey)).empty());
}

TEST_F(NetServerTest, FloodOfForgedHellosLeavesARealClientLoggingInAtOnce) {
  // 100,000 hellos from 1,000 addresses, each hello from a fresh port.
  for (uint32_t n = 0; n < 100000; ++n) {
    const std::vector<uint8_t> body = EncodeHello({kVornSessionMagic, 62});
    // The message is built by hand and passed straight to OnConnection, so the flood bypasses the
    // link and the peer's own limits and meets only the handshake code.
    const Ref<NetMessage> message =
        GlobalNetMessagePool().newMessage(static_cast<uint32_t>(body.size()), nullptr);
    ASSERT_TRUE(message);
    message->setData(body.data(), static_cast<uint32_t>(body.size()));
    message->SetRawFlags(session_flags::kSetUp);
    // Within a thousand steps n % 1000 visits each address once, and n / 1000 then moves the port
    // on, from 1024 to 1123. No pair of address and port occurs twice.
    message->SetAddress(Address(0x0B000000 + n % 1000, static_cast<uint16_t>(1024 + n / 1000)));
    server_->OnConnection(*message);
    // Lets the world run after each round of 1,000, so that time passes and the replies can leave
    // during the flood.
    if (n % 1000 == 999) world_.Run(kReplyTime);
  }
  // This address is not one of the thousand, and it has to get in with a single hello and login,
  // without a retry.
  RawRemote player(world_, Address(kRemoteIp, 4550));
  const std::optional<LoginReplyRecord> reply = Join(player);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result, login_result::kAccepted);
}

TEST_F(NetServerTest, UsedKeyLogsInAnewOnceThePlayerIsGone) {
  RawRemote remote(world_, Address(kRemoteIp, 4560));
  const std::optional<uint32_t> key = Hello(remote);
  ASSERT_TRUE(key);
  ASSERT_EQ(SendLogin(remote, Login(*key)).size(), 1u);
  // Takes the creation, so that the player is fully known before it leaves.
  Created();
  // While the player is there, the same login is answered with nothing.
  EXPECT_TRUE(SendLogin(remote, Login(*key)).empty());
  remote.Send(EncodeDestroyPlayer(), session_flags::kOnChannel);
  world_.Run(kReplyTime);
  server_->ProcessSystemMessages({}, {});
  ASSERT_EQ(server_->PlayerCount(), 0);
  // The key is the one already used. Only a few reply times have passed, so it is still valid, and
  // having served once does not spend it.
  const std::vector<Received> again = SendLogin(remote, Login(*key));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(DecodeLoginReply(again[0].body.data(), again[0].body.size())->result,
            login_result::kAccepted);
}

TEST_F(NetServerTest, HelloAndRefusalRepliesAreNeverLargerThanWhatDrewThem) {
  RawRemote remote(world_, Address(kRemoteIp, 4700));
  remote.Send(EncodeHello({kVornSessionMagic, 62}), session_flags::kSetUp);
  world_.Run(kReplyTime);
  const std::vector<Received> replies = remote.Take();
  ASSERT_EQ(replies.size(), 1u);
  // Pins the whole length in the header, so a field added to the hello reply shows up here.
  EXPECT_EQ(replies[0].header.length, 32);
  EXPECT_EQ(replies[0].header.flags & 0x0801, 0x0801);
}

TEST_F(NetServerTest, WrongPasswordsLockTheAddressOutForAMinute) {
  NetServerSettings settings = Settings();
  settings.password = "right";
  MakeServer(settings);
  // Four refusals, a success that resets the count, four more: still open.
  for (int round = 0; round < 2; ++round) {
    for (uint16_t n = 0; n < 4; ++n) {
      // A new port each time, 4800 to 4803 and then 4810 to 4813, so the wrong passwords can only
      // add up by IP address.
      RawRemote remote(world_, Address(kRemoteIp, static_cast<uint16_t>(4800 + round * 10 + n)));
      const std::optional<LoginReplyRecord> reply = Join(remote, kBase, "wrong");
      ASSERT_TRUE(reply) << round << " " << n;
      EXPECT_EQ(reply->result, login_result::kWrongPassword);
      // Slow enough for the peer's flood limits, which are not under test.
      world_.Run(1000000);
    }
    if (round == 0) {
      RawRemote good(world_, Address(kRemoteIp, 4890));
      // Without the reset by this success, the first wrong password of the second round would be
      // the fifth in a row and would close the address too early.
      EXPECT_EQ(Join(good, kBase, "right")->result, login_result::kAccepted);
      world_.Run(1000000);
    }
  }
  // The fifth within the minute, from yet another port of the same address.
  RawRemote fifth(world_, Address(kRemoteIp, 4900));
  // The fifth wrong login still gets its refusal; the lock takes effect for what comes after it.
  EXPECT_EQ(Join(fifth, kBase + 20, "wrong")->result, login_result::kWrongPassword);
  world_.Run(1000000);
  RawRemote locked(world_, Address(kRemoteIp, 4901));
  // A locked address does not even get a hello reply, so it has no key to log in with.
  EXPECT_FALSE(Hello(locked));
  // Another address is not affected.
  RawRemote other(world_, Address(kRemoteIp + 1, 4901));
  EXPECT_TRUE(Hello(other));
  // The lock began a little more than a second earlier, so a further 60 s carry the clock past its
  // end.
  world_.Run(60000000);
  EXPECT_TRUE(Hello(locked));
}

TEST_F(NetServerTest, DestroyedPlayersComeBeforeCreatedOnesAndAQuickPairCancels) {
  RawRemote first(world_, Address(kRemoteIp, 5000));
  ASSERT_EQ(Join(first, kBase)->result, login_result::kAccepted);
  // Hands over the first creation now. Left pending, it would cancel against the destroy below, as
  // the third player's does.
  EXPECT_EQ(Created(), std::vector<int32_t>{kBase});

  RawRemote second(world_, Address(kRemoteIp + 1, 5000));
  ASSERT_EQ(Join(second, kBase + 100)->result, login_result::kAccepted);
  RawRemote third(world_, Address(kRemoteIp + 2, 5000));
  ASSERT_EQ(Join(third, kBase + 200)->result, login_result::kAccepted);
  server_->finishDestroyPlayer(kBase);
  // Created and destroyed before the main thread looked: in neither list.
  server_->finishDestroyPlayer(kBase + 200);

  // Both callbacks write to one list, which makes the order between destroyed and created players
  // visible. Player 5100 joined before 5000 was destroyed and is still reported after it.
  std::vector<std::string> order;
  server_->ProcessSystemMessages(
      [&](const CreatedPlayer& p) { order.push_back("create " + std::to_string(p.id)); },
      [&](int32_t id) { order.push_back("destroy " + std::to_string(id)); });
  EXPECT_EQ(order, (std::vector<std::string>{"destroy 5000", "create 5100"}));
}

TEST_F(NetServerTest, RepeatedLoginOfAPlayerIsAnsweredWithNothing) {
  RawRemote remote(world_, Address(kRemoteIp, 5100));
  ASSERT_EQ(Join(remote, kBase)->result, login_result::kAccepted);
  Created();
  // The same client asks again, for the same range.
  const std::optional<uint32_t> key = Hello(remote);
  ASSERT_TRUE(key);
  // The hello was answered, but this login asks for a range that already holds the player's id
  // 5000. It counts as a repeat and gets neither a reply nor a second player.
  EXPECT_TRUE(SendLogin(remote, Login(*key, kBase)).empty());
  EXPECT_EQ(server_->PlayerCount(), 1);
  std::vector<int32_t> destroyed;
  server_->ProcessSystemMessages({}, [&](int32_t id) { destroyed.push_back(id); });
  EXPECT_TRUE(destroyed.empty());
}

TEST_F(NetServerTest, LoginFromAPlayersAddressWithAnotherRangeReplacesThePlayerAtOnce) {
  RawRemote remote(world_, Address(kRemoteIp, 5200));
  ASSERT_EQ(Join(remote, kBase)->result, login_result::kAccepted);
  Created();
  const uint64_t before = world_.Now();
  // The range from 5500 does not contain the player's id 5000, so this is not a repeat but a new
  // login from the same address, and the old player has to make way.
  const std::optional<LoginReplyRecord> reply = Join(remote, kBase + 500);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result, login_result::kAccepted);
  EXPECT_EQ(reply->playerId, kBase + 500);
  // Nothing waited on the listener: the reply came within the run of the
  // two steps.
  EXPECT_LE(world_.Now() - before, 2 * kReplyTime);
  std::vector<std::string> order;
  server_->ProcessSystemMessages(
      [&](const CreatedPlayer& p) { order.push_back("create " + std::to_string(p.id)); },
      [&](int32_t id) { order.push_back("destroy " + std::to_string(id)); });
  // The old player is reported first, so a caller has freed its things before the new one at the
  // same address appears.
  EXPECT_EQ(order, (std::vector<std::string>{"destroy 5000", "create 5500"}));
}

TEST_F(NetServerTest, ReInitIsDroppedAndCounted) {
  RawRemote player(world_, Address(kRemoteIp, 5300));
  ASSERT_EQ(Join(player)->result, login_result::kAccepted);
  RawRemote spoofer(world_, Address(kRemoteIp + 9, 5300));
  // Names the player's id but comes from another address. Were it obeyed, the player would be
  // moved to that address, which the last check rules out.
  spoofer.Send(EncodeReInit(kBase), session_flags::kSetUp);
  world_.Run(kReplyTime);
  EXPECT_TRUE(spoofer.Take().empty());
  EXPECT_EQ(server_->ReInitDropped(), 1u);
  NetAddress address;
  ASSERT_TRUE(server_->GetPlayerAddress(kBase, address));
  EXPECT_EQ(address, player.Address());
}

TEST_F(NetServerTest, QueueKeepAliveCountsOnlyFromThePlayersAddressAndDiesWithThePlayer) {
  RawRemote player(world_, Address(kRemoteIp, 5400));
  ASSERT_EQ(Join(player)->result, login_result::kAccepted);
  // The time argument goes in as the last known sign of life and comes out renewed. Starting 40 s
  // back makes it too old to count by itself, so only a recorded keep-alive can give true.
  const uint64_t longAgo = world_.Now() - 40000000;

  RawRemote other(world_, Address(kRemoteIp + 1, 5400));
  // Carries the right player id, but from an address that is not the player's.
  other.Send(EncodeQueueAlive({kBase, 0}), session_flags::kSetUp);
  world_.Run(kReplyTime);
  uint64_t time = longAgo;
  EXPECT_FALSE(server_->IsQueuedPlayerAlive(kBase, time));

  player.Send(EncodeQueueAlive({kBase, 0}), session_flags::kSetUp);
  world_.Run(kReplyTime);
  time = longAgo;
  EXPECT_TRUE(server_->IsQueuedPlayerAlive(kBase, time));
  EXPECT_GT(time, longAgo);
  // A flag other than 0 means the client gave up waiting.
  player.Send(EncodeQueueAlive({kBase, 1}), session_flags::kSetUp);
  world_.Run(kReplyTime);
  // The time is left as the last call renewed it and is still recent, so the false comes from the
  // flag and not from age.
  EXPECT_FALSE(server_->IsQueuedPlayerAlive(kBase, time));

  server_->finishDestroyPlayer(kBase);
  time = longAgo;
  EXPECT_FALSE(server_->IsQueuedPlayerAlive(kBase, time));
  // With no player the caller's time is left as it was.
  EXPECT_EQ(time, longAgo);
}

TEST_F(NetServerTest, QueriesAreAnsweredOnlyWhenPaddedAndAtMostTwiceASecondPerAddress) {
  RawRemote browser(world_, Address(kRemoteIp, 5500));
  // This query carries too little padding for an answer, so it is ignored.
  browser.Send(EncodeSessionQuery(kVornSessionMagic, 8), session_flags::kSetUp, {0x7F000001, 2302},
               3);
  world_.Run(kReplyTime);
  EXPECT_TRUE(browser.Take().empty());

  browser.Send(EncodeSessionQuery(kVornSessionMagic, 476), session_flags::kSetUp,
               {0x7F000001, 2302}, 42);
  world_.Run(kReplyTime);
  const std::vector<Received> answers = browser.Take();
  ASSERT_EQ(answers.size(), 1u);
  // The answer is no larger than the padding that the query brought.
  EXPECT_LE(answers[0].body.size(), 476u);
  const std::optional<SessionDescription> d =
      DecodeSessionDescription(answers[0].body.data(), answers[0].body.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "Vorn test server");
  EXPECT_EQ(d->port, session_test::kServerPort);
  // A query answer gives one place fewer than the setting: 8 here, while GetDescription below
  // still says 9.
  EXPECT_EQ(d->maxPlayers, 8);
  // The serial passed with the query comes back, so the asker can match an answer to its question.
  EXPECT_EQ(d->echoedSerial, 42);
  EXPECT_EQ(server_->GetDescription().maxPlayers, 9);

  // The players in the game are what the network server says, never more
  // than the places; a session player alone does not count.
  RawRemote player(world_, Address(kRemoteIp + 3, 5502));
  ASSERT_EQ(Join(player)->result, login_result::kAccepted);
  // Gives -1 unless exactly one answer came, so that an ignored query cannot be mistaken for a
  // game with no players. Each call uses a new address, to stay clear of the limit per address.
  const auto currentPlayers = [&](RawRemote& asking) {
    asking.Send(EncodeSessionQuery(kVornSessionMagic, 476), session_flags::kSetUp);
    world_.Run(kReplyTime);
    const std::vector<Received> got = asking.Take();
    return got.size() == 1 ? DecodeSessionDescription(got[0].body.data(), got[0].body.size())
                                 ->currentPlayers
                           : -1;
  };
  RawRemote asking(world_, Address(kRemoteIp + 4, 5503));
  EXPECT_EQ(currentPlayers(asking), 0);
  server_->SetCurrentPlayers(250);
  RawRemote askingAgain(world_, Address(kRemoteIp + 5, 5503));
  // The reported 250 is cut to the 8 places that the answer shows.
  EXPECT_EQ(currentPlayers(askingAgain), 8);

  // A second port of the same address shares its allowance.
  RawRemote sameIp(world_, Address(kRemoteIp, 5501));
  // One of the two answers allowed per second went to the browser on this address moments ago, so
  // only one of these three can be answered.
  for (int n = 0; n < 3; ++n) {
    sameIp.Send(EncodeSessionQuery(kVornSessionMagic, 476), session_flags::kSetUp);
  }
  world_.Run(kReplyTime);
  EXPECT_EQ(sameIp.Take().size(), 1u);
  // A second later the address has its allowance back.
  world_.Run(1000000);
  sameIp.Send(EncodeSessionQuery(kVornSessionMagic, 476), session_flags::kSetUp);
  world_.Run(kReplyTime);
  EXPECT_EQ(sameIp.Take().size(), 1u);
}

TEST_F(NetServerTest, KickTellsTheClientAndDestroysThePlayerOnceSent) {
  RawRemote player(world_, Address(kRemoteIp, 5600));
  ASSERT_EQ(Join(player)->result, login_result::kAccepted);
  Created();
  server_->KickOff(kBase, 7, "too loud");
  // The kick travels on the player's channel, and the player is destroyed once it is sent; the
  // client need not answer.
  world_.Run(kReplyTime);
  const std::vector<Received> kicks = WithMagic(player.Take(), session_magic::kKick);
  ASSERT_EQ(kicks.size(), 1u);
  EXPECT_EQ(kicks[0].header.flags & 0x9801, 0x0001);
  const std::optional<KickRecord> kick = DecodeKick(kicks[0].body.data(), kicks[0].body.size());
  EXPECT_EQ(kick->reason, 7);
  EXPECT_EQ(kick->text, "too loud");
  std::vector<int32_t> destroyed;
  server_->ProcessSystemMessages({}, [&](int32_t id) { destroyed.push_back(id); });
  EXPECT_EQ(destroyed, std::vector<int32_t>{kBase});
  EXPECT_EQ(server_->PlayerCount(), 0);
}

TEST_F(NetServerTest, StopKicksEveryPlayerWithReasonOneAndRefusesNewHellos) {
  RawRemote a(world_, Address(kRemoteIp, 5700));
  RawRemote b(world_, Address(kRemoteIp + 1, 5700));
  ASSERT_EQ(Join(a, kBase)->result, login_result::kAccepted);
  ASSERT_EQ(Join(b, kBase + 50)->result, login_result::kAccepted);
  server_->Stop();
  // No Run comes between Stop and this Take, so Stop itself has to see the kicks delivered before
  // it returns.
  for (RawRemote* remote : {&a, &b}) {
    const std::vector<Received> kicks = WithMagic(remote->Take(), session_magic::kKick);
    ASSERT_EQ(kicks.size(), 1u);
    EXPECT_EQ(DecodeKick(kicks[0].body.data(), kicks[0].body.size())->reason, 1);
  }
  EXPECT_EQ(server_->PlayerCount(), 0);
  RawRemote late(world_, Address(kRemoteIp + 2, 5700));
  EXPECT_FALSE(Hello(late));
}

TEST_F(NetServerTest, ClientPlayerWhoLeavesIsDestroyed) {
  RawRemote player(world_, Address(kRemoteIp, 5800));
  ASSERT_EQ(Join(player)->result, login_result::kAccepted);
  Created();
  // On the player's channel: the first serial of the client's side.
  player.Send(EncodeDestroyPlayer(), session_flags::kOnChannel);
  world_.Run(kReplyTime);
  std::vector<int32_t> destroyed;
  server_->ProcessSystemMessages({}, [&](int32_t id) { destroyed.push_back(id); });
  EXPECT_EQ(destroyed, std::vector<int32_t>{kBase});
}

TEST_F(NetServerTest, LostChannelDestroysThePlayerOnLatencyQueryUnlessItIsALocalHost) {
  RawRemote remote(world_, Address(kRemoteIp, 5900));
  RawRemote local(world_, Address(0x7F000009, 5900));
  RawRemote claims(world_, Address(kRemoteIp + 1, 5900));
  ASSERT_EQ(Join(remote, kBase)->result, login_result::kAccepted);
  for (RawRemote* host : {&local, &claims}) {
    const std::optional<uint32_t> key = Hello(*host);
    ASSERT_TRUE(key);
    LoginRecord login = Login(*key, host == &local ? kBase + 100 : kBase + 200);
    // Both remotes claim to be the host, and only their addresses differ.
    login.hostFlag = 1;
    ASSERT_EQ(SendLogin(*host, login).size(), 1u);
  }
  std::vector<CreatedPlayer> created;
  server_->ProcessSystemMessages([&](const CreatedPlayer& p) { created.push_back(p); }, {});
  ASSERT_EQ(created.size(), 3u);
  EXPECT_EQ(created[1].hostFlag, 1);
  // The host flag of a client on another machine is not believed.
  EXPECT_EQ(created[2].hostFlag, 0);

  // None of them ever answers a timing request or sends anything: after the
  // drop gap the channels count as lost.
  world_.Run(91000000);
  uint32_t latency = 0;
  uint32_t bandwidth = 0;
  // Asking for the latency is what finds the lost channel and destroys the player. The call still
  // gives true, as the player was known when it was asked.
  for (const int32_t id : {kBase, kBase + 100, kBase + 200}) {
    EXPECT_TRUE(server_->GetPlayerLatency(id, latency, bandwidth));
  }
  std::vector<int32_t> destroyed;
  server_->ProcessSystemMessages({}, [&](int32_t id) { destroyed.push_back(id); });
  // Player kBase + 100 has a lost channel too, but is spared as a local host. The false claim of
  // kBase + 200 did not protect it.
  EXPECT_EQ(destroyed, (std::vector<int32_t>{kBase, kBase + 200}));
  EXPECT_FALSE(server_->GetPlayerLatency(kBase, latency, bandwidth));
}

TEST_F(NetServerTest, StatisticsFollowTheAdminLineFormat) {
  RawRemote player(world_, Address(kRemoteIp, 6000));
  ASSERT_EQ(Join(player)->result, login_result::kAccepted);
  const std::string line = server_->GetStatistics(kBase);
  int ping = 0, bandwidth = 0, queue = 0, urgent = 0, end = 0;
  unsigned last = 0, minimum = 0, r1 = 0, r2 = 0, r3 = 0, lostCount = 0, waiting = 0;
  char l1 = 0, l2 = 0, l3 = 0, unit = 0;
  float lost = 0, mean = 0, longest = 0;
  // In a scanf format %%%% matches two percent signs, which is what the line holds after the loss
  // figure. %n stores how far the scan came and is not counted, hence 18 fields for 19 arguments.
  const int fields = std::sscanf(
      line.c_str(),
      "ping%dms(%u,%u) BW%c%c%c%d%cb(%u,%u,%u) lost%f%%%%(%u) queue%dB(%d) ackWait%u(%f,%f)%n",
      &ping, &last, &minimum, &l1, &l2, &l3, &bandwidth, &unit, &r1, &r2, &r3, &lost, &lostCount,
      &queue, &urgent, &waiting, &mean, &longest, &end);
  EXPECT_EQ(fields, 18) << line;
  // A matching field count alone would let extra text at the end pass. If the scan stops early,
  // end stays 0 and this fails as well.
  EXPECT_EQ(static_cast<size_t>(end), line.size()) << line;
  EXPECT_NE(line.find("%%("), std::string::npos) << line;
  for (const char level : {l1, l2, l3}) EXPECT_TRUE(level >= 'a' && level <= 'f') << line;
  EXPECT_TRUE(unit == 'K' || unit == 'M') << line;
  EXPECT_EQ(server_->GetStatistics(77), "Unknown player ID = 77");
}

TEST_F(NetServerTest, TransportConfigWithoutPlayersChangesNothing) {
  const NetTransportConfig before = NetTunables();
  NetTransportConfig changed = before;
  changed.maxPacketSize = 900;
  // With no players the call has to leave the process-wide tunables as they were, although the
  // packet size handed in differs.
  server_->UpdateTransportConfig(changed);
  EXPECT_TRUE(NetTunables() == before);
}

TEST_F(NetServerTest, UnknownPlayersGetTheNeutralAnswers) {
  uint32_t latency = 5;
  uint32_t bandwidth = 6;
  EXPECT_FALSE(server_->GetPlayerLatency(99, latency, bandwidth));
  // The outputs keep the caller's values when the player is unknown, so they mean something only
  // after true.
  EXPECT_EQ(latency, 5u);
  EXPECT_EQ(server_->GetTimeSinceLastReceive(99), 1.0f);
  EXPECT_FALSE(server_->AccountPlayerTraffic(99, 10));
  EXPECT_FALSE(server_->GetPlayerChannel(99));
  const ChannelQueueStats stats = server_->GetPlayerQueueStats(99);
  EXPECT_EQ(stats.normalBytes + stats.guaranteedBytes, 0u);
  std::string text;
  ASSERT_TRUE(server_->GetServerAddressText(text));
  // Compares just the port, since the address before it depends on the environment.
  EXPECT_EQ(text.substr(text.size() - 5), ":2302");
}

}  // namespace
