// Relays between headless clients that walk the login queue into the game
// on a real server over the loopback interface: sounds by where the
// listeners' persons stand, transmitter chat by the tuned frequency, voice
// pairing by the addresses the server sees, and the join-in-progress list
// a joining client is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/system/chat_messages.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/formats/system/connection_messages.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/formats/system/player_action_messages.h"
#include "network/formats/system/voice_introductions.h"
#include "network/manager/client_requests.h"
#include "network/manager/client_senders.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/server/network_server.h"
#include "network/server/person_positions.h"
#include "network/server/server_chat.h"
#include "network/server/storage_backend.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace in_game_relays_loopback_test {

// The fixture starts a server on the loopback interface and waits until it reports Playing. Each
// test brings clients into the game through Play, which also fixes where their persons stand, then
// sends records from one client and reads what the others recorded. Results arrive only as loop_
// is pumped, so the tests poll for a condition instead of checking right after a send. That a
// listener does not get a message is shown by sending a second one it does get and finding nothing
// else. The numbers below are the message types by which CountOf and ReceivedOf pick out recorded
// messages.
constexpr int32_t kTransmitterChatType = 16;
constexpr int32_t kPlaySoundType = 38;
constexpr int32_t kAnimationPhaseType = 89;
constexpr int32_t kConnectVoiceDirectType = 119;
constexpr int32_t kCreateRadioChannelType = 142;
constexpr int32_t kApplyWeatherType = 211;
constexpr int32_t kWeatherUpdateNowType = 213;

// Where the test puts each player's person; the world cannot tell reach.
class RelayPersonPositions final : public IPersonPositions {
 public:
  // Gives nullopt for a player that Play has not placed yet, as happens while a client is still
  // joining, because the position is stored after the wait for the game.
  std::optional<Vector3> PersonPosition(int32_t player) override {
    const auto found = positions.find(player);
    if (found == positions.end()) return std::nullopt;
    return found->second;
  }
  std::optional<bool> CanReach(int32_t, const NetworkId&, float) override { return std::nullopt; }
  std::map<int32_t, Vector3> positions;
};

// Reports success for every script without running it, so no test depends on what a script does.
class RelayScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

// Each loaded character gets an id of its own.
vorn::test::LoopbackStorage CountingStorage() {
  vorn::test::LoopbackStorage storage;
  storage.nextCharacter = NetworkId{3, 101};
  storage.countCharacters = true;
  return storage;
}

class InGameRelaysLoopbackTest : public ::testing::Test {
 protected:
  // The outcome is kept in created_ because ASSERT macros cannot be used in a constructor; each
  // test asserts it first. If Create fails, the && skips the pumping.
  InGameRelaysLoopbackTest() {
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
  }

  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options =
        vorn::test::PersistentMissionOptions(storage_, &scripts_);
    // The mission's own hook is copied into the lambda before the assignment replaces it. It runs
    // first, so the positions set afterwards win over anything it put there.
    options.adjust = [this, mission = options.adjust](ServerEnvironment& environment) {
      mission(environment);
      environment.game.personPositions = &positions_;
    };
    return options;
  }

  NetworkServer& Server() { return loop_.Server(); }
  static int32_t Id(const HeadlessClient& client) {
    return vorn::test::LoopbackServer::Id(client);
  }

  // A client in the game with its character as its person, standing where
  // the test says.
  HeadlessClient* Play(const std::string& name, const std::string& uid, const Vector3& at) {
    HeadlessClient& client = loop_.Connect(name, uid);
    // The client's state and the server's record of it can reach playing at different moments, so
    // both are awaited. The record is looked up again on every round and may be null at first. The
    // person is awaited too, since the tests place persons.
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* record = Server().FindPlayerInfo(Id(client));
      return client.Client()->ClientState() == client_state::kPlaying && record != nullptr &&
             record->clientState == client_state::kPlaying && !record->person.IsNull();
    });
    // An EXPECT, because ASSERT needs a function that returns void. The null result below lets the
    // caller's own ASSERT stop the test.
    EXPECT_TRUE(playing) << name << " (player " << Id(client) << ") is not in the game";
    positions_.positions[Id(client)] = at;
    return playing ? &client : nullptr;
  }

  // Matches both the type number and the record's class, in order of arrival. A message whose
  // record is of another class is left out, so the size of the result can be smaller than CountOf.
  // The pointers are borrowed from the client's recorded messages and must not outlive them.
  template <class Record>
  static std::vector<const Record*> ReceivedOf(const HeadlessClient& client, int32_t type) {
    std::vector<const Record*> records;
    for (const RecordedMessage& message : client.Received()) {
      const auto* record = dynamic_cast<const Record*>(message.record.Get());
      if (message.type == type && record != nullptr) records.push_back(record);
    }
    return records;
  }
  // Counts by type number alone, over everything the client has recorded, including what came in
  // while it was joining.
  static size_t CountOf(const HeadlessClient& client, int32_t type) {
    return static_cast<size_t>(
        std::count_if(client.Received().begin(), client.Received().end(),
                      [type](const RecordedMessage& message) { return message.type == type; }));
  }

  vorn::test::LoopbackStorage storage_ = CountingStorage();
  RelayScripts scripts_;
  RelayPersonPositions positions_;
  // Must stay declared after storage_, scripts_ and positions_: Options() uses them while loop_ is
  // being initialised, and reverse destruction takes the server down before the objects it points
  // to.
  vorn::test::LoopbackServer loop_{Options()};
  bool created_ = false;
};

