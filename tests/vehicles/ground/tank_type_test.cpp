// The tank type: its keys (the steering coefficient's report when absent),
// the hit points it binds, the damper phase, the AI's path costs and the
// answers in which a tank differs from a crewed vehicle.

#include "vehicles/ground/tank_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "entities/turret_context.h"
#include "tests/vehicles/ground/tank_fixtures.h"
#include "vehicles/ground/tank.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace {

using ground_test::TankTest;

class TankTypeTest : public TankTest {
 protected:
  TankTypeTest() {
    // NoCoefTank derives from TankBase and not from TestTank, so it gets neither turnCoef nor
    // gunnerHasFlares from there. Two tests rely on that. TurretTank names its own gun and turret
    // hit points, which the firing test damages.
    UseTanks(" class TestTank : TankBase { scope = 2; model = \"data\\tank\"; gunnerHasFlares = 1; turnCoef = 0.8;"
             "   class CargoLight { color[] = {1, 0.5, 0.25}; ambient[] = {0.1, 0.1, 0.1, 1}; radius = 12; }; };"
             " class NoCoefTank : TankBase { scope = 2; model = \"data\\tank\"; };"
             " class FloatingTank : TestTank { canFloat = 1; };"
             " class TurretTank : TestTank { class Turrets { class Main : TurretBase {"
             "   class HitPoints {"
             "     class HitTurret { name = \"turret\"; armor = 1; material = -1; passThrough = 0; };"
             "     class HitGun { name = \"gun\"; armor = 1; material = -1; passThrough = 0; }; }; }; }; };");
  }
};

TEST_F(TankTypeTest, KeysAndModelPointsAreRead) {
  const TankType* const type = TankTypeOf("TestTank");
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->gunnerHasFlares);
  EXPECT_FLOAT_EQ(type->turnCoef, 0.8f);
  // The config gives this colour three numbers, and the missing fourth is read as 1. The ambient
  // colour below gives all four.
  EXPECT_EQ(type->cargoLightColor, (ConfigColor{1.0f, 0.5f, 0.25f, 1.0f}));
  EXPECT_EQ(type->cargoLightAmbient, (ConfigColor{0.1f, 0.1f, 0.1f, 1.0f}));
  EXPECT_FLOAT_EQ(type->cargoLightRadius, 12.0f);
  EXPECT_STREQ(type->fireDustEffect.CStr(), "TankFireDust");
  EXPECT_GE(type->hitHull, 0);
  EXPECT_GE(type->hitLTrack, 0);
  EXPECT_GE(type->hitRTrack, 0);
  // Were both tracks bound to one hit point, damage to either would break the two together.
  EXPECT_NE(type->hitLTrack, type->hitRTrack);
  // The point stands at (0, 1, -3) in the model. A position left at the origin would be about 3.16
  // m away, so the wide tolerance of 1.5 m still catches a point that was not read.
  EXPECT_LT((type->cargoLightPos - Vector3(0.0f, 1.0f, -3.0f)).Size(), 1.5f) << "the memory point, as placed";
  EXPECT_FALSE(Reported("turnCoef"));
}

TEST_F(TankTypeTest, AMissingSteeringCoefficientIsReportedAndSteersAsOne) {
  const TankType* const type = TankTypeOf("NoCoefTank");
  ASSERT_NE(type, nullptr);
  EXPECT_FLOAT_EQ(type->turnCoef, 1.0f);
  EXPECT_TRUE(Reported("turnCoef"));
}

TEST_F(TankTypeTest, TheModelListsTheTanksCodesInTheirOrderOnceEvenWhenReloaded) {
  auto* const type = const_cast<TankType*>(TankTypeOf("TestTank"));
  ASSERT_NE(type, nullptr);
  // The codes are not in ascending order, and comparing vectors checks the order along with the
  // contents.
  const std::vector<int32_t> expected = {20, 21, 23, 24, 25, 22};
  const auto codes = [type] { return std::vector<int32_t>(type->TypeCodes().begin(), type->TypeCodes().end()); };
  EXPECT_EQ(codes(), expected) << "a tank is no car: none of the car's codes";
  // Unloading and loading the shape again runs the listing twice on one type. Appending without
  // clearing first would leave twelve codes instead of six.
  type->DeinitShape();
  type->InitShape();
  EXPECT_EQ(codes(), expected) << "the model's codes once, not once per load";
}

