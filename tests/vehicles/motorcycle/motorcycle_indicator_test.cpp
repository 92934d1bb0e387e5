// The rider's steering indicator: the bike's forward direction turned by
// the steering, full just after the rider turned the bars, fading out over
// ten seconds but never below the sideways part of the turn (at most
// half); nobody else has one.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/vehicles/motorcycle/motorcycle_fixtures.h"

namespace motorcycle_indicator_test {
namespace {

using motorcycle_test::MotorcycleTest;

TEST_F(MotorcycleTest, TheRidersSteeringIndicatorFollowsTheTurnAndFadesAfterTheBarsAreLeftAlone) {
  Motorcycle& bike = MakeBike();
  Person& rider = SeatRider(bike);
  struct IndicatorCase {
    const char* what;
    float turnBySpeed;
    float secondsSinceWheel;
    Vector3 expected;
  };
  const float turned = -1.6f * 0.5f;
  const IndicatorCase cases[] = {
      {"straight, the bars just turned", 0.0f, 0.0f, {0.0f, 0.0f, 1.0f}},
      {"straight, half faded after 8.33 s", 0.0f, 10.0f - 0.5f / 0.3f, {0.0f, 0.0f, 0.5f}},
      {"straight, left alone for 20 s", 0.0f, 20.0f, {0.0f, 0.0f, 0.0f}},
      {"turning, left alone: the sideways part keeps half", 0.5f, 20.0f,
       {0.5f * std::sin(turned), 0.0f, 0.5f * std::cos(turned)}},
      {"a turn beyond full lock is full lock", 3.0f, 0.0f, {std::sin(-1.6f), 0.0f, std::cos(-1.6f)}},
  };
  for (const IndicatorCase& c : cases) {
    SCOPED_TRACE(c.what);
    bike.BikeState().turnBySpeed = c.turnBySpeed;
    bike.lastWheelInputTime = world_.now.SubSeconds(c.secondsSinceWheel);
    float size = 0.0f;
    const Vector3 indicator = bike.SteeringIndicator(rider, size);
    EXPECT_NEAR(indicator.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(indicator.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(indicator.z, c.expected.z, 1e-3f);
    EXPECT_FLOAT_EQ(size, bike.driverViewElevation);
  }
  const Ref<Person> walker = MakePerson();
  float size = 0.0f;
  EXPECT_FLOAT_EQ(bike.SteeringIndicator(*walker, size).SquaredSize(), 0.0f) << "only the rider has one";
}

}  // namespace
}  // namespace motorcycle_indicator_test
