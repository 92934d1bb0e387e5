// The server's chat part on a simulated server: who gets chat, radio and
// marker messages, what the server replaces in them before anyone sees
// them, the relays only the server's own player may send, sounds by
// distance, transmitter chat by frequency, voice pairing by the observed
// addresses, script-addressed messages and the join-in-progress list.

#include "network/server/server_chat.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/formats/system/connection_messages.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/formats/system/mission_and_file_transfer_messages.h"
#include "network/formats/system/player_action_messages.h"
#include "network/formats/system/script_and_action_messages.h"
#include "network/formats/system/weapon_fire_messages.h"
#include "network/manager/local_client_link.h"
#include "network/messages/player_identity.h"
#include "network/messages/script_value.h"
#include "network/server/chat_text.h"
#include "network/server/disabled_chat_channels.h"
#include "network/server/person_positions.h"
#include "network/server/public_variable_handlers.h"
#include "network/server/radio_channels.h"
#include "tests/network/server/support/simulated_server.h"
#include "tests/support/recording_frame_functions.h"

namespace server_chat_test {

// The ids ascend in the order Reached() walks them, so each expected vector in these tests is
// written in this order. The constructor gives them different client states: kA is only CONNECTED,
// kB, kC and kAdmin are PLAYING, and kLoading stays below CONNECTED, so one relay shows which
// threshold it uses.
constexpr int32_t kA = 10;
constexpr int32_t kB = 11;
constexpr int32_t kC = 12;
constexpr int32_t kAdmin = 13;
constexpr int32_t kLoading = 14;

// Client states are ordered numbers, and several relays ask for "this state or later". A player at
// 8 therefore passes a check for 3 or 8 and fails one for 10.
constexpr int32_t kConnected = 3;
constexpr int32_t kMissionReceived = 8;
constexpr int32_t kPlaying = 10;

// The player id serves as the creator, so every player has a distinct person. AddPlayer stores the
// same value in the record, which is what lets a message's unit list lead back to a player; a unit
// such as {77, 1} leads to nobody.
NetworkId PersonOf(int32_t player) {
  return {player, 1};
}

// Stands in for the world's knowledge of persons. A player without an entry has no position at
// all, which is different from standing at the origin.
class ChatTestPositions final : public IPersonPositions {
 public:
  std::optional<Vector3> PersonPosition(int32_t player) override {
    const auto found = positions.find(player);
    if (found == positions.end()) return std::nullopt;
    return found->second;
  }
  // Gives one answer for every player and object, and keeps the margin so that a test can check
  // how much slack the server asked for.
  std::optional<bool> CanReach(int32_t, const NetworkId&, float margin) override {
    lastMargin = margin;
    return reaches;
  }
  std::map<int32_t, Vector3> positions;
  // Three states: empty means the question cannot be answered, and the server must treat that as a
  // refusal, not as consent. Tests that want a phase accepted set it to true first.
  std::optional<bool> reaches;
  float lastMargin = 0.0f;
};

// Keyed by the custom channel's own number, not by the chat channel. Chat on channel 7 looks up
// number 1 here, so a test that fills units[1] is setting up channel 7.
class ChatTestRadio final : public IRadioChannels {
 public:
  std::optional<std::vector<NetworkId>> ChannelUnits(int32_t custom) override {
    const auto found = units.find(custom);
    if (found == units.end()) return std::nullopt;
    return found->second;
  }
  std::map<int32_t, std::vector<NetworkId>> units;
};

// Takes the place of the server's own client. What the server sends to its own player lands here,
// so Reached() cannot show it and tests compare `types` directly.
class ChatTestInbox final : public LocalClientInbox {
 public:
  void DeliverFromServer(NetworkMessage&, int32_t type) override { types.push_back(type); }
  std::vector<int32_t> types;
};

// Knows one name at a time. A test changes `handled` between two dispatches of the same message to
// turn a refusal into a delivery.
class ChatTestHandlers final : public IPublicVariableHandlers {
 public:
  bool HasHandler(std::string_view name) override { return name == handled; }
  std::string handled;
};

// The chat lines the anti-cheat component was given.
class ChatTestAntiCheat final : public IAntiCheat {
 public:
  // The defaulted comparison lets a test compare the whole vector at once, which checks the order
  // of the lines as well as their content.
  struct Line {
    int32_t player;
    int32_t channel;
    std::string text;
    bool operator==(const Line&) const = default;
  };
  bool Start() override { return true; }
  void Shutdown() override {}
  // Answering false leaves both output arguments untouched and means no kick is pending, so a
  // player missing from a test's result was not removed by this component.
  bool TakeKickRequest(int32_t&, std::string&) override { return false; }
  void ChatLine(int32_t player, int32_t channel, const std::string& text) override {
    lines.push_back({player, channel, text});
  }
  std::vector<Line> lines;
};

class ServerChatTest : public ::testing::Test {
 protected:
  // The environment gets plain pointers to members of this fixture. They are declared before
  // simulated_, so they are constructed before the server and destroyed after it; moving one below
  // simulated_ would break that.
  ServerChatTest()
      : simulated_("vorn_server_chat_test", 16, [this](ServerEnvironment& environment) {
          environment.game.personPositions = &positions_;
          environment.game.radioChannels = &radio_;
          environment.services.antiCheat = &antiCheat_;
          environment.game.disabledChatChannels = &disabledChannels_;
        }) {
    Server().SetLocalClientInbox(&inbox_);
    Server().SetState(NetworkServerState::Playing);
    // The server's own player already has a record once the server is created, so it is only
    // raised to PLAYING here. The remote players below have to be added.
    Server().FindPlayerInfo(kLocalPlayerId)->clientState = kPlaying;
    // The sink receives a view, so the line is copied into a string that outlasts the call.
    Chat().SetAdminLog([this](std::string_view line) { adminLog_.emplace_back(line); });
    AddPlayer(kA, "Alice", kConnected);
    AddPlayer(kB, "Bob", kPlaying);
    AddPlayer(kC, "Carol", kPlaying);
    AddPlayer(kAdmin, "Dana", kPlaying);
    // State 2 is below CONNECTED, so relays with a state threshold pass this player by. Tests that
    // need it to receive something raise its state or address it through SendInitialState.
    AddPlayer(kLoading, "Eve", 2);
    Server().SetAdministrator(kAdmin);
    // Must come last: whatever the setup itself queued is dropped, so every test starts from empty
    // queues and zero byte counts.
    ClearReceived();
  }
  // Runs before any member is destroyed, so the server is still there to be told to let go of the
  // inbox.
  ~ServerChatTest() override { Server().SetLocalClientInbox(nullptr); }

  NetworkServer& Server() { return *simulated_.server; }
  ServerChat& Chat() { return *Server().Chat(); }

  // Does what a completed login leaves behind: a record and an identity. The identity matters,
  // because chat from a player with a record alone is dropped as kNotLoggedIn. Tests of that case
  // call Server().AddPlayer directly. The id "uid-Alice" made here is what the admin log shows.
  void AddPlayer(int32_t id, const std::string& name, int32_t state) {
    NetworkPlayerInfo* const record = Server().AddPlayer(id, name);
    record->clientState = state;
    record->person = PersonOf(id);
    PlayerIdentity identity;
    identity.dpnid = id;
    identity.name = RString(name.c_str());
    identity.id = RString(("uid-" + name).c_str());
    Server().Identities().push_back(identity);
  }

