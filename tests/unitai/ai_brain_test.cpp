// The AI unit paired with every person: its answers without a person, its
// side tests, the unit-state rules, the parachute class of each side, the
// skill-to-ability mapping, and getting out of a vehicle through the
// crew questions the vehicles ask.

#include "unitai/ai_brain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/difficulty.h"
#include "entities/entity_type_links.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/fsm/brain_fsm.h"
#include "unitai/unit_crew_brains.h"
#include "unitai/unit_identity.h"

namespace {

using vehicles_test::VehicleTest;

constexpr UnitSide kAllSides[] = {UnitSide::East,  UnitSide::West,  UnitSide::Guer,     UnitSide::Civ,
                                  UnitSide::Unknown, UnitSide::Enemy, UnitSide::Friendly, UnitSide::Logic};

// Pairs persons with AI agents by swapping in MakeAgentForPerson for the length of each test. A
// person made while the factory is in place has a unit, which AgentOf relies on.
class AIBrainTest : public VehicleTest {
 protected:
  // The factory is swapped in the initializer list, so it is in place before the constructor body
  // or a test makes anything. The one it replaces is kept for the destructor.
  AIBrainTest() : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    // The jeep offers two cargo seats, numbered 0 and 1 in the tests. Its cargo view ends at 90
    // degrees to each side, the edge that the head-turning test expects a rider's look to stop at.
    UseVehicles(" class Jeep : VehicleBase { scope = 2; transportSoldier = 2;"
                "   class ViewCargo { minAngleY = -90; maxAngleY = 90; minFov = 1; maxFov = 1; }; };");
    // Which types were already reported as having no speaker is remembered beyond one test.
    // Without this reset, a type told in an earlier test would stay silent, and the log checks
    // would depend on the order of the tests.
    ForgetSpeakerlessTypes();
  }
  ~AIBrainTest() override { InstallPersonBrainFactory(previousFactory_); }

  // Goes from the person to its paired unit and from there to the agent. The result is a reference
  // to an existing agent, not a copy, so states set through it are seen by the vehicle and crew
  // questions that follow.
  static AIAgent& AgentOf(Person& person) {
    AIBrain* const unit = UnitOfPerson(person);
    EXPECT_NE(unit, nullptr);
    return *unit->GetAgent();
  }

 private:
  PersonBrainFactory previousFactory_;
};

TEST_F(AIBrainTest, AUnitWithoutAPersonAnswersTheFallbacksAndReportsItsLine) {
  AIAgent unit(nullptr);
  EXPECT_STREQ(unit.GetDebugName().CStr(), "<No person>");
  EXPECT_EQ(unit.GetSide(), UnitSide::Unknown);
  for (const UnitSide side : kAllSides) {
    // Without a person the answers do not vary with the side asked: even UnitSide::Enemy is
    // friendly and no enemy, while a West unit in the side rules test has it as an enemy.
    EXPECT_FALSE(unit.IsEnemy(side)) << static_cast<int>(side);
    EXPECT_TRUE(unit.IsFriendly(side)) << static_cast<int>(side);
    EXPECT_FALSE(unit.IsNeutral(side));
  }
  EXPECT_EQ(unit.GetUnitPos(), 3);
  EXPECT_FALSE(unit.IsAnyPlayer());
  // No identity is chosen for a unit being loaded.
  EXPECT_TRUE(unit.IdentityPending());
  // This call both answers false and writes the line that the next two expectations look for, so
  // it has to come before them.
  EXPECT_FALSE(unit.CheckPerson());
  // The line holds an address that changes from run to run, so the text before it and the text
  // after it are looked for separately.
  EXPECT_TRUE(Logged("Unit <No person> (0x"));
  EXPECT_TRUE(Logged(" - no person"));
}

