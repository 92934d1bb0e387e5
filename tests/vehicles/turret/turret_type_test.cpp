/*
 * Checks how turret types are read from configuration text into a tree of TurretType objects. Each
 * test writes its classes, binds a vehicle type by name and inspects the turrets it has read; no
 * vehicle is made. The first tests cover single values, including lists that are empty or of the
 * wrong form. The others cover the shape of the tree, whose depth and number of types are bounded
 * by TurretTreeBudget so that reading ends even for classes that contain themselves.
 */
#include "vehicles/turret/turret_type.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/vehicles/vehicle_fixtures.h"

namespace {

using vehicles_test::VehicleTest;

class TurretTypeTest : public VehicleTest {};

TEST_F(TurretTypeTest, KeysAreReadWithAnglesInRadiansAndMoveNamesStripped) {
  UseVehicles(
      " class Apc : VehicleBase { scope = 2; class Turrets {"
      "   class Main : TurretBase { initElev = 5; initTurn = -90; discreteDistance[] = {100, 200, 400};"
      "     discreteDistanceInitIndex = 1; turretInfoType = \"RscOptics\"; LODTurnedIn = 1100;"
      "     class OpticsIn { class Wide { visionMode[] = {\"Normal\", \"NVG\"}; initFov = 0.7; };"
      "       class Narrow { visionMode[] = {\"Ti\"}; }; class Narrower {}; }; };"
      "   class Hatch : TurretBase { discreteDistance[] = {}; discreteDistanceInitIndex = 4;"
      "     gunnerAction = \"Turnout\"; }; }; };");
  const TransportType* const apc = Type("Apc");
  ASSERT_NE(apc, nullptr);
  ASSERT_EQ(apc->TurretTypeCount(), 2);
  const TurretType& main = apc->GetTurretType(0);
  // Angles are written in degrees and kept in radians: the 5 of initElev becomes about 0.0873 and
  // the -90 of initTurn about -1.5708. This one and maxTurn are not set in Apc, so they show that
  // values from outside the class are converted too.
  EXPECT_NEAR(main.minElev, -10.0f * 0.017453292f, 1e-6f);
  EXPECT_NEAR(main.maxTurn, 360.0f * 0.017453292f, 1e-5f);
  EXPECT_NEAR(main.initElev, 5.0f * 0.017453292f, 1e-6f);
  EXPECT_NEAR(main.initTurn, -90.0f * 0.017453292f, 1e-6f);
  EXPECT_FLOAT_EQ(main.maxHorizontalRotSpeed, 1.0f);
  EXPECT_EQ(main.gunnerAction, "Gunner");
  EXPECT_EQ(main.gunnerInAction, "GunnerIn");
  EXPECT_EQ(main.gunnerGetInAction, "GetInGunner");
  ASSERT_EQ(main.discreteDistance.Size(), 3);
  EXPECT_EQ(main.discreteDistanceInitIndex, 1);
  EXPECT_EQ(main.LODTurnedIn, 1100);
  // Apc sets only the turned-in level; -1 marks the one that is not given.
  EXPECT_EQ(main.LODTurnedOut, -1);
  // The value is a single string and not a list, and is read as a list of one.
  ASSERT_EQ(main.turretInfoType.Size(), 1);
  // Three optics classes give three views; without "OpticsOut" one view.
  ASSERT_EQ(main.viewOptics.Size(), 3);
  EXPECT_EQ(main.viewOptics[1].visionModes.Size(), 1);
  EXPECT_EQ(main.viewGunner.Size(), 1);
  EXPECT_TRUE(main.allowTabLock);

  const TurretType& hatch = apc->GetTurretType(1);
  EXPECT_EQ(hatch.gunnerAction, "Turnout");
  // An empty list still reads its start index.
  EXPECT_EQ(hatch.discreteDistance.Size(), 0);
  // The index is stored as written and not fitted to the list, so a user of it has to look at the
  // list's size first.
  EXPECT_EQ(hatch.discreteDistanceInitIndex, 4);
  // No optics classes at all still give one view, so code that takes the first view finds one.
  EXPECT_EQ(hatch.viewOptics.Size(), 1);
}

TEST_F(TurretTypeTest, OpticsEffectsNameClassesOfTheEffectTable) {
  // The whole configuration is written out because the effect table is a class beside CfgVehicles,
  // and UseVehicles fills only the latter.
  UseConfig(std::string("class CfgOpticsEffect { class Blur { type = \"blur\"; priority = 3; params[] = {1}; }; };"
                        "class CfgVehicles {") +
            vehicles_test::VehicleBaseClasses() +
            " class Jeep : VehicleBase { scope = 2; class Turrets { class Gun : TurretBase {"
            "   gunnerOpticsEffect[] = {\"Blur\", \"Missing\"}; gunnerOutOpticsEffect = \"Blur\"; }; }; }; };");
  const TransportType* const jeep = Type("Jeep");
  ASSERT_NE(jeep, nullptr);
  ASSERT_EQ(jeep->TurretTypeCount(), 1);
  const TurretType& gun = jeep->GetTurretType(0);
  ASSERT_EQ(gun.gunnerOpticsEffect.Size(), 2);
  EXPECT_EQ(gun.gunnerOpticsEffect[0].type, "blur");
  EXPECT_EQ(gun.gunnerOpticsEffect[0].priority, 3);
  // An unknown name keeps its place as an entry with an empty type, so the list stays as long as
  // the one written.
  EXPECT_TRUE(gun.gunnerOpticsEffect[1].type.IsEmpty());
  // A value that is no list gives no effects.
  EXPECT_EQ(gun.gunnerOutOpticsEffect.Size(), 0);
}

// Writes the given number of turret levels, one inside the other: 2 gives a Level holding a Level,
// and 0 ends the recursion with no text.
std::string NestedTurrets(int depth) {
  if (depth == 0) return "";
  return " class Turrets { class Level : TurretBase {" + NestedTurrets(depth - 1) + " }; };";
}

// Counts levels with the given type included, so a turret with nothing nested has depth 1.
int32_t TreeDepth(const TurretType& type) {
  int32_t deepest = 0;
  for (int32_t i = 0; i < type.NestedCount(); ++i) deepest = std::max(deepest, TreeDepth(type.Nested(i)));
  return deepest + 1;
}

TEST_F(TurretTypeTest, TreesDeeperThanEightLevelsOrWithMoreThanSixtyFourTypesAreCut) {
  std::string wide;
  for (int i = 0; i < 70; ++i) wide += " class T" + std::to_string(i) + " : TurretBase {};";
  // Top and the 11 levels inside it make 12, more than the allowed depth, while Wide puts 70
  // turrets side by side on one level. Each vehicle thus breaks one limit and leaves the other
  // alone.
  UseVehicles(" class Deep : VehicleBase { scope = 2; class Turrets { class Top : TurretBase {" +
              NestedTurrets(11) + " }; }; };" + " class Wide : VehicleBase { scope = 2; class Turrets {" + wide +
              " }; };");
  const TransportType* const deep = Type("Deep");
  ASSERT_NE(deep, nullptr);
  ASSERT_EQ(deep->TurretTypeCount(), 1);
  EXPECT_EQ(TreeDepth(deep->GetTurretType(0)), TurretTreeBudget::kMaxDepth);
  // The cut is reported under the vehicle's class name; the levels within the limit stay usable.
  EXPECT_TRUE(Reported("Deep: the turret tree is cut"));
  const TransportType* const wideType = Type("Wide");
  ASSERT_NE(wideType, nullptr);
  EXPECT_EQ(wideType->TurretTypeCount(), TurretTreeBudget::kMaxTurretTypes);
  EXPECT_TRUE(Reported("Wide: the turret tree is cut"));
}

TEST_F(TurretTypeTest, TurretsReachingBackThroughTheirBaseClassesEndAtTheCap) {
  // The nested "Turrets" inherits the class that holds it: as written the
  // tree recurses without end.
  UseVehicles(
      " class Loop : VehicleBase { scope = 2; class Turrets { class Gun : TurretBase {"
      "   class Turrets : Turrets {}; }; }; };");
  const TransportType* const loop = Type("Loop");
  ASSERT_NE(loop, nullptr);
  ASSERT_GE(loop->TurretTypeCount(), 1);
  // Only an upper bound is checked, since how deep the tree gets depends on which limit ends it
  // first. Getting here at all shows that the reading came to an end.
  EXPECT_LE(TreeDepth(loop->GetTurretType(0)), TurretTreeBudget::kMaxDepth);
}

}  // namespace