  // The types each remote player was sent since the last clear.
  std::vector<int32_t> Received(int32_t player) {
    std::vector<int32_t> types;
    // The server's own player is served through the inbox, so its types come from there and no
    // queue is read.
    if (player == kLocalPlayerId) return inbox_.types;
    const NetworkPlayerInfo* const record = Server().FindPlayerInfo(player);
    // Guaranteed messages are listed first and the others after them. Within one queue the order
    // is the order of sending; between the two queues it says nothing about which was sent
    // earlier.
    for (const NetworkMessageQueue* queue : {&record->guaranteedQueue, &record->nonGuaranteedQueue})
      for (int i = 0; i < queue->Size(); ++i) types.push_back((*queue)[i].type);
    return types;
  }
  // Looks only at the guaranteed queue, so an animation phase sent unguaranteed is not found here.
  // The result is null for an empty queue, and otherwise borrowed from it: use it before
  // ClearReceived.
  const NetworkMessage* LastReceived(int32_t player) {
    const NetworkPlayerInfo* const record = Server().FindPlayerInfo(player);
    const NetworkMessageQueue& queue = record->guaranteedQueue;
    return queue.IsEmpty() ? nullptr : queue[queue.Size() - 1].message.Get();
  }
  // The players other than player 2 that were sent anything.
  std::vector<int32_t> Reached() {
    // Goes through the fixed list of ids, not the server's records. A player a test adds itself,
    // such as kNewcomer, does not show up even if something was sent to it.
    std::vector<int32_t> reached;
    for (const int32_t id : {kA, kB, kC, kAdmin, kLoading})
      if (!Received(id).empty()) reached.push_back(id);
    return reached;
  }
  // The byte totals are reset together with the queues because the size tests compare them
  // exactly. Drop counts, the admin log and the anti-cheat lines are kept, so a test that loops
  // over cases has to compare a count before and after.
  void ClearReceived() {
    inbox_.types.clear();
    for (const Ref<NetworkPlayerInfo>& player : Server().Players()) {
      player->guaranteedQueue.Clear();
      player->nonGuaranteedQueue.Clear();
      player->guaranteedBytes = player->nonGuaranteedBytes = 0;
    }
  }
  // The count runs over the whole test for one player and one reason. A message dropped for
  // another reason leaves it unchanged, so checking it also shows which rule refused the message.
  uint64_t Dropped(int32_t player, const char* reason) {
    return Server().Drops().For(DropSource::FromPlayer(static_cast<uint32_t>(player)), reason);
  }

  // Hands the message in as if `from` had sent it, with the type the message itself reports. Tests
  // that create a message by number call OnMessage and pass that number instead.
  void Dispatch(int32_t from, NetworkMessage& message) {
    Server().OnMessage(from, message, message.GetNMType());
  }

  // The name is deliberately nobody's: the server has to replace it with the sender's own. The
  // sender field is left unset, and a test that forges one sets it afterwards.
  Ref<NetworkMessageChat> MakeChat(int32_t channel, std::vector<NetworkId> units = {},
                                   const char* text = "hello") {
    Ref<NetworkMessageChat> chat(new NetworkMessageChat);
    chat->channel = channel;
    for (const NetworkId& unit : units) chat->units.Add(unit.ToRef());
    chat->name = "whoever";
    chat->text = text;
    return chat;
  }

  // Declared first so that the recording and the report setting are in place before the server is
  // built and stay until it has been destroyed.
  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  ChatTestPositions positions_;
  ChatTestRadio radio_;
  ChatTestInbox inbox_;
  ChatTestAntiCheat antiCheat_;
  ServerDisabledChatChannels disabledChannels_;
  vorn::test::SimulatedServer simulated_;
  std::vector<std::string> adminLog_;
};

// --- Chat routing ---

struct ChatRoute {
  // One row of the routing table. `what` names the row when it fails, and `reached` leaves out the
  // server's own player because Reached() does.
  const char* what;
  int32_t sender;
  int32_t channel;
  std::vector<NetworkId> units;
  std::vector<int32_t> reached;
};

TEST_F(ServerChatTest, ChatReachesThePlayersItsChannelOrUnitListNames) {
  // Three units, one recipient: kB is PLAYING, kLoading is below the state chat needs, and {77, 1}
  // is no player's person. The row for channel 7 therefore expects kB alone, although the message
  // itself names no units.
  radio_.units[1] = {PersonOf(kB), PersonOf(kLoading), {77, 1}};
  // kA sends eight of these lines while the clock stands still, which stays under the burst of ten
  // that the rate limit allows. Several more rows from kA could be dropped for their rate and fail
  // for a reason that has nothing to do with routing.
  const std::vector<ChatRoute> routes = {
      {"global from a player", kA, 0, {}, {}},
      {"global from the administrator", kAdmin, 0, {}, {kA, kB, kC}},
      {"channel 17 from a player", kB, 17, {}, {}},
      {"channel 17 from the administrator", kAdmin, 17, {}, {kA, kB, kC}},
      {"global from a player naming units", kA, 0, {PersonOf(kB)}, {}},
      {"side channel naming one unit", kA, 3, {PersonOf(kC)}, {kC}},
      {"side channel naming a loading player", kA, 3, {PersonOf(kLoading)}, {}},
      {"side channel naming nobody", kA, 3, {}, {}},
      {"custom radio channel", kA, 7, {}, {kB}},
      {"custom radio channel the world does not know", kA, 8, {}, {}},
      {"unknown channel", kA, 40, {}, {}},
  };
  for (const ChatRoute& route : routes) {
    ClearReceived();
    Ref<NetworkMessageChat> chat = MakeChat(route.channel, route.units);
    Dispatch(route.sender, *chat);
    EXPECT_EQ(Reached(), route.reached) << route.what;
  }
}

TEST_F(ServerChatTest, TheAdministratorsGlobalChatAlsoReachesTheServersPlayer) {
  Ref<NetworkMessageChat> chat = MakeChat(0);
  Dispatch(kAdmin, *chat);
  EXPECT_EQ(inbox_.types, std::vector<int32_t>{15});
  // The recipient list leaves out the player it is asked for, here the server's own, and also
  // kLoading. kA is in it, so being CONNECTED is enough for global chat.
  EXPECT_EQ(Chat().GetChannelRecipients(kLocalPlayerId, 0),
            (std::vector<int32_t>{kA, kB, kC, kAdmin}));
}

TEST_F(ServerChatTest, EveryRecipientQueuesTheVeryMessageAtItsFullSize) {
  Ref<NetworkMessageChat> chat = MakeChat(0);
  Dispatch(kAdmin, *chat);
  // Measured after the dispatch on purpose. The relay replaces the name "whoever" with "Dana", so
  // an estimate taken before it could differ from the size that was queued.
  const int size = EstimateSize(*chat, 15);
  ASSERT_GT(size, 0);
  for (const int32_t id : {kA, kB, kC}) {
    const NetworkPlayerInfo* const record = Server().FindPlayerInfo(id);
    ASSERT_EQ(record->guaranteedQueue.Size(), 1) << id;
    // Compares addresses: all recipients share one message object instead of copies. A relay that
    // changes a message for one recipient must therefore make a separate message, as transmitter
    // chat does.
    EXPECT_EQ(record->guaranteedQueue[0].message.Get(), chat.Get()) << id;
    EXPECT_EQ(record->guaranteedBytes, size) << id;
  }
  EXPECT_EQ(chat->encodedSize, size) << "the flush packs containers by it";
}

TEST_F(ServerChatTest, TheServersOwnPlayerAmongTheRecipientsLeavesTheSizeForTheOthers) {
  Ref<NetworkMessageChat> chat = MakeChat(0);
  // Can be measured beforehand here, because SendToEach is called directly and the chat part does
  // not rewrite the name on the way.
  const int size = EstimateSize(*chat, 15);
  // The server's own player stands between two remote ones, so the size is checked both for a
  // recipient handled before it and for one handled after it.
  Server().SendToEach(std::vector<int32_t>{kA, kLocalPlayerId, kB}, *chat, 15,
                      network_send_flag::kGuaranteed);
  EXPECT_EQ(inbox_.types, std::vector<int32_t>{15});
  EXPECT_EQ(Server().FindPlayerInfo(kA)->guaranteedBytes, size);
  EXPECT_EQ(Server().FindPlayerInfo(kB)->guaranteedBytes, size);
  EXPECT_EQ(chat->encodedSize, size);
}

TEST_F(ServerChatTest, LocalizedChatRoutesLikeChat) {
  // Created by number and left at its defaults, the message is treated like one on a global
  // channel: refused from kA, relayed from the administrator.
  NetworkMessageRef chat = CreateNetworkMessage(102);
  ASSERT_TRUE(chat);
  Server().OnMessage(kA, *chat, 102);
  EXPECT_TRUE(Reached().empty());
  Server().OnMessage(kAdmin, *chat, 102);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kA, kB, kC}));
}

TEST_F(ServerChatTest, RadioMessagesAndMarkersRouteByTheirUnitsBeyondTheGlobalChannels) {
  // Custom channel 1 holds kB, yet the message names kC and only kC is reached. A radio message
  // goes by its own unit list, where a chat line on channel 7 would have gone by the channel's
  // units.
  radio_.units[1] = {PersonOf(kB)};
  Ref<NetworkMessageRadioChat> radio(new NetworkMessageRadioChat);
  radio->channel = 7;
  radio->units.Add(PersonOf(kC).ToRef());
  Dispatch(kA, *radio);
  EXPECT_EQ(Reached(), std::vector<int32_t>{kC});
}

