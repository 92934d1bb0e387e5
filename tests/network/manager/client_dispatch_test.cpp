// The client's dispatcher rows beyond connection and state: objects and
// their differences, orders from the server, spawned scripts, chat.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/client_game.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/request_executor.h"
#include "network/messages/network_bodies.h"
#include "tests/network/manager/recording_server_half.h"
#include "tests/network/manager/scripted_server.h"
#include "tests/network/messages/message_item.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScriptedServer;
using vorn::test::Slot;

constexpr int32_t kDispatchClientId = 9;
constexpr int32_t kPositionUpdateType = 46;  // UpdatePositionVehicle, class 2
constexpr int32_t kCreateVehicleType = 44;

class DispatchOwner final : public NetworkClientOwner {
 public:
  NetworkServerHalf* LocalServer() const override { return server; }
  int32_t VoiceCodecQuality() const override { return 0; }
  // Null here makes the client a remote one; LocalClientDispatchTest points it at a recording
  // half, so that its client is the server's own.
  NetworkServerHalf* server = nullptr;
};

class DispatchDisplay final : public ClientMessageDisplay {
 public:
  void ChatLine(int32_t channel, const std::string& sender, const std::string& text) override {
    // A line without a sender shows two bars in a row, as in the "17||Missing addons" lines
    // expected below.
    lines.push_back(std::to_string(channel) + "|" + sender + "|" + text);
  }
  // Warnings are dropped, so the exact comparisons of `lines` see chat lines alone.
  void Warning(const std::string&) override {}
  std::vector<std::string> lines;
};

// A vehicle that keeps the position updates read into it.
class DispatchVehicle final : public NetworkObject {
 public:
  int32_t GetNMType(int32_t updateClass) const override {
    return updateClass == 2 ? kPositionUpdateType : kCreateVehicleType;
  }
  // Records of other classes leave both lists alone, so index N in each belongs to the same, N-th
  // position update.
  int32_t TransferMsg(NetworkMessageContext& context) override {
    if (context.MessageClass() == 2) {
      NetworkMessage& record = *context.Record();
      positions.push_back(MessageItem<Vector3>(record, "position"));
      speeds.push_back(MessageItem<Vector3>(record, "speed"));
    }
    return 0;
  }
  void SetNetworkId(const NetworkId& newId) override {
    id = newId;
    // The count shows whether an id was assigned at all; comparing ids could not tell that when
    // the same value is set again.
    ++idsGiven;
  }
  NetworkId GetNetworkId() const override { return id; }
  Vector3 GetNetworkPosition() const override { return {1.0f, 2.0f, 3.0f}; }
  const char* GetDebugName() const override { return "truck"; }
  bool IsLocal() const override { return local; }
  void SetLocal(bool value) override { local = value; }
  // Destruction is only counted. The object itself lives on through the factory's reference, so a
  // test can still inspect it after the client has let it go.
  void DestroyObject() override { ++destroyed; }

  NetworkId id;
  bool local = false;
  int destroyed = 0;
  int idsGiven = 0;
  std::vector<Vector3> positions;
  std::vector<Vector3> speeds;
};

class DispatchFactory final : public IRemoteObjectFactory {
 public:
  Ref<NetworkObject> Create(int32_t type, NetworkMessage&) override {
    types.push_back(type);
    made.push_back(new DispatchVehicle);
    return made.back();
  }
  std::vector<int32_t> types;
  // These references keep the plain pointers returned by the fixture's Create valid for the whole
  // test.
  std::vector<Ref<DispatchVehicle>> made;
};

