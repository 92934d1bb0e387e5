/*
 * Drives a HeadlessClient against a ScriptedServer in one process and checks which messages come
 * back, and in what order. The fixture's helpers send the server's side of a login, a frame of the
 * client then reads what has arrived, and the answers are read back from the server's received
 * list. The fixture joins before it sends anything. Time is the fixture's now_, so a delay passes
 * when a test moves that number and not by waiting. Several tests change one launcher step before
 * the login is played, by its enabled flag, its delay or the step it follows, and compare the
 * trail with the normal one.
 */
#include "tools/headless_client/headless_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "network/manager/format_registry.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "tests/network/manager/scripted_server.h"

namespace {

using vorn::test::ScriptedServer;

// Used both for the server's session and in the identity the server sends, which is how the client
// can take that identity as its own.
constexpr int32_t kTestClientId = 9;

// The launcher's steps against a server the test plays. The client's clock
// is the test's.
class HeadlessClientTest : public testing::Test {
 protected:
  // Options() runs while client_ is being built and captures this. That works because now_ is
  // declared before client_ and already holds 1000. The formats are registered in the body, before
  // a test can attach a session.
  HeadlessClientTest() : client_(Options()) { RegisterFormats(); }

  HeadlessClientOptions Options() {
    HeadlessClientOptions options;
    options.name = "Tester";
    options.idText = "76561190000000009";
    // Reads now_ through this at each call instead of copying its value, so a later now_ += 499 is
    // seen the next time the client asks for the time.
    options.clock = [this] { return now_; };
    return options;
  }

  // Attach gives 0 on success. An ASSERT inside a helper leaves just the helper, so a failed join
  // is reported but the calling test runs on.
  void Join() { ASSERT_EQ(client_.Attach(server_.MakeSession()), 0); }

  // The client's own identity and, as a server answers the LOGGED IN it
  // brings, the mission's header and parameters.
  void LogIn() {
    SendOwnIdentity();
    MissionHeaderMessage header;
    Send(header);
    MissionParamsMessage params;
    Send(params);
  }
  void SendOwnIdentity() {
    PlayerIdentity own;
    own.dpnid = kTestClientId;
    own.playerid = 3;
    own.name = "Tester";
    // The qualified name picks the base class's send, which takes a receiver and flags; the
    // server's own Send, used below, takes just a body.
    ASSERT_EQ(server_.NetworkComponent::SendMsg(kTestClientId, &own, 1), 0);
  }
  void Send(NetworkSimpleObject& body) { ASSERT_EQ(server_.Send(body), 0); }
  void QueueWait() {
    LoginQueueWaitMessage wait;
    wait.time = 0;
    Send(wait);
  }
  void OrderState(int32_t state) {
    ClientStateMessage body;
    body.clientState = state;
    Send(body);
  }
  void ServerState(int32_t state) {
    ServerStateMessage body;
    body.serverState = state;
    Send(body);
  }
  void PreloadCam() {
    LoginQueuePreloadCamMessage cam;
    cam.dpid = kTestClientId;
    Send(cam);
  }

  // The launcher's messages at the server, in order: the reported states
  // as their numbers, 218 and 220 as their types.
  std::vector<int32_t> LauncherTrail() {
    // Built anew from everything received since the join, so a second call in the same test
    // repeats the earlier steps. Other types, such as the request for the mission file, are left
    // out. States are small numbers, PLAYING being 10, so they cannot be confused with 218 or 220.
    std::vector<int32_t> trail;
    for (ScriptedServer::Received& received : server_.AllReceived()) {
      if (received.type == ClientStateMessage::kType) {
        ClientStateMessage body;
        ReceiveNetworkBody(*received.message, &server_, body);
        trail.push_back(body.clientState);
      } else if (received.type == LoginQueueWaitDoneMessage::kType ||
                 received.type == LoginQueuePreloadCamDoneMessage::kType) {
        trail.push_back(received.type);
      }
    }
    return trail;
  }

  // The whole scripted login: login and queue wait, then the server's
  // PLAYING state before the game is loaded, GAME LOADED and the preload.
  void PlayScript() {
    Join();
    LogIn();
    QueueWait();
    // Takes in the identity, the mission messages and the queue wait, so the login has run its
    // course before the server's later messages are sent.
    client_.PumpFrame();
    // 6 is the server's PLAYING. With the default hold it does not move the client, so a PLAYING
    // in the trail comes from the launcher's own step.
    ServerState(6);
    OrderState(client_state::kGameLoaded);
    PreloadCam();
    client_.PumpFrame();
    // Gives a step that follows another one a further frame in which to go out.
    client_.PumpFrame();
  }

