/*
 * Checks the answers vehicles get about their crew when no CrewBrains object is installed, and the
 * swapping of that object, the radio and the world. The installed pointers are shared by the whole
 * process, so a test that installs one puts null back before its local object dies.
 */
#include "vehicles/crew_brains.h"

#include <gtest/gtest.h>

#include "entities/entity_type_links.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/vehicle_radio.h"
#include "vehicles/vehicle_world.h"

namespace {

using vehicles_test::VehicleTest;

class CrewBrainsTest : public VehicleTest {
 protected:
  CrewBrainsTest() {
    UseVehicles(" class Jeep : VehicleBase { scope = 2; transportSoldier = 1; };");
  }
  // The plain answers are no stand-in: they say nothing in the report log.
  int StandInLines() const {
    // Counts by substring, so zero means something only while the phrase matches the log's
    // wording.
    int lines = 0;
    for (const std::string& text : recorder_.Texts(vorn::test::Slot::LstF)) {
      if (text.find("Crew units of vehicles") != std::string::npos) ++lines;
    }
    return lines;
  }
};

TEST_F(CrewBrainsTest, ThePlainAnswersComeFromThePersonAndSeatALeavingPersonOutBesideTheVehicle) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  Matrix4 placement = kIdentityMatrix4;
  placement.position = Vector3(100.0f, 0.0f, 50.0f);
  // With no rotation, the offset of 2 along x gives 100 + 2 = 102 whether it is taken in vehicle
  // or world axes.
  jeep->Move(placement);
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(jeep->GetInCargo(*rider, 0));
  CrewBrains& brains = CurrentCrewBrains();
  EXPECT_TRUE(brains.HasUnit(*rider));
  EXPECT_FALSE(brains.IsAnyPlayer(*rider));
  EXPECT_EQ(brains.LifeState(*rider), UnitLifeState::Alive);
  brains.LeaveVehicle(*rider, *jeep, Vector3(2.0f, 0.0f, 0.0f));
  EXPECT_FALSE(jeep->CargoItem(0).man);
  const Vector3 at = rider->CurrentState().Position();
  EXPECT_FLOAT_EQ(at.x, 102.0f);
  EXPECT_FLOAT_EQ(at.z, 50.0f);
  // A person in no seat of the vehicle stays where it is.
  brains.GetOutOfVehicle(*rider, *jeep, true, Vector3(9.0f, 0.0f, 0.0f));
  // Applying the offset of 9 would have given 109 from the jeep or 111 from the rider.
  EXPECT_FLOAT_EQ(rider->CurrentState().Position().x, 102.0f);
  EXPECT_EQ(StandInLines(), 0);
}

TEST_F(CrewBrainsTest, InstallingAnswersReturnsThePreviousAndNullGoesBackToThePlainOnes) {
  CrewBrains brains;
  // Null as the previous value means the plain answers were in use, so this fails if an earlier
  // test left its own installed.
  EXPECT_EQ(InstallCrewBrains(&brains), nullptr);
  EXPECT_EQ(&CurrentCrewBrains(), &brains);
  EXPECT_EQ(InstallCrewBrains(nullptr), &brains);
  EXPECT_NE(&CurrentCrewBrains(), &brains);
  VehicleRadio radio;
  EXPECT_EQ(InstallVehicleRadio(&radio), nullptr);
  EXPECT_EQ(InstallVehicleRadio(nullptr), &radio);
  VehicleWorld world;
  EXPECT_EQ(InstallVehicleWorld(&world), nullptr);
  EXPECT_EQ(InstallVehicleWorld(nullptr), &world);
  // Without a radio a vehicle has no channel.
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  EXPECT_EQ(jeep->Radio(), nullptr);
  EXPECT_EQ(StandInLines(), 0);
}

}  // namespace
