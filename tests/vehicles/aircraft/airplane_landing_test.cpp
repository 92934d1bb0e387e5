// The airplane at airports: "Land" and "CancelLand", the approach's turn
// onto the final, the flare or go-around by the offset from the centre
// line, the roll-out's end, the flaps and gear by speed, the taxi speeds,
// a taxi path too short or too long, an object in the way, and a whole
// landing from the air to a stop at the end of the taxi-off path.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "tests/vehicles/aircraft/airfield_fixtures.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"
#include "vehicles/transport/vehicle_actions.h"

namespace airplane_landing_test {
namespace {

using aircraft_test::TestAirfield;
using aircraft_test::TestBrains;
constexpr float kStep = 1.0f / 15.0f;

// Flying level at the point along the direction at the forward speed.
void FlyAt(AirplaneAuto& plane, const Vector3& at, const Vector3& direction, float speed) {
  Matrix4 placed = kIdentityMatrix4;
  placed.orientation.SetDirectionAndUp(direction, Vector3(0.0f, 1.0f, 0.0f));
  placed.position = at;
  plane.Move(placed);
  // StartFlying gives the airplane a speed of its own, so the wanted one is set after it. The
  // world and the model speed must describe the same motion: forward is the model's z axis, hence
  // (0, 0, speed).
  plane.StartFlying(direction);
  plane.PlaneState().SetSpeed(direction * speed);
  plane.PlaneState().SetModelSpeed(Vector3(0.0f, 0.0f, speed));
  plane.SetLandContact(false);
}

// The brains and the network install themselves for as long as the fixture lives, so a test
// changes how the crew answers just by setting a field of brains_.
class AirplaneLandingTest : public aircraft_test::AirplaneTest {
 protected:
  AirplaneLandingTest() {
    // 180 km/h is a landing speed of 50 m/s.
    UsePlanes(" class LandPlane : TestPlane { landingSpeed = 180; };");
    // The runway runs south from the landing point at the origin: the
    // approach comes from the north.
    TestAirfield field;
    field.landingPoint = Vector3(0.0f, 0.0f, 0.0f);
    // This points from the landing point back up the approach, so an airplane lined up to land
    // flies along (0, 0, -1), and a positive z in these tests is the distance still to go.
    field.landingDirection = Vector3(0.0f, 0.0f, 1.0f);
    field.runwayEnd = Vector3(0.0f, 0.0f, -1200.0f);
    airfields_.airfields.push_back(field);
  }

  // The pilot seated here is the last in pilots_ until the next one is made.
  AirplaneAuto& PilotedPlane(const char* name = "LandPlane") {
    AirplaneAuto& plane = MakePlane(name);
    SeatPilot(plane);
    return plane;
  }

