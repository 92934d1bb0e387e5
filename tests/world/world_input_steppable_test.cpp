/*
 * Drives WorldInputSteppable, through which a player's replayed input acts on the World. The
 * fixtures put player 7's soldier beside a crate and script an action whose statement raises
 * crateOpened, so Opened() counts how often an action really ran. Some tests ask the queries
 * directly: the person, what it controls and the actions offered to it. Others use ReplayAction to
 * send a chosen action through the client's and the server's input objects to the steppable, and
 * change the place, the seat or the target to see what lets it run.
 */
#include "world/world_input_steppable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity.h"
#include "entities/person.h"
#include "models/lod_shape.h"
#include "network/manager/client_input.h"
#include "network/manager/network_input.h"
#include "objects/object_actions.h"
#include "objects/surface_actions.h"
#include "tests/world/crate_world_fixture.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/person_seats.h"
#include "world/world_object_actions.h"

namespace world_input_steppable_test {
namespace {

// The crate's model offers "Open" (counting its runs); a car is the
// World's network object too.
class WorldInputSteppableTest : public vorn::test::CrateWorldTest {
 protected:
  WorldInputSteppableTest()
      : CrateWorldTest(
            "class CfgObjectActions { class Crate { model = \"Props\\Crate.p3d\";"
            " class Open { displayName = \"Open\"; condition = \"\";"
            " statement = \"crateOpened = crateOpened + 1\"; }; }; };") {
    crate_->SetNetworkId(crateId_);
    car_->SetNetworkId(carId_);
    // Puts the car on the network's list of objects, so that its id leads to the entity. The id
    // pair 3, 99 is given to nothing here and serves the tests as the unknown id.
    seams_.network.objects.emplace_back(carId_, car_.Get());
    soldier_->SetNetworkId(soldierId_);
  }

  Ref<Entity> car_{new Entity(nullptr, nullptr, CreationRecord{})};
  const NetworkId carId_{3, 42};
  const NetworkId soldierId_{3, 43};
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
    // Replaces the fixture's soldier as player 7's camera object, which is where the steppable
    // finds the player's person.
    world_.CameraObjects().SetPlayerCameraObject(7, soldier.Get());
    c.place(*soldier, *car_);
    Entity* const controlled = c.seated ? car_.Get() : soldier.Get();
    EXPECT_EQ(steppable_.PersonOf(7), soldier.Get()) << c.what;
    EXPECT_EQ(steppable_.ControlledBy(7), controlled) << c.what;
    EXPECT_EQ(steppable_.PersonId(7), soldierId_) << c.what;
    EXPECT_EQ(steppable_.ControlledId(7), c.seated ? carId_ : soldierId_) << c.what;
    EXPECT_EQ(steppable_.InVehicle(7), c.seated) << c.what;
    // Detaches the soldier from the car that the cases share, so that the next case starts with no
    // link left over.
    soldier->ClearHierState();
  }
}

// A crew layer that seats the soldier in the car, attached or not.
class CarSeats final : public PersonSeats {
 public:
  Entity* VehicleOf(const Entity& person) const override {
    return &person == soldier ? car : nullptr;
  }
  const Entity* soldier = nullptr;
  Entity* car = nullptr;
};

TEST_F(WorldInputSteppableTest, AnInstalledCrewLayerSaysWhereThePersonSits) {
  CarSeats seats;
  seats.soldier = soldier_.Get();
  seats.car = car_.Get();
  // Up to the reinstall below the checks are EXPECTs, which go on after a failure, so the previous
  // layer is put back before the local seats goes out of scope.
  const PersonSeats* const previous = InstallPersonSeats(&seats);
  EXPECT_EQ(steppable_.ControlledBy(7), car_.Get()) << "seated without an attachment";
  EXPECT_EQ(steppable_.ControlledId(7), carId_);
  EXPECT_TRUE(steppable_.InVehicle(7));

  soldier_->AttachToParent(car_.Get());
  seats.car = nullptr;
  EXPECT_EQ(steppable_.ControlledBy(7), soldier_.Get()) << "attached, but in no seat";
  EXPECT_FALSE(steppable_.InVehicle(7));
  InstallPersonSeats(previous);
  EXPECT_EQ(steppable_.ControlledBy(7), car_.Get()) << "the stand-in takes the attachment";
  soldier_->ClearHierState();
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
  // The list still holds the crate's offer. This fixture's config defines no ground actions, so
  // after the clear it has to stay empty.
  offers.clear();
  steppable_.SurfaceActions(7, "grass", Vector3(10, 2, 21), offers);
  EXPECT_TRUE(offers.empty());
}

// The client's input of one step carrying the action, replayed on the server.
void ReplayAction(WorldInputSteppable& world, const InputAction& action) {
  // The action takes the way of a client's input: recorded locally, packed into a batch, received
  // and replayed for player 7. Each call uses new input objects, so no earlier action is sent
  // along.
  NetworkInputLocal local(NoInputSystem());
  local.SetAction(action);
  NetworkInputRemote remote;
  remote.Receive(local.BuildBatch(1));
  remote.Replay(world, 7, 0);
}

TEST_F(WorldInputSteppableTest, APlayersReplayedActionRunsThroughItsPersonWithinReachOnly) {
  InputAction open = MakeObjectAction(*crate_, 0);
  open.target = crateId_;
  // Set back before each replay, so that a replay that runs nothing is refused for its place or
  // target and not for a step already taken.
  soldier_->SetStepCounter(-1);
  ReplayAction(steppable_, open);
  EXPECT_EQ(Opened(), 1.0f) << "beside the crate";

  soldier_->SetTransform(At(Vector3(0, 2, 20)));
  soldier_->SetStepCounter(-1);
  ReplayAction(steppable_, open);
  EXPECT_EQ(Opened(), 1.0f) << "beyond reach";

  // Back beside the crate, so that distance cannot be the reason; the count stays at 1 because of
  // the unknown target alone.
  soldier_->SetTransform(At(Vector3(10, 2, 20)));
  soldier_->SetStepCounter(-1);
  open.target = NetworkId(3, 99);
  ReplayAction(steppable_, open);
  EXPECT_EQ(Opened(), 1.0f) << "a target the World does not know";
}

// Only the soldier may use actions, so a condition on "_canUseActions"
// tells whom an action is judged for.
class SoldierOnlyScripts final : public ObjectActionScripts {
 public:
  bool CanUseActions(Object* person) const override { return person == soldier; }
  Object* soldier = nullptr;
};

// The crate's "Open" holds only for whoever may use actions; the soldier
// sits in a car parked beside the crate.
class RidingActionTest : public vorn::test::CrateWorldTest {
 protected:
  RidingActionTest()
      : CrateWorldTest(
            "class CfgObjectActions { class Crate { model = \"Props\\Crate.p3d\";"
            " class Open { displayName = \"Open\"; condition = \"_canUseActions\";"
            " statement = \"crateOpened = crateOpened + 1\"; }; }; };") {
    crate_->SetNetworkId(crateId_);
    car_->SetNetworkId(carId_);
    // The same place from which the soldier on foot reaches the crate, so distance does not stop
    // the rider's action.
    car_->SetTransform(At(Vector3(10, 2, 20)));
    seams_.network.objects.emplace_back(carId_, car_.Get());
    soldier_->AttachToParent(car_.Get());
    scripts_.soldier = soldier_.Get();
    previousScripts_ = InstallObjectActionScripts(&scripts_);
  }
  ~RidingActionTest() override {
    // scripts_ is a member and goes with the fixture, so the previous scripts are put back while
    // it still exists.
    InstallObjectActionScripts(previousScripts_);
    soldier_->ClearHierState();
  }