  // Members are destroyed in reverse order. client_ stands last because its clock reads now_ and
  // its session was made by server_, so both must outlive it.
  uint64_t now_ = 1000;
  ScriptedServer server_{kTestClientId};
  HeadlessClient client_;
};

TEST_F(HeadlessClientTest, TheLauncherStepsGoOutInOrderWithTheirFields) {
  // Four different numbers, so a mix-up of fields shows: 4 must come back as topN, 5 as bottomN, 6
  // as shoeN and 1 as charTypeN.
  client_.Preload() = {4, 5, 6, 1};
  PlayScript();
  EXPECT_EQ(LauncherTrail(),
            (std::vector<int32_t>{client_state::kLoggedIn, client_state::kMissionSelected,
                                  client_state::kMissionAsked, 218, client_state::kPlayerAssigned,
                                  client_state::kMissionReceived, 220, client_state::kPlaying}));
  const auto done = server_.BodiesOf<LoginQueueWaitDoneMessage>();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]->dpid, kTestClientId);
  const auto preload = server_.BodiesOf<LoginQueuePreloadCamDoneMessage>();
  ASSERT_EQ(preload.size(), 1u);
  EXPECT_EQ(preload[0]->dpid, kTestClientId);
  EXPECT_EQ(preload[0]->topN, 4);
  EXPECT_EQ(preload[0]->bottomN, 5);
  EXPECT_EQ(preload[0]->shoeN, 6);
  EXPECT_EQ(preload[0]->charTypeN, 1);
  EXPECT_EQ(client_.Client()->ClientState(), client_state::kPlaying);
}

// The step to disable and the whole trail still expected. The trail must not be empty, because the
// test reads its last entry.
struct SwitchedOff {
  LauncherStep off;
  std::vector<int32_t> trail;
};

class LauncherStepOffTest : public HeadlessClientTest,
                            public testing::WithParamInterface<SwitchedOff> {};

TEST_P(LauncherStepOffTest, AStepSwitchedOffStopsTheFlowThere) {
  // Set before PlayScript joins, so no frame runs with the step still enabled.
  client_.Step(GetParam().off).enabled = false;
  PlayScript();
  EXPECT_EQ(LauncherTrail(), GetParam().trail);
  // The server's PLAYING stays held back while the client has not played.
  const bool played = GetParam().trail.back() == client_state::kPlaying;
  // Compares two truths, so both outcomes are checked: with QueueWaitDone off the trail ends in
  // PLAYING and the client must be playing; with PreloadCamDone off it ends in MISSION RECEIVED
  // and the client must not be.
  EXPECT_EQ(client_.Client()->ClientState() == client_state::kPlaying, played);
}

// A disabled step also holds back the steps that follow it. Without QueueWaitDone just 218 drops
// out. Without PlayerAssigned, MISSION RECEIVED goes too, while 218 and 220 still leave. Without
// PreloadCamDone, PLAYING is lost with 220. Without Playing the trail ends at 220.
INSTANTIATE_TEST_SUITE_P(
    EachStep, LauncherStepOffTest,
    testing::Values(SwitchedOff{LauncherStep::QueueWaitDone,
                                {client_state::kLoggedIn, client_state::kMissionSelected,
                                 client_state::kMissionAsked, client_state::kPlayerAssigned,
                                 client_state::kMissionReceived, 220, client_state::kPlaying}},
                    SwitchedOff{LauncherStep::PlayerAssigned,
                                {client_state::kLoggedIn, client_state::kMissionSelected,
                                 client_state::kMissionAsked, 218, 220, client_state::kPlaying}},
                    SwitchedOff{LauncherStep::PreloadCamDone,
                                {client_state::kLoggedIn, client_state::kMissionSelected,
                                 client_state::kMissionAsked, 218, client_state::kPlayerAssigned,
                                 client_state::kMissionReceived}},
                    SwitchedOff{LauncherStep::Playing,
                                {client_state::kLoggedIn, client_state::kMissionSelected,
                                 client_state::kMissionAsked, 218, client_state::kPlayerAssigned,
                                 client_state::kMissionReceived, 220}}));