// Only the administrator and the server's player speak on the global
// channels; anyone else's radio message there reaches nobody and is counted.
TEST_F(ServerChatTest, APlayersRadioMessageOnAGlobalChannelIsRefusedAndCounted) {
  // `refused` is how much the drop count grows by this one case, not its total. kA is refused
  // three times in a row, so a total would be 1, 2 and 3.
  struct Case {
    int32_t sender;
    int32_t channel;
    bool wave;
    std::vector<int32_t> reached;
    uint64_t refused;
  };
  const Case cases[] = {
      {kA, 0, false, {}, 1},
      {kA, 17, false, {}, 1},
      {kA, 0, true, {}, 1},
      {kAdmin, 0, false, {kA, kB, kC}, 0},
      {kAdmin, 17, true, {kA, kB, kC}, 0},
  };
  for (const Case& c : cases) {
    ClearReceived();
    const uint64_t before = Dropped(c.sender, chat_drop_reason::kGlobalChannel);
    NetworkMessageRef message;
    if (c.wave) {
      Ref<NetworkMessageRadioChatWave> wave(new NetworkMessageRadioChatWave);
      wave->channel = c.channel;
      // Naming kB changes nothing on a global channel: a player's message still reaches nobody,
      // and the administrator's still goes to kA, kB and kC.
      wave->units.Add(PersonOf(kB).ToRef());
      // The second reference keeps the message alive when `wave` goes out of scope at the end of
      // the branch; the dispatch comes after that.
      message = NetworkMessageRef(wave.Get());
    } else {
      Ref<NetworkMessageRadioChat> radio(new NetworkMessageRadioChat);
      radio->channel = c.channel;
      radio->units.Add(PersonOf(kB).ToRef());
      radio->text = "over";
      message = NetworkMessageRef(radio.Get());
    }
    Dispatch(c.sender, *message);
    EXPECT_EQ(Reached(), c.reached) << c.sender << " on " << c.channel;
    EXPECT_EQ(Dropped(c.sender, chat_drop_reason::kGlobalChannel) - before, c.refused)
        << c.sender << " on " << c.channel;
  }
}

TEST_F(ServerChatTest, ChatOnAChannelTheMissionDisabledIsRefusedAndCountedOnly) {
  // Disabling one channel leaves its neighbours alone: the third case sends on channel 4 and
  // arrives. The administrator gets no exception, unlike on the global channels.
  disabledChannels_.Disable(3);
  struct Case {
    const char* what;
    int32_t sender;
    int32_t channel;
    std::vector<int32_t> reached;
    uint64_t refused;
  };
  const Case cases[] = {
      {"a player on the disabled side channel", kA, 3, {}, 1},
      {"the administrator on it", kAdmin, 3, {}, 1},
      {"a player on another side channel", kA, 4, {kC}, 0},
  };
  for (const Case& c : cases) {
    ClearReceived();
    const uint64_t before = Dropped(c.sender, chat_drop_reason::kDisabledChannel);
    Ref<NetworkMessageChat> chat = MakeChat(c.channel, {PersonOf(kC)});
    Dispatch(c.sender, *chat);
    EXPECT_EQ(Reached(), c.reached) << c.what;
    EXPECT_EQ(Dropped(c.sender, chat_drop_reason::kDisabledChannel) - before, c.refused) << c.what;
  }
  // Only the relayed line is logged.
  EXPECT_EQ(adminLog_.size(), 1u);
}

// --- What the server replaces in a chat line ---

TEST_F(ServerChatTest, AForgedNameAndSenderAreReplacedBeforeRelayAndLog) {
  Ref<NetworkMessageChat> chat = MakeChat(3, {PersonOf(kB)});
  // Both fields a client could use to pose as someone else are forged. The relayed line must carry
  // the name and person the server has on record for kA, and the log must quote the same name.
  chat->name = "Dana (admin)";
  chat->sender = PersonOf(kB).ToRef();
  Dispatch(kA, *chat);
  const auto* relayed = dynamic_cast<const NetworkChatRecord*>(LastReceived(kB));
  // Null means that nothing was queued or that it was of another type. The test must stop here,
  // since the next lines read through the pointer.
  ASSERT_NE(relayed, nullptr);
  EXPECT_STREQ(relayed->name.CStr(), "Alice");
  EXPECT_EQ(relayed->sender, PersonOf(kA).ToRef());
  ASSERT_EQ(adminLog_.size(), 1u);
  EXPECT_EQ(adminLog_[0], "Chat(\"Alice\"(id=uid-Alice)): hello");
}

// A receiver speaks a radio sentence with the sender unit's voice: a
// client must not make another player's person say it.
TEST_F(ServerChatTest, ARadioMessageGoesOutFromTheSendersOwnPersonWithItsTextCut) {
  Ref<NetworkMessageRadioChat> radio(new NetworkMessageRadioChat);
  radio->channel = 5;
  radio->sender = PersonOf(kB).ToRef();
  radio->units.Add(PersonOf(kC).ToRef());
  // 400 characters is well past the limit, so the relayed text must be exactly the first
  // kChatTextLimit of them.
  radio->text = RString(std::string(400, 'x').c_str());
  Dispatch(kA, *radio);
  const auto* relayed = dynamic_cast<const NetworkRadioChatRecord*>(LastReceived(kC));
  ASSERT_NE(relayed, nullptr);
  EXPECT_EQ(relayed->sender, PersonOf(kA).ToRef());
  EXPECT_EQ(std::string(relayed->text.CStr()), std::string(kChatTextLimit, 'x'));

  // The wave variant is a message type of its own, so its sender is checked separately. No
  // clearing is needed in between: LastReceived takes the newest entry of kC's queue.
  Ref<NetworkMessageRadioChatWave> wave(new NetworkMessageRadioChatWave);
  wave->channel = 5;
  wave->sender = PersonOf(kB).ToRef();
  wave->units.Add(PersonOf(kC).ToRef());
  wave->wave = "#hello";
  Dispatch(kA, *wave);
  const auto* relayedWave = dynamic_cast<const NetworkRadioChatWaveRecord*>(LastReceived(kC));
  ASSERT_NE(relayedWave, nullptr);
  EXPECT_EQ(relayedWave->sender, PersonOf(kA).ToRef());
}

TEST_F(ServerChatTest, ARadioMessageBeforeTheLoginIsAcceptedReachesNobody) {
  constexpr int32_t kNewcomer = 15;
  // Goes around the fixture's AddPlayer so that there is a record but no identity. The message is
  // counted as kNotLoggedIn even though channel 0 would be closed to an ordinary player as well.
  NetworkPlayerInfo* const record = Server().AddPlayer(kNewcomer, "Newcomer");
  record->clientState = kConnected;
  record->person = PersonOf(kNewcomer);
  Ref<NetworkMessageRadioChat> radio(new NetworkMessageRadioChat);
  radio->channel = 0;
  radio->text = "over";
  Dispatch(kNewcomer, *radio);
  EXPECT_TRUE(Reached().empty());
  EXPECT_EQ(Dropped(kNewcomer, chat_drop_reason::kNotLoggedIn), 1u);
}

