// Chat and relays between several headless clients and a real server on
// the loopback interface: who gets a chat line by channel and unit list,
// what the server replaces in it and writes to the admin log, the relays
// only the server's own player may send, and the mission list a client
// keeps once it holds the administrator's role.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "network/formats/system/chat_messages.h"
#include "network/manager/client_senders.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_body.h"
#include "network/messages/script_value.h"
#include "network/server/mission_cycle.h"
#include "network/server/mission_host.h"
#include "network/server/network_server.h"
#include "network/server/server_chat.h"
#include "network/server/server_mission_cycle.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace chat_relay_loopback_test {

using vorn::test::LoopbackServer;

// Compared with RecordedMessage::type when a test searches what a client received. A value that
// differs from the number chat arrives under would leave ChatTexts and ChatSaying empty, so tests
// would fail in their waits and not at a clear check.
constexpr int32_t kChatType = 15;
constexpr int32_t kSendAUMsgType = 146;

class ChatRelayLoopbackTest : public ::testing::Test {
 protected:
  // Makes the server; false (the test failed) when it does not run.
  bool Start(vorn::test::LoopbackServerOptions options = {}) {
    // Written after the caller has filled in the options, so a name set by a test is overwritten.
    // The loop is made here and not in a constructor because tests need different options; until
    // Start has run, loop_ is null and Server() must not be called.
    options.computerName = "chat-relay-loopback";
    loop_ = std::make_unique<LoopbackServer>(std::move(options));
    return loop_->Create();
  }
  NetworkServer& Server() { return loop_->Server(); }
  static int32_t Id(const HeadlessClient& client) { return LoopbackServer::Id(client); }

  // Joins a client whose record has a person, as a game would give it.
  HeadlessClient& JoinWithPerson(const std::string& name) {
    HeadlessClient& client = loop_->JoinAccepted(name);
    NetworkPlayerInfo* const record = Server().FindPlayerInfo(Id(client));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a reference. The null check below keeps a failed lookup from crashing, and the test goes on
    // with a player that has no person.
    EXPECT_NE(record, nullptr) << name;
    if (record != nullptr) record->person = PersonOf(client);
    return client;
  }
  // Derived from the player id alone, so the server's record and the units that tests put in a
  // chat's unit list get the same id without sharing an object. Player 7 has the person {7, 1} in
  // both places, which is how a unit list names a player.
  static NetworkId PersonOf(const HeadlessClient& client) { return {Id(client), 1}; }

  // The texts of the chat lines the client received, in order.
  static std::vector<std::string> ChatTexts(const HeadlessClient& client) {
    std::vector<std::string> texts;
    for (const RecordedMessage& message : client.Received()) {
      const auto* chat = dynamic_cast<const NetworkChatRecord*>(message.record.Get());
      if (message.type == kChatType && chat != nullptr) texts.emplace_back(chat->text.CStr());
    }
    return texts;
  }
  // Returns the first match, or null when the line has not arrived, which lets it serve as a wait
  // condition. The pointer refers to a record the client holds, so it must not be used after that
  // client is gone.
  static const NetworkChatRecord* ChatSaying(const HeadlessClient& client, const char* text) {
    for (const RecordedMessage& message : client.Received()) {
      const auto* chat = dynamic_cast<const NetworkChatRecord*>(message.record.Get());
      if (message.type == kChatType && chat != nullptr && chat->text == text) return chat;
    }
    return nullptr;
  }
  // Counts since the client was made, since nothing here clears the received list. A test that
  // expects one copy therefore also notices a duplicate or an earlier stray.
  static size_t CountOf(const HeadlessClient& client, int32_t type) {
    return static_cast<size_t>(
        std::count_if(client.Received().begin(), client.Received().end(),
                      [type](const RecordedMessage& message) { return message.type == type; }));
  }

  std::unique_ptr<LoopbackServer> loop_;
};

