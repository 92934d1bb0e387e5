// A real server on the loopback interface with the World's input replay: a
// playing client's object action, sent with its input, runs through its
// person in the World when the person stands within reach of the target
// and the action's condition holds at that moment.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity.h"
#include "exprscript/game_state.h"
#include "models/lod_shape.h"
#include "network/manager/client_input.h"
#include "network/manager/network_client.h"
#include "network/server/network_server.h"
#include "objects/object_actions.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_input_steppable.h"
#include "world/world_network.h"
#include "world/world_object_actions.h"
#include "world/world_players.h"

namespace world_input_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;

// Reports success for a script without looking at its text or variables, so no script the server
// hands over for a player can fail here.
class AcceptingScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return true; }
};

// The World's network knows the one crate.
class OneObjectNetwork final : public WorldNetwork {
 public:
  NetworkObject* FindObject(const NetworkId& id) override {
    return id == crateId ? crate : nullptr;
  }
  NetworkId crateId;
  NetworkObject* crate = nullptr;
};

// The identity supplies the orientation, so the result only moves: two objects placed this way
// stand as far apart as their positions.
Matrix4 At(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

// Installs process-wide state (network, action requests, action tables, a script variable) that
// depends on its own members, and takes it out again in the destructor. loop_ is declared last:
// its initializer calls Options(), which captures members that must exist by then, and it is
// destroyed first, while they are still alive.
class WorldInputLoopbackTest : public ::testing::Test {
 protected:
  // The body runs after loop_ is built but before a test calls loop_.Create(), so the server comes
  // up with the tables and the crate in place.
  WorldInputLoopbackTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(true);
    InstallWorldCameraObjects();
    storage_.nextCharacter = NetworkId{3, 101};
    // The condition and statement limit the action to one run: crateOpened is 0 at first, 0 < 1
    // holds and the statement makes it 1, and 1 < 1 is false from then on.
    const std::string text =
        "class CfgObjectActions { class Crate { model = \"Props\\Crate.p3d\";"
        " class Open { displayName = \"Open\"; condition = \"crateOpened < 1\";"
        " statement = \"crateOpened = crateOpened + 1\"; }; }; };";
    QIPreprocessedStream in(
        std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    LoadObjectActionTables(config_, nullptr);
    model_->boundingSphere = 1.0f;
    model_->name = "props\\crate.p3d";
    crate_ = new Entity(model_.Get(), nullptr, CreationRecord{});
    crate_->SetTransform(At(Vector3(12, 2, 20)));
    network_.crateId = NetworkId(3, 41);
    network_.crate = crate_.Get();
    previousNetwork_ = InstallWorldNetwork(&network_);
    previousRequests_ = InstallObjectActionRequestWorld(&requestWorld_);
    GlobalGameState().VarSet("crateOpened", GameValue(0.0f), false, false, nullptr);
  }
  // The body runs before the members are destroyed, so the installed pointers are replaced while
  // network_ and requestWorld_ still exist.
  ~WorldInputLoopbackTest() override {
    GlobalGameState().VarSet("crateOpened", GameValue(), false, false, nullptr);
    InstallObjectActionRequestWorld(previousRequests_);
    InstallWorldNetwork(previousNetwork_);
    InstallCameraObjectWorld(nullptr);
    TheObjectActions().Clear();
    TheSurfaceActions().Clear();
    SetLogsSilenced(silenced_);
  }

  LoopbackServerOptions Options() {
    LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_, &scripts_);
    // base holds a copy of the function taken before adjust is replaced. It runs first, so the
    // World's players and input steppable win over whatever it set for those two.
    options.adjust = [this, base = options.adjust](ServerEnvironment& environment) {
      base(environment);
      environment.playerServices.world = &players_;
      environment.game.inputSteppable = &steppable_;
    };
    return options;
  }
  static float Opened() {
    return GlobalGameState().VarGet("crateOpened", false, nullptr).GetScalar();
  }

  bool silenced_;
  World world_{nullptr, false};
  ParamFile config_;
  Ref<LODShape> model_{new LODShape};
  Ref<Entity> crate_;
  OneObjectNetwork network_;
  WorldNetwork* previousNetwork_ = nullptr;
  WorldObjectActionRequests requestWorld_;
  const ObjectActionRequestWorld* previousRequests_ = nullptr;
  vorn::test::LoopbackStorage storage_;
  AcceptingScripts scripts_;
  WorldPlayers players_;
  WorldInputSteppable steppable_;
  LoopbackServer loop_{Options()};
};

TEST_F(WorldInputLoopbackTest, APlayingClientsActionRunsThroughItsPersonOnlyWithinReachWhileItHolds) {
  ASSERT_TRUE(loop_.Create());
  ASSERT_TRUE(loop_.PumpUntil(
      [&] { return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing); }));
  HeadlessClient& client = loop_.Connect("Opener", "76561190000000001");
  const int32_t player = LoopbackServer::Id(client);
  // The client's own state and the World's camera entry for that player are both waited for,
  // because the person is set on that entry next.
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return client.Client()->ClientState() == client_state::kPlaying &&
           world_.CameraObjects().Find(player) != nullptr;
  }));
  const Ref<Entity> person(new Entity(nullptr, nullptr, CreationRecord{}));
  person->SetStepCounter(-1);
  world_.CameraObjects().SetPlayerCameraObject(player, person.Get());

  // Index 0 is Open, the one action of the crate's class; the target is the id OneObjectNetwork
  // answers to.
  InputAction open = MakeObjectAction(*crate_, 0);
  open.target = network_.crateId;
  int32_t step = 0;
  // Takes two steps, so three calls use 1 to 6. The wait ends on a run as well as on a refusal, so
  // a wrong outcome shows in the expectations after the call instead of as a time-out.
  const auto send = [&] {
    ClientInput& input = client.Client()->Input();
    input.PerformAction(open);
    EXPECT_GE(input.SendLocalInput(++step), 0);
    input.ClearCurrentInput();
    // The server replays it within a few frames, and runs or refuses it.
    const float opened = Opened();
    const int64_t refused = TheObjectActionRequests().Refused();
    EXPECT_TRUE(loop_.PumpUntil(
        [&] { return Opened() != opened || TheObjectActionRequests().Refused() != refused; }));
    // The next step starts nothing, as a game's step after an action does.
    EXPECT_GE(input.SendLocalInput(++step), 0);
    input.ClearCurrentInput();
  };

  // Far from the crate: the request is refused.
  person->SetTransform(At(Vector3(-40, 2, 20)));
  // The refusal count is global, so it is compared with this starting value. The crate is at x =
  // 12 and the person at -40, 52 apart; at x = 10 the distance is 2.
  const int64_t refused = TheObjectActionRequests().Refused();
  send();
  EXPECT_EQ(Opened(), 0.0f) << "beyond reach";
  EXPECT_EQ(TheObjectActionRequests().Refused(), refused + 1);
  // Beside it: the action runs once.
  person->SetTransform(At(Vector3(10, 2, 20)));
  send();
  EXPECT_EQ(Opened(), 1.0f) << "beside the crate";
  EXPECT_EQ(TheObjectActionRequests().Refused(), refused + 1);
  // Opened once, its condition no longer holds: asked again, it is refused.
  send();
  EXPECT_EQ(Opened(), 1.0f) << "the condition is false now";
  EXPECT_EQ(TheObjectActionRequests().Refused(), refused + 2);
}

}  // namespace world_input_loopback_test
