// The performing rules of the get-ins and the flags, through the action's
// own Process as the server's check and a script's "action" command reach
// it: what refuses a get-in (a seated unit, no vehicle, a lock against the
// acting player, an enemy aboard, a turret get-in without its turret)
// changes nothing, and an allowed one is the vehicle's to perform.

#include "input/actions/perform/action_perform_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"
#include "objects/object_network.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/vehicle_actions.h"

namespace action_perform_rules_test {
namespace {

// Every person has a unit; one with a player id is a player's; the named
// persons are enemies of everyone.
class RuleCrewBrains final : public CrewBrains {
 public:
  RuleCrewBrains() : previous_(InstallCrewBrains(this)) {}
  ~RuleCrewBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person& person) override { return person.HasPlayerId(); }
  bool IsEnemyOf(const Person&, const Person& crew) override {
    return std::find(enemies.begin(), enemies.end(), &crew) != enemies.end();
  }
  std::vector<const Person*> enemies;

 private:
  CrewBrains* previous_;
};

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
  std::optional<bool> PerformRule(const Action& action, EntityAI& person) override {
    return PerformActionRule(action, person);
  }

 private:
  EntityActionServices* previous_;
};

class ActionPerformRulesTest : public vehicles_test::VehicleTest {
 protected:
  ActionPerformRulesTest() {
    UseVehicles(
        " class Car : VehicleBase { scope = 2; transportSoldier = 2; getInRadius = 4; "
        "driverCompartments = 1;"
        "   cargoCompartments[] = {1}; };");
    car_ = MakeVehicle("Car");
    other_ = MakeVehicle("Car");
    player_ = MakePerson();
    player_->SetRemotePlayer(2);
  }
  ~ActionPerformRulesTest() override {
    for (Transport* vehicle : {car_.Get(), other_.Get()}) {
      if (vehicle != nullptr) vehicle->CleanUpCrew();
    }
  }

  RuleCrewBrains brains_;
  RuleServer server_;
  RuleServices services_;
  Ref<Transport> car_;
  Ref<Transport> other_;
  Ref<Person> player_;
};

TEST_F(ActionPerformRulesTest, ARefusedGetInSeatsNobodyAndAnAllowedOneIsTheVehiclesToPerform) {
  using namespace vehicle_action;
  const Ref<Person> rider = MakePerson();
  const Ref<Person> aiUnit = MakePerson();
  struct Case {
    const char* what;
    int32_t type;
    // Sets the scene up on fresh vehicles: the one asked for and another.
    std::function<void(Transport& car, Transport& other)> before;
    // The action asked for on the car.
    std::function<Ref<Action>(Transport& car)> action;
  };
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
         ASSERT_TRUE(car.GetInCargo(*rider, 0));
         brains_.enemies = {rider.Get()};
       },
       [](Transport& car) { return Ref<Action>(new ActionIndex(kGetInCargo, &car, 1)); }},
      {"a turret get-in without its turret", kGetInTurret, [](Transport&, Transport&) {},
       [](Transport& car) { return Ref<Action>(new ActionTurret(kGetInTurret, &car)); }},
  };
  for (const Case& c : refused) {
    const Ref<Transport> car = MakeVehicle("Car");
    const Ref<Transport> other = MakeVehicle("Car");
    ASSERT_TRUE(car && other) << c.what;
    c.before(*car, *other);
    const Ref<Action> action = c.action(*car);
    EXPECT_EQ(action->Type(), c.type) << c.what;
    EXPECT_FALSE(action->Process(*player_)) << c.what;
    EXPECT_EQ(car->Driver(), nullptr) << c.what;
    EXPECT_FALSE(car->IsCrewMember(*player_)) << c.what;
    brains_.enemies.clear();
    car->CleanUpCrew();
    other->CleanUpCrew();
  }

  // Lock 2 holds against a player's unit only.
  ASSERT_TRUE(car_ && other_);
  car_->lock = kLockedForPlayer;
  EXPECT_EQ(PerformActionRule(ActionBasic(kGetInDriver, car_.Get()), *aiUnit), std::nullopt);
  ASSERT_TRUE(ActionBasic(kGetInDriver, car_.Get()).Process(*aiUnit));
  EXPECT_EQ(car_->Driver(), aiUnit.Get());
  // A friend aboard keeps no one out; the vehicle seats the player.
  other_->lock = kLockDefault;
  ASSERT_TRUE(other_->GetInCargo(*rider, 0));
  ASSERT_TRUE(ActionBasic(kGetInDriver, other_.Get()).Process(*player_));
  EXPECT_EQ(other_->Driver(), player_.Get());
}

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
  for (const int32_t type : {19, 20}) {
    for (const Case& c : cases) {
      const Ref<Transport> car = MakeVehicle("Car");
      ASSERT_TRUE(car);
      if (c.seated) {
        ASSERT_TRUE(car->GetInCargo(*player_, 0));
      }
      EXPECT_EQ(PerformActionRule(ActionBasic(type, c.target), *player_), c.ruled)
          << type << " " << c.what;
      car->CleanUpCrew();
    }
  }
  // The other types have no rule here.
  EXPECT_EQ(PerformActionRule(ActionBasic(vehicle_action::kEngineOn, car_.Get()), *player_),
            std::nullopt);
}

}  // namespace
}  // namespace action_perform_rules_test