// A record exists from the connection on; the identity only once the
// ticket, the ban list and the custom files let the login through.
TEST_F(ServerChatTest, ChatBeforeTheLoginIsAcceptedReachesNobodyUntilTheIdentityExists) {
  constexpr int32_t kNewcomer = 15;
  NetworkPlayerInfo* const record = Server().AddPlayer(kNewcomer, "Newcomer");
  record->clientState = kConnected;
  record->person = PersonOf(kNewcomer);

  // An empty line to no units on channel 1 is what clients send while logging in. It reaches
  // nobody, so it must not be counted as a fault, unlike the two lines with text below.
  Ref<NetworkMessageChat> padding = MakeChat(1, {}, "");
  Dispatch(kNewcomer, *padding);
  EXPECT_EQ(Dropped(kNewcomer, chat_drop_reason::kNotLoggedIn), 0u) << "login padding is no fault";
  // Channel 0 would go to everyone and channel 3 to the named unit; neither may work around the
  // missing identity. Each adds one drop, which gives the 2 checked after the loop.
  for (const int32_t channel : {0, 3}) {
    Ref<NetworkMessageChat> chat = MakeChat(channel, {PersonOf(kB)});
    Dispatch(kNewcomer, *chat);
    EXPECT_TRUE(Reached().empty()) << channel;
    EXPECT_TRUE(inbox_.types.empty()) << channel;
  }
  EXPECT_EQ(Dropped(kNewcomer, chat_drop_reason::kNotLoggedIn), 2u);
  EXPECT_TRUE(adminLog_.empty());
  EXPECT_TRUE(antiCheat_.lines.empty());

  // The identity is the only thing that changes. The record, its state and the kind of line stay
  // the same, so the delivery that follows shows that the identity was what was missing.
  PlayerIdentity identity;
  identity.dpnid = kNewcomer;
  identity.name = "Newcomer";
  identity.id = "uid-Newcomer";
  Server().Identities().push_back(identity);
  Ref<NetworkMessageChat> chat = MakeChat(3, {PersonOf(kB)});
  Dispatch(kNewcomer, *chat);
  EXPECT_EQ(Reached(), std::vector<int32_t>{kB});
  ASSERT_EQ(adminLog_.size(), 1u);
  EXPECT_EQ(adminLog_[0], "Chat(\"Newcomer\"(id=uid-Newcomer)): hello");
}

TEST_F(ServerChatTest, TextIsCutTo150CharactersAndLoggedOnOneLine) {
  // These are 19 one-byte characters, with the carriage return and line feed counted. The loop
  // adds two-byte ones until there are 401 bytes, or 210 characters, so the text is over the limit
  // by either measure.
  std::string longText = "line one\r\nline two ";
  while (longText.size() < 400) longText += "\xC3\xA9";  // two bytes, one character
  Ref<NetworkMessageChat> chat = MakeChat(3, {PersonOf(kB)}, longText.c_str());
  Dispatch(kA, *chat);
  const auto* relayed = dynamic_cast<const NetworkChatRecord*>(LastReceived(kB));
  ASSERT_NE(relayed, nullptr);
  const std::string text = relayed->text.CStr();
  EXPECT_EQ(text.substr(0, 19), "line one\r\nline two ");
  // 150 characters are the 19 plain ones and 131 of two bytes: 19 + 262 = 281 bytes. A cut at 150
  // bytes would give a much shorter text and could split a character.
  EXPECT_EQ(text.size(), 19u + 2u * (150u - 19u)) << "cut by characters, never inside one";
  ASSERT_EQ(adminLog_.size(), 1u);
  // The line breaks are removed from the logged copy only, so one chat line cannot pass for two
  // log entries. The relayed text above still contains them.
  EXPECT_EQ(adminLog_[0].find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(adminLog_[0].find("line oneline two"), std::string::npos);
}

TEST_F(ServerChatTest, Channel17AndEmptyTextStayOutOfTheAdminLog) {
  // The administrator sends both lines because a player's line on these channels would be refused,
  // and an empty log would then prove nothing about channel 17 or empty text.
  Ref<NetworkMessageChat> hidden = MakeChat(17);
  Dispatch(kAdmin, *hidden);
  Ref<NetworkMessageChat> empty = MakeChat(0, {}, "");
  Dispatch(kAdmin, *empty);
  EXPECT_TRUE(adminLog_.empty());
  Ref<NetworkMessageChat> shown = MakeChat(0);
  Dispatch(kAdmin, *shown);
  EXPECT_EQ(adminLog_.size(), 1u);
}

TEST_F(ServerChatTest, TheAntiCheatComponentGetsEveryChatLineAsRelayed) {
  std::string longText(200, 'x');
  // The component must see the text after the cut, 150 characters of the 200, so that it judges
  // what the other players see.
  Ref<NetworkMessageChat> cut = MakeChat(3, {PersonOf(kB)}, longText.c_str());
  Dispatch(kA, *cut);
  // Channel 17 and an empty text are both left out of the admin log, but the anti-cheat component
  // still gets the line.
  Ref<NetworkMessageChat> hidden = MakeChat(17, {}, "");
  Dispatch(kAdmin, *hidden);
  Ref<NetworkMessageChat> server = MakeChat(0, {}, "from the server");
  Dispatch(kLocalPlayerId, *server);
  const std::vector<ChatTestAntiCheat::Line> expected = {
      {kA, 3, std::string(150, 'x')}, {kAdmin, 17, ""}, {kLocalPlayerId, 0, "from the server"}};
  EXPECT_EQ(antiCheat_.lines, expected);
}

TEST_F(ServerChatTest, TheAntiCheatComponentGetsNoBankCountLocalizedChatOrDroppedLine) {
  Ref<NetworkMessageChat> count = MakeChat(-5);
  Dispatch(kA, *count);
  NetworkMessageRef localized = CreateNetworkMessage(102);
  ASSERT_TRUE(localized);
  Server().OnMessage(kAdmin, *localized, 102);
  // kC has sent nothing so far, so it has its whole burst: ten lines pass and the eleventh is
  // dropped. The total of 10 also shows that the count and the localized message before it added
  // none.
  for (int i = 0; i < 11; ++i) {
    Ref<NetworkMessageChat> chat = MakeChat(3, {PersonOf(kB)});
    Dispatch(kC, *chat);
  }
  EXPECT_EQ(antiCheat_.lines.size(), 10u) << "only the lines the rate let through";
}

TEST_F(ServerChatTest, ANegativeChannelIsABankCountAndReachesNobody) {
  // kB is named so that a server which routed this like ordinary chat would deliver it and fail
  // the test. The sign of the channel has to be looked at before the units.
  Ref<NetworkMessageChat> count = MakeChat(-5, {PersonOf(kB)});
  Dispatch(kA, *count);
  EXPECT_TRUE(Reached().empty());
  EXPECT_TRUE(adminLog_.empty());
  EXPECT_NE(Server().FindPlayerInfo(kA), nullptr) << "the count the stand-in takes kicks nobody";
}

TEST_F(ServerChatTest, ChatPastTenInABurstIsDroppedUntilTheRateAllowsMore) {
  for (int i = 0; i < 12; ++i) {
    Ref<NetworkMessageChat> chat = MakeChat(3, {PersonOf(kB)});
    Dispatch(kA, *chat);
  }
  EXPECT_EQ(Received(kB).size(), 10u);
  EXPECT_EQ(Dropped(kA, chat_drop_reason::kChatRate), 2u);
  // The clock counts microseconds, so this is one second. At 5 lines a second it gives back five
  // of the ten spent, and the sixth line below is dropped.
  simulated_.clock.Advance(1000000);
  ClearReceived();
  for (int i = 0; i < 6; ++i) {
    Ref<NetworkMessageChat> chat = MakeChat(3, {PersonOf(kB)});
    Dispatch(kA, *chat);
  }
  EXPECT_EQ(Received(kB).size(), 5u) << "5 a second";
  // The queue is not cleared first: the 5 lines from before and these 20 make the 25 expected.
  // They all come at one moment, which would be far past a player's burst.
  for (int i = 0; i < 20; ++i) {
    Ref<NetworkMessageChat> chat = MakeChat(0);
    Dispatch(kLocalPlayerId, *chat);
  }
  EXPECT_EQ(Received(kB).size(), 25u) << "the server's own player is not limited";
}

TEST_F(ServerChatTest, EmptyLinesToNobodyLeaveTheAllowanceWhileEmptyLinesToSomeoneSpendIt) {
  // What every client sends as it logs in: up to 19 empty lines on channel 1.
  for (int i = 0; i < 19; ++i) {
    Ref<NetworkMessageChat> padding = MakeChat(1, {}, "");
    Dispatch(kA, *padding);
  }
  EXPECT_EQ(Dropped(kA, chat_drop_reason::kChatRate), 0u);
  for (int i = 0; i < 10; ++i) {
    Ref<NetworkMessageChat> chat = MakeChat(3, {PersonOf(kB)});
    Dispatch(kA, *chat);
  }
  EXPECT_EQ(Received(kB).size(), 10u) << "the whole burst is left for typed lines";

  // Ten seconds at 5 a second would allow 50 lines, but the allowance never grows beyond the burst
  // of ten. Of the 12 that follow, two are still dropped.
  simulated_.clock.Advance(10000000);
  ClearReceived();
  for (int i = 0; i < 12; ++i) {
    Ref<NetworkMessageChat> empty = MakeChat(3, {PersonOf(kB)}, "");
    Dispatch(kA, *empty);
  }
  EXPECT_EQ(Received(kB).size(), 10u) << "an empty line that is relayed is limited";
  EXPECT_EQ(Dropped(kA, chat_drop_reason::kChatRate), 2u);
}

// --- Relays only the server's own player may send ---

TEST_F(ServerChatTest, LocalOnlyRelaysFromARemotePlayerReachNobodyAndAreCounted) {
  // kB is PLAYING and logged in, so only the rule about the sender can stop these. The join list
  // must stay empty too: a refused message kept there would be sent to everyone who joins later.
  for (const int32_t type : {22, 122, 150, 142, 143, 144, 145, 146, 211, 212, 213, 214}) {
    ClearReceived();
    const uint64_t before = Dropped(kB, chat_drop_reason::kServerOnly);
    NetworkMessageRef message = CreateNetworkMessage(type);
    ASSERT_TRUE(message) << type;
    Server().OnMessage(kB, *message, type);
    EXPECT_TRUE(Reached().empty()) << type;
    EXPECT_TRUE(inbox_.types.empty()) << type;
    EXPECT_EQ(Dropped(kB, chat_drop_reason::kServerOnly), before + 1) << type;
    EXPECT_TRUE(Chat().JoinList().Entries().empty()) << type;
  }
}

TEST_F(ServerChatTest, TheServersPlayerRelaysThemByClientState) {
  struct Relay {
    int32_t type;
    std::vector<int32_t> reached;
  };
  // At state 8 kA tells the thresholds apart: it passes for 22 and 142 and fails for 211, which
  // needs 10. kLoading at state 2 fails all three.
  Server().FindPlayerInfo(kA)->clientState = kMissionReceived;
  const std::vector<Relay> relays = {
      {22, {kA, kB, kC, kAdmin}},   // MISSION RECEIVED or later
      {142, {kA, kB, kC, kAdmin}},  // CONNECTED or later
      {211, {kB, kC, kAdmin}},      // PLAYING only
  };
  for (const Relay& relay : relays) {
    ClearReceived();
    NetworkMessageRef message = CreateNetworkMessage(relay.type);
    Server().OnMessage(kLocalPlayerId, *message, relay.type);
    EXPECT_EQ(Reached(), relay.reached) << relay.type;
  }
}

TEST_F(ServerChatTest, MissionParametersNeedTheServersPlayerOrTheAdministrator) {
  Ref<NetworkMessageMissionParams> params(new NetworkMessageMissionParams);
  params->param1 = 3.0f;
  Dispatch(kB, *params);
  EXPECT_TRUE(Reached().empty());
  EXPECT_EQ(Dropped(kB, chat_drop_reason::kNotPermitted), 1u);
  // The same message that was just refused from kB is accepted from the administrator, so nothing
  // but the sender decides.
  Dispatch(kAdmin, *params);
  EXPECT_EQ(Chat().MissionParam1(), 3.0f);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kA, kB, kC}));
}