// Ann's lines on channels 0 and 17 reach nobody, while the same channels from Dee, the
// administrator, reach the three others. Channel 3 goes to exactly the units listed. So of the
// nine lines Ann gets two, Ben six, Cid three and Dee only the fence, and no sender gets its own
// line back.
TEST_F(ChatRelayLoopbackTest, ChatReachesThePlayersItsChannelAndUnitsNameWithTheServersNames) {
  ASSERT_TRUE(Start());
  std::vector<std::string> adminLog;
  Server().Chat()->SetAdminLog([&adminLog](std::string_view line) { adminLog.emplace_back(line); });
  HeadlessClient& ann = JoinWithPerson("Ann");
  HeadlessClient& ben = JoinWithPerson("Ben");
  HeadlessClient& cid = JoinWithPerson("Cid");
  HeadlessClient& dee = JoinWithPerson("Dee");
  Server().SetAdministrator(Id(dee));
  // Each player's chat allowance is full again.
  loop_->AdvanceFrameClock(3000);
  // The arrays below hold raw pointers and the table's spans only view those arrays. These
  // references must therefore live until the last SendChat has returned.
  const Ref<FixedIdObject> benUnit(new FixedIdObject(PersonOf(ben)));
  const Ref<FixedIdObject> cidUnit(new FixedIdObject(PersonOf(cid)));
  const Ref<FixedIdObject> deeUnit(new FixedIdObject(PersonOf(dee)));
  NetworkObject* const benOnly[] = {benUnit.Get()};
  NetworkObject* const allOthers[] = {benUnit.Get(), cidUnit.Get(), deeUnit.Get()};

  const struct {
    HeadlessClient& sender;
    int32_t channel;
    std::span<NetworkObject* const> units;
    const char* name;
    const char* text;
  } lines[] = {
      {ann, 0, {}, "Ann", "global from a player"},
      {ann, 17, {}, "Ann", "system from a player"},
      {dee, 0, {}, "Dee", "global from the administrator"},
      {dee, 17, {}, "Dee", "system from the administrator"},
      {ann, 3, benOnly, "Ann", "side to Ben"},
      {ann, 3, {}, "Ann", "side to nobody"},
      {ann, 3, benOnly, "Dee (admin)", "forged name"},
      {ann, 3, benOnly, "Ann", "line one\r\nline two"},
      // A player's messages keep their order: whoever has this has the
      // earlier ones it was to get.
      {ann, 3, allOthers, "Ann", "fence"},
  };
  for (const auto& line : lines) {
    ASSERT_GE(line.sender.SendChat(line.channel, line.text, line.name, line.units), 0) << line.text;
  }
  // Lines of two senders may come in either order.
  using Texts = std::multiset<std::string>;
  // A multiset ignores order but still counts copies, so a line relayed twice makes the comparison
  // fail where a plain set would hide it.
  const auto got = [](const HeadlessClient& client) {
    const std::vector<std::string> texts = ChatTexts(client);
    return Texts(texts.begin(), texts.end());
  };
  const Texts fromTheAdministrator = {"global from the administrator",
                                      "system from the administrator"};
  Texts toBen = fromTheAdministrator;
  toBen.insert({"side to Ben", "forged name", "line one\r\nline two", "fence"});
  Texts toCid = fromTheAdministrator;
  toCid.insert("fence");
  ASSERT_TRUE(loop_->PumpUntil([&] {
    return got(ann) == fromTheAdministrator && got(ben) == toBen && got(cid) == toCid &&
           got(dee) == Texts{"fence"};
  })) << ::testing::PrintToString(ChatTexts(ann))
      << ::testing::PrintToString(ChatTexts(ben)) << ::testing::PrintToString(ChatTexts(cid))
      << ::testing::PrintToString(ChatTexts(dee));
  // The wait above ends at the first moment the sets match. These extra frames give an unwanted or
  // repeated line time to arrive before the same sets are compared again.
  loop_->RunFrames(5);
  EXPECT_EQ(got(ann), fromTheAdministrator);
  EXPECT_EQ(got(ben), toBen);
  EXPECT_EQ(got(cid), toCid);
  EXPECT_EQ(got(dee), Texts{"fence"});

  // The expected name is read from the server's identity record, because that is what replaces the
  // name in the message. The line sent as "Dee (admin)" must reach Ben under Ann's name and with
  // Ann's person as its sender.
  const std::string annName = Server().FindIdentity(Id(ann))->name.CStr();
  EXPECT_STREQ(ChatSaying(ben, "forged name")->name.CStr(), annName.c_str());
  EXPECT_EQ(ChatSaying(ben, "forged name")->sender, PersonOf(ann).ToRef());

  std::string everything;
  // Each log line gets a newline of its own so that the last search can pin the end of a line. The
  // relay keeps the "\r\n" that Ben receives, but the log drops both characters: "line one\r\nline
  // two" is logged as "line oneline two".
  for (const std::string& line : adminLog) everything += line + "\n";
  EXPECT_EQ(everything.find("system from"), std::string::npos) << "channel 17 is not logged";
  EXPECT_EQ(everything.find("Dee (admin)"), std::string::npos) << everything;
  EXPECT_NE(everything.find("Chat(\"" + annName + "\"(id="), std::string::npos) << everything;
  EXPECT_NE(everything.find(")): line oneline two\n"), std::string::npos) << everything;
}

