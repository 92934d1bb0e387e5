// The car's engine under water and the crash sound of a step.

#include "vehicles/ground/car_drowning.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/vehicles/ground/car_fixtures.h"

namespace car_drowning_test {

// The call with 100 steps checks three things at once: when damage falls due, how large it is, and
// that the count then begins again from zero.
TEST(CarDrowning, AnEngineHalfAMetreUnderWaterIsDamagedOnTheServerOnceEveryFiveSeconds) {
  // Any negative count means dry. The first wet step starts it over from zero; added to this
  // lowest value, 0.05 would be lost to rounding and 5 never reached.
  float level = std::numeric_limits<float>::lowest();
  int steps = 0;
  EngineDrowningDamage damage;
  while (!damage.due && steps < 200) {
    damage = CountEngineUnderWater(level, 0.5f, 0.05f, true, 1.0f);
    ++steps;
  }
  ASSERT_TRUE(damage.due);
  // Summed in single precision, 100 steps of 0.05 already pass 5.
  EXPECT_GE(steps, 100);
  EXPECT_LE(steps, 101);
  // 0.00005 a second over 5 s gives 0.00025. The tolerance leaves room for one extra step, worth
  // 0.05 x 0.00005 = 0.0000025.
  EXPECT_NEAR(damage.amount, 0.00025f, 3e-6f) << "min(0.00005, 0.2) times the seconds under water";
  // Depth 0.5 over height 1.0 is a share of 0.5, so the factor is 0.15 + 0.425 = 0.575.
  EXPECT_NEAR(damage.rangeFactor, 0.15f + 0.85f * 0.5f, 1e-6f);
  EXPECT_EQ(level, 0.0f) << "the count restarts";
  int next = 0;
  do {
    damage = CountEngineUnderWater(level, 0.5f, 0.05f, true, 1.0f);
    ++next;
  } while (!damage.due && next < 200);
  EXPECT_GE(next, 100) << "the next damage about 5 s later";
  EXPECT_LE(next, 101);
}

TEST(CarDrowning, AClientCountsAndRestartsButNeverDamages) {
  // One step of 0.05 takes 4.99 past 5, so a single call reaches the restart.
  float level = 4.99f;
  EngineDrowningDamage damage = CountEngineUnderWater(level, 0.5f, 0.05f, false, 1.0f);
  EXPECT_FALSE(damage.due);
  EXPECT_EQ(level, 0.0f);
}

TEST(CarDrowning, DryTimeLowersTheCountUntilItFallsBelowZeroAndAnEngineDeepUnderReachesFurthest) {
  float level = -1.0f;
  CountEngineUnderWater(level, 0.2f, 0.05f, true, 1.0f);
  // Starting at -1, a plain sum would give -0.95; the negative count is dropped first.
  EXPECT_FLOAT_EQ(level, 0.05f);
  // With the call above this makes 80 steps, 4 s in all, which stays under 5 so that no restart
  // disturbs the count.
  for (int i = 0; i < 79; ++i) CountEngineUnderWater(level, 0.2f, 0.05f, true, 1.0f);
  EXPECT_NEAR(level, 4.0f, 1e-4f);
  for (int i = 0; i < 40; ++i) DecayEngineUnderWater(level, 0.05f);
  EXPECT_NEAR(level, 2.0f, 1e-4f);
  // 40 steps would end near zero on either side of it, depending on rounding; the 41st makes sure
  // the count is below.
  for (int i = 0; i < 41; ++i) DecayEngineUnderWater(level, 0.05f);
  const float below = level;
  EXPECT_LT(below, 0.0f);
  DecayEngineUnderWater(level, 0.05f);
  EXPECT_EQ(level, below) << "below zero nothing is counted";

  struct Case {
    float depth;
    float height;
    float range;
  };
  // A depth beyond the height is capped at a factor of 1, and a height of zero gives 1 as well
  // instead of a division by zero.
  for (const Case c : {Case{3.0f, 1.0f, 1.0f}, Case{0.5f, 0.0f, 1.0f}, Case{2000.0f, 1.0f, 1.0f}}) {
    // A count already at 5 makes the very next step due, at 5.05 s.
    float full = 5.0f;
    const EngineDrowningDamage deep = CountEngineUnderWater(full, c.depth, 0.05f, true, c.height);
    EXPECT_FLOAT_EQ(deep.rangeFactor, c.range) << c.depth;
    EXPECT_LE(deep.amount, 0.2f * 5.05f + 1e-5f) << "at most 0.2 a second";
  }
}

// Volume is a tenth of the strongest impulse, capped at 1: 3 gives 0.3, 25 gives 1. On equal
// impulses the later one wins. When the middle one wins, the materials pick the kind by their
// whole parts, again with the later on a tie: 2.7 and 2.2 both count as 2, so the second gives 5.
TEST(CarCrashSound, TheStrongestImpulseAndTheMaterialsTouchedChooseTheSound) {
  struct Case {
    float impulse[3];
    float materials[3];
    // Checked apart from the kind, because kind 0 comes both with silence and with a sounding hit
    // whose materials all stay below 1.
    bool sounds;
    int32_t kind;
    float volume;
  };
  const Case cases[] = {
      {{3.0f, 3.0f, 1.0f}, {0.0f, 2.0f, 0.0f}, true, 5, 0.3f},
      {{3.0f, 1.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, true, 2, 0.3f},
      {{5.0f, 1.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, true, 1, 0.5f},
      {{1.9f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, 0, 0.0f},
      {{0.0f, 25.0f, 0.0f}, {3.0f, 1.0f, 1.0f}, true, 4, 1.0f},
      {{0.0f, 4.0f, 0.0f}, {2.7f, 2.2f, 0.4f}, true, 5, 0.4f},
      {{0.0f, 4.0f, 0.0f}, {0.9f, 0.5f, 0.3f}, true, 0, 0.4f},
      {{0.0f, 4.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, true, 6, 0.4f},
      {{0.0f, 4.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1e30f, 0.0f}, true, 5, 0.4f},
  };
  for (const Case& c : cases) {
    const CrashSoundChoice choice = ChooseCarCrashSound(c.impulse, c.materials);
    EXPECT_EQ(choice.sounds, c.sounds) << c.impulse[0] << " " << c.impulse[1] << " " << c.impulse[2];
    EXPECT_EQ(choice.kind, c.kind) << c.impulse[0] << " " << c.impulse[1] << " " << c.impulse[2];
    EXPECT_FLOAT_EQ(choice.volume, c.volume) << c.impulse[0] << " " << c.impulse[1] << " " << c.impulse[2];
  }
}

class DrownedCarTest : public ground_test::CarTest {
 protected:
  DrownedCarTest() {
    UseCars(" class TestCar : CarBase { scope = 2; model = \"data\\car\"; };");
    AddFlatGround();
  }
};

TEST_F(DrownedCarTest, ADrownedEngineStopsAtTheNextStepWhenStartedAgain) {
  Car& car = MakeCar("TestCar");
  car.TransportState().fuel = 50.0f;
  car.waterDrown = true;
  car.EngineOn();
  // One period is exactly one step of the loop in Drive, so the engine has to stop within it.
  Drive(car, Car::kPeriod);
  EXPECT_TRUE(car.engineOff);
  EXPECT_TRUE(car.pilotBrake);
  // Fuel and car stay the same; the flag alone separates this start from the last.
  car.waterDrown = false;
  EXPECT_TRUE(car.EngineOn()) << "the same car starts while its engine is dry";
  Drive(car, Car::kPeriod);
  EXPECT_FALSE(car.engineOff);
}

}  // namespace car_drowning_test
