// The airplane type's keys and what follows from them: the landing speed's
// floor and cap, the slow-flight speed, gear rates, the VTOL level, the
// lift envelope's sampling, the model's points and the planner's costs.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "landscape/plain_static_object.h"
#include "landscape/scenery.h"
#include "models/lod_shape.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"

namespace {

using aircraft_test::AirplaneTest;

constexpr float kDegrees = 0.017453292f;

class AirplaneTypeTest : public AirplaneTest {};

TEST_F(AirplaneTypeTest, TheLandingSpeedHasAFloorFromTheTopSpeedAndACap) {
  struct Case {
    const char* keys;
    float landing;
    float capped;
    float slow;
  };
  const Case cases[] = {
      {"landingSpeed = 0; maxSpeed = 300;", 33.333336f, 33.333336f, 21.666668f},
      {"landingSpeed = 300; maxSpeed = 300;", 83.333336f, 65.0f, 54.166668f},
      {"landingSpeed = 0; maxSpeed = 1000;", 1000.0f * 0.2777778f * 0.33f, 65.0f, 1000.0f * 0.2777778f * 0.33f * 0.65f},
      {"landingSpeed = 72; maxSpeed = 300;", 20.0f, 20.0f, 17.4f},
  };
  std::string classes;
  for (size_t i = 0; i < std::size(cases); ++i) {
    classes += " class Plane" + std::to_string(i) + " : TestPlane { " + cases[i].keys + " };";
  }
  UsePlanes(classes);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const AirplaneType* const type = PlaneTypeOf(("Plane" + std::to_string(i)).c_str());
    ASSERT_NE(type, nullptr);
    EXPECT_NEAR(type->landingSpeed, cases[i].landing, 1e-4f) << cases[i].keys;
    EXPECT_NEAR(type->landingSpeedCapped, cases[i].capped, 1e-4f) << cases[i].keys;
    EXPECT_NEAR(type->slowFlightSpeed, cases[i].slow, 1e-4f) << cases[i].keys;
  }
}