TEST_F(ServerChatTest, MessagesNamingAnotherPlayerAreDropped) {
  Ref<NetworkMessageVoiceOn> voice(new NetworkMessageVoiceOn);
  // kB sends this in kC's name. The claimed id is compared with the connection the message came
  // from, and on a mismatch nothing is relayed or stored.
  voice->dpnid = kC;
  Dispatch(kB, *voice);
  Ref<NetworkMessageSubscribeRadios> radios(new NetworkMessageSubscribeRadios);
  radios->player = kC;
  radios->frequences.Add(100.0f);
  Dispatch(kB, *radios);
  EXPECT_TRUE(Reached().empty());
  EXPECT_EQ(Dropped(kB, chat_drop_reason::kForgedPlayer), 2u);
  EXPECT_EQ(Chat().Subscriptions().radios.Find(kC), nullptr);

  // With its own id the message passes. It also reaches kA, so voice state needs only CONNECTED,
  // and it is not sent back to kB.
  voice->dpnid = kB;
  Dispatch(kB, *voice);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kA, kC, kAdmin}));
}

// --- Subscriptions ---

TEST_F(ServerChatTest, ASecondSubscriptionReplacesTheFirstAndOverlongListsAreRefused) {
  Ref<NetworkMessageSubscribeRadios> first(new NetworkMessageSubscribeRadios);
  first->player = kB;
  first->frequences.Add(100.0f);
  Dispatch(kB, *first);
  Ref<NetworkMessageSubscribeRadios> second(new NetworkMessageSubscribeRadios);
  second->player = kB;
  second->frequences.Add(90.0f);
  second->frequences.Add(91.0f);
  Dispatch(kB, *second);
  // There is one entry per player. The second message replaces the list as a whole, so 100.0 is
  // gone and the two new frequencies are all that is left.
  ASSERT_EQ(Chat().Subscriptions().radios.Entries().size(), 1u);
  EXPECT_EQ(Chat().Subscriptions().radios.Find(kB)->size(), 2u);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kC, kAdmin}));  // PLAYING only

  ClearReceived();
  Ref<NetworkMessageSubscribeRadios> flood(new NetworkMessageSubscribeRadios);
  flood->player = kB;
  // An overlong list is refused outright, not shortened, and the earlier subscription of two
  // frequencies stays in force.
  for (int i = 0; i < 65; ++i) flood->frequences.Add(static_cast<float>(i));
  Dispatch(kB, *flood);
  EXPECT_TRUE(Reached().empty());
  EXPECT_EQ(Chat().Subscriptions().radios.Find(kB)->size(), 2u);
  EXPECT_EQ(Dropped(kB, chat_drop_reason::kSubscriptionSize), 1u);
}

TEST_F(ServerChatTest, ALeavingPlayersSubscriptionsGo) {
  Ref<NetworkMessageSubscribePASReceivers> receivers(new NetworkMessageSubscribePASReceivers);
  receivers->player = kB;
  receivers->broadcasterIDs.Add(1.0f);
  Dispatch(kB, *receivers);
  // Shows that the entry was there before the player leaves. Without this the null check at the
  // end would also pass if nothing had ever been stored.
  ASSERT_NE(Chat().Subscriptions().receivers.Find(kB), nullptr);
  Server().DisconnectPlayer(kB, false);
  EXPECT_EQ(Chat().Subscriptions().receivers.Find(kB), nullptr);
}

// --- Markers ---

Ref<NetworkMessageMarkerCreate> MakeMarker(const std::string& name, int32_t channel) {
  Ref<NetworkMessageMarkerCreate> create(new NetworkMessageMarkerCreate);
  Ref<NetworkMessageMarker> marker(new NetworkMessageMarker);
  marker->name = RString(name.c_str());
  // The marker is a message of its own nested in the create message, which holds a reference to it
  // and so keeps it alive after this function returns.
  create->marker = NetworkMessageRef(marker.Get());
  create->channel = channel;
  return create;
}

TEST_F(ServerChatTest, OnlyAMarkersCreatorTheServersPlayerOrTheAdministratorDeletesIt) {
  Ref<NetworkMessageMarkerCreate> create = MakeMarker("camp", 0);
  Dispatch(kB, *create);
  ASSERT_EQ(Chat().Markers().Entries().size(), 1u);

  Ref<NetworkMessageMarkerDelete> remove(new NetworkMessageMarkerDelete);
  // The request carries the marker's name and says nothing about ownership. Who may delete it is
  // decided from the creator the server noted when the marker was made.
  remove->name = "camp";
  for (const int32_t other : {kC, kA}) {
    ClearReceived();
    Dispatch(other, *remove);
    EXPECT_TRUE(Reached().empty());
    EXPECT_EQ(Dropped(other, chat_drop_reason::kMarkerOwner), 1u);
  }
  // Creating a marker under a taken name must not change its creator. If it did, kC could take
  // over "camp" this way and then delete it.
  Ref<NetworkMessageMarkerCreate> hijack = MakeMarker("camp", 0);
  Dispatch(kC, *hijack);
  EXPECT_EQ(Chat().Markers().Entries()[0].creator, kB);

  ClearReceived();
  Dispatch(kB, *remove);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kC, kAdmin}));  // GAME LOADED or later
  EXPECT_TRUE(Chat().Markers().Entries().empty());

  // Deleting frees the name, so the same message can create the marker again, and the
  // administrator can then delete what kB made.
  Dispatch(kB, *create);
  Dispatch(kAdmin, *remove);
  EXPECT_TRUE(Chat().Markers().Entries().empty());
}

