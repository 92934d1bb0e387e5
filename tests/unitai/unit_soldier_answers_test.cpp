// The soldier's control answered by his AI unit: a soldier his unit leads
// is steered by the AI pilot (his wanted speeds go to rest), one without a
// unit by no pilot; he sits in the vehicle his unit is in.

#include "unitai/unit_soldier_answers.h"

#include <gtest/gtest.h>

#include "entities/person_brain.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_pilots.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"

namespace {

// Each test swaps its own answers and pilots into the program-wide links and puts the former ones
// back afterwards, so a soldier's calls during the test reach the two members held here.
class UnitSoldierAnswersTest : public man_type_test::ManTypeTest {
 protected:
  // Members are initialised in the order they are declared, so answers_ and pilots_ are complete
  // before their addresses are installed. Keep them declared ahead of the two previous pointers.
  UnitSoldierAnswersTest()
      : previousUnit_(InstallSoldierAIUnit(&answers_)),
        previousControl_(InstallSoldierControl(&pilots_)) {
    vorn::test::RegisterVehicleSimulation<TransportType>("testtransport");
    UseMen(vehicles_test::VehicleBaseClasses() +
           "class Jeep: VehicleBase { scope = 2; }; class Rifleman: ManBase {};");
  }
  // The body runs before the members are destroyed, so no link is left pointing at answers_ or
  // pilots_. The factory is cleared too, since MakeSoldier leaves its last choice installed.
  ~UnitSoldierAnswersTest() override {
    InstallSoldierControl(previousControl_);
    InstallSoldierAIUnit(previousUnit_);
    InstallPersonBrainFactory(nullptr);
    vorn::test::UnregisterVehicleSimulation("testtransport");
  }

  // A soldier made with a unit (the person brain factory pairs one) or
  // without.
  Ref<Soldier> MakeSoldier(bool withUnit) {
    // The factory is global and is consulted while the soldier is created, so it has to be set
    // before CreateSoldier and anew on each call; otherwise the choice of the previous call would
    // still hold.
    InstallPersonBrainFactory(withUnit ? &MakeAgentForPerson : nullptr);
    ManType& type = *static_cast<ManType*>(BoundType("Rifleman"));
    return Ref<Soldier>(static_cast<Soldier*>(CreateSoldier(type, true, CreationRecord{})));
  }

  UnitSoldierAIUnit answers_;
  SoldierPilots pilots_;
  SoldierAIUnit* previousUnit_;
  SoldierControlLink* previousControl_;
};

TEST_F(UnitSoldierAnswersTest, ASoldierHisUnitLeadsIsSteeredByTheAIPilot) {
  struct Case {
    const char* name;
    bool withUnit;
    float walkAfter;
  };
  const Case cases[] = {{"led by his unit", true, 0.0f}, {"no unit", false, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ref<Soldier> soldier = MakeSoldier(c.withUnit);
    ASSERT_TRUE(soldier);
    EXPECT_EQ(answers_.LeadsSoldier(*soldier), c.withUnit);
    // Both speeds start away from zero so that steering shows: with a unit 3.0 and 1.0 both become
    // 0, without one they stay as set.
    soldier->walkSpeedWanted = 3.0f;
    soldier->turnSpeedWanted = 1.0f;
    soldier->SimulateAI(0.1f, 1);
    EXPECT_EQ(soldier->walkSpeedWanted, c.walkAfter);
    EXPECT_EQ(soldier->turnSpeedWanted, c.withUnit ? 0.0f : 1.0f);
    EXPECT_FALSE(answers_.HasVehicleControl(*soldier)) << "on foot";
  }
}

TEST_F(UnitSoldierAnswersTest, HeSitsInTheVehicleHisUnitIsIn) {
  const Ref<Soldier> soldier = MakeSoldier(true);
  AIBrain* const unit = UnitOfPerson(*soldier);
  ASSERT_NE(unit, nullptr);
  EXPECT_FALSE(answers_.SitsInVehicle(*soldier));
  EXPECT_FALSE(soldier->UnitInVehicle());
  Ref<Object> jeep(NewVehicle("Jeep", "", false, &bank_));
  ASSERT_TRUE(jeep && jeep->IsKindOf(NetworkObjectKind::Transport));
  // The kind checked above is what permits this cast. Only the unit is told of the jeep and the
  // soldier is given no seat, so the answers that follow must come through his unit.
  unit->SetVehicleIn(static_cast<Transport*>(jeep.Get()));
  EXPECT_TRUE(answers_.SitsInVehicle(*soldier));
  EXPECT_TRUE(soldier->UnitInVehicle()) << "the character asks his unit";
  unit->SetVehicleIn(nullptr);
  const Ref<Soldier> bare = MakeSoldier(false);
  EXPECT_FALSE(answers_.SitsInVehicle(*bare));
  EXPECT_FALSE(answers_.LeadsSoldier(*bare));
}

}  // namespace
