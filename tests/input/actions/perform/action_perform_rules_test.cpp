// The performing rules of the get-ins and the flags, through the action's
// own Process as the server's check and a script's "action" command reach
// it: what refuses a get-in (a seated unit, no vehicle, a lock against the
// acting player, an enemy aboard, a turret get-in without its turret)
// changes nothing; an allowed one plans the unit's approach to the
// place's entry from its get-in move's offset and starts the person's
// get-in, which seats it.

#include "input/actions/perform/action_perform_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"
#include "objects/object_network.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/turret/turret.h"

namespace action_perform_rules_test {
namespace {

// Every person has a unit; one with a player id is a player's; the named
// persons are enemies of everyone.
class RuleCrewBrains final : public CrewBrains {
 public:
  // The install call hands back whichever brains were active before, and the destructor puts them
  // back, so a test leaves the global as it found it.
  RuleCrewBrains() : previous_(InstallCrewBrains(this)) {}
  ~RuleCrewBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person& person) override { return person.HasPlayerId(); }
  bool IsEnemyOf(const Person&, const Person& crew) override {
    // Enemies are matched by address, whoever is asking: the first person is ignored, so a listed
    // person is hostile to the whole world.
    return std::find(enemies.begin(), enemies.end(), &crew) != enemies.end();
  }
  // Borrowed pointers that are only compared, never followed. They outlast a table row unless
  // cleared.
  std::vector<const Person*> enemies;

 private:
  CrewBrains* previous_;
};

// Makes the process count as the server for as long as the object lives. Its destructor leaves no
// network installed instead of restoring an earlier one, so two of these must not be nested.
class RuleServer final : public ObjectNetwork {
 public:
  RuleServer() { InstallObjectNetwork(this); }
  ~RuleServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// The rules as the composition root installs them.
class RuleServices final : public EntityActionServices {
 public:
  RuleServices() : previous_(InstallEntityActionServices(this)) {}
  ~RuleServices() override { InstallEntityActionServices(previous_); }
  // The answer has three states: true or false is the rule's own verdict, while an empty optional
  // says that no rule decides and the action's target is to perform it.
  std::optional<bool> PerformRule(const Action& action, EntityAI& person) override {
    return PerformActionRule(action, person);
  }