TEST_F(ServerChatTest, MarkersAreCappedPerPlayerAndByNameLength) {
  for (int i = 0; i < 65; ++i) {
    // Every name is different, "m0" to "m64", so none updates an earlier marker. The first 64 are
    // kept and the 65th is dropped.
    Ref<NetworkMessageMarkerCreate> create = MakeMarker("m" + std::to_string(i), 3);
    Dispatch(kB, *create);
  }
  EXPECT_EQ(Chat().Markers().Entries().size(), 64u);
  EXPECT_EQ(Dropped(kB, chat_drop_reason::kMarkerLimit), 1u);
  Ref<NetworkMessageMarkerCreate> longName = MakeMarker(std::string(65, 'x'), 3);
  Dispatch(kC, *longName);
  EXPECT_EQ(Dropped(kC, chat_drop_reason::kMarkerName), 1u);
  Ref<NetworkMessageMarkerCreate> fits = MakeMarker(std::string(64, 'x'), 3);
  Dispatch(kC, *fits);
  // 64 markers of kB and one of kC: the cap holds for each player, not for the whole list. The
  // name of 65 characters was refused and added nothing, while 64 characters still fit.
  EXPECT_EQ(Chat().Markers().Entries().size(), 65u);
}

// --- Sounds ---

TEST_F(ServerChatTest, ASoundReachesPersonsWithinItsHorizontalHearingDistance) {
  // kB is 500 m up but only 150 m away on the ground, so it hears the sound: height is ignored. kC
  // at 199 m and kAdmin at 201 m close in on a hearing distance of 200 m from both sides.
  positions_.positions = {
      {kB, {150.0f, 500.0f, 0.0f}}, {kC, {0.0f, 0.0f, 199.0f}}, {kAdmin, {0.0f, 0.0f, 201.0f}}};
  Ref<NetworkMessagePlaySound> sound(new NetworkMessagePlaySound);
  sound->distance = 0.05f;
  sound->volume = 0.2f;
  Dispatch(kA, *sound);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kB, kC}));
}

TEST_F(ServerChatTest, ASoundsClaimedHearingDistanceIsCappedAndItsRateLimited) {
  positions_.positions = {{kB, {1500.0f, 0.0f, 0.0f}}, {kC, {900.0f, 0.0f, 0.0f}}};
  Ref<NetworkMessagePlaySound> sound(new NetworkMessagePlaySound);
  // Taken at its word, this would reach kB at 1500 m. Only kC at 900 m hears it, so the cap lies
  // between the two.
  sound->distance = 100000.0f;
  Dispatch(kA, *sound);
  EXPECT_EQ(Reached(), std::vector<int32_t>{kC});
  // Six sounds with the first one, all at the same moment: five reach kC and the sixth is dropped.
  for (int i = 0; i < 5; ++i) Dispatch(kA, *sound);
  EXPECT_EQ(Received(kC).size(), 5u);
  EXPECT_EQ(Dropped(kA, chat_drop_reason::kSoundRate), 1u);
}

// --- Transmitter chat ---

TEST_F(ServerChatTest, TransmitterChatReachesListenersOnAFrequencyWithinATenth) {
  // kAdmin stands right beside the sender but is tuned 0.2 away, so closeness does not make up for
  // the wrong frequency. kB and kC are each 0.05 off, one above and one below.
  positions_.positions = {{kA, {0.0f, 0.0f, 0.0f}},
                          {kB, {3.0f, 4.0f, 0.0f}},
                          {kC, {0.0f, 0.0f, 10.0f}},
                          {kAdmin, {0.0f, 0.0f, 0.0f}}};
  const std::vector<std::pair<int32_t, float>> tuned = {
      {kB, 100.05f}, {kC, 99.95f}, {kAdmin, 100.2f}};
  for (const auto& [player, frequency] : tuned) {
    Ref<NetworkMessageSubscribeRadios> radios(new NetworkMessageSubscribeRadios);
    radios->player = player;
    radios->frequences.Add(frequency);
    Dispatch(player, *radios);
  }
  ClearReceived();
  Ref<NetworkMessageTransmitterChat> chat(new NetworkMessageTransmitterChat);
  chat->frequency = 100.0f;
  chat->text = "over";
  Dispatch(kA, *chat);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kB, kC}));
  const auto* toB = dynamic_cast<const NetworkTransmitterChatRecord*>(LastReceived(kB));
  const auto* toC = dynamic_cast<const NetworkTransmitterChatRecord*>(LastReceived(kC));
  ASSERT_NE(toB, nullptr);
  ASSERT_NE(toC, nullptr);
  // 3² + 4² = 25, with the 4 being height, so unlike a sound this distance is measured in all
  // three axes. The value differs by listener, so kB and kC cannot share one message object.
  EXPECT_FLOAT_EQ(toB->distanceSqr, 25.0f);
  EXPECT_FLOAT_EQ(toC->distanceSqr, 100.0f) << "each listener gets its own distance";
}

// --- Voice pairing ---

TEST_F(ServerChatTest, VoicePairingNamesTheObservedAddressesNeverTheClaimedOnes) {
  // kA and kB are seen behind the same host address with different ports, and kC behind another.
  // kAdmin has no observed address, and for it the callback below returns false.
  const std::map<int32_t, NetAddress> observed = {
      {kA, {0x0A000001u, 4000}}, {kB, {0x0A000001u, 4001}}, {kC, {0xC0A80001u, 5000}}};
  Chat().SetObservedAddress([&observed](int32_t player, NetAddress& address) {
    const auto found = observed.find(player);
    if (found == observed.end()) return false;
    address = found->second;
    return true;
  });
  Ref<NetworkMessageAskConnectVoice> ask(new NetworkMessageAskConnectVoice);
  ask->publicAddr = VoiceWireAddress(0x01020304u);  // a host the client wants flooded
  ask->privateAddr = VoiceWireAddress(0xC0A8000Au);
  ask->voicePort = 7777;
  Dispatch(kA, *ask);
  const auto* toC = dynamic_cast<const NetworkConnectVoiceDirectRecord*>(LastReceived(kC));
  const auto* toB = dynamic_cast<const NetworkConnectVoiceDirectRecord*>(LastReceived(kB));
  const auto* toA = dynamic_cast<const NetworkConnectVoiceDirectRecord*>(LastReceived(kA));
  ASSERT_NE(toC, nullptr);
  ASSERT_NE(toB, nullptr);
  ASSERT_NE(toA, nullptr);
  EXPECT_EQ(toC->dpnid, kA);
  // kC is given the address and port the server itself saw kA use. The public address in the
  // request is ignored, so a client cannot point the others at a third host.
  EXPECT_EQ(toC->addr, VoiceWireAddress(0x0A000001u));
  EXPECT_EQ(toC->port, 4000);
  // kB shares kA's observed host, so it gets the private address and the voice port from the
  // request. This is the one place in the test where claimed values are passed on.
  EXPECT_EQ(toB->addr, VoiceWireAddress(0xC0A8000Au)) << "behind the same router: private";
  EXPECT_EQ(toB->port, 7777);
  EXPECT_EQ(Received(kA).size(), 2u) << "A learns of B and C";
}

// --- Script-addressed messages ---

Ref<NetworkMessageSendAUMsg> MakeUpdateMessage(const ScriptValue& whom) {
  ScriptValue value;
  // The value is an array of two: first whom it is for, then the payload. The recipients are
  // therefore part of the serialized bytes, and the server has to decode them before it can route
  // the message.
  value.kind = ScriptValueKind::Array;
  value.elements.push_back(whom);
  ScriptValue payload;
  payload.kind = ScriptValueKind::String;
  payload.text = "payload";
  value.elements.push_back(payload);
  std::vector<uint8_t> bytes;
  // An ASSERT cannot be used here, since it needs a function that returns void. A failed write is
  // reported and the helper goes on.
  EXPECT_TRUE(WriteScriptValue(value, bytes));
  Ref<NetworkMessageSendAUMsg> message(new NetworkMessageSendAUMsg);
  for (const uint8_t byte : bytes) message->value.Add(byte);
  return message;
}