  TestBrains brains_;
  aircraft_test::ServerNetwork network_;
  aircraft_test::TestAirfields airfields_;
};

TEST_F(AirplaneLandingTest,
       TheFlapsAndTheGearFollowTheForwardSpeedInBandsAndKeepTheirSettingBetween) {
  AirplaneAuto& plane = MakePlane("LandPlane");
  ASSERT_NEAR(plane.Type().landingSpeed, 50.0f, 1e-3f);
  struct Case {
    float speed;
    int32_t flaps;
  };
  // Each from flaps 1 (and 0 for the first).
  for (const Case& c :
       {Case{55.0f, 2}, Case{59.0f, 1}, Case{65.0f, 1}, Case{72.0f, 1}, Case{80.0f, 0}}) {
    // Set again for every row, as the result can depend on the setting before. With a landing
    // speed L of 50 m/s the rows are 1.1, 1.18, 1.3, 1.44 and 1.6 L.
    plane.pilotFlaps = 1;
    plane.FlapsBySpeed(c.speed, 1.0f);
    EXPECT_EQ(plane.pilotFlaps, c.flaps) << c.speed << " m/s";
  }
  // Starting from 1, the table cannot tell a band that sets 1 from a gap that keeps it. From 0, 65
  // m/s (1.3 L) gives 1, so that band sets it; from 2, 72 m/s (1.44 L) leaves 2, so that is a gap.
  plane.pilotFlaps = 0;
  plane.FlapsBySpeed(65.0f, 1.0f);
  EXPECT_EQ(plane.pilotFlaps, 1);
  plane.pilotFlaps = 2;
  plane.FlapsBySpeed(72.0f, 1.0f);
  EXPECT_EQ(plane.pilotFlaps, 2) << "between the bands the setting stays";
  plane.pilotFlaps = 0;
  // The same 80 m/s that put the flaps up to 0 with the factor 1.0 puts them fully down to 2 with
  // 1.75.
  plane.FlapsBySpeed(80.0f, 1.75f);
  EXPECT_EQ(plane.pilotFlaps, 2) << "the straight-in landing's bands lie higher";

  struct GearCase {
    float speed;
    bool before;
    bool landing;
    bool after;
  };
  for (const GearCase& c :
       {GearCase{64.0f, false, true, true}, GearCase{64.0f, false, false, false},
        GearCase{70.0f, false, true, false}, GearCase{70.0f, true, true, true},
        GearCase{76.0f, true, true, false}, GearCase{76.0f, true, false, false}}) {
    // At 64 m/s (1.28 L) the gear goes down only when landing, at 70 m/s (1.4 L) it stays as it
    // was either way, and at 76 m/s (1.52 L) it goes up whether landing or not.
    plane.pilotGear = c.before;
    plane.GearBySpeed(c.speed, c.landing);
    EXPECT_EQ(plane.pilotGear, c.after) << c.speed << " m/s, landing " << c.landing;
  }
}

TEST_F(AirplaneLandingTest, LandStartsTheApproachAndCancelLandEndsItButNotTheFlare) {
  using namespace vehicle_action;
  AirplaneAuto& plane = PilotedPlane();
  Person& pilot = *pilots_.back();
  FlyAt(plane, Vector3(3000.0f, 300.0f, 3000.0f), Vector3(1.0f, 0.0f, 0.0f), 60.0f);
  // Asks for the whole list of actions anew on each call, so it shows what the pilot is offered in
  // the state the airplane has at that moment.
  const auto offered = [&](int32_t type) {
    bool found = false;
    plane.GetActions([&](const UIAction& entry) { found = found || entry.action->Type() == type; },
                     &pilot);
    return found;
  };
  EXPECT_TRUE(offered(kLand));
  EXPECT_FALSE(offered(kCancelLand));
  plane.PerformAction(ActionBasic(kLand, &plane), &pilot);
  EXPECT_EQ(plane.planeState, AirplaneAuto::kApproach);
  // The index of the only airfield the fixture entered.
  EXPECT_EQ(plane.landAtAirport, 0);
  EXPECT_TRUE(offered(kCancelLand));
  EXPECT_FALSE(offered(kLand));
  // The state is set by hand to test the late phases without flying to them. Cancelling is refused
  // in the flare but still works in the turn before the final.
  plane.planeState = AirplaneAuto::kFlare;
  plane.PerformAction(ActionBasic(kCancelLand, &plane), &pilot);
  EXPECT_EQ(plane.planeState, AirplaneAuto::kFlare) << "too late to call off";
  plane.planeState = AirplaneAuto::kApproachTurn;
  plane.PerformAction(ActionBasic(kCancelLand, &plane), &pilot);
  EXPECT_EQ(plane.planeState, AirplaneAuto::kFlying);
}

TEST_F(AirplaneLandingTest,
       APlayerLinedUpWithTheRunwayLandsStraightInAndOneOffTheLineFliesTheApproach) {
  brains_.players = true;
  AirplaneAuto& plane = PilotedPlane();
  // 1500 m out on the approach line, 60 m up, flying at the runway.
  FlyAt(plane, Vector3(0.0f, 60.0f, 1500.0f), Vector3(0.0f, 0.0f, -1.0f), 55.0f);
  plane.StartLanding();
  EXPECT_EQ(plane.planeState, AirplaneAuto::kStraightIn);
  // The call before left the airplane landing, so it is put back to plain flight before it is told
  // to land again.
  plane.planeState = AirplaneAuto::kFlying;
  // 1500 m aside and 1500 m out is 45 degrees off the approach line. The heading is still that of
  // the runway, so it is the position alone that rules out the straight-in landing.
  FlyAt(plane, Vector3(1500.0f, 60.0f, 1500.0f), Vector3(0.0f, 0.0f, -1.0f), 55.0f);
  plane.StartLanding();
  EXPECT_EQ(plane.planeState, AirplaneAuto::kApproach) << "45 degrees off the line";
  // Place, heading and speed are those of the first case again, so the kind of pilot is the only
  // difference.
  brains_.players = false;
  plane.planeState = AirplaneAuto::kFlying;
  FlyAt(plane, Vector3(0.0f, 60.0f, 1500.0f), Vector3(0.0f, 0.0f, -1.0f), 55.0f);
  plane.StartLanding();
  EXPECT_EQ(plane.planeState, AirplaneAuto::kApproach) << "an AI pilot always flies the pattern";
}

TEST_F(AirplaneLandingTest, NearTheLineSOneThousandMetrePointOnlyASlowAirplaneHeadingInTurnsFinal) {
  struct Case {
    float speedInL;
    Vector3 direction;
    int32_t state;
  };
  // The airplane is 100 m outside the point 1000 m up the line. With L = 50 m/s the rows fly at
  // 95, 100 and 95 m/s: the first turns final, the second is just too fast, and the third is slow
  // enough but heads east, across the line.
  for (const Case& c : {Case{1.9f, Vector3(0.0f, 0.0f, -1.0f), AirplaneAuto::kFinal},
                        Case{2.0f, Vector3(0.0f, 0.0f, -1.0f), AirplaneAuto::kApproach},
                        Case{1.9f, Vector3(1.0f, 0.0f, 0.0f), AirplaneAuto::kApproach}}) {
    AirplaneAuto& plane = PilotedPlane();
    FlyAt(plane, Vector3(0.0f, 100.0f, 1100.0f), c.direction,
          c.speedInL * plane.Type().landingSpeed);
    // Set after FlyAt, so that nothing done in placing the airplane can replace the state under
    // test; one step then makes the decision.
    plane.planeState = AirplaneAuto::kApproachDescent;
    plane.Simulate(kStep, 0);
    EXPECT_EQ(plane.planeState, c.state) << c.speedInL << " L";
  }
}

TEST_F(AirplaneLandingTest, NearTheThresholdTheOffsetFromTheCentreLineDecidesFlareOrGoAround) {
  struct Case {
    float offset;
    int32_t state;
  };
  // 80 m before the threshold and 8 m up, 0 m aside flares, 20 m aside stays on the final with
  // time left to correct, and 26 m aside goes around. Both signs are tried, since the side must
  // not matter.
  for (const Case& c : {Case{0.0f, AirplaneAuto::kFlare}, Case{20.0f, AirplaneAuto::kFinal},
                        Case{-20.0f, AirplaneAuto::kFinal}, Case{26.0f, AirplaneAuto::kGoAround},
                        Case{-26.0f, AirplaneAuto::kGoAround}}) {
    AirplaneAuto& plane = PilotedPlane();
    FlyAt(plane, Vector3(c.offset, 8.0f, 80.0f), Vector3(0.0f, 0.0f, -1.0f), 50.0f);
    plane.planeState = AirplaneAuto::kFinal;
    plane.Simulate(kStep, 0);
    EXPECT_EQ(plane.planeState, c.state) << c.offset << " m aside";
  }
}

TEST_F(AirplaneLandingTest, TheRollOutEndsSlowWithTheFlapsUpAndTheTaxiOffBegins) {
  // One speed on either side of the 20 m/s limit. The flaps start at 2, so the 0 found afterwards
  // was set by the step.
  for (const float speed : {19.0f, 21.0f}) {
    AirplaneAuto& plane = PilotedPlane();
    FlyAt(plane, Vector3(0.0f, 2.0f, -300.0f), Vector3(0.0f, 0.0f, -1.0f), speed);
    plane.planeState = AirplaneAuto::kRollOut;
    plane.pilotFlaps = 2;
    plane.Simulate(kStep, 0);
    if (speed < 20.0f) {
      EXPECT_EQ(plane.planeState, AirplaneAuto::kTaxiOff);
      EXPECT_EQ(plane.pilotFlaps, 0);
    } else {
      EXPECT_EQ(plane.planeState, AirplaneAuto::kRollOut) << "not yet below 20 m/s";
      EXPECT_EQ(plane.pilotBrake, 1.0f);
    }
  }
}

TEST_F(AirplaneLandingTest,
       TaxiingGoesAtHalfTheLandingSpeedOnAStraightAndThreeMetresASecondInASharpCorner) {
  AirplaneAuto& plane = MakePlane("LandPlane");
  FlyAt(plane, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 5.0f);
  const std::vector<Vector3> straight = {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 400.0f)};
  // Taxi is called without Simulate: it only sets the pilot's wishes, and the airplane stays where
  // FlyAt put it, so each path is judged from a known place.
  EXPECT_EQ(plane.Taxi(straight, kStep), AirplaneAuto::TaxiResult::kMoving);
  EXPECT_FLOAT_EQ(plane.pilotSpeed, 25.0f) << "28 m/s, but at most half of 50";
  EXPECT_TRUE(plane.pilotGear);
  EXPECT_EQ(plane.pilotFlaps, 0);
  EXPECT_NEAR(plane.pilotHeading, 0.0f, 1e-4f);
  // A right angle to the east 10 m ahead.
  const std::vector<Vector3> corner = {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 10.0f),
                                       Vector3(300.0f, 0.0f, 10.0f)};
  EXPECT_EQ(plane.Taxi(corner, kStep), AirplaneAuto::TaxiResult::kMoving);
  EXPECT_FLOAT_EQ(plane.pilotSpeed, 3.0f);
  // Headings are in radians and grow toward the east, so the airplane already steers more than 17
  // degrees into the corner while still 10 m short of it.
  EXPECT_GT(plane.pilotHeading, 0.3f) << "toward the corner's far side";
  // Due south the wanted and the current heading may lie either side of
  // the half turn: still a straight.
  const std::vector<Vector3> south = {Vector3(0.2f, 0.0f, 0.0f), Vector3(-0.2f, 0.0f, -400.0f)};
  // The path bears atan2(-0.4, -400), about -3.141, while an airplane facing due south has a
  // heading of pi, about 3.142. Subtracted plainly they differ by nearly a full turn, which would
  // pass for a sharp corner and slow the taxi to 3 m/s; the difference has to be wrapped. The
  // airplane is tried on both sides of the path.
  for (const float x : {0.05f, -0.05f}) {
    FlyAt(plane, Vector3(x, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), 5.0f);
    EXPECT_EQ(plane.Taxi(south, kStep), AirplaneAuto::TaxiResult::kMoving);
    EXPECT_FLOAT_EQ(plane.pilotSpeed, 25.0f) << x;
  }
  // At the end of the path it stops.
  FlyAt(plane, Vector3(0.0f, 0.0f, 395.0f), Vector3(0.0f, 0.0f, 1.0f), 5.0f);
  // 5 m short of the last point already counts as the end.
  EXPECT_EQ(plane.Taxi(straight, kStep), AirplaneAuto::TaxiResult::kEndReached);
  EXPECT_EQ(plane.pilotSpeed, 0.0f);
  EXPECT_EQ(plane.pilotBrake, 1.0f);
}

