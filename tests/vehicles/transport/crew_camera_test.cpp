// The camera a machine with one places on a vehicle for the person it is
// on: at his eye in his seat (the pilot's inside view, a cargo seat, the
// model's origin while he plays a precise get-in), turned by his head and
// his look, moved and leaned as his head is within the position's limits,
// or along a turret's view; the point his eye sees from, the outside
// camera's offset, the player's own entity and the driver's view points.
// Without a camera person, as on a server, each answer is the vehicle's.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "entities/entity_visual_state.h"
#include "models/lod_shape.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_person.h"
#include "vehicles/crew_person_view.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret_aim.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace crew_camera_test {
namespace {

// The driver on the right, the gunner on the left and a cargo seat behind,
// in the outside level and the pilot's inside view (1100); the gunner's
// optics in the memory level.
constexpr const char* kCrewedModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}], "proxies": [
      {"name": "crew\\driverseat", "id": 1, "position": [1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\gunnerseat", "id": 1, "position": [-1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [1, 1, -2], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": 1100, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}], "proxies": [
      {"name": "crew\\driverseat", "id": 1, "position": [1, 1.5, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\gunnerseat", "id": 1, "position": [-1, 1.5, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [1, 1.5, -2], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": "memory", "points": {"optics_in": [-1, 2, 1.5], "optics_out": [-1, 2.5, 1.5]}}
  ]
})";

std::string View(const char* moves) {
  return std::string("{ initAngleY = 0; minAngleY = -90; maxAngleY = 90; initAngleX = 0; minAngleX = -30;"
                     " maxAngleX = 30; initFov = 0.7; minFov = 0.5; maxFov = 0.9; ") +
         moves + " };";
}

// The World's camera on one person, or on nobody, and its player's entity.
class CameraWorld final : public VehicleWorld {
 public:
  CameraWorld() : previous_(InstallVehicleWorld(this)) {}
  CameraWorld(const CameraWorld&) = delete;
  CameraWorld& operator=(const CameraWorld&) = delete;
  ~CameraWorld() override { InstallVehicleWorld(previous_); }
  Entity* CameraUnit() const override { return unit; }
  int32_t CurrentCameraType() const override { return cameraType; }
  Entity* PlayerEntity() const override { return player; }
  std::optional<Matrix4> CameraAdjustment() const override { return adjustment; }
  Entity* unit = nullptr;
  std::optional<Matrix4> adjustment;
  Entity* player = nullptr;
  int32_t cameraType = kCameraInternal;

 private:
  VehicleWorld* previous_;
};

// A seated person's body as the human character would answer it.
class BodyView final : public CrewPersonView {
 public:
  BodyView() : previous_(InstallCrewPersonView(this)) {}
  BodyView(const BodyView&) = delete;
  BodyView& operator=(const BodyView&) = delete;
  ~BodyView() override { InstallCrewPersonView(previous_); }
  std::optional<Vector3> CameraPoint(const Person&, int32_t) const override { return eye; }
  Matrix3 HeadOrientation(const Person&, int32_t) const override { return head; }
  std::optional<Vector3> LookDirection(const Person&) const override { return look; }
  std::optional<CrewHeadPose> HeadPose(const Person&) const override { return pose; }
  std::optional<CrewViewPoints> ViewPoints(const Person&) const override { return points; }

  std::optional<Vector3> eye;
  Matrix3 head = kIdentityMatrix3;
  std::optional<Vector3> look;
  std::optional<CrewHeadPose> pose;
  std::optional<CrewViewPoints> points;

 private:
  const CrewPersonView* previous_;
};

// Every person plays a precise get-in.
class GettingIn final : public CrewPerson {
 public:
  GettingIn() : previous_(InstallCrewPerson(this)) {}
  ~GettingIn() override { InstallCrewPerson(previous_); }
  bool IsPlayingGetInOut(const Person&) const override { return true; }

