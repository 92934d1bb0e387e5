// A player's play request over the loopback interface, with the network
// server, its own client and two headless clients in one process: the
// request of the client whose person the character is plays the gesture on
// the server's character and the other client sees it in the next general
// update; the same request for another client's person, an unknown action
// and more than ten a second are refused and counted.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entities/entity_messages.h"
#include "entities/entity_network_link.h"
#include "game/characters/actions/action_context_factory.h"
#include "game/characters/actions/man_person_actions.h"
#include "game/characters/network/man_messages.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/object_message_items.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "network/server/server_objects.h"
#include "network/server/server_requests.h"
#include "objects/manager_object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace play_request_loopback_test {

using man_test::TestMan;
using vorn::test::LoopbackServer;

// Creating the message, finding its fields and sending it all use this one number, and the three
// have to agree.
constexpr int32_t kAskForPlayerAction = 205;

class AcceptingPlayScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

class PlayRequestLoopbackTest : public man_type_test::ManTypeTest {
 protected:
  // The member loop_ has been constructed by now but not created. Formats, networks and the
  // character type are set up first, so they are in place when the server starts and the clients
  // connect.
  PlayRequestLoopbackTest() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterManMessageFormats();
    InstallObjectNetwork(&objects_);
    InstallManPersonActions();
    // Ties TestMoves to the gesture type parsed from the same text. Gestures() finds it through
    // this entry.
    moveMembers = R"(gestures = "TestGestures";)";
    // The second element, "gesture", sends the salute to the gesture layer, so it plays over the
    // standing move and is looked for in gesturesState.
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 10; Default = "Stand"; Salute[] = {"SaluteGesture", "gesture"}; };)";
    // The actions known to both move types. "Dance" is not among them, which the refusal test
    // relies on.
    const std::string actions = R"(Stop = ""; Default = ""; Die = ""; Salute = "";)";
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) + "class Plain: ManBase {};};" +
        man_moves_test::ManMovesClassText(R"(class Stand: Default { Actions = "StandActions"; };)", moveMembers,
                                          "TestMoves", actions, moveActionMaps) +
        man_moves_test::ManMovesClassText("class SaluteGesture: Default {};", "", "TestGestures", actions);
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    // A null type is not reported here, since fatal assertions cannot be used in a constructor.
    // SetUpScene returns false for it and the test fails there.
    type_ = static_cast<ManType*>(BoundType("Plain"));
    if (type_ != nullptr) {
      type_->moveType = TheMovesTypeManBank().Get("TestMoves");
      type_->gestureType = type_->moveType->Gestures();
      stand_ = type_->moveType->GetMoveId("Stand");
      if (type_->gestureType) salute_ = type_->gestureType->GetMoveId("SaluteGesture");
    }
    // Created and pumped until the server plays. The result is kept in created_ for each test to
    // assert first.
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
    if (created_) {
      // Needs the manager of a created loop, so it is made only after Create has succeeded.
      entityNetwork_ = std::make_unique<ManagerEntityNetwork>(loop_.Manager());
      InstallEntityNetwork(entityNetwork_.get());
    }
  }
  // The characters go first, while both networks are still installed. The installed pointers are
  // then cleared before the members they point to are destroyed.
  ~PlayRequestLoopbackTest() override {
    men_.clear();
    InstallPersonActions(nullptr);
    InstallEntityNetwork(nullptr);
    InstallObjectNetwork(nullptr);
  }

  // Runs inside the initializer of loop_, so it may use only members declared before it: storage_
  // and scripts_.
  vorn::test::LoopbackServerOptions LoopOptions() {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, &scripts_);
    options.computerName = "play-request-loopback";
    options.processManager = true;
    return options;
  }

  // Connects a client and waits until the server's record and the client itself both say it is in
  // the game. Gives null when that does not happen in time.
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
  // Besides pumping the loop, each round tells the server's own client that a frame has been
  // simulated, and only then tests the condition. Waits that depend on the character's updates go
  // through here.
  bool PumpUntil(const std::function<bool()>& done) {
    return loop_.PumpUntil([&] {
      loop_.LocalClient().OnSimulateDone(loop_.Options().frameSeconds);
      return done();
    });
  }

  // The gesture layer's move of the client's last general update of the
  // character; -2 while it holds none.
  int32_t HeldGesture(HeadlessClient& client) const {
    const RemoteObjects::Entry* const entry = client.RemoteObject(man_->GetNetworkId());
    // A cast of null gives null, so an unknown object, a missing update and a message of another
    // type all end as -2. That stays distinct from -1, an update that carries no gesture.
    const auto* const held = dynamic_cast<const NetworkMessageUpdateMan*>(
        entry != nullptr ? RemoteObjects::LastMessage(*entry, NMCUpdateGeneric) : nullptr);
    return held != nullptr ? held->gesturePlayMove : -2;
  }

  // Both clients beside a standing character of the server, which is
  // Alice's person.
  bool SetUpScene() {
    const Vector3 centre(1000.0f, 10.0f, 1000.0f);
    a_ = Play("Alice", "76561190000000021", centre);
    b_ = Play("Bob", "76561190000000022", centre);
    if (a_ == nullptr || b_ == nullptr || type_ == nullptr) return false;
    Ref<TestMan> man(new TestMan(*type_));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = centre + Vector3(3.0f, 0.0f, 2.0f);
    man->SetTransform(transform);
    // The character stands in one move at full weight before it is handed to the network, so the
    // first update already describes a settled pose.
    MoveState& moves = man->ManState().movesState;
    moves.primary.move = moves.secondary.move = stand_;
    moves.primaryFactor = 1.0f;
    // This gives the character its network object. The id read below for Alice's record, and later
    // by Ask and HeldGesture, depends on it.
    if (!loop_.LocalClient().Objects().CreateVehicle(man.Get(), 0, "", -1)) return false;
    men_.push_back(man);
    man_ = man.Get();
    // Makes the character Alice's person in the server's records. Bob's record is left as it is,
    // which is why his request is refused.
    loop_.Server().FindPlayerInfo(LoopbackServer::Id(*a_))->person = man_->GetNetworkId();
    // Waits for an update without a gesture on both clients, so a salute seen later must come from
    // the request and not from the starting state.
    return PumpUntil([&] { return HeldGesture(*a_) == -1 && HeldGesture(*b_) == -1; });
  }

  // A failed assertion here leaves only this function. The calling test goes on and fails at its
  // own wait.
  void Ask(HeadlessClient& client, const char* action) {
    NetworkMessageRef message = CreateNetworkMessage(kAskForPlayerAction);
    ASSERT_NE(message.Get(), nullptr);
    ASSERT_TRUE(SetMessageRef(*message, kAskForPlayerAction, "person", man_->GetNetworkId()));
    *MessageItemAs<RString>(*message, kAskForPlayerAction, "action", NetworkDataType::String) = RString(action);
    // Sent guaranteed, so a missing effect cannot be put down to a lost packet.
    ASSERT_GE(client.Client()->SendMessage(kServerPlayerId, *message, kAskForPlayerAction,
                                           network_send_flag::kGuaranteed, nullptr),
              0);
  }

  ManagerObjectNetwork objects_;
  ManType* type_ = nullptr;
  int32_t stand_ = -1;
  int32_t salute_ = -1;
  vorn::test::LoopbackStorage storage_;
  AcceptingPlayScripts scripts_;
  // Declared after storage_ and scripts_, which its options point to, and before entityNetwork_,
  // which is built on its manager. Destruction runs in reverse and keeps the same dependencies
  // alive.
  LoopbackServer loop_{LoopOptions()};
  std::unique_ptr<ManagerEntityNetwork> entityNetwork_;
  std::vector<Ref<TestMan>> men_;
  HeadlessClient* a_ = nullptr;
  HeadlessClient* b_ = nullptr;
  TestMan* man_ = nullptr;
  bool created_ = false;
};