TEST_F(AirplaneLandingTest,
       ATaxiPathOfOnePointEndsAtOnceAndOneOfMoreThan256PointsIsCutSayingSoOnce) {
  AirplaneAuto& plane = MakePlane("LandPlane");
  FlyAt(plane, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 5.0f);
  const std::vector<Vector3> single = {Vector3(0.0f, 0.0f, 100.0f)};
  EXPECT_EQ(plane.Taxi(single, kStep), AirplaneAuto::TaxiResult::kEndReached);
  // An empty path is allowed and ends like one of a single point, as neither has a stretch to
  // follow.
  EXPECT_EQ(plane.Taxi({}, kStep), AirplaneAuto::TaxiResult::kEndReached);
  // 300 points 10 m apart: cut at 2550 m, so that 2540 m along is near
  // its end and the taxi slows for it.
  std::vector<Vector3> longPath;
  // The 256 points kept are those numbered 0 to 255, so the last lies at 2550 m; the whole path
  // would run on to 2990 m.
  for (int i = 0; i < 300; ++i) longPath.emplace_back(0.0f, 0.0f, 10.0f * static_cast<float>(i));
  FlyAt(plane, Vector3(0.0f, 0.0f, 2450.0f), Vector3(0.0f, 0.0f, 1.0f), 5.0f);
  EXPECT_EQ(plane.Taxi(longPath, kStep), AirplaneAuto::TaxiResult::kMoving);
  EXPECT_LT(plane.pilotSpeed, 25.0f) << "the end is 100 m ahead, not 540 m";
  // The path is cut again on this second call, but the log must still hold a single message.
  plane.Taxi(longPath, kStep);
  EXPECT_EQ(LoggedCount("taxi path of 300 points is cut"), 1);
}