TEST_F(ServerChatTest, SendAUMsgReachesTheFirstNOtherPlayersOrTheNamedOnes) {
  // Raised so that "EVE" can be reached below. It also makes a fifth candidate for the first
  // message, which still has to stop after two.
  Server().FindPlayerInfo(kLoading)->clientState = kPlaying;
  ScriptValue two;
  two.kind = ScriptValueKind::Scalar;
  // A number in the first place means that many other players, taken in the order of the records:
  // kA and kB.
  two.scalar = 2.0f;
  Ref<NetworkMessageSendAUMsg> firstTwo = MakeUpdateMessage(two);
  Dispatch(kLocalPlayerId, *firstTwo);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kA, kB}));

  ClearReceived();
  ScriptValue names;
  names.kind = ScriptValueKind::Array;
  // Names match without regard to letter case, so "carol" finds Carol and "EVE" finds Eve. A name
  // nobody has is skipped and does not spoil the rest.
  for (const char* name : {"carol", "EVE", "nobody"}) {
    ScriptValue text;
    text.kind = ScriptValueKind::String;
    text.text = name;
    names.elements.push_back(text);
  }
  Ref<NetworkMessageSendAUMsg> named = MakeUpdateMessage(names);
  Dispatch(kLocalPlayerId, *named);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kC, kLoading}));

  ClearReceived();
  Dispatch(kA, *firstTwo);
  EXPECT_TRUE(Reached().empty());
  EXPECT_EQ(Dropped(kA, chat_drop_reason::kServerOnly), 1u);
}

TEST_F(ServerChatTest, APublicVariableForTheServersPlayerNeedsItsHandler) {
  ChatTestHandlers handlers;
  Chat().SetPublicVariableHandlers(&handlers);
  ScriptValue number;
  number.kind = ScriptValueKind::Scalar;
  number.scalar = 4.0f;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(WriteScriptValue(number, bytes));
  Ref<NetworkMessagePublicVariableTo> variable(new NetworkMessagePublicVariableTo);
  variable->name = "door";
  variable->player = kLocalPlayerId;
  for (const uint8_t byte : bytes) variable->value.Add(byte);

  Dispatch(kB, *variable);
  EXPECT_TRUE(inbox_.types.empty());
  EXPECT_EQ(Dropped(kB, chat_drop_reason::kNoHandler), 1u);

  // Nothing in the message changes. Once a handler for "door" exists, the same variable from the
  // same player is delivered.
  handlers.handled = "door";
  Dispatch(kB, *variable);
  EXPECT_EQ(inbox_.types, std::vector<int32_t>{148});

  // The handler is still there, so it is the target that stops kB's message. The server's own
  // player may address kC with the very same message.
  variable->player = kC;
  Dispatch(kB, *variable);
  EXPECT_TRUE(Reached().empty()) << "a client addresses only the server's player";
  Dispatch(kLocalPlayerId, *variable);
  EXPECT_EQ(Reached(), std::vector<int32_t>{kC});
  // `handlers` lives only as long as this test body, while the server is destroyed later with the
  // fixture, so the pointer must be taken back here.
  Chat().SetPublicVariableHandlers(nullptr);
}

TEST_F(ServerChatTest, ScriptCallsFromClientsGoToTheServersPlayerAtALimitedRate) {
  Ref<NetworkMessageScriptRPC> call(new NetworkMessageScriptRPC);
  // No recipient is set and the clock stands still: 50 calls arrive in the inbox and the 51st is
  // dropped. A client's calls go to the server's player and are not relayed to the others.
  for (int i = 0; i < 51; ++i) Dispatch(kB, *call);
  EXPECT_EQ(inbox_.types.size(), 50u);
  EXPECT_TRUE(Reached().empty());
  EXPECT_EQ(Dropped(kB, chat_drop_reason::kScriptRpcRate), 1u);

  inbox_.types.clear();
  call->recipient = PersonOf(kC).ToRef();
  Dispatch(kLocalPlayerId, *call);
  EXPECT_EQ(Reached(), std::vector<int32_t>{kC});
  ClearReceived();
  // An empty reference means everyone instead of one person. kA is left out because CONNECTED is
  // below the state this relay needs.
  call->recipient = NetworkRef{};
  Dispatch(kLocalPlayerId, *call);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kB, kC, kAdmin}));  // MISSION RECEIVED or later
}

// A receiver that takes every call and notes who sent it.
class NotingScriptRpcReceiver final : public IScriptRpcReceiver {
 public:
  // Returning true says that the call has been taken, so the server does not also deliver it to
  // its own player's inbox.
  bool Receive(const ScriptRpcSender& sender, const NetworkScriptRPCRecord& call) override {
    senders.push_back(sender.player);
    administrators.push_back(sender.administrator);
    types.push_back(call.rpcType);
    return true;
  }
  std::vector<int32_t> senders;
  std::vector<bool> administrators;
  std::vector<int32_t> types;
};

TEST_F(ServerChatTest, ScriptCallsGoToTheInstalledReceiverWithTheirSenderUnlessTooLarge) {
  NotingScriptRpcReceiver receiver;
  // The receiver is installed outside the fixture and would outlast this test, while the object is
  // local. The earlier one is kept so that the last line can put it back.
  IScriptRpcReceiver* const previous = InstallScriptRpcReceiver(&receiver);
  Ref<NetworkMessageScriptRPC> call(new NetworkMessageScriptRPC);
  call->rpcType = 5;
  // Exactly at the limit, which must still be accepted. One more byte below turns the same call
  // into a refusal counted as kScriptRpcSize.
  for (size_t n = 0; n < ServerChat::kMaxScriptRpcParamBytes; ++n) call->rpcParams.Add(0);
  Dispatch(kB, *call);
  EXPECT_EQ(receiver.senders, std::vector<int32_t>{kB});
  EXPECT_EQ(receiver.types, std::vector<int32_t>{5});
  EXPECT_TRUE(inbox_.types.empty()) << "a taken call is not passed on";

  call->rpcParams.Add(0);
  Dispatch(kC, *call);
  EXPECT_EQ(receiver.senders, std::vector<int32_t>{kB}) << "64 KiB and a byte is refused";
  // The sender's right is the server's own record of who holds the role.
  call->rpcParams.Resize(0);
  Dispatch(kAdmin, *call);
  EXPECT_EQ(receiver.senders, (std::vector<int32_t>{kB, kAdmin}));
  EXPECT_EQ(receiver.administrators, (std::vector<bool>{false, true}));
  EXPECT_EQ(Dropped(kC, chat_drop_reason::kScriptRpcSize), 1u);
  EXPECT_TRUE(inbox_.types.empty());
  InstallScriptRpcReceiver(previous);
}

// --- Join-in-progress list ---

Ref<NetworkMessageAskForAnimationPhase> MakePhase(int64_t object, const char* animation,
                                                  float phase) {
  Ref<NetworkMessageAskForAnimationPhase> message(new NetworkMessageAskForAnimationPhase);
  // Creator 1 belongs to none of the players here, and the server handles a phase for such an
  // object itself. With a player's id as the creator the request goes to the server's player
  // instead, as the reach test shows.
  message->vehicle = NetworkRef{1, object};
  message->animation = animation;
  message->phase = phase;
  return message;
}

TEST_F(ServerChatTest, AnAnimationPhaseReplacesTheEntryOfTheSameObjectAndAnimation) {
  Ref<NetworkMessageAskForAnimationPhase> open = MakePhase(5, "door1", 1.0f);
  Ref<NetworkMessageAskForAnimationPhase> close = MakePhase(5, "door1", 0.0f);
  Ref<NetworkMessageAskForAnimationPhase> other = MakePhase(5, "Door1", 1.0f);
  Dispatch(kLocalPlayerId, *open);
  Dispatch(kLocalPlayerId, *close);
  ASSERT_EQ(Chat().JoinList().Entries().size(), 1u);
  // The kept entry is the later message itself. A joining player is thus told only the last state
  // of the door, closed, and not the whole history.
  EXPECT_EQ(Chat().JoinList().Entries()[0].message.Get(), close.Get());
  Dispatch(kLocalPlayerId, *other);
  EXPECT_EQ(Chat().JoinList().Entries().size(), 2u) << "letter case makes another animation";
  // Reached() looks at both queues and sees the phases; the next line then shows that none went
  // into the guaranteed one.
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kB, kC, kAdmin}));
  EXPECT_TRUE(Server().FindPlayerInfo(kB)->guaranteedQueue.IsEmpty()) << "sent unguaranteed";
}

