// Voice on the session: the process-wide relay, the parts the session
// objects give it, where a player's voice channel comes from, and the
// client's forwarders, against a relay and a client part that record what
// they are asked.

#include "network/transport/session/session_voice.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "network/transport/direct_channel.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/net_server.h"
#include "tests/network/transport/session/session_test_support.h"

namespace {

using session_test::SessionWorld;

// Client part that keeps what it is handed in public fields, so a test can compare them after a
// call. The fields keep only the latest value, except updated, which grows by one id per call, and
// values, which is merged by id.
class RecordingVoiceClient final : public VoNClient {
 public:
  RecordingVoiceClient(int32_t value, int32_t ownId) : value(value), ownId(ownId) {}
  void SetChannel(Ref<NetChannel> given) override { channel = std::move(given); }
  void SetFirstFlag(uint8_t flag) override { firstFlag = flag; }
  void SetSecondFlag(uint8_t flag) override { secondFlag = flag; }
  // Hands out a reference to the member itself, so whatever is written through it shows up in the
  // capture field.
  VoiceCaptureSettings& Capture() override { return capture; }
  // An id that was never merged reads as 0.0f, the same as one merged with 0.0f. The lookup uses
  // find because the method is const and must not add an entry.
  float PlayerValue(int32_t id) const override {
    const auto found = values.find(id);
    return found == values.end() ? 0.0f : found->second;
  }
  // Fixed answer: 21 is the one id that gets true, which is why the tests query that player.
  bool QueryPlayer(int32_t id) override { return id == 21; }
  void UpdatePlayer(int32_t id) override { updated.push_back(id); }
  // Moves the list out and leaves an empty one behind, so a second call returns nothing until
  // pending is filled again.
  std::vector<VoicePlayerValue> TakePending() override { return std::exchange(pending, {}); }
  // Overwrites or adds the ids it is given and leaves the others as they were; a repeated id ends
  // with its last value.
  void MergeSorted(const std::vector<VoicePlayerValue>& sorted) override {
    for (const VoicePlayerValue& v : sorted) values[v.id] = v.value;
  }
  void SetInteger(int32_t set) override { integer = set; }
  void TakeBuffer(const uint8_t* data, size_t size) override { buffer.assign(data, data + size); }

  const int32_t value;
  const int32_t ownId;
  Ref<NetChannel> channel;
  uint8_t firstFlag = 0;
  uint8_t secondFlag = 0;
  VoiceCaptureSettings capture;
  std::map<int32_t, float> values;
  std::vector<int32_t> updated;
  std::vector<VoicePlayerValue> pending;
  int32_t integer = 0;
  std::vector<uint8_t> buffer;
};

// Relay that turns calls into short text lines in call order, so one comparison of the whole list
// proves the order, the arguments and that nothing else was called.
class RecordingVoiceRelay final : public VoNSystemRetranslate {
 public:
  // Keeps the part under its concrete type in made and returns the same object as the base type,
  // so the tests can read the recorded fields. A second call replaces made.
  Ref<VoNClient> CreateClientPart(int32_t value, int32_t ownId) override {
    made = new RecordingVoiceClient(value, ownId);
    return Ref<VoNClient>(made.Get());
  }
  void OnPlayerAdded(int32_t id) override { calls.push_back("add " + std::to_string(id)); }
  void OnPlayerRemoved(int32_t id) override { calls.push_back("remove " + std::to_string(id)); }
  // An id without an entry gets an empty one here, so players comes back empty and does not keep
  // its old contents.
  void ReadChannelPlayers(int32_t id, std::vector<int32_t>& players) override {
    players = channels[id];
  }
  void ReplaceChannelPlayers(int32_t id, const std::vector<int32_t>& players) override {
    channels[id] = players;
  }
  // The line holds the request's number, the id and the value. The value is cut to a whole number,
  // so 1.9 would be recorded as 1; the tests pass whole numbers.
  void Playback(VoicePlayback request, int32_t id, float value) override {
    calls.push_back("play " + std::to_string(static_cast<int>(request)) + " " + std::to_string(id) +
                    " " + std::to_string(static_cast<int>(value)));
  }
  // Records the number of players, not their ids, and folds two arguments into one number: x 1 and
  // distance 10 give 11.
  void PlaybackForList(const std::vector<int32_t>& players, const VoiceListener& position,
                       float distance) override {
    calls.push_back("list " + std::to_string(players.size()) + " " +
                    std::to_string(static_cast<int>(position.x + distance)));
  }

