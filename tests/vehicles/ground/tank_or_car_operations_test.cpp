// The land vehicle's answers to its bases: the light switch in the action
// list, the rpm instrument and the float query.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_user_actions.h"
#include "entities/lights/entity_light_config.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank_or_car_visual_state.h"

namespace {

using ground_test::TankOrCarTest;

// Every unit is a player's.
class PlayerBrains final : public CrewBrains {
 public:
  // InstallCrewBrains hands back the brains it replaces, and the destructor installs those again.
  PlayerBrains() : previous_(InstallCrewBrains(this)) {}
  ~PlayerBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  // Reads the flag at every call, so a test can turn its players into AI units while they sit in
  // the vehicle.
  bool IsAnyPlayer(const Person&) override { return players; }
  bool players = true;

 private:
  CrewBrains* previous_;
};

class TankOrCarOperationsTest : public TankOrCarTest {
 protected:
  // Both classes have the same steering values, so a difference on water comes from canFloat,
  // which the Tank inherits as 0. The Tank's oil capacity of 0 is there for the fractions that
  // would divide by it.
  TankOrCarOperationsTest() {
    UseLandVehicles(
        " class Jeep : TankOrCarBase { scope = 2; transportSoldier = 1; canFloat = 1;"
        "   precision = 2; steerAheadSimul = 1; steerAheadPlan = 3; };"
        " class Tank : TankOrCarBase { scope = 2; oilCapacity = 0; precision = 2; steerAheadSimul = 1;"
        "   steerAheadPlan = 3; };");
  }

  // Collects the light actions offered to that unit and drops all others, so the tests can compare
  // whole lists. Order and repeats are kept: a switch offered twice would fail them.
  static std::vector<int32_t> LightOffers(TankOrCar& vehicle, Person& unit) {
    std::vector<int32_t> offered;
    vehicle.GetActions(
        [&](const UIAction& entry) {
          const int32_t type = entry.action->Type();
          if (type == action_type::kLightOn || type == action_type::kLightOff)
            offered.push_back(type);
        },
        &unit);
    return offered;
  }

  // One point light with default values is enough for the vehicle to count as having lights;
  // without this call no switch is offered.
  static void GiveLights(TankOrCar& vehicle) {
    EntityLightConfig lights;
    lights.pointLights.emplace_back();
    vehicle.LightGroups().Create(vehicle, lights);
  }

  // A member of the fixture, so it is in place before the test's body runs and gone before the
  // base fixture is taken down.
  PlayerBrains brains_;
};

TEST_F(TankOrCarOperationsTest, APlayersDriverIsOfferedTheLightSwitchAndNobodyElse) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  ASSERT_TRUE(jeep);
  GiveLights(*jeep);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> passenger = MakePerson();
  const Ref<Person> outside = MakePerson();
  // The seats are asserted, as an empty offer would prove nothing about a person who failed to get
  // in.
  ASSERT_TRUE(jeep->GetInDriver(*driver, false, true));
  ASSERT_TRUE(jeep->GetInCargo(*passenger, 0, false, true));
  EXPECT_EQ(LightOffers(*jeep, *driver), (std::vector<int32_t>{action_type::kLightOn}));
  EXPECT_TRUE(LightOffers(*jeep, *passenger).empty());
  EXPECT_TRUE(LightOffers(*jeep, *outside).empty());
  // With the light on the offer changes over to switching off; the two are not offered together.
  jeep->SetPilotLight(true);
  EXPECT_EQ(LightOffers(*jeep, *driver), (std::vector<int32_t>{action_type::kLightOff}));
  // An AI driver is offered nothing.
  brains_.players = false;
  EXPECT_TRUE(LightOffers(*jeep, *driver).empty());
  // Empties the seats while the vehicle and its crew all still exist.
  jeep->CleanUpCrew();
}

// The switch a driver performs is the entity's own, which its update
// carries to the clients.
TEST_F(TankOrCarOperationsTest, TheLightSwitchIsTheEntitysOwnAndMarkedForTheClients) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  ASSERT_TRUE(jeep);
  GiveLights(*jeep);
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(jeep->GetInDriver(*driver, false, true));
  jeep->PerformAction(ActionBasic(action_type::kLightOn, jeep.Get()), driver.Get());
  EXPECT_TRUE(jeep->IsPilotLight());
  // One action lights both: the collision light comes on with the pilot light.
  EXPECT_TRUE(jeep->IsCollisionLight());
  EXPECT_EQ(LightOffers(*jeep, *driver), (std::vector<int32_t>{action_type::kLightOff}));
  jeep->PerformAction(ActionBasic(action_type::kLightOff, jeep.Get()), driver.Get());
  EXPECT_FALSE(jeep->IsPilotLight());
  jeep->CleanUpCrew();
}

