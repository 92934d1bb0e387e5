// The car type's keys: the steering angle and its rates, the suspension's
// damping shares, the top speed from the gearing, the messages of missing
// tyre curves, the wheel hit points, the number plate's faces and the
// animation source names.

#include "vehicles/ground/car_type.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "tests/vehicles/ground/car_fixtures.h"

namespace {

using ground_test::CarTest;

// CarTest supplies the whole setup; this class only gives these tests a suite name of their own.
class CarTypeTest : public CarTest {};

// The rates are a curve of pairs: x stays as written and y is divided by the maximum angle, so
// readers of the curve must multiply by steeringAngleMax to get back an angle a second.
TEST_F(CarTypeTest, SteeringIsReadInDegreesAndItsRatesAsFractionsOfTheMaximum) {
  UseCars(" class Steered : CarBase { scope = 2; model = \"data\\car\"; turnIncreaseSpeed[] = {0, 30, 50, 60}; };");
  const CarType* const type = CarTypeOf("Steered");
  ASSERT_NE(type, nullptr);
  // The maximum is stored in radians: 30 degrees is pi / 6, or 0.5235988. The text of Steered sets
  // no angle, so the 30 degrees is inherited.
  EXPECT_NEAR(type->steeringAngleMax, 0.5235988f, 1e-6f);
  // 60 degrees a second over a 30 degree maximum: twice the maximum a second.
  ASSERT_EQ(type->turnIncreaseSpeed.Xs().size(), 2u);
  EXPECT_FLOAT_EQ(type->turnIncreaseSpeed.Xs()[1], 50.0f);
  EXPECT_NEAR(type->turnIncreaseSpeed.Ys()[1], 2.0f, 1e-5f);
  // At x 0 the array asks for 30 degrees a second, and 30 / 30 is 1.
  EXPECT_NEAR(type->turnIncreaseSpeed.Evaluate(0.0f), 1.0f, 1e-5f);
}

// Both damping shares are clamped when the type is read, so code that uses them can count on a
// value from 0 to 1 whatever the configuration says.
TEST_F(CarTypeTest, SuspensionDampingSharesAreCutToZeroToOne) {
  struct Case {
    const char* name;
    const char* value;
    float stored;
  };
  // The value is kept as text because it is pasted into the configuration. 1.7 is stored as 1,
  // -0.2 as 0, and 0.4 passes unchanged, which shows that the clamp leaves good values alone.
  const Case cases[] = {{"Stiff", "1.7", 1.0f}, {"Negative", "-0.2", 0.0f}, {"Within", "0.4", 0.4f}};
  std::string classes;
  for (const Case& c : cases) {
    // The classes are joined into one text and read by a single UseCars call; the second loop then
    // looks each one up by its name. Both keys get the same value, so one expected number serves
    // both.
    classes += std::string(" class ") + c.name + " : CarBase { scope = 2; model = \"data\\car\"; suspensionCompression = " +
               c.value + "; suspensionDamping = " + c.value + "; };";
  }
  UseCars(classes);
  for (const Case& c : cases) {
    const CarType* const type = CarTypeOf(c.name);
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_FLOAT_EQ(type->suspensionCompression, c.stored) << c.value;
    EXPECT_FLOAT_EQ(type->suspensionDamping, c.stored) << c.value;
  }
}

// The text gives no speedRanges, so the speed of a gear has to come from the wheel's size, the
// highest rpm and the gear's ratio.
TEST_F(CarTypeTest, TheTopGearGivesTheTopSpeed) {
  // A 0.35 m wheel: circumference 2 pi 0.35.
  UseCars(
      " class Fast : CarBase { scope = 2; model = \"data\\car\"; wheelCircumference = 2.1991149;"
      "   class ManualTransmission { timeToCoupleClutch = 0.3; timeToUncoupleClutch = 0.2;"
      "     rpmRange[] = {800, 6000}; finalGearRatios[] = {-4, 2, 1, 0.5}; }; };");
  const CarType* const type = CarTypeOf("Fast");
  ASSERT_NE(type, nullptr);
  // A transmission without speed ranges loads only if it is given a wheel radius, so a pointer
  // here also shows that a radius reached it.
  ASSERT_NE(type->manualTransmission, nullptr);
  // 2.1991149 m a turn at 6000 rpm is 219.9 m/s; divided by the top gear's ratio of 0.5 that is
  // 439.8 m/s, or 1583.4 km/h. The speed is therefore in km/h, and the last ratio in the array
  // decides it.
  EXPECT_NEAR(type->Values().maxSpeed, 1583.4f, 0.1f);
  // The rpm limits of the type follow the rpmRange of a transmission that loaded.
  EXPECT_FLOAT_EQ(type->rpmMin, 800.0f);
  EXPECT_FLOAT_EQ(type->rpmMax, 6000.0f);
}

// One ratio is too few, as reverse and at least one forward gear are needed. The car type must
// still load, without a transmission, and the refusal must be reported under the class name.
TEST_F(CarTypeTest, AnUnusableTransmissionKeepsTheClassRpmRange) {
  UseCars(
      " class Broken : CarBase { scope = 2; model = \"data\\car\"; rpmMin = 700; rpmMax = 5000;"
      "   class ManualTransmission { timeToCoupleClutch = 0.3; timeToUncoupleClutch = 0.2;"
      "     rpmRange[] = {800, 6000}; finalGearRatios[] = {-4}; }; };");
  const CarType* const type = CarTypeOf("Broken");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->manualTransmission, nullptr);
  // 5000 is the class's own rpmMax. A value of 6000 would mean that the rpmRange of the refused
  // transmission had leaked into the type.
  EXPECT_FLOAT_EQ(type->rpmMax, 5000.0f);
  EXPECT_TRUE(Reported("Broken: the ManualTransmission class is not usable"));
}

