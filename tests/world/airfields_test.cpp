// The World's airports as an airplane asks for them: none in an empty
// list, an airport's view by its index (its taxi paths the airport's own),
// the best to land on by side, and the one whose runway is nearest.

#include "world/airfields.h"

#include <gtest/gtest.h>

namespace {

Airport Runway(float x, int32_t side, float length) {
  Airport airport;
  airport.landingPoint = Vector3(x, 0.0f, 0.0f);
  airport.landingDirection = Vector3(0.0f, 0.0f, 1.0f);
  airport.runwayStart = airport.landingPoint;
  airport.runwayEnd = Vector3(x, 0.0f, -length);
  airport.taxiOff = {Vector3(x, 0.0f, -length), Vector3(x + 50.0f, 0.0f, -length)};
  airport.side = side;
  return airport;
}

TEST(Airfields, AnEmptyListOffersNoneAndAnIndexOutsideTheListNothing) {
  AirportList airports;
  EXPECT_EQ(BestAirfield(airports, Vector3(), Vector3(0.0f, 0.0f, -1.0f), kAirportWest, false), -1);
  EXPECT_EQ(NearestAirfieldRunway(airports, Vector3()), -1);
  EXPECT_FALSE(AirfieldOf(airports, 0));
  airports.Airports().push_back(Runway(0.0f, kAirportWest, 1000.0f));
  EXPECT_FALSE(AirfieldOf(airports, -1));
  EXPECT_FALSE(AirfieldOf(airports, 1));
}

TEST(Airfields, TheViewIsTheAirportsOwnAndTheChoiceFollowsTheSideAndTheNearestRunway) {
  AirportList airports;
  airports.Airports().push_back(Runway(0.0f, kAirportEast, 1000.0f));
  airports.Airports().push_back(Runway(3000.0f, kAirportWest, 300.0f));
  const std::optional<AirfieldView> west = AirfieldOf(airports, 1);
  ASSERT_TRUE(west);
  EXPECT_EQ(west->landingPoint, Vector3(3000.0f, 0.0f, 0.0f));
  EXPECT_EQ(west->runwayEnd, Vector3(3000.0f, 0.0f, -300.0f));
  EXPECT_TRUE(west->shortRunway);
  EXPECT_EQ(west->taxiOff.data(), airports.Airports()[1].taxiOff.data());
  EXPECT_EQ(west->taxiOff.size(), 2u);
  EXPECT_FALSE(AirfieldOf(airports, 0)->shortRunway);
  // North of the western runway, flying south: its own side's when short
  // runways are allowed, else the other.
  const Vector3 north(3000.0f, 200.0f, 2000.0f);
  const Vector3 south(0.0f, 0.0f, -1.0f);
  EXPECT_EQ(BestAirfield(airports, north, south, kAirportWest, true), 1);
  EXPECT_EQ(BestAirfield(airports, north, south, kAirportWest, false), 0);
  EXPECT_EQ(BestAirfield(airports, north, south, kAirportEast, true), 0);
  EXPECT_EQ(NearestAirfieldRunway(airports, Vector3(2900.0f, 0.0f, -100.0f)), 1);
  EXPECT_EQ(NearestAirfieldRunway(airports, Vector3(100.0f, 0.0f, -900.0f)), 0);
}

}  // namespace
