/*
 * Checks how a land vehicle's type is filled from its config class and its model. Each test writes
 * a few classes, loads a type by name through LandType and compares the fields, while Reported
 * searches the messages recorded during loading. Together they cover inherited and optional keys,
 * missing required keys, unusable numbers, and positions taken from the model's points. The slot
 * table must be installed before a type is loaded, because slot names become ids through it.
 */
#include "vehicles/ground/tank_or_car_type.h"

#include <gtest/gtest.h>

#include <string>

#include "entities/proxy_types.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"

namespace {

using ground_test::TankOrCarTest;

// Slot ids by name: "Battery" 5, "Belt" 6.
class TestSlots : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override {
    const std::string text = name != nullptr ? name : "";
    if (text == "Battery") return 5;
    if (text == "Belt") return 6;
    return -1;
  }
};

class TankOrCarTypeTest : public TankOrCarTest {
 protected:
  // Base and members are ready when this body runs, and the test body that loads types comes
  // later, so lookups find this table; the destructor removes it while slots_ is still alive.
  TankOrCarTypeTest() { InstallInventorySlots(&slots_); }
  ~TankOrCarTypeTest() override { InstallInventorySlots(nullptr); }

  TestSlots slots_;
};

TEST_F(TankOrCarTypeTest, TheKeysAreReadAndOptionalOnesKeepTheirDefaults) {
  UseLandVehicles(
      " class Plain : TankOrCarBase { scope = 2; };"
      " class Full : TankOrCarBase { scope = 2; canFloat = 1; electricConsumptionIgnition = 5;"
      "   batterySlot = \"Battery\"; engineBeltSlot = \"Belt\";"
      "   oilLeakDebit[] = {0, 0.1, 1, 0.5}; brakeFluidForceCoef[] = {0, 0.2, 1, 1};"
      "   damageFromOil[] = {0, 0.05, 0.2, 0}; damageFromCoolant[] = {0, 0.02};"
      "   brakeFluidLeakDebit[] = {\"x\", \"y\"}; };"
      " class Unknown : TankOrCarBase { scope = 2; batterySlot = \"Nowhere\"; engineBeltSlot = "
      "\"\"; };");
  // Plain sets nothing but its scope, so the required values checked here are inherited from the
  // base class.
  const TankOrCarType* const plain = LandType("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->canFloat);
  EXPECT_FLOAT_EQ(plain->defaultThrust, 0.6f);
  EXPECT_FLOAT_EQ(plain->gentleThrust, 0.3f);
  EXPECT_FLOAT_EQ(plain->rpmMin, 800.0f);
  EXPECT_FLOAT_EQ(plain->rpmMax, 6000.0f);
  EXPECT_FLOAT_EQ(plain->brakeFluidCapacity, 1.0f);
  EXPECT_FLOAT_EQ(plain->oilCapacity, 4.0f);
  EXPECT_FLOAT_EQ(plain->coolantCapacity, 6.0f);
  EXPECT_EQ(plain->leftDustEffect, "LeftDust");
  EXPECT_EQ(plain->rightWaterEffect, "RightWater");
  EXPECT_EQ(plain->electricPowerResName, "power");
  EXPECT_FLOAT_EQ(plain->electricConsumptionEngine, 1.0f);
  EXPECT_FLOAT_EQ(plain->electricConsumptionLights, 2.0f);
  EXPECT_FLOAT_EQ(plain->electricOutputEngine, 3.0f);
  // Optional keys that are absent fall back to 0 for a rate and to -1 for a slot.
  EXPECT_EQ(plain->electricConsumptionIgnition, 0.0f);
  EXPECT_EQ(plain->batterySlot, -1);
  EXPECT_EQ(plain->engineBeltSlot, -1);
  // Absent curves are empty and answer their default: 1 for the brake
  // force, 0 for the leaks and the damage.
  EXPECT_EQ(plain->oilLeakDebit.Xs().size(), 0u);
  EXPECT_EQ(plain->oilLeakDebit.Evaluate(0.5f), 0.0f);
  EXPECT_EQ(plain->brakeFluidForceCoef.Evaluate(0.0f), 1.0f);
  EXPECT_EQ(plain->damageFromCoolant.Evaluate(0.0f), 0.0f);
  EXPECT_EQ(plain->cameraOffset, (Vector3{0.0f, 0.0f, 0.0f}));
  // The base class has every key this type requires.
  for (const char* key :
       {"canFloat", "defaultThrust", "gentleThrust", "rpmMin", "rpmMax", "brakeFluidCapacity",
        "oilCapacity", "coolantCapacity", "leftDustEffect", "rightDustEffect", "leftWaterEffect",
        "rightWaterEffect", "tracksSpeed", "electricPowerResName", "electricConsumptionEngine",
        "electricConsumptionLights", "electricOutputEngine"}) {
    // The key is matched as the last part of a quoted path, for example .rpmMin', so a message
    // about a longer name that merely starts with it does not count.
    EXPECT_FALSE(Reported(std::string(".") + key + "'")) << key;
  }

  const TankOrCarType* const full = LandType("Full");
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->canFloat);
  EXPECT_FLOAT_EQ(full->electricConsumptionIgnition, 5.0f);
  EXPECT_EQ(full->batterySlot, 5);
  EXPECT_EQ(full->engineBeltSlot, 6);
  // Values between two points are interpolated in a straight line: halfway from 0.1 to 0.5 is 0.3,
  // and on the next line halfway from 0.2 to 1 is 0.6.
  EXPECT_FLOAT_EQ(full->oilLeakDebit.Evaluate(0.5f), 0.3f);
  EXPECT_FLOAT_EQ(full->brakeFluidForceCoef.Evaluate(0.5f), 0.6f);
  // 0.1 is halfway to the point at 0.2, where the damage has fallen from 0.05 to 0, hence 0.025.
  EXPECT_FLOAT_EQ(full->damageFromOil.Evaluate(0.1f), 0.025f);
  // The curve has a single point at 0, and an x beyond the last point keeps that point's value.
  EXPECT_FLOAT_EQ(full->damageFromCoolant.Evaluate(3.0f), 0.02f);
  // An array with no usable pair is the single default point.
  ASSERT_EQ(full->brakeFluidLeakDebit.Xs().size(), 1u);
  EXPECT_EQ(full->brakeFluidLeakDebit.Evaluate(1.0f), 0.0f);

  const TankOrCarType* const unknown = LandType("Unknown");
  ASSERT_NE(unknown, nullptr);
  // A name the slot table does not know gives the same -1 as a key that is absent.
  EXPECT_EQ(unknown->batterySlot, -1);
  EXPECT_EQ(unknown->engineBeltSlot, -1);
}