// Shows how far the login gets on what has arrived. The identity alone gives LOGGED IN, the header
// adds MISSION SELECTED, and the parameters then release MISSION ASKED, PLAYER ASSIGNED and
// MISSION RECEIVED in a single frame.
TEST_F(HeadlessClientTest, ThePlaceWaitsForTheMissionsHeaderAndParameters) {
  Join();
  SendOwnIdentity();
  client_.PumpFrame();
  // A second frame with nothing new shows that the client waits for the message and is not merely
  // one frame behind.
  client_.PumpFrame();
  EXPECT_EQ(LauncherTrail(), (std::vector<int32_t>{client_state::kLoggedIn}));
  MissionHeaderMessage header;
  Send(header);
  client_.PumpFrame();
  EXPECT_EQ(LauncherTrail(),
            (std::vector<int32_t>{client_state::kLoggedIn, client_state::kMissionSelected}));
  MissionParamsMessage params;
  params.param1 = 3.0f;
  Send(params);
  client_.PumpFrame();
  EXPECT_EQ(LauncherTrail(),
            (std::vector<int32_t>{client_state::kLoggedIn, client_state::kMissionSelected,
                                  client_state::kMissionAsked, client_state::kPlayerAssigned,
                                  client_state::kMissionReceived}));
  const auto asked = server_.BodiesOf<AskMissionFileMessage>();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0]->valid) << "the header came first";
  // param1 of the message is parameter 0 on the client.
  EXPECT_EQ(client_.Client()->MissionParam(0), 3.0f);
}

// With the queue wait seen at 1000 and a delay of 500, nothing leaves at 1499 and the answer
// leaves at 1500, so reaching the limit is enough. No login is sent, which shows that this step
// does not depend on one.
TEST_F(HeadlessClientTest, ADelayedStepWaitsForTheClientsOwnClock) {
  client_.Step(LauncherStep::QueueWaitDone).delayMs = 500;
  Join();
  QueueWait();
  client_.PumpFrame();
  EXPECT_TRUE(server_.BodiesOf<LoginQueueWaitDoneMessage>().empty());
  now_ += 499;
  client_.PumpFrame();
  EXPECT_TRUE(server_.BodiesOf<LoginQueueWaitDoneMessage>().empty());
  now_ += 1;
  client_.PumpFrame();
  EXPECT_EQ(server_.BodiesOf<LoginQueueWaitDoneMessage>().size(), 1u);
}

TEST_F(HeadlessClientTest, StepsCanBeReordered) {
  // PLAYING no longer waits for the preload answer; the answer waits for it.
  client_.Step(LauncherStep::Playing).after.reset();
  // Needs the reset above: if Playing still followed PreloadCamDone, the two steps would wait for
  // each other and neither would go out.
  client_.Step(LauncherStep::PreloadCamDone).after = LauncherStep::Playing;
  PlayScript();
  EXPECT_EQ(LauncherTrail(),
            (std::vector<int32_t>{client_state::kLoggedIn, client_state::kMissionSelected,
                                  client_state::kMissionAsked, 218, client_state::kPlayerAssigned,
                                  client_state::kMissionReceived, client_state::kPlaying, 220}));
}

TEST_F(HeadlessClientTest, WithTheHoldOffTheServersPlayingMovesTheClientToPlaying) {
  client_.SetHoldServerPlaying(false);
  // With the launcher's own step off, PLAYING can come from nowhere but the server's state 6.
  client_.Step(LauncherStep::Playing).enabled = false;
  Join();
  LogIn();
  client_.PumpFrame();
  ServerState(6);
  client_.PumpFrame();
  EXPECT_EQ(client_.Client()->ClientState(), client_state::kPlaying);
}

TEST_F(HeadlessClientTest, TypesWithoutAReactionAreRecordedWithTheirArrival) {
  Join();
  // A message only a server takes: a client has no row for it.
  AskForHiveUpdateMessage ask;
  ask.type = 25;
  Send(ask);
  // Moved after the send and before the frame, so 4321 shows that the arrival time is that of the
  // frame that read the message, not of the send.
  now_ = 4321;
  client_.PumpFrame();
  ASSERT_EQ(client_.Unrecognised().size(), 1u);
  const RecordedMessage& recorded = client_.Unrecognised()[0];
  EXPECT_EQ(recorded.type, AskForHiveUpdateMessage::kType);
  EXPECT_EQ(recorded.arrivalMs, 4321u);
  AskForHiveUpdateMessage body;
  // Decodes the kept record after the frame is over: the content, here 25, must outlast the frame
  // along with the type.
  ASSERT_LT(ReceiveNetworkBody(*recorded.record, client_.Client(), body), 2);
  EXPECT_EQ(body.type, 25);
}