// Two degrees of absence are told apart: no friction class at all gives one general message, while
// a class that lacks single curves gives a message that names the missing curve.
TEST_F(CarTypeTest, MissingTyreCurvesAreReportedAndReadAsZero) {
  // In NoFriction the key exists but is a plain number, not a class, and this counts as no
  // definition at all.
  UseCars(
      " class NoFriction : CarBase { scope = 2; model = \"data\\car\"; anisotropicFriction = 0; };"
      " class HalfFriction : CarBase { scope = 2; model = \"data\\car\";"
      "   class anisotropicFriction { longitudinalFront[] = {0, 1}; }; };");
  const CarType* const none = CarTypeOf("NoFriction");
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(Reported("Car type NoFriction is missing any definition of anisotropic friction. All values get "
                       "intialized to 0 by default."));
  // A missing curve can still be evaluated and answers 0, so callers need no test for presence.
  for (const LinCurve1D& curve : none->tyreCurves) EXPECT_FLOAT_EQ(curve.Evaluate(10.0f), 0.0f);
  const CarType* const half = CarTypeOf("HalfFriction");
  ASSERT_NE(half, nullptr);
  EXPECT_TRUE(Reported("Car type HalfFriction is missing the lateralBack value for anisotropic friction. Intialized "
                       "to 0.00 by default."));
  // The one curve that HalfFriction does define must not be named among the missing ones.
  EXPECT_FALSE(Reported("missing the longitudinalFront value"));
  // The array {0, 1} is a single point with x 0 and y 1. A curve of one point is constant, so it
  // still answers 1 at x 10.
  EXPECT_FLOAT_EQ(half->tyreCurves[CarType::kLongitudinalFront].Evaluate(10.0f), 1.0f);
}

