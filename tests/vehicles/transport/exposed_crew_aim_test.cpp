// Where a crewed vehicle is aimed at: a bullet that can hardly hurt the
// hull aims at the exposed crew member whose seat lies nearest in angle to
// the attack, a hidden, dead or absent one is passed over, and a strong
// round, a vehicle whose crew cannot be hit or a model without fire
// geometry is aimed at the hull.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/person_brain.h"
#include "models/lod_shape.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

namespace exposed_crew_aim_test {

// The driver sits on the right (+x), the gunner on the left, both a metre
// up, in the fire geometry; the hull's aiming centre is at the origin.
constexpr const char* kCrewedModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}]},
    {"resolution": "firegeometry", "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}], "proxies": [
      {"name": "crew\\driverseat", "id": 1, "position": [1.5, 1, 0], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\gunnerseat", "id": 1, "position": [-1.5, 1, 0], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

constexpr const char* kUncoveredModel = R"({
  "levels": [{"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}]}]
})";

class ExposedCrewAimTest : public vehicles_test::VehicleTest {
 protected:
  ExposedCrewAimTest() {
    EnterModel("data\\crewed", kCrewedModel);
    EnterModel("data\\uncovered", kUncoveredModel);
    UseConfig(std::string("class CfgVehicles {") + vehicles_test::VehicleBaseClasses() +
              " class Open : VehicleBase { scope = 2; model = \"data\\crewed\"; armor = 100; crewVulnerable = 1;"
              "   class Turrets { class Main : TurretBase {}; }; };"
              " class Closed : Open { crewVulnerable = 0; hideProxyInCombat = 0; };"
              " class Uncovered : Open { model = \"data\\uncovered\"; }; };"
              " class CfgNonAIVehicles {"
              "  class Proxydriverseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 0; };"
              "  class Proxygunnerseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 1; }; };");
  }

  // The vehicle of the class at (100, 0, 50), unturned, with a driver and
  // a gunner seated.
  Ref<Transport> Crewed(const char* name) {
    const Ref<Transport> vehicle = MakeVehicle(name);
    EXPECT_TRUE(vehicle) << name;
    if (!vehicle) return vehicle;
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(100.0f, 0.0f, 50.0f);
    vehicle->SetTransform(placed);
    driver_ = MakePerson();
    gunner_ = MakePerson();
    EXPECT_TRUE(vehicle->GetInDriver(*driver_, false, true));
    EXPECT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner_, false, true));
    vehicles_.push_back(vehicle);
    return vehicle;
  }
  ~ExposedCrewAimTest() override {
    for (const Ref<Transport>& vehicle : vehicles_) vehicle->CleanUpCrew();
  }

  static Vector3 AimAt(const Transport& vehicle, float hit, const Vector3& attack, bool bullet = true) {
    return vehicle.GetAimPointFor(vehicle.TransportState().Transform(), Object::AimRound{bullet, hit}, attack);
  }

  Ref<Person> driver_;
  Ref<Person> gunner_;
  std::vector<Ref<Transport>> vehicles_;
};

TEST_F(ExposedCrewAimTest, ARifleBulletAimsAtTheExposedCrewMemberNearestTheAttack) {
  const Ref<Transport> open = Crewed("Open");
  ASSERT_TRUE(open);
  ASSERT_GE(open->GetShape()->fireGeometryLevel, 0);
  const Vector3 hull = open->GetAimPoint(open->TransportState().Transform());
  const Vector3 fromRight(1.0f, 0.0f, 0.2f);
  const Vector3 fromLeft(-1.0f, 0.0f, 0.2f);
  // Each seat where the model places it, in the world.
  const int32_t level = open->GetShape()->fireGeometryLevel;
  const Vector3 driverSeat =
      open->TransportState().Transform().TransformPoint(open->Type().levelProxies[level].driver.transform.position);
  const Vector3 gunnerSeat = open->TransportState().Transform().TransformPoint(
      open->GetTurret(0).Type().gunnerProxies[level].transform.position);
  ASSERT_NEAR(driverSeat.x, 101.5f, 1e-4f);
  ASSERT_NEAR(gunnerSeat.x, 98.5f, 1e-4f);
  ASSERT_GT(driverSeat.y, hull.y);
  struct Case {
    Vector3 attack;
    float hit;
    Vector3 expected;
  };
  // The round's direction of travel does not matter, the side it faces
  // does: the seat's direction against the attack direction.
  const Case cases[] = {
      {fromRight, 10.0f, driverSeat},
      {fromLeft, 10.0f, gunnerSeat},
      // 60 x 0.01 is not below a half: the hull.
      {fromRight, 60.0f, hull},
      {fromRight, 49.0f, driverSeat},
  };
  for (const Case& c : cases) {
    const Vector3 aim = AimAt(*open, c.hit, c.attack);
    EXPECT_NEAR(aim.x, c.expected.x, 1e-4f) << c.attack.x << " hit " << c.hit;
    EXPECT_NEAR(aim.y, c.expected.y, 1e-4f) << c.attack.x << " hit " << c.hit;
    EXPECT_NEAR(aim.z, c.expected.z, 1e-4f) << c.attack.x << " hit " << c.hit;
  }
  const Vector3 shell = AimAt(*open, 10.0f, fromRight, false);
  EXPECT_NEAR(shell.x, hull.x, 1e-4f) << "a round that is no bullet aims at the hull";
}

TEST_F(ExposedCrewAimTest, HiddenDeadOrAbsentCrewIsPassedOver) {
  const Ref<Transport> open = Crewed("Open");
  ASSERT_TRUE(open);
  const Vector3 hull = open->GetAimPoint(open->TransportState().Transform());
  const Vector3 fromRight(1.0f, 0.0f, 0.0f);
  // Any hiding of the driver other than none hides him here.
  open->TransportState().driverHidden = 0.05f;
  EXPECT_NEAR(AimAt(*open, 10.0f, fromRight).x, 98.5f, 1e-4f) << "the gunner is left";
  open->TransportState().Turret(0).crewHidden = 0.5f;
  EXPECT_NEAR(AimAt(*open, 10.0f, fromRight).x, hull.x, 1e-4f) << "nobody exposed: the hull";
  open->TransportState().Turret(0).crewHidden = 0.0f;
  gunner_->Brain()->lifeState = 1;
  EXPECT_NEAR(AimAt(*open, 10.0f, fromRight).x, hull.x, 1e-4f) << "a dead gunner is never chosen";
  gunner_->Brain()->lifeState = 0;
  open->TransportState().driverHidden = 0.0f;
  open->GetOutOfPosition(*driver_, open->TransportState().Transform(), true);
  EXPECT_NEAR(AimAt(*open, 10.0f, fromRight).x, 98.5f, 1e-4f) << "an empty seat is no target";
}

TEST_F(ExposedCrewAimTest, ACrewThatCannotBeHitOrAModelWithoutFireGeometryIsAimedAtTheHull) {
  for (const char* name : {"Closed", "Uncovered"}) {
    const Ref<Transport> vehicle = Crewed(name);
    ASSERT_TRUE(vehicle);
    const Vector3 hull = vehicle->GetAimPoint(vehicle->TransportState().Transform());
    const Vector3 aim = AimAt(*vehicle, 10.0f, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(aim.x, hull.x, 1e-4f) << name;
    EXPECT_NEAR(aim.y, hull.y, 1e-4f) << name;
  }
}

}  // namespace exposed_crew_aim_test
