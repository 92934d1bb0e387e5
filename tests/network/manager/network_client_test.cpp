/*
 * Tests NetworkClient in its two roles: a remote client that talks to a ScriptedServer through a
 * session, and a local client that hands its messages straight to a RecordingServerHalf. On the
 * remote side OnSimulate reads what has arrived and OnSimulateDone flushes what was queued, so a
 * test flushes before it counts ordinary sends at the server. The client state and the server
 * state together decide which messages are handled and what they change. Tests bring about a state
 * either by a message from the server or by calling OnClientStateChanged directly.
 */
#include "network/manager/network_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_bodies.h"
#include "tests/network/manager/recording_server_half.h"
#include "tests/network/manager/scripted_server.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::RecordingServerHalf;
using vorn::test::ScriptedServer;
using vorn::test::Slot;

constexpr int32_t kRemoteClientId = 7;

// An owner without a server, or with the one the test gives.
class TestOwner final : public NetworkClientOwner {
 public:
  NetworkServerHalf* LocalServer() const override { return server; }
  int32_t VoiceCodecQuality() const override { return 0; }
  // Null leaves the client remote. LocalClientTest sets it before it builds its client.
  NetworkServerHalf* server = nullptr;
};

// Shows nothing; keeps the lines.
class RecordingDisplay final : public ClientMessageDisplay {
 public:
  void ChatLine(int32_t channel, const std::string& sender, const std::string& text) override {
    // Channel, sender and text are joined with bars, so "17||hi" is the text hi on channel 17 with
    // an empty sender.
    lines.push_back(std::to_string(channel) + "|" + sender + "|" + text);
  }
  void Warning(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> lines;
  std::vector<std::string> warnings;
};

// The unused number 1 and numbers beyond either end give an empty text and not a null pointer,
// which EXPECT_STREQ would tell apart.
TEST(ClientStateNames, EveryStateHasItsTextAndOthersAreEmpty) {
  struct Case {
    int32_t state;
    const char* name;
  } const cases[] = {
      {0, "NONE"},
      {1, ""},
      {2, "CREATED"},
      {3, "CONNECTED"},
      {4, "LOGGED IN"},
      {5, "MISSION SELECTED"},
      {6, "MISSION ASKED"},
      {7, "PLAYER ASSIGNED"},
      {8, "MISSION RECEIVED"},
      {9, "GAME LOADED"},
      {10, "PLAYING"},
      {11, "GAME FINISHED"},
      {12, ""},
      {-1, ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(ClientStateName(c.state), c.name) << c.state;
}

// A remote client joined to a scripted server.
class RemoteClientTest : public testing::Test {
 protected:
  RemoteClientTest() {
    RegisterFormats();
    client_ = std::make_unique<NetworkClient>(owner_, server_.MakeSession(), 0, ClientClocks{});
    client_->SetDisplay(&display_);
  }

  // Sends the body from the server and lets the client read it.
  void FromServer(NetworkSimpleObject& body) {
    ASSERT_EQ(server_.Send(body), 0);
    // Reads at once, so a test can check the new state directly after the call. What the client
    // sends in answer still waits in its queue for OnSimulateDone.
    client_->OnSimulate();
  }
  void OrderClientState(int32_t state) {
    ClientStateMessage body;
    body.clientState = state;
    FromServer(body);
  }
  void AnnounceServerState(int32_t state) {
    ServerStateMessage body;
    body.serverState = state;
    FromServer(body);
  }
  // Chat lines that carry the bank count (top bit set): one per entry into play.
  size_t BankCountChats() {
    // Flushes first, because a chat queued on entering play is not yet at the server. The count
    // covers everything received since the start, so a later call that still gives 1 means no
    // second entry.
    client_->OnSimulateDone(0.0f);
    size_t count = 0;
    for (const auto& chat : server_.BodiesOf<ChatMessage>()) {
      // The channel is signed, so it is converted before the top bit is tested.
      if ((static_cast<uint32_t>(chat->channel) & 0x80000000u) != 0) ++count;
    }
    return count;
  }

  RecordingFrameFunctions recorded_;
  ReportLinesWhileSilenced reportLines_;
  TestOwner owner_;
  ScriptedServer server_{kRemoteClientId};
  RecordingDisplay display_;
  // Declared last and so destroyed first: the owner, the display and the server behind its session
  // are still there while the client goes.
  std::unique_ptr<NetworkClient> client_;
};

TEST_F(RemoteClientTest, StartsCreatedWithTheSessionsPlayerId) {
  EXPECT_EQ(client_->ClientState(), client_state::kCreated);
  // A client that has heard nothing yet starts at 1 and not at 0, since at 0 it would ignore the
  // messages of the server.
  EXPECT_EQ(client_->ServerState(), 1);
  EXPECT_EQ(client_->OwnPlayerId(), kRemoteClientId);
  EXPECT_EQ(client_->ConnectionResult(), 0);
  EXPECT_FALSE(client_->HasLocalServer());
}

// The jump from LOGGED IN skips the states between. The log names the state found and the state
// expected, but the order is still obeyed.
TEST_F(RemoteClientTest, MissionReceivedFromLoggedInLogsTheExpectedStateAndTakesIt) {
  OrderClientState(client_state::kLoggedIn);
  OrderClientState(client_state::kMissionReceived);
  EXPECT_TRUE(recorded_.Contains(
      Slot::LstF, "NetworkClient::OnClientStateChanged state LOGGED IN, expected PLAYER ASSIGNED"));
  EXPECT_EQ(client_->ClientState(), client_state::kMissionReceived);
  EXPECT_TRUE(client_->MissionReceived());
  // A server-ordered state is not echoed back to the server.
  client_->OnSimulateDone(0.0f);
  EXPECT_TRUE(server_.BodiesOf<ClientStateMessage>().empty());
}

TEST_F(RemoteClientTest, MissionReceivedFromPlayerAssignedLogsNothing) {
  OrderClientState(client_state::kPlayerAssigned);
  OrderClientState(client_state::kMissionReceived);
  EXPECT_FALSE(recorded_.Contains(Slot::LstF, "expected"));
  EXPECT_EQ(client_->ClientState(), client_state::kMissionReceived);
}

TEST_F(RemoteClientTest, ServerPlayingMovesAnyStateToPlayingAndEntersPlayOnce) {
  OrderClientState(client_state::kConnected);
  // Sent while the client is just CONNECTED: the server's PLAYING skips all the mission steps.
  AnnounceServerState(6);
  EXPECT_EQ(client_->ClientState(), client_state::kPlaying);
  EXPECT_EQ(BankCountChats(), 1u);
  // Already playing: the state is reported again but play is not entered twice.
  AnnounceServerState(6);
  EXPECT_EQ(client_->ClientState(), client_state::kPlaying);
  EXPECT_EQ(BankCountChats(), 1u);
  const auto reported = server_.BodiesOf<ClientStateMessage>();
  // BankCountChats has already flushed twice, so nothing more has to be sent here. Two reports
  // against one bank count show that the second announcement was answered without entering play
  // again.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0]->clientState, client_state::kPlaying);
}

// The result depends on both states. 7 finishes the game for a client that is PLAYING and leaves
// one that is LOGGED IN alone. 1 takes MISSION SELECTED back to LOGGED IN but does not touch
// CONNECTED. 3 takes MISSION RECEIVED back to MISSION ASKED.
TEST_F(RemoteClientTest, ServerStateReactionsByTable) {
  struct Case {
    int32_t from;
    int32_t serverState;
    int32_t expected;
  } const cases[] = {
      {client_state::kLoggedIn, 7, client_state::kLoggedIn},  // aborted while not playing
      {client_state::kPlaying, 7, client_state::kGameFinished},
      {client_state::kMissionSelected, 1, client_state::kLoggedIn},
      {client_state::kConnected, 1, client_state::kConnected},
      {client_state::kMissionReceived, 3, client_state::kMissionAsked},
      {client_state::kMissionAsked, 3, client_state::kMissionAsked},
      {client_state::kLoggedIn, 4, client_state::kLoggedIn},
      {client_state::kLoggedIn, 0, client_state::kNone},
  };
  for (const Case& c : cases) {
    // The server state is set back before the client state, because taking state 1 can itself move
    // the client, for instance from MISSION SELECTED to LOGGED IN, and would spoil the start of
    // the case if it came second.
    client_->OnServerStateChanged(1);
    client_->OnClientStateChanged(c.from);
    AnnounceServerState(c.serverState);
    EXPECT_EQ(client_->ClientState(), c.expected) << c.from << " on server state " << c.serverState;
    EXPECT_EQ(client_->ServerState(), c.serverState);
  }
}

// 0 is a dead end for messages: even the announcement of 6, which would raise the server state
// again, is ignored.
TEST_F(RemoteClientTest, WhileTheServerStateIsNoneEveryMessageIsIgnored) {
  OrderClientState(client_state::kLoggedIn);
  AnnounceServerState(0);
  ASSERT_EQ(client_->ServerState(), 0);
  AnnounceServerState(6);
  OrderClientState(client_state::kPlaying);
  EXPECT_EQ(client_->ServerState(), 0);
  EXPECT_EQ(client_->ClientState(), client_state::kNone);
}

// The same body is sent twice. In CREATED it is refused with a log line and the host name stays
// empty; the order to CONNECTED is understood even then, and after it the second copy is taken.
TEST_F(RemoteClientTest, BeforeConnectedOnlyClientStateFindsAFormat) {
  ServerInfoMessage info;
  info.hostname = "Chernarus 1";
  FromServer(info);
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Client: Bad message 147(ServerInfo) format"));
  EXPECT_EQ(client_->HostName(), "");
  OrderClientState(client_state::kConnected);
  EXPECT_EQ(client_->ClientState(), client_state::kConnected);
  FromServer(info);
  EXPECT_EQ(client_->HostName(), "Chernarus 1");
}

// -1 means refused, 1 queued without guarantee, and 0 accepted as guaranteed. CREATED and NONE
// both refuse, so of four sends just the last two reach the server.
TEST_F(RemoteClientTest, SendsToTheServerOnlyAboveCreated) {
  ChatMessage chat;
  chat.channel = 1;
  EXPECT_EQ(client_->SendMsgToServer(&chat, 0), -1);
  client_->OnClientStateChanged(client_state::kNone);
  EXPECT_EQ(client_->SendMsgToServer(&chat, 0), -1);
  client_->OnClientStateChanged(client_state::kConnected);
  EXPECT_EQ(client_->SendMsgToServer(&chat, 0), 1);
  EXPECT_EQ(client_->SendMsgToServer(&chat, network_send_flag::kGuaranteed), 0);
  client_->OnSimulateDone(0.0f);
  EXPECT_EQ(server_.BodiesOf<ChatMessage>().size(), 2u);
}

TEST(NetworkClientWithoutSession, SendsNothingAndKeepsTheConnectionResult) {
  RegisterFormats();
  TestOwner owner;
  NetworkClient client(owner, nullptr, 2, ClientClocks{});
  EXPECT_FALSE(client.HasSession());
  // The result handed to the constructor is kept as it is, so the reason for the absent session
  // can still be asked for.
  EXPECT_EQ(client.ConnectionResult(), 2);
  NetworkMessageRef message = CreateNetworkMessage(ChatMessage::kType);
  EXPECT_EQ(client.SendMessage(kServerPlayerId, *message, ChatMessage::kType, 0), -1);
  EXPECT_EQ(client.SendMessage(kServerPlayerId, *message, ChatMessage::kType, 1), -1);
}

// Chat records of one size, measured as the queue measures them.
std::vector<NetworkMessageRef> Chats(int count, int32_t& size) {
  std::vector<NetworkMessageRef> chats;
  for (int i = 0; i < count; ++i) {
    NetworkMessageRef message = CreateNetworkMessage(ChatMessage::kType);
    static_cast<NetworkChatRecord&>(*message).text = "queued line";
    // All messages carry the same text, so each round writes the same size. A count of 0 would
    // leave size as the caller had it.
    size = EstimateSize(*message, ChatMessage::kType);
    chats.push_back(message);
  }
  return chats;
}

TEST_F(RemoteClientTest, QueuesFlushInRunsThatFitTheLimit) {
  int32_t size = 0;
  // Builds one message just to learn its size, because the limits in the table are multiples of
  // it.
  Chats(1, size);
  // packets lists how many messages each packet must hold. With a limit of two and a half sizes,
  // two messages fit and a third would make three, so the result is 2 and 1. With a limit one
  // below the size, no message fits, yet each one still goes out, alone.
  struct Case {
    const char* what;
    int count;
    int32_t limit;
    bool guaranteed;
    std::vector<size_t> packets;
  } const cases[] = {
      {"one message of exactly the limit goes alone", 1, size, true, {1}},
      {"three that sum exactly to the limit go as one", 3, 3 * size, true, {3}},
      {"a run of two fits, the third follows", 3, 2 * size + size / 2, false, {2, 1}},
      {"messages above the limit go one by one", 2, size - 1, false, {1, 1}},
  };
  client_->OnClientStateChanged(client_state::kConnected);
  for (const Case& c : cases) {
    // Both queues get the same limit, so a case can use either one through its guaranteed flag.
    client_->SetQueueLimits(c.limit, c.limit);
    // The counts pile up over all cases, so the packets of this case are those after this
    // position.
    const size_t before = server_.PacketMessageCounts().size();
    for (NetworkMessageRef& chat : Chats(c.count, size)) {
      EXPECT_EQ(client_->SendMessage(kServerPlayerId, *chat, ChatMessage::kType,
                                     c.guaranteed ? network_send_flag::kGuaranteed : 0),
                c.guaranteed ? 0 : 1);
    }
    EXPECT_EQ(server_.PacketMessageCounts().size(), before)
        << c.what << ": nothing before the flush";
    client_->OnSimulateDone(0.0f);
    const std::vector<size_t> packets(server_.PacketMessageCounts().begin() + before,
                                      server_.PacketMessageCounts().end());
    EXPECT_EQ(packets, c.packets) << c.what;
    EXPECT_TRUE(client_->GuaranteedQueue().empty());
    EXPECT_TRUE(client_->NonGuaranteedQueue().empty());
  }
}

// Expects one packet holding one message with no OnSimulateDone in between: the urgent flag
// bypasses the wait that a guaranteed message otherwise has.
TEST_F(RemoteClientTest, AnUrgentGuaranteedMessageLeavesAtOnce) {
  OrderClientState(client_state::kConnected);
  int32_t size = 0;
  NetworkMessageRef chat = Chats(1, size).front();
  EXPECT_EQ(client_->SendMessage(kServerPlayerId, *chat, ChatMessage::kType,
                                 network_send_flag::kGuaranteed | network_send_flag::kUrgent),
            0);
  EXPECT_EQ(server_.PacketMessageCounts(), std::vector<size_t>{1});
  EXPECT_TRUE(client_->GuaranteedQueue().empty());
}

// How the session's own text is used depends on the reason. 2 adds it in brackets unless it is
// empty, and 3 ignores it. 9 adds it after a dash, but drops it when it repeats the message with
// different capitals. Numbers without a text of their own, here 5 and -1, give the general one.
TEST(SessionLossText, EachReasonHasItsText) {
  struct Case {
    int32_t reason;
    const char* sessionText;
    const char* expected;
  } const cases[] = {
      {0, "", "STR_MP_TIMEOUT_CLIENT"},
      {2, "", "STR_MP_KICKED_CLIENT"},
      {2, "too slow", "STR_MP_KICKED_CLIENT (too slow)"},
      {3, "x", "STR_MP_BANNED_CLIENT"},
      {7, "", "STR_MP_SESSION_LOCKED"},
      {8, "speed hack", "STR_MP_KICKED_CLIENT (speed hack) [anti-cheat]"},
      {9, "", "Authentication Timeout"},
      {9, "authentication timeout", "Authentication Timeout"},
      {9, "no ticket", "Authentication Timeout - no ticket"},
      {10, "denied", "STR_MP_STEAM_AUTH_FAILED (denied)"},
      {5, "", "STR_MP_SESSION_LOST"},
      {-1, "gone", "STR_MP_SESSION_LOST"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SessionLossText(c.reason, c.sessionText), c.expected) << c.reason;
  }
}

TEST_F(RemoteClientTest, ALostSessionIsShownAndClosedInTheSameFrame) {
  OrderClientState(client_state::kLoggedIn);
  server_.lost = true;
  server_.endReason = 2;
  server_.endText = "too slow";
  // No message is waiting. The loss is found by asking the session, and this one call shows the
  // text, closes the session and resets both states.
  client_->OnSimulate();
  EXPECT_FALSE(client_->HasSession());
  EXPECT_EQ(client_->ClientState(), client_state::kNone);
  EXPECT_EQ(client_->ServerState(), 0);
  // The same text goes out twice, as a chat line on channel 17 without a sender and as a warning.
  EXPECT_EQ(display_.lines, std::vector<std::string>{"17||STR_MP_KICKED_CLIENT (too slow)"});
  EXPECT_EQ(display_.warnings, std::vector<std::string>{"STR_MP_KICKED_CLIENT (too slow)"});
  EXPECT_TRUE(server_.disconnected);
  // Closed: nothing more is sent.
  ChatMessage chat;
  EXPECT_EQ(client_->SendMsgToServer(&chat, network_send_flag::kGuaranteed), -1);
}

// The counterpart of the test above: with the server state at 0 the same lost session is neither
// shown nor closed.
TEST_F(RemoteClientTest, ASessionEndWhileTheServerStateIsNoneIsNotReported) {
  OrderClientState(client_state::kConnected);
  AnnounceServerState(0);
  ASSERT_EQ(client_->ServerState(), 0);
  server_.lost = true;
  client_->OnSimulate();
  EXPECT_TRUE(client_->HasSession());
  EXPECT_TRUE(display_.lines.empty());
}

TEST_F(RemoteClientTest, ServerTimeSetsTheClientsOwnClocks) {
  OrderClientState(client_state::kConnected);
  ServerTimeMessage time;
  time.time = 5000;
  time.endTime = 9000;
  time.timeOnServer = 120000;
  time.initial = true;
  time.timeContent.Add(3);
  FromServer(time);
  EXPECT_EQ(client_->ServerEndTime(), 9000);
  // 120000 milliseconds on the server become 120 seconds here, while the end time is kept as it
  // was sent.
  EXPECT_DOUBLE_EQ(client_->Clocks().gameTime, 120.0);
  // One byte is no clock value: the date stays.
  EXPECT_EQ(client_->Clocks().dates, InitialGameClocks());
  EXPECT_FLOAT_EQ(client_->ClockDifference(), 0.0f);
}

TEST_F(RemoteClientTest, DisconnectMessageEndsTheSessionWithItsText) {
  OrderClientState(client_state::kLoggedIn);
  DisconnectMessage body;
  body.message = "Server restarting";
  FromServer(body);
  EXPECT_EQ(client_->ClientState(), client_state::kNone);
  EXPECT_EQ(client_->ServerState(), 0);
  EXPECT_TRUE(server_.disconnected);
  // The message's text is shown as it stands, without the lookup by reason that a lost session
  // goes through.
  EXPECT_EQ(display_.lines, std::vector<std::string>{"17||Server restarting"});
}

TEST_F(RemoteClientTest, LoginsAndLogoutsKeepTheIdentityList) {
  OrderClientState(client_state::kConnected);
  PlayerIdentity other;
  other.dpnid = 11;
  other.playerid = 3;
  other.name = "Other";
  ASSERT_EQ(server_.NetworkComponent::SendMsg(kRemoteClientId, &other, 1), 0);
  PlayerIdentity own;
  own.dpnid = kRemoteClientId;
  own.playerid = 4;
  own.name = "Survivor";
  ASSERT_EQ(server_.NetworkComponent::SendMsg(kRemoteClientId, &own, 1), 0);
  // Reads both identities in one go. The one whose dpnid is the session's own player id moves the
  // client to LOGGED IN and gives it its playerid, 4, as creator id; the other is just added to
  // the list.
  client_->OnSimulate();
  ASSERT_EQ(client_->Identities().size(), 2u);
  EXPECT_EQ(client_->ClientState(), client_state::kLoggedIn);
  EXPECT_EQ(client_->CreatorId(), 4);
  client_->OnSimulateDone(0.0f);
  const auto voice = server_.BodiesOf<AskConnectVoiceMessage>();
  // Two identities came in but one voice request went out, so a stranger's login does not cause
  // one.
  ASSERT_EQ(voice.size(), 1u);
  EXPECT_EQ(voice[0]->verNo, NetworkClient::kBuildNumber);

  PlayerClientStateMessage state;
  state.dpnid = 11;
  state.clientState = client_state::kGameLoaded;
  FromServer(state);
  EXPECT_EQ(client_->FindIdentity(11)->clientState, client_state::kGameLoaded);

  LogoutMessage logout;
  logout.dpnid = 11;
  FromServer(logout);
  ASSERT_EQ(client_->Identities().size(), 1u);
  // The logout is matched by dpnid and takes out that entry alone; the client's own must remain.
  EXPECT_EQ(client_->Identities()[0].dpnid, kRemoteClientId);
}

TEST_F(RemoteClientTest, ServerCommandsByTable) {
  OrderClientState(client_state::kConnected);
  auto command = [&](int32_t type, std::vector<uint8_t> content) {
    NetworkCommandMessage body;
    body.type = type;
    for (uint8_t byte : content) body.content.Add(byte);
    FromServer(body);
  };
  // Numbers in the content are four bytes, lowest first, so 3, 0, 0, 0 is admin level 3.
  command(1, {3, 0, 0, 0});
  EXPECT_TRUE(client_->IsAdmin());
  EXPECT_EQ(client_->AdminLevel(), 3);
  command(23, {5, 0, 0, 0, 6, 0});  // the second value is cut off: it stays 0
  EXPECT_EQ(client_->CommandValue(0), 5);
  EXPECT_EQ(client_->CommandValue(1), 0);
  // The zero byte ends the text and is not part of it, so the line shown is just hi.
  command(21, {'h', 'i', 0});
  command(18, {'r', 'p', 't'});  // no terminator: an empty text
  command(16, {});
  EXPECT_FALSE(client_->IsAdmin());
  // Five commands leave three lines, in the order they came: the values of type 23 and the
  // unterminated text of type 18 show nothing.
  EXPECT_EQ(display_.lines,
            (std::vector<std::string>{"17||STR_MP_LOGGED", "17||hi", "17||STR_MP_LOGGED_OUT"}));
}

// The server's own local client: player 2, joined without transport.
class LocalClientTest : public testing::Test {
 protected:
  LocalClientTest() {
    RegisterFormats();
    // Set before the client is built, so the client finds its local server from the start.
    owner_.server = &server_;
    client_ = std::make_unique<NetworkClient>(owner_, MakeUnconnectedClientSession());
  }
  TestOwner owner_;
  RecordingServerHalf server_;
  std::unique_ptr<NetworkClient> client_;
};

TEST_F(LocalClientTest, SendsReachTheServerBeforeTheSendReturns) {
  EXPECT_EQ(client_->OwnPlayerId(), kLocalPlayerId);
  EXPECT_TRUE(client_->HasLocalServer());
  // SetClientState reports the new state itself. The server half already holds the message when it
  // returns, with no flush in between.
  client_->SetClientState(client_state::kConnected);
  ASSERT_EQ(server_.delivered.size(), 1u);
  EXPECT_EQ(server_.delivered[0].type, ClientStateMessage::kType);

  ChatMessage chat;
  chat.text = "at once";
  EXPECT_EQ(client_->SendMsgToServer(&chat, 0), 0);  // not queued, so not 1
  ASSERT_EQ(server_.delivered.size(), 2u);
  EXPECT_EQ(server_.delivered[1].type, ChatMessage::kType);
  EXPECT_EQ(server_.delivered[1].message->encodedSize, 0);
  EXPECT_TRUE(client_->NonGuaranteedQueue().empty());
}

TEST_F(LocalClientTest, TheServersMessagesArriveAtOnceWithSizeZero) {
  client_->OnClientStateChanged(client_state::kConnected);
  NetworkMessageRef state = CreateNetworkMessage(ServerStateMessage::kType);
  static_cast<NetworkServerStateRecord&>(*state).serverState = 6;
  // Any size but 0 would do: it makes the 0 at the end proof that the delivery cleared it.
  state->encodedSize = 40;
  // Handled inside the call, so the client is PLAYING on the next line without an OnSimulate.
  client_->DeliverFromServer(*state, ServerStateMessage::kType);
  EXPECT_EQ(client_->ClientState(), client_state::kPlaying);
  EXPECT_EQ(state->encodedSize, 0);
}

TEST_F(LocalClientTest, MissionReceivedOnlyStampsTheTime) {
  // This fixture has no recorder of its own, unlike RemoteClientTest, so the test sets one up
  // before the states change.
  vorn::test::RecordingFrameFunctions recorded;
  ReportLinesWhileSilenced reportLines;
  client_->OnClientStateChanged(client_state::kPlayerAssigned);
  client_->OnClientStateChanged(client_state::kMissionReceived);
  // For a local client MISSION RECEIVED leaves no PrepareGame line in the log, yet MissionReceived
  // still turns true.
  EXPECT_FALSE(recorded.Contains(Slot::LstF, "PrepareGame"));
  EXPECT_TRUE(client_->MissionReceived());
}

// There is no transport behind this session, and a whole frame must not take that for a loss and
// close it.
TEST_F(LocalClientTest, ItsSessionIsNeverReportedLost) {
  client_->OnSimulate();
  client_->OnSimulateDone(0.0f);
  EXPECT_TRUE(client_->HasSession());
}

}  // namespace

namespace {

// One index is too high and the other negative. Both must leave the queue, as a request that
// stayed would be pending for good.
TEST_F(RemoteClientTest, ASignatureRequestForABankNotMountedIsDroppedWithoutAnAnswer) {
  OrderClientState(client_state::kConnected);
  SignatureRequest request;
  request.bankIndex = 4096;
  client_->QueueSignatureRequest(request);
  request.bankIndex = -1;
  client_->QueueSignatureRequest(request);
  client_->OnSimulate();
  client_->OnSimulate();
  // The flush would bring a queued answer to the server, so finding none there afterwards means
  // that none was made.
  client_->OnSimulateDone(0.0f);
  EXPECT_EQ(client_->PendingSignatureRequests(), 0u);
  EXPECT_TRUE(server_.BodiesOf<HackedDataMessage>().empty());
}

}  // namespace
