// The session client against a raw server end, and against the session
// server in the same simulated world.

#include "network/transport/session/net_client.h"

#include <gtest/gtest.h>

#include "tests/network/transport/session/session_test_support.h"

namespace {

using session_test::kReplyTime;
using session_test::RawRemote;
using session_test::Received;
using session_test::SessionWorld;


NetClientLogin Request(const std::string& password = {}) {
  NetClientLogin login;
  login.playerName = "Bea";
  login.password = password;
  login.versions = {62, 62, 0, 0, "@core"};
  return login;
}

// A server end that answers what the client sends as the test tells it.
class RawServer {
 public:
  RawServer(SessionWorld& world, uint16_t port) : remote_(world, NetAddress::Loopback(port)) {}

  // Runs once per poll of the client's Connect.
  void Serve() {
    // Connect drives this through the progress hook, so one thread plays both ends. Once Connect
    // has returned, tests call it themselves to collect what the client sent later.
    for (const Received& r : remote_.Take()) {
      // A shorter body has no whole magic to read.
      if (r.body.size() < 4) continue;
      const uint32_t magic = ReadLe32(r.body.data());
      // The latest sender counts as the client, so SendToClient has an address only after a
      // datagram with a magic has been served.
      client_ = r.from;
      if (magic == session_magic::kHello) {
        hellos.push_back(world_now());
        if (answerHello) remote_.Send(EncodeHelloReply(key), session_flags::kSetUp, r.from);
      } else if (magic == session_magic::kLogin) {
        // value() throws on a login that does not decode, so a malformed one ends the test instead
        // of being recorded.
        logins.push_back(DecodeLogin(r.body.data(), r.body.size()).value());
        // The whole list goes out for each login, in order. Two entries make a second reply to one
        // login, and an empty list leaves the login unanswered.
        for (const LoginReplyRecord& reply : loginReplies) {
          remote_.Send(EncodeLoginReply(reply), session_flags::kUnsequenced, r.from);
        }
      } else if (magic == session_magic::kDestroyPlayer) {
        ++destroys;
      } else {
        others.push_back(magic);
      }
    }
  }
  void SendToClient(const std::vector<uint8_t>& body, uint16_t flags) {
    remote_.Send(body, flags, client_);
  }
  RawRemote& Remote() { return remote_; }

  // Must be set before the first hello is served, since calling an empty std::function throws. The
  // fixture's Server() sets it before it installs the hook.
  std::function<uint64_t()> world_now;
  bool answerHello = true;
  uint32_t key = 0x5EED;
  std::vector<LoginReplyRecord> loginReplies;
  std::vector<uint64_t> hellos;
  std::vector<LoginRecord> logins;
  // Magics other than hello, login and destroy, so an empty list shows that the client sent
  // nothing beyond those three.
  std::vector<uint32_t> others;
  int destroys = 0;

 private:
  RawRemote remote_;
  NetAddress client_;
};

class NetClientTest : public ::testing::Test {
 protected:
  void SetUp() override { client_ = std::make_unique<NetClient>(world_.Environment()); }
  void TearDown() override { client_.reset(); }

  // Call this after client_ is made, because the hook goes to the client of that moment. The hook
  // keeps a reference to the server, which stays valid when the vector grows: only the pointers
  // move, not the servers they own.
  RawServer& Server(uint16_t port) {
    servers_.push_back(std::make_unique<RawServer>(world_, port));
    RawServer& server = *servers_.back();
    server.world_now = [this] { return world_.Now(); };
    client_->SetProgressHook([&server] { server.Serve(); });
    return server;
  }