// The listeners stand on both sides of the limit: Near at 199 and Beyond at 201. Above is 150 away
// horizontally but about 522 in a straight line, so it would miss the sound if height counted.
TEST_F(InGameRelaysLoopbackTest, AQuietSoundReachesPersonsWithinTwoHundredHorizontallyAtAnyHeight) {
  ASSERT_TRUE(created_);
  HeadlessClient* const source = Play("Source", "76561190000000101", {0.0f, 0.0f, 0.0f});
  HeadlessClient* const near = Play("Near", "76561190000000102", {0.0f, 0.0f, 199.0f});
  HeadlessClient* const above = Play("Above", "76561190000000103", {150.0f, 500.0f, 0.0f});
  HeadlessClient* const beyond = Play("Beyond", "76561190000000104", {0.0f, 0.0f, 201.0f});
  ASSERT_TRUE(source && near && above && beyond);

  // Below a distance of 0.1 the volume sets the hearing distance: 0.2 is 200.
  ClientSenders senders(*source->Client());
  ASSERT_GE(senders.PlaySound("quiet", {0.0f, 0.0f, 0.0f}, {}, 0.2f, 1.0f, 0.05f), 0);
  // A second sound that everyone hears, after which nothing of the first
  // is still under way.
  ASSERT_GE(senders.PlaySound("fence", {0.0f, 0.0f, 100.0f}, {}, 0.2f, 1.0f, 0.05f), 0);
  // The fence is played at z 100, which brings everyone within 200: Near is 99 away, Beyond 101
  // and Above about 180. Beyond therefore ends with one sound where the others have two.
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return CountOf(*near, kPlaySoundType) == 2 && CountOf(*above, kPlaySoundType) == 2 &&
           CountOf(*beyond, kPlaySoundType) == 1;
  }));
  // A few more frames give a surplus copy time to arrive before the exact counts are checked.
  loop_.RunFrames(5);
  const std::vector<const NetworkPlaySoundRecord*> heardBeyond =
      ReceivedOf<NetworkPlaySoundRecord>(*beyond, kPlaySoundType);
  // The count alone would not tell which of the two sounds arrived, so the name is checked as
  // well.
  ASSERT_EQ(heardBeyond.size(), 1u);
  EXPECT_STREQ(heardBeyond[0]->name.CStr(), "fence");
  EXPECT_EQ(CountOf(*source, kPlaySoundType), 0u) << "the source does not hear itself";
  // With no drops for the sound rate, Beyond's missing sound is down to distance and not to a
  // limit on the source.
  EXPECT_EQ(loop_.Dropped(Id(*source), chat_drop_reason::kSoundRate), 0u);
}