class DispatchGame final : public IClientGame {
 public:
  // The call is recorded before the answer is given, so `applied` also holds calls answered with
  // false.
  bool Apply(ClientGamePart part, int32_t type, NetworkMessage&) override {
    applied.push_back({part, type});
    return present;
  }
  struct Call {
    ClientGamePart part;
    int32_t type;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> applied;
  bool present = true;
};

class DispatchExecutor final : public IRequestExecutor {
 public:
  // `from` is the player for whom the request is carried out, or kServerPlayerId for an order of
  // the server itself; `carryOut` is the result handed back to the client.
  bool Execute(NetworkComponent*, int32_t from, int32_t type, NetworkMessage&) override {
    executed.push_back({from, type});
    return carryOut;
  }
  std::vector<std::pair<int32_t, int32_t>> executed;
  bool carryOut = true;
};

class DispatchObserver final : public ClientMessageObserver {
 public:
  void Unhandled(int32_t type, NetworkMessage&) override { unhandled.push_back(type); }
  std::vector<int32_t> unhandled;
};

class ClientDispatchTest : public testing::Test {
 protected:
  ClientDispatchTest() {
    RegisterFormats();
    client_ = std::make_unique<NetworkClient>(owner_, server_.MakeSession(), 0, ClientClocks{});
    client_->SetDisplay(&display_);
    client_->SetGame(&game_);
    client_->SetObjectFactory(&factory_);
    client_->SetObserver(&observer_);
  }
  ~ClientDispatchTest() override {
    client_->SetGame(nullptr);
    client_->SetObjectFactory(nullptr);
  }

  // Sends one message and runs one client frame, so its effect can be checked as soon as this
  // returns. A failed ASSERT leaves only this helper: the frame is skipped, but the calling test
  // goes on.
  void FromServer(NetworkSimpleObject& body) {
    ASSERT_EQ(server_.Send(body), 0);
    client_->OnSimulate();
  }
  // Object records go this way because they are sent as they stand, with any difference mask
  // already set on them.
  void FromServer(NetworkMessage& record, int32_t type) {
    server_.SendMsg(kDispatchClientId, record, type, network_send_flag::kGuaranteed);
    client_->OnSimulate();
  }
  // The state arrives as a server message, so the client takes it through its own dispatcher.
  void EnterState(int32_t state) {
    ClientStateMessage body;
    body.clientState = state;
    FromServer(body);
  }
  NetworkMessageRef Record(int32_t type, NetworkId id) {
    NetworkMessageRef record = CreateNetworkMessage(type);
    // The cast to a reference throws std::bad_cast when the type's record carries no object id, so
    // a wrong type number stops the test here.
    auto& object = dynamic_cast<NetworkMessageNetworkObject&>(*record);
    object.objectCreator = id.creator;
    object.objectId = id.id;
    return record;
  }
  DispatchVehicle* Create(NetworkId id) {
    NetworkMessageRef create = Record(kCreateVehicleType, id);
    FromServer(*create, kCreateVehicleType);
    // Null means that the factory has made nothing yet; otherwise this is the latest vehicle made.
    return factory_.made.empty() ? nullptr : factory_.made.back().Get();
  }
  // A position update of `id` sent as the difference of `next` against `base`.
  void SendPositionDifference(NetworkId id, Vector3 base, Vector3 next) {
    NetworkMessageRef previous = Record(kPositionUpdateType, id);
    MessageItem<Vector3>(*previous, "position") = base;
    // Cloning keeps all other items equal in both records, so the position is the only item that
    // can differ.
    NetworkMessageRef current = previous->Clone();
    MessageItem<Vector3>(*current, "position") = next;
    NetworkDiffMask mask;
    // The mask marks what differs between the two records, and setting it on the record makes the
    // send a difference. `base` itself is never sent: the client completes the update from the
    // last message it holds, so a test must pass the position that was really sent before.
    current->CalculateDiff(*previous, mask);
    current->SetDiffMask(mask);
    FromServer(*current, kPositionUpdateType);
  }

