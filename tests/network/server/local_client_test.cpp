// The server's own local client, player 2, against a real server on the
// loopback interface: each side's messages reach the other's dispatcher
// while the send runs, with no transport in between.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/console.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "network/server/platform_tickets.h"
#include "network/transport/net_clock.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session_transport.h"
#include "platform/clock.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

std::vector<std::string>* gLocalClientConsole = nullptr;

// The server's clocks moved ahead by what a test lets pass, so that its
// intervals (the frame's clock) and its silence limit (the session's) come
// due at once while the datagrams still travel in real time. Each moves on
// its own: the session's ahead, every client looks silent.
class LoopbackAheadClock final : public NetClock {
 public:
  uint64_t NowMicroseconds() const override {
    return SystemNetClock().NowMicroseconds() + sessionAheadMs.load() * 1000;
  }
  uint64_t NowMs() const { return platform::TickCount64() + aheadMs.load(); }
  std::atomic<uint64_t> aheadMs{0};
  std::atomic<uint64_t> sessionAheadMs{0};
};

void RecordLocalClientConsole(const char* line) {
  if (gLocalClientConsole != nullptr) gLocalClientConsole->push_back(line);
}

// A platform that approves every ticket at once, without vouching for the
// id (as when unauthenticated players are admitted).
class LoopbackApprovingTickets final : public IPlatformTickets {
 public:
  bool BeginCheck(int32_t player, uint64_t, const std::string&, std::span<const uint8_t>,
                  std::string&) override {
    answers_.push_back({player, true, false, {}});
    return true;
  }
  void EndCheck(int32_t) override {}
  std::vector<TicketAnswer> TakeAnswers() override { return std::exchange(answers_, {}); }

 private:
  std::vector<TicketAnswer> answers_;
};

class LocalClientServerTest : public ::testing::Test {
 protected:
  LocalClientServerTest() {
    RegisterFormats();
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    // An ephemeral port: the system picks a free one.
    options.configuredPort = 0;
    options.servesNetworkServer = true;
    SetSessionTransportOptions(options);
    environment_.temporaryParent = dir_.Path().string();
    environment_.computerName = [] { return std::string("test-machine"); };
    environment_.economy = &economy_;
    environment_.clock = [this] { return clock_.NowMs(); };
    environment_.session.clock = &clock_;
    environment_.tickets = &tickets_;
    manager_ = std::make_unique<NetworkManager>();
    InstallNetworkServerFactory(*manager_, environment_);
    gLocalClientConsole = &console_;
    SetConsoleMirror(&RecordLocalClientConsole);
  }
  ~LocalClientServerTest() override {
    SetConsoleMirror(nullptr);
    gLocalClientConsole = nullptr;
    manager_.reset();
    SetSessionTransportOptions({});
  }

  // Fails the test at once, naming the address, the port and the error,
  // when no server could be made.
  void CreateServer() {
    const bool created =
        manager_->CreateServer("", "", 8, 0, true, std::make_shared<const ParamFile>());
    std::string lines;
    for (const std::string& line : console_) lines += line + "\n";
    ASSERT_TRUE(created) << "no server on 127.0.0.1, ephemeral port:\n" << lines;
  }