TEST_F(ChatRelayLoopbackTest, AnUpdaterMessageOfTheServersPlayerReachesAsManyPlayersAsItSays) {
  ASSERT_TRUE(Start());
  // The join order matters: the message asks for two players, and the checks below expect them to
  // be A and B, the first two to join, with C and D left out.
  std::vector<HeadlessClient*> players = {&loop_->JoinAccepted("A"), &loop_->JoinAccepted("B"),
                                          &loop_->JoinAccepted("C"), &loop_->JoinAccepted("D")};
  // The value is an array of two elements, the number of players to reach and then the payload.
  // With 2.0 in front, two players get one copy each.
  ScriptValue whom;
  whom.kind = ScriptValueKind::Scalar;
  whom.scalar = 2.0f;
  ScriptValue payload;
  payload.kind = ScriptValueKind::String;
  payload.text = "update ready";
  ScriptValue value;
  value.kind = ScriptValueKind::Array;
  value.elements = {whom, payload};
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(WriteScriptValue(value, bytes));

  // From a remote player: dropped before anyone sees it.
  SendAUMsgMessage forged;
  // The forged message carries the same bytes as the genuine one sent later, so the sender is the
  // only difference between the dropped message and the relayed one.
  for (const uint8_t byte : bytes) forged.value.Add(byte);
  ASSERT_GE(players[3]->Send(forged, network_send_flag::kGuaranteed), 0);
  ASSERT_TRUE(loop_->PumpUntil(
      [&] { return loop_->Dropped(Id(*players[3]), chat_drop_reason::kServerOnly) == 1; }));

  ASSERT_GE(ClientSenders(loop_->LocalClient()).SendAUMessage(bytes), 0);
  ASSERT_TRUE(loop_->PumpUntil([&] {
    return CountOf(*players[0], kSendAUMsgType) == 1 && CountOf(*players[1], kSendAUMsgType) == 1;
  }));
  // Reaching A and B does not show that the relay stopped there. A third copy gets ten more frames
  // to turn up before the zero counts are checked.
  loop_->RunFrames(10);
  EXPECT_EQ(CountOf(*players[2], kSendAUMsgType), 0u);
  EXPECT_EQ(CountOf(*players[3], kSendAUMsgType), 0u);
}