TEST_F(AIBrainTest, EveryPersonGetsAnAgentWithAnIdentityAndItsOwnDebugName) {
  const Ref<Person> person = MakePerson();
  AIAgent& agent = AgentOf(*person);
  EXPECT_EQ(agent.GetPerson(), person.Get());
  EXPECT_EQ(agent.GetTeamMember(), &agent);
  EXPECT_STREQ(agent.GetAgentType(), "Agent");
  // rfind from position 0 matches only at the very start, which makes it a prefix test. The
  // address behind the prefix is left open.
  EXPECT_EQ(std::string(agent.GetDebugName().CStr()).rfind("Agent 0x", 0), 0u);
  EXPECT_FALSE(agent.IdentityPending());
  // An empty configuration offers the fallbacks, and no voice.
  EXPECT_STREQ(person->Info()._face.CStr(), "Default");
  EXPECT_STREQ(person->Info()._glasses.CStr(), "None");
  // The message ends in the person's own name, so the expected text is built from the name the
  // person was given.
  EXPECT_TRUE(Logged("No speaker given for " + std::string(person->Info()._name.CStr())));
  // Only the range is checked, 0 to 999 with both ends allowed, so the test holds for whichever
  // value the agent gets.
  EXPECT_GE(agent.ExpensiveThinkFrac(), 0);
  EXPECT_LE(agent.ExpensiveThinkFrac(), 999);
  EXPECT_TRUE(agent.CheckPerson());
}

