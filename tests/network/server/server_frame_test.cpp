// The server's frame on the simulated link and a manual clock: the order of
// its steps, the answers and log lines of its sends, the flush of the
// queues into containers, the caps on what one player may make the server
// hold, the debug commands and their output, the drop report lines, and
// players reached over the session: their records, the periodic
// broadcasts, the silence time-out, unhandled and garbage packets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/console.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/formats/framing.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/manager/format_registry.h"
#include "network/manager/local_client_link.h"
#include "network/manager/network_drop_reasons.h"
#include "network/manager/network_manager.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "tests/network/transport/session/session_test_support.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using session_test::RawRemote;
using session_test::SessionWorld;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Runs a real NetworkServer in a session world whose clock moves only when a test moves it, so
// timed steps can be checked to the second. Outgoing messages enter a player's queue through
// SendMessage, leave it in OnSimulateDone and are opened again by a PlayerEnd, which notes their
// types. Incoming packets are built by a PlayerEnd, carried by a raw remote or a session client,
// and read in OnSimulate after the world has run. The base fixture owns the server and records its
// log, its console lines and what its local player receives; the fixtures derived from it add a
// debug sink, joined remotes or a row of players in different states.
constexpr uint32_t kRemoteIp = 0x0A000005;
constexpr int32_t kPlayer = 7;
constexpr int32_t kChatType = 15;
constexpr int32_t kMsgFormatType = 1;
constexpr int32_t kServerTimeType = 134;
constexpr int32_t kPlayerUpdateType = 82;
// A type the dispatcher accepts without a handler and without a console line, which makes it fit
// for keeping a connection alive.
constexpr int32_t kIgnoredType = 35;
// The world's clock counts microseconds.
constexpr uint64_t kSecond = 1000000;

NetworkMessageRef Chat(const std::string& text) {
  NetworkMessageRef message = CreateNetworkMessage(kChatType);
  // The cast is unchecked and relies on the registry making a chat record for type 15.
  static_cast<NetworkChatRecord&>(*message).text = text.c_str();
  return message;
}

// Limits and expected texts are computed from the server's own estimate, so no test depends on a
// written-out message size.
int32_t SizeOf(const NetworkMessageRef& message, int32_t type = kChatType) {
  return EstimateSize(*message, type);
}

// The server's own local client as the short-circuit reaches it.
class RecordingInbox final : public LocalClientInbox {
 public:
  struct Delivery {
    int32_t type;
    int32_t size;
  };
  void DeliverFromServer(NetworkMessage& message, int32_t type) override {
    // The size is read at the moment of delivery, because the test that uses it sets another value
    // before sending.
    deliveries.push_back({type, message.encodedSize});
  }
  std::vector<Delivery> deliveries;
};

// A remote player's end of the game protocol: opens what the server sent
// and records the types; builds protected packets to send.
class PlayerEnd final : public NetworkComponent {
 public:
  PlayerEnd(NetDropCounters& drops, const NetClock& clock, int32_t id)
      : NetworkComponent(ChannelRole::Client, reader_, drops, clock), reader_(times_) {
    // The channel is opened and the send hook attached in the constructor, so packets can be built
    // and opened as soon as the object exists.
    OpenChannel(kServerPlayerId);
    SetOwnPlayerId(id);
    AttachSessionSend(
        [this](int32_t, std::span<const uint8_t> buffer, int32_t&, int32_t) {
          // Copies the bytes, as the span belongs to the sender, and replaces whatever an earlier
          // packet left there.
          sent_.assign(buffer.begin(), buffer.end());
          return true;
        },
        times_);
  }
  void OnMessage(int32_t, NetworkMessage&, int32_t type) override { types.push_back(type); }
  using NetworkComponent::SendMsg;
  // This path sends nothing. Packets leave this end only through Packet, which calls DXSendMsg
  // itself.
  int32_t SendMsg(int32_t, NetworkMessage&, int32_t, int32_t) override { return -1; }

  // Opens one packet; the number of messages it held.
  size_t Open(std::vector<uint8_t> packet) {
    // OnMessage adds one entry for each message unpacked, so the growth of the list is the number
    // of messages in the container. A packet that is dropped gives 0.
    const size_t before = types.size();
    ReceiveMessage(kServerPlayerId, packet);
    return types.size() - before;
  }
  // The message framed and protected as this end sends it.
  std::vector<uint8_t> Packet(int32_t type, NetworkMessage& message) {
    // Without this, a message that failed to go out would return the bytes of the previous packet.
    sent_.clear();
    DXSendMsg(kServerPlayerId, message, type, 0);
    return sent_;
  }
  size_t Count(int32_t type) const { return std::count(types.begin(), types.end(), type); }

  std::vector<int32_t> types;

 private:
  // Must stand before reader_, which is constructed from it.
  FrameTimeList times_;
  FramingReader reader_;
  std::vector<uint8_t> sent_;
};

// The console mirror is a plain function and cannot know the fixture, so it finds the list of
// lines through this pointer. It is null while no fixture is alive.
std::vector<std::string>* gConsoleLines = nullptr;

void RecordConsoleLine(const char* line) {
  if (gConsoleLines != nullptr) gConsoleLines->push_back(line);
}

class ServerFrameTest : public ::testing::Test {
 protected:
  ServerFrameTest() : playerDrops_(world_.Clock()) {
    RegisterFormats();
    environment_.temporaryParent = dir_.Path().string();
    environment_.computerName = [] { return std::string("test-machine"); };
    environment_.economy = &economy_;
    environment_.session = world_.Environment();
    // Microseconds to milliseconds: after one second of world time, 1000000 becomes 1000 for the
    // server.
    environment_.clock = [this] { return world_.Now() / 1000; };
    // The bare frame: players are made by the frame's own default.
    environment_.playerConnections = false;
    ServerHalfArguments arguments;
    arguments.port = session_test::kServerPort;
    arguments.maxPlayers = 16;
    arguments.config = std::make_shared<ParamFile>();
    server_ = std::make_unique<NetworkServer>(manager_, arguments, environment_);
    EXPECT_TRUE(server_->HasSession());
    EXPECT_TRUE(server_->ReadConfig());
    CreateLocalPlayer();
    // From here on, messages for the server's own player land in inbox_.
    server_->SetLocalClientInbox(&inbox_);
    gConsoleLines = &console_;
    SetConsoleMirror(&RecordConsoleLine);
  }
  ~ServerFrameTest() override {
    // The mirror is taken away first, so nothing that the server prints while it is torn down is
    // written to the recorded lines.
    SetConsoleMirror(nullptr);
    gConsoleLines = nullptr;
    // The server goes while the world, the economy settings and the inbox it has pointers to still
    // exist.
    server_.reset();
  }