 private:
  EntityActionServices* previous_;
};

// Builds a turret path as an action carries it. On the test car, which has a single turret,
// Path({0}) names that turret and Path({3}) names none.
AutoArray<int32_t> Path(std::initializer_list<int32_t> indexes) {
  AutoArray<int32_t> path;
  for (const int32_t index : indexes) path.Add(index);
  return path;
}

// A person whose moves all start a metre ahead (the move carries it a
// metre back), recording the moves asked for and the get-ins started.
class SteppingPerson final : public Person {
 public:
  // The arguments of one StartGetIn call. The turret is borrowed from the vehicle and null for a
  // place that is no turret.
  struct Start {
    int32_t type;
    Turret* turret;
    int32_t cargoIndex;
  };
  explicit SteppingPerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  // Answers the same offset for any move and notes the name, so a test can tell which configured
  // move the rule looked up, and that it asked just once.
  Vector3 GetMoveOffset(const RString& move) const override {
    moves.push_back(move.CStr());
    return Vector3(0.0f, 0.0f, -1.0f);
  }
  bool StartGetIn(IGetOutTransport& vehicle, int32_t type, Turret* turret,
                  int32_t cargoIndex) override {
    // Recorded before the base class runs, so the call is noted whatever the base returns. The
    // base call must stay: it is what seats the person.
    starts.push_back({type, turret, cargoIndex});
    return Person::StartGetIn(vehicle, type, turret, cargoIndex);
  }
  // Mutable because GetMoveOffset is const and still has to record.
  mutable std::vector<std::string> moves;
  std::vector<Start> starts;
};

// A metre ahead of a person standing on the entry, facing against its
// direction (the world's forward for an entry pointing straight up or
// down, as the test vehicle's do).
Vector3 AMetreAhead(const GetInTransform& entry) {
  // Only the horizontal part of the direction counts. An entry pointing along (1, 0, 0) gives a
  // facing of (-1, 0, 0) and a spot one metre to its west. One pointing straight up leaves a zero
  // vector, for which Normalize yields 0, and the fallback places the spot at z + 1.
  Vector3 facing(-entry.direction.x, 0.0f, -entry.direction.z);
  if (facing.Normalize() == 0.0f) facing = Vector3(0.0f, 0.0f, 1.0f);
  return entry.position + facing;
}

// Sets up a world in which Process can run to its end: a server, crew brains, the performing
// rules, two cars and a player. The tests share these members, and rows that seat somebody must
// empty the vehicle again before the next row.
class ActionPerformRulesTest : public vehicles_test::VehicleTest {
 protected:
  // Installed in the initializer list, before the body makes its first person, so that player_
  // already gets its brain from this factory.
  ActionPerformRulesTest() : previousBrains_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    // Two cargo seats make indexes 0 and 1 valid and 2 the first one past the end. Each kind of
    // place names a different move, and so do the two cargo seats, so a mixed-up lookup shows in
    // the recorded name.
    UseVehicles(
        " class Car : VehicleBase { scope = 2; transportSoldier = 2; getInRadius = 4; "
        "driverCompartments = 1; getInAction = \"GetInLow\";"
        "   cargoCompartments[] = {1}; cargoGetInAction[] = {\"GetInCargoA\", \"GetInCargoB\"};"
        "   class Turrets { class Main : TurretBase { gunnerGetInAction = \"GetInTop\"; }; }; };");
    car_ = MakeVehicle("Car");
    other_ = MakeVehicle("Car");
    player_ = MakePerson();
    // The player id is what RuleCrewBrains::IsAnyPlayer looks at, so kLockedForPlayer applies to
    // this person and not to one without an id.
    player_->SetRemotePlayer(2);
  }
  ~ActionPerformRulesTest() override {
    // The crews leave here because a destructor's body runs before its members are destroyed: the
    // brains, the network and the services are still installed. The null check covers a vehicle
    // that could not be made, which the constructor does not assert.
    for (Transport* vehicle : {car_.Get(), other_.Get()}) {
      if (vehicle != nullptr) vehicle->CleanUpCrew();
    }
    InstallPersonBrainFactory(previousBrains_);
  }