 private:
  CrewPerson* previous_;
};

// Every person has a unit.
class UnitBrains final : public CrewBrains {
 public:
  UnitBrains() : previous_(InstallCrewBrains(this)) {}
  ~UnitBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }

 private:
  CrewBrains* previous_;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class CrewCameraTest : public vehicles_test::VehicleTest {
 protected:
  CrewCameraTest() {
    EnterModel("data\\crewcam", kCrewedModel);
    UseConfig(std::string("class CfgVehicles {") + vehicles_test::VehicleBaseClasses() +
              " class Crewed : VehicleBase { scope = 2; model = \"data\\crewcam\"; transportSoldier = 1;"
              "   hideProxyInCombat = 1; extCameraPosition[] = {0, 3, -12}; groupCameraPosition[] = {0, 20, -30};"
              "   class ViewPilot " + View("minMoveX = -0.1; maxMoveX = 0.1; minMoveY = 0; maxMoveY = 0.2;"
                                         " minMoveZ = -0.05; maxMoveZ = 0.05;") +
              "   class Turrets { class Main : TurretBase { canHideGunner = 1; inGunnerMayFire = 0;"
              "     memoryPointGunnerOptics = \"optics_in\"; memoryPointGunnerOutOptics = \"optics_out\"; }; }; };"
              " class Precise : Crewed { preciseGetInOut = 2; }; };"
              " class CfgNonAIVehicles {"
              "  class Proxydriverseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 0; };"
              "  class Proxygunnerseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 1; };"
              "  class Proxycargoseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 3; }; };");
    driver_ = MakePerson();
    gunner_ = MakePerson();
    rider_ = MakePerson();
    bystander_ = MakePerson();
  }

  // The vehicle with its driver and (unless only he) its gunner and rider
  // seated, turned and standing away from the origin.
  Ref<Transport> Crewed(const char* name = "Crewed", bool driverOnly = false) {
    Ref<Transport> vehicle = MakeVehicle(name);
    if (!vehicle) return vehicle;
    EXPECT_TRUE(vehicle->GetInDriver(*driver_, false, true));
    if (!driverOnly) {
      EXPECT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner_, false, true));
      EXPECT_TRUE(vehicle->GetInCargo(*rider_, 0, false, true));
    }
    Matrix4 at = kIdentityMatrix4;
    at.orientation.SetRotationY(0.5f);
    at.position = Vector3(100.0f, 10.0f, 50.0f);
    vehicle->CurrentState().SetTransform(at);
    return vehicle;
  }
  int32_t PilotLevel(const Transport& vehicle) const { return vehicle.GetShape()->LevelByResolution(1100.0f); }
  const CrewLevelProxies& Seats(const Transport& vehicle, int32_t level) const {
    return vehicle.Type().levelProxies[level];
  }

  CameraWorld world_;
  Ref<Person> driver_;
  Ref<Person> gunner_;
  Ref<Person> rider_;
  Ref<Person> bystander_;
};

TEST_F(CrewCameraTest, WithoutACameraPersonSeatedHereEveryAnswerIsTheVehiclesOwn) {
  const Ref<Transport> vehicle = Crewed();
  ASSERT_TRUE(vehicle);
  const Matrix4 at = vehicle->CurrentState().Transform();
  for (Entity* unit : {static_cast<Entity*>(nullptr), static_cast<Entity*>(bystander_.Get())}) {
    SCOPED_TRACE(unit == nullptr ? "no camera person" : "a camera person seated elsewhere");
    world_.unit = unit;
    Matrix4 camera;
    EXPECT_FALSE(vehicle->GetCrewCameraTransform(camera, kCameraInternal));
    EXPECT_EQ(vehicle->GetCameraOffset(kCameraInternal), kIdentityMatrix4);
    EXPECT_EQ(vehicle->GetCameraTransform(kCameraInternal), at);
    ExpectNear(vehicle->GetCameraEyePosition(), at.position, "the eye");
  }
  // The outside camera's offset is the type's, the group view's its own.
  ExpectNear(vehicle->GetCameraPosition(kCameraExternal), Vector3(0, 3, -12), "outside");
  ExpectNear(vehicle->GetCameraPosition(kCameraGroup), Vector3(0, 20, -30), "group view");
  vehicle->CleanUpCrew();
}