  NetworkServer& Server() { return *server_; }
  void CreateLocalPlayer() {
    // Makes the record only when there is none, so a test may call this again without harm.
    if (server_->FindPlayerInfo(kLocalPlayerId) == nullptr)
      server_->CreateLocalPlayer("__SERVER__", "127.0.0.1", session_test::kServerPort);
  }

  // A player the session does not know: its sends stay in the server.
  NetworkPlayerInfo& OfflinePlayer(int32_t id = kPlayer) {
    NetworkPlayerInfo* const player = Server().AddPlayer(id, "Cas");
    EXPECT_NE(player, nullptr);
    return *player;
  }

  // Collects what the server hands to its session, opened by a player end.
  void CaptureSends(PlayerEnd& end) {
    // The player end is captured by reference and has to outlive the last send of the test.
    Server().AttachSessionSend(
        [&end, this](int32_t, std::span<const uint8_t> buffer, int32_t&, int32_t flags) {
          sentFlags_.push_back(flags);
          // One entry for each packet, holding the number of messages in it: {2, 1} means a
          // container of two followed by a single message.
          packetSizes_.push_back(end.Open(std::vector<uint8_t>(buffer.begin(), buffer.end())));
          return true;
        },
        times_);
  }

  void Frame() {
    // Receiving and the timed steps come first and the flush second, so a message queued in the
    // first half leaves in the same frame.
    Server().OnSimulate();
    Server().OnSimulateDone(0.0f);
  }

  // Frames once a second of the manual clock.
  void RunSeconds(int seconds, const std::function<void()>& eachSecond = {}) {
    for (int n = 0; n < seconds; ++n) {
      // The order matters: the world delivers what was sent in the round before, then the callback
      // looks or sends, then the server runs its frame. What a frame sends is therefore seen by
      // the callback one second later.
      world_.Run(kSecond);
      if (eachSecond) eachSecond();
      Frame();
    }
  }

  bool ReportHas(const std::string& fragment) const { return log_.Contains(Slot::LstF, fragment); }
  // Console lines carry a time stamp in front.
  bool ConsoleHas(const std::string& line) const {
    return std::any_of(console_.begin(), console_.end(), [&](const std::string& printed) {
      // The length is compared first, because the subtraction on the next line is unsigned and
      // would wrap for a printed line shorter than the wanted one.
      return printed.size() >= line.size() &&
             printed.compare(printed.size() - line.size(), line.size(), line) == 0;
    });
  }

  // The first member, so it is in place before the others are built and is removed after them.
  RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  TempDir dir_;
  SessionWorld world_;
  // The player ends count their drops here, which keeps them out of the server's own counters that
  // tests compare with exact numbers.
  NetDropCounters playerDrops_;
  EconomySettings economy_;
  NetworkManager manager_;
  RecordingInbox inbox_;
  ServerEnvironment environment_;
  FrameTimeList times_;
  std::vector<int32_t> sentFlags_;
  std::vector<size_t> packetSizes_;
  std::vector<std::string> console_;
  // Declared last, since it is built on the members above and has to be destroyed before them.
  std::unique_ptr<NetworkServer> server_;
};

// --- The frame's steps ---

TEST_F(ServerFrameTest, OnSimulateRunsItsSeventeenStepsInOrderWithEachLaterHookInItsPlace) {
  std::vector<std::string> seen;
  ServerFrameHooks& hooks = Server().Hooks();
  hooks.onStep = [&](ServerFrameStep step) {
    // Steps and hooks write into the same list, so the position of a hook among the step numbers
    // shows where in the frame it runs.
    seen.push_back(std::to_string(static_cast<int32_t>(step)));
  };
  // Makes a hook that appends its name. The name is captured as a pointer, which is fine for the
  // string literals passed here.
  const auto mark = [&](const char* name) { return [&seen, name] { seen.push_back(name); }; };
  hooks.loginQueue = mark("login");
  hooks.signatureChecks = mark("signatures");
  hooks.missionCycle = mark("mission");
  hooks.platformAuthTimeout = mark("auth");
  hooks.kickedIdentities = mark("kicked");
  hooks.customFiles = mark("files");
  hooks.platformStep = mark("platform");
  hooks.antiCheatStep = [&] {
    seen.push_back("anticheat");
    // The hook must answer true for the frame to go on normally; false makes the server shut its
    // session down.
    return true;
  };
  hooks.platformStatistics = mark("statistics");
  Server().OnSimulate();
  // Seventeen step numbers with nine hook names between them. A hook's name follows the number of
  // the step it belongs to.
  const std::vector<std::string> expected = {
      "1",        "2",  "3",      "login", "4",         "signatures", "5",     "mission",   "6",
      "auth",     "7",  "kicked", "8",     "9",         "10",         "files", "11",        "12",
      "platform", "13", "14",     "15",    "anticheat", "16",         "17",    "statistics"};
  EXPECT_EQ(seen, expected);

  // The login queue waits for the economy; platform statistics run every
  // tenth frame.
  hooks.connectionsEnabled = [] { return false; };
  seen.clear();
  // The statistics already ran in the single frame above, so ten more frames contain exactly one
  // further run.
  for (int n = 0; n < 10; ++n) Server().OnSimulate();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "login"), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "statistics"), 1);
  // Only the hook is held back; step 3 itself is still passed in all ten frames.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "3"), 10);
}

TEST_F(ServerFrameTest, AFailedAntiCheatStepShutsTheSessionDownAndTheProcessGoesOn) {
  Server().Hooks().antiCheatStep = [] { return false; };
  Server().OnSimulate();
  EXPECT_FALSE(Server().HasSession());
  // Runs both halves of a frame once more, now without a session, to show that neither depends on
  // having one.
  Frame();
}