  NetworkServer& Server() { return *static_cast<NetworkServer*>(manager_->Server()); }
  NetworkClient& Client() { return *dynamic_cast<NetworkClient*>(manager_->Client()); }
  bool ConsoleHas(const std::string& fragment) const {
    for (const std::string& line : console_) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  // Runs server frames while the client waits for a message of the type
  // that `match` accepts; only the datagrams' way is waited for.
  const RecordedMessage* ServeUntil(HeadlessClient& client, int32_t type,
                                    const std::function<bool(const RecordedMessage&)>& match) {
    for (int frame = 0; frame < kServeFrames; ++frame) {
      Server().OnSimulate();
      Server().OnSimulateDone(0.0f);
      if (const RecordedMessage* found = client.WaitFor(type, match, kServeWaitMs)) return found;
    }
    return nullptr;
  }
  static constexpr int kServeFrames = 200;
  static constexpr uint64_t kServeWaitMs = 50;

  // A test client joined, its first messages delivered.
  std::unique_ptr<HeadlessClient> Join(const std::string& name) {
    HeadlessClientOptions options;
    options.name = name;
    options.idText = "76561190000000042";
    auto client = std::make_unique<HeadlessClient>(options);
    const uint16_t port = static_cast<uint16_t>(Server().SessionPort());
    EXPECT_EQ(client->Connect("127.0.0.1", port), 0) << "no answer from 127.0.0.1:" << port;
    if (client->Client() == nullptr || !client->Client()->HasSession()) return nullptr;
    EXPECT_NE(ServeUntil(*client, PlayerMessage::kType, nullptr), nullptr) << name;
    return client;
  }
  uint64_t PlayerDrops(int32_t player) const {
    uint64_t total = 0;
    const auto totals = static_cast<NetworkServer*>(manager_->Server())
                            ->Drops()
                            .TotalsByReason(DropSource::FromPlayer(static_cast<uint32_t>(player)));
    for (const auto& [reason, count] : totals) total += count;
    return total;
  }

  LoopbackAheadClock clock_;
  LoopbackApprovingTickets tickets_;
  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  vorn::test::TempDir dir_;
  EconomySettings economy_;
  ServerEnvironment environment_;
  std::vector<std::string> console_;
  std::unique_ptr<NetworkManager> manager_;
};

TEST_F(LocalClientServerTest, TheServersMessagesReachTheLocalClientAtOnce) {
  CreateServer();
  Client().OnClientStateChanged(client_state::kConnected);
  NetworkMessageRef state = CreateNetworkMessage(ServerStateMessage::kType);
  static_cast<NetworkServerStateRecord&>(*state).serverState = 6;
  state->encodedSize = 12;
  EXPECT_EQ(Server().SendMessage(kLocalPlayerId, *state, ServerStateMessage::kType,
                                 network_send_flag::kGuaranteed),
            0);
  EXPECT_EQ(Client().ClientState(), client_state::kPlaying);
  EXPECT_EQ(state->encodedSize, 0);
}

TEST_F(LocalClientServerTest, TheLocalClientsSendsReachTheServersDispatcherBeforeTheyReturn) {
  CreateServer();
  Client().OnClientStateChanged(client_state::kConnected);
  // A type the server has no case for names itself on the console.
  ServerTimeMessage time;
  EXPECT_EQ(Client().SendMsgToServer(&time, 0), 0);
  EXPECT_TRUE(ConsoleHas("Server: Unhandled user message ServerTime"));
  EXPECT_TRUE(Client().NonGuaranteedQueue().empty());
}

TEST_F(LocalClientServerTest, AHeadlessClientJoinsOverLoopbackAndTheServerSeesItsPlayer) {
  CreateServer();
  HeadlessClientOptions options;
  options.name = "Loopback tester";
  HeadlessClient client(options);
  const uint16_t port = static_cast<uint16_t>(Server().SessionPort());
  ASSERT_EQ(client.Connect("127.0.0.1", port), 0) << "no answer from 127.0.0.1:" << port;
  EXPECT_FALSE(client.Client()->HasLocalServer());
  EXPECT_GT(client.Client()->OwnPlayerId(), kLocalPlayerId);
  Server().OnSimulate();
  Server().OnSimulateDone(0.0f);
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "created: Loopback tester from 127.0.0.1"));
  client.Disconnect();
}