TEST_F(ChatRelayLoopbackTest, RelaysOnlyTheServersPlayerMaySendChangeNothingFromAClient) {
  ASSERT_TRUE(Start());
  HeadlessClient& sender = JoinWithPerson("Sender");
  HeadlessClient& other = JoinWithPerson("Other");
  // The size of this list is also the expected drop count. Each of the twelve bodies must add one
  // drop under kServerOnly, so a type that is relayed, or dropped for another reason, makes the
  // wait below fail.
  const std::vector<int32_t> types = {22, 122, 150, 142, 143, 144, 145, 146, 211, 212, 213, 214};
  for (const int32_t type : types) {
    std::unique_ptr<NetworkBody> body = CreateNetworkBody(type);
    ASSERT_NE(body, nullptr) << type;
    ASSERT_GE(sender.Send(*body, network_send_flag::kGuaranteed), 0) << type;
  }
  ASSERT_TRUE(loop_->PumpUntil(
      [&] { return loop_->Dropped(Id(sender), chat_drop_reason::kServerOnly) == types.size(); }));
  // A line the other player does get, sent after them all.
  Server().SetAdministrator(Id(sender));
  // The role is given only after all the drops are counted, so the relays were judged as those of
  // an ordinary player. The chat line needs the role, since channel 0 is relayed for the
  // administrator, and a refilled allowance. Once it arrives, any earlier relay would have arrived
  // too.
  loop_->AdvanceFrameClock(3000);
  ASSERT_GE(sender.SendChat(0, "after the relays", "Sender"), 0);
  ASSERT_TRUE(loop_->PumpUntil([&] { return ChatSaying(other, "after the relays") != nullptr; }));
  for (const int32_t type : types) EXPECT_EQ(CountOf(other, type), 0u) << type;
  EXPECT_TRUE(Server().Chat()->JoinList().Entries().empty());
}

TEST_F(ChatRelayLoopbackTest, RelaysNamingAnotherPlayerOrNeedingARightChangeNothingFromAClient) {
  ASSERT_TRUE(Start());
  HeadlessClient& sender = JoinWithPerson("Sender");
  HeadlessClient& other = JoinWithPerson("Other");
  loop_->AdvanceFrameClock(3000);
  const Ref<FixedIdObject> mapDoor(new FixedIdObject(NetworkId{1, 5}));

  // The bodies carry values that would leave a trace if they were applied: 3.0 against the 0.0
  // checked at the end, and one frequency against an empty subscription list. The voice and radio
  // messages name the other player, which is what makes them forged.
  MissionParamsMessage params;
  params.param1 = 3.0f;
  VoiceOnMessage voice;
  voice.dpnid = Id(other);
  SubscribeRadiosMessage radios;
  radios.player = Id(other);
  radios.frequences.Add(100.0f);
  AskForAnimationPhaseMessage phase;
  phase.vehicle.Set(mapDoor.Get());
  phase.animation = "door1";
  phase.phase = 1.0f;
  const struct {
    NetworkSimpleObject& body;
    int32_t type;
    const char* reason;
  } relays[] = {
      {params, 86, chat_drop_reason::kNotPermitted},
      {voice, 94, chat_drop_reason::kForgedPlayer},
      {radios, 177, chat_drop_reason::kForgedPlayer},
      // Nothing answers whether the sender's person stands at the door.
      {phase, 89, chat_drop_reason::kOutOfReach},
  };
  for (const auto& relay : relays) {
    // The count is read anew for each relay because two of them share a reason. The voice message
    // takes kForgedPlayer from 0 to 1 and the radio message from 1 to 2, so waiting for a fixed
    // count of 1 would let the second pass before it was handled.
    const uint64_t before = loop_->Dropped(Id(sender), relay.reason);
    ASSERT_GE(sender.Send(relay.body, network_send_flag::kGuaranteed), 0) << relay.type;
    ASSERT_TRUE(loop_->PumpUntil([&] { return loop_->Dropped(Id(sender), relay.reason) > before; }))
        << relay.type;
  }
  const Ref<FixedIdObject> otherUnit(new FixedIdObject(PersonOf(other)));
  NetworkObject* const toOther[] = {otherUnit.Get()};
  // The sender is no administrator here, so the fence uses channel 3 with the other player's unit;
  // on channel 0 it would not be relayed and the wait would fail.
  ASSERT_GE(sender.SendChat(3, "fence", "Sender", toOther), 0);
  ASSERT_TRUE(loop_->PumpUntil([&] { return ChatSaying(other, "fence") != nullptr; }));
  for (const auto& relay : relays) EXPECT_EQ(CountOf(other, relay.type), 0u) << relay.type;
  EXPECT_EQ(Server().Chat()->MissionParam1(), 0.0f);
  EXPECT_TRUE(Server().Chat()->Subscriptions().radios.Entries().empty());
  EXPECT_TRUE(Server().Chat()->JoinList().Entries().empty());
}