// --- Sending ---

TEST_F(ServerFrameTest, SendMessageAnswersByWhereTheMessageWent) {
  NetworkPlayerInfo& player = OfflinePlayer();
  struct Case {
    const char* what;
    int32_t to;
    int32_t type;
    int32_t flags;
    int32_t answer;
    int guaranteedQueued;
    int otherQueued;
  } cases[] = {
      {"no format", kPlayer, 300, network_send_flag::kGuaranteed, -1, 0, 0},
      {"not guaranteed", kPlayer, kChatType, 0, 1, 0, 1},
      {"guaranteed", kPlayer, kChatType, network_send_flag::kGuaranteed, 0, 1, 0},
      {"guaranteed and urgent", kPlayer, kChatType,
       network_send_flag::kGuaranteed | network_send_flag::kUrgent, 0, 0, 0},
      {"local player", kLocalPlayerId, kChatType, 0, 0, 0, 0},
      {"no record", 40, kChatType, network_send_flag::kGuaranteed, -1, 0, 0},
  };
  for (const Case& c : cases) {
    // Both queues are emptied before each case, so the expected counts stand for that case alone.
    player.guaranteedQueue.Clear();
    player.nonGuaranteedQueue.Clear();
    NetworkMessageRef message = Chat("hello");
    EXPECT_EQ(Server().SendMessage(c.to, *message, c.type, c.flags), c.answer) << c.what;
    EXPECT_EQ(player.guaranteedQueue.Size(), c.guaranteedQueued) << c.what;
    EXPECT_EQ(player.nonGuaranteedQueue.Size(), c.otherQueued) << c.what;
  }
  EXPECT_TRUE(log_.Contains(Slot::ErrF, "PlayerInfo"));
}

TEST_F(ServerFrameTest, PlayerTwoGetsTheMessageAtOnceAsFromTheServerWithSizeZero) {
  NetworkMessageRef message = Chat("to the local client");
  // A value other than zero, so the zero seen on delivery must have been set by the server.
  message->encodedSize = 99;
  EXPECT_EQ(Server().SendMessage(kLocalPlayerId, *message, kChatType, 0), 0);
  ASSERT_EQ(inbox_.deliveries.size(), 1u);
  EXPECT_EQ(inbox_.deliveries[0].type, kChatType);
  EXPECT_EQ(inbox_.deliveries[0].size, 0);
  const NetworkPlayerInfo* local = Server().FindPlayerInfo(kLocalPlayerId);
  ASSERT_NE(local, nullptr);
  // The message was delivered in place of being queued; a copy left in a queue would reach the
  // local player twice.
  EXPECT_TRUE(local->guaranteedQueue.IsEmpty());
  EXPECT_TRUE(local->nonGuaranteedQueue.IsEmpty());
}

TEST_F(ServerFrameTest, PlayerTwosMessagesReachTheDispatcherAsFromPlayerTwoBeforeTheSendReturns) {
  NetworkMessageRef message = Chat("from the local client");
  // The type given here decides the route, not the chat body behind it. No frame runs before the
  // check, so the line must have been printed within this call.
  Server().OnLocalClientMessage(*message, kServerTimeType);
  EXPECT_TRUE(ConsoleHas("Server: Unhandled user message ServerTime"));
}

TEST_F(ServerFrameTest, SendMsgRefusesUnknownPlayersAndAllButFormatsBeforeConnected) {
  NetworkMessageRef chat = Chat("early");
  EXPECT_EQ(Server().SendMsg(40, *chat, kChatType, network_send_flag::kGuaranteed), -1);
  EXPECT_TRUE(ReportHas("Server: cannot send message - player 40 is not known."));

  NetworkPlayerInfo& player = OfflinePlayer();
  // One below state 3, from which ordinary messages are let through. In state 2 only the type that
  // carries message formats passes.
  player.clientState = 2;
  EXPECT_EQ(Server().SendMsg(kPlayer, *chat, kChatType, network_send_flag::kGuaranteed), -1);
  EXPECT_TRUE(
      ReportHas("Server: cannot send message - player's Cas messages are not registred yet."));
  // A refused message is not kept for later; the queue stays empty.
  EXPECT_TRUE(player.guaranteedQueue.IsEmpty());

  NetworkMessageRef format = CreateNetworkMessage(kMsgFormatType);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(Server().SendMsg(kPlayer, *format, kMsgFormatType, network_send_flag::kGuaranteed), 0);
  EXPECT_EQ(player.guaranteedQueue.Size(), 1);
}

// --- Flushing ---

TEST_F(ServerFrameTest, AFlushPacksTheLongestRunWithinTheLimitAndSendsLargerMessagesAlone) {
  NetworkPlayerInfo& player = OfflinePlayer();
  PlayerEnd end(playerDrops_, world_.Clock(), kPlayer);
  CaptureSends(end);
  // The texts grow from 3 to 6 to 7 characters. The last case needs this: its limit is one below
  // the first two together, and the second and third together are larger still, so no pair fits.
  const std::vector<NetworkMessageRef> messages = {Chat("one"), Chat("second"), Chat("third!!")};
  const int32_t s0 = SizeOf(messages[0]);
  const int32_t s1 = SizeOf(messages[1]);
  const int32_t s2 = SizeOf(messages[2]);
  // A flush adds messages in order as long as the sum stays within the limit, equality included.
  // With the sum of all three less one byte, the first two fit and the third starts a new packet,
  // giving {2, 1}. Messages are not reordered to fill a packet better.
  struct Case {
    const char* what;
    int32_t limit;
    std::vector<size_t> packets;
  } cases[] = {
      {"the first exactly at the limit goes alone", s0, {1, 1, 1}},
      {"three summing to the limit go as one container", s0 + s1 + s2, {3}},
      {"one byte less leaves the third for a second packet", s0 + s1 + s2 - 1, {2, 1}},
      {"a run of one below the limit is a single message", s0 + s1 - 1, {1, 1, 1}},
  };
  for (const bool guaranteed : {true, false}) {
    for (const Case& c : cases) {
      packetSizes_.clear();
      sentFlags_.clear();
      // Both queues get the same limit, so the same table serves the guaranteed and the other
      // flush.
      Server().SetQueueLimits(c.limit, c.limit);
      for (const NetworkMessageRef& message : messages) {
        Server().SendMessage(kPlayer, *message, kChatType,
                             guaranteed ? network_send_flag::kGuaranteed : 0);
      }
      if (guaranteed) {
        Server().FlushGuaranteed(player);
      } else {
        Server().FlushNonGuaranteed(player);
      }
      EXPECT_EQ(packetSizes_, c.packets) << c.what << (guaranteed ? " (guaranteed)" : "");
      for (const int32_t flags : sentFlags_) {
        // A container carries the delivery flag of the queue it was packed from.
        EXPECT_EQ((flags & network_send_flag::kGuaranteed) != 0, guaranteed) << c.what;
      }
      EXPECT_TRUE(player.guaranteedQueue.IsEmpty());
      EXPECT_TRUE(player.nonGuaranteedQueue.IsEmpty());
    }
  }
  // Two queues, four cases and three messages make 24 chats, so none was lost or sent twice.
  EXPECT_EQ(end.Count(kChatType), 2 * 4 * messages.size());
}