// A taxiing airplane on flat ground and a parked airplane in its way.
class AirplaneTaxiObstacleTest : public AirplaneLandingTest {
 protected:
  // The ground is there before a test makes its first airplane, so that each one can be filed in
  // its landscape.
  AirplaneTaxiObstacleTest() : ground_(std::make_unique<aircraft_test::FlatTestGround>(10.0f)) {}
  ~AirplaneTaxiObstacleTest() override {
    for (const Ref<AirplaneAuto>& plane : planes_) {
      plane->CleanUpCrew();
      // A test may have taken an airplane out already, so for some of them this is the second
      // removal.
      ground_->landscape->RemoveObject(*plane);
    }
    planes_.clear();
    ground_.reset();
  }
  // 12 m is 2 m over the ground at 10 m, just where the wheels reach it. FlyAt leaves the land
  // contact off, which does not matter to Taxi here.
  AirplaneAuto& OnTheGround(float x, float z, float speed) {
    AirplaneAuto& plane = MakePlane("LandPlane");
    // Placed, it is filed in the landscape's grid.
    FlyAt(plane, Vector3(x, 12.0f, z), Vector3(0.0f, 0.0f, 1.0f), speed);
    return plane;
  }
  std::unique_ptr<aircraft_test::FlatTestGround> ground_;
};

