// A character's updates over the loopback interface, with the network
// server, its own client and two headless clients in one process: the
// character made on the server appears on both clients, a changed move
// reaches both as a general difference and an aim change as a position
// difference, a step in one player's input tick sends that player alone
// the backtracking state, and a client's own general, position or
// backtracking message for the character is refused and counted.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entities/entity_messages.h"
#include "entities/entity_network_link.h"
#include "game/characters/network/man_messages.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/object_message_items.h"
#include "network/server/network_server.h"
#include "network/server/server_objects.h"
#include "objects/manager_object_network.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"
#include "tools/world_builder/world_description.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace man_updates_loopback_test {

using man_test::TestMan;
using vorn::test::LoopbackServer;

constexpr int32_t kCreateMan = 58;
constexpr int32_t kGeneralMan = 61;
constexpr int32_t kPositionMan = 62;
constexpr int32_t kBacktrackingMan = 63;

class AcceptingManScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

class ManUpdatesLoopbackTest : public man_type_test::ManTypeTest {
 protected:
  ManUpdatesLoopbackTest() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    InstallObjectNetwork(&objects_);
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 10; Default = "Stand"; };
      class SeatActions: NoActions { upDegree = 16; Default = "Seat"; };)";
    UseMen("class Plain: ManBase {};", "",
           R"(class Stand: Default { Actions = "StandActions"; };
              class Seat: Default { Actions = "SeatActions"; };)");
    type_ = static_cast<ManType*>(BoundType("Plain"));
    if (type_ != nullptr) {
      type_->moveType = TheMovesTypeManBank().Get("TestMoves");
      stand_ = type_->moveType->GetMoveId("Stand");
      seat_ = type_->moveType->GetMoveId("Seat");
    }
    storage_.nextCharacter = NetworkId{};
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
    if (created_) {
      entityNetwork_ = std::make_unique<ManagerEntityNetwork>(loop_.Manager());
      InstallEntityNetwork(entityNetwork_.get());
    }
  }
  ~ManUpdatesLoopbackTest() override {
    men_.clear();
    InstallEntityNetwork(nullptr);
    InstallObjectNetwork(nullptr);
  }

  vorn::test::LoopbackServerOptions LoopOptions() {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, &scripts_);
    options.computerName = "man-updates-loopback";
    // What the character marks changed reaches the process's manager, as
    // the running server's characters do.
    options.processManager = true;
    return options;
  }

  HeadlessClient* Play(const std::string& name, const std::string& uid, const Vector3& at) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t id = LoopbackServer::Id(client);
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame && client.Client()->IsInGame();
    });
    if (!playing) return nullptr;
    loop_.Server().FindPlayerInfo(id)->cameraPosition = at;
    return &client;
  }
  // The server's frames as the World runs them: its own client's
  // end-of-frame sends first.
  bool PumpUntil(const std::function<bool()>& done) {
    return loop_.PumpUntil([&] {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      return done();
    });
  }

  // A standing character of the server's own client at a place.
  TestMan* MakeMan(const Vector3& at) {
    if (type_ == nullptr) return nullptr;
    Ref<TestMan> man(new TestMan(*type_));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    man->SetTransform(transform);
    MoveState& moves = man->ManState().movesState;
    moves.primary.move = stand_;
    moves.secondary.move = stand_;
    moves.primaryFactor = 1.0f;
    if (!loop_.LocalClient().Objects().CreateVehicle(man.Get(), 0, "", -1)) return nullptr;
    men_.push_back(man);
    return man.Get();
  }

  // The client's messages of a type about one object, oldest first.
  static std::vector<const RecordedMessage*> About(const HeadlessClient& client, int32_t type, const NetworkId& id) {
    std::vector<const RecordedMessage*> found;
    for (const RecordedMessage& message : client.Received()) {
      if (message.type != type) continue;
      const std::optional<NetworkId> named = ObjectMessageId(*message.record);
      if (named && *named == id) found.push_back(&message);
    }
    return found;
  }

  // What the client's copy holds of the character: the moves layer's
  // network move of its last general update, and the gun's elevation of
  // its last position update (out-of-range values when it holds none).
  int32_t HeldPlayMove(HeadlessClient& client) const {
    const RemoteObjects::Entry* const entry = client.RemoteObject(man_->GetNetworkId());
    const auto* const held = dynamic_cast<const NetworkMessageUpdateMan*>(
        entry != nullptr ? RemoteObjects::LastMessage(*entry, NMCUpdateGeneric) : nullptr);
    return held != nullptr ? held->movesPlayMove : -2;
  }
  float HeldAim(HeadlessClient& client) const {
    const RemoteObjects::Entry* const entry = client.RemoteObject(man_->GetNetworkId());
    const auto* const held = dynamic_cast<const NetworkMessageUpdatePositionMan*>(
        entry != nullptr ? RemoteObjects::LastMessage(*entry, NMCUpdatePosition) : nullptr);
    return held != nullptr ? held->gunXRotWanted : -100.0f;
  }

  // Both clients playing with their cameras beside one character.
  bool SetUpScene() {
    const Vector3 centre(1000.0f, 10.0f, 1000.0f);
    a_ = Play("Alice", "76561190000000011", centre);
    b_ = Play("Bob", "76561190000000012", centre);
    man_ = a_ != nullptr && b_ != nullptr ? MakeMan(centre + Vector3(3.0f, 0.0f, 2.0f)) : nullptr;
    if (man_ == nullptr) return false;
    const NetworkId id = man_->GetNetworkId();
    return PumpUntil([&] { return a_->RemoteObject(id) != nullptr && b_->RemoteObject(id) != nullptr; });
  }

  ManagerObjectNetwork objects_;
  ManType* type_ = nullptr;
  int32_t stand_ = -1;
  int32_t seat_ = -1;
  vorn::test::LoopbackStorage storage_;
  AcceptingManScripts scripts_;
  LoopbackServer loop_{LoopOptions()};
  std::unique_ptr<ManagerEntityNetwork> entityNetwork_;
  std::vector<Ref<TestMan>> men_;
  HeadlessClient* a_ = nullptr;
  HeadlessClient* b_ = nullptr;
  TestMan* man_ = nullptr;
  bool created_ = false;
};