TEST_F(ServerFrameTest, OnSimulateDoneFlushesTheGuaranteedQueueBeforeTheOther) {
  OfflinePlayer();
  PlayerEnd end(playerDrops_, world_.Clock(), kPlayer);
  CaptureSends(end);
  // Every message is larger than one byte, so each goes in its own packet and the order of the two
  // flushes becomes visible.
  Server().SetQueueLimits(1, 1);
  NetworkMessageRef later = Chat("not guaranteed, queued first");
  NetworkMessageRef first = Chat("guaranteed, queued second");
  // Queued first on purpose: if the flush followed the order of the calls, this one would leave
  // first.
  Server().SendMessage(kPlayer, *later, kChatType, 0);
  Server().SendMessage(kPlayer, *first, kChatType, network_send_flag::kGuaranteed);
  Server().OnSimulateDone(0.0f);
  ASSERT_EQ(sentFlags_.size(), 2u);
  EXPECT_NE(sentFlags_[0] & network_send_flag::kGuaranteed, 0);
  EXPECT_EQ(sentFlags_[1] & network_send_flag::kGuaranteed, 0);
}

// --- Caps ---

TEST_F(ServerFrameTest, AGuaranteedQueuePastItsCapKicksThePlayerOnceAndFreesItsQueues) {
  NetworkPlayerInfo& player = OfflinePlayer();
  std::vector<std::pair<int32_t, std::string>> kicks;
  // The hook only notes the kick and removes nobody, so the reference to the player stays valid
  // for the checks at the end.
  Server().Hooks().kick = [&](int32_t id, int32_t reason, const std::string& text) {
    EXPECT_EQ(reason, 0);
    kicks.emplace_back(id, text);
  };
  NetworkMessageRef big = Chat(std::string(64 * 1024, 'x'));
  const int64_t size = SizeOf(big);
  // Rounded down, so this many messages stay within the cap and one more exceeds it.
  const int64_t fit = NetworkServer::kMaxGuaranteedQueueBytes / size;
  for (int64_t n = 0; n < fit; ++n) {
    // The same message object is queued again and again; each entry counts with its full size.
    ASSERT_EQ(Server().SendMessage(kPlayer, *big, kChatType, network_send_flag::kGuaranteed), 0);
  }
  EXPECT_TRUE(kicks.empty());
  EXPECT_EQ(Server().SendMessage(kPlayer, *big, kChatType, network_send_flag::kGuaranteed), -1);
  // The player is over the cap already: the send is refused again, but there is no second kick and
  // no second log line.
  EXPECT_EQ(Server().SendMessage(kPlayer, *big, kChatType, network_send_flag::kGuaranteed), -1);
  EXPECT_EQ(kicks,
            (std::vector<std::pair<int32_t, std::string>>{{kPlayer, "send queue overflow"}}));
  size_t lines = 0;
  for (const std::string& line : log_.Texts(Slot::LstF)) {
    lines += line.find("send queue overflow") != std::string::npos;
  }
  EXPECT_EQ(lines, 1u);
  // The overflow also releases what had been queued before it, not just the message that did not
  // fit.
  EXPECT_TRUE(player.guaranteedQueue.IsEmpty());
}

TEST_F(ServerFrameTest, AFullUnguaranteedQueueDropsItsOldestMessagesFirst) {
  NetworkPlayerInfo& player = OfflinePlayer();
  NetworkMessageRef first = Chat(std::string(1000, 'a'));
  NetworkMessageRef filler = Chat(std::string(1000, 'b'));
  const int64_t size = SizeOf(filler);
  EXPECT_EQ(Server().SendMessage(kPlayer, *first, kChatType, 0), 1);
  const int64_t room = NetworkServer::kMaxNonGuaranteedQueueBytes / size;
  // Starts at 1 because the first message has already taken one of the places. All texts have the
  // same length, so dropping one message makes room for exactly one.
  for (int64_t n = 1; n < room; ++n)
    ASSERT_EQ(Server().SendMessage(kPlayer, *filler, kChatType, 0), 1);
  // Makes sure that nothing was dropped while filling; otherwise the check after the next send
  // would prove nothing.
  ASSERT_EQ(player.nonGuaranteedQueue[0].message.Get(), first.Get());
  NetworkMessageRef newest = Chat(std::string(1000, 'c'));
  // The new message is accepted with the usual answer even though an old one had to go for it.
  EXPECT_EQ(Server().SendMessage(kPlayer, *newest, kChatType, 0), 1);
  // Compares the objects themselves, since the queue holds references to the messages and not
  // copies.
  EXPECT_NE(player.nonGuaranteedQueue[0].message.Get(), first.Get());
  EXPECT_EQ(player.nonGuaranteedQueue[player.nonGuaranteedQueue.Size() - 1].message.Get(),
            newest.Get());
  EXPECT_LE(player.nonGuaranteedBytes, NetworkServer::kMaxNonGuaranteedQueueBytes);
  EXPECT_EQ(player.droppedUnsent, 1u);
}

// --- Debug commands ---

