// A player's vehicle action passes the server's offer check before it is
// performed: the request is rebuilt, found among what the vehicle offers
// the sender's own person now, reached within the get-in radius (or from
// the seat), and only then performed; anything else changes nothing.

#include <gtest/gtest.h>

#include <vector>

#include "entities/entity_action_requests.h"
#include "objects/object_actions.h"
#include "objects/object_network.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/turret/turret.h"

namespace {

class RequestCrewBrains final : public CrewBrains {
 public:
  // Installing returns the brains that were in place, and the destructor puts them back.
  RequestCrewBrains() : previous_(InstallCrewBrains(this)) {}
  ~RequestCrewBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  // A person counts as a player once it has a player id, which the fixture gives to its own person
  // with SetRemotePlayer. Persons made later in the tests do not get one.
  bool IsAnyPlayer(const Person& person) override { return person.HasPlayerId(); }

 private:
  CrewBrains* previous_;
};

class RequestServer final : public ObjectNetwork {
 public:
  // Unlike the brains, the server keeps no predecessor: its destructor leaves no network
  // installed.
  RequestServer() { InstallObjectNetwork(this); }
  ~RequestServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

constexpr int32_t kPlayer = 2;

class VehicleActionRequestsTest : public vehicles_test::VehicleTest {
 protected:
  // The brains and the server are members, so they are installed before this body makes the car
  // and the person. The config sets the numbers used below: a get-in radius of 4 m with the player
  // 2 m off, two cargo seats and a single turret, whose path is 0.
  VehicleActionRequestsTest() {
    RegisterVehicleActionTypes();
    UseVehicles(
        " class Car : VehicleBase { scope = 2; transportSoldier = 2; driverCanEject = 1; cargoCanEject = 1;"
        "   getInRadius = 4; driverCompartments = 1; cargoCompartments[] = {1};"
        "   class Turrets { class Main : TurretBase {}; }; };");
    car_ = MakeVehicle("Car");
    player_ = MakePerson();
    player_->SetRemotePlayer(kPlayer);
    Place(*player_, 2.0f);
  }
  ~VehicleActionRequestsTest() override {
    // Seats are emptied while the car, the person and the brains still exist. The car is null if
    // its creation failed, which the tests assert first.
    if (car_) car_->CleanUpCrew();
  }

  static void Place(Person& person, float x) { person.CurrentState().SetPosition(Vector3(x, 0.0f, 0.0f)); }

  // The sender is kPlayer whichever person is passed in, and the target is the fixture's car. True
  // means the request was accepted.
  bool Ask(Person& person, const Action& action) {
    return TheEntityActionRequests().Start(kPlayer, &person, action.ToRequest(), car_.Get());
  }
  bool Ask(Person& person, int32_t type, std::vector<int32_t> params = {}) {
    return Ask(person, ActionBasic(type, car_.Get(), std::move(params)));
  }