  std::vector<std::string> calls;
  std::map<int32_t, std::vector<int32_t>> channels;
  Ref<RecordingVoiceClient> made;
};

// Gives each test a voice system that starts out absent and, once something asks for it, is a
// RecordingVoiceRelay reachable through relay_.
class SessionVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The voice system belongs to the process. One left over from an earlier test would be reused,
    // the maker would not run and relay_ would stay null.
    ReleaseVoiceSystem();
    SetRelayVoiceSystemMaker([this] {
      ++made_;
      relay_ = new RecordingVoiceRelay;
      return Ref<VoNSystemRetranslate>(relay_.Get());
    });
  }
  void TearDown() override {
    // The maker captures this fixture, so it has to go before the fixture does; otherwise a later
    // EnsureVoiceSystem would call into a destroyed object.
    SetRelayVoiceSystemMaker({});
    ReleaseVoiceSystem();
  }

  // Counts runs of the maker, that is, how many relays were made.
  int made_ = 0;
  // Null until the maker has run, so a test must cause the system to be made before it uses this.
  Ref<RecordingVoiceRelay> relay_;
};

TEST_F(SessionVoiceTest, EnsureVoiceSystemMakesOneRelay) {
  EXPECT_FALSE(GetVoNSystem());
  EnsureVoiceSystem();
  const Ref<VoNSystem> first = GetVoNSystem();
  EnsureVoiceSystem();
  EXPECT_EQ(made_, 1);
  EXPECT_EQ(GetVoNSystem().Get(), first.Get());
  EXPECT_TRUE(first->IsRelay());
}

// Uses no fixture, so no maker is set and EnsureVoiceSystem builds its default relay. The test
// therefore releases the system itself, before and after.
TEST(SessionVoicePlainRelayTest, TheRelayPlaysNothingAndSaysSo) {
  ReleaseVoiceSystem();
  EnsureVoiceSystem();
  const Ref<VoNSystem> relay = GetVoNSystem();
  ASSERT_TRUE(relay);
  EXPECT_TRUE(relay->IsRelay());
  EXPECT_EQ(relay->getSoundBuffer(), nullptr);
  // Both start as true so that the check below shows the call clears them even though it returns
  // false.
  bool first = true;
  bool second = true;
  EXPECT_FALSE(relay->GetPlayerVoiceFlags(30, first, second));
  EXPECT_FALSE(first || second);
  ReleaseVoiceSystem();
}

TEST_F(SessionVoiceTest, VoiceRangeIsTheSquareOfTheLastValue) {
  NetClientVoice voice;
  voice.SetVoiceRange(30.0f);
  // Without a voice system the getter answers 1000000, which is 1000 squared, even though 30 was
  // just set. Once the system exists, 30 reads back as 30 * 30 = 900.
  EXPECT_EQ(voice.GetVoiceRange(), 1000000.0f);
  EnsureVoiceSystem();
  voice.SetVoiceRange(30.0f);
  EXPECT_EQ(voice.GetVoiceRange(), 900.0f);
  voice.SetVoiceRange(5.0f);
  EXPECT_EQ(voice.GetVoiceRange(), 25.0f);
}

TEST_F(SessionVoiceTest, LowIdsUseTheLocalPairAndOthersAskTheSession) {
  EnsureVoiceSystem();
  int asked = 0;
  const Ref<NetChannel> session(new DirectChannel);
  // Each request for a session channel raises the count, so the loop below can tell which ids were
  // looked up there.
  const Ref<VoNServer> server(new VoiceServer(*relay_, [&](int32_t) {
    ++asked;
    return session;
  }));
  // Both parts are in place before the first lookup, because a low id resolves to the channel pair
  // that joins them.
  relay_->SetServerPart(server);
  relay_->SetClientPart(relay_->CreateClientPart(0, kOwnPlayerId));

  struct Case {
    int32_t id;
    bool asksSession;
  } const cases[] = {{2, false}, {0, false}, {7, false}, {8, true}, {20, true}, {2, false}};
  // The cases put the border between 7 and 8. Id 2 comes again at the end to show that session
  // lookups in between do not disturb the local pair.
  for (const Case& c : cases) {
    const int before = asked;
    const Ref<NetChannel> channel = server->GetPlayerChannel(c.id);
    EXPECT_EQ(asked - before, c.asksSession ? 1 : 0) << c.id;
    if (c.asksSession) {
      EXPECT_EQ(channel.Get(), session.Get()) << c.id;
    } else {
      EXPECT_EQ(channel.Get(), relay_->LocalServerChannel().Get()) << c.id;
      EXPECT_TRUE(channel) << c.id;
    }
  }
  // The local pair was connected once: the client part holds the other end
  // and the server's own player was registered once.
  ASSERT_TRUE(relay_->made->channel);
  EXPECT_NE(relay_->made->channel.Get(), relay_->LocalServerChannel().Get());
  EXPECT_EQ(relay_->calls, std::vector<std::string>{"add 2"});
}

