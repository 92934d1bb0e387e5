// A character in a crewed vehicle through the human character's answers:
// the driver of a precise seat plays his get-in move, then his seat's move
// as his rides advance it; a get-in move he does not know seats him at
// once; the halted vehicle lets him out through its get-out activity after
// his get-out move; a hit on the vehicle reaches his body by his share.

#include "vehicles/world_link/man_crew_person.h"

#include <gtest/gtest.h>

#include <string>

#include "game/characters/soldier/character_activities.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "objects/object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"

namespace man_crew_person_test {
namespace {

// The soldier sits in the vehicle that holds him; no unit leads him.
class SeatedUnits final : public SoldierAIUnit {
 public:
  SeatedUnits() : previous_(InstallSoldierAIUnit(this)) {}
  ~SeatedUnits() override { InstallSoldierAIUnit(previous_); }
  bool LeadsSoldier(const Soldier&) const override { return false; }
  bool HasVehicleControl(const Soldier&) const override { return false; }
  bool SitsInVehicle(const Soldier& soldier) const override {
    return soldier.HierParent() != nullptr;
  }

 private:
  SoldierAIUnit* previous_;
};

// The server steps a driven vehicle's AI in its player's input steps.
constexpr int32_t kInputStep = 5;

class Server final : public ObjectNetwork {
 public:
  Server() { InstallObjectNetwork(this); }
  ~Server() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// A car whose driver plays his get-in and get-out ("Low"), and one whose
// get-in its riders' moves do not know.
constexpr const char* kCars = R"(
  class Car: VehicleBase { scope = 2; preciseGetInOut = 1; getInAction = "GetInLow"; getOutAction = "GetOutLow";
                           driverAction = "ManActDriver"; driverInAction = "ManActDriver"; };
  class Cart: Car { getInAction = "Vault"; };
  class Rider: ManBase {
    model = "test\rider";
  };
)";

class ManCrewPersonTest : public man_type_test::ManTypeTest {
 protected:
  ManCrewPersonTest() : previous_(InstallCrewPerson(&crewPerson_)) {
    vorn::test::RegisterVehicleSimulation<TransportType>("testtransport");
    EnterSurvivorModel("test\\rider");
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) +
        vehicles_test::VehicleBaseClasses() + kCars + "};" +
        man_moves_test::ManMovesClassText(
            R"(class Stand: Default { Actions = "StandActions"; };
               class GetIn: Default { Actions = "StandActions"; looped = 0; speed = 2; };
               class GetOut: GetIn {};
               class Seat: Default { Actions = "StandActions"; };)",
            "primaryActionMaps[] = {\"StandActions\", \"CombatActions\", \"NoWeaponActions\"};",
            "TestMoves",
            R"(Stop = ""; Default = ""; Die = ""; GetInLow = ""; GetOutLow = ""; Driver = "";)",
            R"(class StandActions: NoActions { upDegree = 10; Stop = "Stand"; Default = "Stand"; Die = "Stand";
                                             GetInLow = "GetIn"; GetOutLow = "GetOut"; Driver = "Seat"; };
               class CombatActions: StandActions { upDegree = 8; };
               class NoWeaponActions: StandActions { upDegree = 12; };)");
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
  }
  ~ManCrewPersonTest() override {
    rider_.Free();
    InstallCrewPerson(previous_);
    vorn::test::UnregisterVehicleSimulation("testtransport");
  }

  void SetUp() override {
    ManType& type = *static_cast<ManType*>(BoundType("Rider"));
    rider_ = Ref<Soldier>(static_cast<Soldier*>(CreateSoldier(type, true, CreationRecord{})));
    ASSERT_TRUE(rider_);
    rider_->movesLayer.Reset(rider_->ManState().movesState, *rider_->Type().moveType,
                             MoveRequest(Id("Stand")));
  }

  Ref<Transport> MakeCar(const char* name) {
    Ref<Object> made(NewVehicle(name, "", false, &bank_));
    EXPECT_TRUE(made && made->IsKindOf(NetworkObjectKind::Transport)) << name;
    if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) return Ref<Transport>();
    return Ref<Transport>(static_cast<Transport*>(made.Get()));
  }

  int32_t Id(const char* move) const { return rider_->Type().moveType->GetMoveId(move); }
  int32_t Move() const { return rider_->ManState().movesState.primary.move; }
  // Steps the car as the World does, until the rider plays the move.
  bool RideUntil(Transport& car, int32_t move, int32_t steps = 100) {
    for (int32_t i = 0; i < steps && Move() != move; ++i) {
      car.Simulate(0.05f, 0);
      car.SimulateAI(0.05f, kInputStep);
    }
    return Move() == move;
  }

  Server server_;
  SeatedUnits units_;
  ManCrewPerson crewPerson_;
  CrewPerson* previous_;
  Ref<Soldier> rider_;
};