  SessionWorld world_;
  std::vector<std::unique_ptr<RawServer>> servers_;
  std::unique_ptr<NetClient> client_;
};

TEST_F(NetClientTest, ServerThatNeverAnswersGetsAHelloEveryTwoSecondsAndNoLogin) {
  RawServer& server = Server(3100);
  server.answerHello = false;
  uint16_t port = 3100;
  const uint64_t start = world_.Now();
  // An empty address is the local host on the given port.
  EXPECT_EQ(client_->Connect("", port, Request()), login_result::kFailed);
  // Connect moves the simulated clock while it waits, so the timeout is measured on that clock,
  // with 200 ms of slack for the last poll.
  EXPECT_GE(world_.Now() - start, NetClient::kConnectTimeout);
  EXPECT_LE(world_.Now() - start, NetClient::kConnectTimeout + 200000);
  // Four hellos guarantee at least three gaps for the loop below, which could otherwise pass
  // without checking anything.
  ASSERT_GE(server.hellos.size(), 4u);
  for (size_t n = 1; n < server.hellos.size(); ++n) {
    const uint64_t gap = server.hellos[n] - server.hellos[n - 1];
    EXPECT_GE(gap, 1900000u);
    EXPECT_LE(gap, 2100000u);
  }
  EXPECT_TRUE(server.logins.empty());
}

TEST_F(NetClientTest, HostAndPortTextNamesItsOwnPortAndTheLoginCarriesTheKeysProof) {
  RawServer& server = Server(2402);
  server.loginReplies = {{login_result::kAccepted, 31}};
  uint16_t port = 9999;
  EXPECT_EQ(client_->Connect("127.0.0.1:2402", port, Request("pw")), login_result::kAccepted);
  // The port in the text wins over the 9999 passed in, and Connect writes it back to the caller's
  // variable.
  EXPECT_EQ(port, 2402);
  EXPECT_EQ(client_->GetPlayerId(), 31);
  ASSERT_EQ(server.logins.size(), 1u);
  const LoginRecord& login = server.logins[0];
  EXPECT_EQ(login.loginKey, server.key);
  EXPECT_EQ(login.playerName, "Bea");
  EXPECT_EQ(login.buildNumber, kSessionBuildNumber);
  EXPECT_GE(login.playerIdBase, kFirstNetworkPlayerId);
  PasswordProof expected;
  // The proof depends on the key as well as the password, so equality shows that the client used
  // the key from this server's hello reply.
  ASSERT_TRUE(LoginPasswordProof("pw", server.key, kVornSessionMagic, expected));
  EXPECT_TRUE(ProofsEqual(login.passwordProof, expected));
  // A second Connect while the channel exists fails at once.
  EXPECT_EQ(client_->Connect("127.0.0.1:2402", port, Request()), login_result::kFailed);
}

TEST_F(NetClientTest, SecondLoginReplyChangesNothing) {
  RawServer& server = Server(3200);
  server.loginReplies = {{login_result::kAccepted, 40}, {login_result::kNoFreeId, 41}};
  uint16_t port = 3200;
  EXPECT_EQ(client_->Connect("", port, Request()), login_result::kAccepted);
  // The second reply may still be under way when Connect returns. Running the world lets it
  // arrive, so that the checks below prove it was ignored and not merely late.
  world_.Run(kReplyTime);
  EXPECT_EQ(client_->GetPlayerId(), 40);
  EXPECT_EQ(client_->GetLoginResult(), login_result::kAccepted);
}

TEST_F(NetClientTest, HelloRepliesAndQueueUpdatesCountOnlyFromTheServer) {
  RawServer& server = Server(3300);
  server.answerHello = false;
  RawRemote stranger(world_, NetAddress::Loopback(3399));
  // This replaces the hook that Server() installed, so it has to serve the server itself.
  // Otherwise no hello would be taken and client_ in RawServer would have no address for the
  // SendToClient below.
  client_->SetProgressHook([&] {
    server.Serve();
    // A forged key and queue position from elsewhere, aimed at the client
    // peer's first port.
    stranger.Send(EncodeHelloReply(77), session_flags::kSetUp, NetAddress::Loopback(2304));
    stranger.Send(EncodeQueueUpdate(5), session_flags::kSetUp, NetAddress::Loopback(2304));
  });
  uint16_t port = 3300;
  EXPECT_EQ(client_->Connect("", port, Request()), login_result::kFailed);
  // The server gave no key, so 77 was the only one on offer; a login here would mean that the
  // client had accepted it.
  EXPECT_TRUE(server.logins.empty());
  EXPECT_EQ(client_->GetQueuePosition(), -1);

  // The same update now comes from the server's own address and is taken, even though Connect has
  // failed. It is the sender that decides, not the content.
  server.SendToClient(EncodeQueueUpdate(5), session_flags::kSetUp);
  world_.Run(kReplyTime);
  EXPECT_EQ(client_->GetQueuePosition(), 5);
  client_->ResetQueuePosition();
  EXPECT_EQ(client_->GetQueuePosition(), -1);
}

TEST_F(NetClientTest, KicksSetStateAndTextAndAShortOneLeavesReasonEleven) {
  struct Case {
    std::vector<uint8_t> body;
    int32_t state;
    std::string text;
  };
  // The first body is four bytes long and has no room for a reason, so the client reports
  // kNoReason. The second shows that reason and text pass through unchanged, the newline included.
  const Case cases[] = {
      {{0xA1, 0x14, 0x78, 0x77}, kick_reason::kNoReason, ""},
      {EncodeKick({4, "banned\n"}), 4, "banned\n"},
  };
  // Earlier servers stay alive in servers_ until the test ends, so each case takes a port of its
  // own.
  uint16_t serverPort = 3400;
  for (const Case& c : cases) {
    // Assignment alone would build the new client before destroying the old one, and for a moment
    // two would exist.
    client_.reset();
    client_ = std::make_unique<NetClient>(world_.Environment());
    RawServer& server = Server(serverPort);
    server.loginReplies = {{login_result::kAccepted, 50}};
    uint16_t port = serverPort++;
    ASSERT_EQ(client_->Connect("", port, Request()), login_result::kAccepted);
    EXPECT_FALSE(client_->IsDisconnected());
    server.SendToClient(c.body, session_flags::kOnChannel | 0x1000);
    world_.Run(kReplyTime);
    EXPECT_TRUE(client_->IsDisconnected());
    EXPECT_EQ(client_->GetConnectionState(), c.state);
    EXPECT_EQ(client_->GetDisconnectText(), c.text);
  }
}

TEST_F(NetClientTest, DisconnectTwiceTellsTheServerOnce) {
  RawServer& server = Server(3500);
  server.loginReplies = {{login_result::kAccepted, 60}};
  uint16_t port = 3500;
  ASSERT_EQ(client_->Connect("", port, Request()), login_result::kAccepted);
  // The first call tells the server, and the second must find nothing left to say.
  client_->Disconnect();
  client_->Disconnect();
  world_.Run(kReplyTime);
  server.Serve();
  EXPECT_EQ(server.destroys, 1);
  EXPECT_EQ(client_->GetConnectionState(), NetClient::kDisconnected);
  // Destroying a client that has already disconnected must not send a second farewell, so the
  // count stays at 1.
  client_.reset();
  world_.Run(kReplyTime);
  server.Serve();
  EXPECT_EQ(server.destroys, 1);
}

TEST_F(NetClientTest, ReInitIsGoneAndSendsNothing) {
  RawServer& server = Server(3600);
  server.loginReplies = {{login_result::kAccepted, 70}};
  uint16_t port = 3600;
  ASSERT_EQ(client_->Connect("", port, Request()), login_result::kAccepted);
  EXPECT_EQ(client_->ReInit(), login_result::kFailed);
  world_.Run(kReplyTime);
  server.Serve();
  EXPECT_TRUE(server.others.empty());
}

TEST_F(NetClientTest, SilenceOfTenSecondsLosesTheSession) {
  RawServer& server = Server(3700);
  server.loginReplies = {{login_result::kAccepted, 80}};
  uint16_t port = 3700;
  ASSERT_EQ(client_->Connect("", port, Request()), login_result::kAccepted);
  EXPECT_FALSE(client_->IsSessionLost());
  // This is 100 ms past the ten seconds. The server speaks only in answer to a hello or a login or
  // when the test tells it to, so nothing refreshes the session meanwhile.
  world_.Run(10100000);
  EXPECT_TRUE(client_->IsSessionLost());
  EXPECT_EQ(client_->GetConnectionState(), NetClient::kSessionLost);
}

TEST_F(NetClientTest, WithoutAChannelTheQueriesGiveTheirNeutralAnswers) {
  uint32_t latency = 0;
  uint32_t bandwidth = 0;
  EXPECT_FALSE(client_->GetLatency(latency, bandwidth));
  NetAddress address;
  EXPECT_FALSE(client_->GetServerAddress(address));
  EXPECT_EQ(client_->GetTimeSinceLastReceive(), 1.0f);
  EXPECT_EQ(client_->GetStatistics(), "No NetChannel is connected to this NetClient");
  // The two answers differ on purpose of the caller's question: with no channel the session counts
  // as lost, yet the state is still kConnecting and not kSessionLost.
  EXPECT_TRUE(client_->IsSessionLost());
  EXPECT_EQ(client_->GetConnectionState(), NetClient::kConnecting);
  EXPECT_FALSE(client_->SendQueueAlive(0));
}

TEST(SplitHostPortTest, SplitsAtTheLastColon) {
  struct Case {
    const char* text;
    const char* host;
    uint16_t port;
  };
  // The port starts at 2302 and keeps that value when the text gives none or one above 65535, as
  // 99999 is. The colon and what follows it leave the host even then.
  const Case cases[] = {
      {"example.org", "example.org", 2302}, {"example.org:2402", "example.org", 2402},
      {"10.0.0.1:", "10.0.0.1", 2302},      {"a:b:7", "a:b", 7},
      {"host:99999", "host", 2302},
  };
  for (const Case& c : cases) {
    std::string host;
    uint16_t port = 2302;
    SplitHostPort(c.text, host, port);
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

// Client and server of one process, over the simulated link.
class SessionPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<NetServer>(world_.Environment());
    NetServerSettings settings;
    settings.sessionName = "pair";
    settings.password = "open sesame";
    settings.maxPlayers = 4;
    settings.versions = {62, 62, 0, 0, ""};
    ASSERT_TRUE(server_->Init(settings));
    client_ = std::make_unique<NetClient>(world_.Environment());
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
  }

  SessionWorld world_;
  std::unique_ptr<NetServer> server_;
  std::unique_ptr<NetClient> client_;
};

TEST_F(SessionPairTest, ClientJoinsLeavesAndIsKicked) {
  uint16_t port = session_test::kServerPort;
  EXPECT_EQ(client_->Connect("", port, Request("wrong")), login_result::kWrongPassword);
  // A refused login leaves the player id at 0.
  EXPECT_EQ(client_->GetPlayerId(), 0);

  // One client at a time: the next is made once the first is gone.
  client_.reset();
  client_ = std::make_unique<NetClient>(world_.Environment());
  EXPECT_EQ(client_->Connect("", port, Request("open sesame")), login_result::kAccepted);
  const int32_t id = client_->GetPlayerId();
  EXPECT_GE(id, kFirstNetworkPlayerId);
  std::vector<int32_t> created;
  server_->ProcessSystemMessages([&](const CreatedPlayer& p) { created.push_back(p.id); }, {});
  // Just one entry: the login refused for its password never became a player.
  EXPECT_EQ(created, std::vector<int32_t>{id});

  // A flag of 0 says that the client is still waiting in the queue.
  EXPECT_TRUE(client_->SendQueueAlive(0));
  world_.Run(kReplyTime);
  uint64_t time = 0;
  EXPECT_TRUE(server_->IsQueuedPlayerAlive(id, time));

  server_->SendQueueUpdate(id, 3);
  world_.Run(kReplyTime);
  EXPECT_EQ(client_->GetQueuePosition(), 3);

  server_->KickOff(id, 6, "maintenance");
  world_.Run(kReplyTime);
  EXPECT_TRUE(client_->IsDisconnected());
  // The reason given to KickOff becomes the client's connection state.
  EXPECT_EQ(client_->GetConnectionState(), 6);
  EXPECT_EQ(client_->GetDisconnectText(), "maintenance");
  std::vector<int32_t> destroyed;
  server_->ProcessSystemMessages({}, [&](int32_t gone) { destroyed.push_back(gone); });
  EXPECT_EQ(destroyed, std::vector<int32_t>{id});
}

TEST_F(SessionPairTest, DisconnectDestroysThePlayerOnTheServer) {
  uint16_t port = session_test::kServerPort;
  ASSERT_EQ(client_->Connect("", port, Request("open sesame")), login_result::kAccepted);
  const int32_t id = client_->GetPlayerId();
  // Takes the pending creation first. A player created and destroyed between two calls appears in
  // neither list, and the destroyed list below would then be empty.
  server_->ProcessSystemMessages({}, {});
  // No Run follows, so the farewell has to reach the server before Disconnect returns.
  client_->Disconnect();
  std::vector<int32_t> destroyed;
  server_->ProcessSystemMessages({}, [&](int32_t gone) { destroyed.push_back(gone); });
  EXPECT_EQ(destroyed, std::vector<int32_t>{id});
}

}  // namespace
