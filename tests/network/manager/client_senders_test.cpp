// What the client sends for the game besides requests: public variables
// (with the ones holding objects not yet on the network kept for later),
// the custom radio channels, radio chat and the login queue's answers;
// and the mission list the client keeps from the server's commands.
#include "network/manager/client_senders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/client_objects.h"
#include "network/manager/client_public_variables.h"
#include "network/manager/format_registry.h"
#include "network/manager/mission_variables.h"
#include "network/manager/radio_channel_records.h"
#include "network/messages/network_bodies.h"
#include "network/messages/script_value.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/network/manager/scripted_server.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/headless_client/headless_client.h"

namespace client_senders_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScriptedServer;
using vorn::test::Slot;

// Handed to the scripted server; messages such as the login queue answer are checked against the
// id the client reports as its own, not against this number.
constexpr int32_t kSendersClientId = 12;

// Stands in for the mission's variables with a plain map that a test fills, and may change between
// two calls to the publisher.
class SendersTestVariables final : public IMissionVariables {
 public:
  std::optional<ScriptValue> Variable(std::string_view name) override {
    // The map has no lookup by string_view, so the name is copied into a string first. A name that
    // is absent gives nullopt, which is how a test makes an undefined variable.
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, ScriptValue> values;
};

// Radio records held by record index, not by channel number: in these tests channel 7 is looked up
// as record 1.
class SendersTestRadio final : public IRadioChannelRecords {
 public:
  const CustomRadioChannel* Channel(int32_t index) override {
    asked.push_back(index);
    const auto found = channels.find(index);
    // The pointer leads into the map itself. Map nodes stay put when others are added, so it holds
    // until that record is erased.
    return found == channels.end() ? nullptr : &found->second;
  }
  std::map<int32_t, CustomRadioChannel> channels;
  std::vector<int32_t> asked;
};

ScriptValue Scalar(float value) {
  ScriptValue result;
  result.kind = ScriptValueKind::Scalar;
  result.scalar = value;
  return result;
}

ScriptValue ObjectValue(NetworkId id) {
  ScriptValue result;
  result.kind = ScriptValueKind::Object;
  result.object = id;
  return result;
}

// Encodes the expected value with WriteScriptValue, so a comparison proves that the sent bytes are
// that value's encoding; it doesn't pin down the byte layout itself.
std::vector<uint8_t> Travelling(const ScriptValue& value) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(WriteScriptValue(value, bytes));
  return bytes;
}

std::vector<uint8_t> Bytes(const NetworkRawData& data) {
  return std::vector<uint8_t>(data.Data(), data.Data() + data.Size());
}

class ClientSendersTest : public testing::Test {
 protected:
  // Brings the client to the game loaded state, in which most tests here start; a test that needs
  // an earlier state sets it itself.
  ClientSendersTest() {
    RegisterFormats();
    // EXPECT and not ASSERT, because ASSERT returns from the function with a value and can't be
    // used in a constructor.
    EXPECT_EQ(client_.Attach(server_.MakeSession()), 0);
    Client().SetClientState(client_state::kGameLoaded);
    client_.PumpFrame();
    // What the client sent while attaching and changing state is dropped, so that tests count only
    // their own messages.
    server_.AllReceived().clear();
  }

  NetworkClient& Client() { return *client_.Client(); }

  // Pumps the client so that what it sent reaches the server, then the
  // bodies of the type; the server's list is emptied.
  template <class Body>
  std::vector<std::unique_ptr<Body>> Sent() {
    client_.PumpFrame();
    std::vector<std::unique_ptr<Body>> bodies = server_.BodiesOf<Body>();
    // Messages of every type go, not just those of Body. After one call, a second for another type
    // finds only what was sent in between.
    server_.AllReceived().clear();
    return bodies;
  }

  const ReportLinesWhileSilenced reportLines_;
  RecordingFrameFunctions log_;
  // Declared before the client, so it is built first and destroyed last; the client holds a
  // session made by it.
  ScriptedServer server_{kSendersClientId};
  HeadlessClient client_;
  SendersTestVariables variables_;
};