TEST_F(ServerChatTest, APlayersAnimationPhaseNeedsItsPersonWithinReach) {
  // `reaches` is still empty, so the question has no answer. That counts as out of reach, and the
  // phase is neither relayed nor kept for joining players.
  Ref<NetworkMessageAskForAnimationPhase> open = MakePhase(5, "door1", 1.0f);
  Dispatch(kB, *open);
  EXPECT_TRUE(Chat().JoinList().Entries().empty()) << "nothing answers the reach question yet";
  EXPECT_EQ(Dropped(kB, chat_drop_reason::kOutOfReach), 1u);
  positions_.reaches = true;
  Dispatch(kB, *open);
  EXPECT_EQ(Chat().JoinList().Entries().size(), 1u);
  // The server allows 2 m of slack on top of the reach itself; a changed margin shows up here.
  EXPECT_EQ(positions_.lastMargin, 2.0f);
  EXPECT_EQ(Reached(), (std::vector<int32_t>{kC, kAdmin}));

  ClearReceived();
  Ref<NetworkMessageAskForAnimationPhase> vehicleDoor = MakePhase(5, "door1", 1.0f);
  // The creator is now a player's id. The person is within reach, but the request is only handed
  // to the server's player and not relayed by the server on its own.
  vehicleDoor->vehicle = NetworkRef{kB, 9};
  Dispatch(kB, *vehicleDoor);
  EXPECT_EQ(inbox_.types, std::vector<int32_t>{89}) << "a networked object's owner decides";
  EXPECT_TRUE(Reached().empty());
}

TEST_F(ServerChatTest, RadioChannelMessagesOverrideByChannelAndWeatherKeepsTheLatest) {
  const auto label = [](int32_t channel) {
    Ref<NetworkMessageRadioChannelLabel> message(new NetworkMessageRadioChannelLabel);
    message->channel = channel;
    return message;
  };
  Ref<NetworkMessageRadioChannelLabel> first = label(6);
  Ref<NetworkMessageRadioChannelLabel> other = label(7);
  Ref<NetworkMessageRadioChannelLabel> second = label(6);
  Ref<NetworkMessageCreateRadioChannel> create(new NetworkMessageCreateRadioChannel);
  create->channel = 6;
  // The second label for channel 6 removes the first and goes to the end. The label for channel 7
  // stays, and so does the create message, which is for channel 6 but of another type. What is
  // left is label 7, create 6, label 6.
  for (NetworkMessage* message : std::initializer_list<NetworkMessage*>{
           first.Get(), other.Get(), create.Get(), second.Get()}) {
    Dispatch(kLocalPlayerId, *message);
  }
  // Three rounds leave one entry of each weather type, and the rain of 2 shows that it is the last
  // round's. Without this the list would grow with every change of weather.
  for (int i = 0; i < 3; ++i) {
    Ref<NetworkMessageApplyWeather> weather(new NetworkMessageApplyWeather);
    weather->rain = static_cast<float>(i);
    Dispatch(kLocalPlayerId, *weather);
    Ref<NetworkMessageWeatherStorm> storm(new NetworkMessageWeatherStorm);
    Dispatch(kLocalPlayerId, *storm);
  }
  std::vector<int32_t> types;
  for (const JoinInProgressList::Entry& entry : Chat().JoinList().Entries())
    types.push_back(entry.type);
  EXPECT_EQ(types, (std::vector<int32_t>{143, 142, 143, 211, 214}));
  EXPECT_EQ(Chat().JoinList().Entries()[2].message.Get(), second.Get());
  const auto* weather =
      dynamic_cast<const NetworkApplyWeatherRecord*>(Chat().JoinList().Entries()[3].message.Get());
  ASSERT_NE(weather, nullptr);
  EXPECT_EQ(weather->rain, 2.0f);
}

TEST_F(ServerChatTest, AFullJoinListLetsTheOldestAnimationPhaseGo) {
  Ref<NetworkMessageWeatherStorm> storm(new NetworkMessageWeatherStorm);
  // Put in first, so it is the oldest entry of all. If the list simply dropped its oldest entry,
  // the storm would go instead of a phase.
  Dispatch(kLocalPlayerId, *storm);
  // Together with the storm this makes one entry too many, so exactly one phase has to go. They
  // are added directly, without a dispatch, which keeps thousands of sends out of the players'
  // queues.
  for (int64_t i = 0; i < static_cast<int64_t>(JoinInProgressList::kMaxEntries); ++i) {
    Ref<NetworkMessageAskForAnimationPhase> phase = MakePhase(i, "door", 1.0f);
    Chat().AddInitAndRemoveOverridden(89, *phase);
  }
  const std::vector<JoinInProgressList::Entry>& entries = Chat().JoinList().Entries();
  ASSERT_EQ(entries.size(), JoinInProgressList::kMaxEntries);
  EXPECT_EQ(entries[0].type, 214) << "the weather stays";
  const auto* oldest =
      dynamic_cast<const NetworkAskForAnimationPhaseRecord*>(entries[1].message.Get());
  ASSERT_NE(oldest, nullptr);
  EXPECT_EQ(oldest->vehicle.id, 1) << "object 0's phase went first";
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, "Join-in-progress list full"));
}

TEST_F(ServerChatTest, AJoiningPlayerGetsTheListTheGlobalMarkersAndTheOthersSubscriptions) {
  Ref<NetworkMessageAskForAnimationPhase> open = MakePhase(5, "door1", 1.0f);
  Dispatch(kLocalPlayerId, *open);
  Ref<NetworkMessageMarkerCreate> shared = MakeMarker("shared", 0);
  Ref<NetworkMessageMarkerCreate> side = MakeMarker("side", 3);
  Dispatch(kAdmin, *shared);
  Dispatch(kAdmin, *side);
  Ref<NetworkMessageSubscribeRadios> radios(new NetworkMessageSubscribeRadios);
  radios->player = kB;
  radios->frequences.Add(100.0f);
  Dispatch(kB, *radios);
  // The joining player has a subscription of its own. It must not be sent back to it, so the
  // single 177 expected below has to be kB's.
  Ref<NetworkMessageSubscribeRadios> own(new NetworkMessageSubscribeRadios);
  own->player = kLoading;
  Dispatch(kLoading, *own);
  ClearReceived();

  Chat().SendInitialState(kLoading);
  // The kept phase, the marker on global channel 0, then kB's subscription. The marker on channel
  // 3 is missing because it was not meant for everyone.
  EXPECT_EQ(Received(kLoading), (std::vector<int32_t>{89, 36, 177}));
  const auto* subscription =
      dynamic_cast<const NetworkSubscribeRadiosRecord*>(LastReceived(kLoading));
  ASSERT_NE(subscription, nullptr);
  EXPECT_EQ(subscription->player, kB);
  ASSERT_EQ(subscription->frequences.Size(), 1);
  EXPECT_EQ(subscription->frequences[0], 100.0f);

  // Clears the kept messages and the markers but not the subscriptions, which belong to players
  // who are still connected; so 177 is sent again.
  Chat().ClearJoinState();
  ClearReceived();
  Chat().SendInitialState(kLoading);
  EXPECT_EQ(Received(kLoading), std::vector<int32_t>{177});
}

// --- Mute lists ---

TEST_F(ServerChatTest, AMuteListTellsEachPlayerWhoMutedThem) {
  Ref<NetworkMessageMuteList> mutes(new NetworkMessageMuteList);
  // The client lists names, and the server turns the list around: the player called Bob is told
  // the id of the one who muted him.
  mutes->list.Add(RString("Bob"));
  Dispatch(kA, *mutes);
  const auto* toB = dynamic_cast<const NetworkRemoteMuteListRecord*>(LastReceived(kB));
  const auto* toC = dynamic_cast<const NetworkRemoteMuteListRecord*>(LastReceived(kC));
  ASSERT_NE(toB, nullptr);
  ASSERT_NE(toC, nullptr);
  ASSERT_EQ(toB->list.Size(), 1);
  EXPECT_EQ(toB->list[0], kA);
  // kC is muted by nobody and still gets a message with an empty list, so a player also learns
  // when no one mutes them.
  EXPECT_EQ(toC->list.Size(), 0);
}

}  // namespace server_chat_test