TEST_F(TankOrCarTypeTest, MissingRequiredKeysAreReportedAndReadAsZero) {
  // Bare derives from VehicleBase instead of TankOrCarBase, so it inherits none of the land
  // vehicle keys and has to name its simulation itself.
  UseLandVehicles(" class Bare : VehicleBase { scope = 2; simulation = \"testtankorcar\"; };");
  const TankOrCarType* const bare = LandType("Bare");
  // Missing keys do not stop the load: the type still exists, with 0 for numbers and empty text
  // for names.
  ASSERT_NE(bare, nullptr);
  for (const char* key : {"canFloat", "rpmMax", "oilCapacity", "tracksSpeed",
                          "electricPowerResName", "electricOutputEngine", "rightWaterEffect"}) {
    EXPECT_TRUE(Reported(key)) << key;
  }
  EXPECT_FALSE(Reported("electricConsumptionIgnition")) << "optional";
  EXPECT_FALSE(Reported("batterySlot")) << "optional";
  EXPECT_EQ(bare->rpmMax, 0.0f);
  EXPECT_EQ(bare->tracksSpeed, 0.0f);
  EXPECT_TRUE(bare->electricPowerResName.IsEmpty());
}

TEST_F(TankOrCarTypeTest, NegativeOrNonNumericCapacitiesRatesAndLeaksReadAsZeroWithOneLine) {
  // 1e39 is above the largest float, about 3.4e38, so it counts as no number, just as -4 counts as
  // no capacity. The brake fluid capacity is left to the base class to show that a good value
  // beside the bad ones is untouched.
  UseLandVehicles(
      " class Broken : TankOrCarBase { scope = 2; oilCapacity = -4; coolantCapacity = 1e39;"
      "   electricConsumptionIgnition = -1; electricOutputEngine = -3;"
      "   coolantLeakDebit[] = {0, -0.5, 1, 0.25}; };");
  const TankOrCarType* const broken = LandType("Broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->oilCapacity, 0.0f);
  EXPECT_EQ(broken->coolantCapacity, 0.0f);
  EXPECT_EQ(broken->electricConsumptionIgnition, 0.0f);
  EXPECT_EQ(broken->electricOutputEngine, 0.0f);
  EXPECT_FLOAT_EQ(broken->brakeFluidCapacity, 1.0f);
  // Only the bad value within a curve is replaced: -0.5 at damage 0 becomes 0, while the 0.25 at
  // damage 1 stays.
  EXPECT_EQ(broken->coolantLeakDebit.Evaluate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(broken->coolantLeakDebit.Evaluate(1.0f), 0.25f);
  EXPECT_EQ(recorder_.Calls().size() > 0, true);
  // The five keys share one message, and its text is matched as a whole. Their order is not the
  // order in the config above, where the leak curve comes last, so a change in the order of the
  // checks would fail here.
  EXPECT_TRUE(Reported(
      "Broken: negative or no numbers read as 0: oilCapacity, coolantCapacity, coolantLeakDebit, "
      "electricConsumptionIgnition, electricOutputEngine"));
}

// Memory points for the missile, two countermeasure launchers, an exhaust
// and the water sprays; the hit-points level's "engine" selection. The
// visual and geometry boxes are centred, so model space is as written.
constexpr const char* kArmedModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3], "selection": "body"}]},
    {"resolution": "hitpoints", "points": {"engine": [[1.4, 0.2, 0], [1.6, 0.4, 0]]}},
    {"resolution": "geometry", "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3], "selection": "component01"}],
     "mass": 1000.0},
    {"resolution": "memory", "points": {"bound": [0, 0, 0], "missile_beg": [0, 1, 2], "missile_end": [0, 1, 0],
      "cm1": [1, 1, 0], "cm1_dir": [2, 1, 0], "cm2": [-1, 1, 0], "exhaust": [0, 0.5, -2],
      "exhaust_dir": [0, 0.5, -3], "water_l": [-1, 0, 0], "water_r": [1, 0, 0]}}
  ]
})";