TEST_F(InGameRelaysLoopbackTest, TransmitterChatReachesListenersTunedWithinATenthWithTheirDistance) {
  ASSERT_TRUE(created_);
  HeadlessClient* const speaker = Play("Speaker", "76561190000000111", {0.0f, 0.0f, 0.0f});
  HeadlessClient* const above = Play("Above", "76561190000000112", {3.0f, 4.0f, 0.0f});
  HeadlessClient* const below = Play("Below", "76561190000000113", {0.0f, 0.0f, 10.0f});
  HeadlessClient* const off = Play("Off", "76561190000000114", {1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(speaker && above && below && off);
  const std::vector<std::pair<HeadlessClient*, float>> tuned = {
      {above, 100.05f}, {below, 99.95f}, {off, 100.2f}};
  for (const auto& [listener, frequency] : tuned) {
    SubscribeRadiosMessage radios;
    radios.player = Id(*listener);
    radios.frequences.Add(frequency);
    ASSERT_GE(listener->Send(radios, network_send_flag::kGuaranteed), 0);
  }
  // The chat must not be sent before the server holds all three subscriptions, or a listener could
  // miss it for want of an entry. Comparing sizes works because each listener tunes one frequency.
  ASSERT_TRUE(loop_.PumpUntil(
      [&] { return Server().Chat()->Subscriptions().radios.Entries().size() == tuned.size(); }));

  ClientSenders senders(*speaker->Client());
  ASSERT_GE(senders.TransmitterChat(100.0f, "over"), 0);
  // Heard on the frequency the first missed, after it.
  ASSERT_GE(senders.TransmitterChat(100.2f, "fence"), 0);
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return CountOf(*above, kTransmitterChatType) == 1 &&
           CountOf(*below, kTransmitterChatType) == 1 && CountOf(*off, kTransmitterChatType) == 1;
  }));
  loop_.RunFrames(5);
  const auto toAbove = ReceivedOf<NetworkTransmitterChatRecord>(*above, kTransmitterChatType);
  const auto toBelow = ReceivedOf<NetworkTransmitterChatRecord>(*below, kTransmitterChatType);
  const auto toOff = ReceivedOf<NetworkTransmitterChatRecord>(*off, kTransmitterChatType);
  ASSERT_EQ(toAbove.size(), 1u);
  ASSERT_EQ(toBelow.size(), 1u);
  ASSERT_EQ(toOff.size(), 1u);
  EXPECT_STREQ(toAbove[0]->text.CStr(), "over");
  // The distance is squared and includes height, unlike the reach of a sound: Above at (3, 4, 0)
  // gives 9 + 16 = 25, and Below at 10 gives 100.
  EXPECT_FLOAT_EQ(toAbove[0]->distanceSqr, 25.0f);
  EXPECT_STREQ(toBelow[0]->text.CStr(), "over");
  EXPECT_FLOAT_EQ(toBelow[0]->distanceSqr, 100.0f) << "each listener gets its own distance";
  EXPECT_STREQ(toOff[0]->text.CStr(), "fence");
  // The speaker's call passes only a frequency and a text, so the name is compared with the
  // identity the server holds for that player.
  const std::string speakerName = Server().FindIdentity(Id(*speaker))->name.CStr();
  EXPECT_EQ(toAbove[0]->name.CStr(), speakerName);
}

TEST_F(InGameRelaysLoopbackTest, VoicePairingKeepsTheObservedEndpointAndNeverTheClaimedOne) {
  ASSERT_TRUE(created_);
  HeadlessClient* const ann = Play("Ann", "76561190000000121", {});
  HeadlessClient* const ben = Play("Ben", "76561190000000122", {});
  ASSERT_TRUE(ann && ben);
  constexpr uint32_t kClaimedPublic = 0x01020304u;  // a host Ann wants the others to flood
  constexpr uint32_t kPrivate = 0xC0A8000Au;
  constexpr int32_t kVoicePort = 7777;

  AskConnectVoiceMessage ask;
  ask.publicAddr = VoiceWireAddress(kClaimedPublic);
  ask.privateAddr = VoiceWireAddress(kPrivate);
  ask.voicePort = kVoicePort;
  ASSERT_GE(ann->Send(ask, network_send_flag::kGuaranteed), 0);
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return CountOf(*ben, kConnectVoiceDirectType) == 1 &&
           CountOf(*ann, kConnectVoiceDirectType) >= 1;
  }));
  loop_.RunFrames(5);

  // The server keeps the endpoint it sees Ann's packets come from.
  uint32_t annIp = 0;
  uint16_t annPort = 0;
  ASSERT_TRUE(ann->LocalAddress(annIp, annPort));
  const NetworkPlayerInfo* const record = Server().FindPlayerInfo(Id(*ann));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->voicePublicAddress, 0x7F000001u);
  EXPECT_EQ(record->voicePublicPort, annPort);

  // Both are seen at 127.0.0.1, behind one router: each learns of the
  // other, and nobody of the claimed public address.
  const auto toBen = ReceivedOf<NetworkConnectVoiceDirectRecord>(*ben, kConnectVoiceDirectType);
  const auto toAnn = ReceivedOf<NetworkConnectVoiceDirectRecord>(*ann, kConnectVoiceDirectType);
  // A client's own voice set-up may ask again while it joins, so Ben can be
  // introduced to Ann more than once; none of them may carry the claim.
  ASSERT_GE(toBen.size(), 1u);
  for (const auto* introduction : toBen) {
    EXPECT_EQ(introduction->dpnid, Id(*ann));
    EXPECT_NE(introduction->addr, VoiceWireAddress(kClaimedPublic));
  }
  // Ann may hold more than one introduction, so it is enough that one of them names Ben.
  EXPECT_TRUE(std::any_of(toAnn.begin(), toAnn.end(), [&](const auto* introduction) {
    return introduction->dpnid == Id(*ben);
  }));
}