// The radius has two sources: the curve over damage where the class gives one, and otherwise the
// circumference divided by 2 pi.
TEST_F(CarTypeTest, WheelRadiusFollowsTheDamageCurveAndResetsTheCircumference) {
  UseCars(
      " class Plain : CarBase { scope = 2; model = \"data\\car\"; };"
      " class Flattening : CarBase { scope = 2; model = \"data\\car\"; wheelRadiusByDamage[] = {0, 0.4, 1, 0.25}; };");
  const CarType* const plain = CarTypeOf("Plain");
  ASSERT_NE(plain, nullptr);
  // Without a curve the damage of 0.7 changes nothing: the inherited circumference of 2.2 gives a
  // radius of about 0.350.
  EXPECT_NEAR(plain->WheelRadius(0.7f), 2.2f / 6.2831853f, 1e-6f);
  const CarType* const flattening = CarTypeOf("Flattening");
  ASSERT_NE(flattening, nullptr);
  EXPECT_FLOAT_EQ(flattening->WheelRadius(1.0f), 0.25f);
  // The curve's radius at damage 0 is 0.4, so the circumference becomes 2 pi * 0.4, about 2.513,
  // in place of the inherited 2.2. Radius and circumference thus agree for an undamaged wheel.
  EXPECT_NEAR(flattening->wheelCircumference, 6.2831853f * 0.4f, 1e-5f);
}

TEST_F(CarTypeTest, TheFourWheelsHaveTheirHitPoints) {
  UseCars(" class Plain : CarBase { scope = 2; model = \"data\\car\"; };");
  const CarType* const type = CarTypeOf("Plain");
  ASSERT_NE(type, nullptr);
  // The order is fixed and not that of the numbers in the names: wheels 0 and 1 take hitWheel21
  // and hitWheel22, wheels 2 and 3 take hitWheel11 and hitWheel12. Code that indexes
  // wheelHitPoints relies on it.
  EXPECT_EQ(type->wheelHitPoints[0], type->hitWheel21);
  EXPECT_EQ(type->wheelHitPoints[1], type->hitWheel22);
  EXPECT_EQ(type->wheelHitPoints[2], type->hitWheel11);
  EXPECT_EQ(type->wheelHitPoints[3], type->hitWheel12);
  // Without this check the equalities above would also pass if both sides were -1, the value for a
  // hit point that was not found.
  for (const int32_t hit : type->wheelHitPoints) EXPECT_GE(hit, 0);
  EXPECT_EQ(type->hitGlass1, -1);
  EXPECT_EQ(std::vector<int32_t>(type->TypeCodes().begin(), type->TypeCodes().end()),
            (std::vector<int32_t>{14, 15, 16, 17}));
}

// The plate faces are those of the polygons of the named selection, per
// level; a class without plates, or one naming no selection, has none.
TEST_F(CarTypeTest, TheNumberPlateShowsOnTheFacesOfItsSelection) {
  UseCars(" class Plated : CarBase { scope = 2; model = \"data\\car\";"
          "   class PlateInfos { name = \"body\"; color[] = {0.1, 0.2, 0.3, 1}; }; };"
          " class Unplated : CarBase { scope = 2; model = \"data\\car\"; class PlateInfos { name = \"\"; color[] = {0, 0, 0, 1}; }; };"
          " class Plain : CarBase { scope = 2; model = \"data\\car\"; };");
  for (const char* name : {"Plated", "Unplated", "Plain"}) {
    SCOPED_TRACE(name);
    // CarTypeOf hands out a const type, but InitLevel and DeinitLevel change it, so the test has
    // to cast the const away.
    auto* const type = const_cast<CarType*>(CarTypeOf(name));
    ASSERT_NE(type, nullptr);
    // The faces belong to a loaded level: they are there after InitLevel(0) and gone again after
    // DeinitLevel(0).
    type->InitLevel(0);
    const std::span<const PlateFace> faces = type->plateInfos.Faces(0);
    if (std::string(name) != "Plated") {
      EXPECT_TRUE(faces.empty());
      continue;
    }
    EXPECT_EQ(type->plateInfos.Name(), "body");
    // Green is the second entry of color[]. As the first three entries differ, a mix-up in their
    // order would show here.
    EXPECT_FLOAT_EQ(type->plateInfos.PlateColor().g, 0.2f);
    // The body box: six sides facing out, each as large as its area asks.
    ASSERT_FALSE(faces.empty());
    for (const PlateFace& face : faces) {
      EXPECT_NEAR(face.normal.Size(), 1.0f, 1e-5f);
      EXPECT_GT(face.size, 0.0f);
    }
    type->DeinitLevel(0);
    EXPECT_TRUE(type->plateInfos.Faces(0).empty());
  }
  // A class without plates is a normal case, so none of the three types may cause a report about
  // PlateInfos.
  EXPECT_FALSE(Reported("PlateInfos"));
}