TEST_F(AirplaneTaxiObstacleTest, AParkedAirplaneAheadStopsTheTaxiAndHoldsItForThreeSeconds) {
  AirplaneAuto& taxiing = OnTheGround(1000.0f, 1000.0f, 10.0f);
  AirplaneAuto& parked = OnTheGround(1000.0f, 1030.0f, 0.0f);
  // FlyAt leaves the engine running, and the engine is what tells a parked airplane, which blocks
  // the taxi, from one expected to move on.
  parked.engineOff = true;
  const std::vector<Vector3> path = {Vector3(1000.0f, 10.0f, 900.0f),
                                     Vector3(1000.0f, 10.0f, 2000.0f)};
  EXPECT_EQ(taxiing.Taxi(path, kStep), AirplaneAuto::TaxiResult::kBlocked);
  EXPECT_EQ(taxiing.pilotSpeed, 0.0f);
  EXPECT_EQ(taxiing.pilotBrake, 1.0f);
  // Gone, it still holds the taxi for the rest of the three seconds.
  ground_->landscape->RemoveObject(parked);
  float held = 0.0f;
  for (int i = 0; i < 15 * 5; ++i) {
    // While the hold lasts Taxi reports kMoving although the wanted speed is 0, so the end of the
    // hold is read from the speed and not from the result. The loop gives up after 75 calls, or
    // five seconds.
    ASSERT_EQ(taxiing.Taxi(path, kStep), AirplaneAuto::TaxiResult::kMoving);
    if (taxiing.pilotSpeed > 0.0f) break;
    held += kStep;
  }
  // The hold is counted in whole steps, so two steps, about 0.13 s, are allowed for where it
  // starts and ends.
  EXPECT_NEAR(held, 3.0f, 2.0f * kStep);
  EXPECT_GT(taxiing.pilotSpeed, 2.0f);
}