TEST_F(LocalClientServerTest, SeveralHeadlessClientsOfOneProcessJoinAsPlayersOfTheirOwn) {
  CreateServer();
  const uint16_t port = static_cast<uint16_t>(Server().SessionPort());
  std::vector<std::unique_ptr<HeadlessClient>> clients;
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    HeadlessClientOptions options;
    options.name = name;
    clients.push_back(std::make_unique<HeadlessClient>(options));
    ASSERT_EQ(clients.back()->Connect("127.0.0.1", port), 0)
        << name << ": no answer from 127.0.0.1:" << port;
  }
  std::set<int32_t> ids;
  for (const auto& client : clients) ids.insert(client->Client()->OwnPlayerId());
  ASSERT_EQ(ids.size(), 3u);
  // Each client gets the server's word of its own player, and only its own.
  // Every client keeps its frames running meanwhile, as a game would.
  const auto playerMessage = [](const HeadlessClient& client) -> const RecordedMessage* {
    for (const RecordedMessage& message : client.Received()) {
      if (message.type == PlayerMessage::kType) return &message;
    }
    return nullptr;
  };
  for (int frame = 0; frame < kServeFrames; ++frame) {
    Server().OnSimulate();
    Server().OnSimulateDone(0.0f);
    bool all = true;
    for (const auto& client : clients) {
      all = client->WaitFor(PlayerMessage::kType, nullptr, kServeWaitMs / 10) != nullptr && all;
    }
    if (all) break;
  }
  for (const auto& client : clients) {
    const int32_t own = client->Client()->OwnPlayerId();
    const RecordedMessage* player = playerMessage(*client);
    ASSERT_NE(player, nullptr) << own;
    PlayerMessage body;
    ASSERT_LT(ReceiveNetworkBody(*player->record, client->Client(), body), 2);
    EXPECT_EQ(body.player, own);
  }
  for (const int32_t id : ids) EXPECT_NE(Server().FindPlayerInfo(id), nullptr) << id;
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    EXPECT_TRUE(
        log_.Contains(vorn::test::Slot::LstF, std::string("created: ") + name + " from 127.0.0.1"))
        << name;
  }
}

TEST_F(LocalClientServerTest, AClientSilentFor10sIsDisconnectedAndItsSessionPlayerRemoved) {
  CreateServer();
  const std::unique_ptr<HeadlessClient> client = Join("Quiet");
  ASSERT_NE(client, nullptr);
  const int32_t id = client->Client()->OwnPlayerId();
  client->GoSilent(true);
  clock_.sessionAheadMs += 9000;
  Server().OnSimulate();
  Server().OnSimulateDone(0.0f);
  ASSERT_NE(Server().FindPlayerInfo(id), nullptr);
  clock_.sessionAheadMs += 1000;
  Server().OnSimulate();
  Server().OnSimulateDone(0.0f);
  EXPECT_EQ(Server().FindPlayerInfo(id), nullptr);
  EXPECT_FALSE(Server().Session()->GetPlayerChannel(id));
}

TEST_F(LocalClientServerTest, AGarbagePacketIsDroppedCountedAndInTheNextDropsTotal) {
  CreateServer();
  const std::unique_ptr<HeadlessClient> client = Join("Garbler");
  ASSERT_NE(client, nullptr);
  const int32_t id = client->Client()->OwnPlayerId();
  const uint8_t garbage[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11, 0x22};
  ASSERT_TRUE(client->SendRaw(garbage));
  const uint64_t before = PlayerDrops(id);
  for (int frame = 0; frame < kServeFrames && PlayerDrops(id) == before; ++frame) {
    Server().OnSimulate();
    Server().OnSimulateDone(0.0f);
    client->WaitFor(-1, nullptr, kServeWaitMs);
  }
  ASSERT_GT(PlayerDrops(id), before);
  // The next report names the total and the player.
  clock_.aheadMs += 10000;
  Server().OnSimulate();
  Server().OnSimulateDone(0.0f);
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "NetDrops total="));
}

TEST_F(LocalClientServerTest, AConnectedClientGetsTheServerTimeEvery15s) {
  CreateServer();
  const std::unique_ptr<HeadlessClient> client = Join("Timer");
  ASSERT_NE(client, nullptr);
  const auto countOf = [&](int32_t type) {
    size_t count = 0;
    for (const RecordedMessage& message : client->Received()) count += message.type == type;
    return count;
  };
  const auto another = [&](int32_t type) {
    const size_t seen = countOf(type);
    size_t counted = 0;
    return ServeUntil(*client, type, [&](const RecordedMessage&) { return ++counted > seen; });
  };
  clock_.aheadMs += 15000;
  EXPECT_NE(another(ServerTimeMessage::kType), nullptr);
  clock_.aheadMs += 15000;
  EXPECT_NE(another(ServerTimeMessage::kType), nullptr);
  EXPECT_NE(Server().FindPlayerInfo(client->Client()->OwnPlayerId()), nullptr);
}

}  // namespace