// A configuration without voices leaves every person of a type without a
// speaker: told once for the type, not for every person made.
TEST_F(AIBrainTest, AMissingSpeakerIsToldOnceForEachPersonType) {
  const Ref<Person> first = MakePerson();
  const Ref<Person> second = MakePerson();
  // The second person has no speaker either. The single line counted below therefore comes from
  // the message being held back, not from the second person having found a voice.
  EXPECT_TRUE(AgentOf(*second).speaker.IsEmpty());
  size_t told = 0;
  // Lines are counted by their prefix because the name after it belongs to a person. Two persons
  // of one type must still add up to one line.
  for (const std::string& line : recorder_.Texts(vorn::test::Slot::LstF))
    told += line.rfind("No speaker given for ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(told, 1u);
}

TEST_F(AIBrainTest, TheCallSignsAreThePersonsTextVariables) {
  const Ref<Person> person = MakePerson();
  AIAgent& agent = AgentOf(*person);
  // Neither variable is set yet, and a missing one reads as empty text. The call sign is looked up
  // at each call, so the value set below shows without the agent being told.
  EXPECT_STREQ(agent.GetCallSign().CStr(), "");
  person->Variables().VarSet("callSign", GameValue("Alpha One"), false);
  person->Variables().VarSet("callSignShort", GameValue(7.0f), false);
  EXPECT_STREQ(agent.GetCallSign().CStr(), "Alpha One");
  // A variable that holds no text names nothing.
  EXPECT_STREQ(agent.GetCallSignShort().CStr(), "");
  // A unit without a person has no variables to look in and also answers with empty text.
  EXPECT_STREQ(AIAgent(nullptr).GetCallSign().CStr(), "");
}

TEST_F(AIBrainTest, SidesFollowTheEnemyAndFriendRules) {
  struct Case {
    UnitSide own;
    UnitSide asked;
    bool enemy;
    bool friendly;
  };
  // Friendly is not simply the opposite of enemy: Logic is neither, whether West asks about it or
  // it asks about itself. Civ is a friend to West and yet has East as its enemy, so each pair has
  // to be looked up by itself.
  const Case cases[] = {
      {UnitSide::West, UnitSide::East, true, false},    {UnitSide::West, UnitSide::Guer, true, false},
      {UnitSide::West, UnitSide::Civ, false, true},     {UnitSide::West, UnitSide::Logic, false, false},
      {UnitSide::West, UnitSide::Enemy, true, false},   {UnitSide::West, UnitSide::West, false, true},
      {UnitSide::West, UnitSide::Friendly, false, true}, {UnitSide::Logic, UnitSide::Logic, false, false},
      {UnitSide::East, UnitSide::West, true, false},    {UnitSide::Civ, UnitSide::East, true, false},
  };
  const Ref<Person> person = MakePerson();
  AIAgent& agent = AgentOf(*person);
  for (const Case& c : cases) {
    // One person serves all rows. The agent must read the side from its person each time, since a
    // side remembered from the first row would fail the later ones.
    person->SetTargetSide(static_cast<int32_t>(c.own));
    EXPECT_EQ(agent.GetSide(), c.own);
    EXPECT_EQ(agent.IsEnemy(c.asked), c.enemy) << static_cast<int>(c.own) << " " << static_cast<int>(c.asked);
    EXPECT_EQ(agent.IsFriendly(c.asked), c.friendly) << static_cast<int>(c.own) << " " << static_cast<int>(c.asked);
  }
  // A side outside the table is no side.
  person->SetTargetSide(42);
  EXPECT_EQ(agent.GetSide(), UnitSide::Unknown);
}

TEST_F(AIBrainTest, SetStateTakesOkOnlyFromPlanningUnitsAndOnceAndKeepsCargoUnlessForced) {
  AIAgent unit(nullptr);
  EXPECT_EQ(unit.GetState(), UnitState::Wait);
  // True does not mean that the state was taken. Outside a planning mode that accepts it, Ok is
  // passed over: the call answers true, the state stays Wait and nothing is marked as completed.
  EXPECT_TRUE(unit.SetState(UnitState::Ok, false));
  EXPECT_EQ(unit.GetState(), UnitState::Wait);
  EXPECT_FALSE(unit.CompletedReceived());

  unit.SetPlanningMode(PlanningMode::LeaderPlanned);
  EXPECT_TRUE(unit.SetState(UnitState::Ok, false));
  EXPECT_EQ(unit.GetState(), UnitState::Ok);
  // The first accepted Ok sets this mark, and the mark is what keeps a later Ok from being taken.
  EXPECT_TRUE(unit.CompletedReceived());
  unit.SetState(UnitState::Busy, false);
  // The planning mode is unchanged, but the completion was already received. The second Ok is
  // dropped, again with the answer true, and the unit stays Busy.
  EXPECT_TRUE(unit.SetState(UnitState::Ok, false));
  EXPECT_EQ(unit.GetState(), UnitState::Busy);

  EXPECT_TRUE(unit.SetState(UnitState::Cargo, false));
  // Here the answer is false: an unforced Busy may not take a unit out of Cargo. Planning may, as
  // the next step shows, and so may Busy when it is forced.
  EXPECT_FALSE(unit.SetState(UnitState::Busy, false));
  EXPECT_EQ(unit.GetState(), UnitState::Cargo);
  EXPECT_TRUE(unit.SetState(UnitState::Planning, false));
  EXPECT_EQ(unit.GetState(), UnitState::Planning);
  unit.SetState(UnitState::Cargo, false);
  EXPECT_TRUE(unit.SetState(UnitState::Busy, true));
  EXPECT_EQ(unit.GetState(), UnitState::Busy);
}

TEST_F(AIBrainTest, ADriverStoppedKeepsItsStateWhileTheOtherCrewFollow) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> rider = MakePerson();
  UnitCrewBrains crew;
  // The installed pointer refers to a local object, so the previous one has to be put back before
  // this test ends.
  CrewBrains* const previous = InstallCrewBrains(&crew);
  ASSERT_TRUE(jeep->GetInDriver(*driver));
  ASSERT_TRUE(jeep->GetInCargo(*rider, 0));
  AIAgent& driverUnit = AgentOf(*driver);
  AIAgent& riderUnit = AgentOf(*rider);
  // The rider was seated through the vehicle, not through its unit, and the unit still knows which
  // vehicle it is in.
  EXPECT_EQ(riderUnit.GetVehicleIn(), jeep.Get());
  EXPECT_TRUE(driverUnit.IsVehicleDriver());
  EXPECT_FALSE(riderUnit.IsVehicleDriver());
  // The test vehicle lets its driver look freely; a rider as cargo always
  // has the control, a unit on foot never.
  EXPECT_TRUE(crew.HasVehicleControl(*driver));
  riderUnit.SetInCargo(true);
  EXPECT_TRUE(crew.HasVehicleControl(*rider));
  // The temporary person lives until the end of the full expression, so its agent is still valid
  // while the question is answered.
  EXPECT_FALSE(AgentOf(*MakePerson()).HasVehicleControl());
  // The driver had the control a moment ago. Taking away free look is enough to lose it, although
  // he still sits at the wheel.
  jeep->driverFreelook = false;
  EXPECT_FALSE(crew.HasVehicleControl(*driver));

  driverUnit.SetState(UnitState::Stopped, true);
  // A state set on the rider also reaches the driver's unit, except while that one is Stopped:
  // Busy changes the rider alone.
  riderUnit.SetState(UnitState::Busy, true);
  EXPECT_EQ(driverUnit.GetState(), UnitState::Stopped);
  EXPECT_EQ(riderUnit.GetState(), UnitState::Busy);
  // Once the driver is out of Stopped it follows again, so the rider's Delay becomes the driver's
  // state too.
  driverUnit.SetState(UnitState::Wait, true);
  riderUnit.SetState(UnitState::Delay, true);
  EXPECT_EQ(driverUnit.GetState(), UnitState::Delay);
  InstallCrewBrains(previous);
}

