#include "world/airports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "tests/world/global_config_text.h"

namespace vorn::test {
namespace {

// A sloping ground, so that every point's height shows where it was taken.
float Ground(float x, float z) { return 0.01f * x + 0.02f * z; }

// The airport read from the members of one class "Airport".
Airport ReadAirport(const std::string& members) {
  const GlobalConfigText config("class Airport {" + members + "};");
  Airport airport;
  LoadAirport(airport, *GlobalConfig().FindEntry("Airport"), &Ground);
  return airport;
}

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// Landing northwards (+z) at the origin: the runway runs south (-z) and a
// taxi point's side offset is its x.
constexpr const char* kNorthwards = "ilsPosition[] = {0, 0}; ilsDirection[] = {0, 0, 1};";

struct LaneCase {
  const char* name;
  const char* taxiPaths;
  float runwayLength;
  float halfWidth;
  float margin;
  bool laneSet;
  Vector3 laneStart;
  Vector3 laneEnd;
};

class TaxiLane : public ::testing::TestWithParam<LaneCase> {};

TEST_P(TaxiLane, TheRunwayEndsAtTheFarthestTaxiPointAndTheLaneLiesBesideIt) {
  const LaneCase& c = GetParam();
  const Airport airport = ReadAirport(std::string(kNorthwards) + c.taxiPaths);
  ExpectNear(airport.runwayStart, Vector3(0, 0, 0));
  ExpectNear(airport.runwayEnd, Vector3(0, 0, -c.runwayLength));
  EXPECT_NEAR(airport.taxiLaneHalfWidth, c.halfWidth, 1e-4f);
  EXPECT_NEAR(airport.taxiLaneMargin, c.margin, 1e-4f);
  if (c.laneSet) {
    ExpectNear(airport.taxiLaneStart, c.laneStart);
    ExpectNear(airport.taxiLaneEnd, c.laneEnd);
  } else {
    EXPECT_EQ(airport.taxiLaneStart, Vector3());
    EXPECT_EQ(airport.taxiLaneEnd, Vector3());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Airports, TaxiLane,
    ::testing::Values(
        LaneCase{"NoTaxiPaths", "ilsTaxiIn[] = {}; ilsTaxiOff[] = {};", 0, 0, 0, false, {}, {}},
        // The offset of greatest magnitude wins with its sign; the lane
        // starts at the nearest point off the axis.
        LaneCase{"MagnitudeWins", "ilsTaxiIn[] = {20, -200}; ilsTaxiOff[] = {-30, -100};", 200, 24, 6, true,
                 Vector3(-30, 0, -100), Vector3(-30, 0, -200)},
        LaneCase{"WidthAndMarginCapped", "ilsTaxiIn[] = {100, -50};", 50, 40, 10, true, Vector3(100, 0, -50),
                 Vector3(100, 0, -50)},
        // Within 5 m of the axis: no lane, yet the runway still ends there.
        LaneCase{"AllOnTheAxis", "ilsTaxiIn[] = {3, -300}; ilsTaxiOff[] = {-4, -100};", 300, 3.2f, 0.8f, false,
                 {}, {}}),
    [](const ::testing::TestParamInfo<LaneCase>& info) { return info.param.name; });

TEST(Airports, TheLandingPointTakesTheGroundHeightAndTheDirectionIsNormalised) {
  const Airport airport =
      ReadAirport("ilsPosition[] = {100, 300}; ilsDirection[] = {0, 0, 4}; drawTaxiway = 0;");
  ExpectNear(airport.landingPoint, Vector3(100, Ground(100, 300), 300));
  ExpectNear(airport.landingDirection, Vector3(0, 0, 1));
  EXPECT_FALSE(airport.drawTaxiway);
  EXPECT_EQ(airport.side, kAirportUnknown);
  EXPECT_TRUE(ReadAirport(kNorthwards).drawTaxiway);
}

TEST(Airports, AZeroDirectionLeavesTheRunwayAtItsStartWithFinitePositions) {
  const Airport airport =
      ReadAirport("ilsPosition[] = {10, 20}; ilsDirection[] = {0, 0, 0}; ilsTaxiIn[] = {50, 60, 70, 80};");
  EXPECT_EQ(airport.landingDirection, Vector3());
  ExpectNear(airport.runwayEnd, airport.runwayStart);
  for (const Vector3& point : {airport.runwayEnd, airport.taxiLaneStart, airport.taxiLaneEnd}) {
    EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
  }
  EXPECT_EQ(airport.taxiLaneHalfWidth, 0.0f);
}

TEST(Airports, ATaxiPathReadsCompletePairsWithTheGroundHeight) {
  const GlobalConfigText config("five[] = {1, 2, 3, 4, 5}; one[] = {7};");
  std::vector<Vector3> path{Vector3(9, 9, 9)};
  ReadTaxiPath(path, &*GlobalConfig().FindEntry("five"), &Ground);
  ASSERT_EQ(path.size(), 2u);
  ExpectNear(path[0], Vector3(1, Ground(1, 2), 2));
  ExpectNear(path[1], Vector3(3, Ground(3, 4), 4));
  ReadTaxiPath(path, &*GlobalConfig().FindEntry("one"), &Ground);
  EXPECT_TRUE(path.empty());
}

// An airport at x landing northwards with a runway of the length.
Airport Strip(float x, float length, int32_t side = kAirportUnknown) {
  Airport airport;
  airport.landingPoint = Vector3(x, 0, 0);
  airport.landingDirection = Vector3(0, 0, 1);
  airport.runwayStart = airport.landingPoint;
  airport.runwayEnd = Vector3(x, 0, -length);
  airport.side = side;
  return airport;
}

TEST(AirportChoice, AShortRunwayIsSkippedUnlessAllowedAndThenCosts2000More) {
  const Vector3 position(0, 100, -2000);
  const Vector3 heading(0, 0, 1);
  const Airport shortStrip = Strip(0, 499);
  const Airport longStrip = Strip(0, 500);
  EXPECT_TRUE(shortStrip.IsShortRunway());
  EXPECT_FALSE(longStrip.IsShortRunway());
  EXPECT_FALSE(AirportList::LandingCost(shortStrip, position, heading, false).has_value());
  const float allowed = *AirportList::LandingCost(shortStrip, position, heading, true);
  const float plain = *AirportList::LandingCost(longStrip, position, heading, false);
  EXPECT_NEAR(allowed - plain, 2000.0f, 0.01f);
  AirportList list;
  list.Airports() = {shortStrip};
  EXPECT_EQ(list.Search(position, heading, false, nullptr), -1);
  EXPECT_EQ(list.Search(position, heading, true, nullptr), 0);
}

TEST(AirportChoice, FromBehindTheLandingPointTheFullHeadingCostIsPaid) {
  const Airport strip = Strip(0, 2000);
  // In front of it (along the landing direction) on its line, heading
  // against that direction: no heading cost, only the distance.
  EXPECT_NEAR(*AirportList::LandingCost(strip, Vector3(0, 0, 1000), Vector3(0, 0, -1), false), 1000.0f, 0.01f);
  // Heading across the line there: half the heading cost.
  EXPECT_NEAR(*AirportList::LandingCost(strip, Vector3(0, 0, 1000), Vector3(1, 0, 0), false), 3000.0f, 0.01f);
  // Behind it, whatever the heading: 4000 and the distance counted five times.
  for (const Vector3& heading : {Vector3(0, 0, 1), Vector3(0, 0, -1), Vector3(1, 0, 0)}) {
    EXPECT_NEAR(*AirportList::LandingCost(strip, Vector3(30, 0, -400), heading, false),
                4000.0f + 5.0f * std::sqrt(30.0f * 30.0f + 400.0f * 400.0f), 0.05f);
  }
}

TEST(AirportChoice, ASideChoosesAmongItsOwnCivilianAndUnknownAirportsFirst) {
  const Vector3 position(0, 100, -1000);
  const Vector3 heading(0, 0, 1);
  AirportList list;
  // The WEST airport lies on the approach; the EAST one far to the side.
  list.Airports() = {Strip(0, 1000, kAirportWest), Strip(5000, 1000, kAirportEast)};
  EXPECT_EQ(list.ChooseAirport(position, heading, kAirportEast, false, -1), 1);
  EXPECT_EQ(list.ChooseAirport(position, heading, kAirportUnknown, false, -1), 0);
  // A valid preferred index is taken as it is; an invalid one is ignored.
  EXPECT_EQ(list.ChooseAirport(position, heading, kAirportEast, false, 0), 0);
  EXPECT_EQ(list.ChooseAirport(position, heading, kAirportEast, false, 7), 1);
  // Only the WEST airport: the unfiltered pass still returns it.
  list.Airports() = {Strip(5000, 1000, kAirportGuerrila), Strip(0, 1000, kAirportWest)};
  list.Airports()[0].runwayEnd = list.Airports()[0].runwayStart;
  EXPECT_EQ(list.ChooseAirport(position, heading, kAirportEast, false, -1), 1);
  // Nothing qualifies at all: 0.
  list.Airports() = {Strip(0, 100, kAirportWest)};
  EXPECT_EQ(list.ChooseAirport(position, heading, kAirportEast, false, -1), 0);
}

TEST(AirportChoice, TheLandingAnswersComeFromTheChosenAirport) {
  AirportList list;
  list.Airports() = {Strip(0, 1000), Strip(3000, 300)};
  Vector3 point;
  Vector3 direction;
  bool shortRunway = false;
  EXPECT_EQ(list.GetAirportLanding(Vector3(3000, 0, -800), Vector3(0, 0, 1), kAirportUnknown, true, -1, point,
                                   direction, shortRunway),
            1);
  EXPECT_EQ(point, Vector3(3000, 0, 0));
  EXPECT_EQ(direction, Vector3(0, 0, 1));
  EXPECT_TRUE(shortRunway);
  EXPECT_EQ(list.GetAirport(Vector3(3000, 0, -800), Vector3(0, 0, 1), kAirportUnknown, true, -1),
            &list.Airports()[1]);
  EXPECT_EQ(AirportList().GetAirport(Vector3(), Vector3(), kAirportUnknown, true, -1), nullptr);
}

TEST(AirportChoice, TheNearestRunwayNamesItsAirportOnlyWithin200Metres) {
  AirportList list;
  list.Airports() = {Strip(0, 1000), Strip(1000, 1000)};
  list.Airports()[1].taxiIn = {Vector3(1, 2, 3)};
  int near = -5;
  // Beside the middle of the second runway.
  EXPECT_EQ(list.FindNearestRunway(Vector3(850, 0, -500), near), 1);
  EXPECT_EQ(near, 1);
  ASSERT_NE(list.GetNearestTaxiIn(Vector3(850, 0, -500), near), nullptr);
  EXPECT_EQ(list.GetNearestTaxiIn(Vector3(850, 0, -500), near)->size(), 1u);
  // Past the end of the first runway the distance runs to its end point.
  near = -5;
  EXPECT_EQ(list.FindNearestRunway(Vector3(0, 0, -1250), near), 0);
  EXPECT_EQ(near, -5);
  EXPECT_EQ(AirportList().FindNearestRunway(Vector3(), near), 0);
}

TEST(AirportChoice, SidesOutsideTheListAreUnknownAndAreNotSet) {
  AirportList list;
  list.Airports() = {Strip(0, 1000)};
  list.SetAirportSide(0, kAirportWest);
  list.SetAirportSide(1, kAirportEast);
  list.SetAirportSide(-1, kAirportEast);
  EXPECT_EQ(list.GetAirportSide(0), kAirportWest);
  EXPECT_EQ(list.GetAirportSide(-1), kAirportUnknown);
  EXPECT_EQ(list.GetAirportSide(1), kAirportUnknown);
}

}  // namespace
}  // namespace vorn::test