  Ref<Entity> car_{new Entity(nullptr, nullptr, CreationRecord{})};
  const NetworkId carId_{3, 42};
  SoldierOnlyScripts scripts_;
  const ObjectActionScripts* previousScripts_ = nullptr;
  WorldInputSteppable steppable_;
};

TEST_F(RidingActionTest, ARidersActionGoesThroughTheVehicleAndIsJudgedForTheRider) {
  ASSERT_EQ(steppable_.ControlledBy(7), car_.Get());
  InputAction open = MakeObjectAction(*crate_, 0);
  open.target = crateId_;
  // The action goes to the car as the controlled entity and is judged for its rider, so both
  // counters are set back.
  car_->SetStepCounter(-1);
  soldier_->SetStepCounter(-1);
  ReplayAction(steppable_, open);
  EXPECT_EQ(Opened(), 1.0f) << "the rider may use actions, the car may not";
}

// The ground "grass" offers "Dig", which counts its runs.
class SurfaceActionWorldTest : public vorn::test::CrateWorldTest {
 protected:
  // The second value of _pos is the z coordinate: at (10, 2, 26) the condition 26 < 25 fails, at
  // (10, 2, 21) it holds. Were it the height, 2 would pass at both places.
  SurfaceActionWorldTest()
      : CrateWorldTest(
            "class CfgSurfaceActions { class Grass { model = \"Grass\";"
            " class Dig { displayName = \"Dig\"; condition = \"(_pos select 1) < 25\";"
            " statement = \"crateOpened = crateOpened + 1\"; }; }; };") {}
  WorldInputSteppable steppable_;
};

TEST_F(SurfaceActionWorldTest, TheGroundsActionsAreOfferedToThePersonAndRunWhenChosen) {
  std::vector<OfferedAction> offers;
  steppable_.SurfaceActions(8, "grass", Vector3(10, 2, 21), offers);
  EXPECT_TRUE(offers.empty()) << "a player without a person";
  steppable_.SurfaceActions(7, "grass", Vector3(10, 2, 26), offers);
  EXPECT_TRUE(offers.empty()) << "the condition does not hold there";
  steppable_.SurfaceActions(7, "grass", Vector3(10, 2, 21), offers);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].action.type, kSurfaceActionType);
  // The ground is no object, so there is no target to look up; reach is judged from the place the
  // action was offered for.
  EXPECT_TRUE(offers[0].action.target.IsNull());

  soldier_->SetStepCounter(-1);
  ReplayAction(steppable_, offers[0].action);
  EXPECT_EQ(Opened(), 1.0f) << "chosen beside the person";
  // The action was offered for z = 21. From z = 20 the soldier is 1 away along z and it runs; from
  // z = 30 he is 9 away and the count stays at 1.
  soldier_->SetTransform(At(Vector3(10, 2, 30)));
  soldier_->SetStepCounter(-1);
  ReplayAction(steppable_, offers[0].action);
  EXPECT_EQ(Opened(), 1.0f) << "the person walked away from the place";
}

}  // namespace
}  // namespace world_input_steppable_test