TEST_F(TankOrCarOperationsTest, AVehicleWithoutLightsOffersNoSwitchEvenToItsDriver) {
  const Ref<TankOrCar> tank = MakeLand("Tank");
  ASSERT_TRUE(tank);
  // The driver is a player in the driver's seat, so the missing lights are the one reason left for
  // offering nothing.
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(tank->GetInDriver(*driver, false, true));
  EXPECT_TRUE(LightOffers(*tank, *driver).empty());
  tank->CleanUpCrew();
}

TEST_F(TankOrCarOperationsTest, TheRpmInstrumentShowsThousandsAndTheTypeSaysWhetherItFloats) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  const Ref<TankOrCar> tank = MakeLand("Tank");
  ASSERT_TRUE(jeep && tank);
  jeep->LandState().rpm = 2500.0f;
  // 2500 / 1000 is 2.5.
  EXPECT_FLOAT_EQ(jeep->GetRpmInstrument(jeep->LandState()), 2.5f);
  EXPECT_TRUE(jeep->CanFloat());
  EXPECT_FALSE(tank->CanFloat());
}

// The drawn state follows the current one when asked, and the type test
// knows a land vehicle as one and as each of its bases.
TEST_F(TankOrCarOperationsTest, TheShownFluidsReadTheDrawnStateAndTheTypeTestKnowsTheLandVehicle) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  ASSERT_TRUE(jeep);
  // The drawn state exists before the fluids change.
  EXPECT_EQ(jeep->GetOilShown(), jeep->GetOil());
  // Written directly into the current state, with five different values, so that a getter reading
  // the wrong field would be caught.
  TankOrCarVisualState& state = jeep->LandState();
  state.brakeFluid = 0.5f;
  state.oil = 3.0f;
  state.coolant = 4.5f;
  state.electricPower = 2.0f;
  state.electricCapacity = 7.0f;
  EXPECT_FLOAT_EQ(jeep->GetBrakeFluidShown(), 0.5f);
  EXPECT_FLOAT_EQ(jeep->GetOilShown(), 3.0f);
  EXPECT_FLOAT_EQ(jeep->GetCoolantShown(), 4.5f);
  EXPECT_FLOAT_EQ(jeep->GetElectricPowerShown(), 2.0f);
  EXPECT_FLOAT_EQ(jeep->GetElectricCapacityShown(), 7.0f);
  // The drawn state is an object of its own; the equal values above were therefore carried over
  // and not read from the same place.
  EXPECT_NE(&jeep->ShownState(), &jeep->LandState());

  for (const NetworkObjectKind kind : {NetworkObjectKind::TankOrCar, NetworkObjectKind::Transport,
                                       NetworkObjectKind::EntityAIFull, NetworkObjectKind::EntityAI}) {
    EXPECT_TRUE(jeep->IsKindOf(kind));
  }
  EXPECT_FALSE(jeep->IsKindOf(NetworkObjectKind::Person));
  // The test must also refuse in the other direction: a person is no land vehicle.
  EXPECT_FALSE(MakePerson()->IsKindOf(NetworkObjectKind::TankOrCar));
}

// Afloat, a floating vehicle steers less precisely and looks further ahead
// while no land is under it; one that cannot float keeps its type's values.
TEST_F(TankOrCarOperationsTest, AFloatingVehicleOnWaterSteersWiderAndLooksFurtherAhead) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  const Ref<TankOrCar> tank = MakeLand("Tank");
  ASSERT_TRUE(jeep && tank);
  struct Case {
    const char* name;
    bool water;
    bool land;
    float precision;
    float simulation;
    float planning;
  };
  // Water alone widens the precision from 2 to 6, three times. Looking ahead grows eightfold, 1 to
  // 8 and 3 to 24, when there is water and no land. Off the land without water nothing changes, so
  // a jump does not count as floating.
  for (const Case& c : {Case{"dry", false, true, 2, 1, 3}, Case{"wading", true, true, 6, 1, 3},
                        Case{"afloat", true, false, 6, 8, 24}, Case{"in the air", false, false, 2, 1, 3}}) {
    // Both contacts are set for every case, so nothing carries over from the one before.
    jeep->SetWaterContact(c.water);
    jeep->SetLandContact(c.land);
    tank->SetWaterContact(c.water);
    tank->SetLandContact(c.land);
    EXPECT_FLOAT_EQ(jeep->GetSteeringPrecision(), c.precision) << c.name;
    EXPECT_FLOAT_EQ(jeep->GetSteerAheadSimulation(), c.simulation) << c.name;
    EXPECT_FLOAT_EQ(jeep->GetSteerAheadPlanning(), c.planning) << c.name;
    EXPECT_FLOAT_EQ(tank->GetSteeringPrecision(), 2.0f) << c.name;
    EXPECT_FLOAT_EQ(tank->GetSteerAheadSimulation(), 1.0f) << c.name;
    EXPECT_FLOAT_EQ(tank->GetSteerAheadPlanning(), 3.0f) << c.name;
  }
}