class DebugCommandTest : public ServerFrameTest {
 protected:
  DebugCommandTest() {
    Server().DebugSink() = [this](int32_t, const std::string& text) { lines_.push_back(text); };
    // The administrator is set by number alone; most tests here never create a record for that
    // player.
    Server().SetAdministrator(kPlayer);
  }
  std::vector<std::string> lines_;
};

TEST_F(DebugCommandTest, CommandsAnswerWithTheirLines) {
  // The limit is given in bits and rounded up to whole bytes: 8001 bits become 1001 bytes, which
  // is reported as 8008. A bare number sets the interval, held between 0.1 and 3600 seconds, and
  // an empty command counts as zero. Case and further words do not matter. An interval of 0 in the
  // table means that it is not checked.
  const struct {
    const char* command;
    const char* line;
    float interval;
  } cases[] = {
      {"limitOut 8000", "Outgoing bandwidth limited to 1000 B/s (8000 bps) per client", 0.0f},
      {"LIMITOUT 8001 more", "Outgoing bandwidth limited to 1001 B/s (8008 bps) per client", 0.0f},
      {"0", "Debug: Interval 0.1", 0.1f},
      {"5000", "Debug: Interval 3600", 3600.0f},
      {"", "Debug: Interval 0.1", 0.1f},
      {"2.5", "Debug: Interval 2.5", 2.5f},
  };
  for (const auto& c : cases) {
    lines_.clear();
    Server().DebugCommand(c.command);
    ASSERT_EQ(lines_.size(), 1u) << c.command;
    EXPECT_EQ(lines_[0], c.line);
    if (c.interval > 0.0f) {
      EXPECT_FLOAT_EQ(Server().DebugSwitches().Interval(), c.interval);
    }
  }
}

TEST_F(DebugCommandTest, SwitchesGoOnAndOffByNameAndOffClearsThemAll) {
  Server().DebugCommand("userqueue");
  Server().DebugCommand("TotalSent");
  Server().DebugCommand("NoSuchSwitch");
  // The answer repeats the name as it was typed, and the unknown name gets no answer at all.
  EXPECT_EQ(lines_, (std::vector<std::string>{"Debug: userqueue", "Debug: TotalSent"}));
  EXPECT_TRUE(Server().DebugSwitches().IsOn(NetworkDebugSwitch::UserQueue));
  // A switch added without an interval gets 10 s.
  EXPECT_FLOAT_EQ(Server().DebugSwitches().Interval(), 10.0f);

  // Several spaces before the word "off" are accepted.
  Server().DebugCommand("UserQueue   off");
  EXPECT_EQ(lines_.back(), "Debug: UserQueue off");
  EXPECT_FALSE(Server().DebugSwitches().IsOn(NetworkDebugSwitch::UserQueue));
  EXPECT_TRUE(Server().DebugSwitches().IsOn(NetworkDebugSwitch::TotalSent));

  Server().DebugCommand("OFF");
  EXPECT_EQ(lines_.back(), "Debug: All off");
  EXPECT_FALSE(Server().DebugSwitches().AnyOn());
  // With no switch on, no output is due any more.
  EXPECT_EQ(Server().DebugSwitches().NextOutput(), NetworkDebugSwitches::kNever);
}

TEST_F(DebugCommandTest, TheUserQueueLineIsWrittenEachIntervalUntilTheAdministratorLeaves) {
  NetworkPlayerInfo& player = OfflinePlayer();
  player.name = "Cas";
  PlayerEnd end(playerDrops_, world_.Clock(), kPlayer);
  CaptureSends(end);
  Server().CountDrop(kPlayer, network_drop_reason::kCrcMismatch);
  Server().CountDrop(kPlayer, network_drop_reason::kNoFormat);
  // The interval is set before the switch, because a switch added without one brings its own of 10
  // s and the line would not be due after a single second.
  Server().DebugCommand("1");
  Server().DebugCommand("UserQueue");
  NetworkMessageRef waiting = Chat("waiting");
  // Removes the answers to the two commands, so only periodic output is left to search.
  lines_.clear();
  world_.Run(kSecond);
  // The line is written before the frame flushes the queue.
  Server().SendMessage(kPlayer, *waiting, kChatType, 0);
  Frame();
  // One waiting message with its estimated size, nothing in the guaranteed queue, and the two
  // drops counted above.
  const std::string expected = "Cas: Queue " + std::to_string(SizeOf(waiting)) +
                               " B (1) 0 B Guaranteed (0), Desync 0 Drops 2";
  EXPECT_NE(std::find(lines_.begin(), lines_.end(), expected), lines_.end()) << lines_.size();

  // Handing the role to the server's own number is how the test has the administrator leave.
  Server().SetAdministrator(kServerPlayerId);
  lines_.clear();
  // Three intervals of one second pass, each of which would have written a line before.
  RunSeconds(3);
  EXPECT_TRUE(lines_.empty());
}

// --- Drop report ---

TEST(NetDropsReportTest, ChangedCountsAreReportedEveryTenSecondsByReasonAndPlayer) {
  ManualNetClock clock(1);
  NetDropCounters drops(clock);
  NetDropsReport report;
  std::vector<std::string> lines;
  const auto write = [&](const std::string& line) { lines.push_back(line); };
  // Player 9 is left out although a drop is counted for it below: it adds to the total of 3 but
  // gets no line of its own.
  const std::vector<int32_t> players = {7, 8};

  // The first step only starts the interval. At 9999 ms nothing is written yet, at 10000 ms it is
  // due.
  report.Step(0, drops, players, write);
  drops.Count(DropSource::FromPlayer(7), network_drop_reason::kCrcMismatch);
  drops.Count(DropSource::FromPlayer(7), network_drop_reason::kNoFormat);
  drops.Count(DropSource::FromPlayer(9), network_drop_reason::kNoFormat);
  report.Step(9999, drops, players, write);
  EXPECT_TRUE(lines.empty());
  report.Step(10000, drops, players, write);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "NetDrops total=3 CRC_mismatch=1 no_format=2",
                       "NetDrops player=7 total=2 CRC_mismatch=1 no_format=1",
                   }));
  // Nothing changed: nothing written.
  lines.clear();
  // The interval has passed again, but with unchanged counts there is no report.
  report.Step(20000, drops, players, write);
  EXPECT_TRUE(lines.empty());
  drops.Count(DropSource::FromPlayer(8), network_drop_reason::kReplayed);
  // Counts add up over the whole run and are not reset by a report, so player 7 is listed again
  // with its old figures when player 8 has a new drop.
  report.Step(30000, drops, players, write);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "NetDrops total=4 CRC_mismatch=1 no_format=2 replayed_packet=1",
                       "NetDrops player=7 total=2 CRC_mismatch=1 no_format=1",
                       "NetDrops player=8 total=1 replayed_packet=1",
                   }));
}