TEST_F(TankTypeTest, ATankWhoseModelMarksNoTracksPushesNobodyOffThem) {
  Tank& tank = MakeTank("TestTank");
  // Ground contact is set because a tank off the ground pushes nobody anyway. The refusal below
  // then has to come from the unmarked tracks, with the unit only 1.5 m to the side.
  tank.SetLandContact(true);
  Vector3 push;
  EXPECT_FALSE(tank.GetTrackPush(tank.LandState().Position() + Vector3(1.5f, 0.0f, 0.0f), 0.2f, push));
}

// The type's "gunnerHasFlares" answers for the gunner's seat; the driver
// never has countermeasures, a cargo seat always, as in any crewed vehicle.
TEST_F(TankTypeTest, TheGunnersCountermeasuresFollowTheTypeAndTheOtherSeatsTheVehicles) {
  struct Case {
    CrewPositionKind kind;
    bool withFlares;
    bool withoutFlares;
  };
  const Case cases[] = {
      {CrewPositionKind::None, false, false},  {CrewPositionKind::Driver, false, false},
      {CrewPositionKind::Pilot, false, false}, {CrewPositionKind::Cargo, true, true},
      {CrewPositionKind::Gunner, true, false},
  };
  const Tank& flares = MakeTank("TestTank");
  // This type serves as the one without flares because it leaves gunnerHasFlares unset. Only the
  // gunner's row may differ between the two tanks.
  const Tank& none = MakeTank("NoCoefTank", 120.0f);
  for (const Case& c : cases) {
    EXPECT_EQ(flares.HasCountermeasures(c.kind), c.withFlares) << static_cast<int>(c.kind);
    EXPECT_EQ(none.HasCountermeasures(c.kind), c.withoutFlares) << static_cast<int>(c.kind);
  }
}

TEST_F(TankTypeTest, BothSimulationWordsMakeTanks) {
  for (const char* word : {"tank", "zsu"}) EXPECT_NE(VehicleTypeClasses().Find(word), nullptr) << word;
  const Ref<Transport> made = MakeVehicle("TestTank");
  ASSERT_TRUE(made);
  // The factory hands back a plain Transport, so the cast is what shows that a tank able to drive
  // by AI was built.
  EXPECT_NE(dynamic_cast<TankWithAI*>(made.Get()), nullptr);
}