TEST_F(TankOrCarOperationsTest,
       TheLandSourcesReadPhasesAndFractionsOfTheStateAndZeroWithoutCapacity) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  const Ref<TankOrCar> tank = MakeLand("Tank");
  ASSERT_TRUE(jeep && tank);
  // Builds a source by name through the vehicle's type, as an animation would get it. The cast is
  // needed because GetAnimationSource is called on a type that is not const, while the vehicle
  // hands out a const one.
  const auto source = [](TankOrCar& vehicle, const char* word) {
    auto& type = const_cast<TankOrCarType&>(vehicle.Type());
    const Ref<AnimationType> animation = animation_type_text::MakeNamed("probe", word);
    return type.GetAnimationSource(*animation, InternedString(word));
  };
  jeep->LandState().wheelPhaseL = 3.25f;
  jeep->LandState().oil = 1.0f;
  jeep->LandState().electricPower = 0.5f;
  // Whole turns are dropped: 3.25 turns show as 0.25.
  EXPECT_FLOAT_EQ(source(*jeep, "wheell")->GetPhase(jeep->LandState(), *jeep), 0.25f);
  // 1 of a capacity of 4; the charge below is 0.5 of a capacity of 1.
  EXPECT_FLOAT_EQ(source(*jeep, "oil")->GetPhase(jeep->LandState(), *jeep), 0.25f);
  EXPECT_FLOAT_EQ(source(*jeep, "electricpower")->GetPhase(jeep->LandState(), *jeep), 0.5f);
  tank->LandState().oil = 1.0f;
  // There is oil in the state but the type's capacity is 0; the source answers 0 instead of
  // dividing by it, and so does the fraction below.
  EXPECT_EQ(source(*tank, "oil")->GetPhase(tank->LandState(), *tank), 0.0f);
  EXPECT_EQ(tank->GetOilFraction(), 0.0f);
  // Another vehicle's state is not read as this type's.
  EXPECT_EQ(source(*jeep, "oil")->GetPhase(tank->LandState(), *tank), 0.0f);
}

TEST_F(TankOrCarOperationsTest, BrakeLightsBurnWhileBrakingWithTheEngineOnAndForFourTenthsAfter) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  ASSERT_TRUE(jeep);
  const Time start(100'000);
  // Never with the engine off.
  jeep->pilotBrake = true;
  EXPECT_FALSE(jeep->BrakeLightsLit(start));
  jeep->engineOff = false;
  // This query also notes the time of braking: no simulation runs here, so the calls are the one
  // way the vehicle learns of it. Without it the 399 ms below would have no start.
  EXPECT_TRUE(jeep->BrakeLightsLit(start));
  jeep->pilotBrake = false;
  EXPECT_TRUE(jeep->BrakeLightsLit(start.AddMilliseconds(399)));
  // The end is exclusive: still lit at 399 ms, dark at exactly 400.
  EXPECT_FALSE(jeep->BrakeLightsLit(start.AddMilliseconds(400)));
  jeep->engineOff = true;
}

TEST_F(TankOrCarOperationsTest,
       TheVisualStateBlendsTheRpmPhasesFluidsAndChargeButKeepsTheOlderCapacity) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  ASSERT_TRUE(jeep);
  TankOrCarVisualState& older = jeep->LandState();
  // Cloned before the older state is changed, so fields not set below keep their starting values
  // in the newer one.
  const Ref<ObjectVisualState> copy = older.Clone();
  auto& newer = static_cast<TankOrCarVisualState&>(*copy);
  older.rpm = 1000.0f;
  older.oil = 1.0f;
  older.electricCapacity = 4.0f;
  newer.rpm = 3000.0f;
  newer.oil = 3.0f;
  newer.wheelPhaseL = 2.0f;
  newer.electricPower = 3.0f;
  newer.electricCapacity = 8.0f;
  // A third state takes the result, so the blend cannot overwrite either of its two sources.
  const Ref<ObjectVisualState> blended = older.Clone();
  // Halfway between the two: an rpm of 1000 and 3000 gives 2000, a wheel phase of 0 and 2 gives 1.
  older.Interpolate(newer, 0.5f, *blended);
  const auto& out = static_cast<const TankOrCarVisualState&>(*blended);
  EXPECT_FLOAT_EQ(out.rpm, 2000.0f);
  EXPECT_FLOAT_EQ(out.oil, 2.0f);
  EXPECT_FLOAT_EQ(out.wheelPhaseL, 1.0f);
  // The older charge was left at its starting 1, so the middle between it and 3 is 2.
  EXPECT_FLOAT_EQ(out.electricPower, 2.0f);
  // A blend would give 6; the capacity stays at the older state's 4.
  EXPECT_FLOAT_EQ(out.electricCapacity, 4.0f);
}

}  // namespace