TEST_F(ManUpdatesLoopbackTest, ACharacterReachesBothClientsAndItsMoveAndAimFollowAsDifferences) {
  ASSERT_TRUE(created_);
  ASSERT_NE(type_, nullptr);
  ASSERT_GE(seat_, 0);
  ASSERT_TRUE(SetUpScene()) << "the character did not reach both clients";
  const NetworkId id = man_->GetNetworkId();
  for (HeadlessClient* const client : {a_, b_}) {
    EXPECT_EQ(About(*client, kCreateMan, id).size(), 1u);
  }

  ASSERT_TRUE(PumpUntil([&] { return HeldPlayMove(*a_) == stand_ && HeldPlayMove(*b_) == stand_; }))
      << "no first general update";
  const size_t generalBefore[] = {About(*a_, kGeneralMan, id).size(), About(*b_, kGeneralMan, id).size()};

  // The character sits down: both clients hear of it as a difference.
  MoveState& moves = man_->ManState().movesState;
  moves.primary.move = seat_;
  moves.secondary.move = seat_;
  man_->MarkNetworkDirty(NMCUpdateGeneric);
  ASSERT_TRUE(PumpUntil([&] { return HeldPlayMove(*a_) == seat_ && HeldPlayMove(*b_) == seat_; }))
      << "the new move did not reach both";
  size_t k = 0;
  for (HeadlessClient* const client : {a_, b_}) {
    const auto general = About(*client, kGeneralMan, id);
    ASSERT_GT(general.size(), generalBefore[k++]);
    EXPECT_TRUE(general.back()->difference);
  }

  // The character raises its gun: a position difference carries the aim.
  // The position goes when the character is marked moved; the first is whole.
  man_->MarkNetworkDirty(NMCUpdatePosition);
  ASSERT_TRUE(PumpUntil([&] { return HeldAim(*a_) == 0.0f && HeldAim(*b_) == 0.0f; })) << "no first position update";
  man_->gunXRotWanted = 0.5f;
  man_->MarkNetworkDirty(NMCUpdatePosition);
  ASSERT_TRUE(PumpUntil([&] {
    return std::abs(HeldAim(*a_) - 0.5f) < 0.01f && std::abs(HeldAim(*b_) - 0.5f) < 0.01f;
  })) << "the aim did not reach both: " << HeldAim(*a_) << " " << HeldAim(*b_);
  for (HeadlessClient* const client : {a_, b_}) {
    const auto positions = About(*client, kPositionMan, id);
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(positions.back()->difference);
  }
}