TEST_F(AIBrainTest, ARiderGetsOutThroughItsUnitWhichLeavesTheCargoState) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  Matrix4 placement = kIdentityMatrix4;
  // The jeep is moved away from the origin, so an exit left in the vehicle's own coordinates would
  // not match the world position checked below.
  placement.position = Vector3(100.0f, 0.0f, 50.0f);
  jeep->Move(placement);
  const Ref<Person> rider = MakePerson();
  UnitCrewBrains crew;
  CrewBrains* const previous = InstallCrewBrains(&crew);
  AIAgent& unit = AgentOf(*rider);
  // The last argument is the cargo seat: 0 is the first one, and the refused call further down
  // passes -1.
  ASSERT_TRUE(unit.GetInVehicle(jeep.Get(), 0, nullptr, 0));
  EXPECT_EQ(crew.UnitState(*rider), 6);
  EXPECT_TRUE(crew.IsInCargoState(*rider, *jeep));
  EXPECT_TRUE(crew.HasUnit(*rider));
  EXPECT_FALSE(crew.IsAnyPlayer(*rider));
  // A seat the vehicle does not offer is refused without a change.
  const Ref<Person> other = MakePerson();
  // Both refusals answer false: a seat index of -1 in a real vehicle, and a null vehicle with a
  // valid index.
  EXPECT_FALSE(AgentOf(*other).GetInVehicle(jeep.Get(), 0, nullptr, -1));
  EXPECT_FALSE(AgentOf(*other).GetInVehicle(nullptr, 0, nullptr, 0));

  // The exit frame is read while the rider is still seated, because leaving empties the seat and
  // moves the person.
  const Vector3 exit = jeep->GetGetOutPointForUnit(*rider).StandingTransform().position;
  const Matrix3 facing = jeep->GetGetOutPointForUnit(*rider).StandingTransform().orientation;
  crew.LeaveVehicle(*rider, *jeep, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_FALSE(jeep->CargoItem(0).man);
  EXPECT_EQ(unit.GetState(), UnitState::Wait);
  EXPECT_FALSE(crew.IsInCargoState(*rider, *jeep));
  EXPECT_EQ(unit.GetVehicleIn(), nullptr);
  // One metre along the facing of the exit frame.
  const Vector3 expected = exit + facing * Vector3(0.0f, 0.0f, 1.0f);
  const Vector3 at = rider->CurrentState().Position();
  // Only the position on the ground plane is compared. The height after getting out is left open.
  EXPECT_NEAR(at.x, expected.x, 1e-4f);
  EXPECT_NEAR(at.z, expected.z, 1e-4f);
  EXPECT_GT(rider->TimeStamp(), GlobalGameTime);
  // Out without a parachute, it is kept fully simulated for a second.
  EXPECT_EQ(rider->KeptActiveUntil(), GlobalGameTime.AddSeconds(1.0f));
  InstallCrewBrains(previous);
}