  RecordingFrameFunctions recorded_;
  ReportLinesWhileSilenced reportLines_;
  DispatchOwner owner_;
  ScriptedServer server_{kDispatchClientId};
  DispatchDisplay display_;
  DispatchGame game_;
  DispatchFactory factory_;
  DispatchObserver observer_;
  // Declared last and so destroyed first, while the owner, server, display, game and factory that
  // it points to still exist.
  std::unique_ptr<NetworkClient> client_;
};

TEST_F(ClientDispatchTest, ObjectsAreCreatedUpdatedAndDeletedOnlyInGame) {
  const NetworkId id(3, 41);
  EnterState(client_state::kLoggedIn);
  EXPECT_EQ(Create(id), nullptr);  // before the game is loaded
  EnterState(client_state::kPlaying);
  DispatchVehicle* const vehicle = Create(id);
  ASSERT_NE(vehicle, nullptr);
  // The factory made the vehicle without an id, so the client must have assigned the one from the
  // creation message.
  EXPECT_EQ(vehicle->id, id);
  EXPECT_EQ(client_->GetObject(id), vehicle);

  NetworkMessageRef whole = Record(kPositionUpdateType, id);
  MessageItem<Vector3>(*whole, "position") = Vector3(10.0f, 0.0f, 5.0f);
  MessageItem<Vector3>(*whole, "speed") = Vector3(2.0f, 0.0f, 0.0f);
  // A record without a difference mask is complete in itself and needs no earlier message as its
  // base.
  FromServer(*whole, kPositionUpdateType);
  ASSERT_EQ(vehicle->positions.size(), 1u);
  EXPECT_EQ(vehicle->positions[0], Vector3(10.0f, 0.0f, 5.0f));

  DeleteObjectMessage deletion;
  deletion.creator = id.creator;
  deletion.id = id.id;
  FromServer(deletion);
  EXPECT_EQ(vehicle->destroyed, 1);
  EXPECT_EQ(client_->GetObject(id), nullptr);
  // A remote object's deletion is not answered.
  client_->OnSimulateDone(0.0f);
  // Other tests find their answers only after OnSimulateDone, so it runs first here too; an empty
  // list then means no answer, not one still waiting.
  EXPECT_TRUE(server_.BodiesOf<DeletedObjectMessage>().empty());
}

// The map objects a client's factory finds in its own landscape: they carry
// the map's id, which the client leaves alone, and a deletion from the
// server takes them out of the table without destroying them.
class MapObjectFactory final : public IRemoteObjectFactory {
 public:
  // Each creation returns the same object whatever the type, as a lookup would, and `object` keeps
  // it alive for the checks after the deletion.
  Ref<NetworkObject> Create(int32_t, NetworkMessage&) override { return Ref<NetworkObject>(object.Get()); }
  Ref<DispatchVehicle> object{new DispatchVehicle};
};

TEST_F(ClientDispatchTest, AMapObjectKeepsItsIdAndOutlivesItsDeletion) {
  constexpr int32_t kCreateObjectType = 42;
  const NetworkId id(1, -77);
  MapObjectFactory map;
  // The object has its id before the creation message arrives, and the message names the same one.
  map.object->id = id;
  client_->SetObjectFactory(&map);
  EnterState(client_state::kPlaying);
  FromServer(*Record(kCreateObjectType, id), kCreateObjectType);
  EXPECT_EQ(client_->GetObject(id), map.object.Get());
  // The id alone would look right even if the client had assigned it again; the count rules that
  // out.
  EXPECT_EQ(map.object->idsGiven, 0);

  DeleteObjectMessage deletion;
  deletion.creator = id.creator;
  deletion.id = id.id;
  FromServer(deletion);
  EXPECT_EQ(client_->GetObject(id), nullptr);
  EXPECT_EQ(map.object->destroyed, 0);
  // `map` ends with this test body, before the fixture destroys the client, so the client must not
  // be left pointing to it.
  client_->SetObjectFactory(&factory_);
}

TEST_F(ClientDispatchTest, AClientMadeAfterAFactoryIsInstalledCreatesThroughIt) {
  DispatchFactory installed;
  InstallRemoteObjectFactory(&installed);
  // The factory is taken up at construction: it is uninstalled on the next line, and
  // SetObjectFactory is never called on this client, yet the creation below still reaches it.
  client_ = std::make_unique<NetworkClient>(owner_, server_.MakeSession(), 0, ClientClocks{});
  InstallRemoteObjectFactory(nullptr);
  client_->SetDisplay(&display_);
  client_->SetGame(&game_);
  EnterState(client_state::kPlaying);
  const NetworkId id(3, 43);
  FromServer(*Record(kCreateVehicleType, id), kCreateVehicleType);
  ASSERT_EQ(installed.made.size(), 1u);
  EXPECT_EQ(client_->GetObject(id), installed.made[0].Get());
  // The fixture's own factory was set only on the client that has been replaced.
  EXPECT_TRUE(factory_.made.empty());
}

TEST_F(ClientDispatchTest, ADifferenceIsCompletedFromTheLastMessageOfItsClass) {
  const NetworkId id(3, 42);
  EnterState(client_state::kPlaying);
  DispatchVehicle* const vehicle = Create(id);
  ASSERT_NE(vehicle, nullptr);
  NetworkMessageRef whole = Record(kPositionUpdateType, id);
  MessageItem<Vector3>(*whole, "position") = Vector3(10.0f, 0.0f, 5.0f);
  MessageItem<Vector3>(*whole, "speed") = Vector3(2.0f, 0.0f, 0.0f);
  FromServer(*whole, kPositionUpdateType);
  // Only the position changed: the speed comes from the message before.
  SendPositionDifference(id, Vector3(10.0f, 0.0f, 5.0f), Vector3(11.0f, 0.0f, 5.0f));
  // The creation added no entry, so the whole update is entry 0 and the completed difference is
  // entry 1.
  ASSERT_EQ(vehicle->positions.size(), 2u);
  EXPECT_EQ(vehicle->positions[1], Vector3(11.0f, 0.0f, 5.0f));
  EXPECT_EQ(vehicle->speeds[1], Vector3(2.0f, 0.0f, 0.0f));
  // And the completed message is the base of the next difference.
  SendPositionDifference(id, Vector3(11.0f, 0.0f, 5.0f), Vector3(12.0f, 0.0f, 5.0f));
  ASSERT_EQ(vehicle->positions.size(), 3u);
  EXPECT_EQ(vehicle->speeds[2], Vector3(2.0f, 0.0f, 0.0f));
  // The counter confirms that both differences found a base and neither was dropped.
  EXPECT_EQ(client_->UpdatesWithoutBase(), 0u);
}

TEST_F(ClientDispatchTest, ADifferenceWithoutABaseIsDroppedAndCounted) {
  const NetworkId id(3, 43);
  EnterState(client_state::kPlaying);
  DispatchVehicle* const vehicle = Create(id);
  ASSERT_NE(vehicle, nullptr);
  // The creation message is no base for this: it belongs to another class than the position
  // update, and no whole update has been sent.
  SendPositionDifference(id, Vector3(1.0f, 0.0f, 0.0f), Vector3(2.0f, 0.0f, 0.0f));
  // And for an object the client never heard of.
  SendPositionDifference(NetworkId(3, 99), Vector3(1.0f, 0.0f, 0.0f), Vector3(2.0f, 0.0f, 0.0f));
  EXPECT_TRUE(vehicle->positions.empty());
  EXPECT_EQ(client_->UpdatesWithoutBase(), 2u);
}

TEST_F(ClientDispatchTest, DiagnosticsAnswerNamesTheObjectOrSaysItIsMissing) {
  EnterState(client_state::kPlaying);
  ASSERT_NE(Create(NetworkId(3, 44)), nullptr);
  // Only 44 exists. The missing object is still answered, in the order of the questions, so the
  // asker can tell a missing object from a lost message.
  for (const int64_t id : {44, 45}) {
    DiagObjectInfoAskMessage ask;
    ask.creator = 3;
    ask.id = id;
    FromServer(ask);
  }
  client_->OnSimulateDone(0.0f);
  const auto answers = server_.BodiesOf<ClientDiagToServerMessage>();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_STREQ(answers[0]->response.CStr(), "(3:44) truck [1.0,2.0,3.0]");
  EXPECT_STREQ(answers[1]->response.CStr(), "(3:45) not found");
}

TEST_F(ClientDispatchTest, CleanupRemovesThePlayersObjectsOnly) {
  EnterState(client_state::kPlaying);
  // Both objects have the local number 1, so only the creator part of the id can decide which of
  // them is removed.
  DispatchVehicle* const mine = Create(NetworkId(5, 1));
  DispatchVehicle* const other = Create(NetworkId(6, 1));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(other, nullptr);
  CleanupPlayerMessage cleanup;
  cleanup.dpnid = 5;
  FromServer(cleanup);
  EXPECT_EQ(mine->destroyed, 1);
  EXPECT_EQ(other->destroyed, 0);
  EXPECT_EQ(client_->GetObject(NetworkId(5, 1)), nullptr);
  EXPECT_EQ(client_->GetObject(NetworkId(6, 1)), other);
}

TEST_F(ClientDispatchTest, SpawnForPlayerRunsOnlyWithTheTokenOfThePlayerMessage) {
  EnterState(client_state::kConnected);
  SpawnForPlayerMessage early;  // before the welcome: no token to match, not even 0
  FromServer(early);
  PlayerMessage player;
  player.player = kDispatchClientId;
  player.createTime = 777;
  FromServer(player);
  // The token must equal the createTime of the player message: 776 misses by one and is ignored,
  // 777 runs. The single call expected below therefore also shows that the early spawn left no
  // trace.
  for (const int32_t token : {776, 777}) {
    SpawnForPlayerMessage spawn;
    spawn.code = "hint 'x'";
    spawn.verifyToken = token;
    FromServer(spawn);
  }
  const std::vector<DispatchGame::Call> expected = {{ClientGamePart::Scripts, 149}};
  EXPECT_EQ(game_.applied, expected);
}

TEST_F(ClientDispatchTest, OrdersNeedTheGameWhereTheRowSaysSo) {
  EnterState(client_state::kLoggedIn);
  AskForPlayerActionMessage action;  // in game only
  FromServer(action);
  AskForDropItemMessage drop;  // at any state
  FromServer(drop);
  EnterState(client_state::kPlaying);
  FromServer(action);
  // The first action was dropped, not held back: entering the game does not replay it. Type 173,
  // the item drop sent second, comes first, and 205 appears once, for the action sent again.
  const std::vector<DispatchGame::Call> expected = {{ClientGamePart::Entities, 173},
                                                    {ClientGamePart::Entities, 205}};
  EXPECT_EQ(game_.applied, expected);
}

TEST_F(ClientDispatchTest, APartOfTheGameThatIsMissingCountsAsNoReaction) {
  game_.present = false;
  EnterState(client_state::kPlaying);
  WeatherStormMessage storm;
  FromServer(storm);
  LoginQueueWaitDoneMessage notForAClient;
  FromServer(notForAClient);
  // Type 214 is the storm, offered to the game and answered with false; 218 is the queue message.
  // Both reach the observer in the order sent.
  EXPECT_EQ(observer_.unhandled, (std::vector<int32_t>{214, 218}));
}

TEST_F(ClientDispatchTest, ChatChecksTheChannelCutsTheTextAndGarblesFarTransmitters) {
  EnterState(client_state::kPlaying);
  ChatMessage chat;
  chat.channel = 3;
  chat.name = "Ann";
  chat.text = RString(std::string(200, 'a').c_str());
  FromServer(chat);
  chat.channel = 18;
  FromServer(chat);
  float next = 0.0f;
  // The draws alternate between 0.9 and 0.0, one for each character. Against a loss of one half,
  // 0.9 keeps a character and 0.0 replaces it with a dot, so "abcd" becomes "a.c.".
  client_->SetRandom([&next] {
    next = next == 0.0f ? 0.9f : 0.0f;
    return next;
  });
  TransmitterChatMessage transmitter;
  transmitter.name = "Bob";
  transmitter.text = "abcd";
  transmitter.distanceSqr = 1.0e6f;  // at the edge: half the characters go
  FromServer(transmitter);
  // Three messages give two lines, because channel 18 is refused. The transmitter's line appears
  // on channel 2, though its message sets no channel.
  ASSERT_EQ(display_.lines.size(), 2u);
  // 200 characters come in and 150 are shown.
  EXPECT_EQ(display_.lines[0], "3|Ann|" + std::string(150, 'a'));
  EXPECT_EQ(display_.lines[1], "2|Bob|a.c.");
}

TEST(TransmitterGarbling, TheLossGrowsWithTheSquareOfTheDistanceRatio) {
  struct Case {
    float ratio;
    float loss;
  };
  // The rows fix both ends of the curve: nothing is lost at a ratio of 0.25 or below, and the loss
  // stops at one half, so a ratio of 4 garbles no more than a ratio of 1.
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.25f, 0.0f}, Case{0.5f, 0.095f}, Case{1.0f, 0.5f},
                        Case{4.0f, 0.5f}}) {
    EXPECT_NEAR(TransmitterGarbleProbability(c.ratio * 100.0f, 100.0f), c.loss, 1e-6f) << c.ratio;
  }
}