TEST_F(ManUpdatesLoopbackTest, AStepInOnePlayersInputTickSendsThatPlayerAloneTheBacktrackingState) {
  ASSERT_TRUE(created_);
  ASSERT_TRUE(SetUpScene()) << "the character did not reach both clients";
  const NetworkId id = man_->GetNetworkId();
  ASSERT_TRUE(About(*a_, kBacktrackingMan, id).empty());
  man_->SetStepCounter(10);
  man_->StepToInputStep(LoopbackServer::Id(*a_), 11);
  ASSERT_TRUE(PumpUntil([&] { return About(*a_, kBacktrackingMan, id).size() == 1; }))
      << "the input client got no backtracking state";
  // Anything the server sent the other client before now has arrived with
  // the next general update.
  man_->ManState().movesState.primary.move = seat_;
  man_->MarkNetworkDirty(NMCUpdateGeneric);
  ASSERT_TRUE(PumpUntil([&] { return About(*b_, kGeneralMan, id).size() >= 2; }));
  EXPECT_TRUE(About(*b_, kBacktrackingMan, id).empty()) << "the backtracking state went to another client";
}

TEST_F(ManUpdatesLoopbackTest, AClientsGeneralPositionAndBacktrackingMessagesAreRefusedAndCounted) {
  ASSERT_TRUE(created_);
  ASSERT_TRUE(SetUpScene()) << "the character did not reach both clients";
  const NetworkId id = man_->GetNetworkId();
  man_->MarkNetworkDirty(NMCUpdatePosition);
  ASSERT_TRUE(PumpUntil([&] { return HeldPlayMove(*b_) == stand_ && HeldAim(*b_) == 0.0f; }));
  const int32_t player = LoopbackServer::Id(*a_);
  // Even the client the character is handed to speaks for it in none of
  // the three, so the owner check lets them by and the character refuses.
  NetworkObjectInfo* const record = loop_.Server().FindObjectInfo(id);
  ASSERT_NE(record, nullptr);
  record->owner = player;

  uint32_t time = 1000;
  const struct {
    int32_t type;
    int32_t updateClass;
    const char* reason;
  } kinds[] = {{kGeneralMan, NMCUpdateGeneric, object_drop::kOutOfBounds},
               {kPositionMan, NMCUpdatePosition, object_drop::kOutOfBounds},
               {kBacktrackingMan, NMCUpdateBacktracking, object_drop::kBacktrackingFromPlayer}};
  for (const auto& kind : kinds) {
    const uint64_t before = loop_.Dropped(player, kind.reason);
    NetworkMessageRef message = CreateNetworkMessage(kind.type);
    ASSERT_NE(message.Get(), nullptr) << kind.type;
    message->time = ++time;
    NetworkMessageContext context(message.Get(), a_->Client(), kind.updateClass,
                                  NetworkTransferDirection::ObjectToRecord);
    ASSERT_EQ(man_->TransferMsg(context), kNetworkTransferOk) << kind.type;
    // The client would have the character sit and raise its gun.
    if (auto* const general = dynamic_cast<NetworkMessageUpdateMan*>(message.Get())) general->movesPlayMove = seat_;
    if (auto* const position = dynamic_cast<NetworkMessageUpdatePositionMan*>(message.Get())) {
      position->gunXRotWanted = 0.9f;
    }
    ASSERT_GE(a_->Client()->SendMessage(kServerPlayerId, *message, kind.type, network_send_flag::kGuaranteed,
                                        nullptr),
              0)
        << kind.type;
    EXPECT_TRUE(PumpUntil([&] { return loop_.Dropped(player, kind.reason) == before + 1; }))
        << kind.type << " was not refused";
  }
  // Nothing of them reached the other client or the server's character.
  loop_.RunFrames(10);
  EXPECT_EQ(HeldPlayMove(*b_), stand_);
  EXPECT_EQ(HeldAim(*b_), 0.0f);
  EXPECT_EQ(man_->ManState().movesState.primary.move, stand_);
  EXPECT_EQ(man_->gunXRotWanted, 0.0f);
}