TEST_F(AirplaneTypeTest, KeysReadAsTheirUnitsAndRates) {
  UsePlanes(" class NoGearTime : TestPlane { gearDownTime = 0; gearUpTime = -1; vtol = 1; };"
            " class FastVtol : TestPlane { vtol = 1; maxSpeed = 2000; };"
            " class HighAir : TestPlane { altFullForce = 100; altNoForce = 200; };");
  const AirplaneType* const plane = PlaneTypeOf("TestPlane");
  ASSERT_NE(plane, nullptr);
  EXPECT_NEAR(plane->minGunElev, -10.0f * kDegrees, 1e-6f);
  EXPECT_NEAR(plane->maxGunTurn, 5.0f * kDegrees, 1e-6f);
  EXPECT_FLOAT_EQ(plane->gearDownRate, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(plane->gearUpRate, 0.5f);
  EXPECT_EQ(plane->altFullForce, 5000.0f);
  EXPECT_EQ(plane->altNoForce, 13000.0f);
  EXPECT_EQ(plane->envelope.Size(), 11);
  EXPECT_EQ(plane->ejectSpeed.y, 40.0f);
  EXPECT_EQ(plane->gunDirection.z, 1.0f);
  // A time that is not above 0 is a rate of 0, not an error; a VTOL of a
  // maximum speed below about 1225 km/h is level 2.
  const AirplaneType* const noGearTime = PlaneTypeOf("NoGearTime");
  EXPECT_EQ(noGearTime->gearDownRate, 0.0f);
  EXPECT_EQ(noGearTime->gearUpRate, 0.0f);
  EXPECT_EQ(noGearTime->vtol, 2);
  EXPECT_EQ(PlaneTypeOf("FastVtol")->vtol, 1);
  EXPECT_EQ(PlaneTypeOf("HighAir")->altNoForce, 200.0f);
}

TEST_F(AirplaneTypeTest, TheEnvelopeIsSampledByTheNearestEntryBelowAndMirroredBeyondTheStallAngle) {
  UsePlanes(" class Linear : TestPlane { envelope[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; };");
  const AirplaneType& type = *PlaneTypeOf("Linear");
  const float reference = 100.0f;
  // The angle of attack that makes the effective angle a (2 degrees of
  // incidence are added).
  const auto at = [](float degrees) { return (degrees - 2.0f) * kDegrees; };
  const auto lift = [&](float s, float degrees) { return type.EnvelopeLift(s * reference / 0.8f, at(degrees), reference, 0.0f, 0.0f); };
  const float factor10 = 10.0f * kDegrees * 3.1830988f;
  // s = 0.5: index 4 at fraction 1, entry 5.
  EXPECT_NEAR(lift(0.5f, 10.0f), 5.0f * factor10, 1e-4f);
  // At 1.25 x the reference and beyond: the entry before the last, no angle.
  EXPECT_NEAR(lift(1.0f, 10.0f), 9.0f, 1e-5f);
  EXPECT_NEAR(lift(3.0f, 1.0f), 9.0f, 1e-5f);
  EXPECT_EQ(lift(0.0f, 10.0f), 0.0f);
  // Past 18 degrees the angle mirrors: 20 reads as 16, 40 as nothing.
  EXPECT_NEAR(lift(0.5f, 20.0f), lift(0.5f, 16.0f), 1e-5f);
  EXPECT_EQ(lift(0.5f, 40.0f), 0.0f);
  // The ground effect raises a lift, never a push down.
  EXPECT_NEAR(type.EnvelopeLift(0.5f * reference / 0.8f, at(10.0f), reference, 0.0f, 0.1f), 5.0f * factor10 * 1.1f,
              1e-4f);
  EXPECT_LT(lift(0.5f, -30.0f), 0.0f);
  EXPECT_EQ(type.EnvelopeLift(0.5f * reference / 0.8f, at(-30.0f), reference, 0.0f, 0.1f), lift(0.5f, -30.0f));
}

TEST_F(AirplaneTypeTest, EnvelopesOfFewEntriesGiveFiniteLiftsAndLongOnesAreCut) {
  std::string longEnvelope;
  for (int i = 0; i < 70; ++i) longEnvelope += (i > 0 ? ", " : "") + std::to_string(i);
  UsePlanes(" class Empty : TestPlane { envelope[] = {}; };"
            " class Single : TestPlane { envelope[] = {2}; };"
            " class Long : TestPlane { envelope[] = {" + longEnvelope + "}; };");
  EXPECT_EQ(PlaneTypeOf("Empty")->EnvelopeLift(50.0f, 0.1f, 80.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_EQ(PlaneTypeOf("Single")->EnvelopeLift(50.0f, 0.1f, 80.0f, 0.0f, 0.0f), 2.0f);
  const AirplaneType* const cut = PlaneTypeOf("Long");
  EXPECT_EQ(cut->envelope.Size(), AirplaneType::kMaxEnvelopeEntries);
  EXPECT_EQ(cut->envelope[63], 63.0f);
  EXPECT_EQ(LoggedCount("Long: \"envelope\""), 1);
}

TEST_F(AirplaneTypeTest, TheModelsPointsAndTheHullHitPointAreFound) {
  UsePlanes(" class WithCountermeasures : TestPlane { memoryPointCM[] = {\"cm1\", \"cm2\"}; };");
  const AirplaneType& plain = *PlaneTypeOf("TestPlane");
  EXPECT_EQ(plain.gunPosition.z, 5.0f);
  EXPECT_EQ(plain.leftDustPosition.x, -6.0f);
  EXPECT_EQ(plain.rightRocketPosition.x, 0.0f);
  EXPECT_GE(plain.hitHull, 0);
  EXPECT_EQ(std::vector<int32_t>(plain.TypeCodes().begin(), plain.TypeCodes().end()), std::vector<int32_t>{1});
  ASSERT_EQ(plain.countermeasurePositions.Size(), 1);
  ASSERT_EQ(plain.countermeasureDirections.Size(), 1);
  EXPECT_EQ(plain.countermeasureDirections[0].x, 1.0f);
  const AirplaneType& listed = *PlaneTypeOf("WithCountermeasures");
  ASSERT_EQ(listed.countermeasurePositions.Size(), 2);
  EXPECT_EQ(listed.countermeasurePositions[1].y - listed.countermeasurePositions[0].y, 0.5f);
}

TEST_F(AirplaneTypeTest, PathCostsFollowTheFieldAndTheGradient) {
  UsePlanes();
  const AirplaneType& type = *PlaneTypeOf("TestPlane");
  const float base = 3.6f / 300.0f;
  EXPECT_NEAR(type.FieldCost(0u, false), base, 1e-7f);
  EXPECT_NEAR(type.FieldCost(0x1u, false), base * 0.8f, 1e-7f);
  EXPECT_NEAR(type.FieldCost(0x20u, false), base * 0.9f, 1e-7f);
  EXPECT_NEAR(type.FieldCost(7u << 11, true), base * 2.5f, 1e-7f);
  EXPECT_NEAR(type.FieldCost(3u << 11, true), base * 1.3f, 1e-7f);
  struct Case {
    float gradient;
    float penalty;
  };
  for (const Case c : {Case{0.0f, 1.0f}, Case{0.05f, 1.1f}, Case{-0.12f, 1.2f}, Case{0.2f, 1.3f}, Case{0.3f, 1.6f},
                       Case{0.9f, 2.5f}}) {
    EXPECT_EQ(AirplaneType::GradientPenalty(c.gradient), c.penalty) << c.gradient;
  }
  // v = max(33.3, 62.5) m/s: v x 0.309 x v / 2.
  EXPECT_NEAR(type.ApproachDistance(), 62.500004f * 0.30900648f * 62.500004f * 0.5f, 0.1f);
}

// The obstacle penalty reads the fixed objects of the 5 x 5 cells around
// the asked cell: a cell counts the span from its lowest to its highest
// object point, 100 m of it (d = 1.5) is the penalty, up to 3.
class ObstaclePenaltyTest : public vorn::test::LandscapeFixture {
 protected:
  static constexpr float kCell = 50.0f;

  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    ASSERT_TRUE(landscape_->SetDimensions(16, 16, 16, 16, kCell));
  }
  void TearDown() override {
    for (const Ref<Object>& object : placed_) landscape_->RemoveObject(*object);
    placed_.clear();
    LandscapeFixture::TearDown();
  }
  // A fixed block standing from `bottom` to `top` in the middle of cell (x, z).
  void Block(int x, int z, float bottom, float top) {
    const float half = (top - bottom) * 0.5f;
    Ref<LODShape> shape(new LODShape);
    shape->minMax[0] = Vector3(-1.0f, -half, -1.0f);
    shape->minMax[1] = Vector3(1.0f, half, 1.0f);
    shape->boundingSphere = std::sqrt(2.0f + half * half);
    shapes_.push_back(shape);
    Ref<Object> object(new PlainStaticObject(shape.Get(), {-1, static_cast<int64_t>(placed_.size() + 1)}));
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3((static_cast<float>(x) + 0.5f) * kCell, bottom + half, (static_cast<float>(z) + 0.5f) * kCell);
    object->SetTransform(at);
    landscape_->AddObject(*object, nullptr, nullptr, false);
    placed_.push_back(object);
  }

  Landscape* landscape_ = nullptr;
  std::vector<Ref<LODShape>> shapes_;
  std::vector<Ref<Object>> placed_;
};

TEST_F(ObstaclePenaltyTest, TheTallestCellAroundSetsThePenaltyBetweenOneAndThree) {
  Block(8, 8, 0.0f, 60.0f);     // d = 0.9: no penalty of its own
  Block(3, 8, 0.0f, 10.0f);     // with the next block the cell spans 100 m
  Block(3, 8, 90.0f, 100.0f);
  Block(12, 2, 0.0f, 300.0f);   // d = 4.5, capped
  Block(0, 14, 0.0f, 150.0f);   // a border cell
  Block(15, 14, 0.0f, 120.0f);  // the far border cell
  struct Case {
    const char* where;
    float x;
    float z;
    float penalty;
  };
  const Case cases[] = {
      {"no objects around", 8.0f, 1.0f, 1.0f},
      {"a 60 m tower", 8.0f, 8.0f, 1.0f},
      {"two low blocks spanning 100 m, two cells off", 5.0f, 9.0f, 1.5f},
      {"the same, three cells off", 6.0f, 8.0f, 1.0f},
      {"a 300 m mast", 12.5f, 3.9f, 3.0f},
      {"before the grid: raised to cell 1", -4.0f, 14.0f, 2.25f},
      {"no number: cell 1", std::nanf(""), 14.0f, 2.25f},
      {"beyond the grid: lowered to cell 14", 40.0f, 14.0f, 1.8f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(AirplaneType::ObstaclePenalty(*landscape_, c.x, c.z), c.penalty, 1e-5f) << c.where;
  }
}

}  // namespace