  RequestCrewBrains brains_;
  RequestServer server_;
  Ref<Transport> car_;
  Ref<Person> player_;
};

TEST_F(VehicleActionRequestsTest, AGetInIsPerformedOnlyWhenOfferedAndInReach) {
  ASSERT_TRUE(car_);
  using namespace vehicle_action;
  Place(*player_, 30.0f);
  EXPECT_FALSE(Ask(*player_, kGetInDriver)) << "30 m away";
  // Back in reach, so that the lock alone can cause the next refusal. The steps below follow the
  // same pattern: each obstacle is removed before the next one is tried.
  Place(*player_, 2.0f);
  car_->lock = kLockedForPlayers;
  EXPECT_FALSE(Ask(*player_, kGetInDriver)) << "lock 3";
  // Lock 2 holds against the unit of the player whose request is handled,
  // not only against a local player the server does not have.
  car_->lock = kLockedForPlayer;
  EXPECT_FALSE(Ask(*player_, kGetInDriver)) << "lock 2";
  car_->lock = kLockDefault;
  const Ref<Person> other = MakePerson();
  ASSERT_TRUE(car_->GetInDriver(*other));
  EXPECT_FALSE(Ask(*player_, kGetInDriver)) << "the seat is taken";
  EXPECT_FALSE(car_->IsCrewMember(*player_));
  // Frees the seat again, as the refusals that follow must not come from a taken driver's seat.
  car_->GetOutDriver(kIdentityMatrix4, false, false);

  EXPECT_FALSE(Ask(*player_, kGetInCargo, {1})) << "only the first seat of the shared points is offered";
  // With two cargo seats the valid indices are 0 and 1, so 7 is out of range, while the 1 asked
  // for above exists but is not offered.
  EXPECT_FALSE(Ask(*player_, kGetInCargo, {7})) << "a seat the vehicle lacks";
  EXPECT_FALSE(Ask(*player_, kMoveToDriver)) << "a seat move from outside";

  ASSERT_TRUE(Ask(*player_, kGetInDriver));
  EXPECT_EQ(car_->Driver(), player_.Get());
  EXPECT_FALSE(Ask(*player_, kGetInDriver)) << "asked again, it is crew already";
  EXPECT_FALSE(Ask(*player_, kGetInCargo, {0})) << "a crew member gets in nowhere else";
  // Refused requests must leave no trace: the player still drives, and cargo seat 0 is still
  // empty.
  EXPECT_EQ(car_->Driver(), player_.Get());
  EXPECT_EQ(car_->CargoSeat(0), nullptr);
}

TEST_F(VehicleActionRequestsTest, TurretGetInsNameAnOfferedPathOnly) {
  ASSERT_TRUE(car_);
  using namespace vehicle_action;
  AutoArray<int32_t> missing;
  // The car has one turret, at path 0, so path 1 names none.
  missing.Add(1);
  EXPECT_FALSE(Ask(*player_, ActionTurret(kGetInTurret, car_.Get(), missing)));
  AutoArray<int32_t> main;
  main.Add(0);
  ASSERT_TRUE(Ask(*player_, ActionTurret(kGetInTurret, car_.Get(), main)));
  EXPECT_EQ(car_->GetTurret(0).Gunner(), player_.Get());
}

TEST_F(VehicleActionRequestsTest, TurretActionsAreEqualAndOrderedByTheirPath) {
  using namespace vehicle_action;
  AutoArray<int32_t> first;
  first.Add(0);
  AutoArray<int32_t> second;
  second.Add(0);
  // The path 0, 1 begins with the whole of path 0 and goes one level deeper. The shorter path
  // sorts first, and the comparison changes sign when the sides are swapped.
  second.Add(1);
  const ActionTurret main(kGetInTurret, car_.Get(), first);
  const Ref<Action> copy = main.Clone();
  EXPECT_TRUE(copy->IsEqual(&main));
  EXPECT_EQ(copy->Compare(main), 0);
  const ActionTurret nested(kGetInTurret, car_.Get(), second);
  EXPECT_FALSE(nested.IsEqual(&main));
  EXPECT_LT(main.Compare(nested), 0);
  EXPECT_GT(nested.Compare(main), 0);
  // The same vehicle and path under another action type are still not equal.
  EXPECT_FALSE(ActionTurret(kMoveToTurret, car_.Get(), first).IsEqual(&main));
}

TEST_F(VehicleActionRequestsTest, APlayerInsideStartsTheEngineAndEjectsFromAMovingVehicleAtOnce) {
  ASSERT_TRUE(car_);
  using namespace vehicle_action;
  ASSERT_TRUE(Ask(*player_, kGetInDriver));
  EXPECT_FALSE(Ask(*player_, kEngineOff)) << "not offered while it is off";
  ASSERT_TRUE(Ask(*player_, kEngineOn)) << "from the seat, whatever the distance";
  EXPECT_FALSE(car_->engineOff);
  // The car stands still here, so it is the running engine that withdraws getting out and leaves
  // ejecting.
  EXPECT_FALSE(Ask(*player_, kGetOut)) << "the engine runs: eject only";
  // At 10 m/s the person has to be out of the crew as soon as the request returns, without a
  // further step of the car.
  car_->CurrentState().SetSpeed(Vector3(0.0f, 0.0f, 10.0f));
  ASSERT_TRUE(Ask(*player_, kEject));
  EXPECT_FALSE(car_->IsCrewMember(*player_)) << "a moving vehicle is left at once";
  EXPECT_EQ(car_->Driver(), nullptr);
}

TEST_F(VehicleActionRequestsTest, AnEmptyTankStartsNoEngineThoughTheSwitchIsOffered) {
  ASSERT_TRUE(car_);
  using namespace vehicle_action;
  ASSERT_TRUE(Ask(*player_, kGetInDriver));
  car_->TransportState().fuel = 0.0f;
  // The answer is not looked at; what counts is that the engine is still off afterwards.
  Ask(*player_, kEngineOn);
  EXPECT_TRUE(car_->engineOff);
}

TEST_F(VehicleActionRequestsTest, AMoveFromCargoToATurretKeepsThePersonInTheVehicle) {
  ASSERT_TRUE(car_);
  ASSERT_TRUE(Ask(*player_, vehicle_action::kGetInCargo, {0}));
  AutoArray<int32_t> main;
  main.Add(0);
  ASSERT_TRUE(Ask(*player_, ActionTurret(vehicle_action::kMoveToTurret, car_.Get(), main)));
  EXPECT_EQ(car_->GetTurret(0).Gunner(), player_.Get());
  // The move must also free the old seat, or one person would hold two places at once.
  EXPECT_EQ(car_->CargoSeat(0), nullptr);
  EXPECT_EQ(SeatedVehicleOf(*player_), car_.Get()) << "the gunner is still the vehicle's";
  EXPECT_FALSE(Ask(*player_, vehicle_action::kGetInCargo, {0})) << "crew gets in nowhere";
}

TEST_F(VehicleActionRequestsTest, TakingTheControlsByTheDriverClearsTheCopilot) {
  ASSERT_TRUE(car_);
  using namespace vehicle_action;
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(car_->GetInDriver(*player_));
  ASSERT_TRUE(car_->GetInCargo(*rider, 0));
  // PerformAction is called on the car itself, so the offer check is passed by and any seated
  // person can be tried. The result depends on who acts: the cargo rider becomes copilot, and the
  // driver clears the copilot.
  car_->PerformAction(ActionBasic(kTakeVehicleControl, car_.Get()), rider.Get());
  EXPECT_EQ(car_->Copilot(), rider.Get());
  car_->PerformAction(ActionBasic(kTakeVehicleControl, car_.Get()), player_.Get());
  EXPECT_EQ(car_->Copilot(), nullptr) << "the driver's own unit takes the controls back";
  // With the controls unlocked the rider takes them again. The driver's lock action then has two
  // things to undo, the flag and the copilot, and both are checked.
  car_->unLockedControls = true;
  car_->PerformAction(ActionBasic(kTakeVehicleControl, car_.Get()), rider.Get());
  car_->PerformAction(ActionBasic(kLockVehicleControl, car_.Get()), player_.Get());
  EXPECT_FALSE(car_->unLockedControls);
  EXPECT_EQ(car_->Copilot(), nullptr);
  EXPECT_FALSE(TheEntityActionRequests().Start(kPlayer, rider.Get(),
                                               ActionBasic(kTakeVehicleControl, car_.Get()).ToRequest(), car_.Get()))
      << "never offered, never taken from a client";
}

// The World as the replay of a player's input sees it: each player's
// person, and the vehicle as every action's target.
class ReplayWorld final : public ObjectActionRequestWorld {
 public:
  // The members are set in the order they are declared, so the target and the persons are ready
  // before this world is installed and can be asked. It holds the target by reference and must not
  // outlive it.
  ReplayWorld(Object& target, std::vector<std::pair<int32_t, Object*>> persons)
      : target_(target), persons_(std::move(persons)), previous_(InstallObjectActionRequestWorld(this)) {}
  ~ReplayWorld() override { InstallObjectActionRequestWorld(previous_); }
  Object* Target(const NetworkId&) const override { return &target_; }
  Object* PersonOf(int32_t player) const override {
    for (const auto& [owner, person] : persons_) {
      if (owner == player) return person;
    }
    // A player who is not in the list has no person.
    return nullptr;
  }

