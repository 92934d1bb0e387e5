// The actions a crewed vehicle offers a unit: get-in actions outside (not
// while moving, locked or to seats that cannot take it), get-out, eject,
// seat moves, the engine and turning in or out inside; a player's unit is
// the one asking. The engine starts only with fuel, its vital parts and an
// intact engine, and stops once.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entities/action_classes.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "objects/object_world.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/turret/turret.h"

namespace {

// Every person has a unit; a person with a player id is a player's.
class ActionCrewBrains final : public CrewBrains {
 public:
  ActionCrewBrains() : previous_(InstallCrewBrains(this)) {}
  ~ActionCrewBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person& person) override { return person.HasPlayerId(); }
  // The persons named enemies are every other person's.
  bool IsEnemyOf(const Person&, const Person& crew) override {
    return std::find(enemies.begin(), enemies.end(), &crew) != enemies.end();
  }
  std::vector<const Person*> enemies;

 private:
  CrewBrains* previous_;
};

class EngineEventWorld final : public ObjectWorld {
 public:
  EngineEventWorld() { InstallObjectWorld(this); }
  ~EngineEventWorld() override { InstallObjectWorld(nullptr); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queue_.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPass() {
    for (size_t i = 0; i < queue_.size(); ++i) queue_[i]->Process();
    queue_.clear();
  }

 private:
  std::vector<Ref<PostponedObjectEvent>> queue_;
};

const char* ActionName(int32_t type) {
  using namespace vehicle_action;
  switch (type) {
    case kGetInDriver: return "GetInDriver";
    case kGetInPilot: return "GetInPilot";
    case kGetInCargo: return "GetInCargo";
    case kGetInTurret: return "GetInTurret";
    case kGetOut: return "GetOut";
    case kEngineOn: return "EngineOn";
    case kEngineOff: return "EngineOff";
    case kTurnIn: return "TurnIn";
    case kTurnOut: return "TurnOut";
    case kEject: return "Eject";
    case kMoveToDriver: return "MoveToDriver";
    case kMoveToCargo: return "MoveToCargo";
    case kMoveToTurret: return "MoveToTurret";
    default: return "other";
  }
}

class VehicleUserActionsTest : public vehicles_test::VehicleTest {
 protected:
  VehicleUserActionsTest() {
    UseVehicles(
        " class Car : VehicleBase { scope = 2; transportSoldier = 2; driverCanEject = 1; cargoCanEject = 0;"
        "   driverCompartments = 1; cargoCompartments[] = {1}; getInRadius = 4; };"
        " class Tank : VehicleBase { scope = 2; hideProxyInCombat = 1; transportSoldier = 0; driverCanEject = 0;"
        "   class Turrets { class Main : TurretBase { canHideGunner = 1; }; }; };");
  }

  // Each offer by name, with its index for the indexed ones.
  std::vector<std::string> Offers(Transport& vehicle, Person& unit) {
    std::vector<std::string> names;
    vehicle.GetActions(
        [&](UIAction entry) {
          if (entry.action->Target() != &vehicle) return;
          std::string name = ActionName(entry.action->Type());
          if (const auto* place = dynamic_cast<const ActionIndex*>(entry.action.Get())) {
            name += " " + std::to_string(place->Index());
          }
          EXPECT_FLOAT_EQ(entry.radius, vehicle.Type().getInRadius) << name;
          names.push_back(name);
        },
        &unit);
    return names;
  }

  Ref<Person> Player() {
    Ref<Person> person = MakePerson();
    person->SetRemotePlayer(Person::kNoPlayer + 1);
    return person;
  }