// --- Public variables ---

TEST_F(ClientSendersTest, APublicVariableGoesToItsTargetInItsTravellingForm) {
  variables_.values["score"] = Scalar(12.5f);
  ClientPublicVariables publisher(Client(), variables_);
  // A result of zero or more means sent; -1 means that nothing went out now.
  EXPECT_GE(publisher.PublicVariableTo("score", 7), 0);
  const auto sent = Sent<PublicVariableToMessage>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_STREQ(sent[0]->name.CStr(), "score");
  EXPECT_EQ(sent[0]->player, 7);
  EXPECT_EQ(Bytes(sent[0]->value), Travelling(Scalar(12.5f)));
  // A value that could travel leaves nothing behind for a later resend.
  EXPECT_TRUE(publisher.Queued().empty());
}

// These are refusals, not delays: besides the -1 and the silent network, the queue must still be
// empty at the end.
TEST_F(ClientSendersTest, VariablesThatCannotTravelSendNothing) {
  ScriptValue teamMember;
  teamMember.kind = ScriptValueKind::TeamMember;
  variables_.values["team"] = teamMember;
  variables_.values["score"] = Scalar(1.0f);
  ClientPublicVariables publisher(Client(), variables_);
  // Each row fails for one reason only. The variable "score" has a good value, so its row fails on
  // player 0 alone. A null text means that the log isn't checked.
  const struct {
    const char* what;
    const char* name;
    int32_t player;
    const char* logged;
  } cases[] = {
      {"undefined", "nothing", 7, nullptr},
      {"an AI structure", "team", 7, "Transfer of AI structures is not supported"},
      {"to everybody", "score", 0, "publicVariable no longer supported"},
  };
  for (const auto& c : cases) {
    // Without this, a line logged by an earlier row could satisfy a later one.
    log_.Clear();
    EXPECT_EQ(publisher.PublicVariableTo(c.name, c.player), -1) << c.what;
    EXPECT_TRUE(Sent<PublicVariableToMessage>().empty()) << c.what;
    if (c.logged != nullptr) {
      EXPECT_TRUE(log_.Contains(Slot::ErrF, c.logged) || log_.Contains(Slot::LstF, c.logged))
          << c.what;
    }
  }
  EXPECT_TRUE(publisher.Queued().empty());
}

TEST_F(ClientSendersTest, AnObjectNotOnTheNetworkIsKeptAndSentOnlyFromGameLoaded) {
  // The id {0, 0} marks an object that isn't on the network yet.
  variables_.values["crate"] = ObjectValue({0, 0});
  ClientPublicVariables publisher(Client(), variables_);
  Client().SetClientState(client_state::kMissionReceived);
  server_.AllReceived().clear();
  // Here -1 doesn't mean lost: the pair is kept, as the queue shows below. The result alone can't
  // tell this from a refusal.
  EXPECT_EQ(publisher.PublicVariableTo("crate", 7), -1);
  EXPECT_TRUE(Sent<PublicVariableToMessage>().empty());
  Client().SetClientState(client_state::kGameLoaded);
  server_.AllReceived().clear();
  // In this state both things happen: the message goes out at once with the id as it is, and the
  // pair is kept so that the real id can follow.
  EXPECT_GE(publisher.PublicVariableTo("crate", 8), 0);
  EXPECT_EQ(Sent<PublicVariableToMessage>().size(), 1u) << "sent at once from GAME LOADED";
  // The queue holds the name and the target in the order of the calls, but no value.
  const std::vector<std::pair<std::string, int32_t>> kept = {{"crate", 7}, {"crate", 8}};
  EXPECT_EQ(publisher.Queued(), kept);

  // The object is on the network now: the resend carries its id and the
  // queue empties.
  variables_.values["crate"] = ObjectValue({3, 41});
  publisher.ResendPublicVariables();
  const auto resent = Sent<PublicVariableToMessage>();
  ASSERT_EQ(resent.size(), 2u);
  EXPECT_EQ(resent[0]->player, 7);
  EXPECT_EQ(resent[1]->player, 8);
  EXPECT_EQ(Bytes(resent[0]->value), Travelling(ObjectValue({3, 41})));
  EXPECT_TRUE(publisher.Queued().empty());
}