// --- Estimates ---

TEST_F(ServerFrameTest, TheBandwidthEstimateFollowsTheMeasuredFigureTheShareAndTheBounds) {
  Server().SetBandwidthBounds(256000, 2147483647);
  EXPECT_EQ(Server().EstimatePlayerBandwidth(kLocalPlayerId, 4), 0x7FFFFFFF);
  // A player the session does not know counts as 100 measured.
  EXPECT_EQ(Server().EstimatePlayerBandwidth(40, 0), 100);
  // 32 is the second argument, 4, times eight bits: a share of 8000 bytes, which lifts the
  // measured 100.
  EXPECT_EQ(Server().EstimatePlayerBandwidth(40, 4), 256000 / 32);
  Server().DebugCommand("limitOut 16000");
  // 16000 bits are 2000 bytes, which is below the share of 8000 and so caps it. This limit is not
  // divided by 4.
  EXPECT_EQ(Server().EstimatePlayerBandwidth(40, 4), 2000);
  Server().SetBandwidthBounds(256000, 8000);
  // The upper bound of 8000 bits, 1000 bytes, is now the smallest figure and wins over both the
  // share and the commanded limit.
  EXPECT_EQ(Server().EstimatePlayerBandwidth(40, 4), 1000);
}

TEST_F(ServerFrameTest, MinutesLeftAreZeroUntilPlayingAndFifteenWithoutAnEnd) {
  EXPECT_EQ(Server().GetMinutesLeft(), 0);
  Server().SetState(NetworkServerState::Playing);
  EXPECT_EQ(Server().GetMinutesLeft(), 15);
  // Ten milliseconds are left, which still counts as one minute and not as none.
  Server().SetMissionEndTime(CurrentNetworkGameClock().NowMs() + 10);
  EXPECT_EQ(Server().GetMinutesLeft(), 1);
  // The 100 ms on top absorb the time that passes before the next line; without them the result,
  // which is rounded down, could be 19.
  Server().SetMissionEndTime(CurrentNetworkGameClock().NowMs() + 20 * 60000 + 100);
  EXPECT_EQ(Server().GetMinutesLeft(), 20);
}

// --- Players over the session ---

class ServerLoopbackTest : public ServerFrameTest {
 protected:
  // A raw remote that joins the session; the frame makes its record.
  int32_t Join(RawRemote& remote, int32_t base) {
    const std::optional<int32_t> id = session_test::JoinAsRawPlayer(world_, remote, base);
    EXPECT_TRUE(id);
    Frame();
    // A failed join gives -1, so the test goes on to fail on its own checks instead of reading an
    // empty optional.
    return id.value_or(-1);
  }
  void Send(RawRemote& remote, const std::vector<uint8_t>& packet) {
    // Every packet gets a new serial, also when the same bytes are sent again. The counter is
    // shared by all remotes that send through this method.
    remote.Send(packet, 0, NetAddress::Loopback(session_test::kServerPort), ++serial_);
  }
  // Opens what reached the remote.
  void Collect(RawRemote& remote, PlayerEnd& end) {
    for (const session_test::Received& datagram : remote.Take()) {
      if ((datagram.header.flags & net_flags::kSessionControl) != 0) continue;
      end.Open(datagram.body);
    }
  }

  uint32_t serial_ = 0;
};

TEST_F(ServerLoopbackTest, AJoiningPlayerGetsARecordAndServerTimeEveryFifteenSeconds) {
  NetClient client(world_.Environment());
  uint16_t port = session_test::kServerPort;
  NetClientLogin login;
  login.playerName = "Cas";
  login.versions = {62, 62, 0, 0, ""};
  ASSERT_EQ(client.Connect("", port, login), login_result::kAccepted);
  const int32_t id = client.GetPlayerId();
  Frame();
  const NetworkPlayerInfo* player = Server().FindPlayerInfo(id);
  ASSERT_NE(player, nullptr);
  // State 3 is the first in which the server lets ordinary messages through to the player.
  EXPECT_EQ(player->clientState, 3);
  EXPECT_TRUE(ReportHas("Session player " + std::to_string(id) + " created: Cas from"));

  PlayerEnd end(playerDrops_, world_.Clock(), id);
  NetworkMessageRef keepAlive = CreateNetworkMessage(kIgnoredType);
  ASSERT_NE(keepAlive, nullptr);
  // Built once and sent every second, so the player does not fall to the ten-second silence limit
  // during the 61 seconds of the test.
  const std::vector<uint8_t> alive = end.Packet(kIgnoredType, *keepAlive);
  PlayerIdentity identity;
  identity.dpnid = id;
  identity.name = "Cas";
  // The periodic player updates are sent for identities, and this frame makes none by itself, so
  // the test adds one.
  Server().Identities().push_back(identity);
  int seconds = 0;
  std::vector<int> serverTimeAt;
  std::vector<int> playerUpdateAt;
  RunSeconds(61, [&] {
    ++seconds;
    client.SendMsg(alive.data(), static_cast<int32_t>(alive.size()), nullptr, 0);
    // Counts taken before reading; a rise afterwards means that the message came in during this
    // second.
    const size_t times = end.Count(kServerTimeType);
    const size_t updates = end.Count(kPlayerUpdateType);
    client.ProcessUserMessages([&](const uint8_t* data, uint32_t size) {
      end.Open(std::vector<uint8_t>(data, data + size));
    });
    if (end.Count(kServerTimeType) > times) serverTimeAt.push_back(seconds);
    if (end.Count(kPlayerUpdateType) > updates) playerUpdateAt.push_back(seconds);
  });
  // Sent in the frame of second 15, read by the client a second later.
  EXPECT_EQ(serverTimeAt, (std::vector<int>{16, 31, 46, 61}));
  // Updates go out every 30 seconds, in seconds 30 and 60, and are read one second later.
  EXPECT_EQ(playerUpdateAt, (std::vector<int>{31, 61}));
  EXPECT_NE(Server().FindPlayerInfo(id), nullptr);
  EXPECT_EQ(Server().Drops().Total(), 0u);
  // The session's latency and throughput fed the identity's figures.
  EXPECT_GT(Server().FindIdentity(id)->avgBandwidth + Server().FindIdentity(id)->maxPing, 0);
}