TEST_F(TankOrCarTypeTest, TheModelGivesLaunchPointsExhaustsAndTheEnginePosition) {
  EnterModel("data\\armed", kArmedModel);
  // PlainCar gets a model with the same points but names none of them in its class, so its
  // defaults come from the missing keys and not from missing points.
  EnterModel("data\\plain_car", kArmedModel);
  UseLandVehicles(
      " class Armed : TankOrCarBase { scope = 2; model = \"data\\armed\";"
      "   memoryPointMissile[] = {\"ignored\", \"missile_beg\"}; memoryPointMissileDir = "
      "\"missile_end\";"
      "   memoryPointCM[] = {\"cm1\", \"cm2\"}; memoryPointCMDir[] = {\"cm1_dir\", \"missing\"};"
      "   memoryPointsLeftWaterEffect = \"water_l\"; memoryPointsRightWaterEffect = \"nowhere\";"
      "   class HitPoints { class HitEngine { name = \"engine\"; armor = 1; material = -1; "
      "passThrough = 1; }; };"
      "   class Exhausts { class Exhaust1 { position = \"exhaust\"; direction = \"exhaust_dir\"; "
      "effect = \"Smoke\"; };"
      "     class Exhaust2 { position = \"no_such_point\"; direction = \"exhaust_dir\"; effect = "
      "\"Smoke\"; }; }; };"
      " class PlainCar : TankOrCarBase { scope = 2; model = \"data\\plain_car\"; };");
  const TankOrCarType* const armed = LandType("Armed");
  ASSERT_NE(armed, nullptr);
  // The launch position is the middle between the named ends: z = (2 + 0) / 2 = 1. The begin point
  // is the second entry of its array. The direction runs from end to begin, (0, 0, 2), and is
  // scaled to length 1.
  EXPECT_EQ(armed->missilePos, (Vector3{0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(armed->missileDir, (Vector3{0.0f, 0.0f, 1.0f}));
  ASSERT_EQ(armed->cmPositions.Size(), 2);
  EXPECT_EQ(armed->cmPositions[1], (Vector3{-1.0f, 1.0f, 0.0f}));
  ASSERT_EQ(armed->cmDirections.Size(), 2);
  // A countermeasure direction is the named point itself and not its offset from the launcher:
  // cm1_dir lies at (2, 1, 0), while the offset from cm1 would be (1, 0, 0).
  EXPECT_EQ(armed->cmDirections[0], (Vector3{2.0f, 1.0f, 0.0f}));
  // A direction point that is not in the model gives a zero vector but keeps its place, so
  // positions and directions still match by index.
  EXPECT_EQ(armed->cmDirections[1], (Vector3{0.0f, 0.0f, 0.0f}));
  // The exhaust whose point is missing is left out.
  ASSERT_EQ(armed->exhausts.Size(), 1);
  EXPECT_EQ(armed->exhausts[0].position, (Vector3{0.0f, 0.5f, -2.0f}));
  // An exhaust's direction, by contrast, is an offset: z goes from -2 at its position to -3 at its
  // direction point, giving -1.
  EXPECT_EQ(armed->exhausts[0].direction, (Vector3{0.0f, 0.0f, -1.0f}));
  EXPECT_EQ(armed->exhausts[0].effect, "Smoke");
  EXPECT_EQ(armed->leftWaterEffectPos, (Vector3{-1.0f, 0.0f, 0.0f}));
  // The named point is not in the model, and the position stays at the origin.
  EXPECT_EQ(armed->rightWaterEffectPos, (Vector3{0.0f, 0.0f, 0.0f}));
  EXPECT_GE(armed->hitEngine, 0);
  EXPECT_EQ(armed->hitOil, -1);
  // The centre of the engine selection's box.
  EXPECT_NEAR(armed->enginePos.x, 1.5f, 1e-6f);
  EXPECT_NEAR(armed->enginePos.y, 0.3f, 1e-6f);

  const TankOrCarType* const plain = LandType("PlainCar");
  ASSERT_NE(plain, nullptr);
  // No launcher points: one at the origin pointing along x.
  ASSERT_EQ(plain->cmPositions.Size(), 1);
  EXPECT_EQ(plain->cmPositions[0], (Vector3{0.0f, 0.0f, 0.0f}));
  ASSERT_EQ(plain->cmDirections.Size(), 1);
  EXPECT_EQ(plain->cmDirections[0], (Vector3{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(plain->exhausts.Size(), 0);
  // No engine hit point: the centre of the geometry.
  EXPECT_EQ(plain->hitEngine, -1);
  // The geometry box reaches equally far both ways on each axis, for instance from -2 to 2 along
  // x, so its centre is the origin.
  EXPECT_EQ(plain->enginePos, (Vector3{0.0f, 0.0f, 0.0f}));
}

}  // namespace