// The numbering is 0 front right, 1 back right, 2 front left and 3 back left, for wheels and
// dampers alike. Underscores and letter case make no difference to the names tried here.
TEST(CarTypeSources, WheelAndDamperNamesReadTheirWheels) {
  struct Case {
    const char* name;
    int wheel;
    bool damper;
  };
  // A bare "wheel" reads as wheel 0, but a name that gives front or back without a side, such as
  // "damper_back", is no wheel source and answers -1.
  for (const Case& c : {Case{"wheelfrontright", 0, false}, Case{"wheelbackright", 1, false},
                        Case{"wheelfrontleft", 2, false}, Case{"wheelbackleft", 3, false},
                        Case{"wheel_front_left", 2, false}, Case{"Wheel_Back_Right", 1, false},
                        Case{"wheel", 0, false}, Case{"damperfrontleft", 2, true}, Case{"damper_back_left", 3, true},
                        Case{"damper_back", -1, false}, Case{"wheel_front", -1, false}, Case{"rpm", -1, false}}) {
    const CarType::WheelSource source = CarType::WheelSourceOf(c.name);
    EXPECT_EQ(source.wheel, c.wheel) << c.name;
    // For a source that is no wheel the damper flag is left unchecked, so callers should look at
    // wheel first.
    if (c.wheel >= 0) {
      EXPECT_EQ(source.damper, c.damper) << c.name;
    }
  }
}

TEST(CarTypeWounds, TheBodyDamageStages) {
  struct Case {
    float damage;
    int32_t stage;
  };
  // The limits belong to the higher stage: 0.29 is still stage 0 while 0.3 is stage 1, and 0.59 is
  // stage 1 while 0.6 is stage 2.
  for (const Case& c : {Case{0.0f, 0}, Case{0.29f, 0}, Case{0.3f, 1}, Case{0.59f, 1}, Case{0.6f, 2}, Case{1.0f, 2}}) {
    EXPECT_EQ(CarType::WoundStage(c.damage), c.stage) << c.damage;
  }
}

// The two keys fall back separately: Half sets a strength of 12 and keeps the default range of
// 150. The defaults are 30 and 150, and the key continuousRange fills the field range.
TEST_F(CarTypeTest, TheEngineNoiseIsReadFromItsClassOrKeepsItsDefaults) {
  UseCars(" class Quiet : CarBase { scope = 2; model = \"data\\car\"; };"
          " class Loud : CarBase { scope = 2; model = \"data\\car\";"
          "   class NoiseCarEngine { strength = 55; continuousRange = 320; }; };"
          " class Half : CarBase { scope = 2; model = \"data\\car\"; class NoiseCarEngine { strength = 12; }; };");
  struct Case {
    const char* name;
    float strength, range;
  };
  for (const Case& c : {Case{"Quiet", 30.0f, 150.0f}, Case{"Loud", 55.0f, 320.0f}, Case{"Half", 12.0f, 150.0f}}) {
    const CarType* const type = CarTypeOf(c.name);
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_FLOAT_EQ(type->engineNoise.strength, c.strength) << c.name;
    EXPECT_FLOAT_EQ(type->engineNoise.range, c.range) << c.name;
  }
}

}  // namespace