TEST_F(ClientDispatchTest, MissionHeaderAndParamsAskForTheMissionFile) {
  EnterState(client_state::kLoggedIn);
  MissionHeaderMessage header;
  FromServer(header);
  // The header only selects the mission; the file is asked for when the parameters have come as
  // well.
  EXPECT_EQ(client_->ClientState(), client_state::kMissionSelected);
  MissionParamsMessage params;
  params.param1 = 1.5f;
  params.paramsArray.Add(4.0f);
  FromServer(params);
  EXPECT_EQ(client_->ClientState(), client_state::kMissionAsked);
  // The message's param1 is index 0 here.
  EXPECT_FLOAT_EQ(client_->MissionParam(0), 1.5f);
  EXPECT_EQ(client_->MissionParamsArray(), std::vector<float>{4.0f});
  // The request leaves at the end of the frame, and a single one is expected.
  client_->OnSimulateDone(0.0f);
  const auto asks = server_.BodiesOf<AskMissionFileMessage>();
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_TRUE(asks[0]->valid);
}

TEST_F(ClientDispatchTest, AMissionNeedingAddonsThisClientLacksEndsTheSession) {
  // The configuration is shared by the whole process, so it is emptied before the test fills it
  // and again afterwards; classes left behind would change which addons later tests find.
  GlobalConfig().Clear();
  GlobalConfig().AddClass("CfgPatches")->AddClass("vorn_known");
  EnterState(client_state::kLoggedIn);
  MissionHeaderMessage header;
  header.addOns.Add(RString("vorn_known"));
  header.addOns.Add(RString("vorn_absent"));
  header.addOns.Add(RString("vorn_other"));
  FromServer(header);
  GlobalConfig().Clear();

  EXPECT_EQ(client_->ClientState(), client_state::kNone);
  EXPECT_FALSE(client_->MissionReceived());
  // Only the addons that are absent are named, in the header's order, and the known one is left
  // out.
  EXPECT_EQ(display_.lines,
            std::vector<std::string>{"17||Missing addons: vorn_absent, vorn_other"});
}