TEST_F(AIBrainTest, ADeadUnitStaysSeatedAndAnUnconsciousOneLeaves) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  UnitCrewBrains crew;
  CrewBrains* const previous = InstallCrewBrains(&crew);
  const Ref<Person> dead = MakePerson();
  const Ref<Person> asleep = MakePerson();
  ASSERT_TRUE(AgentOf(*dead).GetInVehicle(jeep.Get(), 0, nullptr, 0));
  ASSERT_TRUE(AgentOf(*asleep).GetInVehicle(jeep.Get(), 0, nullptr, 1));
  // The life states are set after both have taken their seats, so the different outcomes below
  // come from leaving and not from getting in.
  AgentOf(*dead).SetLifeState(static_cast<int32_t>(LifeState::Dead));
  AgentOf(*asleep).SetLifeState(static_cast<int32_t>(LifeState::Unconscious));
  // The refusal leaves the seat untouched: the same person is still in seat 0.
  EXPECT_FALSE(AgentOf(*dead).LeaveVehicle(false, false));
  EXPECT_EQ(jeep->CargoItem(0).man.Get(), dead.Get());
  EXPECT_TRUE(AgentOf(*asleep).LeaveVehicle(false, false));
  EXPECT_FALSE(jeep->CargoItem(1).man);
  // The crew questions report the life state in an enum of their own, UnitLifeState, so this also
  // checks the conversion from LifeState.
  EXPECT_EQ(crew.LifeState(*dead), UnitLifeState::Dead);
  InstallCrewBrains(previous);
}

// Every formation machine of the test: watching, then alert at once.
std::unique_ptr<FSM> MakeWatchThenAlert(const RString&, AIBrain&) {
  // The machines get this namespace as a plain pointer. The static reference keeps it alive after
  // any single machine or test is gone, and all machines made here share it.
  static const Ref<GameDataNamespace> space = new GameDataNamespace(&GlobalGameState(), "formation test");
  // The requested file name is ignored. The only link has an empty condition, which lets the
  // machine pass from watch to alert within its first step.
  return std::make_unique<AIBrainFSMScripted>(
      FSMScriptedType::FromText("formation.fsm",
                                "class FSM { fsmName = \"formation\"; initState = \"watch\"; finalStates[] = {};"
                                " class States { class watch { name = \"watch\"; init = \"\"; class Links {"
                                "  class go { priority = 1; to = \"alert\"; condition = \"\"; action = \"\"; }; }; };"
                                " class alert { name = \"alert\"; init = \"\"; class Links {}; }; }; };"),
      space.Get());
}

