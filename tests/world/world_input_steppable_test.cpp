#include "world/world_input_steppable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/person.h"
#include "exprscript/game_state.h"
#include "models/lod_shape.h"
#include "network/manager/client_input.h"
#include "network/manager/network_input.h"
#include "objects/object_actions.h"
#include "tests/world/world_fixture.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_object_actions.h"

namespace world_input_steppable_test {
namespace {

Matrix4 At(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

// A running World with player 7's soldier, a car and a crate, 1 m round,
// whose model offers "Open" (counting its runs); the crate and the car are
// network objects of the World.
class WorldInputSteppableTest : public testing::Test {
 protected:
  WorldInputSteppableTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(true);
    const std::string text =
        "class CfgObjectActions { class Crate { model = \"Props\\Crate.p3d\";"
        " class Open { displayName = \"Open\"; condition = \"\";"
        " statement = \"crateOpened = crateOpened + 1\"; }; }; };";
    QIPreprocessedStream in(
        std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    LoadObjectActionTables(config_, nullptr);
    model_->boundingSphere = 1.0f;
    model_->name = "props\\crate.p3d";
    crate_ = new Entity(model_.Get(), nullptr, CreationRecord{});
    crate_->SetTransform(At(Vector3(12, 2, 20)));
    crate_->SetNetworkId(crateId_);
    seams_.network.objects.emplace_back(crateId_, crate_.Get());
    car_->SetNetworkId(carId_);
    seams_.network.objects.emplace_back(carId_, car_.Get());
    soldier_->SetNetworkId(soldierId_);
    soldier_->SetTransform(At(Vector3(10, 2, 20)));
    world_.CameraObjects().SetPlayerCameraObject(7, soldier_.Get());
    previous_ = InstallObjectActionRequestWorld(&requestWorld_);
    GlobalGameState().VarSet("crateOpened", GameValue(0.0f), false, false, nullptr);
  }
  ~WorldInputSteppableTest() override {
    GlobalGameState().VarSet("crateOpened", GameValue(), false, false, nullptr);
    InstallObjectActionRequestWorld(previous_);
    seams_.network.objects.clear();
    TheObjectActions().Clear();
    TheSurfaceActions().Clear();
    SetLogsSilenced(silenced_);
  }
  float Opened() const {
    return GlobalGameState().VarGet("crateOpened", false, nullptr).GetScalar();
  }

  bool silenced_;
  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  ParamFile config_;
  Ref<LODShape> model_{new LODShape};
  Ref<Entity> crate_;
  Ref<Entity> car_{new Entity(nullptr, nullptr, CreationRecord{})};
  Ref<Entity> soldier_{new Entity(nullptr, nullptr, CreationRecord{})};
  const NetworkId crateId_{3, 41};
  const NetworkId carId_{3, 42};
  const NetworkId soldierId_{3, 43};
  WorldObjectActionRequests requestWorld_;
  const ObjectActionRequestWorld* previous_ = nullptr;
  WorldInputSteppable steppable_;
};

TEST_F(WorldInputSteppableTest, ThePersonControlsItsVehicleOnlyWhileSeatedInIt) {
  struct Case {
    const char* what;
    void (*place)(Entity& soldier, Entity& car);
    bool seated;
  };
  const Case cases[] = {
      {"on foot", [](Entity&, Entity&) {}, false},
      {"seated in the car", [](Entity& soldier, Entity& car) { soldier.AttachToParent(&car); },
       true},
      {"carried by the car", [](Entity& soldier, Entity& car) { soldier.SetCarriedBy(&car); },
       false},
  };
  for (const Case& c : cases) {
    Ref<Entity> soldier(new Entity(nullptr, nullptr, CreationRecord{}));
    soldier->SetNetworkId(soldierId_);
    world_.CameraObjects().SetPlayerCameraObject(7, soldier.Get());
    c.place(*soldier, *car_);
    Entity* const controlled = c.seated ? car_.Get() : soldier.Get();
    EXPECT_EQ(steppable_.PersonOf(7), soldier.Get()) << c.what;
    EXPECT_EQ(steppable_.ControlledBy(7), controlled) << c.what;
    EXPECT_EQ(steppable_.PersonId(7), soldierId_) << c.what;
    EXPECT_EQ(steppable_.ControlledId(7), c.seated ? carId_ : soldierId_) << c.what;
    EXPECT_EQ(steppable_.InVehicle(7), c.seated) << c.what;
    soldier->ClearHierState();
  }
}

TEST_F(WorldInputSteppableTest, APlayerWithoutAPersonGetsTheNeutralAnswersAndUnknownIdsDoNotExist) {
  const auto expectNeutral = [&](int32_t player, const char* what) {
    EXPECT_EQ(steppable_.PersonOf(player), nullptr) << what;
    EXPECT_EQ(steppable_.ControlledBy(player), nullptr) << what;
    EXPECT_TRUE(steppable_.PersonId(player).IsNull()) << what;
    EXPECT_TRUE(steppable_.ControlledId(player).IsNull()) << what;
    EXPECT_TRUE(steppable_.HandsItem(player).IsNull()) << what;
    EXPECT_FALSE(steppable_.InVehicle(player)) << what;
    EXPECT_EQ(steppable_.PersonPosition(player), std::nullopt) << what;
    std::vector<OfferedAction> offers;
    steppable_.ListActions(player, crateId_, offers);
    EXPECT_TRUE(offers.empty()) << what;
  };
  expectNeutral(8, "a player the World has no camera object for");
  EXPECT_TRUE(steppable_.Exists(crateId_));
  EXPECT_FALSE(steppable_.Exists(NetworkId(3, 99))) << "an id nobody knows";
  EXPECT_FALSE(steppable_.Exists(NetworkId())) << "the null id";
}

TEST_F(WorldInputSteppableTest, TheCursorSeesThePersonsPlaceHandsAndTheObjectsOffers) {
  const std::optional<Vector3> at = steppable_.PersonPosition(7);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->x, 10.0f);
  EXPECT_EQ(at->z, 20.0f);
  EXPECT_TRUE(steppable_.HandsItem(7).IsNull()) << "an entity that is not a person has no hands";

  std::vector<OfferedAction> offers;
  steppable_.ListActions(7, crateId_, offers);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].action.type, kObjectActionType);
  EXPECT_EQ(offers[0].action.target, crateId_);
  offers.clear();
  steppable_.SurfaceActions(7, "grass", Vector3(10, 2, 21), offers);
  EXPECT_TRUE(offers.empty());
}