// A mission played from its bank lists that bank (the header's file name)
// among its addons; it is the file the client is about to receive, never an
// addon of the client's own. Without the bank flag the name counts.
TEST_F(ClientDispatchTest, TheMissionsOwnBankIsNoMissingAddon) {
  GlobalConfig().Clear();
  // No addon is registered at all, so only the exemption for the mission's own bank can let the
  // header pass.
  GlobalConfig().AddClass("CfgPatches");
  EnterState(client_state::kLoggedIn);
  MissionHeaderMessage header;
  // This is the bank flag. The file name and the addon differ only in case, so the match must
  // ignore case.
  header.noCopy = true;
  header.fileName = RString("demo.Island");
  header.addOns.Add(RString("DEMO.island"));
  FromServer(header);
  EXPECT_EQ(client_->ClientState(), client_state::kMissionSelected);
  EXPECT_TRUE(client_->MissionReceived());

  // The same header without the flag: the name now counts as an ordinary addon, and as none is
  // registered the session ends.
  header.noCopy = false;
  FromServer(header);
  GlobalConfig().Clear();
  EXPECT_EQ(client_->ClientState(), client_state::kNone);
  EXPECT_EQ(display_.lines, std::vector<std::string>{"17||Missing addons: DEMO.island"});
}

TEST_F(ClientDispatchTest, AnUnknownDifficultyKeepsTheDefaultAndSaysSo) {
  EnterState(client_state::kLoggedIn);
  MissionHeaderMessage header;
  header.diffName = RString("nightmare");
  FromServer(header);
  EXPECT_EQ(client_->ClientState(), client_state::kMissionSelected);
  // -1 is the value kept when the name is not recognized; the mission is selected all the same.
  EXPECT_EQ(client_->Difficulty(), -1);
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Unknown difficulty: nightmare"));
}