TEST_F(AIBrainTest, ThePersonsStepStepsItsUnitsFormationMachineUnlessItCannotActIsAPlayerOrHasItOff) {
  // The maker has to be installed before the persons are made, because a unit already has its
  // formation machine when the person's construction is done.
  const BrainFSMMaker previous = InstallBrainFSMMaker(&MakeWatchThenAlert);
  UseVehicles(" class FormationSoldier : PersonBase { fsmFormation = \"formation.fsm\"; };"
              " class PlainSoldier : PersonBase { fsmFormation = \"\"; };");
  struct Case {
    const char* name;
    // Runs after the unit has received its machine and before the single step, so it affects only
    // whether the machine is stepped.
    std::function<void(Person&, AIBrain&)> setUp;
    const char* state;
  };
  const Case cases[] = {
      {"an AI unit steps it", [](Person&, AIBrain&) {}, "alert"},
      {"a dead unit does not", [](Person&, AIBrain& unit) { unit.SetLifeState(static_cast<int32_t>(LifeState::Dead)); },
       "<Init>"},
      {"a player's unit does not", [](Person& person, AIBrain&) { person.SetRemotePlayer(2); }, "<Init>"},
      {"nor one whose machines are off", [](Person&, AIBrain& unit) { unit.SetDisabledAIByName("FSM", true); },
       "<Init>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new person, since a dead unit or a machine already in alert would spoil the
    // next case.
    const Ref<Person> person(new Person(nullptr, PlainType("FormationSoldier"), CreationRecord{}));
    AIBrain* const unit = UnitOfPerson(*person);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->GetFormationFSM(), nullptr);
    c.setUp(*person, *unit);
    // One step is enough to tell the cases apart: a stepped machine reports alert, and one never
    // stepped still reports <Init>.
    person->Simulate(0.1f, 0);
    EXPECT_STREQ(unit->GetFormationFSM()->GetStateName(), c.state);
  }
  // A type naming no machine gives its units none, and their step is
  // still safe.
  const Ref<Person> plain(new Person(nullptr, PlainType("PlainSoldier"), CreationRecord{}));
  EXPECT_EQ(UnitOfPerson(*plain)->GetFormationFSM(), nullptr);
  plain->Simulate(0.1f, 0);
  InstallBrainFSMMaker(previous);
}

// Outside a session only the real player's vehicle starts its movement
// afresh when the player gets in; whoever gets out does.
TEST_F(AIBrainTest, GettingOutStartsThePersonsMovementAfreshAndAnAIUnitGettingInTouchesNothing) {
  const Ref<Person> person = MakePerson();
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  // Both flags are cleared first, so that a flag found set later can only come from the
  // SetVehicleIn calls.
  person->ClearMovedFlag();
  jeep->ClearMovedFlag();
  AgentOf(*person).SetVehicleIn(jeep.Get());
  EXPECT_EQ(AgentOf(*person).GetVehicleIn(), jeep.Get());
  EXPECT_FALSE(person->MovedFlag());
  EXPECT_FALSE(jeep->MovedFlag());
  AgentOf(*person).SetVehicleIn(nullptr);
  // Only the person who got out is marked as moved. The vehicle left behind keeps its flag clear.
  EXPECT_TRUE(person->MovedFlag());
  EXPECT_FALSE(jeep->MovedFlag());
}

// A walkable surface 1.5 m up everywhere, noting the height each search
// started from.
class FlatSurface final : public vorn::test::InertObjectLandscape {
 public:
  // The two float outputs are left unwritten, and the height is 1.5 whatever position is asked
  // about. A caller therefore learns nothing here but the height.
  float RoadSurfaceYBelow(const Vector3& position, float*, float*, bool aboveWater, const Object*) override {
    askedFrom = position;
    askedAboveWater = aboveWater;
    return 1.5f;
  }
  // Each search overwrites these two, so they describe the last one made.
  Vector3 askedFrom;
  bool askedAboveWater = false;
};