TEST_F(ServerLoopbackTest, APlayerSilentForTenSecondsIsDisconnectedWithItsSessionPlayer) {
  RawRemote remote(world_, {kRemoteIp, 4001});
  const int32_t id = Join(remote, 100);
  ASSERT_NE(Server().FindPlayerInfo(id), nullptr);
  ASSERT_EQ(Server().Session()->PlayerCount(), 1);
  // Nine silent seconds are still allowed. The two that follow cross the limit of ten without the
  // test depending on the exact frame.
  RunSeconds(9);
  EXPECT_NE(Server().FindPlayerInfo(id), nullptr);
  RunSeconds(2);
  EXPECT_EQ(Server().FindPlayerInfo(id), nullptr);
  // The player must be gone from the session too, not only from the server's records.
  EXPECT_EQ(Server().Session()->PlayerCount(), 0);
}

TEST_F(ServerLoopbackTest, ATypeWithoutACaseIsPrintedAndAGarbagePacketIsDroppedAndReported) {
  RawRemote remote(world_, {kRemoteIp, 4002});
  const int32_t id = Join(remote, 100);
  PlayerEnd end(playerDrops_, world_.Clock(), id);
  NetworkMessageRef serverTime = CreateNetworkMessage(kServerTimeType);
  Send(remote, end.Packet(kServerTimeType, *serverTime));
  // The world has to run before the frame, or the packet is still on its way when the server
  // reads.
  world_.Run(kSecond);
  Frame();
  EXPECT_TRUE(ConsoleHas("Server: Unhandled user message ServerTime"));

  Send(remote, {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8});
  world_.Run(kSecond);
  Frame();
  EXPECT_EQ(Server().Drops().Total(), 1u);
  // A single garbage packet costs the player a counted drop, not the connection.
  EXPECT_NE(Server().FindPlayerInfo(id), nullptr);
  // Valid packets go on every second, because the player would otherwise be cut off for silence
  // before the ten seconds of the drop report are over.
  RunSeconds(9, [&] { Send(remote, end.Packet(kServerTimeType, *serverTime)); });
  const std::string player = std::to_string(id);
  EXPECT_TRUE(ReportHas("NetDrops total=1 CRC_mismatch=1"));
  EXPECT_TRUE(ReportHas("NetDrops player=" + player + " total=1 CRC_mismatch=1"));
}

TEST_F(ServerLoopbackTest, AtMost512PacketsOfAPlayerAreDecodedInOneFrame) {
  RawRemote busy(world_, {kRemoteIp, 4003});
  RawRemote quiet(world_, {kRemoteIp + 1, 4003});
  const int32_t busyId = Join(busy, 100);
  const int32_t quietId = Join(quiet, 200);
  PlayerEnd busyEnd(playerDrops_, world_.Clock(), busyId);
  PlayerEnd quietEnd(playerDrops_, world_.Clock(), quietId);
  NetworkMessageRef serverTime = CreateNetworkMessage(kServerTimeType);
  const std::vector<uint8_t> busyPacket = busyEnd.Packet(kServerTimeType, *serverTime);
  // 88 more than one frame will decode for a player.
  for (int n = 0; n < 600; ++n) Send(busy, busyPacket);
  // Sent directly and not through Send, so this remote starts with a serial of its own.
  quiet.Send(quietEnd.Packet(kServerTimeType, *serverTime), 0,
             NetAddress::Loopback(session_test::kServerPort), 1);
  world_.Run(kSecond);
  console_.clear();
  Server().OnSimulate();
  // Each decoded packet prints one line: 512 from the busy player and 1 from the quiet one, whom
  // the other's backlog does not hold up.
  EXPECT_EQ(console_.size(), 513u);
  console_.clear();
  Server().OnSimulate();
  // The packets over the cap were kept and not dropped: 600 less 512 leaves 88 for the second
  // frame.
  EXPECT_EQ(console_.size(), 88u);
}

TEST_F(ServerLoopbackTest, AnUnguaranteedContainerLargerThanADatagramReachesThePlayerWhole) {
  RawRemote remote(world_, {kRemoteIp, 4004});
  const int32_t id = Join(remote, 100);
  PlayerEnd end(playerDrops_, world_.Clock(), id);
  // Twenty texts of 200 characters make over 4000 bytes; the larger limit lets them go as one
  // container.
  Server().SetQueueLimits(1200, 100000);
  std::vector<NetworkMessageRef> chats;
  for (int n = 0; n < 20; ++n) {
    chats.push_back(Chat(std::string(200, static_cast<char>('a' + n))));
    ASSERT_EQ(Server().SendMessage(id, *chats.back(), kChatType, 0), 1);
  }
  Server().OnSimulateDone(0.0f);
  world_.Run(kSecond);
  // Promoted to guaranteed by the sender, it arrives in split parts.
  std::vector<uint8_t> joined;
  for (const session_test::Received& datagram : remote.Take()) {
    // Control datagrams belong to the session and hold no part of the container.
    if ((datagram.header.flags & net_flags::kSessionControl) != 0) continue;
    joined.insert(joined.end(), datagram.body.begin(), datagram.body.end());
  }
  EXPECT_FALSE(ReportHas("Message not sent"));
  // The parts are joined in the order they arrived and opened as one packet, which yields all 20
  // messages only if none is lost or misplaced.
  EXPECT_EQ(end.Open(joined), 20u);
}

}  // namespace

