// The World's sound queries over the crewed vehicles: a seated person is
// in its vehicle, enclosed while it sits inside, and the vehicle muffles
// by its type's factors.

#include <gtest/gtest.h>

#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/world_link/vehicle_sound_enclosures.h"

namespace {

class VehicleSoundEnclosuresTest : public vehicles_test::VehicleTest {
 protected:
  // The two factors differ, so a mix-up of occlusion and obstruction would show.
  VehicleSoundEnclosuresTest() {
    UseVehicles(
        " class Tank : VehicleBase { scope = 2; hideProxyInCombat = 1; occludeSoundsWhenIn = 0.25;"
        "   obstructSoundsWhenIn = 0.5; transportSoldier = 1; };");
  }
  VehicleSoundEnclosures enclosures_;
};

TEST_F(VehicleSoundEnclosuresTest, ASeatedPersonIsEnclosedOnlyWhileInsideAndTheVehicleMufflesIt) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> walker = MakePerson();
  ASSERT_TRUE(tank->GetInDriver(*driver));

  // Written straight into the visual state, so no animation has to run: 1 is fully inside, 0 is
  // turned out.
  tank->TransportState().driverHidden = 1.0f;
  EXPECT_TRUE(enclosures_.InVehicle(*driver));
  EXPECT_EQ(enclosures_.EnclosingTransport(*driver), tank.Get());
  // Starting from 1 makes the expected results the type's own factors, 0.25 and 0.5.
  float obstruction = 1.0f;
  float occlusion = 1.0f;
  enclosures_.Muffle(*tank, *driver, 0, obstruction, occlusion);
  EXPECT_FLOAT_EQ(occlusion, 0.25f);
  EXPECT_FLOAT_EQ(obstruction, 0.5f);

  // Being seated and being enclosed are separate answers: turning out changes the second and
  // leaves the first.
  tank->TransportState().driverHidden = 0.0f;
  EXPECT_TRUE(enclosures_.InVehicle(*driver)) << "turned out, still seated";
  EXPECT_EQ(enclosures_.EnclosingTransport(*driver), nullptr);

  EXPECT_FALSE(enclosures_.InVehicle(*walker));
  EXPECT_EQ(enclosures_.EnclosingTransport(*walker), nullptr);
  EXPECT_FALSE(enclosures_.InVehicle(*tank)) << "a vehicle sits in nothing";
  // Reset because the tank's factors were written into both. With a person in the vehicle's place
  // they must come back unchanged.
  obstruction = 1.0f;
  occlusion = 1.0f;
  enclosures_.Muffle(*walker, *driver, 0, obstruction, occlusion);
  EXPECT_FLOAT_EQ(occlusion, 1.0f) << "only vehicles muffle";
  tank->CleanUpCrew();
}

}  // namespace