// A get-out action's placing: the point is in the frame (2 m ahead of its
// position along its direction), the surface is searched from half a
// metre above the point lowered by 0.4 m, and the person stands there,
// upright, facing the frame's direction.
TEST_F(AIBrainTest, APlacedPersonStandsOnTheSurfaceUnderThePointInTheFrame) {
  FlatSurface surface;
  InstallObjectLandscape(&surface);
  const Ref<Person> person = MakePerson();
  AIAgent& agent = AgentOf(*person);
  EXPECT_EQ(agent.PlacePersonAt(Vector3(0.0f, 0.0f, 2.0f), Vector3(10.0f, 5.0f, 20.0f), Vector3(1.0f, 0.0f, 0.0f)),
            nullptr);
  // The surface is a local object, so it is uninstalled as soon as the call is done. The checks
  // below need only what it noted and where the person stands.
  InstallObjectLandscape(nullptr);
  // The frame lies at (10, 5, 20) and faces +x, so 2 m ahead of it is x = 10 + 2 = 12, with z
  // still 20.
  EXPECT_NEAR(surface.askedFrom.x, 12.0f, 1e-4f);
  // The point's height is 5. Lowered by 0.4 it is 4.6, and half a metre above that the search
  // starts at 5.1.
  EXPECT_NEAR(surface.askedFrom.y, 5.1f, 1e-4f);
  EXPECT_NEAR(surface.askedFrom.z, 20.0f, 1e-4f);
  EXPECT_TRUE(surface.askedAboveWater);
  const Matrix4 placed = person->CurrentState().Transform();
  EXPECT_NEAR(placed.position.x, 12.0f, 1e-4f);
  // The height comes from the surface found, not from the lowered point at 4.6.
  EXPECT_NEAR(placed.position.y, 1.5f, 1e-4f);
  EXPECT_NEAR(placed.position.z, 20.0f, 1e-4f);
  EXPECT_NEAR(placed.orientation.Direction().x, 1.0f, 1e-4f);
  EXPECT_NEAR(placed.orientation.Up().y, 1.0f, 1e-4f);
}

TEST(AIBrainParachutes, EachSideHasItsParachuteClass) {
  // A side without a parachute of its own falls back on another's: Unknown gets the class of West.
  const std::pair<UnitSide, const char*> cases[] = {
      {UnitSide::East, "ParachuteEast"}, {UnitSide::West, "ParachuteWest"}, {UnitSide::Guer, "ParachuteG"},
      {UnitSide::Civ, "ParachuteC"},     {UnitSide::Unknown, "ParachuteWest"}};
  for (const auto& [side, name] : cases) EXPECT_STREQ(ParachuteClassForSide(side), name);
}

TEST(AIBrainAbility, SkillMapsToTheCurveInput) {
  // The points lie on two straight lines. Up to 0.2 the skill is tripled, so 0.1 gives 0.3. From
  // there it rises by half as much: 0.6 gives 0.6 + 0.4 * 0.5 = 0.8. Skills below 0 or above 1 are
  // held at the ends.
  const std::pair<float, float> cases[] = {{0.1f, 0.3f}, {0.2f, 0.6f}, {0.6f, 0.8f},
                                           {1.0f, 1.0f}, {1.5f, 1.0f}, {-0.1f, 0.0f}};
  for (const auto& [skill, input] : cases) EXPECT_NEAR(SkillToCurveInput(skill), input, 1e-6f) << skill;
}

TEST(AIBrainAbility, TheCurveInterpolatesClampsAndNeverReachesZero) {
  ParamFile config;
  // Each array lists pairs of input and ability. AimingAccuracy runs through (0, 0.2), (0.5, 0.4)
  // and (1, 1), while General is zero all along to reach the lower limit.
  entities_test::ParseConfig(config,
                             "class CfgAISkill { AimingAccuracy[] = {0, 0.2, 0.5, 0.4, 1, 1};"
                             " General[] = {0, 0, 1, 0}; };");
  DifficultySettings& settings = TheDifficultySettings();
  settings.LoadDifficulties(config);
  // Curves are picked by index, so these two numbers must stay in step with the places where
  // AimingAccuracy and General are loaded.
  constexpr int32_t kAccuracy = 1;
  constexpr int32_t kGeneral = 9;
  // Halfway between inputs 0 and 0.5, the ability is halfway between 0.2 and 0.4.
  EXPECT_NEAR(AbilityFromCurve(kAccuracy, 0.25f), 0.3f, 1e-6f);
  EXPECT_NEAR(AbilityFromCurve(kAccuracy, 0.5f), 0.4f, 1e-6f);
  // Inputs outside the curve take the value of its nearest end: 0.2 below and 1 above.
  EXPECT_NEAR(AbilityFromCurve(kAccuracy, -1.0f), 0.2f, 1e-6f);
  EXPECT_NEAR(AbilityFromCurve(kAccuracy, 2.0f), 1.0f, 1e-6f);
  // A zero on the curve is raised to the smallest normal positive float, so the inverse ability
  // can divide by it and stay finite.
  EXPECT_EQ(AbilityFromCurve(kGeneral, 0.5f), 1.1754944e-38f);
  AIAgent unit(nullptr);
  unit.SetSkill(0.6f);
  // Skill 0.6 maps to input 0.8, which is 0.6 of the way from 0.5 to 1. The ability is then 0.4 +
  // 0.6 * 0.6 = 0.76.
  EXPECT_NEAR(unit.GetAbility(kAccuracy), 0.4f + 0.6f * 0.6f, 1e-5f);
  // One divided by the lower limit of 1.1754944e-38 is about 8.5e37, which still fits a float.
  EXPECT_NEAR(unit.GetInvAbility(kGeneral), 8.5e37f, 0.01e37f);
  // The skill is given back as it was set, not as the curve input of 0.8.
  EXPECT_FLOAT_EQ(unit.GetSkill(), 0.6f);
  ParamFile empty;
  // The settings object is shared, so loading an empty configuration keeps this test's curves from
  // reaching later tests.
  settings.LoadDifficulties(empty);
}