TEST_F(ClientSendersTest, AResendOfAnObjectStillNotOnTheNetworkKeepsIt) {
  variables_.values["crate"] = ObjectValue({0, 0});
  ClientPublicVariables publisher(Client(), variables_);
  // The fixture has already loaded the game, so this call both sends and keeps the pair.
  publisher.PublicVariableTo("crate", 7);
  publisher.ResendPublicVariables();
  EXPECT_EQ(publisher.Queued().size(), 1u);
  publisher.ClearPublicVariableQueue();
  EXPECT_TRUE(publisher.Queued().empty());
}

TEST_F(ClientSendersTest, ALaterVariableHandlerReplacesTheEarlierOne) {
  ClientPublicVariables& variables = Client().PublicVariables();
  EXPECT_EQ(variables.HandlerOf("v"), nullptr);
  variables.AddPublicVariableEventHandler("v", "hint 1");
  variables.AddPublicVariableEventHandler("v", "hint 2");
  // ASSERT, since the next line follows the pointer, and HandlerOf gives null for a name without a
  // handler.
  ASSERT_NE(variables.HandlerOf("v"), nullptr);
  EXPECT_EQ(*variables.HandlerOf("v"), "hint 2");
}

// Three calls with the same name and player leave one pair. The loop then offers kMaxQueued + 10
// new pairs, 11 more than fit together with the first, and the size must stop at kMaxQueued. Which
// pairs are given up is not checked.
TEST_F(ClientSendersTest, TheKeptPairsAreDistinctAndBounded) {
  variables_.values["crate"] = ObjectValue({0, 0});
  ClientPublicVariables publisher(Client(), variables_);
  for (int i = 0; i < 3; ++i) publisher.PublicVariableTo("crate", 7);
  EXPECT_EQ(publisher.Queued().size(), 1u);
  for (int32_t player = 0; player < static_cast<int32_t>(ClientPublicVariables::kMaxQueued) + 10;
       ++player) {
    // Players count from 100, so none repeats the 7 already kept.
    publisher.PublicVariableTo("crate", 100 + player);
  }
  EXPECT_EQ(publisher.Queued().size(), ClientPublicVariables::kMaxQueued);
}

// --- Radio ---

TEST_F(ClientSendersTest, EachRadioChannelPartCarriesItsRecordUnderTheGivenNumber) {
  // Held here: the messages hold references too.
  const Ref<FixedIdObject> member(new FixedIdObject(NetworkId{4, 9}));
  SendersTestRadio radio;
  // Custom channels start at 6, so channel 7 uses record 7 - 6 = 1.
  radio.channels[1] = {0x00FF00, "Hunters", "Alpha", {member.Get()}};
  radio.channels[9] = {0x0000FF, "Last", "Omega", {}};
  ClientSenders senders(Client());

  EXPECT_GE(senders.RadioChannel(7, 0, radio), 0);
  const auto created = Sent<CreateRadioChannelMessage>();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]->channel, 7);
  EXPECT_EQ(created[0]->color, 0x00FF00);
  EXPECT_STREQ(created[0]->label.CStr(), "Hunters");
  EXPECT_STREQ(created[0]->callSign.CStr(), "Alpha");
  ASSERT_EQ(created[0]->units.Size(), 1);

  EXPECT_GE(senders.RadioChannel(7, 1, radio), 0);
  const auto labels = Sent<RadioChannelLabelMessage>();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_STREQ(labels[0]->label.CStr(), "Hunters");

  // For the lookup 20 is lowered to 15, giving record 15 - 6 = 9, "Last". The message still
  // carries 20.
  EXPECT_GE(senders.RadioChannel(20, 2, radio), 0);
  const auto callSigns = Sent<RadioChannelCallSignMessage>();
  ASSERT_EQ(callSigns.size(), 1u);
  EXPECT_EQ(callSigns[0]->channel, 20) << "the number as given, the record of channel 15";
  EXPECT_STREQ(callSigns[0]->callSign.CStr(), "Omega");

  EXPECT_GE(senders.RadioChannel(7, 3, radio), 0);
  const auto units = Sent<RadioChannelUnitsMessage>();
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0]->units.Size(), 1);
}

