// The crew's look step: the input's rates negated and capped, a head
// turned within its position's limits and held where a view that allows
// no turning puts it, and the looks kept per seat.

#include "vehicles/transport/crew_look.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/vehicles/vehicle_fixtures.h"

namespace crew_look_test {

// The limits are given in degrees while Heading and Pitch answer in radians, so expected values at
// a limit are converted.
constexpr float kDegree = 3.14159265f / 180.0f;

ViewPars Limits(float minYaw, float maxYaw, float minPitch, float maxPitch) {
  ViewPars limits;
  limits.minAngleY = minYaw;
  limits.maxAngleY = maxYaw;
  limits.minAngleX = minPitch;
  limits.maxAngleX = maxPitch;
  limits.minFov = limits.maxFov = 1.0f;
  return limits;
}

TEST(CrewLook, RatesAreNegatedAndCapped) {
  struct Case {
    float horizontal;
    float vertical;
    float expectedHorizontal;
    float expectedVertical;
  };
  // 10 is negated to -10 and held at -6, and -10 becomes 10 and is held at 4. The second case
  // stays under both caps, so only its signs change. Infinity gives 0 and not the cap.
  for (const Case& c : {Case{10.0f, -10.0f, -6.0f, 4.0f}, Case{-1.0f, 2.0f, 1.0f, -2.0f},
                        Case{std::nanf(""), INFINITY, 0.0f, 0.0f}}) {
    const CrewLookRates rates = ClampLookRates(c.horizontal, c.vertical);
    EXPECT_EQ(rates.horizontal, c.expectedHorizontal) << c.horizontal;
    EXPECT_EQ(rates.vertical, c.expectedVertical) << c.vertical << " (no number or no finite rate turns nothing)";
  }
}

TEST(CrewLook, AHeadTurnsWithinItsLimits) {
  CrewHeadLook look;
  const ViewPars limits = Limits(-60.0f, 60.0f, -20.0f, 30.0f);
  // The rate of -0.5 becomes 0.5, and over 1 s that is 0.5 rad or about 29 degrees, still inside
  // the limit of 60.
  look.Turn(ClampLookRates(-0.5f, -0.1f), 1.0f, limits);
  EXPECT_NEAR(look.Heading(), 0.5f, 1e-6f);
  EXPECT_NEAR(look.Pitch(), 0.1f, 1e-6f);
  // Pitch gains at most 4 * 0.05 = 0.2 rad a step, so from 0.1 it meets its limit of about 0.52 in
  // the third step. The remaining steps push against the limit and must not move the head past it.
  for (int i = 0; i < 100; ++i) look.Turn(ClampLookRates(-10.0f, -10.0f), 0.05f, limits);
  EXPECT_NEAR(look.Heading(), 60.0f * kDegree, 1e-5f);
  EXPECT_NEAR(look.Pitch(), 30.0f * kDegree, 1e-5f);
  // A view that allows no turning holds the head where the clamp puts it.
  CrewHeadLook fixed;
  const ViewPars still = Limits(0.0f, 0.0f, 0.0f, 0.0f);
  fixed.Turn(ClampLookRates(5.0f, 5.0f), 1.0f, still);
  EXPECT_EQ(fixed.Heading(), 0.0f);
  EXPECT_EQ(fixed.Pitch(), 0.0f);
}

class CrewLookSeatsTest : public vehicles_test::VehicleTest {};

TEST_F(CrewLookSeatsTest, EachSeatKeepsItsOwnLookAndOthersHaveNone) {
  UseVehicles(" class Van : VehicleBase { scope = 2; transportSoldier = 2; };");
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> rider = MakePerson();
  const Ref<Person> outside = MakePerson();
  ASSERT_TRUE(van->GetInDriver(*driver, false, true));
  ASSERT_TRUE(van->GetInCargo(*rider, 1, false, true));
  const ViewPars limits = Limits(-90.0f, 90.0f, -45.0f, 45.0f);
  van->ApplyLookInput(-1.0f, 0.0f, 0.5f, limits, rider.Get());
  // A person without a seat has no look to turn: this call must neither create one for him nor
  // change the rider's, which is checked at the 0.5 rad his own input gave.
  van->ApplyLookInput(1.0f, 0.0f, 0.5f, limits, outside.Get());
  ASSERT_NE(van->LookOf(*rider), nullptr);
  EXPECT_NEAR(van->LookOf(*rider)->Heading(), 0.5f, 1e-6f);
  EXPECT_EQ(van->LookOf(*driver)->Heading(), 0.0f);
  EXPECT_EQ(van->LookOf(*outside), nullptr);
  van->CleanUpCrew();
}

}  // namespace crew_look_test