// The sample island's terrain with its bridge deck, for as long as it
// lives.
class SampleIslandScope {
 public:
  SampleIslandScope() {
    const std::string path = (vorn::test::SourceTree() / "data/sample/models/bridge_deck.json").string();
    const std::string key = "structures\\bridge_deck.p3d";
    std::string error;
    deck_ = model_builder::BuildModelFromFile(path.c_str(), key.c_str(), error);
    if (deck_) {
      deck_->bankName = InternedString(key.c_str());
      deck_->bankFlags = 0;
      GShapeBank().Names().Add(deck_.Get());
    }
    landscape_ = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape_.get());
    built = deck_ && world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                                               "sampleisland.json", *landscape_, world_, error);
    Scenery& scenery = landscape_->GetScenery();
    for (int z = 0; z < scenery._landRange; ++z) {
      for (int x = 0; x < scenery._landRange; ++x) {
        if (ObjectListFull* const list = landscape_->_objectGrid.Get(x, z)) list->RecomputeBounds();
      }
    }
  }
  ~SampleIslandScope() {
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    world_.objects.reset();
    landscape_.reset();
  }
  Landscape& Land() { return *landscape_; }
  bool built = false;

 private:
  Ref<LODShape> deck_;
  LandscapeHandle landscape_;
  world_builder::BuiltWorld world_;
};

// A character stepped through its free fall on the server, 8 m above the
// sample deck's roadway, comes down on the deck, and the other client sees
// the fall in its position updates.
TEST_F(ManUpdatesLoopbackTest, AFallOntoTheSampleDeckReachesTheOtherClientInItsPositionUpdates) {
  ASSERT_TRUE(created_);
  ASSERT_TRUE(SetUpScene()) << "the character did not reach both clients";
  SampleIslandScope island;
  ASSERT_TRUE(island.built);
  const NetworkId id = man_->GetNetworkId();
  const float deck = island.Land().RoadSurfaceY(Vector3(385.0f, 60.0f, 470.0f), nullptr, nullptr, nullptr, 0,
                                                nullptr, nullptr);
  ASSERT_GT(deck - island.Land().SurfaceY(385.0f, 470.0f), 4.0f) << "the deck stands over the road";
  for (HeadlessClient* const client : {a_, b_}) {
    loop_.Server().FindPlayerInfo(LoopbackServer::Id(*client))->cameraPosition = Vector3(388.0f, deck, 470.0f);
  }
  Matrix4 start = man_->ManState().Transform();
  start.position = Vector3(385.0f, deck + 8.0f, 470.0f);
  man_->Move(start);
  man_->SetLandContact(false);
  man_->SetObjectContact(false);
  auto heldHeight = [&](HeadlessClient& client) {
    const RemoteObjects::Entry* const entry = client.RemoteObject(id);
    const auto* const held = dynamic_cast<const NetworkMessageUpdatePositionMan*>(
        entry != nullptr ? RemoteObjects::LastMessage(*entry, NMCUpdatePosition) : nullptr);
    return held != nullptr ? held->position.y : -100.0f;
  };
  man_->MarkNetworkDirty(NMCUpdatePosition);
  ASSERT_TRUE(PumpUntil([&] { return std::abs(heldHeight(*b_) - (deck + 8.0f)) < 0.01f; })) << "the start height";
  std::vector<float> seen{heldHeight(*b_)};
  const float deltaT = 0.05f;
  for (int step = 0; step < 60 && !man_->IsOnLand(); ++step) {
    ManVisualState moving(man_->ManState());
    Vector3 drag;
    Vector3 spin;
    Vector3 correction;
    man_->FreeFallStep(moving, drag, spin, correction, deltaT, 0);
    // Gravity and the drag are integrated here, as the free fall does.
    Vector3 speed = man_->ManState().Speed();
    speed.y -= 9.8066f * deltaT;
    speed -= drag * (deltaT * man_->GetInvMass());
    if (man_->IsOnLand() || correction.SquaredSize() > 0.0f) speed = Vector3();
    man_->Move(moving.Transform());
    man_->ManState().SetSpeed(speed);
    man_->MarkNetworkDirty(NMCUpdatePosition);
    const float height = man_->ManState().Position().y;
    ASSERT_TRUE(PumpUntil([&] { return std::abs(heldHeight(*b_) - height) < 0.01f; }))
        << "step " << step << " at " << height << " not seen, held " << heldHeight(*b_);
    seen.push_back(heldHeight(*b_));
  }
  ASSERT_TRUE(man_->IsOnLand()) << "it came down";
  ASSERT_GT(seen.size(), 10u);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1] + 1e-4f) << "down all the way, at " << i;
  EXPECT_GE(seen.back(), deck) << "on the deck, not through it";
  EXPECT_LT(seen.back(), deck + 1.0f);
  EXPECT_GT(About(*b_, kPositionMan, id).size(), 10u);
}

}  // namespace man_updates_loopback_test
