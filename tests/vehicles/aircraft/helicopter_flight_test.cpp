// The helicopter's flight model without a body and without a pilot layer:
// the motion left alone, the autorotating rotor, the collective's caps,
// the cyclic's stored wish, a shot-off tail rotor, a broken engine, and a
// step with a wish that is no number.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/vehicles/aircraft/helicopter_fixtures.h"

namespace helicopter_flight_test {
namespace {

using aircraft_test::HelicopterTest;

constexpr float kStep = 0.05f;

class HelicopterFlightTest : public HelicopterTest {
 protected:
  HelicopterFlightTest() { UseHelis(); }

  // A helicopter in the air at 100 m, rotor at the speed given.
  HelicopterAuto& Airborne(float rotorSpeed) {
    HelicopterAuto& helicopter = MakeHeli();
    PlaceAt(helicopter, 100.0f);
    helicopter.engineOff = false;
    helicopter.rotorSpeedWanted = rotorSpeed;
    helicopter.HeliState().rotorSpeed = rotorSpeed;
    helicopter.SetLandContact(false);
    helicopter.WakeUp();
    return helicopter;
  }
  static void SetSpeed(HelicopterAuto& helicopter, const Vector3& speed) {
    helicopter.HeliState().SetSpeed(speed);
    helicopter.HeliState().SetModelSpeed(speed);
  }
  static void Steps(HelicopterAuto& helicopter, int count) {
    for (int i = 0; i < count; ++i) helicopter.FlightModelStep(kStep, 0);
  }
};

TEST_F(HelicopterFlightTest, WithoutABodyTheHelicopterMovesOnAsItMoved) {
  HelicopterAuto& helicopter = Airborne(1.0f);
  helicopter.mainRotorWanted = 0.8f;
  helicopter.cyclicForwardWanted = 1.0f;
  helicopter.backRotorWanted = 1.0f;
  const Vector3 speed(3.0f, -1.0f, 12.0f);
  SetSpeed(helicopter, speed);
  helicopter.SetAngularVelocity(Vector3(0.0f, 0.2f, 0.0f), helicopter.HeliState().Orientation());
  const Vector3 start = helicopter.HeliState().Position();
  Steps(helicopter, 20);
  // The step's push was there, but nothing took it.
  EXPECT_GT(helicopter.LastForce().SquaredSize(), 0.0f);
  EXPECT_EQ(helicopter.HeliState().Speed(), speed);
  EXPECT_NEAR(helicopter.AngularVelocity().y, 0.2f, 1e-5f);
  EXPECT_NEAR((helicopter.HeliState().Position() - start).Size(), speed.Size() * 20 * kStep, 0.05f);
}

TEST_F(HelicopterFlightTest, TheRotorFollowsItsWishOrAutorotatesInAPowerlessDescent) {
  struct Case {
    const char* what;
    float wanted;
    float sink;
    bool onLand;
    float expectedChange;  // per step
  };
  const Case cases[] = {
      // (sink - 2) / 8 = 1 is the spin it reaches for, at 0.04 a second of
      // difference.
      {"autorotating at 10 m/s", 0.0f, 10.0f, false, (1.0f - 0.2f) * 0.04f * kStep},
      {"a slow descent spins down", 0.0f, 1.0f, false, -0.025f * kStep},
      {"on land it spins down", 0.0f, 10.0f, true, -0.025f * kStep},
      {"spinning up at most 0.05 a second", 1.0f, 0.0f, false, 0.05f * kStep},
  };
  for (const Case& c : cases) {
    HelicopterAuto& helicopter = Airborne(0.2f);
    helicopter.rotorSpeedWanted = c.wanted;
    helicopter.HeliState().mainRotor = 0.0f;
    helicopter.mainRotorWanted = 0.0f;
    SetSpeed(helicopter, Vector3(0.0f, -c.sink, 0.0f));
    helicopter.SetLandContact(c.onLand);
    Steps(helicopter, 1);
    EXPECT_NEAR(helicopter.HeliState().rotorSpeed - 0.2f, c.expectedChange, 1e-6f) << c.what;
  }
}

TEST_F(HelicopterFlightTest, TheCollectiveStaysWithinTheRotorsSpinAndAboveMinusTwoTenths) {
  HelicopterAuto& helicopter = Airborne(0.5f);
  helicopter.mainRotorWanted = 2.0f;
  Steps(helicopter, 60);
  EXPECT_FLOAT_EQ(helicopter.HeliState().mainRotor, 0.5f);
  EXPECT_FLOAT_EQ(helicopter.GetMainRotorLag(), 1.5f);
  helicopter.mainRotorWanted = -1.0f;
  Steps(helicopter, 100);
  EXPECT_FLOAT_EQ(helicopter.HeliState().mainRotor, -0.2f);
}

TEST_F(HelicopterFlightTest, TheCyclicAsideWishIsStoredWithinTwoAndTheStickWithinOne) {
  HelicopterAuto& helicopter = Airborne(1.0f);
  helicopter.cyclicAsideWanted = 5.0f;
  Steps(helicopter, 10);
  EXPECT_EQ(helicopter.cyclicAsideWanted, 2.0f);
  EXPECT_EQ(helicopter.HeliState().cyclicAside, 1.0f);
}

TEST_F(HelicopterFlightTest, AShotOffTailRotorNeitherTurnsNorAnswersItsControl) {
  const auto yawAfter = [this](float tailDamage, float backRotorWanted, float* tailTurn) {
    HelicopterAuto& helicopter = Airborne(1.0f);
    helicopter.SetHitValueRaw(helicopter.Type().hitBackRotor, tailDamage);
    helicopter.backRotorWanted = backRotorWanted;
    const float before = helicopter.HeliState().backRotorPosition;
    Steps(helicopter, 4);
    *tailTurn = helicopter.HeliState().backRotorPosition - before;
    return helicopter.LastTorque().y;
  };
  float turn = 0.0f;
  const auto* const type = static_cast<const HelicopterType*>(Type("TestHeli"));
  ASSERT_NE(type, nullptr);
  ASSERT_GE(type->hitBackRotor, 0);
  const float intactLeft = yawAfter(0.0f, -1.0f, &turn);
  const float intactRight = yawAfter(0.0f, 1.0f, &turn);
  EXPECT_GT(turn, 0.0f);
  EXPECT_GT(std::fabs(intactLeft - intactRight), 1000.0f);
  const float brokenLeft = yawAfter(1.0f, -1.0f, &turn);
  const float brokenRight = yawAfter(1.0f, 1.0f, &turn);
  EXPECT_EQ(turn, 0.0f);
  EXPECT_FLOAT_EQ(brokenLeft, brokenRight);
  // The main rotor's torque turns it unopposed.
  EXPECT_NE(brokenLeft, 0.0f);
}

TEST_F(HelicopterFlightTest, ABrokenEngineTakesTheRotorsWishEveryStep) {
  for (const auto& [damage, wishKept] : {std::pair{0.89f, true}, std::pair{0.9f, false}}) {
    HelicopterAuto& helicopter = Airborne(1.0f);
    helicopter.SetHitValueRaw(helicopter.Type().hitEngine, damage);
    Steps(helicopter, 1);
    EXPECT_EQ(helicopter.rotorSpeedWanted, wishKept ? 1.0f : 0.0f) << damage;
    helicopter.rotorSpeedWanted = 1.0f;
    Steps(helicopter, 1);
    EXPECT_EQ(helicopter.rotorSpeedWanted, wishKept ? 1.0f : 0.0f) << damage;
  }
}

TEST_F(HelicopterFlightTest, AWishThatIsNoNumberLeavesTheHelicopterAsItWasAndSaysSoOnce) {
  HelicopterAuto& helicopter = Airborne(1.0f);
  SetSpeed(helicopter, Vector3(0.0f, 0.0f, 10.0f));
  Steps(helicopter, 1);
  helicopter.mainRotorWanted = std::nanf("");
  const Vector3 position = helicopter.HeliState().Position();
  const float collective = helicopter.HeliState().mainRotor;
  Steps(helicopter, 3);
  EXPECT_EQ(helicopter.HeliState().Position(), position);
  EXPECT_EQ(helicopter.HeliState().mainRotor, collective);
  EXPECT_TRUE(std::isfinite(helicopter.HeliState().rotorSpeed));
  EXPECT_EQ(LoggedCount("are no number"), 1);
}

}  // namespace
}  // namespace helicopter_flight_test