// The client's input of one step carrying the action, replayed on the server.
void ReplayAction(WorldInputSteppable& world, const InputAction& action) {
  NetworkInputLocal local(NoInputSystem());
  local.SetAction(action);
  NetworkInputRemote remote;
  remote.Receive(local.BuildBatch(1));
  remote.Replay(world, 7, 0);
}

TEST_F(WorldInputSteppableTest, APlayersReplayedActionRunsThroughItsPersonWithinReachOnly) {
  InputAction open = MakeObjectAction(*crate_, 0);
  open.target = crateId_;
  soldier_->SetStepCounter(-1);
  ReplayAction(steppable_, open);
  EXPECT_EQ(Opened(), 1.0f) << "beside the crate";

  soldier_->SetTransform(At(Vector3(0, 2, 20)));
  soldier_->SetStepCounter(-1);
  ReplayAction(steppable_, open);
  EXPECT_EQ(Opened(), 1.0f) << "beyond reach";

  soldier_->SetTransform(At(Vector3(10, 2, 20)));
  soldier_->SetStepCounter(-1);
  open.target = NetworkId(3, 99);
  ReplayAction(steppable_, open);
  EXPECT_EQ(Opened(), 1.0f) << "a target the World does not know";
}

}  // namespace
}  // namespace world_input_steppable_test