// No frame is pumped before the first call, so WaitFor itself reads what is waiting, even with a
// time-out of 0. The null filter accepts the first message of the type. The second filter refuses
// everything, so the call gives null although such a message has arrived.
TEST_F(HeadlessClientTest, WaitForFindsAMessageThatArrivedOrGivesUpAtTheTimeOut) {
  Join();
  ServerInfoMessage info;
  info.hostname = "Test host";
  Send(info);
  const RecordedMessage* found =
      client_.WaitFor(ServerInfoMessage::kType, nullptr, /*timeoutMs=*/0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(client_.Client()->HostName(), "Test host");
  EXPECT_EQ(client_.WaitFor(
                ServerInfoMessage::kType, [](const RecordedMessage&) { return false; }, 0),
            nullptr);
}

// A clock the test sets, in place of the process's game clock.
class FixedGameClock final : public NetworkGameClock {
 public:
  // Differs from both numbers the server sends, 1000 and 3600000, so server time leaking into the
  // process clock would show.
  int64_t NowMs() const override { return 777000; }
};

TEST_F(HeadlessClientTest, ItsServerTimeLeavesTheProcessClocksAlone) {
  FixedGameClock serverClock;
  InstallNetworkGameClock(&serverClock);
  Join();
  ServerTimeMessage time;
  time.time = 1000;
  time.timeOnServer = 3600000;
  time.initial = true;
  Send(time);
  client_.PumpFrame();
  // 3600000 milliseconds on the server are 3600 seconds of game time on the client.
  EXPECT_DOUBLE_EQ(client_.Client()->Clocks().gameTime, 3600.0);
  EXPECT_EQ(CurrentNetworkGameClock().NowMs(), 777000);
  EXPECT_EQ(&CurrentNetworkGameClock(), &serverClock);
  // serverClock is a local and the installed clock is held by its address, so it must be taken out
  // before the test ends or later tests would reach a dead object. The checks above are EXPECTs,
  // so this line runs even when one fails.
  InstallNetworkGameClock(nullptr);
}

TEST_F(HeadlessClientTest, RawBytesReachTheServerAndAreCountedAsADrop) {
  Join();
  const uint64_t before = server_.Drops().Total();
  const std::vector<uint8_t> garbage = {0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8};
  // True means the session took the bytes, not that the server understood them: there they add one
  // drop and no received message.
  EXPECT_TRUE(client_.SendRaw(garbage));
  EXPECT_EQ(server_.Drops().Total(), before + 1);
  EXPECT_TRUE(server_.AllReceived().empty());
}

// The login stays unread during the silent frame, so the client remains CONNECTED. Nothing is lost
// by that: the first frame after the silence handles it all and reaches MISSION RECEIVED.
TEST_F(HeadlessClientTest, ASilentClientNeitherReadsNorAnswers) {
  Join();
  LogIn();
  client_.GoSilent(true);
  client_.PumpFrame();
  EXPECT_EQ(client_.Client()->ClientState(), client_state::kConnected);
  client_.GoSilent(false);
  client_.PumpFrame();
  EXPECT_EQ(client_.Client()->ClientState(), client_state::kMissionReceived);
}

// A session that reports its end only from its second look on: the end
// arrives in the middle of a frame, after the test client's own look and
// before the network client's, which closes the session at once.
class SessionEndingInAFrame final : public ClientSession {
 public:
  bool Send(std::span<const uint8_t>, int32_t&, int32_t) override { return true; }
  void ProcessUserMessages(const UserMessageHandler&) override {}
  void DropSystemMessages() override {}
  // The asking itself moves the count: the first look compares 1 > 1 and gives false, the second 2
  // > 1 and gives true. An added or removed look within a frame therefore shifts the point at
  // which the session ends.
  bool IsSessionLost() override { return ++looks_ > 1; }
  int32_t EndReason() const override { return 2; }
  std::string EndText() const override { return "kicked in a frame"; }
  void Disconnect() override {}

 private:
  int looks_ = 0;
};

TEST(HeadlessClientSessionEnd, AnEndThatArrivesDuringAFrameIsKept) {
  HeadlessClient client;
  ASSERT_EQ(client.Attach(std::make_unique<SessionEndingInAFrame>()), 0);
  client.PumpFrame();
  ASSERT_FALSE(client.Client()->HasSession()) << "the network client closes a lost session";
  // Ended must hold the session's reason and text although the session is already closed when the
  // frame returns.
  ASSERT_TRUE(client.Ended().has_value());
  EXPECT_EQ(client.Ended()->code, 2);
  EXPECT_EQ(client.Ended()->text, "kicked in a frame");
  // The closed session is not reached again.
  client.GoSilent(true);
  client.PumpFrame();
}

}  // namespace