 private:
  Object& target_;
  const std::vector<std::pair<int32_t, Object*>> persons_;
  const ObjectActionRequestWorld* previous_;
};

// The replay hands a player's action to its person on foot and to the
// vehicle once it sits in: both judge it as a vehicle action, and only
// the driver's player steps the vehicle.
TEST_F(VehicleActionRequestsTest, ReplayedActionsAreVehicleActionsOfTheSeatedSender) {
  ASSERT_TRUE(car_);
  using namespace vehicle_action;
  constexpr int32_t kRider = 5;
  const Ref<Person> rider = MakePerson();
  Place(*rider, 1.0f);
  // Player 5 is tied to the rider through this list alone; the rider itself is given no player id.
  const ReplayWorld world(*car_, {{kPlayer, player_.Get()}, {kRider, rider.Get()}});
  const auto request = [&](int32_t type) { return ActionBasic(type, car_.Get()).ToRequest(); };

  EXPECT_FALSE(car_->IsSteppedByPlayer(kPlayer)) << "nobody drives";
  // The last argument tells that the step has already had a vehicle action. The same request with
  // false is performed right after, so the flag is the sole reason for this refusal.
  EXPECT_EQ(player_->StartAction(kPlayer, request(kGetInDriver), true), ActionStart::kVehicleRefused)
      << "a second vehicle action in the step";
  EXPECT_EQ(car_->Driver(), nullptr);
  ASSERT_EQ(player_->StartAction(kPlayer, request(kGetInDriver), false), ActionStart::kVehiclePerformed);
  EXPECT_EQ(car_->Driver(), player_.Get());
  EXPECT_TRUE(car_->IsSteppedByPlayer(kPlayer));
  EXPECT_FALSE(car_->IsSteppedByPlayer(kRider));

  // The rider stands 1 m away, within the get-in radius, but an action started on the car needs
  // its sender seated in it.
  EXPECT_EQ(car_->StartAction(kRider, request(kEngineOn), false), ActionStart::kVehicleRefused)
      << "the rider's person is not seated here";
  EXPECT_EQ(car_->StartAction(kPlayer, request(kEngineOn), true), ActionStart::kVehicleRefused);
  // Neither the rider's request nor the driver's second action of the step has touched the engine.
  EXPECT_TRUE(car_->engineOff);
  EXPECT_EQ(car_->StartAction(kPlayer, request(kEngineOn), false), ActionStart::kVehiclePerformed);
  EXPECT_FALSE(car_->engineOff);
  EXPECT_EQ(car_->StartAction(kPlayer, request(kEngineOn), false), ActionStart::kVehicleRefused)
      << "running: only the switch off is offered";
}

}  // namespace