TEST(TankDamperPhase, FollowsTheGroundUnderItsPointWithinItsTravel) {
  struct Case {
    float surface;
    float point;
    float bump;
    float phase;
  };
  // The phase is surface plus bump minus point, held between -0.1 and 0.3: 11 over 10 gives 1 and
  // is cut to 0.3. A negative bump counts as none, since -0.5 would otherwise end at -0.1 and not
  // at 0. A surface that is no number leaves the damper at rest.
  const Case cases[] = {
      {10.0f, 10.0f, 0.0f, 0.0f},   {10.2f, 10.0f, 0.0f, 0.2f},  {11.0f, 10.0f, 0.0f, 0.3f},
      {9.95f, 10.0f, 0.0f, -0.05f}, {9.0f, 10.0f, 0.0f, -0.1f},  {10.0f, 10.0f, 0.1f, 0.1f},
      {10.0f, 10.0f, -0.5f, 0.0f},  {std::nanf(""), 10.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(TankDamperPhase(c.surface, c.point, c.bump), c.phase, 1e-5f) << c.surface << " " << c.bump;
  }
}

TEST_F(TankTypeTest, PathCostsFollowFieldsAndGradients) {
  const TankType* const plain = TankTypeOf("TestTank");
  const TankType* const floating = TankTypeOf("FloatingTank");
  ASSERT_TRUE(plain != nullptr && floating != nullptr);
  // 1.2 seconds per metre at the top speed of 60 km/h.
  const float base = 1.2f * 3.6f / 60.0f;
  struct FieldCase {
    uint32_t flags;
    bool vegetation;
    float plainCost;
    float floatingCost;
  };
  const float never = TankType::kImpassable;
  // The base is 0.072 s per metre. Shallow water adds a sixth of a second, giving about 0.239,
  // while roads and vegetation multiply. The road factor sits in bits 7 and 8, so 0x180 >> 7 = 3,
  // and the vegetation in bits 11 to 13, so 0x2000 >> 11 = 4. Vegetation counts only when the
  // caller asks for it. Deep water costs a floating tank a flat 0.5, whatever its top speed.
  const FieldCase fields[] = {
      {0x0, false, base, base},
      {0x40, false, never, 0.5f},                 // deep water
      {0x60, false, never, 0.5f},
      {0x50, false, base, base},                  // water bits with bit 4 set
      {0x20, false, base + 1.0f / 6.0f, base + 1.0f / 6.0f},  // shallow water
      {0x4, false, never, never},
      {0x180, false, base * 1.4f, base * 1.4f},   // road factor 3
      {0x80, false, base * 1.05f, base * 1.05f},
      {0x2000, true, base * 2.0f, base * 2.0f},   // vegetation 4
      {0x2000, false, base, base},
      {0x3000, true, never, never},               // vegetation 6
  };
  for (const FieldCase& c : fields) {
    EXPECT_NEAR(plain->FieldCost(c.flags, c.vegetation), c.plainCost, 1e-5f) << std::hex << c.flags;
    EXPECT_NEAR(floating->FieldCost(c.flags, c.vegetation), c.floatingCost, 1e-5f) << std::hex << c.flags;
  }
  struct GradientCase {
    float gradient;
    float cost;
  };
  // The factor rises in steps and not along a curve: 0.4 and 0.59 both cost 3, and 0.6 itself is
  // already impassable. A descent of -0.3 costs 2 and brings no discount. NaN has to end as
  // impassable, or a broken gradient could pass for cheap ground.
  const GradientCase gradients[] = {{0.0f, 1.0f},  {0.1f, 1.05f}, {0.15f, 1.1f},   {-0.3f, 2.0f},
                                    {0.4f, 3.0f},  {0.59f, 3.0f}, {0.6f, never},   {std::nanf(""), never}};
  for (const GradientCase& c : gradients) EXPECT_EQ(TankType::GradientCost(c.gradient), c.cost) << c.gradient;
}

TEST_F(TankTypeTest, ABrokenHullKeepsTheCrewOutEvenWhenImmobileCrewsAreAllowed) {
  Tank& tank = MakeTank("TestTank");
  const TankType& type = tank.Type();
  EXPECT_TRUE(tank.CanBeEntered());
  struct Case {
    int32_t hitPoint;
    bool allowImmobile;
    bool enterable;
  };
  // A broken track only makes the tank immobile, so allowCrewInImmobile decides. A broken hull
  // refuses the crew whatever that flag says.
  const Case cases[] = {
      {type.hitHull, true, false},   {type.hitHull, false, false},   {type.hitLTrack, false, false},
      {type.hitLTrack, true, true},  {type.hitRTrack, false, false}, {type.hitRTrack, true, true},
  };
  for (const Case& c : cases) {
    // Each case gets a new tank, as damage from an earlier one would otherwise still be there and
    // decide the answer.
    Tank& other = MakeTank("TestTank");
    other.allowCrewInImmobile = c.allowImmobile;
    other.SetHitValueRaw(c.hitPoint, 0.95f);
    EXPECT_EQ(other.CanBeEntered(), c.enterable) << c.hitPoint << " " << c.allowImmobile;
  }
  tank.thrustL = -0.5f;
  tank.thrustR = 1.0f;
  tank.thrustLWanted = 0.25f;
  // The thrust is the mean of the two magnitudes: (0.5 + 1) / 2 = 0.75, where a signed mean would
  // give 0.25. A tank turning on the spot therefore still reports its full effort. The wanted
  // thrust follows the same rule: (0.25 + 0) / 2 = 0.125.
  EXPECT_FLOAT_EQ(tank.GetThrust(), 0.75f);
  EXPECT_FLOAT_EQ(tank.GetThrustWanted(), 0.125f);
  tank.pilotBrake = true;
  // The pair printed is the wanted left and right thrust, 0.25 and 0, and not the current -0.5 and
  // 1.
  EXPECT_NE(std::string(tank.DiagnosticsText().CStr()).find("  Slope 0 %, B  0.25,0.00"), std::string::npos)
      << tank.DiagnosticsText().CStr();
}

// A tank's turret fires only while its gun and its body are whole; a
// broken track or hull leaves the position able to fire.
TEST_F(TankTypeTest, ATurretWhoseGunOrBodyIsBrokenMayNotFire) {
  const TankType* const type = TankTypeOf("TurretTank");
  ASSERT_NE(type, nullptr);
  ASSERT_GT(type->TurretTypeCount(), 0);
  const TurretType& turretType = type->GetTurretType(0);
  // Both indices are passed to SetHitValueRaw below, so the test stops here if either hit point
  // was not bound.
  ASSERT_GE(turretType.hitGun, 0);
  ASSERT_GE(turretType.hitTurret, 0);
  struct Case {
    int32_t hitPoint;
    float damage;
    bool mayFire;
  };
  // The limit lies between the gun's 0.85, which still fires, and the turret's 0.9, which does
  // not. The last row wrecks a track completely to show that only the turret's own hit points
  // count here.
  const Case cases[] = {{turretType.hitGun, 0.95f, false},  {turretType.hitTurret, 0.9f, false},
                        {turretType.hitGun, 0.85f, true},   {turretType.hitTurret, 0.5f, true},
                        {type->hitLTrack, 1.0f, true}};
  for (const Case& c : cases) {
    Tank& tank = MakeTank("TurretTank");
    TurretContext found;
    ASSERT_TRUE(tank.FindTurretContext(tank.GetTurret(0), found));
    // The visual state is null and the matrix zero, so the answer has to come from the turret and
    // its damage alone.
    const TurretContextEx context{found.turret, found.turretType, found.gunner, found.weapons, nullptr, Matrix3{}};
    // Asking before the damage shows that the position could fire, so a refusal afterwards is due
    // to the hit.
    EXPECT_TRUE(tank.MayContextFire(context));
    tank.SetHitValueRaw(c.hitPoint, c.damage);
    EXPECT_EQ(tank.MayContextFire(context), c.mayFire) << c.hitPoint << " at " << c.damage;
  }
}

// A walker within the asked distance steers around the tank's ground
// radius (half its geometry's horizontal diagonal, 3.2 by 6.4 m) and 2 m
// more; one further off is told of nothing.
TEST_F(TankTypeTest, AWalkerNearATankSteersAroundItsGroundRadiusAndTwoMetres) {
  Tank& tank = MakeTank("TestTank", 100.0f, 100.0f);
  const float groundRadius = 0.5f * std::sqrt(3.2f * 3.2f + 6.4f * 6.4f);
  EXPECT_NEAR(tank.GroundRadius(), groundRadius, 1e-4f);
  Vector3 centre;
  float radius = 0.0f;
  // The walker stands 5 m from the centre, inside the 7 m asked. The radius is 0.5 x sqrt(51.2),
  // about 3.58, and 5.58 with the margin.
  ASSERT_TRUE(tank.GetAvoidanceCircle(Vector3(105.0f, 20.0f, 100.0f), 7.0f, centre, radius));
  EXPECT_FLOAT_EQ(centre.x, 100.0f);
  EXPECT_FLOAT_EQ(centre.z, 100.0f);
  EXPECT_NEAR(radius, groundRadius + 2.0f, 1e-4f);
  // At 8 m the walker is only about 4.4 m from the edge of the ground radius and is still refused,
  // so the asked distance is measured to the tank's centre.
  EXPECT_FALSE(tank.GetAvoidanceCircle(Vector3(108.0f, 20.0f, 100.0f), 7.0f, centre, radius));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(tank.GetAvoidanceCircle(Vector3(nan, 20.0f, 100.0f), 7.0f, centre, radius)) << "no number is far";
}

}  // namespace