TEST_F(SessionVoiceTest, SessionObjectsGiveAndTakeTheirParts) {
  // Declared first so that it is destroyed last: the session objects hold pointers to its clock
  // and random source, and their waits run it.
  SessionWorld world;
  auto server = std::make_unique<NetServer>(world.Environment());
  NetServerSettings settings;
  settings.sessionName = "voice";
  settings.maxPlayers = 4;
  settings.versions = {62, 62, 0, 0, ""};
  ASSERT_TRUE(server->Init(settings));
  EXPECT_TRUE(server->CreateVoiceServer());
  ASSERT_TRUE(relay_);
  EXPECT_TRUE(relay_->ServerPart());

  auto client = std::make_unique<NetClient>(world.Environment());
  uint8_t address[16] = {1, 2, 3};
  EXPECT_TRUE(client->CreateVoiceClient(&address, 5));
  // The client found the relay that CreateVoiceServer had made and added its part to it.
  EXPECT_EQ(made_, 1);
  ASSERT_TRUE(relay_->made);
  EXPECT_EQ(relay_->made->value, 5);
  EXPECT_EQ(relay_->made->ownId, client->GetPlayerId());
  // Both parts exist: the system started and connected them in process.
  EXPECT_EQ(relay_->made->channel.Get() != nullptr, true);
  EXPECT_TRUE(relay_->LocalServerChannel());
  EXPECT_EQ(relay_->calls, std::vector<std::string>{"add 2"});

  std::vector<int32_t> players;
  server->SetVoiceChannelPlayers(30, {31, 32});
  server->GetVoiceChannelPlayers(30, players);
  EXPECT_EQ(players, (std::vector<int32_t>{31, 32}));

  // The client goes first, to show that losing one part is enough to drop the local channel.
  client.reset();
  EXPECT_FALSE(relay_->ClientPart());
  EXPECT_FALSE(relay_->LocalServerChannel());
  server.reset();
  EXPECT_FALSE(relay_->ServerPart());
}

TEST_F(SessionVoiceTest, PlayersAreRegisteredAtLoginAndRemovedWhenDestroyed) {
  SessionWorld world;
  NetServer server(world.Environment());
  NetServerSettings settings;
  settings.sessionName = "voice";
  settings.maxPlayers = 4;
  settings.versions = {62, 62, 0, 0, ""};
  ASSERT_TRUE(server.Init(settings));
  server.CreateVoiceServer();
  NetClient client(world.Environment());
  NetClientLogin login;
  login.versions = {62, 62, 0, 0, ""};
  uint16_t port = session_test::kServerPort;
  // Connect can finish on this one thread because its waits move the world's clock, and that runs
  // the listener passes in which the server answers.
  ASSERT_EQ(client.Connect("", port, login), login_result::kAccepted);
  const std::string id = std::to_string(client.GetPlayerId());
  server.ProcessSystemMessages({}, {});
  // Just the joined player appears: no client voice part was created here, so there is no local
  // pair and no "add 2".
  EXPECT_EQ(relay_->calls, std::vector<std::string>{"add " + id});
  client.Disconnect();
  // Runs 100 ms in steps of 1 ms so that the server's listener passes can take in the departure
  // before its messages are processed.
  world.Run(100000);
  server.ProcessSystemMessages({}, {});
  EXPECT_EQ(relay_->calls, (std::vector<std::string>{"add " + id, "remove " + id}));
}

TEST_F(SessionVoiceTest, AClientWithoutServerPartSpeaksThroughItsChannel) {
  SessionWorld world;
  NetClient client(world.Environment());
  // Creating the part succeeds before any connection, with a null address too.
  EXPECT_TRUE(client.CreateVoiceClient(nullptr, 0));
  ASSERT_TRUE(relay_->made);
  // Not connected: the client has no channel to give yet.
  EXPECT_FALSE(relay_->made->channel);
  EXPECT_FALSE(relay_->LocalServerChannel());
}

TEST_F(SessionVoiceTest, ForwardersDoNothingWithoutAVoiceSystem) {
  NetClientVoice voice;
  voice.SetVoiceCaptureValue2(3.0f);
  voice.SetVoiceCaptureInteger(7);
  voice.VoicePlaybackFirst(21, 1.0f);
  voice.SetVoiceListener({1.0f, 2.0f, 3.0f});
  EXPECT_EQ(voice.GetVoiceCaptureValue2(), 0.0f);
  EXPECT_EQ(voice.GetVoiceCaptureInteger(), 0);
  EXPECT_FALSE(voice.IsPlayerVoiceAudible(21));
  EXPECT_FALSE(voice.QueryPlayerVoice(21));
  bool first = true;
  bool second = true;
  EXPECT_FALSE(voice.GetPlayerVoiceFlags(21, first, second));
  EXPECT_FALSE(first || second);
  // The previous call left both false, so they are set again to show that this call clears them as
  // well.
  first = second = true;
  voice.GetPlayerVoiceState(21, first, second);
  EXPECT_FALSE(first || second);
  int handed = 0;
  voice.TakePendingVoiceValues([&](int32_t, float) { ++handed; });
  EXPECT_EQ(handed, 0);
  // None of the forwarders above may create the system as a side effect, although the fixture's
  // maker stands ready.
  EXPECT_FALSE(GetVoNSystem());
}