TEST_F(AirplaneTaxiObstacleTest,
       AnAirplaneBehindDoesNotStopItAndOneAheadWithItsEngineRunningHoldsItASecond) {
  AirplaneAuto& taxiing = OnTheGround(1000.0f, 1000.0f, 10.0f);
  // At 25 m it is nearer than the obstacle 30 m ahead that stops the taxi, so only its place
  // behind can be the reason it is ignored.
  OnTheGround(1000.0f, 975.0f, 0.0f).engineOff = true;
  const std::vector<Vector3> path = {Vector3(1000.0f, 10.0f, 900.0f),
                                     Vector3(1000.0f, 10.0f, 2000.0f)};
  EXPECT_EQ(taxiing.Taxi(path, kStep), AirplaneAuto::TaxiResult::kMoving);
  EXPECT_GT(taxiing.pilotSpeed, 2.0f);
  AirplaneAuto& running = OnTheGround(1000.0f, 1030.0f, 0.0f);
  ASSERT_FALSE(running.engineOff);
  EXPECT_EQ(taxiing.Taxi(path, kStep), AirplaneAuto::TaxiResult::kMoving);
  EXPECT_EQ(taxiing.pilotSpeed, 0.0f) << "held while it moves on";
  ground_->landscape->RemoveObject(running);
  // Starts at one step because the call above already spent one on hold.
  float held = kStep;
  for (int i = 0; i < 15 * 3 && taxiing.Taxi(path, kStep) == AirplaneAuto::TaxiResult::kMoving;
       ++i) {
    if (taxiing.pilotSpeed > 0.0f) break;
    held += kStep;
  }
  EXPECT_NEAR(held, 1.0f, 2.0f * kStep);
}

// A whole landing on a flat world: the airport's runway runs south from
// (3200, 2000) for 1600 m, and the taxi-off path leads from its far part
// off to the east.
class AirplaneWholeLandingTest : public aircraft_test::AirplaneTest {
 protected:
  AirplaneWholeLandingTest() : ground_(std::make_unique<aircraft_test::FlatTestGround>(10.0f)) {
    UsePlanes();
    TestAirfield field;
    field.landingPoint = Vector3(3200.0f, 10.0f, 2000.0f);
    // The approach rises 8 m for every 100 m out, about 4.6 degrees, so 1000 m from the landing
    // point it is 80 m above the runway.
    field.landingDirection = Vector3(0.0f, 0.08f, 1.0f).Normalized();
    field.runwayEnd = Vector3(3200.0f, 10.0f, 400.0f);
    // The path begins 1100 m down the runway, at z = 900, so a landing has to touch down before
    // that to be able to follow it.
    field.taxiOff = {Vector3(3200.0f, 10.0f, 900.0f), Vector3(3200.0f, 10.0f, 600.0f),
                     Vector3(3300.0f, 10.0f, 550.0f), Vector3(3400.0f, 10.0f, 550.0f)};
    // Starts where the taxi-off path ends. The landing test stops as soon as the airplane is in
    // this state with its engine off, so it does not follow the path.
    field.taxiIn = {Vector3(3400.0f, 10.0f, 550.0f), Vector3(3200.0f, 10.0f, 2000.0f)};
    airfields_.airfields.push_back(field);
  }
  ~AirplaneWholeLandingTest() override {
    for (const Ref<AirplaneAuto>& plane : planes_) {
      plane->CleanUpCrew();
      ground_->landscape->RemoveObject(*plane);
    }
    planes_.clear();
    ground_.reset();
  }

  TestBrains brains_;
  aircraft_test::ServerNetwork network_;
  aircraft_test::TestAirfields airfields_;
  std::unique_ptr<aircraft_test::FlatTestGround> ground_;
};