TEST_F(AIBrainTest, ASeatedUnitsHeadTurnsToWhereItsUnitWatchesHeadFirst) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  UnitCrewBrains crew;
  CrewBrains* const previous = InstallCrewBrains(&crew);
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(AgentOf(*rider).GetInVehicle(jeep.Get(), 0, nullptr, 0));
  AIBrain& unit = *UnitOfPerson(*rider);
  // Headings are in radians, while the cargo view's limits are configured in degrees. A quarter
  // turn equals the 90-degree limit.
  constexpr float kQuarter = 0.5f * 3.14159265f;
  // The head direction wins over the body's where it is usable. With body (1, 0, 0) and head (-1,
  // 0, 1) the look goes 45 degrees left, -0.5 of a quarter turn. A zero head leaves the body's
  // quarter turn right.
  struct Case {
    Vector3 body;
    Vector3 head;
    float heading;
  };
  // The jeep stands unturned: world +x is the seat's right.
  const Case cases[] = {
      {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), kQuarter},
      {Vector3(1.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 1.0f), -0.5f * kQuarter},
      // Behind, beyond the cargo view: its edge.
      {Vector3(0.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, -1.0f), -kQuarter},
      // A head direction that is no number leaves the body's.
      {Vector3(1.0f, 0.0f, 1.0f), Vector3(std::nanf(""), 0.0f, 1.0f), 0.5f * kQuarter},
  };
  for (const Case& c : cases) {
    // The look is first turned to 0.1, which no row expects. A reset that did nothing would then
    // fail, even where two rows in a row had the same answer.
    jeep->LookOf(*rider)->Face(0.1f, jeep->Type().viewCargo);
    // The directions have to be set before the reset, which is the step that asks for them and
    // turns the head.
    unit.SetWatchDirections(c.body, c.head);
    jeep->ResetCrewViews();
    EXPECT_NEAR(jeep->LookOf(*rider)->Heading(), c.heading, 1e-5f) << c.head.x << " " << c.head.z;
  }
  // A unit that watches nothing keeps its head where it is.
  unit.SetWatchDirections(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
  // Two zero vectors give no direction at all, not a heading of zero. That is why the look of 0.3
  // set below survives the reset.
  EXPECT_FALSE(crew.WatchDirection(*rider).has_value());
  jeep->LookOf(*rider)->Face(0.3f, jeep->Type().viewCargo);
  jeep->ResetCrewViews();
  EXPECT_NEAR(jeep->LookOf(*rider)->Heading(), 0.3f, 1e-6f);
  EXPECT_FALSE(crew.WatchDirection(*MakePerson()).has_value()) << "a new unit watches nothing";
  // The crew is cleared out while this test's crew brains are still installed, so questions asked
  // on the way out still go to them.
  jeep->CleanUpCrew();
  InstallCrewBrains(previous);
}

}  // namespace