  // The order matters. Members are destroyed from the last to the first, so the person and
  // vehicles are released while the three installed services still exist.
  PersonBrainFactory previousBrains_;
  RuleCrewBrains brains_;
  RuleServer server_;
  RuleServices services_;
  Ref<Transport> car_;
  Ref<Transport> other_;
  Ref<Person> player_;
};

// Runs one refused get-in per row and checks that the car, its crew and the unit's plan are
// untouched, then shows two get-ins that the same lock and the same passenger do not stop.
TEST_F(ActionPerformRulesTest, ARefusedGetInSeatsNobodyAndAnAllowedOneIsTheVehiclesToPerform) {
  using namespace vehicle_action;
  const Ref<Person> rider = MakePerson();
  const Ref<Person> aiUnit = MakePerson();
  // The scene and the action are callbacks because each row gets new vehicles, which do not exist
  // yet when the table is built.
  struct Case {
    const char* what;
    int32_t type;
    // Sets the scene up on fresh vehicles: the one asked for and another.
    std::function<void(Transport& car, Transport& other)> before;
    // The action asked for on the car.
    std::function<Ref<Action>(Transport& car)> action;
  };
  // Returns a factory, so a row can fix the action type now and receive its car later.
  const auto basic = [](int32_t type) {
    return [type](Transport& car) { return Ref<Action>(new ActionBasic(type, &car)); };
  };
  const Case refused[] = {
      {"the unit sits in a vehicle already", kGetInDriver,
       [&](Transport&, Transport& other) { ASSERT_TRUE(other.GetInCargo(*player_, 0)); },
       basic(kGetInDriver)},
      {"the target is no vehicle", kGetInDriver, [](Transport&, Transport&) {},
       [&](Transport&) { return Ref<Action>(new ActionBasic(kGetInDriver, rider.Get())); }},
      {"no target", kGetInDriver, [](Transport&, Transport&) {},
       [](Transport&) { return Ref<Action>(new ActionBasic(kGetInDriver, nullptr)); }},
      {"lock 2 against the acting player's unit", kGetInDriver,
       [](Transport& car, Transport&) { car.lock = kLockedForPlayer; }, basic(kGetInDriver)},
      {"an enemy in the crew", kGetInCargo,
       [&](Transport& car, Transport&) {
         // The rider takes seat 0 while the action asks for seat 1, so the wanted seat is free and
         // the refusal has to come from the enemy aboard.
         ASSERT_TRUE(car.GetInCargo(*rider, 0));
         brains_.enemies = {rider.Get()};
       },
       [](Transport& car) { return Ref<Action>(new ActionIndex(kGetInCargo, &car, 1)); }},
      {"a turret get-in without its turret", kGetInTurret, [](Transport&, Transport&) {},
       [](Transport& car) { return Ref<Action>(new ActionTurret(kGetInTurret, &car)); }},
      {"a turret path naming none of the vehicle's", kGetInTurret, [](Transport&, Transport&) {},
       [](Transport& car) { return Ref<Action>(new ActionTurret(kGetInTurret, &car, Path({3}))); }},
      {"a cargo seat past the vehicle's", kGetInCargo, [](Transport&, Transport&) {},
       [](Transport& car) { return Ref<Action>(new ActionIndex(kGetInCargo, &car, 2)); }},
      {"no cargo seat named", kGetInCargo, [](Transport&, Transport&) {},
       [](Transport& car) { return Ref<Action>(new ActionIndex(kGetInCargo, &car, -1)); }},
  };
  for (const Case& c : refused) {
    const Ref<Transport> car = MakeVehicle("Car");
    const Ref<Transport> other = MakeVehicle("Car");
    ASSERT_TRUE(car && other) << c.what;
    c.before(*car, *other);
    const Ref<Action> action = c.action(*car);
    // Guards the table itself: the action must carry the type that the row claims to test.
    EXPECT_EQ(action->Type(), c.type) << c.what;
    EXPECT_FALSE(action->Process(*player_)) << c.what;
    EXPECT_EQ(car->Driver(), nullptr) << c.what;
    EXPECT_FALSE(car->IsCrewMember(*player_)) << c.what;
    // Nor is an approach planned.
    EXPECT_EQ(UnitOfPerson(*player_)->GetInPlan().vehicle.Get(), nullptr) << c.what;
    // The enemy list belongs to the fixture, not to the row's vehicles, so it would otherwise make
    // the rider hostile in later rows as well.
    brains_.enemies.clear();
    // Emptying both vehicles puts player_ back on foot. If the player stayed seated after the
    // first row, later rows would be refused for that reason and prove nothing about their own.
    car->CleanUpCrew();
    other->CleanUpCrew();
  }

  // Lock 2 holds against a player's unit only.
  ASSERT_TRUE(car_ && other_);
  car_->lock = kLockedForPlayer;
  // Calls the rule directly, so the true is the rule's own verdict and not that of the target. The
  // unit has no player id and gets past the lock.
  EXPECT_EQ(PerformActionRule(ActionBasic(kGetInDriver, car_.Get()), *aiUnit), true);
  EXPECT_EQ(car_->Driver(), aiUnit.Get());
  // A friend aboard keeps no one out; the vehicle seats the player.
  other_->lock = kLockDefault;
  // This is the rider that was an enemy in the table. The list has been emptied since, so the same
  // person now counts as a friend.
  ASSERT_TRUE(other_->GetInCargo(*rider, 0));
  ASSERT_TRUE(ActionBasic(kGetInDriver, other_.Get()).Process(*player_));
  EXPECT_EQ(other_->Driver(), player_.Get());
}

// Follows an allowed get-in through its stages for each kind of place: the move that is looked up,
// the approach planned from its offset, the StartGetIn call and the final seat.
TEST_F(ActionPerformRulesTest,
       AGetInPlansTheApproachToThePlacesEntryFromItsMoveThenSeatsThePerson) {
  using namespace vehicle_action;
  // One place to get in: the action asking for it, the move name expected from the car's config,
  // the StartGetIn arguments expected (cargoIndex is -1 where no cargo seat is meant) and the test
  // for who sits there.
  struct Case {
    const char* what;
    std::function<Ref<Action>(Transport& car)> action;
    const char* move;
    // The place's entry for a person at the spot, its turret and seat.
    std::function<GetInTransform(Transport& car, const Vector3& from)> entry;
    bool turret;
    int32_t cargoIndex;
    std::function<bool(Transport& car, const Person& person)> seated;
  };
  const auto driving = [](Transport& car, const Person& person) { return car.Driver() == &person; };
  const auto mainTurret = [](Transport& car) { return car.FindTurretByPath(Path({0}).Data(), 1); };
  // The pilot row expects the driver's move, entry and seat, since both types lead to the same
  // place.
  const Case cases[] = {
      {"driver", [](Transport& car) { return Ref<Action>(new ActionBasic(kGetInDriver, &car)); },
       "GetInLow",
       [](Transport& car, const Vector3& from) { return car.GetDriverEntryPoint(from); }, false, -1,
       driving},
      {"pilot", [](Transport& car) { return Ref<Action>(new ActionBasic(kGetInPilot, &car)); },
       "GetInLow",
       [](Transport& car, const Vector3& from) { return car.GetDriverEntryPoint(from); }, false, -1,
       driving},
      {"second cargo seat",
       [](Transport& car) { return Ref<Action>(new ActionIndex(kGetInCargo, &car, 1)); },
       "GetInCargoB",
       [](Transport& car, const Vector3& from) { return car.GetCargoEntryPoint(1, from); }, false,
       1, [](Transport& car, const Person& person) { return car.CargoSeat(1) == &person; }},
      {"turret",
       [](Transport& car) { return Ref<Action>(new ActionTurret(kGetInTurret, &car, Path({0}))); },
       "GetInTop",
       [&](Transport& car, const Vector3& from) {
         return car.GetTurretEntryPoint(*mainTurret(car), from);
       },
       true, -1,
       [&](Transport& car, const Person& person) { return mainTurret(car)->Gunner() == &person; }},
  };
  for (const Case& c : cases) {
    const Ref<Transport> car = MakeVehicle("Car");
    ASSERT_TRUE(car) << c.what;
    // A new person for each row starts with empty records, so the counts below belong to this
    // get-in alone.
    const Ref<SteppingPerson> person(new SteppingPerson(PlainType("PersonBase")));
    const Ref<Action> action = c.action(*car);
    // Taken before Process, because the entry depends on where the person stands and the get-in
    // moves the person into the vehicle.
    const GetInTransform entry = c.entry(*car, person->CurrentState().Position());

    EXPECT_TRUE(action->Process(*person)) << c.what;
    EXPECT_EQ(person->moves, std::vector<std::string>{c.move}) << c.what;
    // The plan can still be read after the person is seated; starting the get-in does not clear
    // it.
    const GetInApproach& plan = UnitOfPerson(*person)->GetInPlan();
    EXPECT_EQ(plan.vehicle.Get(), car.Get()) << c.what;
    // The move carries the person one metre back, so it has to begin one metre in front of the
    // entry to end on it. For an entry at p pointing straight up, that is (p.x, p.y, p.z + 1).
    const Vector3 ahead = AMetreAhead(entry);
    EXPECT_NEAR(plan.position.x, ahead.x, 1e-4f) << c.what;
    EXPECT_NEAR(plan.position.y, ahead.y, 1e-4f) << c.what;
    EXPECT_NEAR(plan.position.z, ahead.z, 1e-4f) << c.what;
    ASSERT_EQ(person->starts.size(), 1u) << c.what;
    EXPECT_EQ(person->starts[0].type, action->Type()) << c.what;
    // Only the presence of a turret is compared here; that it is the right one follows from the
    // gunner check in seated.
    EXPECT_EQ(person->starts[0].turret != nullptr, c.turret) << c.what;
    EXPECT_EQ(person->starts[0].cargoIndex, c.cargoIndex) << c.what;
    EXPECT_TRUE(c.seated(*car, *person)) << c.what;
    car->CleanUpCrew();
  }
}

// A planned approach is not a precondition of the get-in. With no entry to be found the rule skips
// the move and the plan, yet still answers true and passes the turret on.
TEST_F(ActionPerformRulesTest, ATurretTheVehicleGivesNobodyGetsNoApproachButTheGetInStillStarts) {
  ASSERT_TRUE(car_);
  Turret* const turret = car_->FindTurretByPath(Path({0}).Data(), 1);
  ASSERT_NE(turret, nullptr);
  turret->locked = true;
  const Ref<SteppingPerson> person(new SteppingPerson(PlainType("PersonBase")));
  TurretEntry entry;
  // Confirms the premise: the lock alone makes the entry lookup fail, while the path still finds
  // the turret.
  EXPECT_FALSE(car_->FindTurretEntry(*person, *turret, entry));

  EXPECT_TRUE(ActionTurret(vehicle_action::kGetInTurret, car_.Get(), Path({0})).Process(*person));
  EXPECT_TRUE(person->moves.empty());
  EXPECT_EQ(UnitOfPerson(*person)->GetInPlan().vehicle.Get(), nullptr);
  ASSERT_EQ(person->starts.size(), 1u);
  EXPECT_EQ(person->starts[0].turret, turret);
}

// The rule refuses a flag action without a target or from a seated unit. In the remaining case it
// gives no verdict, which differs from allowing the action.
TEST_F(ActionPerformRulesTest, AFlagIsNeitherTakenWithoutATargetNorFromAVehicle) {
  const Ref<Person> bearer = MakePerson();
  struct Case {
    const char* what;
    Object* target;
    bool seated;
    std::optional<bool> ruled;
  };
  const Case cases[] = {
      {"no target", nullptr, false, false},
      {"from a vehicle", bearer.Get(), true, false},
      {"on foot, the target's to perform", bearer.Get(), false, std::nullopt},
  };
  // Both types have to give the same three answers.
  for (const int32_t type : {19, 20}) {
    for (const Case& c : cases) {
      const Ref<Transport> car = MakeVehicle("Car");
      ASSERT_TRUE(car);
      if (c.seated) {
        ASSERT_TRUE(car->GetInCargo(*player_, 0));
      }
      // Comparing optionals keeps a refusal (false) apart from no verdict (empty), which a plain
      // truth test would merge.
      EXPECT_EQ(PerformActionRule(ActionBasic(type, c.target), *player_), c.ruled)
          << type << " " << c.what;
      // Puts the player back on foot. Without it the row after the seated one would be refused
      // too.
      car->CleanUpCrew();
    }
  }
  // The other types have no rule here.
  EXPECT_EQ(PerformActionRule(ActionBasic(vehicle_action::kEngineOn, car_.Get()), *player_),
            std::nullopt);
}

}  // namespace
}  // namespace action_perform_rules_test