TEST_F(ChatRelayLoopbackTest, AJoiningClientsFirstLinesAreRelayedWhateverItPaddedItsLoginWith) {
  // The allowance refills only as the test moves the clock.
  vorn::test::LoopbackServerOptions options;
  // With the clock held still, pumping frames cannot refill the allowance. All ten lines must fit
  // in what is left after the join.
  options.frameClockFollowsTicks = false;
  ASSERT_TRUE(Start(std::move(options)));
  HeadlessClient& listener = JoinWithPerson("Listener");
  HeadlessClient& newcomer = JoinWithPerson("Newcomer");
  const Ref<FixedIdObject> listenerUnit(new FixedIdObject(PersonOf(listener)));
  NetworkObject* const toListener[] = {listenerUnit.Get()};
  // A whole burst, typed at once.
  constexpr size_t kBurst = 10;
  for (size_t i = 0; i < kBurst; ++i) {
    const std::string text = "line " + std::to_string(i);
    ASSERT_GE(newcomer.SendChat(3, text, "Newcomer", toListener), 0);
  }
  ASSERT_TRUE(loop_->PumpUntil([&] { return ChatTexts(listener).size() == kBurst; }))
      << ::testing::PrintToString(ChatTexts(listener));
  // The count alone would also be met if some other chat line had taken the place of one of the
  // ten. The first text shows that the list begins with the burst, and the drop counters show that
  // neither player lost a line to the rate limit.
  EXPECT_EQ(ChatTexts(listener).front(), "line 0");
  EXPECT_EQ(loop_->Dropped(Id(newcomer), chat_drop_reason::kChatRate), 0u);
  EXPECT_EQ(loop_->Dropped(Id(listener), chat_drop_reason::kChatRate), 0u);
}

TEST_F(ChatRelayLoopbackTest, JoiningWritesNoLineAboutTheFormatRecords) {
  ASSERT_TRUE(Start());
  loop_->JoinAccepted("Joiner");
  loop_->RunFrames(5);
  EXPECT_FALSE(loop_->ReportHas("Bad data type")) << "the format records a client reads";
}

TEST_F(ChatRelayLoopbackTest, AnAdministratorChoosingTheMissionHoldsTheMissionList) {
  vorn::test::LoopbackServerOptions options;
  // The password must be the same text that AdminLogin is given below, or the login fails and no
  // mission list comes.
  options.config = "passwordAdmin = \"relay-test-secret\";\n";
  ASSERT_TRUE(Start(options));
  HeadlessClient& admin = loop_->JoinAccepted("Admin");
  HeadlessClient& player = loop_->JoinAccepted("Player");
  // Set once the players are there: alone, the server forgets the name.
  Server().MissionCycle()->Cycle().SetCurrentMission("?");
  ASSERT_TRUE(admin.AdminLogin("relay-test-secret"));
  ASSERT_TRUE(loop_->PumpUntil([&] { return admin.Client()->HasMissionList(); }));
  const std::vector<MPMissionEntry> missions =
      Server().Environment().game.Missions().EnumerateMPMissions();
  // This check and the size check after it make the reads of element 0 valid, and an empty mission
  // folder fails here with a clear cause.
  ASSERT_FALSE(missions.empty());
  const auto& list = admin.Client()->MissionList();
  ASSERT_EQ(list.size(), missions.size());
  EXPECT_EQ(list[0].name, missions[0].name);
  EXPECT_EQ(list[0].values, missions[0].displayName);
  EXPECT_FALSE(player.Client()->HasMissionList());

  // While there is an administrator, the ordinary player has no list. After the logout the same
  // player receives one, so the list follows who may choose the mission and is not tied to the
  // login alone.
  ASSERT_TRUE(admin.AdminLogout());
  ASSERT_TRUE(loop_->PumpUntil([&] { return player.Client()->HasMissionList(); }));
}

}  // namespace chat_relay_loopback_test