  ActionCrewBrains brains_;
};

using Names = std::vector<std::string>;

TEST_F(VehicleUserActionsTest, GetInIsOfferedOnlyHaltedUnlockedAndToSeatsThatTakeTheUnit) {
  struct GetInCase {
    const char* what;
    float speed;
    int32_t lock;
    bool player;
    Names offers;
  };
  const GetInCase cases[] = {
      {"a parked car to a player", 0.0f, 1, true, {"GetInDriver", "GetInCargo 0"}},
      {"at 1.5 m/s", 1.5f, 1, true, {"GetInDriver", "GetInCargo 0"}},
      {"at 1.6 m/s", 1.6f, 1, true, {}},
      {"lock 2 to the asking player", 0.0f, 2, true, {}},
      {"lock 3 to a player", 0.0f, 3, true, {}},
      {"lock 3 to a unit of no player", 0.0f, 3, false, {"GetInDriver", "GetInCargo 0"}},
  };
  for (const GetInCase& getIn : cases) {
    SCOPED_TRACE(getIn.what);
    const Ref<Transport> car = MakeVehicle("Car");
    ASSERT_TRUE(car);
    car->CurrentState().SetSpeed(Vector3(getIn.speed, 0.0f, 0.0f));
    car->lock = getIn.lock;
    const Ref<Person> unit = getIn.player ? Player() : MakePerson();
    EXPECT_EQ(Offers(*car, *unit), getIn.offers);
  }
}

TEST_F(VehicleUserActionsTest, SeatsSharingTheirPointsMakeOneOfferForTheFirstThatTakesTheUnit) {
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  const Ref<Person> rider = MakePerson();
  const Ref<Person> unit = Player();
  ASSERT_TRUE(car->GetInCargo(*rider, 0));
  EXPECT_EQ(Offers(*car, *unit), (Names{"GetInDriver", "GetInCargo 1"}));
  const Ref<Person> driver = MakePerson();
  const Ref<Person> second = MakePerson();
  ASSERT_TRUE(car->GetInDriver(*driver));
  ASSERT_TRUE(car->GetInCargo(*second, 1));
  EXPECT_EQ(Offers(*car, *unit), Names{}) << "nothing free";
  car->CleanUpCrew();
}

TEST_F(VehicleUserActionsTest, NobodyIsOfferedASeatWithAnEnemyInTheCrew) {
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  const Ref<Person> rider = MakePerson();
  const Ref<Person> unit = Player();
  ASSERT_TRUE(car->GetInCargo(*rider, 0));
  EXPECT_EQ(Offers(*car, *unit), (Names{"GetInDriver", "GetInCargo 1"})) << "a friend rides";
  brains_.enemies.push_back(rider.Get());
  EXPECT_EQ(Offers(*car, *unit), Names{}) << "an enemy rides";
  // The check looks at the crew, not at the unit asking.
  brains_.enemies = {unit.Get()};
  EXPECT_EQ(Offers(*car, *unit), (Names{"GetInDriver", "GetInCargo 1"}));
  car->CleanUpCrew();
}

TEST_F(VehicleUserActionsTest, APlayerDriverGetsOutHaltedWithTheEngineOffAndEjectsOtherwise) {
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  const Ref<Person> driver = Player();
  ASSERT_TRUE(car->GetInDriver(*driver));
  EXPECT_EQ(Offers(*car, *driver), (Names{"GetOut", "MoveToCargo 0", "EngineOn"}));
  ASSERT_TRUE(car->EngineOn());
  EXPECT_EQ(Offers(*car, *driver), (Names{"Eject", "MoveToCargo 0", "EngineOff"}))
      << "halted with the engine running";
  car->CurrentState().SetSpeed(Vector3(0.0f, 0.0f, 8.0f));
  EXPECT_EQ(Offers(*car, *driver), (Names{"Eject", "MoveToCargo 0", "EngineOff"})) << "moving";

  car->lock = kLockedForPlayers;
  EXPECT_EQ(Offers(*car, *driver), (Names{"Eject", "MoveToCargo 0", "EngineOff"})) << "lock 3 keeps in-vehicle actions";
  car->lock = kLockedForPlayer;
  EXPECT_EQ(Offers(*car, *driver), Names{"EngineOff"}) << "lock 2 keeps its player in";
  car->lock = kLockDefault;

  // A rider of this car may not eject; riding as cargo it moves to no
  // other cargo seat, nor to a player's driver seat.
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(car->GetInCargo(*rider, 1));
  EXPECT_EQ(Offers(*car, *rider), Names{}) << "moving";
  car->CurrentState().SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
  car->EngineOff();
  EXPECT_EQ(Offers(*car, *rider), Names{"GetOut"});
  car->CleanUpCrew();

  const Ref<Transport> other = MakeVehicle("Car");
  ASSERT_TRUE(other);
  const Ref<Person> aiDriver = MakePerson();
  ASSERT_TRUE(other->GetInDriver(*aiDriver));
  const Names aiOffers = Offers(*other, *aiDriver);
  EXPECT_EQ(std::count(aiOffers.begin(), aiOffers.end(), "EngineOn"), 0) << "only a player asks for the engine";
  other->CleanUpCrew();
}

TEST_F(VehicleUserActionsTest, HiddenCrewTurnOutAndTurnedOutCrewTurnIn) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Ref<Person> driver = Player();
  const Ref<Person> gunner = Player();
  ASSERT_TRUE(tank->GetInDriver(*driver));
  ASSERT_TRUE(tank->GetInTurret(tank->GetTurret(0), *gunner));
  tank->SetEffectiveCommander(driver.Get());
  tank->TransportState().driverHidden = 1.0f;
  tank->TransportState().Turret(0).crewHidden = 0.0f;
  const auto has = [](const Names& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const Names driverOffers = Offers(*tank, *driver);
  EXPECT_TRUE(has(driverOffers, "TurnOut"));
  EXPECT_FALSE(has(driverOffers, "TurnIn"));
  const Names gunnerOffers = Offers(*tank, *gunner);
  EXPECT_TRUE(has(gunnerOffers, "TurnIn"));
  EXPECT_FALSE(has(gunnerOffers, "EngineOn")) << "the gunner drives nothing";
  tank->CleanUpCrew();
}

TEST_F(VehicleUserActionsTest, TheEngineStartsOnlyWithFuelItsPartsAndOnceAndStopsOnce) {
  GameStateConfigCodeCompiler compiler(GlobalGameState());
  ConfigCodeCompiler* const previousCompiler = InstallConfigCodeCompiler(&compiler);
  EngineEventWorld world;
  GlobalGameState().VarSet("engineLog", GameValue(GameArrayType()), false, false, nullptr);
  {
    const Ref<Transport> car = MakeVehicle("Car");
    ASSERT_TRUE(car);
    constexpr int32_t kEngineEvent = 2;
    car->AddEventHandler(kEngineEvent, "engineLog = engineLog + [_this select 1]");
    car->TransportState().fuel = 0.0f;
    EXPECT_FALSE(car->EngineOn()) << "an empty tank";
    EXPECT_TRUE(car->engineOff);
    car->TransportState().fuel = 10.0f;
    ASSERT_TRUE(car->EngineOn());
    EXPECT_FALSE(car->engineOff);
    EXPECT_FALSE(car->EngineOn()) << "it runs already";
    car->EngineOff();
    car->EngineOff();
    EXPECT_TRUE(car->engineOff);
    world.RunPass();
  }
  const GameValue log = GlobalGameState().VarGet("engineLog", false, nullptr);
  std::vector<bool> events;
  if (log.GetType() == GameArray) {
    for (int32_t i = 0; i < log.GetArray().Size(); ++i) events.push_back(log.GetArray()[i].GetBool());
  }
  EXPECT_EQ(events, (std::vector<bool>{true, false})) << "one event per change, none for a refusal";
  GlobalGameState().VarSet("engineLog", GameValue(), false, false, nullptr);
  InstallConfigCodeCompiler(previousCompiler);
}

TEST_F(VehicleUserActionsTest, TurretActionsCarryTheirPathWhichReadsBackOnlyWhole) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Ref<Person> unit = Player();
  std::vector<std::vector<uint8_t>> turretParams;
  tank->GetActions(
      [&](UIAction entry) {
        if (entry.action->Type() == vehicle_action::kGetInTurret) turretParams.push_back(entry.action->WriteParams());
      },
      unit.Get());
  ASSERT_EQ(turretParams.size(), 1u);
  ActionTurret read(vehicle_action::kGetInTurret, tank.Get());
  ASSERT_TRUE(read.ReadParams(turretParams[0]));
  ASSERT_EQ(read.Path().Size(), 1);
  EXPECT_EQ(read.Path()[0], 0);

  const auto words = [](std::vector<int32_t> values) {
    std::vector<uint8_t> bytes;
    for (const int32_t value : values) {
      for (int32_t shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    }
    return bytes;
  };
  struct ParamCase {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const ParamCase refused[] = {{"nothing", {}},
                               {"an empty path", words({0})},
                               {"a path longer than eight", words({9, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
                               {"a negative index", words({1, -1})},
                               {"bytes left over", words({1, 0, 0})},
                               {"a count past the bytes", words({2, 0})},
                               {"a broken word", {1, 0, 0}}};
  for (const ParamCase& param : refused) {
    ActionTurret action(vehicle_action::kGetInTurret, tank.Get());
    EXPECT_FALSE(action.ReadParams(param.bytes)) << param.what;
  }
  ActionTurret deep(vehicle_action::kGetInTurret, tank.Get());
  EXPECT_TRUE(deep.ReadParams(words({8, 0, 1, 2, 3, 4, 5, 6, 7})));
}

}  // namespace