// Nine messages are sent but six entries are expected: door1, door2, channels 6 and 7, the weather
// update and the applied weather. A later message for the same door, channel or weather replaces
// the earlier one.
TEST_F(InGameRelaysLoopbackTest, AJoiningClientGetsTheListWithOnlyTheLatestOfEachEntry) {
  ASSERT_TRUE(created_);
  // Everything is sent by the local client before Joiner connects, so what Joiner receives of it
  // comes from the list and not from live forwarding.
  NetworkClient& local = loop_.LocalClient();
  const Ref<FixedIdObject> gate(new FixedIdObject(NetworkId{1, 5}));
  ClientRequests requests(local);
  ASSERT_GE(requests.AskForAnimationPhase(gate.Get(), "door1", 0.5f), 0);
  ASSERT_GE(requests.AskForAnimationPhase(gate.Get(), "door1", 1.0f), 0);
  ASSERT_GE(requests.AskForAnimationPhase(gate.Get(), "door2", 0.25f), 0);
  // Channel 7 is sent between the two labels for channel 6, so the entry to be replaced is not the
  // newest one in the list.
  for (const auto& [channel, label] :
       std::vector<std::pair<int32_t, const char*>>{{6, "first"}, {7, "other"}, {6, "second"}}) {
    CreateRadioChannelMessage create;
    create.channel = channel;
    create.label = label;
    ASSERT_GE(local.SendMsgToServer(&create, network_send_flag::kGuaranteed), 0);
  }
  ClientSenders senders(local);
  for (const float overcast : {0.25f, 0.75f}) {
    WeatherValues weather;
    weather.overcast = overcast;
    ASSERT_GE(senders.WeatherUpdateNow(weather), 0);
  }
  AppliedWeather applied;
  applied.rain = 0.5f;
  ASSERT_GE(requests.SendApplyWeather(applied), 0);
  // Joiner connects only once the list is complete; otherwise a message still on its way could
  // reach it live.
  ASSERT_TRUE(
      loop_.PumpUntil([&] { return Server().Chat()->JoinList().Entries().size() == 6u; }));

  HeadlessClient* const joiner = Play("Joiner", "76561190000000131", {});
  ASSERT_NE(joiner, nullptr);
  // The wait uses >= so that a surplus copy does not make it time out; the exact counts further
  // down report it instead.
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return CountOf(*joiner, kAnimationPhaseType) >= 2 &&
           CountOf(*joiner, kCreateRadioChannelType) >= 2 &&
           CountOf(*joiner, kWeatherUpdateNowType) >= 1 && CountOf(*joiner, kApplyWeatherType) >= 1;
  }));
  loop_.RunFrames(5);

  std::map<std::string, float> phases;
  for (const auto* phase :
       ReceivedOf<NetworkAskForAnimationPhaseRecord>(*joiner, kAnimationPhaseType)) {
    EXPECT_EQ(phase->vehicle, (NetworkId{1, 5}.ToRef()));
    phases[phase->animation.CStr()] = phase->phase;
  }
  EXPECT_EQ(phases, (std::map<std::string, float>{{"door1", 1.0f}, {"door2", 0.25f}}));
  // The map keeps one value per door, so a repeated door1 would vanish in it. The count shows that
  // the outdated 0.5 was not sent as well.
  EXPECT_EQ(CountOf(*joiner, kAnimationPhaseType), 2u);

  std::map<int32_t, std::string> channels;
  for (const auto* create :
       ReceivedOf<NetworkCreateRadioChannelRecord>(*joiner, kCreateRadioChannelType)) {
    channels[create->channel] = create->label.CStr();
  }
  EXPECT_EQ(channels, (std::map<int32_t, std::string>{{6, "second"}, {7, "other"}}));
  EXPECT_EQ(CountOf(*joiner, kCreateRadioChannelType), 2u);

  const auto weather = ReceivedOf<NetworkWeatherUpdateNowRecord>(*joiner, kWeatherUpdateNowType);
  ASSERT_EQ(weather.size(), 1u);
  // Exact comparison works here because 0.75, like the 0.5 below, is represented exactly in binary
  // floating point.
  EXPECT_EQ(weather[0]->overcast, 0.75f);
  const auto appliedWeather = ReceivedOf<NetworkApplyWeatherRecord>(*joiner, kApplyWeatherType);
  ASSERT_EQ(appliedWeather.size(), 1u);
  EXPECT_EQ(appliedWeather[0]->rain, 0.5f);
}

}  // namespace in_game_relays_loopback_test