TEST_F(ClientSendersTest, AnUnknownPartOrAMissingChannelSendsNothing) {
  SendersTestRadio radio;
  // Record 0 belongs to channel 6. It exists, so the first two calls below can fail only because
  // of the part, 4 or -1.
  radio.channels[0] = {};
  ClientSenders senders(Client());
  EXPECT_EQ(senders.RadioChannel(6, 4, radio), -1);
  EXPECT_EQ(senders.RadioChannel(6, -1, radio), -1);
  // The part is valid here, but channel 8 needs record 2, which the map lacks.
  EXPECT_EQ(senders.RadioChannel(8, 0, radio), -1) << "the world has no channel 8";
  EXPECT_EQ(senders.RadioChannel(8, 0, NoRadioChannelRecords()), -1);
  // Sent looks at one body type only, so the raw type numbers are searched instead, which covers
  // the whole range in one pass.
  client_.PumpFrame();
  for (const int32_t type : server_.Types()) EXPECT_FALSE(type >= 142 && type <= 145) << type;
}

TEST_F(ClientSendersTest, RadioChatCarriesTheSentence) {
  ClientSenders senders(Client());
  NetworkSentence sentence;
  NetworkSentenceWord word;
  word.word = "contact";
  word.value = 0.5f;
  sentence.words.Add(word);
  EXPECT_GE(senders.RadioChat(8, nullptr, {}, "Contact north", sentence, "RadioProtocol"), 0);
  const auto sent = Sent<RadioChatMessage>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->channel, 8);
  EXPECT_STREQ(sent[0]->text.CStr(), "Contact north");
  EXPECT_STREQ(sent[0]->wordsClass.CStr(), "RadioProtocol");
  ASSERT_EQ(sent[0]->sentence.words.Size(), 1);
  EXPECT_STREQ(sent[0]->sentence.words[0].word.CStr(), "contact");
}

// --- Object state ---

// A local object with a general and a position update, no damage update.
class SendersTestObject final : public NetworkObject {
 public:
  // Answers -1 for an update class that has no message; the sender must skip such a class and go
  // on with the next.
  int32_t GetNMType(int32_t updateClass) const override {
    switch (updateClass) {
      case NMCUpdateGeneric:
        return 43;
      case NMCUpdatePosition:
        return 46;
      default:
        return -1;
    }
  }
  int32_t TransferMsg(NetworkMessageContext& context) override { return TransferBase(context); }
  void SetNetworkId(const NetworkId& newId) override { id = newId; }
  NetworkId GetNetworkId() const override { return id; }
  Vector3 GetNetworkPosition() const override { return Vector3(); }
  bool IsLocal() const override { return local; }
  void SetLocal(bool isLocal) override { local = isLocal; }
  void DestroyObject() override {}

  NetworkId id;
  bool local = false;
};

TEST_F(ClientSendersTest, AnObjectsStateIsEachOfItsUpdateClassesInOrder) {
  const Ref<SendersTestObject> object(new SendersTestObject);
  object->id = {5, 1};
  // Registered before sending, because the record of what was last sent, checked below, is kept in
  // the object's local entry.
  Client().Objects().RegisterLocalObject(*object);
  Client().Objects().SendObjectState(*object, network_send_flag::kGuaranteed);
  client_.PumpFrame();
  std::vector<int32_t> updates;
  // Other traffic is filtered out, while the order of arrival is kept for the comparison.
  for (const int32_t type : server_.Types()) {
    if (type == 43 || type == 46) updates.push_back(type);
  }
  EXPECT_EQ(updates, (std::vector<int32_t>{43, 46}))
      << "the class without a message is passed over";
  const ClientObjects::LocalEntry* const entry = Client().Objects().FindLocal(object->id);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->lastSent[NMCUpdateGeneric]);
  EXPECT_TRUE(entry->lastSent[NMCUpdatePosition]);
}