TEST_F(PlayRequestLoopbackTest, TheOwnersSaluteIsPlayedOnTheServerAndSeenByTheOther) {
  ASSERT_TRUE(created_);
  // A salute that was not found would be -1, the value a client holds without any gesture, and the
  // wait below would then succeed at once.
  ASSERT_GE(salute_, 0);
  ASSERT_TRUE(SetUpScene()) << "the character did not reach both clients";
  Ask(*a_, "Salute");
  ASSERT_TRUE(PumpUntil([&] { return HeldGesture(*b_) == salute_; })) << "the other client saw no salute";
  // Reads the server's own character, the source of the update that reached Bob.
  EXPECT_EQ(man_->ManState().gesturesState.primary.move, salute_);
}

TEST_F(PlayRequestLoopbackTest, AnotherPersonsRequestAnUnknownActionAndTooManyAreRefused) {
  ASSERT_TRUE(created_);
  ASSERT_TRUE(SetUpScene()) << "the character did not reach both clients";
  const int32_t alice = LoopbackServer::Id(*a_);
  const int32_t bob = LoopbackServer::Id(*b_);

  // Drops are counted per player and per reason, so each refusal is looked up under the sender's
  // id and its own counter.
  Ask(*b_, "Salute");
  EXPECT_TRUE(PumpUntil([&] { return loop_.Dropped(bob, request_drop::kRefused) == 1; }))
      << "a request for another client's person was not refused";

  Ask(*a_, "Dance");
  EXPECT_TRUE(PumpUntil([&] { return loop_.Dropped(alice, request_drop::kPlayUnknownAction) == 1; }))
      << "an unknown action was not refused";

  // All fourteen are queued without pumping between them, so they arrive close together and pass
  // ten a second. How many are dropped depends on timing, so at least one is asked for.
  for (int i = 0; i < 14; ++i) Ask(*a_, "Salute");
  EXPECT_TRUE(PumpUntil([&] { return loop_.Dropped(alice, request_drop::kPlayRate) >= 1; }))
      << "more than ten a second were not refused";
  // Requests dropped for the rate do not undo those that were accepted before them.
  EXPECT_EQ(man_->ManState().gesturesState.primary.move, salute_) << "the allowed ones played";
}

}  // namespace play_request_loopback_test