// The server's own client carries out the requests the server forwards.
class LocalClientDispatchTest : public testing::Test {
 protected:
  LocalClientDispatchTest() {
    RegisterFormats();
    owner_.server = &server_;
    // This session has no connection, so messages are handed straight to DeliverFromServer and the
    // state below is set by a direct call instead of a message.
    client_ = std::make_unique<NetworkClient>(owner_, MakeUnconnectedClientSession());
    client_->SetRequestExecutor(&executor_);
    client_->SetGame(&game_);
    client_->OnClientStateChanged(client_state::kPlaying);
  }
  // The record is freshly created and otherwise unfilled: these tests check where a type is sent,
  // not what it holds.
  void Deliver(int32_t type) {
    NetworkMessageRef record = CreateNetworkMessage(type);
    client_->DeliverFromServer(*record, type);
  }

  ReportLinesWhileSilenced reportLines_;
  DispatchOwner owner_;
  vorn::test::RecordingServerHalf server_;
  DispatchExecutor executor_;
  DispatchGame game_;
  std::unique_ptr<NetworkClient> client_;
};

TEST_F(LocalClientDispatchTest, ForwardedRequestsGoToTheExecutorAndInventoryCommandsAreDone) {
  Deliver(173);  // AskForDropItem
  Deliver(203);  // AskForSwapItems
  Deliver(208);  // InventoryCommand: the server applied it already
  Deliver(32);   // FireWeapon: the server fired it
  // Orders forwarded by the server carry kServerPlayerId as their sender. The last two types are
  // missing, since executing them here would do the server's work twice.
  EXPECT_EQ(executor_.executed, (std::vector<std::pair<int32_t, int32_t>>{{kServerPlayerId, 173},
                                                                          {kServerPlayerId, 203}}));
  // On a remote client type 173 goes to the game's entities, as OrdersNeedTheGameWhereTheRowSaysSo
  // shows; on the server's own client the executor takes it instead.
  EXPECT_TRUE(game_.applied.empty());
}