TEST_F(ClientSendersTest, NoObjectStateGoesOutBeforeThePlayerIsAssigned) {
  const Ref<SendersTestObject> object(new SendersTestObject);
  object->id = {5, 1};
  object->id = {5, 2};
  Client().Objects().RegisterLocalObject(*object);
  Client().SetClientState(client_state::kPlayerAssigned);
  client_.PumpFrame();
  // Registering and the state change come before this point, so only what SendObjectState sends
  // can reach the check.
  server_.AllReceived().clear();
  Client().Objects().SendObjectState(*object, network_send_flag::kGuaranteed);
  client_.PumpFrame();
  for (const int32_t type : server_.Types()) EXPECT_TRUE(type != 43 && type != 46) << type;
}

// --- The login queue's answers ---

TEST_F(ClientSendersTest, TheWaitAnswerCarriesTheOwnId) {
  ClientSenders senders(Client());
  EXPECT_GE(senders.LoginQueueWaitDone(), 0);
  const auto sent = Sent<LoginQueueWaitDoneMessage>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->dpid, Client().OwnPlayerId());
}

// --- The mission list ---

void PutText(NetworkRawData& content, const std::string& text) {
  for (const char c : text) content.Add(static_cast<uint8_t>(c));
  content.Add(0);
}

// Copies the four bytes in the order of the machine running the test.
void PutInt(NetworkRawData& content, int32_t value) {
  uint8_t raw[4];
  std::memcpy(raw, &value, 4);
  for (const uint8_t byte : raw) content.Add(byte);
}

// The first command builds the list, the second replaces its value lists. Each entry starts with
// kind 0 and the text "old", so finding "first" and "second" proves the replacement.
TEST_F(ClientSendersTest, TheMissionListTakesItsValueListsInTheListsOrder) {
  NetworkCommandMessage entries;
  entries.type = 11;
  for (const char* name : {"Survive", "Hunt"}) {
    PutText(entries.content, name);
    PutText(entries.content, "Chernar");
    PutText(entries.content, std::string(name) + " display");
    entries.content.Add(0);
    PutText(entries.content, "old");
    for (int i = 0; i < 4; ++i) PutInt(entries.content, i + 1);
  }
  // An empty name where the next entry would start ends the list.
  PutText(entries.content, "");
  NetworkCommandMessage valueLists;
  valueLists.type = 25;
  // The number of value lists, then a kind byte and a text for each. They carry no mission names,
  // so they are matched by position: the first goes to "Survive", the second to "Hunt".
  PutInt(valueLists.content, 2);
  valueLists.content.Add(1);
  PutText(valueLists.content, "first");
  valueLists.content.Add(0);
  PutText(valueLists.content, "second");
  // The entries must arrive first, as the value lists have nothing to attach to without them.
  server_.Send(entries);
  server_.Send(valueLists);
  client_.PumpFrame();
  ASSERT_TRUE(Client().HasMissionList());
  const auto& list = Client().MissionList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Survive");
  EXPECT_EQ(list[0].valueKind, 1);
  EXPECT_EQ(list[0].values, "first");
  EXPECT_EQ(list[1].name, "Hunt");
  EXPECT_EQ(list[1].values, "second");
  // The loop wrote 1 to 4, so the last number, at index 3, is 4; reading it right shows that every
  // field before it was taken at its proper length.
  EXPECT_EQ(list[1].numbers[3], 4);
}

}  // namespace client_senders_test