TEST_F(CrewCameraTest, TheCrewCameraSitsAtThePersonsEyeInHisSeatTurnedByHisHead) {
  const Ref<Transport> vehicle = Crewed();
  ASSERT_TRUE(vehicle);
  const int32_t pilot = PilotLevel(*vehicle);
  ASSERT_GE(pilot, 0);
  BodyView body;
  body.eye = Vector3(0.0f, 0.7f, 0.1f);
  body.head.SetRotationY(0.3f);
  struct Case {
    const char* seat;
    Person* person;
    const ManProxy& placement;
  };
  const Case cases[] = {
      {"the driver, in the pilot's view", driver_.Get(), Seats(*vehicle, pilot).driver},
      {"the rider, whose cargo view the pilot's stands in for", rider_.Get(), Seats(*vehicle, pilot).cargo[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seat);
    world_.unit = c.person;
    Matrix4 camera;
    ASSERT_TRUE(vehicle->GetCrewCameraTransform(camera, kCameraInternal));
    ExpectNear(camera.position, c.placement.transform.TransformPoint(*body.eye), "at his eye");
    const Matrix3 turned = c.placement.transform.orientation * body.head;
    ExpectNear(camera.orientation.Direction(), turned.Direction(), "looking as his head turns");
  }
  // Without a body his eye is the seat itself.
  body.eye.reset();
  world_.unit = driver_.Get();
  Matrix4 camera;
  ASSERT_TRUE(vehicle->GetCrewCameraTransform(camera, kCameraInternal));
  ExpectNear(camera.position, Seats(*vehicle, pilot).driver.transform.position, "no body");
  // The outside camera sits at the model's reference point.
  ASSERT_TRUE(vehicle->GetCrewCameraTransform(camera, kCameraExternal));
  ExpectNear(camera.position, vehicle->GetShape()->geometryCenter, "outside");
  EXPECT_EQ(camera.orientation, kIdentityMatrix3);
  vehicle->CleanUpCrew();
}

TEST_F(CrewCameraTest, APersonPlayingAPreciseGetInSeesFromTheModelsOriginWhereHisSeatAsksForIt) {
  GettingIn gettingIn;
  BodyView body;
  body.eye = Vector3(0.0f, 0.7f, 0.0f);
  for (const char* type : {"Crewed", "Precise"}) {
    SCOPED_TRACE(type);
    const Ref<Transport> vehicle = Crewed(type);
    ASSERT_TRUE(vehicle);
    world_.unit = driver_.Get();
    Matrix4 camera;
    ASSERT_TRUE(vehicle->GetCrewCameraTransform(camera, kCameraInternal));
    const bool precise = std::string(type) == "Precise";
    const Vector3 seat = precise ? -vehicle->GetShape()->boundingCenter
                                 : Seats(*vehicle, PilotLevel(*vehicle)).driver.transform.position;
    const Vector3 eye = precise ? *body.eye : Seats(*vehicle, PilotLevel(*vehicle)).driver.transform.orientation * *body.eye;
    ExpectNear(camera.position, seat + eye, "camera");
    vehicle->CleanUpCrew();
  }
}

TEST_F(CrewCameraTest, TheCameraFollowsTheLookAndTheHeadMovesAndLeansWithinThePilotsLimits) {
  const Ref<Transport> vehicle = Crewed();
  ASSERT_TRUE(vehicle);
  world_.unit = driver_.Get();
  vehicle->TransportState().driverHidden = 1.0f;
  BodyView body;
  body.eye = Vector3(0.0f, 0.7f, 0.0f);
  const Vector3 sideways = Vector3(1.0f, 0.0f, 1.0f).Normalized();
  body.look = sideways;
  CrewHeadPose pose;
  pose.offset = Vector3(0.5f, -0.3f, 0.02f);  // x and y beyond the limits, z within
  pose.lean = CrewLean{1.0f, -0.2f, 0.2f, 0.3f};
  body.pose = pose;

  const Transport::CameraTransforms split = vehicle->GetCameraTransforms(kCameraInternal);
  EXPECT_EQ(split.vehicle, vehicle->CurrentState().Transform());
  // Turned in, the driver looks ahead of the vehicle, then along his look:
  // the vehicle stands level, so his look is the camera's.
  const Matrix4 offset = vehicle->GetCameraOffset(kCameraInternal);
  ExpectNear(split.camera.orientation.Direction(), sideways, "along the look");
  // The lean of 1 is a quarter turn, held to 0.2 rad the other way.
  const float lean = -0.2f;
  const Vector3 moved = Vector3(0.1f, 0.0f, 0.02f) + Vector3(-std::sin(lean) * 0.3f, -(1.0f - std::cos(lean)) * 0.3f, 0.0f);
  Matrix3 looking;
  looking.SetDirectionAndUp(sideways, Vector3(0.0f, 1.0f, 0.0f));
  ExpectNear(split.camera.position, offset.position + looking * moved, "moved and swung");
  ExpectNear(split.camera.orientation.Up(), looking * Vector3(-std::sin(lean), std::cos(lean), 0.0f), "rolled");
  // The world transform is the two composed.
  const Matrix4 world = vehicle->GetCameraTransform(kCameraInternal);
  ExpectNear(world.position, split.vehicle.TransformPoint(split.camera.position), "composed");

  // Without a body the camera looks where the seat's head look points.
  body.look.reset();
  body.pose.reset();
  vehicle->LookOf(*driver_)->Face(-0.4f, vehicle->Type().ViewPilot());
  const Transport::CameraTransforms kept = vehicle->GetCameraTransforms(kCameraInternal);
  ExpectNear(kept.camera.orientation.Direction(), Vector3(std::sin(-0.4f), 0.0f, std::cos(-0.4f)), "the seat's look");
  ExpectNear(kept.camera.position, offset.position, "unmoved");
  vehicle->CleanUpCrew();
}

TEST_F(CrewCameraTest, AGunnerWhoMayNotFireTurnedInLooksAlongHisTurretsViewAndSeesFromItsOptics) {
  const Ref<Transport> vehicle = Crewed();
  ASSERT_TRUE(vehicle);
  world_.unit = gunner_.Get();
  TurretVisualState& turret = vehicle->TransportState().Turret(0);
  turret.crewHidden = 1.0f;
  turret.xRot = 0.2f;
  turret.yRot = 0.6f;
  const Transport::CameraTransforms split = vehicle->GetCameraTransforms(kCameraInternal);
  ExpectNear(split.camera.orientation.Direction(), turret_aim::DirectionOf(0.2f, 0.6f), "the turret's view");

  // His eye: turned in, his head (none without a body: the vehicle's
  // place); in the optics view, or turned out, the optics point.
  const Matrix4 at = vehicle->CurrentState().Transform();
  const Vector3 centre = vehicle->GetShape()->boundingCenter;
  ExpectNear(vehicle->GetCameraEyePosition(), at.position, "turned in, no body");
  BodyView body;
  body.points = CrewViewPoints{Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(0, 0, 1)};
  ExpectNear(vehicle->GetCameraEyePosition(), Vector3(4, 5, 6), "turned in, his head");
  world_.cameraType = kCameraGunner;
  ExpectNear(vehicle->GetCameraEyePosition(), at.TransformPoint(Vector3(-1, 2, 1.5f) - centre), "optics view");
  world_.cameraType = kCameraInternal;
  turret.crewHidden = 0.0f;
  ExpectNear(vehicle->GetCameraEyePosition(), at.TransformPoint(Vector3(-1, 2.5f, 1.5f) - centre), "turned out");
  vehicle->CleanUpCrew();
}

TEST_F(CrewCameraTest, TheOpticsCameraSitsAtTheGunnersOpticsPointMovedByTheWorldsAdjustment) {
  const Ref<Transport> vehicle = Crewed();
  ASSERT_TRUE(vehicle);
  world_.unit = gunner_.Get();
  vehicle->TransportState().Turret(0).crewHidden = 1.0f;
  const Vector3 optics = Vector3(-1, 2, 1.5f) - vehicle->GetShape()->boundingCenter;
  ExpectNear(vehicle->GetCameraOffset(kCameraGunner).position, optics, "the optics point");
  Matrix4 adjustment = kIdentityMatrix4;
  adjustment.orientation.SetRotationY(0.2f);
  adjustment.position = Vector3(0.0f, 0.1f, 0.05f);
  world_.adjustment = adjustment;
  const Matrix4 adjusted = vehicle->GetCameraOffset(kCameraGunner);
  ExpectNear(adjusted.position, optics + Vector3(0.0f, 0.1f, 0.05f), "moved by the adjustment");
  ExpectNear(adjusted.orientation.Direction(), adjustment.orientation.Direction(), "turned by it");
  // Nobody else looks through the gunner's optics: the rider's camera
  // falls back to his eye in his seat.
  world_.unit = rider_.Get();
  Matrix4 rider;
  ASSERT_TRUE(vehicle->GetCrewCameraTransform(rider, kCameraGunner));
  ExpectNear(vehicle->GetCameraOffset(kCameraGunner).position, rider.position, "the rider's own eye");
  vehicle->CleanUpCrew();
}

TEST_F(CrewCameraTest, OnlyThePlayersOwnEntityIsPlayerControlled) {
  const Ref<Transport> vehicle = Crewed();
  ASSERT_TRUE(vehicle);
  EXPECT_FALSE(vehicle->IsPlayerControlled(*vehicle)) << "no player";
  world_.player = vehicle.Get();
  EXPECT_TRUE(vehicle->IsPlayerControlled(*vehicle));
  EXPECT_FALSE(vehicle->IsPlayerControlled(*driver_));
  vehicle->CleanUpCrew();
}

TEST_F(CrewCameraTest, TheDriversViewPointsAreHisTurnedIntoTheVehicleWhenHeObservesForIt) {
  const Ref<Transport> vehicle = Crewed("Crewed", true);
  ASSERT_TRUE(vehicle);
  BodyView body;
  const Matrix4 at = vehicle->CurrentState().Transform();
  const Vector3 eye = at.TransformPoint(Vector3(1.0f, 1.7f, 1.0f));
  const Vector3 head = at.TransformPoint(Vector3(1.0f, 1.6f, 0.9f));
  body.points = CrewViewPoints{eye, head, at.orientation.Direction()};
  UnitBrains brains;
  ASSERT_EQ(vehicle->GetObservingBrain(), driver_.Get());
  const std::optional<CrewViewPoints> points = vehicle->GetDriverViewPoints();
  ASSERT_TRUE(points);
  ExpectNear(points->eye, Vector3(1.0f, 1.7f, 1.0f), "eye");
  ExpectNear(points->head, Vector3(1.0f, 1.6f, 0.9f), "head");
  ExpectNear(points->direction, Vector3(0.0f, 0.0f, 1.0f), "looking ahead");
  body.points.reset();
  EXPECT_FALSE(vehicle->GetDriverViewPoints()) << "a driver without a body";
  vehicle->CleanUpCrew();
}

}  // namespace
}  // namespace crew_camera_test