TEST_F(LocalClientDispatchTest, ACheckedRequestReachesTheExecutorAsItsSendersAndTellsWhetherItWasDone) {
  NetworkMessageRef drop = CreateNetworkMessage(173);
  // The sender is passed on to the executor, and the executor's result comes back as the return
  // value, which is how the caller learns whether the request was done.
  EXPECT_TRUE(client_->CarryOutRequest(7, *drop, 173));
  executor_.carryOut = false;
  NetworkMessageRef swap = CreateNetworkMessage(203);
  EXPECT_FALSE(client_->CarryOutRequest(9, *swap, 203));
  // A later order of the server itself is nobody's request again.
  executor_.carryOut = true;
  Deliver(173);
  EXPECT_EQ(executor_.executed,
            (std::vector<std::pair<int32_t, int32_t>>{{7, 173}, {9, 203}, {kServerPlayerId, 173}}));
}

TEST_F(LocalClientDispatchTest, DecalsGoBackToTheServerThatKeepsThem) {
  // Anything the server half received during setup is discarded, so the count below covers this
  // message alone.
  server_.delivered.clear();
  Deliver(30);  // RemoveProjectileDecals
  ASSERT_EQ(server_.delivered.size(), 1u);
  EXPECT_EQ(server_.delivered[0].type, 30);
  // Handing the message back does not replace the local effect: the client's own world applies it
  // too.
  EXPECT_EQ(game_.applied, (std::vector<DispatchGame::Call>{{ClientGamePart::World, 30}}));
}

}  // namespace