TEST_F(SessionVoiceTest, ForwardersReachTheClientPartAndTheSystem) {
  EnsureVoiceSystem();
  relay_->SetClientPart(relay_->CreateClientPart(0, kOwnPlayerId));
  // A plain reference, valid because relay_->made keeps the part alive for the whole test.
  RecordingVoiceClient& part = *relay_->made;
  NetClientVoice voice;

  voice.SetVoiceFirstFlag(1);
  voice.SetVoiceSecondFlag(2);
  EXPECT_EQ(part.firstFlag, 1);
  EXPECT_EQ(part.secondFlag, 2);
  voice.SetVoiceCaptureValue1(1.5f);
  voice.SetVoiceCaptureValue2(2.5f);
  voice.SetVoiceCaptureValue3(3.5f);
  voice.SetVoiceCaptureValue4(4.5f);
  EXPECT_EQ(part.capture.value1, 1.5f);
  EXPECT_EQ(voice.GetVoiceCaptureValue2(), 2.5f);
  EXPECT_EQ(voice.GetVoiceCaptureValue3(), 3.5f);
  EXPECT_EQ(voice.GetVoiceCaptureValue4(), 4.5f);

  // The integer travels through a float.
  struct Case {
    int32_t given;
    int32_t kept;
  } const cases[] = {{7, 7}, {16777217, 16777216}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
  for (const Case& c : cases) {
    voice.SetVoiceCaptureInteger(c.given);
    EXPECT_EQ(voice.GetVoiceCaptureInteger(), c.kept) << c.given;
  }

  voice.MergeVoiceValues({{21, 0.5f}, {22, 0.0f}});
  EXPECT_TRUE(voice.IsPlayerVoiceAudible(21));
  EXPECT_FALSE(voice.IsPlayerVoiceAudible(22));
  EXPECT_TRUE(voice.QueryPlayerVoice(21));
  voice.UpdatePlayerVoice(23);
  EXPECT_EQ(part.updated, std::vector<int32_t>{23});

  part.pending = {{21, 1.0f}, {24, 2.0f}};
  std::vector<int32_t> handed;
  voice.TakePendingVoiceValues([&](int32_t id, float) { handed.push_back(id); });
  // The second take adds nothing, because the first emptied the list; each id is handed over once.
  voice.TakePendingVoiceValues([&](int32_t id, float) { handed.push_back(id); });
  EXPECT_EQ(handed, (std::vector<int32_t>{21, 24}));

  voice.SetVoiceInteger(9);
  EXPECT_EQ(part.integer, 9);
  const uint8_t bytes[] = {4, 5, 6};
  voice.HandVoiceBuffer(bytes, sizeof(bytes));
  EXPECT_EQ(part.buffer, (std::vector<uint8_t>{4, 5, 6}));

  voice.SetVoiceListener({7.0f, 8.0f, 9.0f});
  EXPECT_EQ(relay_->Listener().y, 8.0f);
  // The listener's x and z also land in capture values 1 and 3, replacing the 1.5 and 3.5 set
  // earlier. That is why those were checked before this call.
  EXPECT_EQ(part.capture.value1, 7.0f);
  EXPECT_EQ(part.capture.value3, 9.0f);

  voice.VoicePlaybackFirst(21, 1.0f);
  voice.VoicePlaybackSecond(21, 2.0f);
  voice.VoicePlaybackThird(21, 3.0f);
  voice.VoicePlaybackFourth(21, 4.0f);
  voice.VoicePlaybackLast(21, 5.0f);
  voice.VoicePlaybackForList({21, 22}, {1.0f, 0.0f, 0.0f}, 10.0f);
  voice.VoiceIdle();
  // The five playback calls map to requests 0 to 4 in order. VoiceIdle leaves no line, and the
  // relay has no server part, so no "add" comes first.
  EXPECT_EQ(relay_->calls, (std::vector<std::string>{"play 0 21 1", "play 1 21 2", "play 2 21 3",
                                                     "play 3 21 4", "play 4 21 5", "list 2 11"}));
}

}  // namespace