TEST_F(ManCrewPersonTest, ThePreciseDriverPlaysHisGetInThenHisSeatsMoveAsHisRideAdvancesIt) {
  const Ref<Transport> car = MakeCar("Car");
  ASSERT_TRUE(car);
  ASSERT_TRUE(car->GetInDriver(*rider_));
  EXPECT_EQ(Move(), Id("GetIn"));
  EXPECT_TRUE(CurrentCrewPerson().IsPlayingGetInOut(*rider_));
  const float before = rider_->ManState().movesState.primary.time;
  car->Simulate(0.05f, 0);
  EXPECT_GT(rider_->ManState().movesState.primary.time, before)
      << "his moves advance while he sits";
  EXPECT_TRUE(RideUntil(*car, Id("Seat")));
  EXPECT_FALSE(CurrentCrewPerson().IsPlayingGetInOut(*rider_));
  car->CleanUpCrew();
}

TEST_F(ManCrewPersonTest, AGetInMoveHisMovesDoNotKnowSeatsHimAtOnce) {
  const Ref<Transport> cart = MakeCar("Cart");
  ASSERT_TRUE(cart);
  EXPECT_FALSE(CurrentCrewPerson().KnowsMove(*rider_, "Vault"));
  EXPECT_TRUE(CurrentCrewPerson().KnowsMove(*rider_, "Seat")) << "a move";
  EXPECT_TRUE(CurrentCrewPerson().KnowsMove(*rider_, "Driver")) << "an action playing one";
  ASSERT_TRUE(cart->GetInDriver(*rider_));
  EXPECT_EQ(Move(), Id("Seat"));
  EXPECT_FALSE(CurrentCrewPerson().IsPlayingGetInOut(*rider_)) << "nothing left to wait for";
  cart->CleanUpCrew();
}

TEST_F(ManCrewPersonTest, AHaltedCarLetsHimOutThroughItsActivityAfterHisGetOutMove) {
  const Ref<Transport> car = MakeCar("Car");
  ASSERT_TRUE(car);
  ASSERT_TRUE(car->GetInDriver(*rider_));
  ASSERT_TRUE(RideUntil(*car, Id("Seat")));

  CurrentCrewPerson().StartGetOut(*rider_, *car, false);
  CurrentCrewPerson().StartGetOut(*rider_, *car, false);
  ASSERT_EQ(car->ActivityCount(), 1) << "a second request changes the first";
  car->SimulateAI(0.05f, kInputStep);
  EXPECT_EQ(Move(), Id("GetOut"));
  EXPECT_EQ(car->Driver(), rider_.Get()) << "still seated while the move plays";
  for (int32_t i = 0; i < 100 && car->Driver() != nullptr; ++i) {
    car->Simulate(0.05f, 0);
    car->SimulateAI(0.05f, kInputStep);
  }
  EXPECT_EQ(car->Driver(), nullptr);
  EXPECT_EQ(car->ActivityCount(), 0);
  EXPECT_EQ(Move(), Id("Stand")) << "his default move once out";

  // Out of the car he asks for nothing of it.
  CurrentCrewPerson().StartGetOut(*rider_, *car, false);
  EXPECT_EQ(car->ActivityCount(), 0);
}

TEST_F(ManCrewPersonTest, AHitOnTheCarReachesHisBodyByHisShare) {
  const Ref<Transport> car = MakeCar("Car");
  ASSERT_TRUE(car);
  ASSERT_TRUE(car->GetInDriver(*rider_, true, true));
  ASSERT_GE(rider_->Type().commonDamagePointIndex, 0) << "the survivor has its damage point";
  car->Damage(nullptr, 0.4f, RString());
  EXPECT_GE(rider_->GetDamage(), 0.2f) << "at least half the hit";
  EXPECT_LE(rider_->GetDamage(), 0.4f) << "at most the whole hit";

  // One who takes no damage takes none of the car's either.
  const float before = rider_->GetDamage();
  rider_->SetAllowDamage(false);
  car->Damage(nullptr, 0.4f, RString());
  EXPECT_EQ(rider_->GetDamage(), before);
  car->CleanUpCrew();
}

}  // namespace
}  // namespace man_crew_person_test