namespace {

// --- The dispatcher's entry and its routing patterns ---

class ServerDispatchTest : public ServerFrameTest {
 protected:
  ServerDispatchTest() {
    for (const auto& [id, state] :
         std::vector<std::pair<int32_t, int32_t>>{{10, 2}, {11, 3}, {12, 8}, {13, 10}, {14, 11}}) {
      // States 2, 3, 8, 10 and 11 lie on both sides of the thresholds that the relays use, 3 and
      // 10.
      Server().AddPlayer(id, "P" + std::to_string(id))->clientState = state;
    }
  }
  // Who has something queued, in player order.
  std::vector<int32_t> Queued() const {
    std::vector<int32_t> ids;
    for (const Ref<NetworkPlayerInfo>& player : server_->Players()) {
      // Looks at the guaranteed queue only. What the local player receives goes to the inbox and
      // has to be checked there.
      if (!player->guaranteedQueue.IsEmpty()) ids.push_back(static_cast<int32_t>(player->player));
    }
    return ids;
  }
};

// The type is passed apart from the body, so one chat message serves for all the cases; none of
// these paths reads it.
TEST_F(ServerDispatchTest, TheEntryLogsBadFormatsPrintsTypesWithoutACaseAndSkipsIgnoredOnes) {
  NetworkMessageRef message = Chat("any");
  const struct {
    int32_t type;
    const char* report;
    const char* console;
  } cases[] = {
      {300, "Server: Bad message 300() format", nullptr},
      {kServerTimeType, nullptr, "Server: Unhandled user message ServerTime"},
      {kPlayerUpdateType, nullptr, "Server: Unhandled user message PlayerUpdate"},
      {kIgnoredType, nullptr, nullptr},
      {232, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    log_.Clear();
    console_.clear();
    Server().OnMessage(11, *message, c.type);
    if (c.report != nullptr) {
      EXPECT_TRUE(ReportHas(c.report)) << c.type;
    }
    // Counting the lines also proves the silent cases: types 35 and 232 must print nothing at all,
    // and type 300 goes to the log only.
    EXPECT_EQ(console_.size(), c.console != nullptr ? 1u : 0u) << c.type;
    if (c.console != nullptr) {
      EXPECT_TRUE(ConsoleHas(c.console)) << c.type;
    }
  }
}

TEST_F(ServerDispatchTest, ALaterRowTakesOverItsTypeAndTheConsoleSwitchCopiesConsoleLines) {
  // Static so that the handler below can write to it without a capture.
  static int32_t handledFrom = 0;
  // Setting a row replaces the one in place, so the line about an unhandled message is no longer
  // printed for this type.
  Server().MessageTable().Set(kServerTimeType, [](NetworkServer&, int32_t from, NetworkMessage&,
                                                  int32_t) { handledFrom = from; });
  NetworkMessageRef message = Chat("any");
  Server().OnMessage(11, *message, kServerTimeType);
  EXPECT_EQ(handledFrom, 11);
  EXPECT_TRUE(console_.empty());

  std::vector<std::string> debugLines;
  Server().DebugSink() = [&](int32_t, const std::string& text) { debugLines.push_back(text); };
  Server().SetAdministrator(11);
  Server().DebugCommand("Console");
  // Drops the answer to the command itself, leaving only copied console lines.
  debugLines.clear();
  Server().OnMessage(11, *message, kPlayerUpdateType);
  EXPECT_EQ(debugLines, std::vector<std::string>{"Server: Unhandled user message PlayerUpdate"});
}

TEST_F(ServerDispatchTest, RelaysReachTheOtherPlayersFromTheirStateInListOrder) {
  const struct {
    const char* what;
    int32_t minState;
    bool exactPlaying;
    std::vector<int32_t> reached;
  } cases[] = {
      {"CONNECTED or later", 3, false, {12, 13, 14}},
      {"PLAYING or later", 10, false, {13, 14}},
      {"exactly PLAYING", 10, true, {13}},
  };
  for (const auto& c : cases) {
    // The players are kept from case to case, so their queues have to be emptied to show who was
    // reached this time.
    for (const Ref<NetworkPlayerInfo>& player : server_->Players()) player->guaranteedQueue.Clear();
    inbox_.deliveries.clear();
    NetworkMessageRef message = Chat("relayed");
    // Player 11 sends: it never gets its own message back.
    Server().Relay(11, *message, kChatType, c.minState, c.exactPlaying);
    // Player 10, in state 2, is below every threshold. Player 14, in state 11, is reached by both
    // "or later" cases but not by the exact one.
    EXPECT_EQ(Queued(), c.reached) << c.what;
    EXPECT_TRUE(inbox_.deliveries.empty()) << c.what;
  }
}

TEST_F(ServerDispatchTest, ADelayedRelayGoesToTheLocalPlayerAtOnceAndWaitsForPlayingOnes) {
  CreateLocalPlayer();
  NetworkMessageRef bow = CreateNetworkMessage(33);
  ASSERT_NE(bow, nullptr);
  Server().DelayedRelay(11, *bow, 33);
  ASSERT_EQ(inbox_.deliveries.size(), 1u);
  EXPECT_EQ(inbox_.deliveries[0].type, 33);
  for (const Ref<NetworkPlayerInfo>& player : server_->Players()) {
    // Player 13 is the only one in exactly state 10. For the others, the sender and the later
    // state 11 included, nothing is stored.
    const bool playing = player->player == 13;
    EXPECT_EQ(player->delayedMessages.size(), playing ? 1u : 0u) << player->player;
    EXPECT_TRUE(player->guaranteedQueue.IsEmpty());
  }
}

TEST_F(ServerDispatchTest, AMessageForAnObjectGoesToItsOwnerOrIsReportedUnknown) {
  // Creator and owner differ here: the id names 13, but the message has to go to 12.
  Server().AddObjectInfo(NetworkId(13, 5), 12);
  std::vector<NetworkId> unknown;
  Server().UnknownObjectReport() = [&](const NetworkId& id) { unknown.push_back(id); };
  NetworkMessageRef message = Chat("to the owner");
  Server().SendToObjectOwner(NetworkId(13, 5), *message, kChatType);
  // No owner is registered for this id, so the message is reported and not sent to the creator
  // instead.
  Server().SendToObjectOwner(NetworkId(13, 6), *message, kChatType);
  EXPECT_EQ(Queued(), std::vector<int32_t>{12});
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].id, 6);
}

}  // namespace