TEST_F(AirplaneWholeLandingTest,
       ToldToLandInTheAirItFliesThePatternTouchesDownRollsOutAndTaxiesOffToAStop) {
  AirplaneAuto& plane = MakePlane();
  SeatPilot(plane);
  // 300 m up east of the airport, flying west.
  FlyAt(plane, Vector3(4500.0f, 310.0f, 3000.0f), Vector3(-1.0f, 0.0f, 0.0f), 55.0f);
  plane.StartLanding();
  ASSERT_EQ(plane.planeState, AirplaneAuto::kApproach);
  std::vector<int32_t> states = {plane.planeState};
  Vector3 touchDown;
  float lowest = 1e9f;
  const float limit = 600.0f;
  // Reaching the taxi-in state is not enough, the engine must be off too. The 600 s only bound a
  // landing that never ends; the checks after the loop then fail.
  for (float t = 0.0f; t < limit && !(plane.planeState == AirplaneAuto::kTaxiIn && plane.engineOff);
       t += kStep) {
    plane.Simulate(kStep, 0);
    const Vector3 at = plane.PlaneState().Position();
    // A state is noted once per change, and the touch-down is the position after the step that
    // enters the roll-out.
    if (states.back() != plane.planeState) {
      states.push_back(plane.planeState);
      if (plane.planeState == AirplaneAuto::kRollOut) touchDown = at;
    }
    // Comparing by range relies on the order of the states' values: the pattern's states must lie
    // from kApproach up to, but not including, kFinal. The height is taken above the ground at 10
    // m.
    if (states.back() >= AirplaneAuto::kApproach && states.back() < AirplaneAuto::kFinal) {
      lowest = std::min(lowest, at.y - 10.0f);
    }
    ASSERT_TRUE(at.IsFinite());
  }
  std::string seen;
  for (const int32_t state : states) seen += std::to_string(state) + " ";
  SCOPED_TRACE("states " + seen);
  // Only that each state was visited is checked, not the order; the trace above shows the order
  // when a check fails.
  const std::set<int32_t> visited(states.begin(), states.end());
  for (const int32_t state :
       {AirplaneAuto::kApproachTurn, AirplaneAuto::kApproachDescent, AirplaneAuto::kFinal,
        AirplaneAuto::kFlare, AirplaneAuto::kRollOut, AirplaneAuto::kTaxiOff}) {
    EXPECT_EQ(visited.count(state), 1u) << "state " << state;
  }
  EXPECT_NEAR(touchDown.x, 3200.0f, 13.0f) << "on the centre line";
  EXPECT_LT(touchDown.z, 2000.0f + 200.0f);
  EXPECT_GT(touchDown.z, 900.0f) << "well before the taxi-off";
  EXPECT_GT(lowest, 30.0f) << "no lower than the pattern's heights before the final";
  EXPECT_EQ(plane.planeState, AirplaneAuto::kTaxiIn);
  EXPECT_TRUE(plane.engineOff) << "stopped at the end of the taxi-off path";
  const Vector3 parked = plane.PlaneState().Position();
  // The target takes the airplane's own height, so only the distance along the ground is measured.
  EXPECT_LT((parked - Vector3(3400.0f, parked.y, 550.0f)).Size(), 40.0f);
  EXPECT_GT(plane.PlaneState().Orientation().Up().y, 0.95f);
}

TEST_F(AirplaneWholeLandingTest, APlayerLinedUpIsLandedStraightInByHisAutopilotAndStopsOnTheRunway) {
  brains_.players = true;
  AirplaneAuto& plane = MakePlane();
  SeatPilot(plane);
  // 1500 m out on the approach line, 100 m up, flying at the runway.
  FlyAt(plane, Vector3(3200.0f, 110.0f, 3500.0f), Vector3(0.0f, 0.0f, -1.0f), 40.0f);
  plane.StartLanding();
  ASSERT_EQ(plane.planeState, AirplaneAuto::kStraightIn);
  // A player's airplane is stepped by his input steps.
  constexpr int32_t kInputStep = 5;
  constexpr float kInputPeriod = 0.025f;
  Vector3 touchDown;
  // The loop runs only while the straight-in landing lasts, so touchDown ends as the place where
  // the airplane left that state. At 0.025 s a step, 40 steps make a second.
  for (float t = 0.0f; t < 200.0f && plane.planeState == AirplaneAuto::kStraightIn; t += kInputPeriod) {
    plane.Simulate(kInputPeriod, kInputStep);
    touchDown = plane.PlaneState().Position();
    ASSERT_TRUE(touchDown.IsFinite());
  }
  // A player's landing ends here in kTakeOff, without the roll-out and taxi-off that the AI
  // pilot's goes through.
  EXPECT_EQ(plane.planeState, AirplaneAuto::kTakeOff) << "down on the runway, his to fly again";
  EXPECT_TRUE(plane.IsOnLand());
  EXPECT_NEAR(touchDown.x, 3200.0f, 13.0f);
  EXPECT_LT(touchDown.z, 2200.0f);
  EXPECT_GT(touchDown.z, 900.0f);
  // The test sets neither the gear nor the brake, so both come from the autopilot.
  EXPECT_TRUE(plane.pilotGear);
  EXPECT_EQ(plane.pilotBrake, 1.0f);
}

}  // namespace
}  // namespace airplane_landing_test