namespace {

TEST_F(ClientDispatchTest, ServerTimesAtTheEndsOfTheClockWrapInsteadOfOverflowing) {
  EnterState(client_state::kConnected);
  for (const int32_t time : {INT32_MIN, INT32_MAX}) {
    ServerTimeMessage body;
    body.time = time;
    FromServer(body);
    // The client's estimate runs on from the server's time (by the few
    // milliseconds the frame took).
    const uint32_t ahead =
        static_cast<uint32_t>(client_->ServerTimeMs()) - static_cast<uint32_t>(time);
    // Unsigned subtraction gives the distance modulo 2^32. Five milliseconds after INT32_MAX the
    // estimate has wrapped to -2147483644, yet the distance is still 5; a signed difference would
    // overflow. A clock that ran backwards would show up as a huge distance.
    EXPECT_LT(ahead, 60000u) << time;
  }
}

TEST_F(ClientDispatchTest, ServerTimeSetsBothWorldClocksAndReportsAClockThatJumped) {
  EnterState(client_state::kConnected);
  GameClocks dates = InitialGameClocks();
  // `dates` is captured by reference and written out anew on each call, so changes made to it
  // between calls go out with the next message.
  const auto send = [&](int32_t gameTimeMs, bool initial) {
    ServerTimeMessage body;
    body.timeOnServer = gameTimeMs;
    body.initial = initial;
    std::vector<uint8_t> bytes;
    WriteGameClocks(dates, bytes);
    for (const uint8_t byte : bytes) body.timeContent.Add(byte);
    FromServer(body);
  };
  // The count is cumulative over the whole test, so the checks below go 0, 1, 1, 2; an unchanged
  // number means that the last message did not touch the sky.
  const auto skyRecomputed = [&] {
    return std::count(game_.applied.begin(), game_.applied.end(),
                      DispatchGame::Call{ClientGamePart::World, ServerTimeMessage::kType});
  };

  // The first time is taken as it is: no difference to the client's own.
  dates[0].year = 2010;
  dates[1].timeOfDay = 0.75f;
  send(120000, true);
  EXPECT_EQ(client_->Clocks().dates, dates);
  EXPECT_DOUBLE_EQ(client_->Clocks().gameTime, 120.0);
  EXPECT_EQ(skyRecomputed(), 0);

  // The server's game time is 20 s behind the client's: the clocks jump,
  // the sky follows and the difference is reported.
  dates[0].timeInYear32 += 1000;
  dates[1].year = 2011;
  send(100000, false);
  EXPECT_EQ(client_->Clocks().dates, dates);
  // The difference is the client's time less the server's: 120 s against 100 s gives plus 20.
  EXPECT_FLOAT_EQ(client_->ClockDifference(), 20.0f);
  EXPECT_EQ(skyRecomputed(), 1);
  EXPECT_TRUE(
      recorded_.Contains(Slot::LstF, "CLIENT:Glob.time - SERVER:Glob.time too huge 20.00s"));

  // 50 ms is within the clocks' tolerance: no sky, no line.
  recorded_.Clear();
  send(100050, false);
  EXPECT_EQ(skyRecomputed(), 1);
  // The log was cleared before this message; otherwise the line from the 20 s jump would still be
  // found.
  EXPECT_FALSE(recorded_.Contains(Slot::LstF, "too huge"));
  // 5 s moves the sky but is not reported.
  send(95050, false);
  EXPECT_EQ(skyRecomputed(), 2);
  EXPECT_FALSE(recorded_.Contains(Slot::LstF, "too huge"));
}

}  // namespace
